/*
 * Text entry on the character grid (8 x 16 pixel cells). EditField runs a modal loop over one
 * boxed field and turns keys and mouse buttons into edits or an exit code. The info-line editor is
 * a StartInfoLineInput call followed by repeated EditInfoLineInput calls, and it reports its end
 * through core::MouseButtonState. ParseCoordinateInput reads up to three points from typed text;
 * InputPointInInfoLine and PickRectangle use it to take a point or a rubber-band rectangle. Both
 * editors share one caret blink state (CaretShown, CaretBlinkClock). Caret positions are 1-based:
 * caret n stands before character n, and length + 1 is the end.
 */
#include "ui/line_edit.hpp"

#include <algorithm>
#include <cmath>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/program_entry.hpp"
#include "core/string_helpers.hpp"
#include "core/system_helpers.hpp"
#include "ui/calculator.hpp"
#include "ui/info_lines.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace ui {

// Grid column where the info-line input starts; together with InfoInputWidth and InfoInputCaret it
// is set by StartInfoLineInput.
int16_t InfoInputColumn = 1;
int16_t InfoInputWidth = 1;
int16_t InfoInputCaret = 1;
// 1 while the XOR caret is on screen; each blink flips it and draws the caret once more.
uint8_t CaretShown = 0;
// The clock's hundredths-of-a-second reading at the last blink or keystroke.
uint16_t CaretBlinkClock = 0;
// A null hook makes Alt+R do nothing in both editors.
CalculatorFn CalculatorHook = RunCalculator;

