#include "ui/info_lines.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/program_entry.hpp"
#include "core/string_helpers.hpp"
#include "core/tool_record.hpp"
#include "core/work_area.hpp"
#include "ui/line_edit.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_input.hpp"
#include "ui/work_report.hpp"

namespace ui {

uint8_t InfoAreaState = 0;
LayoutScreenButtonsFn LayoutScreenButtonsHook = nullptr;
ScreenButtonFlagFn SetScreenButtonFlagHook = nullptr;

namespace {

constexpr int16_t kWhite = 261;
constexpr int16_t kBlack = 274;
constexpr int16_t kGrey = 260;
constexpr int16_t kInfoTop = 17;
constexpr uint32_t kIdleInfoRgb = 0xDCDCFF;  // RGB (220, 220, 255)
constexpr int16_t kMsgConfirmEsc = 29;
constexpr uint16_t kCmdMarkSearch = 41;
constexpr int16_t kMarkSearchButton = 6;

void LayoutScreenButtons() {
  if (LayoutScreenButtonsHook != nullptr) LayoutScreenButtonsHook();
}

bool InsideExclusive(const TButtonRect& b, int16_t x, int16_t y) {
  return x > b.left && x < b.right && y > b.top && y < b.bottom;
}

std::string Cut(std::string s, size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

bool IsYesLetter(char c) { return c == 'J' || c == 'O' || c == 'Y'; }

}  // namespace

// ---- Info area ----------------------------------------------------------------------

void ClearInfoArea() {
  core::HideCrosshair();
  DrawFieldBox(0, kInfoTop, core::InfoTextLimitX, int16_t(core::DrawingAreaTop - 1), 0);
  core::SetDrawMode(13, kBlack);
  // The info-line input needs room for about 25 characters right of its column.
  if (8 * (InfoInputColumn + 25) > core::InfoTextLimitX) {
    LayoutScreenButtons();
    InfoInputColumn = 1;
  }
  InfoAreaState = 1;
}

void ResetInfoArea() {
  core::HideCrosshair();
  core::FillBar(0, kInfoTop, core::InfoTextLimitX, int16_t(core::DrawingAreaTop - 2), kIdleInfoRgb);
  core::SetDrawMode(13, kBlack);
  const int16_t y = int16_t(core::DrawingAreaTop - 1);
  core::DrawLine(0, y, int16_t(core::ScreenMaxX + 1), y);
  LayoutScreenButtons();
  InfoAreaState = 0;
}

void PaintIdleInfoArea(int16_t /*unused*/) { ResetInfoArea(); }

void RefreshInfoArea() {
  if (core::ScreenControlFlags == 0)
    ClearInfoArea();
  else if (InfoAreaState != 0)
    ResetInfoArea();
}

void WriteInfoLine(int16_t line, std::string_view text, int16_t background, int16_t textColor) {
  const int limit = std::max(0, core::InfoTextLimitX / 8 - 1);
  std::string s(text.substr(0, size_t(limit)));
  if (InfoAreaState == 0) ClearInfoArea();
  if (line <= 0) {
    ClearInfoArea();
    line = int16_t(-line);
  }
  if (line == 1 && background != kWhite) {
    GridText(1, 2, s, background, textColor, false);
    core::SetCopyMode();
  } else {
    core::SetDrawMode(13, textColor);
    core::DrawLabelText(8, int16_t(16 * line + 21), s);
  }
  InfoAreaState |= 2;
}

// ---- Picture buttons and OK/cancel windows ----------------------------------------------

void PlacePictureButton(TButtonRect& button, int16_t x, int16_t y, std::string_view picture) {
  if (button.shown == 0) return;
  button.left = x, button.top = y, button.right = int16_t(x + 22), button.bottom = int16_t(y + 22);
  DrawTextButton("", button, kGrey, kBlack, false);
  core::DrawBitmapResource(int16_t(x + 3), int16_t(y + 3), 16, 16, picture, platform::kSrcCopy);
}

void PlaceCancelPictureButton(int16_t x, int16_t y, TButtonRect& button) {
  button.shown = 1;
  PlacePictureButton(button, x, y, "Abbruch");
}

void PlaceOkPictureButton(int16_t x, int16_t y, TButtonRect& button) {
  button.shown = 1;
  PlacePictureButton(button, x, y, "OK");
}

void OpenOkCancelWindow(TScreenWindow& window, int16_t row, int16_t column, int16_t lineCount,
                        std::string_view caption, TButtonRect& cancelButton, TButtonRect& okButton) {
  window.left = 0;
  window.right = int16_t(8 * column);
  window.top = int16_t(16 * row);
  window.bottom = int16_t(16 * row + 16 * lineCount - 1);
  OpenWindow(window);
  DrawPanel(window.left, window.top, window.right, window.bottom, caption, 1);
  PlaceCancelPictureButton(int16_t(window.right - 26), int16_t(window.top + 4), cancelButton);
  PlaceOkPictureButton(int16_t(window.right - 48), int16_t(window.top + 4), okButton);
}

void DrawOkCancelPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::string_view caption,
                       TButtonRect& okButton, TButtonRect& cancelButton) {
  DrawPanel(x1, y1, x2, y2, caption, 1);
  PlaceCancelPictureButton(int16_t(x2 - 26), int16_t(y1 + 4), cancelButton);
  PlaceOkPictureButton(int16_t(x2 - 48), int16_t(y1 + 4), okButton);
}

void DrawOkCancelFrame(const TScreenWindow& window, std::string_view caption, bool white, TButtonRect& okButton,
                       TButtonRect& cancelButton) {
  std::string c(caption);
  const int room = window.right - window.left - 60;
  while (c.size() > 1 && core::LabelTextWidth(c) > room) c.pop_back();
  DrawPanel(window.left, window.top, window.right, window.bottom, c, 3);
  const int16_t x1 = int16_t(window.left + 4), y1 = int16_t(window.top + 27);
  const int16_t x2 = int16_t(window.right - 4), y2 = int16_t(window.bottom - 4);
  if (white)
    DrawFieldBox(x1, y1, x2, y2, 0);
  else
    DrawSunkenFrame(x1, y1, x2, y2);
  PlaceCancelPictureButton(int16_t(window.right - 26), int16_t(window.top + 4), cancelButton);
  PlaceOkPictureButton(int16_t(window.right - 48), int16_t(window.top + 4), okButton);
}

void DrawPanelWithFileButtons(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::string_view caption,
                              int16_t style, TButtonRect& helpButton, TButtonRect& openButton,
                              TButtonRect& saveAsButton, TButtonRect& okButton, TButtonRect& cancelButton) {
  DrawPanel(x1, y1, x2, y2, caption, style);
  const int16_t y = int16_t(y1 + 4);
  PlacePictureButton(cancelButton, int16_t(x2 - 26), y, "Abbruch");
  PlacePictureButton(okButton, int16_t(x2 - 48), y, "OK");
  PlacePictureButton(saveAsButton, int16_t(x2 - 70), y, "SpeichUnter");
  PlacePictureButton(openButton, int16_t(x2 - 92), y, "OEFFNEN");
  PlacePictureButton(helpButton, int16_t(x2 - 114), y, "KHilfe");
}

void HitOkCancelWindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t firstLine, int32_t lastLine,
                       const TButtonRect& okButton, const TButtonRect& cancelButton, int32_t& line, uint8_t& code) {
  int16_t x, y;
  core::ReadMousePosition(x, y);
  if (core::MouseButtonState != 2) return;
  if (InsideExclusive(okButton, x, y)) {
    code = 8;
  } else if (InsideExclusive(cancelButton, x, y)) {
    code = 3;
  } else if (x > x1 && x < x2 && y > y1 && y < y2) {
    line = std::clamp(firstLine + (y - y1) / 16, firstLine, std::max(firstLine, lastLine));
  }
}

