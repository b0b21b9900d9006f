#include "ui/info_dialogs.hpp"

#include <algorithm>
#include <cmath>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/path_files.hpp"
#include "platform/events.hpp"
#include "ui/info_lines.hpp"
#include "ui/line_edit.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_input.hpp"

namespace ui {

HundredthsClockFn StepClockHook = nullptr;

namespace {

constexpr int16_t kBlack = 274, kWhite = 261, kGreyOutline = 8;
constexpr size_t kMaxMessageLines = 6, kMaxLineLength = 80;
constexpr size_t kMaxCaption = 16, kMaxTitle = 29;

// The repeat test of the step buttons: hundredths of the clock, taken
// modulo 100 as the clock's hundredths wrap every second.
bool StepElapsed(uint16_t& last, int16_t interval) {
  const uint16_t now = StepClockReading();
  int diff = int(now) - int(last);
  if (diff < 0) diff += 100;
  if (diff < interval) return false;
  last = now;
  return true;
}

int16_t CellsRoundedUp(int pixels) { return int16_t((pixels + 7) / 8); }

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// ---- Message box pieces ----------------------------------------------------------
int16_t MessageButtonCells(const TMessageBoxLayout& m) {
  int widest = 0;
  for (int i = 0; i < 3; ++i)
    widest = std::max(widest, core::LabelTextWidth(m.captions[i]) + (m.icons[i].empty() ? 0 : 16));
  return CellsRoundedUp(widest + 16);
}

int16_t MessageBoxCells(const TMessageBoxLayout& m) {
  int widest = core::LabelTextWidth(m.title) + 24;
  for (const auto& l : m.lines) widest = std::max(widest, core::LabelTextWidth(l) + 16);
  return std::max<int16_t>(CellsRoundedUp(widest), int16_t(3 * m.buttonCells + 4));
}

void PlaceMessageButtons(TMessageBoxLayout& m) {
  m.buttons[0] = {1, int16_t(m.right - 26), int16_t(m.top + 4), int16_t(m.right - 4), int16_t(m.top + 26)};
  const int16_t width = int16_t(8 * m.buttonCells), top = int16_t(m.bottom - 32);
  const int16_t xs[3] = {int16_t(m.left + 8), int16_t(m.centreX - 4 * m.buttonCells),
                         int16_t(m.right - 8 - width)};
  for (int i = 0; i < 3; ++i) m.buttons[i + 1] = {1, xs[i], top, int16_t(xs[i] + width), int16_t(top + 24)};
}

void DrawMessageBox(TMessageBoxLayout& m) {
  DrawStandardPanel(m.left, m.top, m.right, m.bottom, m.title);
  core::SetDrawColor(kBlack);
  for (size_t i = 0; i < m.lines.size(); ++i)
    core::DrawLabelText(int16_t(m.left + 8), int16_t(m.top + 46 + 16 * int(i)), m.lines[i]);
  PlaceCancelPictureButton(int16_t(m.right - 26), int16_t(m.top + 4), m.buttons[0]);
  for (int i = 0; i < 3; ++i) {
    if (m.icons[i].empty())
      DrawTextButton(m.captions[i], m.buttons[i + 1], kButtonFace, kBlack, false);
    else
      DrawButton(m.captions[i], m.icons[i], m.buttons[i + 1], kButtonFace, kBlack, false);
  }
}

// Polls until a choice: the first button under a left click, 0 for the
// right button (Esc), the caller's choices for F1 and F2.
int16_t PollMessageChoice(const TButtonRect (&buttons)[4], int16_t f1Choice, int16_t f2Choice) {
  for (;;) {
    PollScreenInput();
    if (core::MouseButtons() == 2) {
      for (int16_t i = 0; i < 4; ++i)
        if (MouseInButton(buttons[i])) return i;
    } else if (core::MouseButtons() == 4) {
      return 0;
    }
    if (LastKeyCode == 59) return f1Choice;
    if (LastKeyCode == 60) return f2Choice;
  }
}

// ---- Stepping dialog pieces -------------------------------------------------------

void StepBy(TStepValueDialog& d, uint8_t direction) {
  if (!StepElapsed(d.repeatClock, d.repeatInterval)) return;
  if (direction == kStepMinus) {
    d.value -= d.step;
    if (d.value < d.minValue) {
      d.value = d.minValue;
      BeepBySetting(1);
    }
  } else {
    d.value += d.step;
    if (d.value > d.maxValue) {
      d.value = d.maxValue;
      BeepBySetting(1);
    }
  }
  DrawStepValue(d);
  d.repeatInterval = d.lastDirection == direction ? 5 : 40;
  d.lastDirection = direction;
}

bool Hit(const TButtonRect& b) { return b.shown != 0 && ButtonClicked(b); }

void HandleStepClick(TStepValueDialog& d) {
  if (Hit(d.cancelButton)) {
    core::MouseButtonState = 4;
    d.exitCode = 3;
  } else if (Hit(d.okButton)) {
    core::MouseButtonState = 2;
    d.exitCode = 2;
  } else if (Hit(d.minusButton)) {
    StepBy(d, kStepMinus);
  } else if (Hit(d.plusButton)) {
    StepBy(d, kStepPlus);
  } else if (Hit(d.valueBox)) {
    EditFloatFieldClamped(d.value, d.valueColumn, d.valueRow, d.maxValue, d.minValue, d.decimals, d.exitCode);
    if (d.exitCode == 8) {
      core::MouseButtonState = 2;
      d.exitCode = 2;
    } else {
      d.exitCode = 0;
    }
  } else {
    d.exitCode = 2;  // a click outside the buttons accepts
  }
}

// A left click that ended the first edit is the click the dialog then
// dispatches, also when the button came up before the dialog looked.
void KeepEditClick(bool clickEndedEdit) {
  if (clickEndedEdit && core::MouseButtons() == 0) core::MouseButtonState = 2;
}

}  // namespace

void DrawStepRow(TStepValueDialog& d) {
  DrawButton(" ", "StepMinus", d.minusButton, kButtonFace, kBlack, false);
  DrawButton(" ", "StepPlus", d.plusButton, kButtonFace, kBlack, false);
  core::SetDrawColor(kGreyOutline);
  for (const TButtonRect* b : {&d.minusButton, &d.plusButton, &d.valueBox})
    core::DrawRectOutline(b->left, b->top, b->right, b->bottom);
  core::FillBar(int16_t(d.valueBox.left + 1), int16_t(d.valueBox.top + 1), int16_t(d.valueBox.right - 1),
                int16_t(d.valueBox.bottom - 1), core::ColorOfNumber(kWhite));
  core::SetCopyMode();
  DrawStepValue(d);
}

uint16_t StepClockReading() { return StepClockHook ? StepClockHook() : core::ClockHundredths(); }

// ---- Button message box -----------------------------------------------------------------
std::vector<std::string> SplitMessageLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t i = 0;
  for (;;) {
    size_t j = i;
    while (j < text.size() && !IsBreak(text[j])) ++j;
    lines.emplace_back(text.substr(i, std::min(j - i, kMaxLineLength)));
    if (j >= text.size() || lines.size() == kMaxMessageLines) break;
    while (j < text.size() && IsBreak(text[j])) ++j;
    i = j;
  }
  return lines;
}