namespace {

constexpr int16_t kWhite = 261;
constexpr int16_t kBlack = 274;
constexpr size_t kMaxText = 255;

// Scan codes after the 0 prefix.
enum : uint8_t {
  kScanAltE = 0x12, kScanAltR = 0x13, kScanF1 = 59, kScanF8 = 66, kScanF9 = 67, kScanF10 = 68,
  kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75, kScanRight = 77, kScanEnd = 79,
  kScanDown = 80, kScanPgDn = 81, kScanDel = 83, kScanCtrlLeft = 115, kScanCtrlRight = 116,
  kScanCtrlHome = 254, kScanCtrlEnd = 255,
};

// Alt keys of free-text fields that type the control-code symbols the grid
// font draws as pictures (scan code, inserted character).
constexpr uint8_t kAltSymbols[][2] = {{0x14, 31}, {0x15, 27}, {0x16, 22}, {0x19, 4},  {0x1F, 19},
                                      {0x21, 219}, {0x22, 24}, {0x23, 30}, {0x25, 25}, {0x2C, 8},
                                      {0x2D, 26}, {0x2F, 29}, {0x31, 15}};

// Raises ASCII lower-case letters and three further single-byte codes; every other byte is
// returned unchanged.
uint8_t UpCaseDos(uint8_t c) {
  if (c >= 'a' && c <= 'z') return uint8_t(c - 32);
  if (c == 0x81) return 0x9A;
  if (c == 0x84) return 0x8E;
  if (c == 0x94) return 0x99;
  return c;
}

// ---- The caret --------------------------------------------------------------------------

void CaretLines(int16_t column, int16_t row, int16_t caret, int16_t width) {
  // Column 10 with caret 1 gives x = 81, so the two caret lines fall at pixels 80 and 81, on the
  // left edge of the field's first character cell.
  int16_t x = int16_t(8 * (column + caret) - 7);
  if (caret > width) x = int16_t(x - 2);  // stays inside the box after a full paste
  const int16_t y1 = int16_t(16 * row + 5), y2 = int16_t(16 * row + 16);
  core::DrawLine(int16_t(x - 1), y1, int16_t(x - 1), y2);
  core::DrawLine(x, y1, x, y2);
}

// Blink relies on this: it calls XorCaret again on the next toggle to hide what the last call
// drew.
void XorCaret(int16_t column, int16_t row, int16_t caret, int16_t width) {
  core::SetDrawMode(7, kWhite);
  CaretLines(column, row, caret, width);
  core::SetCopyMode();
}

// Paints the caret lines in white without XOR and leaves that draw mode set; callers redraw the
// field body afterwards.
void EraseCaret(int16_t column, int16_t row, int16_t caret, int16_t width) {
  core::SetDrawMode(13, kWhite);
  CaretLines(column, row, caret, width);
}

// The caret stays on for 50 hundredths and off for 15.
int16_t BlinkInterval() { return CaretShown != 0 ? 50 : 15; }  // hundredths of a second

void Blink(int16_t column, int16_t row, int16_t caret, int16_t width) {
  if (!HundredthsElapsed(CaretBlinkClock, BlinkInterval())) return;
  CaretShown = uint8_t(CaretShown == 0);
  XorCaret(column, row, caret, width);
}

// Nothing to do before the caret's next blink or the user's input.
void WaitForInputOrBlink() {
  uint16_t h, m, s, hs;
  core::GetClockTime(h, m, s, hs);
  // The clock's hundredths wrap every second, so the elapsed time is taken modulo 100. For
  // example, last blink at 90 and now 10 gives 20 passed; with the caret on, 30 hundredths are
  // left, so the wait is 300 ms.
  const int passed = (int(hs) - int(CaretBlinkClock) + 100) % 100;
  const int left = std::max(BlinkInterval() - passed, 0) * 10;
  // Returns early when a message arrives, so keys and clicks are not delayed by the wait.
  core::WaitForMessageUntil(core::TickCountMs() + uint32_t(left));
}

// ---- EditField ------------------------------------------------------------------------------

struct FieldState {
  int16_t column, row, width;
  uint8_t mode;
  // References into the caller's variables, so every edit and the exit code land there directly.
  std::string& text;
  int16_t& caret;
  int16_t background, textColor;
  uint8_t& exitCode;
  // Set for modes 2 and up: the first key, if it starts a number, replaces the whole text instead
  // of being inserted.
  bool replace;
};

void DrawFieldBody(const FieldState& f) {
  core::SetFillStyle(1, f.background);
  core::DrawFilledRect(int16_t(8 * f.column), int16_t(16 * f.row + 4), int16_t(8 * (f.column + f.width) - 1),
                       int16_t(16 * f.row + 15));
  // Mode 6 shows one asterisk per character in place of the text.
  const std::string shown = f.mode == 6 ? std::string(f.text.size(), '*') : f.text;
  GridText(f.column, f.row, shown, f.background, f.textColor, false);
  core::SetCopyMode();
}

void Redraw(FieldState& f) {
  EraseCaret(f.column, f.row, f.caret, f.width);
  DrawFieldBody(f);
  XorCaret(f.column, f.row, f.caret, f.width);
  CaretShown = 1;
  // A full on-period after each key, so the caret never vanishes while typing.
  uint16_t h, m, s;
  // Restarting the blink clock here gives the caret a full on-period after each key.
  core::GetClockTime(h, m, s, CaretBlinkClock);
}

int16_t Length(const FieldState& f) { return int16_t(f.text.size()); }

void InsertChar(FieldState& f, uint8_t c) {
  // Insertion is refused, with a beep, once the text fills the field width or reaches kMaxText.
  if (Length(f) >= f.width || f.text.size() >= kMaxText) {
    BeepBySetting(0);
    return;
  }
  f.text.insert(size_t(f.caret - 1), 1, char(c));
  ++f.caret;
}

void TypeChar(FieldState& f, uint8_t c) {
  const bool numberStart = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+';
  // Width-1 fields always replace their text. For example, in replace mode "12.5" followed by '7'
  // becomes "7" with caret 2; after that key HandleKey clears replace.
  if (f.width == 1 || (f.replace && numberStart)) {
    f.text.assign(1, char(c));
    f.caret = 2;
  } else {
    InsertChar(f, c);
  }
}

// Pasted text is appended at the end, whatever the caret position, then cut to the width. For
// example, width 8, "123" plus "456789" gives "12345678" with caret 9.
void PasteClipboard(FieldState& f) {
  f.text += core::PasteTextFromClipboard();
  if (f.text.size() > kMaxText) f.text.resize(kMaxText);
  f.caret = int16_t(f.text.size() + 1);
  if (Length(f) > f.width) {
    f.text.resize(size_t(std::max<int16_t>(f.width, 0)));
    f.caret = int16_t(f.width + 1);
  }
}

// After Ctrl+K, the next key picks exit 19..44: code 1, 'A' or 'a' gives 19 and 'Z' gives 44; any
// other key gives 0, so editing continues.
uint8_t CtrlKLetterExit() {
  const uint8_t k = core::ReadKeyCode();
  if (k >= 1 && k <= 26) return uint8_t(18 + k);
  if (k >= 'A' && k <= 'Z') return uint8_t(18 + k - 'A' + 1);
  if (k >= 'a' && k <= 'z') return uint8_t(18 + k - 'a' + 1);
  return 0;
}

void HandleControlKey(FieldState& f, uint8_t k) {
  // Mode 0 (free text) is the only mode that turns Ctrl+B, Ctrl+E, Ctrl+K, Ctrl+L and Ctrl+S into
  // exits, and the only one where Ctrl+Y also exits.
  const bool free = f.mode == 0;
  switch (k) {
    // Ctrl+A cuts: the text goes to the clipboard, then the field is emptied.
    case 1:
      core::CopyTextToClipboard(f.text);
      f.text.clear(), f.caret = 1;
      break;
    case 3: core::CopyTextToClipboard(f.text); break;
    case 8:
      if (f.caret > 1) f.text.erase(size_t(f.caret - 2), 1), --f.caret;
      break;
    // Tab and Enter both end the field with exit 2; Esc gives 3.
    case 9: case 13: f.exitCode = 2; break;
    case 22: PasteClipboard(f); break;
    case 25:
      f.text.clear(), f.caret = 1;
      if (free) f.exitCode = 18;
      break;
    case 27: f.exitCode = 3; break;
    // The exit code carries the caret: caret 4 gives exit 159.
    case 2: if (free) f.exitCode = uint8_t(155 + f.caret); break;
    case 5: if (free) f.exitCode = 126; break;
    case 11: if (free) f.exitCode = CtrlKLetterExit(); break;
    case 12: if (free) f.exitCode = 125; break;
    case 19: if (free) f.exitCode = 127; break;
    default: break;
  }
}

void RunCalculatorInto(FieldState& f) {
  if (CalculatorHook == nullptr) return;
  std::string result;
  CalculatorHook(result);
  if (result.empty()) return;
  // A calculator result longer than the field is cut to the width before it replaces the text.
  if (int(result.size()) > f.width) result.resize(size_t(std::max<int16_t>(f.width, 0)));
  f.text = result;
  f.caret = int16_t(f.text.size() + 1);
}

void HandleExtendedKey(FieldState& f, uint8_t scan) {
  const bool ctrl = !core::CtrlKeyReleased();
  switch (scan) {
    case kScanHome: f.caret = 1; return;
    case kScanEnd: f.caret = int16_t(Length(f) + 1); return;
    // With Ctrl held the arrows exit with 122 or 121; mode 3 exits with 45 or 46 instead of moving
    // the caret.
    case kScanLeft:
      if (ctrl) f.exitCode = 122;
      else if (f.mode == 3) f.exitCode = 45;
      else f.caret = std::max<int16_t>(1, int16_t(f.caret - 1));
      return;
    case kScanRight:
      if (ctrl) f.exitCode = 121;
      else if (f.mode == 3) f.exitCode = 46;
      else f.caret = std::min<int16_t>(int16_t(Length(f) + 1), int16_t(f.caret + 1));
      return;
    case kScanCtrlLeft: f.exitCode = 122; return;
    case kScanCtrlRight: f.exitCode = 121; return;
    // In modes 3 and 4 Del ends the field with exit 47; otherwise it deletes the character under
    // the caret, and nothing at the end.
    case kScanDel:
      if (f.mode == 3 || f.mode == 4) f.exitCode = 47;
      else if (f.caret <= Length(f)) f.text.erase(size_t(f.caret - 1), 1);
      return;
    case kScanUp: f.exitCode = 4; return;
    case kScanDown: f.exitCode = 5; return;
    case kScanPgDn: f.exitCode = 6; return;
    case kScanPgUp: f.exitCode = 7; return;
    case kScanCtrlHome: f.exitCode = 123; return;
    case kScanCtrlEnd: f.exitCode = 124; return;
    case kScanAltE: f.exitCode = 44; return;
    case kScanAltR:
      if (f.mode >= 2) RunCalculatorInto(f);
      return;
    case kScanF9:
      if (core::HelpHook != nullptr) core::HelpHook();
      return;
    default: break;
  }
  // F1..F8 give exits 8..15 and F10 gives 17 (scan code minus 51); F9 opens help instead.
  if ((scan >= kScanF1 && scan <= kScanF8) || scan == kScanF10) {
    f.exitCode = uint8_t(scan - 51);
    return;
  }
  // The Alt symbol keys only type in free-text fields, and only while the text is shorter than the
  // field.
  if (f.mode != 0) return;
  for (const auto& s : kAltSymbols)
    if (s[0] == scan && Length(f) < f.width) InsertChar(f, s[1]);
}

void HandleKey(FieldState& f, uint8_t k) {
  // Modes 1 and 6 upper-case every key; modes 2..4 accept a comma as the decimal point.
  if (f.mode == 1 || f.mode == 6) k = UpCaseDos(k);
  if (k == ',' && f.mode >= 2 && f.mode <= 4) k = '.';
  if (k >= 32)
    TypeChar(f, k);
  else if (k == 0)
    HandleExtendedKey(f, core::ReadKeyCode());
  else
    HandleControlKey(f, k);
  f.replace = false;
}

}  // namespace

