/*
 * Runs a modal dialog in an own window at the right screen edge for choosing a height level, with
 * a live preview of the cut. LevelDialogPlace fixes the geometry first. DrawDialog then draws the
 * highest and lowest heights in their ramp colours and fills in the stepper button rectangles that
 * the input loop tests. The level lives in TLevelDialog: the minus and plus buttons change it by a
 * fiftieth of the height span, and a click between them opens a typed edit. Each change redraws
 * the value and calls DrawReliefLevelPreview. The window is closed before the level is handed
 * back, and only on OK.
 */
#include "relief/relief_level_dialog.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/height_palette.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/work_area.hpp"
#include "relief/relief_display.hpp"
#include "ui/buttons.hpp"
#include "ui/info_lines.hpp"
#include "ui/own_windows.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_input.hpp"

namespace relief {

namespace {

constexpr uint16_t kTextCaption = 1736;
constexpr int16_t kMaxRow = 7;
constexpr int16_t kBlack = 274, kWhite = 261;
constexpr int16_t kStepButtonWidth = 28, kStepButtonHeight = 25, kStepperWidth = 168;

// Dialog state: minus and plus are filled by DrawDialog and ok and cancel go to DrawOkCancelPanel,
// and the loop tests all four afterwards; value always stays within minimum .. maximum.
struct TLevelDialog {
  TLevelDialogPlace place;
  ui::TScreenWindow window;
  ui::TButtonRect ok{}, cancel{}, minus{}, plus{};
  float value = 0, minimum = 0, maximum = 0, step = 0;
};

// Inclusive on every edge, so a click on a button's outline still counts as a hit.
bool Hit(const ui::TButtonRect& b, int16_t x, int16_t y) {
  return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
}

// The colour of a height (mm) in the ramp, and the text colour readable on it.
void LabelColours(const core::TReliefHeader& h, float mm, int16_t& background, int16_t& text) {
  // The offset is removed only in offset mode, the same way the shown heights were built from raw
  // values.
  const double z = core::ReliefZOffsetMode != 0 ? h.ZOffset : 0.0;
  const double raw = (double(mm) - z) / h.ZScale;
  // Clamped to the int16 range; a NaN or infinite quotient, e.g. from a ZScale of 0, falls back to
  // RawMin. Example: 12.5 mm with ZOffset 10 in offset mode and ZScale 0.01 gives raw 250.
  const int32_t r = std::isfinite(raw) ? int32_t(std::clamp(raw, -32768.0, 32767.0)) : h.RawMin;
  background = int16_t(HeightPaletteIndex(r, h.RawMin, core::PaletteStepFactor(h.RawMax, h.RawMin)));
  const int32_t count = core::PaletteColorCount;
  // Indices above the midpoint between 32 and the palette count get text colour 32, the others the
  // count; with 64 colours the midpoint is 48, so background 50 gets 32.
  text = int16_t(background > 32 + (count - 32) / 2 ? 32 : count);
}

// Rewrites only the value cell (8 characters, 3 decimals) and then restores copy mode for the
// drawing that follows.
void DrawValue(const TLevelDialog& d) {
  ui::GridText(d.place.valueColumn, d.place.valueRow, ui::FloatText(8, 3, d.value), kWhite, kBlack, false);
  core::SetCopyMode();
}

void DrawDialog(TLevelDialog& d, const core::TReliefHeader& h) {
  const TLevelDialogPlace& p = d.place;
  ui::DrawOkCancelPanel(p.left, p.top, p.right, p.bottom, core::LanguageText(kTextCaption, -39), d.ok, d.cancel);
  // Labels start one character cell inside the window's left edge.
  const int16_t column = int16_t(p.left / ui::kCellWidth + 1);
  int16_t background = 0, text = 0;
  LabelColours(h, d.maximum, background, text);
  // Screen text rows 7 and 8 lie in the window between its caption band and
  // the stepper's own caption.
  ui::GridText(column, kMaxRow, "Max=" + ui::FloatText(8, 3, d.maximum), background, text,
               false);
  LabelColours(h, d.minimum, background, text);
  ui::GridText(column, kMaxRow + 1, "Min=" + ui::FloatText(8, 3, d.minimum), background, text,
               false);
  // Both buttons are 28 pixels wide, flush with the left and right ends of the 168-pixel stepper
  // outline drawn below.
  d.minus = {1, p.minusLeft, p.stepTop, int16_t(p.minusLeft + kStepButtonWidth - 1), p.stepBottom};
  d.plus = {1, p.plusLeft, p.stepTop, int16_t(p.plusLeft + kStepButtonWidth - 1), p.stepBottom};
  ui::DrawIconButton("StepMinus", d.minus, ui::kButtonFace, kBlack, false);
  ui::DrawIconButton("StepPlus", d.plus, ui::kButtonFace, kBlack, false);
  core::SetDrawColor(kBlack);
  core::DrawRectOutline(p.minusLeft, p.stepTop, int16_t(p.minusLeft + kStepperWidth - 1), p.stepBottom);
  core::DrawTextXY(p.minusLeft, int16_t(p.stepTop - 4), core::LanguageText(kTextCaption, -20));
  DrawValue(d);
}

}  // namespace

TLevelDialogPlace LevelDialogPlace() {
  TLevelDialogPlace p;
  // 176 pixels wide, ending at the screen's right edge. Example: ScreenMaxX 639 gives left 463,
  // minusLeft 467 and plusLeft 607, and plus ends at 634, the same column where the outline ends.
  p.right = core::ScreenMaxX, p.left = int16_t(p.right - 176), p.top = 80, p.bottom = 255;
  p.minusLeft = int16_t(p.left + 4), p.plusLeft = int16_t(p.left + 4 + kStepperWidth - kStepButtonWidth);
  p.stepTop = int16_t(p.top + 136), p.stepBottom = int16_t(p.stepTop + kStepButtonHeight - 1);
  // The value stands in the character cells between the two buttons.
  p.valueColumn = int16_t((p.minusLeft + kStepButtonWidth + 8) / ui::kCellWidth);
  // The character row of the stepper's vertical middle: stepTop plus 12 pixels.
  p.valueRow = int16_t((p.stepTop + kStepButtonHeight / 2) / ui::kCellHeight);
  return p;
}

void RunReliefLevelDialog(float& level, int16_t side, const core::TReliefHeader& header, float maximum,
                          float minimum, uint8_t& exitCode) {
  TLevelDialog d;
  d.place = LevelDialogPlace();
  // The bounds are ordered here because callers may pass them either way round; CutReliefAtLevel
  // passes the maximum first.
  d.minimum = std::min(minimum, maximum), d.maximum = std::max(minimum, maximum);
  d.value = std::clamp(level, d.minimum, d.maximum);
  // fabs makes the step independent of argument order. Example: a span of 0 .. 25 mm gives a step
  // of 0.5 mm.
  d.step = std::fabs(maximum - minimum) / 50;
  ui::TScreenWindow& w = d.window;
  w.left = d.place.left, w.top = d.place.top, w.right = d.place.right, w.bottom = d.place.bottom;
  w.lines = 11;
  core::HideCrosshair();
  ui::OpenWindow(w);
  DrawDialog(d, header);
  const uint8_t previewSide = side == 0 ? 1 : 0;
  DrawReliefLevelPreview(previewSide, d.value);
  // The button that opened the dialog must be up first, or its press would count as the first
  // click.
  ui::WaitMouseRelease();
  exitCode = 0;
  while (exitCode == 0) {
    ui::PollViewInput();
    // Button state 4 ends the dialog like Cancel.
    if (core::MouseButtonState == 4) {
      exitCode = 3;
      break;
    }
    // Only state 2 is handled as a click; any other state just polls again.
    if (core::MouseButtonState != 2) continue;
    const int16_t x = core::MouseX, y = core::MouseY;
    // Kept so that the value and preview are redrawn only when a click really changed the level.
    const float before = d.value;
    if (Hit(d.cancel, x, y)) exitCode = 3;
    else if (Hit(d.ok, x, y)) exitCode = 2;
    else if (Hit(d.minus, x, y)) d.value = std::max(d.minimum, d.value - d.step);
    else if (Hit(d.plus, x, y)) d.value = std::min(d.maximum, d.value + d.step);
    else if (x > d.minus.right && x < d.plus.left && y >= d.place.stepTop && y <= d.place.stepBottom) {
      // A click between the two buttons in the stepper band opens the typed edit; editor code 3
      // discards the typed value.
      ui::WaitMouseRelease();
      uint8_t code = 0;
      float edited = d.value;
      ui::EditFloatField(edited, d.place.valueColumn, d.place.valueRow, d.maximum, d.minimum, 3, code);
      if (code != 3) d.value = edited;
    }
    // Waiting here makes one press step exactly once.
    ui::WaitMouseRelease();
    if (exitCode == 0 && d.value != before) {
      DrawValue(d);
      DrawReliefLevelPreview(previewSide, d.value);
    }
  }
  ui::CloseWindow(w);
  // The caller's level changes only on OK (exit code 2).
  if (exitCode == 2) level = d.value;
}

}  // namespace relief