TMessageBoxLayout LayoutButtonMessageBox(std::string_view title, std::string_view text,
                                         const std::string_view (&captions)[3], const std::string_view (&icons)[3]) {
  TMessageBoxLayout m;
  m.title = std::string(title.substr(0, kMaxTitle));
  m.lines = SplitMessageLines(text);
  for (int i = 0; i < 3; ++i) {
    m.captions[i] = std::string(captions[i].substr(0, kMaxCaption));
    m.icons[i] = icons[i];
  }
  m.buttonCells = MessageButtonCells(m);
  const int16_t cells = MessageBoxCells(m);
  m.centreX = int16_t((core::ViewWindow.left + core::ViewWindow.right) / 2);
  const int16_t cy = int16_t((core::ViewWindow.top + core::ViewWindow.bottom) / 2);
  const int16_t h = int16_t((62 + 16 * (int(m.lines.size()) + 2)) / 2);
  m.left = int16_t(m.centreX - 4 * cells);
  m.right = int16_t(m.centreX + 4 * cells);
  m.top = int16_t(cy - h);
  m.bottom = int16_t(cy + h - 1);
  PlaceMessageButtons(m);
  return m;
}

void ShowButtonMessageBox(std::string_view title, std::string_view text, std::string_view caption1,
                          std::string_view icon1, std::string_view caption2, std::string_view icon2,
                          std::string_view caption3, std::string_view icon3, int16_t f1Choice, int16_t f2Choice,
                          int16_t& choice) {
  core::HideCrosshair();
  if (text.empty()) return;
  TMessageBoxLayout m = LayoutButtonMessageBox(title, text, {caption1, caption2, caption3}, {icon1, icon2, icon3});
  TScreenWindow w;
  w.left = m.left;
  w.right = m.right;
  w.top = m.top;
  w.bottom = m.bottom;
  w.lines = int16_t((w.bottom - w.top + 15) / 16);
  OpenWindow(w);
  DrawMessageBox(m);
  const std::string& last = m.lines.back();
  if (!last.empty() && (last.back() == '!' || last.back() == '?')) AlertBeep();
  core::CursorMode = 4;
  core::DrawCrosshair(core::MouseX, core::MouseY);
  WaitMouseRelease();
  choice = PollMessageChoice(m.buttons, f1Choice, f2Choice);
  core::HideCrosshair();
  CloseWindow(w);
}