// Edits text in place until exitCode becomes non-zero. Mouse buttons end the field: value 1 gives
// 9, values 4 and up give 3 (cancel), and 2 or 3 pass through unchanged. A repaint request also
// ends it with 3. On return the caret is erased and the field redrawn without it.
void EditField(int16_t column, int16_t row, int16_t width, uint8_t mode, std::string& text, int16_t& caret,
               int16_t background, int16_t textColor, uint8_t& exitCode) {
  if (text.size() > kMaxText) text.resize(kMaxText);
  FieldState f{column, row, width, mode, text, caret, background, textColor, exitCode, mode >= 2};
  exitCode = 0;
  // Clamps an out-of-range caret to 1..length + 1, so for "abc" a caret of 9 becomes 4.
  caret = std::clamp<int16_t>(caret, 1, int16_t(text.size() + 1));
  // Waits for the click that opened the field to be released, so it does not end the field at
  // once.
  WaitMouseRelease();
  core::HideCrosshair();
  Redraw(f);
  while (exitCode == 0) {
    core::RefreshMouseState();
    // A close request cancels the edit as the right button does.
    const int16_t b = CloseRequestWaiting() ? int16_t(4) : core::MouseButtons();
    if (b != 0) {
      exitCode = uint8_t(b >= 4 ? 3 : (b == 1 ? 9 : b));
    } else if (core::KeyBufferCount > 0) {
      HandleKey(f, core::ReadKeyCode());
      Redraw(f);
    } else {
      WaitForInputOrBlink();
    }
    Blink(column, row, caret, width);
    if (core::RepaintFlag != 0 && exitCode == 0) exitCode = 3;
  }
  if (CaretShown != 0) EraseCaret(column, row, caret, width);
  DrawFieldBody(f);
}