// ---- Esc check --------------------------------------------------------------------------

bool ConfirmEscCancel() {
  if (!core::AskYesNoByNumber(kMsgConfirmEsc)) return false;
  core::IoErrorCode = 1;
  core::LogFileError(core::CommandCode, core::TimeText() + " " + "Abbruch mit Esc-Taste");
  NoteWorkCancelled();
  return true;
}

bool CheckEscCancel() {
  if (!core::KeyCodeAvailableDuringWork()) return false;
  return core::ReadKeyCode() == 27 && ConfirmEscCancel();
}

bool CheckEscOrCloseCancel() {
  if (CheckEscCancel()) return true;
  if (!core::CloseRequested) return false;
  core::CloseRequested = false;
  return ConfirmEscCancel();
}

bool CheckEscCancelInViewport() {
  const core::TViewportRect kept = core::ViewportRect;
  const int16_t maxX = core::ScreenMaxX, maxY = core::ScreenMaxY;
  core::SetViewportToScreen();
  if (CheckEscCancel()) return true;
  // A screen resized meanwhile invalidates a viewport already marked too large.
  const bool resized = maxX != core::ScreenMaxX && maxY != core::ScreenMaxY;
  if (!(resized && kept.left < 0 && kept.top < 0)) core::SetViewport(kept.left, kept.top, kept.right, kept.bottom);
  return false;
}