// ---- Stepping-value dialog --------------------------------------------------------------
bool ApplyWheelStep(float& value, float step) {
  if (core::WheelDelta == 0) return false;
  const float s = core::WheelDelta > 0 ? 1.0f : -1.0f;
  value = std::nearbyint(value / step) * step + s * step;
  core::WheelDelta = 0;
  return true;
}

void ClearWheelDelta() { core::WheelDelta = 0; }

void DrawStepValue(TStepValueDialog& dialog) {
  const std::string text = FloatText(8, dialog.decimals, dialog.value).substr(0, 10);
  WriteGridText(dialog.valueColumn, dialog.valueRow, text, kWhite, kBlack);
}

void LayoutStepValueDialog(int16_t column, int16_t row, bool belowSideMenu, TStepValueDialog& dialog,
                           bool buttonsEnabled, std::string_view caption) {
  TScreenWindow& w = dialog.window;
  w.savedArea.reset();
  const int viewHeight = core::ViewWindow.bottom - core::ViewWindow.top;
  if (viewHeight - 4 < 16 * (row + 5)) row = int16_t((viewHeight - 4) / 16 - 5);
  ClearWheelDelta();
  w.left = int16_t(std::min<int>(8 * column, core::ScreenMaxX - 174));
  w.right = int16_t(w.left + 172);
  if (!belowSideMenu)
    w.top = int16_t(16 * row + 1);
  else if (buttonsEnabled)
    w.top = int16_t(core::SideMenuRect.top + 16 * (row + 2) + 4);
  else
    w.top = int16_t(core::SideMenuRect.top + 17 * (row + 2) + 1);
  dialog.valueRow = int16_t((w.top + 30 + 15) / 16);
  w.bottom = int16_t(16 * (dialog.valueRow + 1) + 12);
  w.lines = int16_t((w.bottom - w.top) / 16 + 1);
  OpenWindow(w);
  DrawPanel(w.left, w.top, w.right, w.bottom, caption.empty() ? std::string_view(" ") : caption, 2);
  dialog.cancelButton.shown = buttonsEnabled ? 1 : 0;
  dialog.okButton.shown = dialog.cancelButton.shown;
  PlacePictureButton(dialog.cancelButton, int16_t(w.right - 26), int16_t(w.top + 4), "Abbruch");
  PlacePictureButton(dialog.okButton, int16_t(w.right - 48), int16_t(w.top + 4), "OK");
  const int16_t y1 = int16_t(16 * dialog.valueRow - 4), y2 = int16_t(16 * (dialog.valueRow + 1) + 4);
  dialog.minusButton = {1, int16_t(w.left + 4), y1, int16_t(w.left + 32), y2};
  dialog.plusButton = {1, int16_t(w.right - 32), y1, int16_t(w.right - 4), y2};
  dialog.valueBox = {1, int16_t(w.left + 33), y1, int16_t(w.right - 33), y2};
  dialog.valueColumn = int16_t((w.left + 32) / 8 + 2);
  DrawStepRow(dialog);
  dialog.editing = 1;
  dialog.exitCode = 0;
}

void OpenStepValueDialog(int16_t column, int16_t row, std::string_view caption, TStepValueDialog& dialog) {
  LayoutStepValueDialog(column, row, true, dialog, true, caption);
}