// Starts the caret after the last character, counting at most kMaxText characters.
void EditFieldFromEnd(int16_t column, int16_t row, int16_t width, uint8_t mode, std::string& text,
                      int16_t background, int16_t textColor, uint8_t& exitCode) {
  int16_t caret = int16_t(std::min<size_t>(text.size(), kMaxText) + 1);
  EditField(column, row, width, mode, text, caret, background, textColor, exitCode);
}

// Reads the scan code after the 0 prefix and maps it as EditField does; any other key leaves
// exitCode untouched.
void MapFunctionKeyExit(uint8_t& exitCode) {
  const uint8_t scan = core::ReadKeyCode();
  if ((scan >= kScanF1 && scan <= kScanF8) || scan == kScanF10) exitCode = uint8_t(scan - 51);
  else if (scan == kScanUp) exitCode = 4;
  else if (scan == kScanDown) exitCode = 5;
  else if (scan == kScanPgDn) exitCode = 6;
  else if (scan == kScanPgUp) exitCode = 7;
  else if (scan == kScanF9 && core::HelpHook != nullptr) core::HelpHook();
}

// Compares only the hundredths field of the clock, wrapping at 100: last 95 and now 20 gives 25.
// So no interval above 99 ever counts as elapsed. On success last moves to now.
bool HundredthsElapsed(uint16_t& last, int16_t interval) {
  uint16_t h, m, s, hs;
  core::GetClockTime(h, m, s, hs);
  int diff = int(hs) - int(last);
  if (diff < 0) diff += 100;
  if (diff < interval) return false;
  last = hs;
  return true;
}