// ---- Number fields ------------------------------------------------------------------------

namespace {

// The common loop of the number fields. `makeText` gives the text of the
// current (clamped) value, `read` stores a typed text and reports whether it
// was a number, `outOfRange` tells whether the stored value lies outside.
template <typename MakeText, typename Read, typename Clamp, typename OutOfRange>
void RunNumberField(int16_t column, int16_t row, int16_t width, bool clampOnly, uint8_t& exitCode,
                    MakeText makeText, Read read, Clamp clamp, OutOfRange outOfRange) {
  exitCode = 0;
  bool error;
  do {
    clamp();
    std::string text = makeText();
    EditFieldFromEnd(column, row, width, 2, text, kBlack, kWhite, exitCode);
    error = !read(text);
    if (!error && exitCode != 3 && outOfRange()) {
      BeepBySetting(0);
      if (!clampOnly) error = true;
    }
  } while (error);
  clamp();
  GridText(column, row, makeText(), kWhite, kBlack, false);
  core::SetCopyMode();
}

void EditFloatFieldImpl(float& value, int16_t column, int16_t row, float maximum, float minimum,
                        uint8_t decimals, bool clampOnly, uint8_t& exitCode) {
  maximum = RoundToDecimals(maximum, decimals);
  minimum = RoundToDecimals(minimum, decimals);
  RunNumberField(
      column, row, 8, clampOnly, exitCode, [&] { return Cut(FloatText(8, decimals, value), 10); },
      [&](const std::string& t) {
        int16_t err = 0;
        const float v = core::EvaluateNumberText(t, err);
        if (err != 0) return false;
        value = v;
        return true;
      },
      [&] { value = std::max(minimum, std::min(maximum, value)); },
      [&] { return value > maximum || value < minimum; });
}

}  // namespace

void EditFloatField(float& value, int16_t column, int16_t row, float maximum, float minimum, uint8_t decimals,
                    uint8_t& exitCode) {
  EditFloatFieldImpl(value, column, row, maximum, minimum, decimals, false, exitCode);
}

void EditFloatField3(float& value, int16_t column, int16_t row, float maximum, float minimum, uint8_t& exitCode) {
  EditFloatField(value, column, row, maximum, minimum, 3, exitCode);
}

void EditFloatFieldClamped(float& value, int16_t column, int16_t row, float maximum, float minimum,
                           uint8_t decimals, uint8_t& exitCode) {
  EditFloatFieldImpl(value, column, row, maximum, minimum, decimals, true, exitCode);
}

void EditLongIntField(int32_t& value, int32_t maximum, int32_t minimum, int16_t column, int16_t row,
                      uint8_t& exitCode) {
  int64_t typed = value;
  RunNumberField(
      column, row, 8, false, exitCode, [&] { return LongIntText(value, 8); },
      [&](const std::string& t) {
        int16_t err = 0;
        const int32_t v = core::ParseInteger(t, err);
        if (err != 0) return false;
        typed = v;
        value = v;
        return true;
      },
      [&] { value = std::clamp(value, minimum, std::max(minimum, maximum)); },
      [&] { return typed > maximum || typed < minimum; });
}

void EditSmallIntField(int16_t& value, int16_t maximum, int16_t minimum, int16_t width, int16_t column,
                       int16_t row, uint8_t& exitCode) {
  // The range is checked on the typed 32-bit number, so that a number beyond
  // 16 bits cannot wrap into the range.
  int32_t typed = value;
  RunNumberField(
      column, row, std::max<int16_t>(1, width), false, exitCode, [&] { return SmallIntText(value, width); },
      [&](const std::string& t) {
        int16_t err = 0;
        const int32_t v = core::ParseInteger(t, err);
        if (err != 0) return false;
        typed = v;
        value = int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
        return true;
      },
      [&] {
        value = std::clamp(value, minimum, std::max(minimum, maximum));
        typed = std::clamp<int32_t>(typed, minimum, std::max(minimum, maximum));
      },
      [&] { return typed > maximum || typed < minimum; });
}

namespace {

std::string LetterOptionText(char choice, const std::array<TLetterOption, 6>& options) {
  if (choice == ' ') return " ";
  for (const auto& o : options)
    if (o.letter == choice) return o.text;
  return "";
}

bool IsOptionLetter(char c, const std::array<TLetterOption, 6>& options) {
  if (c == ' ') return true;
  return std::any_of(options.begin(), options.end(), [c](const TLetterOption& o) { return o.letter == c; });
}

}  // namespace

