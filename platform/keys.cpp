#include "platform/keys.hpp"

#include <array>
#include <cctype>
#include <string>

#include "platform/codepage.hpp"

namespace platform {
namespace {

// Set-1 scan codes of the letters a..z and the digits 0..9.
constexpr std::array<uint8_t, 26> kLetterScan = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr std::array<uint8_t, 10> kDigitScan = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10};

bool IsExtended(NamedKey k) {
  switch (k) {
    case NamedKey::Delete: case NamedKey::Insert: case NamedKey::Home: case NamedKey::End:
    case NamedKey::PgUp: case NamedKey::PgDn: case NamedKey::Up: case NamedKey::Down:
    case NamedKey::Left: case NamedKey::Right:
      return true;
    default:
      return false;
  }
}

// The character a key sends by itself, 0 for none.
uint8_t CharOfKey(NamedKey k) {
  switch (k) {
    case NamedKey::Enter: return 13;
    case NamedKey::Esc: return 27;
    case NamedKey::Backspace: return 8;
    case NamedKey::Tab: return 9;
    default: return 0;
  }
}

uint32_t KeyLParam(NamedKey k, char ch, bool repeat, bool up, bool alt) {
  uint32_t l = 1u | (uint32_t(ScanCodeOf(k, ch)) << 16);
  if (IsExtended(k)) l |= kKeyExtendedBit;
  if (alt) l |= kKeyAltBit;
  if (repeat || up) l |= kKeyPreviousStateBit;
  if (up) l |= kKeyTransitionBit;
  return l;
}

}  // namespace

uint8_t ScanCodeOf(NamedKey key, char ch) {
  switch (key) {
    case NamedKey::Character: {
      const auto c = char(std::tolower(uint8_t(ch)));
      if (c >= 'a' && c <= 'z') return kLetterScan[size_t(c - 'a')];
      if (c >= '0' && c <= '9') return kDigitScan[size_t(c - '0')];
      if (c == ' ') return 57;
      return 0;
    }
    case NamedKey::Enter: return 28;
    case NamedKey::Esc: return 1;
    case NamedKey::Tab: return 15;
    case NamedKey::Backspace: return 14;
    case NamedKey::Delete: return 83;
    case NamedKey::Insert: return 82;
    case NamedKey::Home: return 71;
    case NamedKey::Up: return 72;
    case NamedKey::PgUp: return 73;
    case NamedKey::Left: return 75;
    case NamedKey::Right: return 77;
    case NamedKey::End: return 79;
    case NamedKey::Down: return 80;
    case NamedKey::PgDn: return 81;
    case NamedKey::F11: return 87;
    case NamedKey::F12: return 88;
    case NamedKey::Control: return 29;
    case NamedKey::Shift: return 42;
    case NamedKey::Alt: return 56;
    default:
      if (key >= NamedKey::F1 && key <= NamedKey::F10)
        return uint8_t(59 + (int(key) - int(NamedKey::F1)));
      return 0;
  }
}

uint32_t VirtualKeyOf(NamedKey key, char ch) {
  switch (key) {
    case NamedKey::Character: return uint32_t(std::toupper(uint8_t(ch)));
    case NamedKey::Enter: return kVkReturn;
    case NamedKey::Esc: return kVkEscape;
    case NamedKey::Tab: return kVkTab;
    case NamedKey::Backspace: return kVkBack;
    case NamedKey::Delete: return kVkDelete;
    case NamedKey::Insert: return kVkInsert;
    case NamedKey::Home: return kVkHome;
    case NamedKey::End: return kVkEnd;
    case NamedKey::PgUp: return kVkPrior;
    case NamedKey::PgDn: return kVkNext;
    case NamedKey::Up: return kVkUp;
    case NamedKey::Down: return kVkDown;
    case NamedKey::Left: return kVkLeft;
    case NamedKey::Right: return kVkRight;
    case NamedKey::Control: return kVkControl;
    case NamedKey::Shift: return kVkShift;
    case NamedKey::Alt: return kVkMenu;
    default:
      if (key >= NamedKey::F1 && key <= NamedKey::F12) return kVkF1 + uint32_t(int(key) - int(NamedKey::F1));
      return 0;
  }
}

void InputTranslator::KeyDown(const KeyPress& k, std::vector<Message>& out) {
  const bool alt = k.alt && k.key != NamedKey::Alt;
  const uint32_t vk = VirtualKeyOf(k.key, k.ch);
  if (vk == 0) return;
  if (k.key == NamedKey::Control) ctrl_ = true;
  if (k.key == NamedKey::Shift) shift_ = true;
  const uint32_t id = (alt || k.key == NamedKey::Alt) ? kMsgSysKeyDown : kMsgKeyDown;
  const uint32_t lParam = KeyLParam(k.key, k.ch, k.repeat, false, alt || k.key == NamedKey::Alt);
  out.push_back({id, vk, lParam, {}});
  if (k.key == NamedKey::Character) {
    const auto lower = char(std::tolower(uint8_t(k.ch)));
    if (alt) {
      out.push_back({kMsgSysChar, uint32_t(uint8_t(k.ch)), lParam, {}});
    } else if (k.ctrl && lower >= 'a' && lower <= 'z') {
      out.push_back({kMsgChar, uint32_t(lower - 'a' + 1), lParam, {}});
    }
    return;
  }
  if (const uint8_t c = CharOfKey(k.key); c != 0 && !alt) out.push_back({kMsgChar, c, lParam, {}});
}