// ---- Info-line input ------------------------------------------------------------------------

namespace {

constexpr int16_t kInputRow = 2;

// Clears the whole input width to white, so characters left over after a deletion do not stay
// visible.
void BlankInputRow() {
  core::FillBar(int16_t(8 * InfoInputColumn), 34, int16_t(8 * (InfoInputColumn + InfoInputWidth) - 1), 47,
                0xFFFFFF);
}

void InfoCaret() {
  XorCaret(InfoInputColumn, kInputRow, InfoInputCaret, InfoInputWidth);
}

// Waits for a button or a key, blinking the caret; a view change request
// or a close request counts as a right click.
void WaitInfoInput() {
  core::HideCrosshair();
  for (;;) {
    core::RefreshMouseState();
    // A view-change or close request is posted as button 4, which callers treat as a right click
    // (cancel).
    if (core::RepaintFlag == 1 || CloseRequestWaiting()) core::MouseButtonState = 4;
    if (core::MouseButtons() != 0 || core::KeyBufferCount > 0) return;
    if (HundredthsElapsed(CaretBlinkClock, BlinkInterval())) {
      CaretShown = uint8_t(CaretShown == 0);
      InfoCaret();
    }
    WaitForInputOrBlink();
  }
}

void EraseInfoCaret() {
  if (CaretShown != 0) InfoCaret();
  CaretShown = 0;
}

void HandleInfoScan(std::string& text, uint8_t scan) {
  const int16_t len = int16_t(text.size());
  switch (scan) {
    case kScanLeft: InfoInputCaret = std::max<int16_t>(1, int16_t(InfoInputCaret - 1)); break;
    case kScanRight: InfoInputCaret = std::min<int16_t>(int16_t(len + 1), int16_t(InfoInputCaret + 1)); break;
    case kScanHome: InfoInputCaret = 1; break;
    case kScanEnd: InfoInputCaret = int16_t(len + 1); break;
    case kScanDel:
      // Del deletes the character under the caret, if there is one, and blanks the row so the
      // shortened text is drawn cleanly.
      if (InfoInputCaret <= len) text.erase(size_t(InfoInputCaret - 1), 1);
      BlankInputRow();
      break;
    case kScanAltR:
      if (CalculatorHook != nullptr) {
        std::string result;
        CalculatorHook(result);
        if (!result.empty()) {
          text = result;
          InfoInputCaret = int16_t(text.size() + 1);
          BlankInputRow();
        }
      }
      break;
    default: break;
  }
}

// Enter and Esc are posted as button states 2 and 4, so callers of the info line end on keys and
// clicks alike. Typing inserts at the clamped caret only while the text is shorter than
// InfoInputWidth.
void HandleInfoKey(std::string& text, uint8_t key, bool extended) {
  if (extended) {
    HandleInfoScan(text, key);
    return;
  }
  if (key >= 32) {
    if (int16_t(text.size()) < InfoInputWidth) {
      text.insert(size_t(std::clamp<int16_t>(InfoInputCaret, 1, int16_t(text.size() + 1)) - 1), 1, char(key));
      InfoInputCaret = int16_t(InfoInputCaret + 1);
    }
  } else if (key == 13) {
    core::MouseButtonState = 2;
  } else if (key == 27) {
    core::MouseButtonState = 4;
  } else if (key == 25) {
    text.clear(), InfoInputCaret = 1;
    BlankInputRow();
  } else if (key == 8) {
    if (InfoInputCaret > 1) text.erase(size_t(InfoInputCaret - 2), 1), InfoInputCaret = int16_t(InfoInputCaret - 1);
    BlankInputRow();
  } else if (key == 0) {
    HandleInfoScan(text, core::ReadKeyCode());
  }
}

}  // namespace

