/*
 * Sets the size of the relief work file through a four-field dialog: a yes/no choice for keeping
 * proportions, then x, y and z, each bounded by a minimum and kMaxSize. RunScaleDialogFrom opens
 * the window, RunScaleFields edits until OK or cancel, and KeepProportions carries the other sizes
 * along when one changes. The chosen sizes go to ScaleReliefHeader, which changes only the head of
 * an int16 relief but rewrites every cell of a float relief through a new file. The width given to
 * an imported picture is kept in settings block 60 and proposed to the next import.
 */
#include "relief/relief_scale.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/program_hooks.hpp"
#include "core/work_area.hpp"
#include "core/work_backup.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_header.hpp"
#include "relief/relief_info_panel.hpp"
#include "relief/relief_stream.hpp"
#include "ui/buttons.hpp"
#include "ui/info_lines.hpp"
#include "ui/own_windows.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_input.hpp"

namespace relief {

namespace {

constexpr uint16_t kTextHeading = 1063;
constexpr uint16_t kTextLabelsMm = 1742, kTextLabelsPercent = 1745;  // x, y, z follow
constexpr uint16_t kTextCaptionMm = 1748, kTextCaptionPercent = 1749;
constexpr uint16_t kTextProportional = 2817;
constexpr uint16_t kTextOneRowOrColumn = 4350;
constexpr uint8_t kModeReliefView = 7;
constexpr float kMaxSize = 10000;
// A float height factor this close to 1 leaves the cells unrewritten; only the steps change.
constexpr float kFloatFactorTolerance = 0.0002f;
constexpr int16_t kWhite = 261, kBlack = 274, kPanelGrey = 260;
constexpr int16_t kDialogColumns = 46, kDialogRows = 9;
constexpr int16_t kLabelColumn = 2, kFieldColumn = 30;  // from the dialog's left cell
constexpr int16_t kFirstFieldRow = 3;                   // the yes/no field; x, y, z below it
constexpr int32_t kMostRecords = 65534;                 // records one channel call moves

// Settings block 60 (18 bytes, otherwise unused; the factory writes zeros):
// the width last given to an imported picture, which the next import
// proposes. 0 while no import has been sized.
constexpr int kImportSizeBlock = 60;
#pragma pack(push, 1)
// Packed so it is read and written as the raw bytes of block 60; the assert keeps it within the
// block's 18 bytes.
struct TImportSize {
  float Width;
};
#pragma pack(pop)
static_assert(sizeof(TImportSize) <= 18);

// ---- The size dialog --------------------------------------------------------------

struct TScaleDialog {
  ui::TScreenWindow window;
  ui::TButtonRect ok{}, cancel{};
  int16_t column = 0, row = 0;  // the dialog's top left cell
  // Proportions are kept unless the user switches this off.
  char proportional = 'J';
  // Element 0 is unused so that field numbers 1..3 index x, y and z directly; field 0 is the
  // yes/no choice.
  std::array<float, 4> value{};  // 1..3: x, y, z
  float minimum = 1;
  uint16_t labels = kTextLabelsPercent;

