/*
 * Mirrors and quarter-turns relief files, either streaming an int16 file row by row or loading the
 * whole grid into memory, and offers both from a choice menu over the work relief. The menu takes
 * an undo copy, then mirrors go through MirrorReliefInPlace and turns through
 * RotateReliefWorkFile, each replacing the file and then redrawing. Height inversion needs the
 * range of the cells with data before any cell changes.
 */
#include "relief/relief_mirror.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/program_hooks.hpp"
#include "core/work_backup.hpp"
#include "relief/new_relief.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_rows.hpp"
#include "relief/relief_stream.hpp"
#include "ui/choice_menu.hpp"
#include "ui/help_topics.hpp"
#include "ui/progress_bar.hpp"

namespace relief {

namespace {

using core::kReliefHoleRaw;

constexpr uint8_t kModeReliefView = 7;
constexpr uint16_t kTextNoData = 42, kTextTitle = 1007, kTextRotate = 784, kTextHelp = 1154;
constexpr int16_t kHelpTopic = 1738;
constexpr uint8_t kHelpEntryFlag = 34;
constexpr uint8_t kArrowCursor = 4;

// Modes 3 and 4 change heights; modes 1 and 4 reverse each row, and mode 2 alone swaps rows.
bool InvertsHeights(uint8_t mode) { return mode == 3 || mode == 4; }
bool ReversesRows(uint8_t mode) { return mode == 1 || mode == 4; }

// ---- Height inversion ------------------------------------------------------------------

// h -> low + high - h for a range below 32768 raw units, else -h; holes stay.
struct TInversion {
  bool any = false;  // no cell with data: nothing to invert
  int32_t low = 0, high = 0;
  int16_t operator()(int16_t h) const {
    if (h == kReliefHoleRaw || !any) return h;
    // Example: low 10, high 50 turns 20 into 40; with low -20000 and high 20000 the span reaches
    // 32768, so 5 becomes -5. The clamp keeps the result inside the raw limits, e.g. when -32768
    // is negated.
    const int32_t v = high - low < 32768 ? low + high - h : -int32_t(h);
    return int16_t(std::clamp<int32_t>(v, core::kReliefRawLow, core::kReliefRawHigh));
  }
  // The raw range of the inverted cells.
  void SetRange(core::TReliefHeader& h) const {
    if (!any) return;
    const bool negated = high - low >= 32768;
    // When negated the order flips, so the new minimum is the inverted old maximum and vice versa;
    // otherwise low + high - h maps the range onto itself and it stays.
    h.RawMin = negated ? (*this)(int16_t(high)) : int16_t(low);
    h.RawMax = negated ? (*this)(int16_t(low)) : int16_t(high);
  }
  void Take(const int16_t* row, int32_t n) {
    for (int32_t k = 0; k < n; ++k) {
      if (row[k] == kReliefHoleRaw) continue;
      // The first cell with data seeds both bounds, so an all-hole input leaves any false.
      if (!any) low = high = row[k], any = true;
      low = std::min<int32_t>(low, row[k]), high = std::max<int32_t>(high, row[k]);
    }
  }
};

// NaN fails the comparison and counts as a hole, as does any height at or below kReliefHoleMm or
// an infinite one.
bool IsFloatHole(float v) { return !(v > core::kReliefHoleMm) || !std::isfinite(v); }

// The lowest and highest height of the cells with data; false when none has.
bool FloatRange(const std::vector<float>& cells, float& low, float& high) {
  bool any = false;
  for (float v : cells) {
    if (IsFloatHole(v)) continue;
    if (!any) low = high = v, any = true;
    low = std::min(low, v), high = std::max(high, v);
  }
  return any;
}

template <typename V>
void MirrorRows(V& cells, int32_t rows, int32_t columns, uint8_t mode) {
  using T = typename V::value_type;
  if (ReversesRows(mode))
    for (int32_t r = 0; r < rows; ++r) {
      T* row = cells.data() + size_t(r) * size_t(columns);
      std::reverse(row, row + columns);
    }
  // Rows r and rows-1-r swap for the first half; an odd middle row stays put.
  if (mode == 2)
    for (int32_t r = 0; r < rows / 2; ++r)
      std::swap_ranges(cells.begin() + ptrdiff_t(r) * columns, cells.begin() + ptrdiff_t(r + 1) * columns,
                       cells.begin() + ptrdiff_t(rows - 1 - r) * columns);
}

// ---- Rotation ---------------------------------------------------------------------------

template <typename V>
V Rotated(const V& cells, int32_t rows, int32_t columns, uint8_t direction) {
  using T = typename V::value_type;
  // The new grid has `columns` rows of `rows` cells, every one written below.
  V out(cells.size());
  // Direction 1 example, 2 rows a b c / d e f: the new rows are c f, b e, a d; otherwise they are
  // d a, e b, f c.
  for (int32_t r = 0; r < columns; ++r) {
    T* row = out.data() + size_t(r) * size_t(rows);
    if (direction == 1) {
      const T* from = cells.data() + size_t(columns - 1 - r);
      for (int32_t c = 0; c < rows; ++c) row[c] = from[size_t(c) * size_t(columns)];
    } else {
      for (int32_t c = 0; c < rows; ++c) row[c] = cells[size_t(rows - 1 - c) * size_t(columns) + size_t(r)];
    }
  }
  return out;
}

// ---- The menu ---------------------------------------------------------------------------

struct TMenuEntry {
  uint16_t text;
  const char* suffix;
  const char* picture;
};

// Entry i+1 is menu choice i+1: choices 1 to 4 are mirror modes, 5 and 6 turns, 7 help.
constexpr TMenuEntry kEntries[] = {
    {785, "", "TeModZe"},          {786, "", "TeModMi"},          {1210, "", "SpiegelnZ"},
    {2454, "", "SpiegelnZ"},       {kTextRotate, " +90\xB0", "drehep90"}, {kTextRotate, " -90\xB0", "drehem90"},
    {kTextHelp, "", "HILFE_W"},
};

void RedrawWorkRelief() { core::CallHook(core::Hooks.RedrawCurrentView, std::string(), kModeReliefView); }

}  // namespace

// ---- Mirror --------------------------------------------------------------------------------

bool MirrorReliefInPlace(const std::string& name, uint8_t mode) {
  if (mode < 1 || mode > 4) return false;
  const bool floats = ReliefFileHasFloatRows(name);
  // Only int16 height inversions stream; float files and the plain mirrors go through the
  // in-memory grid.
  const bool done = ReplaceReliefFile(name, [&](const std::string& source, const std::string& target) {
    if (floats || !InvertsHeights(mode)) return MirrorReliefGridFile(source, target, mode);
    return MirrorReliefFile(source, target, mode);
  });
  // Redrawn whether or not the replacement succeeded.
  if (IsReliefWorkFile(name)) RedrawWorkRelief();
  return done;
}

bool MirrorReliefFile(const std::string& source, const std::string& target, uint8_t mode) {
  core::FileErrorState = 0;
  if (mode < 1 || mode > 4) return false;
  TReliefRowReader in;
  if (!in.Open(source, THeadRule::Check, true)) return false;
  core::TReliefHeader h = in.Header();
  const int32_t rows = h.Rows, columns = h.Columns;
  std::vector<int16_t> row(static_cast<size_t>(columns));
  TInversion invert;
  // A first full pass finds the range of cells with data, since the header carrying the new RawMin
  // and RawMax is written before any row.
  if (InvertsHeights(mode))
    for (int32_t r = 0; r < rows; ++r) {
      if (!in.Row(r, row.data())) return false;
      invert.Take(row.data(), columns);
    }
  if (InvertsHeights(mode)) invert.SetRange(h);
  h.RowTable = 0;
  TReliefFileWriter out(target);
  if (!out.WriteHeader(h)) return false;
  ui::ProgressStart(rows - 1);
  for (int32_t i = 0; i < rows; ++i) {
    // Mode 2 reads the source rows backwards, so the flip streams one row at a time.
    if (!in.Row(mode == 2 ? rows - 1 - i : i, row.data())) return false;
    if (InvertsHeights(mode)) std::transform(row.begin(), row.end(), row.begin(), invert);
    if (ReversesRows(mode)) std::reverse(row.begin(), row.end());
    // A row is columns int16 values, two bytes each; a failed write sets IoErrorCode 102.
    if (!out.Write(row.data(), int64_t(columns) * 2)) {
      core::IoErrorCode = 102;
      return false;
    }
    ui::ProgressStep(i);
  }
  return out.Commit();
}

void MirrorReliefGrid(TReliefGrid& grid, uint8_t mode) {
  const int32_t rows = grid.Rows(), columns = grid.Columns();
  if (mode < 1 || mode > 4 || !grid.HasCells()) return;
  if (grid.IsFloat()) {
    float low = 0, high = 0;
    // Inversion about the range maps low to high and back, so ZMin and ZMax keep the same bounds;
    // holes keep their value.
    if (InvertsHeights(mode) && FloatRange(grid.mm, low, high)) {
      for (float& v : grid.mm)
        if (!IsFloatHole(v)) v = high + low - v;
      grid.header.ZMin = low, grid.header.ZMax = high;
    }
    MirrorRows(grid.mm, rows, columns, mode);
    return;
  }
  if (InvertsHeights(mode)) {
    TInversion invert;
    // Take runs over the whole grid at once, so the range covers every row before any cell is
    // inverted.
    invert.Take(grid.raw.data(), int32_t(grid.raw.size()));
    std::transform(grid.raw.begin(), grid.raw.end(), grid.raw.begin(), invert);
    invert.SetRange(grid.header);
  }
  MirrorRows(grid.raw, rows, columns, mode);
}

bool MirrorReliefGridFile(const std::string& source, const std::string& target, uint8_t mode) {
  TReliefGrid grid;
  core::FileErrorState = 0;
  LoadReliefGrid(source, grid);
  if (!grid.HasCells() || mode < 1 || mode > 4) return false;
  MirrorReliefGrid(grid, mode);
  return SaveReliefGrid(grid, target, false);
}

// ---- Rotation ---------------------------------------------------------------------------

bool RotateReliefGrid(TReliefGrid& grid, uint8_t direction) {
  core::TReliefHeader& h = grid.header;
  const int32_t rows = h.Rows, columns = h.Columns;
  if (!grid.HasCells()) return false;
  // After the turn the row count becomes the column count, so it must fit the column limit.
  if (rows > core::kMaxReliefColumns) {
    core::FileErrorState = kReliefTooLarge;
    return false;
  }
  if (grid.IsFloat()) grid.mm = Rotated(grid.mm, rows, columns, direction);
  else grid.raw = Rotated(grid.raw, rows, columns, direction);
  // Origin, ZScale and heights stay; only the counts and steps trade places.
  h.Rows = uint16_t(columns), h.Columns = uint16_t(rows);
  // The packed head's fields are exchanged by value (std::swap takes references).
  const float stepX = h.StepX;
  h.StepX = h.StepY, h.StepY = stepX;
  return true;
}

bool RotateReliefFile(const std::string& source, const std::string& target, uint8_t direction) {
  TReliefGrid grid;
  core::FileErrorState = 0;
  LoadReliefGrid(source, grid);
  return RotateReliefGrid(grid, direction) && SaveReliefGrid(grid, target, false);
}

bool RotateReliefWorkFile(uint8_t direction) {
  const bool done = ReplaceWorkRelief([&](const std::string& source, const std::string& target) {
    return RotateReliefFile(source, target, direction);
  });
  RedrawWorkRelief();
  return done;
}

// ---- The menu ---------------------------------------------------------------------------

void ReliefMirrorRotateMenu() {
  if (!WorkReliefHasData()) {
    core::ShowErrorText(kTextNoData);
    return;
  }
  ui::TChoiceMenu menu;
  ui::ClearChoiceMenu(menu);
  menu.x = core::MouseX, menu.y = int16_t(core::MouseY - 32);
  menu.title = core::LanguageText(kTextTitle, -39);
  for (size_t i = 0; i < std::size(kEntries); ++i) {
    menu.entries[i] = core::LanguageText(kEntries[i].text, -39) + kEntries[i].suffix;
    menu.pictureKeys[i] = kEntries[i].picture;
  }
  // Index 6 is the seventh entry, help, marked with its own attribute.
  menu.attributes[6] = kHelpEntryFlag;
  menu.selection = 1;
  ui::RunChoiceMenu(menu);
  const int16_t choice = menu.selection;
  // Help changes no relief, so it returns before the undo copy.
  if (choice == 7) {
    core::HideCrosshair();
    core::CursorMode = kArrowCursor;
    ui::ShowHelpPage(kHelpTopic);
    return;
  }
  if (choice < 1 || choice > 6) return;
  core::SaveReliefUndoCopy();
  // Choices 1 to 4 are passed on as the mirror mode; 5 turns with direction 1, 6 with direction 0.
  if (choice <= 4) MirrorReliefInPlace(ReliefWorkFileName(), uint8_t(choice));
  else RotateReliefWorkFile(choice == 5 ? 1 : 0);
}

}  // namespace relief