// Draws the prompt, with a leading space added if it lacks one, and resets the input to column 1
// and caret 1. The width is InfoTextLimitX / 8 - 1, at least 1: a limit of 640 gives 79 columns.
void StartInfoLineInput(std::string_view prompt) {
  core::HideCrosshair();
  ClearInfoArea();
  core::SetDrawMode(13, kBlack);
  std::string p(prompt);
  if (p.empty() || p[0] != ' ') p.insert(0, 1, ' ');
  core::DrawTextXY(0, 21, p);
  InfoInputColumn = 1;
  InfoInputWidth = std::max<int16_t>(1, int16_t(core::InfoTextLimitX / 8 - 1));
  InfoInputCaret = 1;
  CaretShown = 0;
  WorldPenLifted = 1;
}

// Handles one key per call; the caller loops until MouseButtons() is non-zero. While the text is
// empty, PollViewInput still serves view navigation and leaves the key in LastKeyCode. Otherwise
// the call blinks until input arrives. LastKeyCode 255 means no key is pending.
void EditInfoLineInput(std::string& text) {
  bool extended = false;
  if (text.empty()) {
    PollViewInput();
    if (core::RepaintFlag == 1) core::MouseButtonState = 4;
    extended = LastKeyExtended != 0;
  } else {
    WaitInfoInput();
    if (core::MouseButtons() == 0) LastKeyCode = core::ReadKeyCode();
  }
  if (core::MouseButtons() != 0 || LastKeyCode == 255) return;
  EraseInfoCaret();
  InfoInputCaret = std::clamp<int16_t>(InfoInputCaret, 1, int16_t(text.size() + 1));
  HandleInfoKey(text, LastKeyCode, extended);
  LastKeyCode = 255;
  GridText(InfoInputColumn, kInputRow, text, kWhite, kBlack, false);
  core::SetCopyMode();
  InfoCaret();
  CaretShown = 1;
}

// ---- Coordinates ----------------------------------------------------------------------------

namespace {

constexpr int16_t kMsgCountMismatch = 1610;
constexpr int16_t kMsgCountHelp = 1865;
constexpr uint16_t kHelpTypedCoordinates = 7802;

// Besides digits and signs, '*', '/', ':', 'x', 'W' and 'w' stay inside a token, which
// core::EvaluateNumberText evaluates as a whole.
bool IsNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-' || c == '+' || c == '*' || c == 'x' ||
         c == '/' || c == ':' || c == 'W' || c == 'w';
}

// Place p fills point p / 2, x when p is even and y when odd: place 3 is points[1].y.
void StoreCoordinate(core::TPathRecord2D points[3], int place, float v) {
  core::TPathRecord2D& p = points[place / 2];
  (place % 2 == 0 ? p.x : p.y) = v;
}

}  // namespace

