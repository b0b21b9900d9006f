/*
 * Lays out, draws and polls a panel of stepping-value rows, each row a TStepValueDialog held
 * inside a TStepperEntry. LayoutStepperPanel sizes the window from the row count, computes every
 * row's buttons through InitEntry, draws the rows once and then restores the screen, so it only
 * prepares geometry. OpenStepperPanel draws the frame again, now with the rows' captions and with
 * the header pictures placed on the first entry's cancel and OK rectangles. PollStepperPanel
 * cycles through the rows' dialogs until one value changes or the header buttons end the panel, so
 * a caller polls repeatedly and closes the window itself.
 */
#include "ui/stepper_panel.hpp"

#include <algorithm>

#include "core/base_drawing.hpp"
#include "core/input_polling.hpp"
#include "ui/info_lines.hpp"
#include "ui/view_input.hpp"

namespace ui {
namespace {

constexpr int16_t kBlack = 274;

// Copies the entry's value, range, step and the low byte of decimals into its dialog and places
// its buttons. The stepper is 176 pixels wide from 8 * column, pulled left so that it ends on the
// screen. Its value row lies three text rows below the entry's row. Example: column 10, row 4
// gives x 80, valueRow 7, y 108..132, minus 84..112, value box 113..223, plus 224..252,
// valueColumn 16. The header buttons are computed in every entry from the window, but only
// entries[0]'s are drawn and tested.
void InitEntry(TStepperEntry& e, int16_t column, int16_t row, const TScreenWindow& w) {
  TStepValueDialog& d = e.dialog;
  ClearWheelDelta();
  d.entryText.clear();
  d.decimals = uint8_t(e.decimals & 0xFF);
  d.lastDirection = kStepNone;
  d.repeatInterval = 5;
  d.repeatClock = StepClockReading();
  d.value = e.value;
  d.minValue = e.minimum;
  d.maxValue = e.maximum;
  d.step = e.step;
  d.editing = 0;
  d.exitCode = 0;
  const int16_t x = int16_t(std::min<int>(8 * column, core::ScreenMaxX - 176));
  d.valueRow = int16_t(row + 3);
  d.cancelButton = {1, int16_t(w.right - 26), int16_t(w.top + 4), int16_t(w.right - 4), int16_t(w.top + 26)};
  d.okButton = {1, int16_t(w.right - 48), int16_t(w.top + 4), int16_t(w.right - 26), int16_t(w.top + 26)};
  const int16_t y1 = int16_t(16 * d.valueRow - 4), y2 = int16_t(16 * (d.valueRow + 1) + 4);
  d.minusButton = {1, int16_t(x + 4), y1, int16_t(x + 32), y2};
  d.plusButton = {1, int16_t(x + 144), y1, int16_t(x + 172), y2};
  d.valueBox = {1, int16_t(d.minusButton.right + 1), y1, int16_t(d.plusButton.left - 1), y2};
  d.valueColumn = int16_t(d.minusButton.right / 8 + 2);
}

// The caption goes 14 pixels above the value row's top line, 10 above the minus button. The layout
// passes an empty caption, so captions appear only when the panel is opened.
void DrawStepperRow(TStepperEntry& e, std::string_view caption) {
  TStepValueDialog& d = e.dialog;
  DrawStepRow(d);
  if (caption.empty()) return;
  core::SetDrawColor(kBlack);
  core::DrawLabelText(d.minusButton.left, int16_t(16 * d.valueRow - 14), caption);
}

// A plain button face, then a 16 by 16 bitmap inset 3 pixels from its top left corner.
void DrawHeaderPicture(const TButtonRect& b, std::string_view picture) {
  DrawTextButton("", b, kButtonFace, kBlack, false);
  core::DrawBitmapResource(int16_t(b.left + 3), int16_t(b.top + 3), 16, 16, picture, platform::kSrcCopy);
}

// Exit 2 or 3 when the buttons down end the panel, else 0 and false.
bool PanelEnded(const TStepperEntry& first, const TStepValueDialog& d, uint8_t& exitCode) {
  // With no button down nothing ends the panel, not even a dialog that set exit code 3.
  if (core::MouseButtons() == 0) return false;
  // Cancel wins over OK: any button held over the first entry's cancel button, or a row dialog
  // reporting 3, ends with 3.
  if (d.exitCode == 3 || MouseInButton(first.dialog.cancelButton)) {
    exitCode = 3;
    return true;
  }
  // OK ends the panel only for button state 2 exactly, over the first entry's OK button.
  if (core::MouseButtons() == 2 && MouseInButton(first.dialog.okButton)) {
    exitCode = 2;
    return true;
  }
  return false;
}

}  // namespace

// Every entry takes three text rows, and the header and bottom margin take two more. Example:
// count 2, topRow 5 gives top 80, bottom 80 + 16 * 8 = 208 and 9 lines. Each row's flag is cleared
// here.
void LayoutStepperPanel(int16_t leftColumn, int16_t stepperColumn, int16_t topRow, int16_t count,
                        TStepperEntry* entries, TScreenWindow& window, std::string_view caption) {
  EnterArrowCursorMode();
  window.left = int16_t(8 * leftColumn);
  window.right = int16_t(8 * stepperColumn + 176);
  window.top = int16_t(16 * topRow);
  window.bottom = int16_t(window.top + 16 * (3 * count + 2));
  window.lines = int16_t((window.bottom - window.top) / 16 + 1);
  OpenWindow(window);
  DrawGradientPanel(window.left, window.top, window.right, window.bottom, caption);
  for (int16_t i = 0; i < count; ++i) {
    InitEntry(entries[i], int16_t(stepperColumn + 1), int16_t(topRow + 3 * i), window);
    entries[i].flag = 0;
    DrawStepperRow(entries[i], "");
  }
  // The drawing was only for layout: closing restores what lay beneath, and OpenStepperPanel draws
  // the panel for real.
  CloseWindow(window);
}

void OpenStepperPanel(int16_t count, TStepperEntry* entries, TScreenWindow& window, std::string_view caption) {
  OpenWindow(window);
  DrawGradientPanel(window.left, window.top, window.right, window.bottom, caption);
  for (int16_t i = 0; i < count; ++i) DrawStepperRow(entries[i], entries[i].caption);
  // Without entries there are no header buttons to draw, as they live in entries[0].
  if (count < 1) return;
  DrawHeaderPicture(entries[0].dialog.cancelButton, "Abbruch");
  DrawHeaderPicture(entries[0].dialog.okButton, "OK");
}

void PollStepperPanel(int16_t count, TStepperEntry* entries, std::string_view /*caption*/, uint8_t& exitCode) {
  exitCode = 0;
  if (count < 1) return;
  // Visits the rows round-robin without end: the loop is left only through a changed value or an
  // ended panel.
  for (int16_t i = 0;; i = int16_t((i + 1) % count)) {
    TStepperEntry& e = entries[i];
    TStepValueDialog& d = e.dialog;
    PollStepValueDialog(d, true);
    // A row's own exit 2 is dropped, so only the panel's OK button, tested in PanelEnded, ends
    // with 2.
    if (d.exitCode == 2) d.exitCode = 0;
    // A change shows as the dialog's value differing from the stored one. It is stored at once and
    // the call returns 0 so that the caller can show its effect and poll again.
    if (d.exitCode == 0 && d.value != e.value) {
      e.value = d.value;
      exitCode = 0;
      return;
    }
    if (PanelEnded(entries[0], d, exitCode)) return;
  }
}

}  // namespace ui
