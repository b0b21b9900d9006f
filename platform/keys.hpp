#pragma once
// Turns key presses, typed text and mouse actions, as a backend sees them,
// into the window messages the program's window procedure expects. Both
// backends (SDL and the headless script) go through here, so they cannot
// disagree on what a key sends.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/events.hpp"

namespace platform {

enum class NamedKey : uint8_t {
  None,
  Character,  // a letter, digit or other printable key: see KeyPress::ch
  Enter,
  Esc,
  Tab,
  Backspace,
  Delete,
  Insert,
  Home,
  End,
  PgUp,
  PgDn,
  Up,
  Down,
  Left,
  Right,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Control,
  Shift,
  Alt,
};

struct KeyPress {
  NamedKey key = NamedKey::None;
  char ch = 0;          // for Character: the key's unshifted ASCII character ('a', '7', ...)
  bool ctrl = false;
  bool alt = false;     // left Alt; AltGr is not Alt, its characters arrive as text
  bool shift = false;
  bool repeat = false;  // an auto-repeat while the key is held
};

enum class MouseButton : uint8_t { None, Left, Right, Middle };

class InputTranslator {
 public:
  // The key-down messages of one press, including a WM_CHAR for Enter, Esc,
  // Backspace, Tab and Ctrl+letter, and WM_SYSCHAR for Alt+letter/digit.
  void KeyDown(const KeyPress& k, std::vector<Message>& out);
  void KeyUp(const KeyPress& k, std::vector<Message>& out);
  // A whole press and release with the modifiers pressed around it.
  void Press(const KeyPress& k, std::vector<Message>& out);
  // Typed characters: one WM_CHAR per Windows-1252 character; others dropped.
  void Text(std::string_view utf8, std::vector<Message>& out);

  void MouseMove(int x, int y, std::vector<Message>& out);
  void MouseButtonEvent(MouseButton b, bool down, int x, int y, std::vector<Message>& out);
  void Wheel(int notches, int x, int y, std::vector<Message>& out);

  // Modifier state as the mouse messages report it (MK_SHIFT, MK_CONTROL).
  void SetModifiers(bool shift, bool ctrl) { shift_ = shift, ctrl_ = ctrl; }
  uint32_t ButtonBits() const;

 private:
  uint32_t KeyState() const;
  bool left_ = false, right_ = false, middle_ = false;
  bool shift_ = false, ctrl_ = false;
};

// The PC set-1 scan code of a key (0 when it has none).
uint8_t ScanCodeOf(NamedKey key, char ch);
uint32_t VirtualKeyOf(NamedKey key, char ch);

// Parses a script key name: "Enter", "F5", "Ctrl+Home", "Alt+Q", "Shift+Tab", "a".
bool ParseKeyName(std::string_view name, KeyPress& out);

}  // namespace platform