void ParseCoordinateInput(const std::string& text, core::TPathRecord2D points[3], uint8_t expectedCount,
                          uint8_t& count) {
  for (int i = 0; i < 3; ++i) points[i] = core::TPathRecord2D{0, 0.0f, 0.0f};
  count = 0;
  size_t i = 0;
  for (int place = 0; place < 6 && i < text.size(); ++place) {
    while (i < text.size() && !IsNumberChar(text[i])) ++i;
    if (i >= text.size()) break;
    std::string token;
    while (i < text.size() && IsNumberChar(text[i])) token += text[i] == ',' ? '.' : text[i], ++i;
    int16_t err = 0;
    const float v = core::EvaluateNumberText(token, err);
    StoreCoordinate(points, place, err == 0 ? v : 0.0f);
    // A failed token stores 0 and resets count, but a later good token sets count to its place +
    // 1. For example, "10 20" gives count 2 and point (10, 20).
    count = err == 0 ? uint8_t(place + 1) : 0;
  }
  // The number of values read is handed back in points[0].kind as well.
  points[0].kind = count;
  // Asks about a mismatch only when something was read, a count was expected, and the two differ;
  // answering yes shows the help for typed coordinates.
  if (count == 0 || expectedCount == 0 || count == expectedCount) return;
  const std::string question =
      core::LanguageText(kMsgCountMismatch, -39) + "\r\n" + core::LanguageText(kMsgCountHelp, -39);
  if (!core::AskYesNo(question)) return;
  // CommandCode is switched only for the help call so the help hook opens the right topic, then
  // restored.
  const uint16_t kept = core::CommandCode;
  core::CommandCode = kHelpTypedCoordinates;
  if (core::HelpHook != nullptr) core::HelpHook();
  core::CommandCode = kept;
}

// On entry a kind of 255 lets the menu hover end the input. On return kind is 0 for cancel (button
// 4, including Esc), 10 for accepted, and 255 when the hover reached 2. Two typed numbers give the
// point; otherwise the pointer's world position is used.
void InputPointInInfoLine(std::string_view prompt, core::TPathRecord2D& point) {
  const bool menuEnds = point.kind == 255;
  if (!menuEnds) point.kind = 0;
  StartInfoLineInput(prompt);
  WaitMouseRelease();
  core::ClearKeyBuffer();
  std::string text;
  int16_t hover = 1;
  LastKeyCode = 255;
  do {
    EditInfoLineInput(text);
    if (menuEnds) MarkMenuHover(hover);
  } while (core::MouseButtons() == 0 && hover != 2);
  core::TPathRecord2D typed[3];
  uint8_t count = 0;
  // Taken before parsing, since parsing can open a yes/no question.
  const uint8_t buttons = core::MouseButtonState;
  ParseCoordinateInput(text, typed, 2, count);
  if (count == 2) {
    point.x = typed[0].x, point.y = typed[0].y;
  } else {
    point.x = MouseWorldPoint.x, point.y = MouseWorldPoint.y;
  }
  point.kind = buttons == 4 ? 0 : 10;
  ClearInfoArea();
  if (hover == 2) point.kind = 255;
}

// ---- PickRectangle ----------------------------------------------------------------------------

