/*
 * Runs a modal panel at the right edge of the screen where the user picks one of five transform
 * operations, edits up to three numeric fields, flips a mode toggle and chooses one of nine
 * reference points, then applies the transform or cancels. TPanel holds all state: the window, the
 * button rectangles indexed by the enum, the field values of each operation and the rotation
 * centres of both modes. RunTransformDialog lays out the buttons, loads the values from
 * TransformSettings and draws the panel. It then polls the mouse, hit-tests a press and hands it
 * to Act, which dispatches to ChangeOperation, StepRow, Toggle or a reference choice. When the
 * loop ends, KeepValues writes the values back. LayOut must run before any drawing or hit test,
 * because every rectangle is derived from the window position.
 */
#include "drawing/transform_panel.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "drawing/layers.hpp"
#include "drawing/selection.hpp"
#include "drawing/vector_files.hpp"
#include "drawing/work_files.hpp"
#include "ui/buttons.hpp"
#include "ui/info_lines.hpp"
#include "ui/line_edit.hpp"
#include "ui/own_windows.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_input.hpp"

namespace drawing {
namespace {

// Pixel size of the panel; the height gives 342 / 16 + 2 = 23 text lines for the window.
constexpr int16_t kWidth = 176, kHeight = 342;
constexpr int16_t kBlack = 274, kWhite = 261, kChosen = 12;
constexpr uint16_t kTextOperation = 999, kTextCaption = 1004, kTextCopy = 1005, kTextApply = 1006;
constexpr uint16_t kTextAngle = 2872, kTextRelative = 337, kTextAbsolute = 336;
constexpr uint16_t kTextProportional = 2817, kTextFree = 2818;
// One rectangle per enum index: title 0, close 1, five operations 2-6, three rows of minus, field
// and plus at 7-15, toggle 16, nine reference points 17-25, copy 26, apply 27.
constexpr int kButtons = 28;
constexpr int16_t kFieldChars = 13;
enum : int { kTitle = 0, kClose = 1, kFirstOp = 2, kFirstRow = 7, kToggle = 16, kFirstRef = 17, kCopy = 26,
             kApply = 27 };
// Indexed by operation minus one, so button kFirstOp + i stands for operation i + 1.
constexpr const char* kOpPictures[5] = {"UmfPosit", "UmfDreh", "SkalierProz", "UmfGroesse", "UmfNeigen"};

// Range that SetValue clamps a field into.
struct TLimits {
  float low, high;
};

struct TPanel {
  ui::TScreenWindow window;
  std::array<ui::TButtonRect, kButtons> buttons{};
  // Index 0 is never used, since operations run from 1 to 5.
  std::array<std::array<float, 3>, 6> values{};  // by operation 1-5
  // Indexed by mode minus one; only rows 1 and 2 of rotation read and write these.
  std::array<std::array<float, 2>, 2> centres{};  // rotation centre by sub-mode
  // Reference 5 is the middle square of the 3x3 grid that LayOut builds (i = 4 gives column 1, row
  // 1).
  int16_t operation = 1, mode = 2, reference = 5;
  bool proportional = false, copyAllowed = true;
  core::TBox2D box{};
};

std::string Text(uint16_t n) { return core::LanguageText(int16_t(n), -39); }
// Rotation shows the angle plus the X and Y of its centre; every other operation shows two fields.
int16_t Rows(const TPanel& p) { return p.operation == 2 ? 3 : 2; }
// Amount that the minus and plus buttons change a field by.
float Step(const TPanel& p) { return p.operation == 2 || p.operation == 3 ? 1.0f : 0.1f; }
// In percentage scaling, the minus button negates the field (mirrors) and no plus button is drawn.
bool Mirrors(const TPanel& p) { return p.operation == 3; }

// The rotation angle is limited to ±360 and both slant fields to ±45; every other field, including
// the rotation centre, is limited to ±10000.
TLimits Limits(const TPanel& p, int row) {
  if (p.operation == 2 && row == 0) return {-360, 360};
  if (p.operation == 5) return {-45, 45};
  return {-10000, 10000};
}

// Converts window-relative coordinates to absolute screen coordinates.
ui::TButtonRect Rect(const TPanel& p, int x, int y, int w, int h) {
  const int16_t l = int16_t(p.window.left + x), t = int16_t(p.window.top + y);
  return {1, l, t, int16_t(l + w), int16_t(t + h)};
}

// Field rows sit on the 16-pixel character grid so that the line editor
// can edit them in place.
int16_t RowTop(int row) { return int16_t(96 + 32 * row); }

// The field rectangles are snapped to the 8x16 text grid rather than placed by pixel offset. For
// example, with a window left of 464, column = (464 + 37) / 8 = 62, so the field spans x 496 to 8
// * 75 - 1 = 599.
void LayOut(TPanel& p) {
  p.window.right = core::ScreenMaxX;
  p.window.left = int16_t(core::ScreenMaxX - kWidth);
  // Rounds the top up to a multiple of 16 (for example 40 becomes 48), so that top + RowTop(r)
  // always falls on a text row.
  p.window.top = int16_t((core::DrawingAreaTop + 15) / 16 * 16);
  p.window.bottom = int16_t(p.window.top + kHeight);
  p.window.lines = int16_t(kHeight / 16 + 2);
  p.buttons[kTitle] = Rect(p, 0, 0, kWidth, 20);
  p.buttons[kClose] = Rect(p, kWidth - 22, 1, 20, 18);
  for (int i = 0; i < 5; ++i) p.buttons[size_t(kFirstOp + i)] = Rect(p, 4 + 34 * i, 24, 32, 28);
  for (int r = 0; r < 3; ++r) {
    const int y = RowTop(r);
    p.buttons[size_t(kFirstRow + 3 * r)] = Rect(p, 4, y, 22, 15);
    const int16_t column = int16_t((p.window.left + 30 + 7) / 8), row = int16_t((p.window.top + y) / 16);
    p.buttons[size_t(kFirstRow + 3 * r + 1)] = {1, int16_t(8 * column), int16_t(16 * row + 4),
                                                 int16_t(8 * (column + kFieldChars) - 1), int16_t(16 * row + 15)};
    p.buttons[size_t(kFirstRow + 3 * r + 2)] = Rect(p, 146, y, 22, 15);
  }
  p.buttons[kToggle] = Rect(p, 4, 196, kWidth - 8, 20);
  // Lays the reference squares out as a 3x3 grid: i % 3 picks the column 28 px apart and i / 3
  // picks the row 20 px apart.
  for (int i = 0; i < 9; ++i) p.buttons[size_t(kFirstRef + i)] = Rect(p, 60 + 28 * (i % 3), 230 + 20 * (i / 3), 10, 10);
  p.buttons[kCopy] = Rect(p, 4, 302, 82, 32);
  p.buttons[kApply] = Rect(p, 90, 302, 82, 32);
}

// ---- Values ------------------------------------------------------------------------

std::array<float, 3>& Shown(TPanel& p) { return p.values[size_t(p.operation)]; }

// p.box must be set first. Percentages reset to 100 and the size fields take the box size on every
// call; the saved values then fill the current operation, except size, which always starts from
// the box.
void StartValues(TPanel& p, const TTransformSettings& s) {
  const float w = p.box.max.x - p.box.min.x, h = p.box.max.y - p.box.min.y;
  p.operation = std::clamp<int16_t>(s.operation, 1, 5);
  // Any saved mode other than 1 is treated as absolute (2).
  p.mode = s.mode == 1 ? 1 : 2;
  p.reference = std::clamp<int16_t>(s.referencePoint, 1, 9);
  p.values[3] = {100, 100, 0};
  p.values[4] = {w, h, 0};
  p.centres[1] = {(p.box.min.x + p.box.max.x) / 2, (p.box.min.y + p.box.max.y) / 2};
  if (p.operation != 4) Shown(p) = {s.values[0], s.values[1], s.values[2]};
  // For rotation, saved values 1 and 2 are the centre of the current mode, so that centre is also
  // stored for later mode switches.
  if (p.operation == 2) p.centres[size_t(p.mode - 1)] = {s.values[1], s.values[2]};
}

// Only the three values of the current operation are kept.
void KeepValues(const TPanel& p, TTransformSettings& s) {
  s.operation = p.operation;
  s.mode = p.mode;
  s.referencePoint = p.reference;
  const std::array<float, 3>& v = p.values[size_t(p.operation)];
  std::copy(v.begin(), v.end(), s.values);
}

// A change of one value; with proportional on the other of X and Y follows.
void SetValue(TPanel& p, int row, float value) {
  const TLimits lim = Limits(p, row);
  std::array<float, 3>& v = Shown(p);
  const float old = v[size_t(row)];
  v[size_t(row)] = std::clamp(value, lim.low, lim.high);
  if (p.proportional && (p.operation == 3 || p.operation == 4) && row < 2 && old != 0) {
    const size_t other = size_t(1 - row);
    v[other] = std::clamp(v[other] * v[size_t(row)] / old, lim.low, lim.high);
  }
  // Mirrors an edited rotation-centre field into centres so that a later mode or operation switch
  // restores it.
  if (p.operation == 2 && row > 0) p.centres[size_t(p.mode - 1)][size_t(row - 1)] = v[size_t(row)];
}

// Only for absolute move: the target fields show the coordinates of the chosen reference point of
// the box; relative move keeps its offsets.
void ShowReferenceAsTarget(TPanel& p) {
  if (p.operation != 1 || p.mode != 2) return;
  const core::TPathRecord2D r = ReferencePointOfBox(p.box, p.reference);
  Shown(p) = {r.x, r.y, 0};
}

// ---- Drawing ------------------------------------------------------------------------

std::string RowLabel(const TPanel& p, int row) {
  if (p.operation == 2) return row == 0 ? Text(kTextAngle) : (row == 1 ? "X" : "Y");
  if (p.operation == 5) return row == 0 ? "H" : "V";
  return row == 0 ? "X" : "Y";
}

// Scaling and size toggle proportional/free; the other operations toggle relative/absolute. Slant
// shows a caption that Toggle ignores.
std::string ToggleCaption(const TPanel& p) {
  if (p.operation == 3 || p.operation == 4) return Text(p.proportional ? kTextProportional : kTextFree);
  return Text(p.mode == 1 ? kTextRelative : kTextAbsolute);
}

// Clears from 16 px above the row buttons, where the label sits, down to the row bottom. Rows
// beyond Rows(p) are therefore blanked when the operation changes.
void DrawRow(TPanel& p, int row) {
  const ui::TButtonRect& minus = p.buttons[size_t(kFirstRow + 3 * row)];
  const ui::TButtonRect& field = p.buttons[size_t(kFirstRow + 3 * row + 1)];
  const ui::TButtonRect& plus = p.buttons[size_t(kFirstRow + 3 * row + 2)];
  core::FillBar(p.window.left + 2, int16_t(minus.top - 16), int16_t(p.window.right - 2), plus.bottom,
                core::ColorOfNumber(ui::kButtonFace));
  if (row >= Rows(p)) return;
  core::SetDrawColor(kBlack);
  core::DrawLabelText(int16_t(p.window.left + 6), int16_t(minus.top - 14), RowLabel(p, row));
  if (Mirrors(p)) {
    ui::DrawButton(" ", row == 0 ? "Spiegeln" : "SpiegelnY", minus, ui::kButtonFace, kBlack, false);
  } else {
    ui::DrawButton(" ", "StepMinus", minus, ui::kButtonFace, kBlack, false);
    ui::DrawButton(" ", "StepPlus", plus, ui::kButtonFace, kBlack, false);
  }
  core::FillBar(field.left, field.top, field.right, field.bottom, core::ColorOfNumber(kWhite));
  // The field is drawn as grid text at field.left / 8 and field.top / 16, which is exact because
  // LayOut snapped it to the grid.
  ui::GridText(int16_t(field.left / 8), int16_t(field.top / 16), ui::FloatText(12, 3, Shown(p)[size_t(row)]), kWhite,
               kBlack, false);
}

// The chosen point is filled with kChosen and the others with kWhite, each with a black outline.
void DrawReferencePoints(const TPanel& p) {
  ui::DrawIconButton("UMFBezug", Rect(p, 4, 228, 40, 50), ui::kButtonFace, kBlack, false);
  for (int i = 0; i < 9; ++i) {
    const ui::TButtonRect& r = p.buttons[size_t(kFirstRef + i)];
    core::SetFillStyle(1, i + 1 == p.reference ? kChosen : kWhite);
    core::DrawFilledRect(r.left, r.top, r.right, r.bottom);
    core::SetDrawMode(13, kBlack);
    core::DrawRectOutline(r.left, r.top, r.right, r.bottom);
  }
}

// Redraws everything that depends on the operation, the mode or the values; the title, the
// operation buttons, copy and apply are left alone.
void DrawValues(TPanel& p) {
  const ui::TButtonRect unit = Rect(p, kWidth - 26, 62, 22, 22);
  core::FillBar(p.window.left + 2, int16_t(p.window.top + 56), int16_t(unit.left - 1), int16_t(p.window.top + 79),
                core::ColorOfNumber(ui::kButtonFace));
  core::SetDrawColor(kBlack);
  // Texts 999 to 1003 name operations 1 to 5.
  core::DrawLabelText(int16_t(p.window.left + 6), int16_t(p.window.top + 62), Text(uint16_t(kTextOperation + p.operation - 1)));
  const bool degrees = p.operation == 2 || p.operation == 5;
  ui::DrawIconButton(degrees ? "UMFGrad" : "UMFPos", unit, ui::kButtonFace, kBlack, false);
  for (int r = 0; r < 3; ++r) DrawRow(p, r);
  ui::DrawTextButton(ToggleCaption(p), p.buttons[kToggle], ui::kButtonFace, p.operation == 5 ? 8 : kBlack, false);
  DrawReferencePoints(p);
}

// Full redraw, with the button of the current operation drawn pressed.
void DrawPanel(TPanel& p) {
  ui::DrawStandardPanel(p.window.left, p.window.top, p.window.right, p.window.bottom, Text(kTextCaption));
  ui::DrawIconButton("Abbruch", p.buttons[kClose], ui::kButtonFace, kBlack, false);
  for (int i = 0; i < 5; ++i)
    ui::DrawIconButton(kOpPictures[i], p.buttons[size_t(kFirstOp + i)], ui::kButtonFace, kBlack, i + 1 == p.operation);
  if (p.copyAllowed) ui::DrawButton(Text(kTextCopy), "UmfDupliz", p.buttons[kCopy], ui::kButtonFace, kBlack, false);
  ui::DrawButton(Text(kTextApply), "Mass", p.buttons[kApply], ui::kButtonFace, kBlack, false);
  DrawValues(p);
}

// ---- Actions ------------------------------------------------------------------------

// Edits a row in place; Enter or Down goes on to the next row, Up back.
void EditRows(TPanel& p, int row) {
  while (row >= 0 && row < Rows(p)) {
    const ui::TButtonRect& f = p.buttons[size_t(kFirstRow + 3 * row + 1)];
    std::string text = ui::FloatText(12, 3, Shown(p)[size_t(row)]);
    // FloatText pads to width 12, so the leading spaces are stripped before editing.
    text.erase(0, text.find_first_not_of(' '));
    uint8_t exit = 0;
    ui::EditFieldFromEnd(int16_t(f.left / 8), int16_t(f.top / 16), kFieldChars, 2, text, kWhite, kBlack, exit);
    if (exit == 3) break;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    // Text that does not start with a number leaves the value unchanged.
    if (end != text.c_str()) SetValue(p, row, v);
    DrawValues(p);
    if (exit == 4) --row;
    else if (exit == 2 || exit == 5) ++row;
    else break;
  }
}

// A full redraw is needed because the pressed operation button changes; rotation reloads the
// centre of the current mode into its fields.
void ChangeOperation(TPanel& p, int16_t op) {
  p.operation = op;
  if (op == 2) Shown(p)[1] = p.centres[size_t(p.mode - 1)][0], Shown(p)[2] = p.centres[size_t(p.mode - 1)][1];
  ShowReferenceAsTarget(p);
  DrawPanel(p);
}

void Toggle(TPanel& p) {
  if (p.operation == 5) return;
  if (p.operation == 3 || p.operation == 4) {
    // The proportional flag is shared by scaling and size.
    p.proportional = !p.proportional;
  } else {
    p.mode = p.mode == 1 ? 2 : 1;
    // Relative move shows zero offsets; absolute move is then refilled with the reference point by
    // ShowReferenceAsTarget.
    if (p.operation == 1) Shown(p) = {0, 0, 0};
    ShowReferenceAsTarget(p);
    // Reloads the centre of the newly chosen mode and redraws the whole panel.
    if (p.operation == 2) ChangeOperation(p, 2);
  }
  DrawValues(p);
}

// which is 0 for minus, 1 for the field and 2 for plus; rows that are not shown are ignored. In
// mirror mode, plus does nothing.
void StepRow(TPanel& p, int row, int which) {
  if (row >= Rows(p)) return;
  float& v = Shown(p)[size_t(row)];
  if (Mirrors(p)) {
    if (which == 0) SetValue(p, row, -v);
  } else if (which != 1) {
    SetValue(p, row, v + (which == 0 ? -Step(p) : Step(p)));
  }
  if (which == 1) EditRows(p, row);
  DrawValues(p);
}

// 0 running, 1 cancelled, 2 apply to a copy, 3 apply to the selection.
int Act(TPanel& p, int hit) {
  if (hit == kClose) return 1;
  // Copy is refused when it is not allowed, even though the button is also not drawn then.
  if (hit == kCopy) return p.copyAllowed ? 2 : 0;
  if (hit == kApply) return 3;
  if (hit >= kFirstOp && hit < kFirstOp + 5) ChangeOperation(p, int16_t(hit - kFirstOp + 1));
  else if (hit >= kFirstRow && hit < kToggle) StepRow(p, (hit - kFirstRow) / 3, (hit - kFirstRow) % 3);
  else if (hit == kToggle) Toggle(p);
  else if (hit >= kFirstRef && hit < kFirstRef + 9) {
    p.reference = int16_t(hit - kFirstRef + 1);
    ShowReferenceAsTarget(p);
    DrawValues(p);
  }
  return 0;
}

// Starts at 1, so the title bar is never a hit; returns -1 outside all buttons.
int HitButton(const TPanel& p) {
  for (int i = 1; i < kButtons; ++i)
    if (ui::MouseInButton(p.buttons[size_t(i)])) return i;
  return -1;
}

}  // namespace

// Button states of 4 or more, or a pending repaint, cancel the panel; state 2 is the press that is
// handled. WaitMouseRelease after each press makes one press act once. The values are kept even on
// cancel, and copyOption becomes 1 for a copy and 2 otherwise.
bool RunTransformDialog(const core::TBox2D& box, uint8_t copyAllowed, bool& copy) {
  core::HideCrosshair();
  TPanel p;
  p.box = box;
  p.copyAllowed = copyAllowed != 0;
  LayOut(p);
  // Must follow setting p.box, because the size and centre defaults come from it.
  StartValues(p, TransformSettings);
  ShowReferenceAsTarget(p);
  ui::OpenWindow(p.window);
  DrawPanel(p);
  ui::WaitMouseRelease();
  int result = 0;
  while (result == 0) {
    ui::PollScreenInput();
    const int16_t buttons = core::MouseButtons();
    if (buttons >= 4 || core::RepaintFlag != 0) result = 1;
    else if (buttons == 2) {
      if (const int hit = HitButton(p); hit >= 0) result = Act(p, hit);
      ui::WaitMouseRelease();
    }
  }
  KeepValues(p, TransformSettings);
  core::HideCrosshair();
  ui::CloseWindow(p.window);
  copy = result == 2;
  TransformSettings.copyOption = uint8_t(copy ? 1 : 2);
  return result >= 2;
}

void TransformSelection(THandleSet& handles, core::TBox2D& box, uint8_t copyAllowed) {
  // Returns without changes when there is no selection or the selection file holds no records.
  if (HasSelection == 0 || PathFileRecords(WorkFilePath(kSelectionFileName)) == 0) return;
  HideSelectionHandles(handles, box);
  // The box is re-read from the selection file without a forced scan, so a leading box pair in the
  // file is taken as it is.
  VectorFileBox2DBuffered(WorkFilePath(kSelectionFileName), false, box);
  bool copy = false;
  if (RunTransformDialog(box, copyAllowed, copy)) ApplySelectionTransform(box, copy);
  ui::WaitMouseRelease();
}

}  // namespace drawing
