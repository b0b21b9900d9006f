#pragma once
// Reliefs held whole in memory: a head and its cells, int16 raw values or
// (RowType 10) f32 heights in mm, in one block with a row stride of Columns.
// A grid's row type always matches its cells.
//
// Two row orders are in use and the caller knows which one it holds: grids
// read from files keep the file's order (row 0 at the top); grids built to
// be combined into the work file are bottom-up (row 0 at the bottom, row k
// at y = OriginY + k StepY). Holes: raw -32767, or -9999.999 mm and less.
//
// Loaders check the head against the file before they allocate: a file
// shorter than its head promises, or larger than the program's largest
// relief, leaves the grid without cells and FileErrorState set.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/path_records.hpp"
#include "core/relief_header.hpp"

namespace relief {

// FileErrorState when the cells of a grid could not be allocated.
inline constexpr int16_t kGridNoMemory = 1012;

// The allocator of int16 cells: resize(n) leaves the new cells unwritten
// (a value, as in assign(n, v) or resize(n, v), is written as usual). A
// grid read from a file is sized so and filled by the read: writing its
// megabytes twice cost as long as the read itself.
template <typename T>
struct TCellAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = TCellAllocator<U>;
  };
  TCellAllocator() = default;
  template <typename U>
  TCellAllocator(const TCellAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using TRawCells = std::vector<int16_t, TCellAllocator<int16_t>>;

struct TReliefGrid {
  core::TReliefHeader header{};
  TRawCells raw;             // Rows x Columns when the rows are int16
  std::vector<float> mm;     // Rows x Columns when RowType is 10

  bool HasCells() const { return !raw.empty() || !mm.empty(); }
  bool IsFloat() const { return core::HasFloatRows(header); }
  int32_t Rows() const { return header.Rows; }
  int32_t Columns() const { return header.Columns; }
  int16_t* RawRow(int32_t i) { return raw.data() + size_t(i) * header.Columns; }
  const int16_t* RawRow(int32_t i) const { return raw.data() + size_t(i) * header.Columns; }
  float* MmRow(int32_t i) { return mm.data() + size_t(i) * header.Columns; }
  const float* MmRow(int32_t i) const { return mm.data() + size_t(i) * header.Columns; }
};

// ---- Allocation, filling, freeing ----------------------------------------------------------
// Cells for the head's size and row type (AllocInt16ReliefGrid: int16
// always, RowType made 0 when it said 10); false with FileErrorState
// kGridNoMemory when they cannot be had.
bool AllocReliefGrid(TReliefGrid& grid);
bool AllocInt16ReliefGrid(TReliefGrid& grid);
// Float grids: the value in every cell; int16 grids: round(value) as raw (not scaled).
void FillReliefGrid(TReliefGrid& grid, float value);
void FillInt16ReliefGrid(TReliefGrid& grid, int16_t value);
// IoErrorCode := 0 (the cancel flag of the combination), the work file's
// head, int16 cells all holes, counter := 0. The caller writes heights into
// the bottom-up grid and ends with CombineAndFreeReliefGrid.
bool NewHoleGridLikeWorkRelief(TReliefGrid& grid, int32_t& counter);
void FreeReliefGrid(TReliefGrid& grid);
inline void FreeInt16ReliefGrid(TReliefGrid& grid) { FreeReliefGrid(grid); }
inline void FreeFloatReliefGrid(TReliefGrid& grid) { FreeReliefGrid(grid); }

// ---- Loading (file order) ------------------------------------------------------------------
// By the repaired head: float rows into a float grid, else int16 rows.
void LoadReliefGrid(const std::string& name, TReliefGrid& grid);
// The head as stored (no repair; steps and z scale that are NaN, infinite or
// negative read as 0; a missing file gives FileErrorState 1102) and the
// int16 rows; a float relief is converted (LoadFloatReliefAsInt16Grid).
void LoadInt16ReliefGrid(const std::string& name, TReliefGrid& grid);
// The head as stored and the f32 rows; an empty height range is taken from
// the cells. An int16 relief comes as its heights in a float grid.
void LoadFloatReliefGrid(const std::string& name, TReliefGrid& grid);
// The repaired head and the f32 rows.
void LoadRepairedFloatReliefGrid(const std::string& name, TReliefGrid& grid);
// A float relief as int16 cells: ZScale = range / 32766 (range at least
// 0.01 mm), ZOffset at the middle, raw -16383..16383, FileKind and RowType 1.
void LoadFloatReliefAsInt16Grid(const std::string& name, TReliefGrid& grid);
// The stored head (unusable steps as 0, as above) and int16 rows through the
// checked operations (IoErrorCode).
void ReadInt16ReliefGrid(const std::string& name, TReliefGrid& grid);
bool ReliefFileHasFloatRows(const std::string& name);
int16_t CurrentFileErrorState();

// ---- Saving ----------------------------------------------------------------------------
// A new file (through a temporary file): the head with RowTable 0, then the
// rows, the last grid row first when `reverse` is set. False when nothing
// was written in place.
bool SaveReliefGrid(const TReliefGrid& grid, const std::string& name, bool reverse);
bool SaveInt16ReliefRows(const TReliefGrid& grid, const std::string& name, bool reverse);
// SaveInt16ReliefRows (rows as they lie) for a grid its caller is done
// with: the cells move into a keeping of one, and the next
// LoadInt16ReliefGrid takes them instead of reading them if it loads that
// file while the file is still as written (its identity, this process's
// writes to it included); any load ends the keeping. The grid is left empty.
bool SaveInt16ReliefRowsAndKeep(TReliefGrid& grid, const std::string& name);
bool SaveFloatReliefRows(const TReliefGrid& grid, const std::string& name, bool reverse);
inline bool SaveInt16ReliefGrid(const TReliefGrid& grid, const std::string& name, bool reverse) {
  return SaveInt16ReliefRows(grid, name, reverse);
}
// An int16 grid written as a float relief (FileKind = RowType = 10); the
// grid's head takes ZMin/ZMax of its raw range and keeps its row type.
bool SaveGridAsFloatRelief(TReliefGrid& grid, const std::string& name, bool reverse);

// ---- Conversions and access --------------------------------------------------------------
// -9999.999 mm and less: -32767; else round((mm - ZOffset) / ZScale)
// limited to -32766..32767, widening RawMin/RawMax.
void FloatRowToRaw(const float* row, int16_t* out, core::TReliefHeader& header);
// -32767: -9999.999; else ZOffset + ZScale raw, widening ZMin/ZMax.
void RawRowToFloat(const int16_t* row, float* out, core::TReliefHeader& header);
void GetGridRowMm(TReliefGrid& grid, int32_t row, float* out);
void PutGridRowMm(TReliefGrid& grid, int32_t row, const float* in);
float GridHeightAt(const TReliefGrid& grid, int32_t column, int32_t row);
void SetGridHeightAt(TReliefGrid& grid, int32_t column, int32_t row, float height);
float GridLowestHeight(const TReliefGrid& grid);
float GridHighestHeight(const TReliefGrid& grid);
void RecomputeGridRange(TReliefGrid& grid);

// ---- World and grid ----------------------------------------------------------------------
// first column, first row (from the box's top), last column, last row.
struct TCellRect {
  int32_t firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
};
TCellRect HeaderCellRectOfBox(const core::TReliefHeader& header, const core::TBox2D& box);
TCellRect GridCellRectOfBox(const TReliefGrid& grid, const core::TBox2D& box);
TCellRect FileCellRectOfBox(const std::string& name, const core::TBox2D& box);
TCellRect WorkCellRectOfBox(const core::TBox2D& box);
float SnapYToGridRow(const TReliefGrid& grid, float y);
// The bottom-up row nearest y, and its int16 cells.
int16_t* SelectGridRowAtY(TReliefGrid& grid, int32_t& row, float y);
void GridRowRangeForBox(float& top, float& bottom, const TReliefGrid& grid, const core::TBox3D& box);
void DrawGridSpanLine(const TReliefGrid& grid, int32_t firstColumn, int32_t lastColumn, int16_t screenY);

// ---- Combination ---------------------------------------------------------------------------
// Merges a bottom-up int16 grid into the work file (file row j with grid row
// Rows - 1 - j, columns up to the narrower of the two), modes:
//   0 w = g   1 max(w, g)   2 min(w, g)   3 -g   4 w + g   5 w - g
//   6 RawMax - w   7 round(w g ZScale) in -32767..32767   8 min(w, -g)
//   9..19 nothing   20 and up: grid holes become 0, then min(w, g) everywhere.
// In modes 0..19 a grid hole leaves w; sums and differences saturate to
// -32766..32767. RawMin/RawMax become the range of every cell. The new file
// replaces the work file only when complete: a confirmed Esc (asked every
// fourth row; IoErrorCode 1) leaves the work file as it was.
void CombineReliefFile(TReliefGrid& grid, int16_t mode);

// "ROSICH.TMR": the grid's head, then its rows in grid order.
void WriteGridSafetyCopy(const TReliefGrid& grid);
// With IoErrorCode 0: CombineReliefFile, and the safety copy when copyFlag
// is 0 or more; the grid is freed in every case.
void CombineAndFreeReliefGrid(TReliefGrid& grid, int32_t copyFlag, int16_t mode);

// The lowest and highest of int16 cells handed in row by row (eight at a
// time where the processor can: minmax_element goes one by one, with a
// branch for each).
struct TCellRange {
  int32_t low = INT32_MAX, high = INT32_MIN;
  void Take(const int16_t* cells, size_t n);
};

}  // namespace relief