void EditLetterChoiceField(char& choice, const std::array<TLetterOption, 6>& options, int16_t column,
                           int16_t row, uint8_t& exitCode) {
  if (!IsOptionLetter(choice, options)) choice = 0;
  GridText(column, row, LetterOptionText(choice, options), kWhite, kBlack, true);
  WaitMouseRelease();
  exitCode = 0;
  while (exitCode == 0) {
    core::RefreshMouseState();
    // A close request cancels the choice as the right button does.
    const int16_t b = CloseRequestWaiting() ? int16_t(4) : core::MouseButtons();
    if (b != 0) {
      exitCode = b >= 4 ? 3 : (b == 1 ? 9 : 2);
    } else if (core::KeyBufferCount > 0) {
      const uint8_t k = core::ReadKeyCode();
      if (k == 0) {
        MapFunctionKeyExit(exitCode);
      } else if (k == 9) {
        exitCode = 5;
      } else if (k == 13) {
        exitCode = 2;
      } else if (k == 27) {
        exitCode = 3;
      } else {
        char c = char(k >= 'a' && k <= 'z' ? k - 32 : k);
        if (c == 'O') c = 'J';
        if (IsOptionLetter(c, options)) {
          choice = c;
          GridText(column, row, LetterOptionText(choice, options), kWhite, kBlack, true);
        }
      }
    } else {
      core::SleepMs(10);
    }
  }
  GridText(column, row, LetterOptionText(choice, options), kWhite, kBlack, false);
  core::SetCopyMode();
}

// ---- Text helpers -------------------------------------------------------------------------

std::string FloatText(uint8_t width, uint8_t decimals, float x) {
  // The tool texts follow the same rules; one formatter serves both.
  return Cut(core::FormatToolValue(width, decimals, x), 20);
}

namespace {

// The number right-aligned in a field of width characters (wider when it
// needs more).
std::string RightAligned(int64_t value, int width) {
  std::string s = std::to_string(value);
  if (int(s.size()) < width) s.insert(0, size_t(width) - s.size(), ' ');
  return s;
}

}  // namespace

std::string SmallIntText(int16_t value, int16_t width) {
  return Cut(RightAligned(value, std::clamp<int>(width, 0, 20)), 20);
}

std::string LongIntText(int32_t value, int16_t width) {
  return Cut(RightAligned(value, std::clamp<int>(width, 0, 40)), 10);
}

std::string DurationText(int32_t seconds) {
  const int32_t hours = seconds / 3600, rest = seconds % 3600;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", int(hours), int(rest / 60), int(rest % 60));
  return buf;
}

std::string ByteBitsText(uint8_t value) {
  std::string bits = "00000000";
  for (int i = 0; i < 8; ++i)
    if (value & (0x80 >> i)) bits[size_t(i)] = '1';
  return "(" + bits + ")B";
}

std::string NibbleBitsText(int32_t value) {
  std::string bits = "0000";
  if (value < 0 || value > 15) return bits;
  for (int i = 0; i < 4; ++i)
    if (value & (8 >> i)) bits[size_t(i)] = '1';
  return bits;
}

std::string YesNoText(char letter) {
  return "   " + Cut(core::LanguageText(IsYesLetter(letter) ? 100 : 101, -39), 5);
}

float YesLetterValue(char letter) { return IsYesLetter(letter) ? 1.0f : 0.0f; }

std::string CurrentDateTimeText() { return core::DateText() + core::TimeText(); }

float RoundToDecimals(float x, uint8_t decimals) {
  const double f = std::pow(10.0, decimals);
  return float(std::nearbyint(double(x) * f) / f);
}

// ---- Mouse tests and mark-search mode --------------------------------------------------------

bool MouseInButton(const TButtonRect& b) {
  return core::MouseX >= b.left && core::MouseX <= b.right && core::MouseY >= b.top && core::MouseY <= b.bottom;
}

bool ButtonClicked(const TButtonRect& b) { return core::MouseButtons() == 2 && MouseInButton(b); }

void EnterMarkSearchMode() {
  if (core::RepaintFlag != 0) return;
  core::CommandCode = kCmdMarkSearch;
  if (DrawScreenButtonStateHook != nullptr)
    DrawScreenButtonStateHook(kMarkSearchButton, (core::ScreenControlFlags & 2) != 0, true);
  if (SetScreenButtonFlagHook != nullptr) SetScreenButtonFlagHook(kMarkSearchButton, 1);
  core::DisplayModeFlags |= 0x10;
}

void ResetInfoLinesState() {
  InfoAreaState = 0;
  LayoutScreenButtonsHook = nullptr;
  SetScreenButtonFlagHook = nullptr;
}

}  // namespace ui