void PollStepValueDialog(TStepValueDialog& d, bool wheel) {
  d.exitCode = 0;
  if (wheel && ApplyWheelStep(d.value, d.step)) {
    d.value = std::clamp(d.value, d.minValue, d.maxValue);
    DrawStepValue(d);
  }
  bool clickEndedEdit = false;
  if (d.editing != 0) {
    EditFloatField(d.value, d.valueColumn, d.valueRow, d.maxValue, d.minValue, d.decimals, d.exitCode);
    clickEndedEdit = d.exitCode == 2 && (core::MouseKeyFlags & platform::kMkLButton) != 0;
  }
  // The poll that looks at the end of an edit runs only after one: a key
  // or button it read would be lost to the second poll.
  if (d.editing != 0) {
    PollScreenInput();
    KeepEditClick(clickEndedEdit);
    if (core::MouseButtons() != 2 || MouseInButton(d.valueBox)) return;
    d.exitCode = 0;
    d.editing = 0;
  }
  PollScreenInput();
  KeepEditClick(clickEndedEdit);
  if (core::MouseButtons() == 2) {
    HandleStepClick(d);
    return;
  }
  if (LastKeyCode == 59) d.exitCode = 2;
  if (core::RepaintFlag == 1 || core::MouseButtons() == 4) d.exitCode = 3;
  d.lastDirection = kStepNone;
  d.repeatInterval = 5;
}

void RunStepValueDialogAt(std::string_view caption, int16_t column, int16_t row, bool belowSideMenu, float& value,
                          float minValue, float maxValue, float step, uint8_t decimals, uint8_t& exitCode) {
  column = std::max<int16_t>(column, 1);
  row = std::max<int16_t>(row, 1);
  EnterArrowCursorMode();
  TStepValueDialog d;
  d.decimals = decimals;
  d.repeatClock = StepClockReading();
  d.value = value;
  d.minValue = minValue;
  d.maxValue = maxValue;
  const bool enabled = caption.empty() || caption.front() != '|';
  LayoutStepValueDialog(column, row, belowSideMenu, d, enabled, caption);
  d.step = step;
  const float oldValue = value;
  WaitMouseRelease();
  core::ClearKeyBuffer();
  do {
    PollStepValueDialog(d, true);
    if (d.entryText.empty() && value != d.value) value = d.value;
  } while (d.exitCode == 0);
  CloseWindow(d.window);
  if (d.exitCode == 3) value = oldValue;
  exitCode = d.exitCode;
}

void RunStepValueDialog(std::string_view caption, int16_t row, float& value, float minValue, float maxValue,
                        float step, uint8_t& exitCode) {
  RunStepValueDialogAt(caption, int16_t(core::ScreenMaxX / 8), row, true, value, minValue, maxValue, step, 3,
                       exitCode);
}

// ---- Label/value panel and choice-menu picture ---------------------------------------------
void ShowLabelValuePanel(const std::string_view (&labels)[7], const std::string_view (&values)[7]) {
  int n = 4;
  for (int i = 0; i < 7; ++i)
    if (!labels[i].empty() || !values[i].empty()) ++n;
  const int16_t left = core::ViewWindow.left, top = core::ViewWindow.top;
  DrawStandardPanel(left, top, int16_t(left + 320), int16_t(top + 16 * (n - 1) + 5),
                    core::LanguageText(2674, -39));
  int16_t y = int16_t((top / 16 + 3) * 16);
  for (int i = 0; i < 7; ++i) {
    if (labels[i].empty() && values[i].empty()) continue;
    core::SetDrawColor(kBlack);
    core::DrawLabelTextSized(int16_t(left + 8), y, labels[i], 7, 12);
    core::SetDrawColor(1);
    core::DrawLabelTextSized(int16_t(left + 216), y, values[i], 7, 12);
    y = int16_t(y + 16);
  }
  core::SetCopyMode();
}

void SetChoiceMenuPicture(const std::string& fileName, int16_t x, int16_t y, TChoiceMenu& menu) {
  if (!core::FileExists(fileName)) return;
  menu.pictureName = fileName;
  menu.pictureWidth = x;
  menu.pictureHeight = y;
}

void ResetInfoDialogsState() { StepClockHook = nullptr; }

}  // namespace ui
