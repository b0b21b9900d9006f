/*
 * Runs the relief scale menu and carries out its entries on the work relief: scaling by percent or
 * millimetres, reduction by a factor, reduction to a coarser step, fewer height levels, and
 * doubled resolution. Each command reads the work header and asks for its value, through
 * RunReliefValueDialog or an input form. It then takes an undo copy and hands a source-to-target
 * transform to ReplaceWorkRelief or ReplaceReliefFile. The reduction loads the whole int16 grid
 * and keeps the higher cell of each merged group. The height levels stream row by row through
 * TReliefRowReader and TReliefFileWriter.
 */
#include "relief/relief_scale_menu.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/program_hooks.hpp"
#include "core/work_area.hpp"
#include "core/work_backup.hpp"
#include "relief/new_relief.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_menus.hpp"
#include "relief/relief_filters.hpp"
#include "relief/relief_header.hpp"
#include "relief/relief_rows.hpp"
#include "relief/relief_scale.hpp"
#include "relief/relief_stream.hpp"
#include "ui/buttons.hpp"
#include "ui/choice_menu.hpp"
#include "ui/info_lines.hpp"
#include "ui/input_forms.hpp"
#include "ui/own_windows.hpp"
#include "ui/progress_bar.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_input.hpp"

namespace relief {

namespace {

using core::kReliefHoleRaw;

constexpr uint16_t kTextTitle = 1346, kTextNote1 = 2184, kTextNote2 = 2185;
constexpr uint16_t kTextReduce = 3940, kTextPercent1 = 463, kTextPercent2 = 462, kTextPercent3 = 461;
constexpr uint16_t kTextToStep = 2146, kTextLevelsTitle = 1344, kTextLevels = 1345;
constexpr uint16_t kTextOneHeight = 4405;
constexpr uint8_t kModeReliefView = 7;
constexpr int16_t kDialogWidth = 384, kDialogHeight = 128;
constexpr int16_t kBlack = 274, kPanelGrey = 260;
constexpr uint8_t kFormCancelled = 3;

constexpr TReliefMenuLine kEntries[] = {{1216, "SkalierProz"}, {1754, "VerzerrenXYZ"}, {1218, "Reduzieren"},
                                   {2146, "Reduzieren"},  {1219, "Stufen"},       {1975, "AuflVerdopp"}};

std::string Text(uint16_t n) { return core::LanguageText(n, -39); }

void RedrawWorkArea() { core::CallHook(core::Hooks.RedrawView, std::string(), core::WorkAreaBox, kModeReliefView); }
void RedrawCurrent() { core::CallHook(core::Hooks.RedrawCurrentView, std::string(), kModeReliefView); }

// The higher of two raw cells as heights (ZScale may be negative); a hole
// loses against any height.
struct THigher {
  // True when ZScale >= 0, where the larger raw value is the higher point; with a negative ZScale
  // the smaller raw value is the higher one, so up false picks 3 from 5 and 3.
  bool up;
  int16_t operator()(int16_t a, int16_t b) const {
    // Two holes give a hole, since b is then returned as it is.
    if (a == kReliefHoleRaw) return b;
    if (b == kReliefHoleRaw) return a;
    return up ? std::max(a, b) : std::min(a, b);
  }
};

// The reduction's work: the dialog's factor after the undo point.
void Reduce(float factor) {
  // The undo copy is taken before the work file is replaced, so it holds the unreduced relief.
  core::SaveReliefUndoCopy();
  core::CallHook(core::Hooks.DeleteReliefSafetyFiles);
  ReduceReliefWorkFile(factor);
  RedrawCurrent();
}

}  // namespace

// ---- The menu ---------------------------------------------------------------------------

void ReliefScaleMenu(bool option) {
  // Any result other than 1..6 falls to default and changes nothing; entry 6 has no dialog, so it
  // takes its undo copy here.
  switch (RunReliefOperationMenu({kTextTitle, kTextNote1, kTextNote2, "ReliefSkalieren", 50, 40}, kEntries)) {
    case 1: ScaleReliefCommand(kScalePercent, option, true); break;
    case 2: ScaleReliefCommand(kScaleMillimetres, option, true); break;
    case 3: ReduceByPercentCommand(); break;
    case 4: ReduceToStepCommand(); break;
    case 5: HeightLevelsCommand(); break;
    case 6:
      core::SaveReliefUndoCopy();
      DoubleWorkReliefResolution(ReliefWorkFileName());
      break;
    default: break;
  }
}

// ---- Reduction -----------------------------------------------------------------------------

void ReduceByPercentCommand() {
  float value = 100;
  uint8_t exitCode = 0;
  // The field starts at 100 and accepts 1..100 percent.
  RunReliefValueDialog(Text(kTextReduce), Text(kTextPercent1), Text(kTextPercent2), Text(kTextPercent3), value, 1,
                       100, exitCode);
  // 50 percent gives factor 0.5, which halves rows and columns; the untouched default of 100 gives
  // 1, which the test below refuses.
  const float factor = std::fabs(value / 100);
  // Exit code 2 is OK; a cancel (3) or an out-of-range factor does nothing.
  if (exitCode == 2 && factor > 0 && factor < 1) Reduce(factor);
  ui::WaitMouseRelease();
}

void ReduceToStepCommand() {
  core::TReliefHeader h;
  ReadReliefWorkHeader(h);
  float value = h.StepX;
  uint8_t exitCode = 0;
  // The value is the new step, from the current StepX up to 100 times it.
  RunReliefValueDialog(Text(kTextReduce), Text(kTextToStep), Text(kTextPercent2), Text(kTextPercent3), value,
                       h.StepX, 100 * h.StepX, exitCode);
  // The factor is the old step over the new one: StepX 0.1 and value 0.4 give 0.25; a zero value
  // yields 0 rather than a division by zero.
  const float factor = value != 0 ? std::fabs(h.StepX / value) : 0;
  // Steps within half a percent of the current one are ignored: 0.1 to 0.1004 gives about 0.996,
  // so no reduction.
  if (exitCode == 2 && factor > 0 && factor < 0.995f) Reduce(factor);
  ui::WaitMouseRelease();
}

bool ReduceReliefWorkFile(float factor) {
  return ReplaceWorkRelief([&](const std::string& source, const std::string& target) {
    // A failed reduction returns false before the refresh is reached.
    if (!ReduceReliefFile(source, target, factor)) return false;
    RefreshReliefMinMax(target);
    return true;
  });
}

bool ReduceReliefFile(const std::string& source, const std::string& target, float factor) {
  // Cleared so that the error state afterwards reflects only this load and save.
  core::FileErrorState = 0;
  TReliefGrid grid;
  LoadInt16ReliefGrid(source, grid);
  // An empty grid means the load failed.
  if (grid.raw.empty()) return false;
  ReduceReliefGrid(grid, factor);
  return SaveInt16ReliefGrid(grid, target, false);
}

void ReduceReliefGrid(TReliefGrid& grid, float factor) {
  const double f = factor;
  // Float grids, empty grids and factors outside (0, 1), NaN included, leave the grid untouched.
  if (!(f > 0 && f < 1) || grid.IsFloat() || grid.raw.empty()) return;
  core::TReliefHeader h = grid.header;
  const int32_t rows = h.Rows, columns = h.Columns;
  // 200 rows at f 0.3 give 60; a tiny factor still leaves one row and one column.
  const int32_t newRows = std::max(1, int32_t(std::nearbyint(rows * f)));
  const int32_t newColumns = std::max(1, int32_t(std::nearbyint(f * columns)));
  h.Rows = uint16_t(newRows), h.Columns = uint16_t(newColumns);
  // The width is kept: 200 columns of step 0.1 become 60 columns of step 0.333…, still 20 wide.
  h.StepX = float(columns) * h.StepX / float(newColumns);
  h.StepY = float(rows) * h.StepY / float(newRows);
  // Source column of each target column.
  std::vector<int32_t> map(size_t(std::max(newColumns + 2, 1600)), columns - 1);
  // Entry k is the last source column covered by target column k, round(k / f), clamped to the
  // last column; at f 0.5 the entries run 0, 2, 4, so target column 1 covers source columns 1..2.
  for (int32_t k = 0; k <= newColumns + 1; ++k) map[size_t(k)] = std::min<int32_t>(int32_t(std::nearbyint(k / f)), columns - 1);
  const THigher higher{grid.header.ZScale >= 0};
  TRawCells out(size_t(newRows) * size_t(newColumns), 0);
  int32_t m = 0;
  // Rows are not merged but picked: source row k is taken once round(k f) has reached the next
  // target row m; the rows between are dropped.
  for (int32_t k = 0; k < rows && m < newRows; ++k) {
    if (std::nearbyint(k * f) < m) continue;
    const int16_t* src = grid.RawRow(k);
    int16_t* dst = out.data() + size_t(m) * size_t(newColumns);
    for (int32_t i = 0; i < newColumns; ++i) {
      // Target column 0 covers only source column 0; each later column starts right after the
      // previous column's end.
      const int32_t from = i == 0 ? 0 : map[size_t(i - 1)] + 1, to = map[size_t(i)];
      // The run starts from its last source cell and folds in the others with THigher, so holes
      // lose to any height.
      int16_t cell = src[to];
      for (int32_t c = from; c < to; ++c) cell = higher(cell, src[c]);
      dst[i] = cell;
    }
    ++m;
  }
  // Rows the walk did not reach repeat the last one it wrote.
  for (; m > 0 && m < newRows; ++m)
    std::copy_n(out.data() + size_t(m - 1) * size_t(newColumns), newColumns, out.data() + size_t(m) * size_t(newColumns));
  // The header is replaced only after all rows are built, since the loops above read the old row
  // count and row layout.
  grid.header = h;
  grid.raw.swap(out);
}

// ---- Height levels -------------------------------------------------------------------------

void HeightLevelsCommand() {
  core::TReliefHeader h;
  ReadReliefWorkHeader(h);
  // The span of raw values; it appears in the title and is the field's starting value.
  const int32_t n = int32_t(h.RawMax) - h.RawMin;
  ui::TFormFields form;
  ui::TFormField& f = form[0];
  f.label = Text(kTextLevels), f.type = 'S', f.width = 8, f.decimals = 0;
  f.value = float(n), f.minimum = 1, f.maximum = 65535;
  ui::RunInputForm(Text(kTextLevelsTitle) + " " + std::to_string(n), form, 1);
  // The last form record's decimals field carries the form's exit code.
  if (form[ui::kFormRecords - 1].decimals == kFormCancelled) return;
  // A relief of a single height is refused after the form, with a warning and no undo copy.
  if (n <= 0) {
    core::ShowWarning(Text(kTextOneHeight));
    return;
  }
  core::SaveReliefUndoCopy();
  // The entered value is rounded here; HeightLevelsFile limits it.
  SetReliefHeightLevels(int32_t(std::nearbyint(form[0].value)));
  RedrawWorkArea();
}

bool SetReliefHeightLevels(int32_t levels) {
  return ReplaceWorkRelief([&](const std::string& source, const std::string& target) {
    return HeightLevelsFile(source, target, levels);
  });
}

bool HeightLevelsFile(const std::string& source, const std::string& target, int32_t levels) {
  core::FileErrorState = 0;
  TReliefRowReader in;
  if (!in.Open(source, THeadRule::Check, true)) return false;
  core::TReliefHeader h = in.Header();
  const int32_t low = h.RawMin, span = int32_t(h.RawMax) - low;
  if (span <= 0) {
    core::FileErrorState = kReliefTooSmall;
    return false;
  }
  // The count is limited to span + 1, which maps every cell onto itself, and to what keeps RawMax
  // within kReliefRawHigh.
  const int32_t n = std::clamp(levels, 1, std::min(span + 1, int32_t(core::kReliefRawHigh) - low + 1));
  h.RawMax = int16_t(low + n - 1);
  h.RowTable = 0;
  TReliefFileWriter out(target);
  if (!out.WriteHeader(h)) return false;
  std::vector<int16_t> row(static_cast<size_t>(h.Columns));
  // Example: RawMin 100, RawMax 1100, 11 levels give scale 0.01. A cell of 650 becomes 100 +
  // round(5.5) = 106, and RawMax becomes 110. One level gives scale 0, so every height becomes
  // RawMin.
  const double scale = double(n - 1) / span;
  for (int32_t r = 0; r < h.Rows; ++r) {
    if (!in.Row(r, row.data())) return false;
    for (int16_t& cell : row) {
      if (cell == kReliefHoleRaw) continue;
      const double v = low + std::nearbyint((double(cell) - low) * scale);
      cell = int16_t(std::clamp(v, double(core::kReliefRawLow), double(core::kReliefRawHigh)));
    }
    // Two bytes per int16 cell.
    if (!out.Write(row.data(), int64_t(row.size()) * 2)) return false;
  }
  // Only a successful Commit replaces the target; an early false leaves it as it was, and the
  // writer's destructor removes the temporary file.
  return out.Commit();
}

// ---- Doubling ---------------------------------------------------------------------------

bool DoubleWorkReliefResolution(const std::string& name) {
  core::CallHook(core::Hooks.DeleteReliefSafetyFiles);
  // The row kind is read from the file before it is replaced, and selects the transform.
  const bool floats = ReliefFileHasFloatRows(name);
  const bool done = ReplaceReliefFile(
      name,
      [&](const std::string& source, const std::string& target) {
        return floats ? DoubleFloatReliefResolution(source, target) : DoubleReliefResolution(source, target);
      },
      false, 4 * core::FileByteSize(ReliefFilePath(name)));
  // Only the work file is redrawn; other files are doubled without a redraw.
  if (IsReliefWorkFile(name)) RedrawCurrent();
  return done;
}

// ---- The value dialog ----------------------------------------------------------------------

TValueDialogPlace ValueDialogPlace() {
  int16_t cx = 0, cy = 0;
  ui::ScreenCentreCell(cx, cy);
  TValueDialogPlace p;
  // Rounded down to whole cells and kept on screen: with centre x 500 and cells 8 wide, (500 -
  // 192) / 8 × 8 = 304.
  p.left = int16_t(std::max(0, (cx - kDialogWidth / 2) / ui::kCellWidth * ui::kCellWidth));
  p.top = int16_t(std::max(0, (cy - kDialogHeight / 2) / ui::kCellHeight * ui::kCellHeight));
  // Corners are inclusive, so a width of 384 ends at left + 383.
  p.right = int16_t(p.left + kDialogWidth - 1), p.bottom = int16_t(p.top + kDialogHeight - 1);
  return p;
}

void RunReliefValueDialog(const std::string& caption, const std::string& line1, const std::string& line2,
                          const std::string& line3, float& value, float minimum, float maximum, uint8_t& exitCode) {
  const TValueDialogPlace place = ValueDialogPlace();
  ui::TScreenWindow w;
  w.left = place.left, w.top = place.top, w.right = place.right, w.bottom = place.bottom;
  w.lines = kDialogHeight / ui::kCellHeight + 1;
  core::HideCrosshair();
  ui::OpenWindow(w);
  ui::TButtonRect ok{}, cancel{};
  ui::DrawOkCancelPanel(w.left, w.top, w.right, w.bottom, caption, ok, cancel);
  // The text starts two cells inside the window's corner; the number field sits 30 cells further
  // right, one line below the three text lines.
  const int16_t column = int16_t(w.left / ui::kCellWidth + 2), row = int16_t(w.top / ui::kCellHeight + 2);
  const std::string lines[3] = {line1, line2, line3};
  for (int i = 0; i < 3; ++i) ui::GridText(column, int16_t(row + i), lines[i], kPanelGrey, kBlack, false);
  // Kept so that a cancel can restore it.
  const float before = value;
  ui::WaitMouseRelease();
  exitCode = 0;
  while (exitCode == 0) {
    uint8_t code = 0;
    // The field takes its bounds as maximum, then minimum.
    ui::EditFloatField(value, int16_t(column + 30), int16_t(row + 4), maximum, minimum, 3, code);
    // A code of 2 with mouse button state 2 is a click that left the field; a code of 2 without it
    // confirms the value.
    const bool click = code == 2 && core::MouseButtons() == 2;
    if (code == 3) exitCode = 3;
    else if (!click && code == 2) exitCode = 2;
    else if (click) {
      int16_t x = 0, y = 0;
      core::ReadMousePosition(x, y);
      const auto in = [&](const ui::TButtonRect& b) { return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom; };
      // A click outside both buttons leaves the exit code at 0, and the field is edited again.
      if (in(ok)) exitCode = 2;
      else if (in(cancel)) exitCode = 3;
      // Waiting for the release keeps the same click from being read again on the next pass.
      ui::WaitMouseRelease();
    }
  }
  ui::CloseWindow(w);
  if (exitCode == 3) value = before;
}

}  // namespace relief