  int16_t FieldColumn() const { return int16_t(column + kFieldColumn); }
  // Fields lie on consecutive cell rows: the yes/no choice at row + 3, z at row + 6.
  int16_t FieldRow(int field) const { return int16_t(row + kFirstFieldRow + field); }
};

const std::array<ui::TLetterOption, 6>& YesNoOptions() {
  static const std::array<ui::TLetterOption, 6> options = {
      {{'J', ui::YesNoText('J')}, {'Y', ui::YesNoText('J')}, {'N', ui::YesNoText('N')}}};
  return options;
}

// Both letters count as yes.
bool Kept(char letter) { return letter == 'J' || letter == 'Y'; }

void DrawField(const TScaleDialog& d, int field) {
  const std::string text = field == 0 ? ui::YesNoText(d.proportional) : ui::FloatText(8, 3, d.value[size_t(field)]);
  ui::GridText(d.FieldColumn(), d.FieldRow(field), text, kWhite, kBlack, false);
  core::SetCopyMode();
}

void DrawScaleDialog(TScaleDialog& d, uint16_t caption) {
  const ui::TScreenWindow& w = d.window;
  ui::DrawOkCancelPanel(w.left, w.top, w.right, w.bottom, core::LanguageText(kTextHeading, -39), d.ok, d.cancel);
  ui::GridText(int16_t(d.column + kLabelColumn), int16_t(d.row + 2), core::LanguageText(caption, -39), kPanelGrey,
               kBlack, false);
  ui::GridText(int16_t(d.column + kLabelColumn), d.FieldRow(0), core::LanguageText(kTextProportional, -20),
               kPanelGrey, kBlack, false);
  // The x, y and z labels are consecutive texts starting at `labels`.
  for (int f = 1; f <= 3; ++f)
    ui::GridText(int16_t(d.column + kLabelColumn), d.FieldRow(f),
                 core::LanguageText(uint16_t(d.labels + f - 1), -20), kPanelGrey, kBlack, false);
  for (int f = 0; f <= 3; ++f) DrawField(d, f);
}

// A size changed from `before` carries the other two along while the
// proportions are kept.
void KeepProportions(TScaleDialog& d, int field, float before) {
  const float now = d.value[size_t(field)];
  // A size that was not positive gives no ratio to scale by, and an unchanged one needs none.
  if (!Kept(d.proportional) || !(before > 0) || now == before) return;
  for (int f = 1; f <= 3; ++f) {
    if (f == field) continue;
    // With x going from 100 to 150, a y of 80 becomes 120; the result is clamped to the dialog's
    // minimum and kMaxSize.
    d.value[size_t(f)] = std::clamp(d.value[size_t(f)] * now / before, d.minimum, kMaxSize);
    DrawField(d, f);
  }
}

// Where a click that ended a field lands: the buttons end the dialog, a
// field row becomes the active field.
void TakeClick(const TScaleDialog& d, int& active, uint8_t& exitCode) {
  int16_t x = 0, y = 0;
  core::ReadMousePosition(x, y);
  const auto in = [&](const ui::TButtonRect& b) { return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom; };
  if (in(d.ok)) exitCode = kScaleDialogOk;
  else if (in(d.cancel)) exitCode = kScaleDialogCancel;
  else if (x >= d.window.left && x <= d.window.right)
    for (int f = 0; f <= 3; ++f)
      if (y >= d.FieldRow(f) * ui::kCellHeight && y < (d.FieldRow(f) + 1) * ui::kCellHeight) active = f;
  ui::WaitMouseRelease();
}

void RunScaleFields(TScaleDialog& d, uint8_t& exitCode) {
  // Editing starts on the x field.
  int active = 1;
  exitCode = 0;
  while (exitCode == 0) {
    uint8_t code = 0;
    // The size before the edit gives KeepProportions its ratio.
    const float before = d.value[size_t(active)];
    if (active == 0) ui::EditLetterChoiceField(d.proportional, YesNoOptions(), d.FieldColumn(), d.FieldRow(0), code);
    else
      ui::EditFloatField(d.value[size_t(active)], d.FieldColumn(), d.FieldRow(active), kMaxSize, d.minimum, 3, code);
    if (active > 0) KeepProportions(d, active, before);
    // A field ended by the left button (not by Enter) leaves it held.
    const bool click = code == 2 && core::MouseButtons() == 2;
    // Only cancel or a click on a button sets exitCode, so the loop ends only by OK or cancel.
    // Codes 2 and 5 step to the next field and stop at z; 4 steps back and stops at the yes/no
    // choice.
    if (code == 3) exitCode = kScaleDialogCancel;
    else if (click) TakeClick(d, active, exitCode);
    else if (code == 2 || code == 5) active = std::min(active + 1, 3);
    else if (code == 4) active = std::max(active - 1, 0);
  }
}

// ---- Float heights ------------------------------------------------------------------

// A float row of `columns` cells through 2-byte records, in calls of at
// most kMostRecords records.
bool MoveFloatRow(TReliefChannel& file, int32_t row, int32_t columns, float* cells) {
  auto* records = reinterpret_cast<int16_t*>(cells);
  const int32_t total = 2 * columns;
  for (int32_t first = 0; first < total; first += kMostRecords)
    if (!file.ReadCells(row, total, first, std::min(kMostRecords, total - first), records + first)) return false;
  return true;
}

}  // namespace

namespace {

void RunScaleDialogFrom(char mode, bool option, const std::array<float, 4>& start, float& x, float& y, float& z,
                        uint8_t& exitCode) {
  TScaleDialog d;
  const bool millimetres = mode == kScaleMillimetres;
  // The smallest size is 0.1 mm or 1 %.
  d.minimum = millimetres ? 0.1f : 1.0f;
  d.labels = millimetres ? kTextLabelsMm : kTextLabelsPercent;
  d.value = start;
  core::HideCrosshair();
  // The info panel is shown only without the option and is closed under the same condition.
  if (!option) ShowWorkReliefInfo(false);
  const TScaleDialogPlace place = ScaleDialogPlace();
  ui::TScreenWindow& w = d.window;
  w.left = place.left, w.right = place.right, w.top = place.top, w.bottom = place.bottom;
  w.lines = kDialogRows + 1;
  // The dialog's cell position comes from its pixel corner.
  d.column = int16_t(w.left / ui::kCellWidth), d.row = int16_t(w.top / ui::kCellHeight);
  ui::OpenWindow(w);
  DrawScaleDialog(d, millimetres ? kTextCaptionMm : kTextCaptionPercent);
  ui::WaitMouseRelease();
  RunScaleFields(d, exitCode);
  ui::CloseWindow(w);
  if (!option) CloseReliefInfoPanel();
  // The values are handed back even when cancelled; callers check exitCode.
  x = d.value[1], y = d.value[2], z = d.value[3];
}

// The relief's own sizes in millimetres: {0, width, height, depth}.
std::array<float, 4> ReliefSizes() {
  core::TBox3D box;
  // The z extent follows ReliefZOffsetMode.
  ReliefWorkFileExtents(box, core::ReliefZOffsetMode != 0);
  return {0, box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z};
}

// The sizes an imported picture is proposed: its own, scaled in proportion
// to the width the last import was given (as if that width were typed).
std::array<float, 4> ImportProposal() {
  std::array<float, 4> v = ReliefSizes();
  TImportSize last{};
  core::ReadParamBlock(kImportSizeBlock, &last, int(sizeof last));
  const float width = last.Width;
  // The picture's own sizes are proposed when no width is stored (0), the picture has no width, or
  // the stored width exceeds kMaxSize.
  if (!(width > 0) || !(v[1] > 0) || width > kMaxSize) return v;
  // Own sizes 200, 100, 10 with a last width of 50 give factor 0.25 and sizes 50, 25, 2.5; the
  // width is then set exactly, outside the clamp.
  const float factor = width / v[1];
  for (int f = 1; f <= 3; ++f) v[size_t(f)] = std::clamp(v[size_t(f)] * factor, 0.1f, kMaxSize);
  v[1] = width;
  return v;
}

}  // namespace

void RunReliefScaleDialog(char mode, bool option, float& x, float& y, float& z, uint8_t& exitCode) {
  const std::array<float, 4> start =
      mode == kScaleMillimetres ? ReliefSizes() : std::array<float, 4>{0, 100, 100, 100};
  RunScaleDialogFrom(mode, option, start, x, y, z, exitCode);
}

TScaleDialogPlace ScaleDialogPlace() {
  int16_t cx = 0, cy = 0;
  ui::ScreenCentreCell(cx, cy);
  // The dialog starts half its size left of and above the centre cell (23 columns, 4 rows), but
  // not beyond the screen's first cell.
  const int16_t column = int16_t(std::max(0, cx / ui::kCellWidth - kDialogColumns / 2));
  const int16_t row = int16_t(std::max(0, cy / ui::kCellHeight - kDialogRows / 2));
  TScaleDialogPlace p;
  // Right and bottom are the last pixels inside the window, hence the − 1.
  p.left = int16_t(column * ui::kCellWidth), p.right = int16_t(p.left + kDialogColumns * ui::kCellWidth - 1);
  p.top = int16_t(row * ui::kCellHeight), p.bottom = int16_t(p.top + kDialogRows * ui::kCellHeight - 1);
  return p;
}

namespace {

// The size dialog and the scaled head; true when the head was scaled.
bool ScaleReliefByDialog(char mode, bool option, bool undoPoint) {
  float x = 0, y = 0, z = 0;
  uint8_t exitCode = 0;
  RunReliefScaleDialog(mode, option, x, y, z, exitCode);
  // The undo copy is taken only after confirmation and before the head changes.
  if (exitCode != kScaleDialogCancel && undoPoint) core::SaveReliefUndoCopy();
  return exitCode != kScaleDialogCancel && ScaleReliefWorkHeader(mode, x, y, z);
}

}  // namespace

void ScaleReliefCommand(char mode, bool option, bool undoPoint) {
  if (ScaleReliefByDialog(mode, option, undoPoint))
    core::CallHook(core::Hooks.RedrawView, std::string(), core::WorkAreaBox, kModeReliefView);
  ui::WaitMouseRelease();
}

bool ScaleReliefUndrawn(char mode, bool option) {
  const bool scaled = ScaleReliefByDialog(mode, option, false);
  ui::WaitMouseRelease();
  return scaled;
}

bool ScaleImportedRelief(bool option) {
  float x = 0, y = 0, z = 0;
  uint8_t exitCode = 0;
  RunScaleDialogFrom(kScaleMillimetres, option, ImportProposal(), x, y, z, exitCode);
  ui::WaitMouseRelease();
  if (exitCode == kScaleDialogCancel) return false;
  // The confirmed width is stored before scaling, so it is kept even if scaling is refused.
  const TImportSize chosen{x};
  core::WriteParamBlock(kImportSizeBlock, &chosen, int(sizeof chosen));
  return ScaleReliefWorkHeader(kScaleMillimetres, x, y, z);
}

bool ScaleReliefWorkHeader(char mode, float x, float y, float z) {
  const std::string name = ReliefWorkFileName();
  core::TReliefHeader h;
  ReadReliefFileHeader(name, h);
  float factor = 1;
  // The sizes are passed in the order z, y, x that ScaleReliefHeader takes.
  if (!ScaleReliefHeader(h, name, mode, factor, z, y, x)) return false;
  WriteReliefFileHeader(name, h);
  return true;
}

bool ScaleReliefHeader(core::TReliefHeader& h, const std::string& fileName, char mode, float& factor, float z,
                       float y, float x) {
  const bool millimetres = mode == kScaleMillimetres;
  factor = 1;
  // Millimetre steps divide by Columns − 1 and Rows − 1, which would be 0 for one row or one
  // column.
  if (millimetres && (h.Columns < 2 || h.Rows < 2)) {
    core::ShowWarning(core::LanguageText(kTextOneRowOrColumn, -39));
    return false;
  }
  // Kept so that a failed height rewrite can restore every field.
  const core::TReliefHeader before = h;
  // 101 columns and x = 50 mm give StepX 0.5; by percent, StepX 0.2 and x = 150 give 0.3.
  if (millimetres) h.StepX = x / float(h.Columns - 1), h.StepY = y / float(h.Rows - 1);
  else h.StepX = x * h.StepX / 100, h.StepY = y * h.StepY / 100;
  if (core::HasFloatRows(h)) {
    const float range = h.ZMax - h.ZMin;
    // ZMin 0 and ZMax 20 with z = 10 mm give 0.5, as does z = 50 %; a flat float relief keeps
    // factor 1.
    factor = range > 0 ? (millimetres ? z / range : z / 100) : 1.0f;
    // The new steps stand even when the heights are left as they are.
    if (std::fabs(factor - 1) <= kFloatFactorTolerance) return true;
    if (ScaleFloatReliefHeights(fileName, h, factor)) return true;
    h = before;  // the heights could not be rewritten: nothing changes
    factor = 1;
    return false;
  }
  const float old = h.ZScale;
  const int32_t span = int32_t(h.RawMax) - h.RawMin;
  // RawMin −100 and RawMax 900 give a span of 1000, so z = 25 mm makes ZScale 0.025. The span is
  // taken in int32 so the difference cannot overflow int16.
  h.ZScale = millimetres ? (span >= 2 ? z / float(span) : z) : z * h.ZScale / 100;
  factor = old != 0 ? h.ZScale / old : 1.0f;
  return true;
}

bool ScaleFloatReliefHeights(const std::string& fileName, core::TReliefHeader& h, float factor) {
  // The source keeps the old ZMin/ZMax; only the written head carries the scaled ones.
  core::TReliefHeader scaled = h;
  scaled.ZMin = h.ZMin * factor, scaled.ZMax = h.ZMax * factor;
  const int32_t columns = h.Columns;
  std::vector<float> row(static_cast<size_t>(columns));
  {
    TReliefChannel source;
    TReliefFileWriter target(fileName);
    // Any refusal here happens before a row is written, and the caller's head stays unchanged.
    if (!source.Open(fileName, core::kAccessRead) || !ReliefFileFits(fileName, h) || !target.WriteHeader(scaled))
      return false;
    for (int32_t r = 0; r < h.Rows; ++r) {
      if (!MoveFloatRow(source, r, columns, row.data())) return false;
      for (float& v : row)
        if (v > core::kReliefHoleMm) v *= factor;
      if (!target.Write(row.data(), int64_t(columns) * 4)) return false;
    }
    // The source, opened on the same file the target writes, is closed before the target commits.
    source.Close();
    if (!target.Commit()) return false;
  }
  // The caller's head changes only after the new file is committed.
  h = scaled;
  return true;
}

}  // namespace relief
