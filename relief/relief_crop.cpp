#include "relief/relief_crop.hpp"

#include <algorithm>
#include <cmath>

#include "core/checked_files.hpp"

namespace relief {

namespace {

constexpr int16_t kEmptyBox = 2, kTooWide = 4;

bool HasData(int16_t v) { return v > core::kReliefHoleRaw; }

// The source as int16 cells; false (FileErrorState set) when it cannot be read.
bool LoadAsInt16(const std::string& source, TReliefGrid& grid) {
  if (ReliefFileHasFloatRows(source)) LoadFloatReliefAsInt16Grid(source, grid);
  else LoadInt16ReliefGrid(source, grid);
  if (core::FileErrorState == 0 && grid.raw.empty()) core::FileErrorState = kEmptyBox;
  return core::FileErrorState == 0;
}

// nearest(v) as a cell count of at least 1; above `limit` when v is.
int32_t BorderCells(double v, int32_t limit) {
  if (!(v >= 1)) return 1;
  if (v > limit) return limit + 1;
  return std::max(1, int32_t(std::nearbyint(v)));
}

}  // namespace

bool CropReliefToBox(const std::string& source, const std::string& target, const TCellRect& box, int32_t fillMode,
                     uint8_t moveOrigin) {
  core::FileErrorState = 0;
  TReliefGrid in;
  if (!LoadAsInt16(source, in)) return false;
  const int32_t c0 = std::max(0, box.firstColumn), r0 = std::max(0, box.firstRow);
  const int32_t c1 = std::min(box.lastColumn, in.Columns()), r1 = std::min(box.lastRow, in.Rows());
  int32_t low = 32767, high = -32767;
  for (int32_t r = r0; r < r1; ++r)
    for (int32_t k = c0; k < c1; ++k)
      if (const int16_t v = in.RawRow(r)[k]; HasData(v)) low = std::min<int32_t>(low, v), high = std::max<int32_t>(high, v);
  if (c1 <= c0 || r1 <= r0 || low > high) {
    core::FileErrorState = kEmptyBox;
    return false;
  }
  const int32_t divide = high - low > 32767 ? 2 : 1;
  const int16_t fill = fillMode == kCropFillBelow ? -1 : 0;
  TReliefGrid out;
  core::TReliefHeader& h = out.header;
  h = in.header;
  h.Rows = uint16_t(r1 - r0), h.Columns = uint16_t(c1 - c0);
  h.ZMin = float(low) * h.ZScale, h.ZMax = float(high) * h.ZScale;
  h.ZOffset += float(low) * h.ZScale;
  h.RawMin = fill, h.RawMax = int16_t((high - low) / divide);
  h.ZScale *= float(divide);
  if (moveOrigin != 0) {
    h.OriginX += float(c0) * h.StepX;
    h.OriginY += float(in.Rows() - r1) * h.StepY;
  }
  if (!AllocInt16ReliefGrid(out)) return false;
  for (int32_t r = r0; r < r1; ++r) {
    const int16_t* from = in.RawRow(r) + c0;
    int16_t* to = out.RawRow(r - r0);
    for (int32_t k = 0; k < c1 - c0; ++k) to[k] = HasData(from[k]) ? int16_t((from[k] - low) / divide) : fill;
  }
  return SaveInt16ReliefRows(out, target, false);
}

bool AddReliefBorderInt16(const std::string& source, const std::string& target, char mode, float width, float level) {
  core::FileErrorState = 0;
  TReliefGrid in;
  if (!LoadAsInt16(source, in)) return false;
  const int32_t rows = in.Rows(), columns = in.Columns();
  const int32_t bx = BorderCells(double(width) / in.header.StepX, core::kMaxReliefColumns);
  const int32_t by = BorderCells(double(width) / in.header.StepY, core::kMaxReliefRows);
  if (columns + 2 * bx > core::kMaxReliefColumns || rows + 2 * by > core::kMaxReliefRows) {
    core::FileErrorState = kTooWide;
    return false;
  }
  TReliefGrid out;
  core::TReliefHeader& h = out.header;
  h = in.header;
  const double raw = double(level) / h.ZScale;
  const int16_t levelCell = !(raw > h.RawMin) ? h.RawMin : raw >= h.RawMax ? h.RawMax : int16_t(std::nearbyint(raw));
  h.OriginX -= float(bx) * h.StepX, h.OriginY -= float(by) * h.StepY;
  h.Rows = uint16_t(rows + 2 * by), h.Columns = uint16_t(columns + 2 * bx);
  if (!AllocInt16ReliefGrid(out)) return false;
  const bool repeat = mode == 'J';
  for (int32_t r = 0; r < h.Rows; ++r) {
    const int16_t* from = in.RawRow(std::clamp(r - by, 0, rows - 1));
    const bool inside = r >= by && r < by + rows;
    int16_t* to = out.RawRow(r);
    for (int32_t k = 0; k < h.Columns; ++k) {
      const int32_t c = std::clamp(k - bx, 0, columns - 1);
      to[k] = (inside && k >= bx && k < bx + columns) || repeat ? from[c] : levelCell;
    }
  }
  return SaveInt16ReliefRows(out, target, false);
}

}  // namespace relief
