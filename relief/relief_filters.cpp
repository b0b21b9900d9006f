/*
 * Filters the height grid of relief files, for both int16 and float reliefs. Smoothing and median
 * load the whole grid. Doubling, spike removal and curvature limiting stream rows through a small
 * window of rows. Failures return false and leave a reason in core::FileErrorState: kCancelled
 * after Esc, or the too-large and too-small codes. Smoothing and doubling poll Esc once per row,
 * and progress is reported per row.
 */
#include "relief/relief_filters.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/checked_files.hpp"
#include "core/program_hooks.hpp"
#include "relief/new_relief.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_rows.hpp"
#include "relief/relief_stream.hpp"
#include "ui/info_lines.hpp"
#include "ui/progress_bar.hpp"

namespace relief {

namespace {

using core::kReliefHoleRaw;

// Put into core::FileErrorState when the user presses Esc between rows.
constexpr int16_t kCancelled = 1;
constexpr uint8_t kModeReliefView = 7;
// Holds the doubled relief before it is smoothed into the target.
constexpr const char* kDoubledScratch = "SRELAR1.BAK";

// ---- Smoothing kernels ----------------------------------------------------------------

// Weights by |row offset| and |column offset|; the kernels are symmetric.
struct TKernel {
  // The kernel reaches `half` cells each way from the centre: 2 for 5 × 5, 3 for 7 × 7.
  int32_t half;
  // Equals the sum of all kernel weights, so a flat area keeps its height.
  double divisor;
  // w[row offset][column offset]. Only offsets up to `half` are read.
  double w[4][4];
};

// Summed over all 25 cells: 1 + 4 × 0.7 + 4 × 0.213 + 4 × 0.487 + 8 × 0.07 + 4 × 0.007 = 7.188,
// the divisor.
constexpr TKernel kKernel5{2, 7.188, {{1, 0.7, 0.213, 0}, {0.7, 0.487, 0.07, 0}, {0.213, 0.07, 0.007, 0}, {}}};
// Summed over all 49 cells, these weights give 12.96, the divisor.
constexpr TKernel kKernel7{3,
                           12.96,
                           {{1, 0.815, 0.443, 0.123},
                            {0.815, 0.668, 0.282, 0.088},
                            {0.443, 0.282, 0.167, 0.017},
                            {0.123, 0.088, 0.017, 0}}};

// Any size other than 7 falls back to the 5 × 5 kernel.
const TKernel& KernelOfSize(uint8_t size) { return size == 7 ? kKernel7 : kKernel5; }

// Round to the nearest integer (halves to even) into the int16 range.
int16_t RoundToRaw(double v) {
  // NaN and anything at or below -32767.5 become a hole. The negated comparison is what catches
  // NaN.
  if (!(v > -32767.5)) return kReliefHoleRaw;
  if (v >= 32767) return 32767;
  // nearbyint follows the current rounding mode; under the default mode 2.5 → 2 and 3.5 → 4.
  return int16_t(std::nearbyint(v));
}

bool IsHole(int16_t v) { return v == kReliefHoleRaw; }
// Written as a negated comparison so NaN also counts as a hole.
bool IsHole(float v) { return !(v > core::kReliefHoleMm); }

// Weighted sums of one row: the symmetric row pairs first, then the columns
// of each column weight, then the symmetric column pairs. Scratch buffers
// are kept by the caller between rows.
class TRowSmoother {
 public:
  // Each scratch buffer holds half + 1 rows of `columns` doubles, one row per offset 0 .. half.
  TRowSmoother(const TKernel& kernel, int32_t columns)
      : k_(kernel), columns_(columns), pairs_(size_t(kernel.half + 1) * size_t(columns)),
        sums_(size_t(kernel.half + 1) * size_t(columns)) {}

