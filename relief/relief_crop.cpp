/*
 * Three streaming rewrites of relief files. Each resets FileErrorState, opens the source through
 * TReliefRowReader, builds a new head from the source head, writes that head through
 * TReliefFileWriter and then one row of cells after another. Commit is reached only when every row
 * was written. Any earlier return reports false, with a code in FileErrorState where one is set.
 */
#include "relief/relief_crop.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/checked_files.hpp"
#include "relief/relief_rows.hpp"
#include "relief/relief_stream.hpp"
#include "ui/info_lines.hpp"
#include "ui/progress_bar.hpp"

namespace relief {

namespace {

// FileErrorState codes: 2 empty box or out-of-range band, 4 border too wide, 1 cancelled by Esc.
constexpr int16_t kEmptyBox = 2, kTooWide = 4, kCancelled = 1;

bool HasData(int16_t v) { return v > core::kReliefHoleRaw; }

// nearest(v) as a cell count of at least 1; above `limit` when v is.
int32_t BorderCells(double v, int32_t limit) {
  // Example: 2.4 gives 2, 0.3 gives 1. A value over `limit` gives limit + 1, so the caller's size
  // check then fails.
  if (!(v >= 1)) return 1;  // NaN and below one cell: one cell
  if (v > limit) return limit + 1;
  return std::max(1, int32_t(std::nearbyint(v)));
}

// The lowest and highest cell with data in the box; false when none has one.
bool BoxRange(TReliefRowReader& in, int32_t r0, int32_t r1, int32_t c0, int32_t c1, int32_t& low, int32_t& high) {
  std::vector<int16_t> row(static_cast<size_t>(in.Columns()));
  bool any = false;
  // Start values any real cell replaces; whole rows are read but only columns c0..c1 - 1 count.
  low = 32767, high = -32767;
  for (int32_t r = r0; r < r1; ++r) {
    if (!in.Row(r, row.data())) return false;
    for (int32_t k = c0; k < c1; ++k) {
      const int16_t v = row[size_t(k)];
      if (!HasData(v)) continue;
      any = true;
      low = std::min<int32_t>(low, v), high = std::max<int32_t>(high, v);
    }
  }
  return any;
}

}  // namespace

bool CropReliefToBox(const std::string& source, const std::string& target, const TCellRect& box, int32_t fillMode,
                     uint8_t moveOrigin) {
  core::FileErrorState = 0;
  TReliefRowReader in;
  // An open failure that set no code of its own is reported as code 2.
  if (!in.Open(source, THeadRule::Repair, true)) {
    if (core::FileErrorState == 0) core::FileErrorState = kEmptyBox;
    return false;
  }
  core::TReliefHeader h = in.Header();
  const int32_t c0 = std::max(0, box.firstColumn), r0 = std::max(0, box.firstRow);
  // Clamped to the relief; the last row and column stay exclusive.
  const int32_t c1 = std::min(box.lastColumn, in.Columns()), r1 = std::min(box.lastRow, in.Rows());
  int32_t low = 0, high = 0;
  if (c1 <= c0 || r1 <= r0 || !BoxRange(in, r0, r1, c0, c1, low, high)) {
    if (core::FileErrorState == 0) core::FileErrorState = kEmptyBox;
    return false;
  }
  // A range beyond the int16 cells is kept at half the resolution.
  const int32_t divide = high - low > 32767 ? 2 : 1;
  const int16_t fill = fillMode == kCropFillBelow ? -1 : 0;
  // Kept before h.Rows is overwritten, because the origin moves by the rows below the box.
  const int32_t sourceRows = h.Rows;
  h.Rows = uint16_t(r1 - r0), h.Columns = uint16_t(c1 - c0);
  h.ZMin = float(low) * h.ZScale, h.ZMax = float(high) * h.ZScale;
  // ZOffset takes the lowest cell's height so rebased cell 0 keeps it.
  h.ZOffset += float(low) * h.ZScale;
  // RawMin is the hole fill (-1 or 0), not the lowest data cell.
  h.RawMin = fill, h.RawMax = int16_t((high - low) / divide);
  h.ZScale *= float(divide);
  if (moveOrigin != 0) {
    h.OriginX += float(c0) * h.StepX;
    // Row 0 is the top, so rows r1 .. sourceRows - 1 lie below the box: 100 rows with r1 60 move
    // OriginY up by 40 × StepY.
    h.OriginY += float(sourceRows - r1) * h.StepY;
  }
  h.RowTable = 0;
  TReliefFileWriter out(target);
  if (!out.WriteHeader(h)) return false;
  std::vector<int16_t> row(static_cast<size_t>(in.Columns()));
  for (int32_t r = r0; r < r1; ++r) {
    if (!in.Row(r, row.data())) return false;
    int16_t* cells = row.data() + c0;
    // The slice is rewritten in place in the row buffer and written as (c1 - c0) × 2 bytes.
    for (int32_t k = 0; k < c1 - c0; ++k) cells[k] = HasData(cells[k]) ? int16_t((cells[k] - low) / divide) : fill;
    if (!out.Write(cells, int64_t(c1 - c0) * 2)) return false;
  }
  return out.Commit();
}

bool AddReliefBorderInt16(const std::string& source, const std::string& target, char mode, float width, float level) {
  core::FileErrorState = 0;
  TReliefRowReader in;
  if (!in.Open(source, THeadRule::Repair, true)) return false;
  core::TReliefHeader h = in.Header();
  const int32_t rows = h.Rows, columns = h.Columns;
  // Example: width 5 with StepX 0.5 gives 10 border cells on each side.
  const int32_t bx = BorderCells(double(width) / h.StepX, core::kMaxReliefColumns);
  const int32_t by = BorderCells(double(width) / h.StepY, core::kMaxReliefRows);
  if (columns + 2 * bx > core::kMaxReliefColumns || rows + 2 * by > core::kMaxReliefRows) {
    core::FileErrorState = kTooWide;
    return false;
  }
  const double raw = double(level) / h.ZScale;
  // The level cell is held in RawMin..RawMax; a NaN level gives RawMin.
  const int16_t levelCell = !(raw > h.RawMin) ? h.RawMin : raw >= h.RawMax ? h.RawMax : int16_t(std::nearbyint(raw));
  h.OriginX -= float(bx) * h.StepX, h.OriginY -= float(by) * h.StepY;
  h.Rows = uint16_t(rows + 2 * by), h.Columns = uint16_t(columns + 2 * bx);
  h.RowTable = 0;
  TReliefFileWriter out(target);
  if (!out.WriteHeader(h)) return false;
  const bool repeat = mode == 'J';
  const int32_t wide = columns + 2 * bx;
  const int64_t bytes = int64_t(wide) * 2;
  // Prefilled with the level cell; extend overwrites the middle and both sides of each row.
  std::vector<int16_t> line(static_cast<size_t>(wide), levelCell);
  // A source row in the middle of its border cells.
  const auto extend = [&](int32_t r) {
    int16_t* cells = line.data() + bx;
    if (!in.Row(r, cells)) return false;
    std::fill(line.begin(), line.begin() + bx, repeat ? cells[0] : levelCell);
    std::fill(line.end() - bx, line.end(), repeat ? cells[columns - 1] : levelCell);
    return true;
  };
  const std::vector<int16_t> levelRow(static_cast<size_t>(wide), levelCell);
  // With 'J', source row 0 is read first so the top border rows repeat it.
  if (repeat && !extend(0)) return false;
  for (int32_t i = 0; i < by; ++i)
    if (!out.Write(repeat ? line.data() : levelRow.data(), bytes)) return false;
  for (int32_t r = 0; r < rows; ++r)
    if (!extend(r) || !out.Write(line.data(), bytes)) return false;
  // After the loop the line still holds the last source row, so with 'J' the bottom border repeats
  // it.
  for (int32_t i = 0; i < by; ++i)
    if (!out.Write(repeat ? line.data() : levelRow.data(), bytes)) return false;
  return out.Commit();
}

bool LimitReliefBand(const std::string& source, const std::string& target, int32_t lower, int32_t upper,
                     uint8_t belowFlag) {
  core::FileErrorState = 0;
  TReliefRowReader in;
  // Opened with THeadRule::Check, unlike the two rewrites above, which use Repair.
  if (!in.Open(source, THeadRule::Check, true)) return false;
  lower = std::clamp<int32_t>(lower, core::kReliefHoleRaw, core::kReliefRawHigh);
  upper = std::clamp<int32_t>(upper, core::kReliefHoleRaw, core::kReliefRawHigh);
  // Both limits are clamped first; a band left upside down is code 2.
  if (upper < lower) {
    core::FileErrorState = kEmptyBox;
    return false;
  }
  core::TReliefHeader h = in.Header();
  int32_t range = upper - lower;
  const bool halve = range > 32767;
  // Example: lower -30000, upper 30000 gives range 60000, halved to 30000 with lower -15000; a
  // cell of 10000 becomes 5000 + 15000 = 20000.
  if (halve) range /= 2, lower /= 2, h.ZScale *= 2.0f;
  h.RawMin = belowFlag != 0 ? -1 : 0;
  h.RawMax = int16_t(range);
  h.RowTable = 0;
  TReliefFileWriter out(target);
  if (!out.WriteHeader(h)) return false;
  const int32_t rows = h.Rows;
  std::vector<int16_t> row(static_cast<size_t>(h.Columns));
  // Counts from 0 to rows - 1, matching the step by r below.
  ui::ProgressStart(rows - 1);
  for (int32_t r = 0; r < rows; ++r) {
    if (!in.Row(r, row.data())) return false;
    for (int16_t& cell : row) {
      const int32_t v = std::clamp((halve ? cell / 2 : int32_t(cell)) - lower, 0, range);
      // With the flag, cells clamped to 0 (at or below the lower limit) become -1.
      cell = int16_t(belowFlag != 0 && v <= 0 ? -1 : v);
    }
    if (!out.Write(row.data(), int64_t(row.size()) * 2)) return false;
    ui::ProgressStep(r);
    if (ui::CheckEscCancel()) {
      core::FileErrorState = kCancelled;
      return false;
    }
  }
  return out.Commit();
}

}  // namespace relief
