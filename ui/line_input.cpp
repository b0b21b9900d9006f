/*
 * Runs a small own window around a one-line edit field and builds filtered and number-list inputs
 * on it. RunLineInputWindow places and draws the window, then alternates EditFieldFromEnd with a
 * check of the mouse on the OK and Abbruch pictures and the title bar until exit 8 or 3.
 * RunFilteredLineInput wraps that loop, turns 8 into 2 and reopens the window after a beep while
 * the text holds a character outside the set. InputNumberList runs it with the number-list
 * characters and hands the text to NumberListParser, a single pass that sets the chosen flags.
 */
#include "ui/line_input.hpp"

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "ui/info_lines.hpp"
#include "ui/line_edit.hpp"
#include "ui/own_windows.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_input.hpp"

namespace ui {
namespace {

constexpr int16_t kWindowHeight = 70;
constexpr int16_t kSavedLines = 5;
constexpr int16_t kFieldBackground = 261;
constexpr int16_t kFieldTextColor = 1;
constexpr int16_t kPromptColor = 3;
constexpr uint8_t kExitAccept = 2;
constexpr uint8_t kExitCancel = 3;
constexpr uint8_t kExitOk = 8;
constexpr int16_t kTextNumberListError = 6010;

// Integer division truncates toward zero, so FloorTo(21, 8) is 16 but FloorTo(-5, 8) is 0, not -8.
int16_t FloorTo(int v, int step) { return int16_t(v / step * step); }

// A click counts only strictly inside the rectangle.
bool StrictlyInside(int16_t x, int16_t y, int x1, int y1, int x2, int y2) {
  // Edge pixels do not count, so a click on a border of the OK picture hits neither button.
  return x > x1 && x < x2 && y > y1 && y < y2;
}

void DrawLineInput(const TScreenWindow& window, const std::string& caption, const std::string& prompt,
                   int16_t column, int16_t row, int16_t width) {
  TButtonRect ok{}, cancel{};
  DrawOkCancelPanel(window.left, window.top, window.right, window.bottom, caption, ok, cancel);
  DrawCellFieldBox(column, row, width);
  core::SetDrawColor(kPromptColor);
  // Character cells are 8 by 16 pixels; the prompt sits at pixel y 16 * row - 14, above the
  // field's own cell row.
  core::DrawLabelTextSized(int16_t(8 * column), int16_t(16 * row - 14), prompt, 5, 12);
}

// The mouse after an edit: OK, Abbruch or dragging the title bar.
void HandleLineInputMouse(TScreenWindow& window, int16_t placement, int16_t& column, int16_t& row,
                          uint8_t& exitCode) {
  const uint8_t buttons = core::MouseButtonState;  // reading the position may bring the release
  int16_t x = 0, y = 0;
  core::ReadMousePosition(x, y);
  // With bit value 2 clear, the exit code from the edit is left as it was.
  if ((buttons & 2) == 0) return;
  const int top = window.top, right = window.right;
  // Both pictures are tested at fixed offsets from the window's right edge: OK strictly between x
  // right-48 and right-26, Abbruch between right-26 and right-4, both between y top+4 and top+26.
  if (StrictlyInside(x, y, right - 48, top + 4, right - 26, top + 26)) {
    exitCode = kExitOk;
  } else if (StrictlyInside(x, y, right - 26, top + 4, right - 4, top + 26)) {
    exitCode = kExitCancel;
  } else if (placement > 0 && StrictlyInside(x, y, window.left, top, right, top + kCaptionStripHeight)) {
    DragWindow(window);
    // The same formulas as in RunLineInputWindow, so the field follows the moved window; exit code
    // 0 keeps the edit loop going.
    column = int16_t(window.left / 8 + 1);
    row = int16_t(window.bottom / 16 - 1);
    exitCode = 0;
  }
}

bool AllAllowed(const std::string& text, const std::string& allowed) {
  if (allowed.empty()) return true;
  for (char c : text)
    if (allowed.find(c) == std::string::npos) return false;
  return true;
}

// The number-list parse: digits collected into a pending number, a pending
// range start, and the previous character, which lets a blank stand on
// either side of a range's dash.
class NumberListParser {
 public:
  explicit NumberListParser(TNumberFlags& flags) : flags_(flags) {}

  bool Run(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    // The loop stops at the first character that sets ok_ to false, and Complete is then skipped.
    for (; i < text.size() && ok_; ++i) Step(text[i]);
    if (ok_) Complete();
    return ok_;
  }

 private:
  void Step(char c) {
    if (c >= '0' && c <= '9') {
      // A digit after a blank starts a new number: "3 4" sets 3 and 4, while "3 - 4" stays the
      // range 3 to 4.
      if (previous_ == ' ') Complete();
      pending_ += c;
      previous_ = c;
    } else if (c == ',') {
      Complete();
      previous_ = ',';
    } else if (c == '-') {
      previous_ = '-';
      if (pending_.empty()) return;
      int32_t n = 0;
      if (!ReadPending(n)) return;
      // A second dash closes the open range and starts a new one at its end: "1-3-5" sets 1..3,
      // then 3..5.
      if (hasStart_) SetRange(start_, n);
      start_ = n;
      hasStart_ = true;
    } else if (c == ' ') {
      if (previous_ != '-') previous_ = ' ';
    }
  }