  // rows[0 .. 2 half]: the neighbourhood's rows, the centre at rows[half].
  // out[c] for c = half .. columns - half - 1: the weighted mean.
  template <typename T>
  void Smooth(const T* const* rows, double* out) {
    const int32_t k = k_.half, n = columns_;
    // A row no wider than the kernel leaves `out` untouched.
    if (n <= 2 * k) return;
    // Pair(dr) holds the sum of the two rows dr above and dr below the centre. Because the weights
    // are symmetric, each weight is then applied once per pair.
    for (int32_t dr = 0; dr <= k; ++dr) {
      double* p = Pair(dr);
      const T* above = rows[k - dr];
      const T* below = rows[k + dr];
      if (dr == 0) {
        for (int32_t c = 0; c < n; ++c) p[c] = double(above[c]);
      } else {
        for (int32_t c = 0; c < n; ++c) p[c] = double(above[c]) + double(below[c]);
      }
    }
    // Sum(dc)[c] is the column of weights w[·][dc] applied down column c, one value per column
    // offset.
    for (int32_t dc = 0; dc <= k; ++dc) {
      double* s = Sum(dc);
      const double w0 = k_.w[0][dc];
      const double* p0 = Pair(0);
      for (int32_t c = 0; c < n; ++c) s[c] = w0 * p0[c];
      for (int32_t dr = 1; dr <= k; ++dr) {
        const double w = k_.w[dr][dc];
        const double* p = Pair(dr);
        for (int32_t c = 0; c < n; ++c) s[c] += w * p[c];
      }
    }
    const double* s0 = Sum(0);
    const double* s1 = Sum(1);
    const double* s2 = Sum(2);
    const double* s3 = Sum(k == 3 ? 3 : 2);
    const double d = k_.divisor;
    if (k == 3) {
      // Adds each column's sum at both column offsets ±dc. Example: an all-10 window gives 10 ×
      // 12.96 / 12.96 = 10.
      for (int32_t c = k; c < n - k; ++c)
        out[c] = (s0[c] + (s1[c - 1] + s1[c + 1]) + (s2[c - 2] + s2[c + 2]) + (s3[c - 3] + s3[c + 3])) / d;
    } else {
      for (int32_t c = k; c < n - k; ++c) out[c] = (s0[c] + (s1[c - 1] + s1[c + 1]) + (s2[c - 2] + s2[c + 2])) / d;
    }
  }

 private:
  double* Pair(int32_t dr) { return pairs_.data() + size_t(dr) * size_t(columns_); }
  double* Sum(int32_t dc) { return sums_.data() + size_t(dc) * size_t(columns_); }