void InputTranslator::KeyUp(const KeyPress& k, std::vector<Message>& out) {
  const uint32_t vk = VirtualKeyOf(k.key, k.ch);
  if (vk == 0) return;
  if (k.key == NamedKey::Control) ctrl_ = false;
  if (k.key == NamedKey::Shift) shift_ = false;
  const bool alt = k.alt || k.key == NamedKey::Alt;
  out.push_back({alt ? kMsgSysKeyUp : kMsgKeyUp, vk, KeyLParam(k.key, k.ch, false, true, alt), {}});
}

void InputTranslator::Press(const KeyPress& k, std::vector<Message>& out) {
  KeyPress mod;
  mod.alt = k.alt;
  if (k.ctrl) mod.key = NamedKey::Control, KeyDown(mod, out);
  if (k.shift) mod.key = NamedKey::Shift, KeyDown(mod, out);
  if (k.alt) mod.key = NamedKey::Alt, KeyDown(mod, out);
  KeyDown(k, out);
  // A plain character key also types its character, as the message loop's
  // translation would.
  if (k.key == NamedKey::Character && !k.ctrl && !k.alt) {
    const char c = k.shift ? char(std::toupper(uint8_t(k.ch))) : k.ch;
    out.push_back({kMsgChar, uint32_t(uint8_t(c)), 1u | (uint32_t(ScanCodeOf(k.key, k.ch)) << 16), {}});
  }
  KeyUp(k, out);
  if (k.alt) mod.key = NamedKey::Alt, KeyUp(mod, out);
  if (k.shift) mod.key = NamedKey::Shift, KeyUp(mod, out);
  if (k.ctrl) mod.key = NamedKey::Control, KeyUp(mod, out);
}

void InputTranslator::Text(std::string_view utf8, std::vector<Message>& out) {
  for (char c : Utf8ToCp1252(utf8)) out.push_back({kMsgChar, uint32_t(uint8_t(c)), 1, {}});
}

uint32_t InputTranslator::ButtonBits() const {
  uint32_t bits = 0;
  if (left_) bits |= kMkLButton;
  if (right_) bits |= kMkRButton;
  if (middle_) bits |= kMkMButton;
  return bits;
}

uint32_t InputTranslator::KeyState() const {
  uint32_t bits = ButtonBits();
  if (shift_) bits |= kMkShift;
  if (ctrl_) bits |= kMkControl;
  return bits;
}

void InputTranslator::MouseMove(int x, int y, std::vector<Message>& out) {
  out.push_back({kMsgMouseMove, KeyState(), MakeMouseLParam(x, y), {}});
}

void InputTranslator::MouseButtonEvent(MouseButton b, bool down, int x, int y, std::vector<Message>& out) {
  uint32_t id = 0;
  switch (b) {
    case MouseButton::Left: left_ = down, id = down ? kMsgLButtonDown : kMsgLButtonUp; break;
    case MouseButton::Right: right_ = down, id = down ? kMsgRButtonDown : kMsgRButtonUp; break;
    case MouseButton::Middle: middle_ = down, id = down ? kMsgMButtonDown : kMsgMButtonUp; break;
    case MouseButton::None: return;
  }
  out.push_back({id, KeyState(), MakeMouseLParam(x, y), {}});
}

void InputTranslator::Wheel(int notches, int x, int y, std::vector<Message>& out) {
  const auto delta = uint16_t(int16_t(notches * 120));
  out.push_back({kMsgMouseWheel, (uint32_t(delta) << 16) | KeyState(), MakeMouseLParam(x, y), {}});
}

bool ParseKeyName(std::string_view name, KeyPress& out) {
  out = KeyPress{};
  for (;;) {
    const auto plus = name.find('+');
    if (plus == std::string_view::npos || plus + 1 >= name.size()) break;
    std::string mod(name.substr(0, plus));
    for (auto& c : mod) c = char(std::tolower(uint8_t(c)));
    if (mod == "ctrl") out.ctrl = true;
    else if (mod == "alt") out.alt = true;
    else if (mod == "shift") out.shift = true;
    else return false;
    name.remove_prefix(plus + 1);
  }
  if (name.size() == 1) {
    out.key = NamedKey::Character;
    out.ch = name[0];
    return std::isalnum(uint8_t(name[0])) || name[0] == ' ';
  }
  std::string k(name);
  for (auto& c : k) c = char(std::tolower(uint8_t(c)));
  static const std::pair<const char*, NamedKey> kNames[] = {
      {"enter", NamedKey::Enter}, {"return", NamedKey::Enter}, {"esc", NamedKey::Esc},
      {"escape", NamedKey::Esc}, {"tab", NamedKey::Tab}, {"backspace", NamedKey::Backspace},
      {"delete", NamedKey::Delete}, {"del", NamedKey::Delete}, {"insert", NamedKey::Insert},
      {"home", NamedKey::Home}, {"end", NamedKey::End}, {"pgup", NamedKey::PgUp},
      {"pgdn", NamedKey::PgDn}, {"up", NamedKey::Up}, {"down", NamedKey::Down},
      {"left", NamedKey::Left}, {"right", NamedKey::Right}, {"space", NamedKey::Character}};
  for (auto [n, key] : kNames) {
    if (k == n) {
      out.key = key;
      if (key == NamedKey::Character) out.ch = ' ';
      return true;
    }
  }
  if (k.size() >= 2 && k[0] == 'f') {
    int n = 0;
    for (size_t i = 1; i < k.size(); ++i) {
      if (!std::isdigit(uint8_t(k[i]))) return false;
      n = n * 10 + (k[i] - '0');
    }
    if (n >= 1 && n <= 12) {
      out.key = NamedKey(int(NamedKey::F1) + n - 1);
      return true;
    }
  }
  return false;
}

}  // namespace platform