  // Reads and empties the pending number; a number too long to read is an error.
  bool ReadPending(int32_t& n) {
    const std::string digits = pending_;
    pending_.clear();
    // Nine digits is at most 999999999, which fits int32, so std::stoi cannot overflow; pending_
    // holds digits only.
    if (digits.size() > 9) {
      ok_ = false;
      return false;
    }
    n = std::stoi(digits);
    return true;
  }

  void Complete() {
    if (pending_.empty()) return;
    int32_t n = 0;
    if (!ReadPending(n)) return;
    if (hasStart_) {
      SetRange(start_, n);
      hasStart_ = false;
    } else {
      SetRange(n, n);
    }
  }

  void SetRange(int32_t from, int32_t to) {
    // "150-250" fails here at to = 250; 0 to kNumberListSize - 1 are the only valid numbers.
    if (from > to || from < 0 || to >= kNumberListSize) {
      ok_ = false;
      return;
    }
    for (int32_t k = from; k <= to; ++k) flags_[size_t(k)] = 1;
  }

  TNumberFlags& flags_;
  std::string pending_;
  int32_t start_ = 0;
  bool hasStart_ = false;
  char previous_ = 0;
  bool ok_ = true;
};

}  // namespace

void PlaceWindowByCode(int16_t code, int16_t width, int16_t height, int16_t& left, int16_t& top) {
  int16_t cx = 0, cy = 0;
  ScreenCentreCell(cx, cy);
  int x = cx - width / 2, y = cy - height / 2;
  const int column = code >= 1 && code <= 9 ? (code - 1) % 3 : 1;
  const int line = code >= 1 && code <= 9 ? (code - 1) / 3 : 1;
  if (column == 0) x = core::ViewWindow.left;
  if (column == 2) x = core::ScreenMaxX - width;
  if (line == 0) y = core::ViewWindow.top;
  if (line == 2) y = core::ScreenMaxY - height;
  left = FloorTo(x, 8);
  top = FloorTo(y, 16);
}

void RunLineInputWindow(const std::string& caption, const std::string& prompt, std::string& text, uint8_t editMode,
                        int16_t placement, int16_t width, uint8_t& exitCode) {
  core::HideCrosshair();
  // One cell of margin on each side: a width of 30 characters gives 256 pixels.
  const int16_t w = int16_t(8 * (width + 2));
  TScreenWindow window;
  PlaceWindowByCode(placement, w, kWindowHeight, window.left, window.top);
  window.right = int16_t(window.left + w - 1);
  window.bottom = int16_t(window.top + kWindowHeight - 1);
  window.lines = kSavedLines;
  window.align = 1;
  OpenWindow(window);
  int16_t column = int16_t(window.left / 8 + 1);
  int16_t row = int16_t(window.bottom / 16 - 1);
  DrawLineInput(window, caption, prompt, column, row, width);
  do {
    // Cleared each pass, so a code left from the last pass cannot end the loop when the mouse
    // check leaves it alone.
    exitCode = 0;
    EditFieldFromEnd(column, row, width, editMode, text, kFieldBackground, kFieldTextColor, exitCode);
    HandleLineInputMouse(window, placement, column, row, exitCode);
  } while (exitCode != kExitCancel && exitCode != kExitOk);
  CloseWindow(window);
}

void RunFilteredLineInput(const std::string& caption, const std::string& prompt, std::string& text,
                          int16_t maxLength, uint8_t editMode, const std::string& allowed, int16_t placement,
                          int16_t width, uint8_t& exitCode) {
  const std::string kept = text;
  do {
    RunLineInputWindow(caption, prompt, text, editMode, placement, width, exitCode);
    if (exitCode == kExitOk) exitCode = kExitAccept;
    if (exitCode == kExitAccept && !AllAllowed(text, allowed)) {
      AlertBeep();
      // Exit 0 reopens the window with the rejected text still in it.
      exitCode = 0;
    }
  } while (exitCode != kExitAccept && exitCode != kExitCancel);
  // A negative maxLength restores an empty text.
  if (exitCode == kExitCancel) text = kept.substr(0, size_t(maxLength < 0 ? 0 : maxLength));
}

bool ParseNumberList(const std::string& text, TNumberFlags& flags) {
  return NumberListParser(flags).Run(text);
}

void InputNumberList(const std::string& title, const std::string& prompt, TNumberFlags& flags, int16_t placement,
                     int16_t width, uint8_t& exitCode) {
  std::string text;
  RunFilteredLineInput(title, prompt, text, 255, 5, kNumberListChars, placement, width, exitCode);
  // Cleared before the cancel check, so a cancelled input returns all flags at 0.
  flags.fill(0);
  if (exitCode == kExitCancel) return;
  if (!ParseNumberList(text, flags)) {
    core::ShowWarning(core::LanguageText(kTextNumberListError, -39));
    // After a parse error the flags set before it remain, but the exit code says cancelled.
    exitCode = kExitCancel;
  }
}

}  // namespace ui