  // Held by reference; the kernels passed in are the static constants above.
  const TKernel& k_;
  int32_t columns_;
  std::vector<double> pairs_, sums_;
};

// The smoothed cells of a grid of cells T; false (cells untouched) when
// the user cancelled. Outer rows and columns are copies.
template <typename V, typename Store>
bool SmoothCells(const TReliefGrid& grid, const V& cells, V& result, const TKernel& kernel, Store store) {
  using T = typename V::value_type;
  const int32_t rows = grid.Rows(), columns = grid.Columns(), k = kernel.half;
  // The result starts as a copy, so the outer `half` rows and columns keep their original values.
  result = cells;
  TRowSmoother smoother(kernel, columns);
  std::vector<double> out(static_cast<size_t>(columns));
  // Seven pointers cover the widest neighbourhood, 2 × 3 + 1 rows.
  std::array<const T*, 7> window{};
  ui::ProgressStart(rows);
  for (int32_t r = k; r < rows - k; ++r) {
    // The window points into the unmodified `cells`, so every output cell is computed from
    // original values, never from rows already smoothed.
    for (int32_t i = 0; i <= 2 * k; ++i) window[size_t(i)] = cells.data() + size_t(r - k + i) * size_t(columns);
    smoother.Smooth(window.data(), out.data());
    T* row = result.data() + size_t(r) * size_t(columns);
    for (int32_t c = k; c < columns - k; ++c) row[c] = store(out[size_t(c)]);
    ui::ProgressStep(r);
    // On cancel the partly filled `result` is discarded by the callers, which leave the grid
    // unchanged on false.
    if (ui::CheckEscCancel()) {
      core::FileErrorState = kCancelled;
      return false;
    }
  }
  return true;
}

bool SmallerThanKernel(const TReliefGrid& grid, const TKernel& kernel) {
  const int32_t size = 2 * kernel.half + 1;
  return grid.Rows() < size || grid.Columns() < size;
}

// ---- Resolution doubling ---------------------------------------------------------------

int16_t Mean(int16_t a, int16_t b) { return int16_t((int32_t(a) + b) / 2); }
float Mean(float a, float b) { return (a + b) / 2; }
// The argument only selects the overload, and with it the hole value of the cell type.
int16_t Hole(int16_t) { return kReliefHoleRaw; }
float Hole(float) { return core::kReliefHoleMm; }

// The mean of two cells, a hole when either is one.
template <typename T>
T MeanOrHole(T a, T b) {
  return IsHole(a) || IsHole(b) ? Hole(a) : Mean(a, b);
}

// A source row widened to twice its cells.
template <typename T>
void WidenRow(const T* source, int32_t columns, T* wide) {
  // Source cells land at odd positions, and each even position gets the mean of the left neighbour
  // and the cell itself. Example: [10, 20, 30] → [10, 10, 15, 20, 25, 30].
  for (int32_t i = 0; i < columns; ++i) {
    wide[2 * i + 1] = source[i];
    wide[2 * i] = i == 0 ? source[0] : MeanOrHole(source[i - 1], source[i]);
  }
}

// The row between two widened rows; a hole above or below is bridged by a
// diagonal pair of cells with data.
template <typename T>
void BetweenRow(const T* p, const T* c, int32_t cells, T* out) {
  // Cells with data on both sides are averaged. The first and last cells become holes when either
  // side is a hole. Inner cells try the two diagonal pairs in turn, and the second pair still
  // yields a hole when one of its cells is a hole.
  for (int32_t i = 0; i < cells; ++i) {
    if (!IsHole(p[i]) && !IsHole(c[i])) {
      out[i] = Mean(p[i], c[i]);
    } else if (i == 0 || i == cells - 1) {
      out[i] = Hole(p[i]);
    } else if (!IsHole(p[i + 1]) && !IsHole(c[i - 1])) {
      out[i] = Mean(p[i + 1], c[i - 1]);
    } else {
      out[i] = MeanOrHole(p[i - 1], c[i + 1]);
    }
  }
}

// Picks the float reader for 4-byte cells at compile time, and the int16 reader otherwise.
template <typename T>
bool ReadRowOf(TReliefRowReader& in, int32_t r, T* cells) {
  if constexpr (sizeof(T) == 4) {
    return in.FloatRow(r, cells);
  } else {
    return in.Row(r, cells);
  }
}

template <typename T>
bool DoubleRows(const std::string& source, const std::string& target, bool floats) {
  core::FileErrorState = 0;
  TReliefRowReader in;
  if (!in.Open(source, THeadRule::Repair, !floats)) return false;
  // A file whose row type differs from the requested one is refused.
  if (in.FloatRows() != floats) return false;
  core::TReliefHeader h = in.Header();
  const int32_t rows = h.Rows, columns = h.Columns;
  // The doubled size is checked against the limits before any output is written.
  if (2 * rows > core::kMaxReliefRows || 2 * columns > core::kMaxReliefColumns) {
    core::FileErrorState = kReliefTooLarge;
    return false;
  }
  h.Rows = uint16_t(2 * rows), h.Columns = uint16_t(2 * columns);
  // Halving the steps keeps the relief's size in millimetres while the cell count doubles.
  h.StepX /= 2, h.StepY /= 2;
  h.RowTable = 0;
  TReliefFileWriter out(target);
  if (!out.WriteHeader(h)) return false;
  const int32_t wide = 2 * columns;
  std::vector<T> row(static_cast<size_t>(columns)), previous(static_cast<size_t>(wide)),
      current(static_cast<size_t>(wide)), between(static_cast<size_t>(wide));
  const int64_t bytes = int64_t(wide) * int64_t(sizeof(T));
  ui::ProgressStart(rows);
  for (int32_t r = 0; r < rows; ++r) {
    if (!ReadRowOf(in, r, row.data())) return false;
    WidenRow(row.data(), columns, current.data());
    // For the first row the between-row is the mean of that row with itself, so the output begins
    // with the widened first row twice.
    if (r == 0) previous = current;
    BetweenRow(previous.data(), current.data(), wide, between.data());
    // Each source row writes two output rows, the between-row and then the widened row, giving 2 ×
    // rows in total.
    if (!out.Write(between.data(), bytes) || !out.Write(current.data(), bytes)) return false;
    // The widened row becomes `previous`. The old buffer is overwritten by the next WidenRow call.
    previous.swap(current);
    ui::ProgressStep(r);
    if (ui::CheckEscCancel()) {
      core::FileErrorState = kCancelled;
      return false;
    }
  }
  return out.Commit();
}

// ---- Spikes -----------------------------------------------------------------------------

// Differs by more than t from the mean of a and b.
bool Apart(int16_t h, int16_t a, int16_t b, double t) { return std::fabs(double(h) - (double(a) + b) / 2) > t; }

// Row `cur` filtered in place with the filtered row above and the source row below.
int32_t RemoveRowSpikes(const int16_t* up, int16_t* cur, const int16_t* down, int32_t columns, double t) {
  int32_t count = 0;
  // The first and last columns are never changed.
  for (int32_t i = 1; i < columns - 1; ++i) {
    const int16_t h = cur[i];
    // A cell is a spike only when it stands apart from the mean of all four opposite pairs: row,
    // column and both diagonals.
    if (!Apart(h, cur[i - 1], cur[i + 1], t) || !Apart(h, up[i], down[i], t) ||
        !Apart(h, up[i - 1], down[i + 1], t) || !Apart(h, up[i + 1], down[i - 1], t))
      continue;
    // The eight neighbours are summed in int32_t, so eight int16 values cannot overflow. The cell
    // is replaced by their rounded mean.
    const int32_t sum = int32_t(up[i - 1]) + up[i] + up[i + 1] + cur[i - 1] + cur[i + 1] + down[i - 1] + down[i] +
                        down[i + 1];
    cur[i] = RoundToRaw(double(sum) / 8);
    ++count;
  }
  return count;
}

// A relief streamed through a window of three rows: the first and last rows
// copied, each other row filtered in place (`filter`(head, row above as
// already written, row, row below, columns)) and written.
template <typename Filter>
bool StreamInteriorRows(const std::string& source, const std::string& target, int32_t leastRows, Filter filter) {
  core::FileErrorState = 0;
  TReliefRowReader in;
  // Reads int16 rows with the head checked. Every caller's filter works on int16 cells.
  if (!in.Open(source, THeadRule::Check, true)) return false;
  core::TReliefHeader h = in.Header();
  const int32_t rows = h.Rows, columns = h.Columns;
  // Too few rows sets kReliefTooSmall before anything is written.
  if (rows < leastRows) {
    core::FileErrorState = kReliefTooSmall;
    return false;
  }
  h.RowTable = 0;
  TReliefFileWriter out(target);
  std::vector<int16_t> up(static_cast<size_t>(columns)), cur(up), down(up);
  const int64_t bytes = int64_t(columns) * 2;
  // Row 0 is written unfiltered. Rows 0 and 1 are preloaded to form the first window.
  if (!out.WriteHeader(h) || !in.Row(0, up.data()) || !in.Row(1, cur.data()) || !out.Write(up.data(), bytes))
    return false;
  ui::ProgressStart(rows);
  for (int32_t r = 1; r < rows - 1; ++r) {
    if (!in.Row(r + 1, down.data())) return false;
    filter(h, up.data(), cur.data(), down.data(), columns);
    if (!out.Write(cur.data(), bytes)) return false;
    // The filtered row becomes `up`, so each filter sees the row above as it was written.
    up.swap(cur);
    cur.swap(down);
    ui::ProgressStep(r);
  }
  // After the loop `cur` holds the last row, which is written unfiltered.
  return out.Write(cur.data(), bytes) && out.Commit();
}

// ---- Median -----------------------------------------------------------------------------

int16_t Median3(int16_t a, int16_t b, int16_t c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// Cell i of an outer row: the median along the row (first and last cells kept).
int32_t MedianOuterRow(const int16_t* source, int16_t* row, int32_t columns) {
  int32_t count = 0;
  // Medians are read from the unchanged `source` and written to `row`; the count includes only
  // cells that change.
  for (int32_t i = 1; i < columns - 1; ++i) {
    const int16_t m = Median3(source[i - 1], source[i], source[i + 1]);
    count += m != row[i];
    row[i] = m;
  }
  return count;
}

// Each cell is compared with its horizontal median d and its vertical median e, both from
// unchanged copies. A cell equal to either is kept. Otherwise it becomes the truncated mean of d
// and e. Example: row 1, 9, 2 and column 3, 9, 4 give d = 2 and e = 4, so 9 becomes 3.
int32_t MedianInnerRow(const int16_t* up, const int16_t* source, const int16_t* down, int16_t* row, int32_t columns) {
  int32_t count = 0;
  const auto edge = [&](int32_t i) {
    const int16_t m = Median3(up[i], source[i], down[i]);
    count += m != row[i];
    row[i] = m;
  };
  for (int32_t i = 1; i < columns - 1; ++i) {
    const int16_t c = source[i];
    const int16_t d = Median3(source[i - 1], c, source[i + 1]);
    const int16_t e = Median3(up[i], c, down[i]);
    if (c == d || c == e) continue;
    const int16_t m = int16_t((int32_t(d) + e) / 2);
    count += m != c;
    row[i] = m;
  }
  // The edge columns get only the vertical median.
  edge(0);
  if (columns > 1) edge(columns - 1);
  return count;
}

// ---- Curvature --------------------------------------------------------------------------

// The cell h between a and b (s mm apart on each side) limited to the arc of
// a circle of squared radius r2 through both.
int16_t LimitTriple(int16_t a, int16_t h, int16_t b, double s, double z, double r2) {
  // A hole at any of the three cells leaves the cell as it is.
  if (IsHole(a) || IsHole(h) || IsHole(b)) return h;
  // Heights are in scaled units: ay is a's height, my the height of the chord's middle, and dy
  // half the rise from a to b.
  const double ay = z * a, my = (z * a + z * b) / 2, dy = my - ay;
  // s² + dy² is the squared half-chord. A positive d is the squared distance from the chord's
  // middle to the circle's centre.
  const double d = r2 - (s * s + dy * dy);
  if (!std::isfinite(d) || !(z != 0)) return h;  // a damaged head's scale: the cell stays
  // A chord longer than the circle's diameter leaves no arc, so the cell becomes the mean of a and
  // b.
  if (d <= 0) return RoundToRaw((double(a) + b) / 2);
  const bool up = h > my / z;
  // The centre lies on the side away from the cell, sqrt(d) from the chord's middle.
  const double length = up ? -std::sqrt(d) : std::sqrt(d);
  const double norm = std::sqrt(dy * dy + s * s);
  // The offset to the centre runs along the chord's normal. nx is its horizontal part, measured
  // from the cell's column.
  const double nx = -dy / norm * length, ny = s / norm * length;
  const double cy = my + ny;
  // The circle's half-height at the cell's column. It is clamped at 0 so rounding cannot produce a
  // NaN.
  const double m = std::sqrt(std::max(0.0, r2 - nx * nx));
  if (!std::isfinite(cy + m)) return h;
  // A cell above the chord is lowered to the circle's top; a cell below is raised to its bottom.
  // The cell is never moved past its own height.
  return up ? std::min(h, RoundToRaw((cy + m) / z)) : std::max(h, RoundToRaw((cy - m) / z));
}

}  // namespace

// ---- Smoothing ---------------------------------------------------------------------------

void SmoothReliefGrid(TReliefGrid& grid, uint8_t kernelSize) {
  core::FileErrorState = 0;
  // A float grid goes to the float version, whose result then stands for this call.
  if (grid.IsFloat()) return SmoothFloatReliefGrid(grid, kernelSize);
  const TKernel& kernel = KernelOfSize(kernelSize);
  // A grid with a mismatched cell count, or smaller than the kernel, is left unchanged with
  // FileErrorState 0. SmoothReliefFile then saves it as it was.
  if (grid.raw.size() != size_t(grid.Rows()) * size_t(grid.Columns()) || SmallerThanKernel(grid, kernel)) return;
  TRawCells result;
  if (!SmoothCells(grid, grid.raw, result, kernel, RoundToRaw)) return;
  // Start values sit at opposite extremes so the first cell sets both limits.
  int16_t low = 32767, high = -32767;
  if (!result.empty()) {
    const auto [lo, hi] = std::minmax_element(result.begin(), result.end());
    low = std::min(low, *lo), high = std::max(high, *hi);
  }
  core::TReliefHeader& h = grid.header;
  h.RawMin = low, h.RawMax = high;
  // The millimetre limits are derived from the raw limits through the head's ZScale.
  h.ZMin = float(low) * h.ZScale, h.ZMax = float(high) * h.ZScale;
  grid.raw.swap(result);
}

void SmoothFloatReliefGrid(TReliefGrid& grid, uint8_t kernelSize) {
  core::FileErrorState = 0;
  const TKernel& kernel = KernelOfSize(kernelSize);
  if (!grid.IsFloat() || grid.mm.size() != size_t(grid.Rows()) * size_t(grid.Columns()) ||
      SmallerThanKernel(grid, kernel))
    return;
  std::vector<float> result;
  if (!SmoothCells(grid, grid.mm, result, kernel, [](double v) { return float(v); })) return;
  // Start values sit at opposite extremes, so the first cell below 10000 and above -10000 sets the
  // limits.
  float low = 10000, high = -10000;
  for (float v : result) low = std::min(low, v), high = std::max(high, v);
  grid.header.ZMin = low, grid.header.ZMax = high;
  grid.mm.swap(result);
}

bool SmoothReliefFile(const std::string& source, const std::string& target, uint8_t kernelSize) {
  core::FileErrorState = 0;
  TReliefGrid grid;
  LoadInt16ReliefGrid(source, grid);
  // An empty grid is taken as a failed load.
  if (grid.raw.empty()) return false;
  SmoothReliefGrid(grid, kernelSize);
  // A cancel during smoothing sets FileErrorState, so nothing is saved.
  return core::FileErrorState == 0 && SaveInt16ReliefRows(grid, target, false);
}

bool SmoothFloatReliefFile(const std::string& source, const std::string& target, uint8_t kernelSize) {
  core::FileErrorState = 0;
  TReliefGrid grid;
  LoadFloatReliefGrid(source, grid);
  if (grid.mm.empty()) return false;
  SmoothFloatReliefGrid(grid, kernelSize);
  return core::FileErrorState == 0 && SaveFloatReliefRows(grid, target, false);
}

bool SmoothReliefWorkFile(uint8_t kernelSize, bool keepBackup) {
  // Float or int16 rows are checked before the replacement starts, and the matching smoother is
  // chosen inside.
  const bool floats = ReliefFileHasFloatRows(ReliefWorkFileName());
  const bool done = ReplaceWorkRelief(
      [&](const std::string& source, const std::string& target) {
        return floats ? SmoothFloatReliefFile(source, target, kernelSize)
                      : SmoothReliefFile(source, target, kernelSize);
      },
      keepBackup);
  // Redraws whether or not the work file was replaced.
  core::CallHook(core::Hooks.RedrawCurrentView, std::string(), kModeReliefView);
  return done;
}

// ---- Resolution doubling ----------------------------------------------------------------

bool DoubleReliefResolution(const std::string& source, const std::string& target) {
  return DoubleRows<int16_t>(source, target, false);
}

bool DoubleFloatReliefResolution(const std::string& source, const std::string& target) {
  return DoubleRows<float>(source, target, true);
}

bool DoubleAndSmoothRelief(const std::string& source, const std::string& target, uint8_t kernelSize) {
  const std::string scratch = ReliefFilePath(kDoubledScratch);
  const bool floats = ReliefFileHasFloatRows(source);
  // The doubled relief goes to a scratch file and is smoothed from there into the target.
  // Smoothing is skipped when doubling failed.
  bool done = floats ? DoubleFloatReliefResolution(source, scratch) : DoubleReliefResolution(source, scratch);
  if (done)
    done = floats ? SmoothFloatReliefFile(scratch, target, kernelSize) : SmoothReliefFile(scratch, target, kernelSize);
  // The scratch file is removed on every outcome.
  core::DeleteFileIfPresent(scratch);
  return done;
}

// ---- Spikes, median, curvature -------------------------------------------------------------

bool RemoveReliefSpikes(const std::string& source, const std::string& target, int32_t& count, float threshold) {
  // Reset first so a failed run reports no filtered cells.
  count = 0;
  return StreamInteriorRows(source, target, 5,
                            [&](const core::TReliefHeader& h, const int16_t* up, int16_t* cur, const int16_t* down,
                                int32_t n) {
                              // The millimetre threshold is turned into rounded raw units.
                              // Example: 0.1 mm with ZScale 0.01 gives 10.
                              const double t = std::nearbyint(std::fabs(double(threshold) / double(h.ZScale)));
                              count += RemoveRowSpikes(up, cur, down, n, t);
                            });
}

void MedianFilterReliefGrid(TReliefGrid& grid, int32_t& count, bool showProgress) {
  count = 0;
  const int32_t rows = grid.Rows(), columns = grid.Columns();
  // Fewer than 5 rows, a float grid or a mismatched cell count leaves the grid alone, with count
  // 0.
  if (rows < 5 || grid.IsFloat() || grid.raw.size() != size_t(rows) * size_t(columns)) return;
  // Unchanged copies of the rows above and at the row being written.
  std::vector<int16_t> up(grid.RawRow(0), grid.RawRow(0) + columns), cur(up);
  if (showProgress) ui::ProgressStart(rows);
  count += MedianOuterRow(up.data(), grid.RawRow(0), columns);
  for (int32_t r = 1; r < rows - 1; ++r) {
    std::copy_n(grid.RawRow(r), columns, cur.data());
    count += MedianInnerRow(up.data(), cur.data(), grid.RawRow(r + 1), grid.RawRow(r), columns);
    up.swap(cur);
    if (showProgress) ui::ProgressStep(r);
  }
  // The last row's outer median reads an unchanged copy of itself.
  std::copy_n(grid.RawRow(rows - 1), columns, cur.data());
  count += MedianOuterRow(cur.data(), grid.RawRow(rows - 1), columns);
}

bool MedianFilterRelief(const std::string& source, const std::string& target, int32_t& count) {
  count = 0;
  core::FileErrorState = 0;
  TReliefGrid grid;
  LoadInt16ReliefGrid(source, grid);
  if (grid.raw.empty()) return false;
  MedianFilterReliefGrid(grid, count, true);
  // The save runs even when no cell changed. There is no Esc check on this path.
  return SaveInt16ReliefRows(grid, target, false);
}

bool LimitReliefCurvature(const std::string& source, const std::string& target, float value) {
  // r is the circle's radius and r2 its square. The circle's radius is thus the square of `value`.
  const double r = double(value) * double(value), r2 = r * r;
  return StreamInteriorRows(source, target, 3, [&](const core::TReliefHeader& h, const int16_t* up, int16_t* cur,
                                                   const int16_t* down, int32_t n) {
    const double s = h.StepX, z = h.ZScale;
    // Each row is limited first against the rows above and below, then left to right, then right
    // to left. Each sweep uses neighbours already limited by the sweep before it.
    for (int32_t i = 1; i < n - 1; ++i) cur[i] = LimitTriple(up[i], cur[i], down[i], s, z, r2);
    for (int32_t i = 1; i < n - 1; ++i) cur[i] = LimitTriple(cur[i - 1], cur[i], cur[i + 1], s, z, r2);
    for (int32_t i = n - 2; i >= 1; --i) cur[i] = LimitTriple(cur[i + 1], cur[i], cur[i - 1], s, z, r2);
  });
}

// Recomputes and stores the min/max of the named relief file after its heights have changed.
void RefreshReliefMinMax(const std::string& name) { RecomputeReliefMinMax(name); }

}  // namespace relief