namespace {

constexpr uint16_t kMsgFirstCorner = 6;
constexpr uint16_t kMsgSecondCorner = 7;
// The second corner is dragged when button value 2 is held for more than 200 ms and the pointer
// moves more than 6 pixels on either axis; otherwise a second click or typed numbers set it.
constexpr uint32_t kDragDelayMs = 200;
constexpr int kDragDistance = 6;

void XorRect(const core::TBox2D& r) {
  core::SetDrawMode(7, core::XorColorNumber);
  DrawWorldRect(r);
}

bool SamePoint(const core::TPathRecord2D& a, const core::TPathRecord2D& b) { return a.x == b.x && a.y == b.y; }

// The pointer in millimetres, snapped when the caller asks for it.
core::TPathRecord2D CornerAtMouse(PointSnap snap) {
  core::TPathRecord2D p = MouseWorldPoint;
  if (snap != nullptr) snap(p);
  return p;
}

// Redraws the XOR band only when the snapped pointer has moved: the old band is drawn over to
// remove it, then the new one is drawn.
void FollowMouse(core::TBox2D& r, PointSnap snap) {
  const core::TPathRecord2D p = CornerAtMouse(snap);
  if (SamePoint(p, r.max)) return;
  XorRect(r);
  r.max.x = p.x, r.max.y = p.y;
  XorRect(r);
}

// Follows the mouse with the rubber band; typed numbers may give the corner.
bool PickSecondCornerByClick(core::TBox2D& r, PointSnap snap) {
  StartInfoLineInput(core::LanguageTextFixed(kMsgSecondCorner));
  core::ClearKeyBuffer();
  std::string text;
  LastKeyCode = 255;
  do {
    EditInfoLineInput(text);
    FollowMouse(r, snap);
  } while (core::MouseButtons() == 0);
  const bool ok = core::MouseButtonState == 2;
  core::TPathRecord2D typed[3];
  uint8_t count = 0;
  if (ok) ParseCoordinateInput(text, typed, 0, count);
  if (ok && count == 2) {
    XorRect(r);
    r.max.x = typed[0].x, r.max.y = typed[0].y;
    XorRect(r);
  }
  ClearInfoArea();
  WaitMouseRelease();
  XorRect(r);
  return ok;
}

// Follows the pointer until the button is released or a close request arrives, and always
// succeeds; the last XorRect removes the band.
bool PickSecondCornerByDrag(core::TBox2D& r, PointSnap snap) {
  do {
    PollViewInput();
    FollowMouse(r, snap);
  } while (core::MouseButtons() != 0 && PollReadClose == 0);  // a close request is no button held
  XorRect(r);
  return true;
}

}  // namespace

// Takes the first corner on the info line and returns with ok false if it is cancelled. It then
// watches the held button to choose dragging or clicking for the second corner.
void PickRectangle(core::TBox2D& rectangle, bool& ok, PointSnap snap) {
  ok = false;
  rectangle.min.x = rectangle.min.y = 0.0f;
  rectangle.max = rectangle.min;
  InputPointInInfoLine(core::LanguageTextFixed(kMsgFirstCorner), rectangle.min);
  if (rectangle.min.kind == 0) return;
  if (snap != nullptr) snap(rectangle.min);
  rectangle.max = rectangle.min;
  core::SleepMs(20);
  XorRect(rectangle);
  const int16_t x0 = core::MouseX, y0 = core::MouseY;
  const uint32_t t0 = core::TickCountMs();
  bool drag = false;
  for (;;) {
    PollViewInput();
    if (core::MouseButtons() == 0) break;
    if (core::MouseButtons() == 2 && core::TickCountMs() - t0 > kDragDelayMs &&
        (std::abs(core::MouseX - x0) > kDragDistance || std::abs(core::MouseY - y0) > kDragDistance)) {
      drag = true;
      break;
    }
  }
  ok = drag ? PickSecondCornerByDrag(rectangle, snap) : PickSecondCornerByClick(rectangle, snap);
  core::TBox2D& r = rectangle;
  // Fields of packed records are swapped by value, never through references.
  if (r.min.x > r.max.x) {
    const float t = r.min.x;
    r.min.x = r.max.x, r.max.x = t;
  }
  if (r.min.y > r.max.y) {
    const float t = r.min.y;
    r.min.y = r.max.y, r.max.y = t;
  }
  // A rectangle narrower or lower than 0.001 fails. On success min.kind is 255 and the rectangle
  // is drawn again so it stays visible.
  if (r.max.x - r.min.x < 0.001f || r.max.y - r.min.y < 0.001f) ok = false;
  r.min.kind = ok ? 255 : 0;
  if (ok) XorRect(r);
  core::SetCopyMode();
}

// Restores the start-up values, including the default calculator hook.
void ResetLineEditState() {
  InfoInputColumn = 1;
  InfoInputWidth = 1;
  InfoInputCaret = 1;
  CaretShown = 0;
  CaretBlinkClock = 0;
  CalculatorHook = RunCalculator;
}

}  // namespace ui
