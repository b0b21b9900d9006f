#include "photo/material_removal.hpp"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cmath>
#include <thread>
#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/checked_files.hpp"
#include "core/path_files.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "core/work_area.hpp"
#include "core/work_file_names.hpp"
#include "drawing/curves.hpp"
#include "drawing/plane_geometry.hpp"

namespace photo {
namespace {

using core::TPathRecord;

constexpr double kPi = 3.14159265358979323846;
constexpr int16_t kProfileArcResolution = 50;
constexpr float kArcEndTolerance = 0.01f;    // an arc record ends at the next point within this
constexpr size_t kCancelEvery = 256;         // records walked between two cancel checks
constexpr size_t kLeastSharedRecords = 4096;  // shorter walks are not worth a thread
constexpr int32_t kLeastRowsPerThread = 32;
constexpr unsigned kBandsPerThread = 3;
constexpr int32_t kLeastRowsPerBand = 16;
constexpr double kSquareStampCells = 24.0;  // stamps up to this radius (in cells) cut whole squares
constexpr int32_t kLastHeight = drawing::kProfileHeights - 1;
constexpr const char* kProfileFile = core::kPathWorkFile2;
constexpr const char* kProfileCopy = core::kProfileCopyWorkFile;

bool Finite(float v) { return std::isfinite(v); }

// Nearest, ties to even: what nearbyint gives in the default rounding mode,
// without its library call on every cell cut (plain SSE2 has no rounding
// instruction). Adding 1.5 * 2^23 leaves no bits below the units, so the
// sum rounds; exact for |v| < 2^22. The cuts round values of at most 32767;
// a v below -2^22 stays far under any cell's -32768 either way.
float RoundToNearest(float v) {
  constexpr float kShift = 12582912.0f;
  return (v + kShift) - kShift;
}

// A point the cutter can work at: finite and within the program's reach.
bool Workable(float x, float y, float z) {
  return Finite(x) && Finite(y) && Finite(z) && std::fabs(x) <= kFarthestCoordinate &&
         std::fabs(y) <= kFarthestCoordinate && std::fabs(z) <= kFarthestCoordinate;
}

// floor and ceil without the library's call (plain SSE2 has no rounding
// instruction), for the cell ranges of every row a cut touches and the rows
// of every move. Values too large for an int64_t are whole already; NaN
// stays NaN.
double FloorOf(double v) {
  if (!(std::fabs(v) < 4.0e18)) return v;
  const double t = double(int64_t(v));
  return t > v ? t - 1.0 : t;
}

double CeilOf(double v) {
  if (!(std::fabs(v) < 4.0e18)) return v;
  const double t = double(int64_t(v));
  return t < v ? t + 1.0 : t;
}

// The index range first..last of cells whose centre origin + k step lies in
// [lo, hi], clamped to 0..count-1; empty (first > last) when none.
void CellRange(double lo, double hi, double origin, double step, int32_t count, int32_t& first, int32_t& last) {
  const double a = CeilOf((lo - origin) / step), b = FloorOf((hi - origin) / step);
  first = a < 0.0 ? 0 : a > double(count) ? count : int32_t(a);
  last = b < -1.0 ? -1 : b > double(count - 1) ? count - 1 : int32_t(b);
}

// Narrows lo..hi to the x where min <= c x + k <= max (all of them or none
// when c is next to nothing).
void Keep(double c, double k, double min, double max, double& lo, double& hi) {
  if (std::fabs(c) < 1e-12) {
    if (k < min || k > max) lo = INFINITY;
    return;
  }
  double a = (min - k) / c, b = (max - k) / c;
  if (a > b) std::swap(a, b);
  lo = std::max(lo, a), hi = std::min(hi, b);
}

}  // namespace

// ---- The cutter ----------------------------------------------------------------------------

std::vector<TPathRecord> BuildToolProfile(core::TToolRecord& tool) {
  std::vector<TPathRecord> p;
  const float radius = tool.CuttingRadius, cone = tool.ConeAngle, corner = tool.CornerRadius;
  float tip = tool.TipWidth;
  if (!Finite(radius) || !Finite(cone) || !Finite(corner) || !Finite(tip)) return p;
  if (!(radius > 0.0f) || radius > kFarthestCoordinate) return p;
  if (!(cone > 0.0f) && !(tip > 0.0f) && !(corner > 0.0f)) return p;
  p.push_back(TPathRecord{11, 0.0f, 0.0f, 0.0f});
  tip = std::min(tip, radius);
  tool.TipWidth = tip;
  if (tip > 0.0f) p.push_back(TPathRecord{10, tip, 0.0f, 0.0f});
  if (p.back().x < radius && corner > 0.0f) {
    double sweep = std::max(0.0, (90.0 - cone) * kPi / 180.0);
    const double a = (double(radius) - p.back().x) / corner;
    if (a < 1.0) sweep = std::min(sweep, std::asin(std::max(a, 0.0)));
    // Clockwise from the top of a circle whose centre lies r below the point.
    const int16_t resolution = core::ArcResolution;
    core::ArcResolution = kProfileArcResolution;
    drawing::TCurvePoints arc;
    uint16_t count = 0;
    drawing::FlattenArc(arc, count, p.back().x, p.back().y, 0.0f, corner, corner, float(kPi / 2), float(-sweep));
    core::ArcResolution = resolution;
    for (uint16_t i = 0; i < count && p.size() < size_t(kMaxToolProfileRecords) - 1; ++i)
      p.push_back(TPathRecord{10, arc[i].x, arc[i].y, 0.0f});
  }
  const TPathRecord last = p.back();
  if (last.x < radius && cone > 0.0f && cone < 90.0f)
    p.push_back(TPathRecord{10, radius, float(last.y - (radius - last.x) / std::tan(cone * kPi / 180.0)), 0.0f});
  const float bottom = p.back().y;
  for (TPathRecord& r : p) r.y -= bottom;
  return p;
}

bool ToolProfileUsable(const core::TToolRecord& tool) {
  const float depth = tool.EngravingDepth, tip = tool.TipWidth, corner = tool.CornerRadius;
  return depth >= 0.0f && (tip > 0.0f || corner > 0.0f) && tool.ToolNumber != 0;
}

bool MakeCutterProfile(const std::vector<TPathRecord>& points, TCutterProfile& profile) {
  std::vector<core::TPathRecord2D> flat;
  flat.reserve(points.size());
  for (const TPathRecord& r : points) flat.push_back(core::TPathRecord2D{r.kind, r.x, r.y});
  drawing::BuildProfileTable(flat.data(), int32_t(flat.size()), profile.table, 1.0f, 1.0f);
  drawing::ProfileTableMax(profile.table, profile.top);
  float reach = -INFINITY;
  for (int k = kLastHeight; k >= 0; --k) profile.reach[size_t(k)] = reach = std::max(reach, profile.table.heights[k]);
  constexpr int kSteps = TCutterProfile::kLimitSteps;
  profile.stepsPerHeight = double(kSteps) / double(profile.top);
  for (int b = 0; b <= kSteps; ++b) {
    const float threshold = profile.stepThreshold[size_t(b)] = float(double(profile.top) * b / kSteps);
    profile.limitAtStep[size_t(b)] = int32_t(
        std::partition_point(profile.reach.begin(), profile.reach.end(), [&](float h) { return h > threshold; }) -
        profile.reach.begin());
  }
  const float length = profile.table.length, step = profile.table.step;
  // A step so small that its inverse overflows would give no index.
  profile.usable = length > 0.0f && step > 0.0f && Finite(length) && Finite(1.0f / step) && Finite(profile.top);
  return profile.usable;
}

// ---- Cutting into a grid -------------------------------------------------------------------

TDepthCutter::TDepthCutter(relief::TReliefGrid& grid, const TCutterProfile& profile)
    : grid_(grid),
      profile_(profile),
      ox_(grid.header.OriginX),
      oy_(grid.header.OriginY),
      sx_(grid.header.StepX),
      sy_(grid.header.StepY),
      invZ_(grid.header.ZScale != 0.0f ? 1.0f / grid.header.ZScale : 0.0f) {}

namespace {

// The profile indices a tool at depth z can cut with: those below the
// result (reach[k] > H - z + least cut). Between two of the profile's steps
// of threshold the search has the few indices between their counts.
int32_t CuttingLimit(const TCutterProfile& profile, float z) {
  const float threshold = profile.top - z + kLeastCut;
  const auto above = [&](float h) { return h > threshold; };
  const auto begin = profile.reach.begin();
  constexpr int kSteps = TCutterProfile::kLimitSteps;
  const double at = double(threshold) * profile.stepsPerHeight;
  if (at >= 0.0 && at < double(kSteps)) {
    // The step's own thresholds decide (the product may round across one).
    const float* steps = profile.stepThreshold.data();
    int b = int(at);
    b -= b > 0 && threshold < steps[b];
    b += b + 1 < kSteps && threshold >= steps[b + 1];
    if (steps[b] <= threshold && threshold < steps[b + 1]) {
      const int32_t from = profile.limitAtStep[size_t(b) + 1], to = profile.limitAtStep[size_t(b)];
      if (to - from > 8) return int32_t(std::partition_point(begin + from, begin + to, above) - begin);
      int32_t count = from;
      for (int32_t k = from; k < to; ++k) count += profile.reach[size_t(k)] > threshold;
      return count;
    }
  }
  return int32_t(std::partition_point(begin, profile.reach.end(), above) - begin);
}

}  // namespace

// Whether a tool at depth z cuts at all, and how far from its axis: cells
// whose profile index reaches `limit` cannot be cut, and none of them lies
// nearer than `radius`.
bool TDepthCutter::Reaches(float z, int32_t& limit, double& radius, float& invStep) const {
  if (!profile_.usable || grid_.raw.empty() || !(sx_ > 0.0) || !(sy_ > 0.0) || invZ_ == 0.0f) return false;
  limit = CuttingLimit(profile_, z);
  if (limit == 0) return false;
  invStep = 1.0f / profile_.table.step;
  // A little wider than the last index that can cut, so that no such cell
  // is missed by rounding; the cells themselves are tested by index.
  radius = std::min(double(profile_.table.length), double(limit) * profile_.table.step) * (1.0 + 1e-5) + 1e-6;
  return true;
}

void TDepthCutter::LimitRows(int32_t first, int32_t last) {
  rowFirst_ = first, rowLast_ = last;
  // A row beyond on either side and the longest reach of the profile: what
  // lies outside is passed over without a look at the profile.
  const double reach = double(profile_.table.length) * 1.001 + 1e-3;
  yLow_ = oy_ + double(first - 1) * sy_ - reach;
  yHigh_ = oy_ + double(last + 1) * sy_ + reach;
}

void TDepthCutter::RowRange(double lo, double hi, int32_t& first, int32_t& last) const {
  CellRange(lo, hi, oy_, sy_, grid_.Rows(), first, last);
  first = std::max(first, rowFirst_), last = std::min(last, rowLast_);
}

namespace {

// A cut of g into a cell: kept when it is deeper than the cell's.
[[gnu::always_inline]] inline void CutCellBy(int16_t& cell, float g, float invZ) {
  if (!(g > kLeastCut)) return;
  const float raw = RoundToNearest(std::min(g * invZ, 32767.0f));
  if (raw > float(cell)) cell = int16_t(raw);
}

// What the rows of one stamp share.
struct TStamp {
  const float* heights;  // the profile's
  int16_t* cells;        // the grid's, row by row
  int32_t columns;
  int32_t firstRow, lastRow;
  bool square;           // every row takes the columns first..last
  int32_t first, last;
  double ox, oy, sx, sy;  // the grid's origin and steps
  double x, y, radius;
  float invStep, lift, invZ;  // the cut of a cell at index k is heights[k] - lift
  int32_t limit;              // indices from here on cannot cut
};

// A row of a stamp: its cells first..last, the square of its distance
// across and the distance along to its first cell, as floats. Inlined into
// each width's loop, so that every width computes the same doubles.
struct TStampRow {
  int16_t* cells;
  int32_t first, last;
  float dy2, dx0;
};

[[gnu::always_inline]] inline TStampRow StampRowAt(const TStamp& s, int32_t row) {
  TStampRow r{s.cells + size_t(row) * size_t(s.columns), s.first, s.last, 0.0f, 0.0f};
  const double dy = s.oy + double(row) * s.sy - s.y;
  if (!s.square) {
    const double half = std::sqrt(std::max(0.0, s.radius * s.radius - dy * dy));
    CellRange(s.x - half, s.x + half, s.ox, s.sx, s.columns, r.first, r.last);
  }
  r.dy2 = float(dy * dy);
  r.dx0 = float(s.ox + double(r.first) * s.sx - s.x);
  return r;
}

// The cells from..last of a row one by one.
[[gnu::always_inline]] inline void StampRowSingly(const TStamp& s, const TStampRow& r, int32_t from) {
  const float sx = float(s.sx);
  for (int32_t j = from; j <= r.last; ++j) {
    const float dx = r.dx0 + float(j - r.first) * sx;
    // Compared as a float first: an index too large for an integer, or
    // not a number, cuts nothing.
    const float u = std::sqrt(dx * dx + r.dy2) * s.invStep;
    if (!(u < float(s.limit))) continue;
    CutCellBy(r.cells[j], s.heights[int32_t(u)] - s.lift, s.invZ);
  }
}

void StampSingly(const TStamp& s) {
  for (int32_t row = s.firstRow; row <= s.lastRow; ++row) {
    const TStampRow r = StampRowAt(s, row);
    StampRowSingly(s, r, r.first);
  }
}

#if defined(__SSE2__)
// Four cells at a time. A last group of fewer than four cells leaves the
// cells past `last` as they are: they lie in the same row, which no other
// cutter touches; at the row's end the single steps take the rest. Every
// lane computes the floats of the single step in its order (no fused
// operations), so the grid is the same to the bit.
void StampInFours(const TStamp& s) {
  const __m128 vsx = _mm_set1_ps(float(s.sx)), vinv = _mm_set1_ps(s.invStep), vlimit = _mm_set1_ps(float(s.limit));
  const __m128 vlift = _mm_set1_ps(s.lift), vleast = _mm_set1_ps(kLeastCut), vinvZ = _mm_set1_ps(s.invZ);
  const __m128 vtop = _mm_set1_ps(32767.0f), vshift = _mm_set1_ps(12582912.0f);
  const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3), four = _mm_set1_epi32(4);
  const float* heights = s.heights;
  for (int32_t row = s.firstRow; row <= s.lastRow; ++row) {
    const TStampRow r = StampRowAt(s, row);
    const int32_t last = r.last;
    const __m128 vdx0 = _mm_set1_ps(r.dx0), vdy2 = _mm_set1_ps(r.dy2);
    __m128i at = lanes;
    int32_t j = r.first;
    for (; j <= last; j += 4, at = _mm_add_epi32(at, four)) {
      __m128 inside = _mm_castsi128_ps(_mm_cmpeq_epi32(lanes, lanes));
      if (j + 3 > last) {
        if (j + 3 >= s.columns) break;
        inside = _mm_castsi128_ps(_mm_cmplt_epi32(lanes, _mm_set1_epi32(last - j + 1)));
      }
      const __m128 dx = _mm_add_ps(vdx0, _mm_mul_ps(_mm_cvtepi32_ps(at), vsx));
      const __m128 u = _mm_mul_ps(_mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), vdy2)), vinv);
      const __m128 reach = _mm_and_ps(inside, _mm_cmplt_ps(u, vlimit));  // false for NaN as the single test
      if (_mm_movemask_ps(reach) == 0) continue;
      alignas(16) int32_t k[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(k), _mm_cvttps_epi32(_mm_and_ps(u, reach)));
      const __m128 h = _mm_setr_ps(heights[k[0]], heights[k[1]], heights[k[2]], heights[k[3]]);
      const __m128 g = _mm_sub_ps(h, vlift);
      const __m128 cuts = _mm_and_ps(reach, _mm_cmpgt_ps(g, vleast));
      if (_mm_movemask_ps(cuts) == 0) continue;
      // min(g / z step, 32767) with the single step's NaN (minps gives its
      // second operand then), rounded to the nearest whole, ties to even.
      const __m128 raw = _mm_sub_ps(_mm_add_ps(_mm_min_ps(vtop, _mm_mul_ps(g, vinvZ)), vshift), vshift);
      int16_t* p = r.cells + j;
      const __m128i old16 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
      const __m128i old32 = _mm_srai_epi32(_mm_unpacklo_epi16(old16, old16), 16);
      const __m128 deeper = _mm_and_ps(cuts, _mm_cmpgt_ps(raw, _mm_cvtepi32_ps(old32)));
      const __m128i take = _mm_castps_si128(deeper);
      // Deeper lanes hold whole numbers in -32767..32767: packing keeps them.
      const __m128i mixed = _mm_or_si128(_mm_and_si128(take, _mm_cvttps_epi32(_mm_and_ps(raw, deeper))),
                                         _mm_andnot_si128(take, old32));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packs_epi32(mixed, mixed));
    }
    StampRowSingly(s, r, j);
  }
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// Eight cells at a time, the same operations as the four; a last group of
// fewer than eight cells leaves the cells past `last` as they are (as the
// four do), and the single steps take a group that would pass the row's end.
[[gnu::target("avx2")]] void StampIn8(const TStamp& s) {
  const __m256 vsx = _mm256_set1_ps(float(s.sx)), vinv = _mm256_set1_ps(s.invStep);
  const __m256 vlimit = _mm256_set1_ps(float(s.limit)), vlift = _mm256_set1_ps(s.lift);
  const __m256 vleast = _mm256_set1_ps(kLeastCut), vinvZ = _mm256_set1_ps(s.invZ);
  const __m256 vtop = _mm256_set1_ps(32767.0f), vshift = _mm256_set1_ps(12582912.0f);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const float* heights = s.heights;
  for (int32_t row = s.firstRow; row <= s.lastRow; ++row) {
    const TStampRow r = StampRowAt(s, row);
    const __m256 vdx0 = _mm256_set1_ps(r.dx0), vdy2 = _mm256_set1_ps(r.dy2);
    int32_t j = r.first;
    for (; j <= r.last; j += 8) {
      __m256 inside = _mm256_castsi256_ps(_mm256_cmpeq_epi32(lanes, lanes));
      if (j + 7 > r.last) {
        if (j + 7 >= s.columns) break;
        inside = _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(r.last - j + 1), lanes));
      }
      const __m256i at = _mm256_add_epi32(_mm256_set1_epi32(j - r.first), lanes);
      const __m256 dx = _mm256_add_ps(vdx0, _mm256_mul_ps(_mm256_cvtepi32_ps(at), vsx));
      const __m256 u = _mm256_mul_ps(_mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), vdy2)), vinv);
      const __m256 reach = _mm256_and_ps(inside, _mm256_cmp_ps(u, vlimit, _CMP_LT_OS));
      if (_mm256_movemask_ps(reach) == 0) continue;
      const __m256i k = _mm256_cvttps_epi32(_mm256_and_ps(u, reach));
      const __m256 h = _mm256_mask_i32gather_ps(_mm256_setzero_ps(), heights, k, reach, 4);
      const __m256 g = _mm256_sub_ps(h, vlift);
      const __m256 cuts = _mm256_and_ps(reach, _mm256_cmp_ps(g, vleast, _CMP_GT_OS));
      if (_mm256_movemask_ps(cuts) == 0) continue;
      const __m256 raw = _mm256_sub_ps(_mm256_add_ps(_mm256_min_ps(vtop, _mm256_mul_ps(g, vinvZ)), vshift), vshift);
      int16_t* p = r.cells + j;
      const __m256i old = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
      const __m256 deeper = _mm256_and_ps(cuts, _mm256_cmp_ps(raw, _mm256_cvtepi32_ps(old), _CMP_GT_OS));
      // Deeper lanes hold whole numbers in -32767..32767: packing keeps them.
      const __m256i mixed =
          _mm256_blendv_epi8(old, _mm256_cvttps_epi32(_mm256_and_ps(raw, deeper)), _mm256_castps_si256(deeper));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                       _mm_packs_epi32(_mm256_castsi256_si128(mixed), _mm256_extracti128_si256(mixed, 1)));
    }
    StampRowSingly(s, r, j);
  }
}

#define HOLVANE_STAMP_IN_16 1
#if !defined(__clang__)
// GCC 12's AVX-512 intrinsics start their results from a value it calls
// undefined on purpose, and then warn of it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Sixteen cells at a time, the same operations as the four; the lanes past
// a row's end are masked off, so that no cell beyond it is read or written.
[[gnu::target("avx512f,avx512bw,avx512vl")]] void StampIn16(const TStamp& s) {
  const __m512 vsx = _mm512_set1_ps(float(s.sx)), vinv = _mm512_set1_ps(s.invStep);
  const __m512 vlimit = _mm512_set1_ps(float(s.limit)), vlift = _mm512_set1_ps(s.lift);
  const __m512 vleast = _mm512_set1_ps(kLeastCut), vinvZ = _mm512_set1_ps(s.invZ);
  const __m512 vtop = _mm512_set1_ps(32767.0f), vshift = _mm512_set1_ps(12582912.0f);
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const float* heights = s.heights;
  for (int32_t row = s.firstRow; row <= s.lastRow; ++row) {
    const TStampRow r = StampRowAt(s, row);
    const __m512 vdx0 = _mm512_set1_ps(r.dx0), vdy2 = _mm512_set1_ps(r.dy2);
    for (int32_t j = r.first; j <= r.last; j += 16) {
      const int32_t left = r.last - j + 1;
      const __mmask16 inside = left >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << left) - 1u);
      const __m512i at = _mm512_add_epi32(_mm512_set1_epi32(j - r.first), lanes);
      const __m512 dx = _mm512_add_ps(vdx0, _mm512_mul_ps(_mm512_cvtepi32_ps(at), vsx));
      const __m512 u = _mm512_mul_ps(_mm512_sqrt_ps(_mm512_add_ps(_mm512_mul_ps(dx, dx), vdy2)), vinv);
      const __mmask16 reach = _mm512_mask_cmp_ps_mask(inside, u, vlimit, _CMP_LT_OS);
      if (reach == 0) continue;
      const __m512 h = _mm512_mask_i32gather_ps(_mm512_setzero_ps(), reach, _mm512_cvttps_epi32(u), heights, 4);
      const __m512 g = _mm512_sub_ps(h, vlift);
      const __mmask16 cuts = _mm512_mask_cmp_ps_mask(reach, g, vleast, _CMP_GT_OS);
      if (cuts == 0) continue;
      const __m512 raw = _mm512_sub_ps(_mm512_add_ps(_mm512_min_ps(vtop, _mm512_mul_ps(g, vinvZ)), vshift), vshift);
      int16_t* p = r.cells + j;
      const __m512i old = _mm512_cvtepi16_epi32(_mm256_maskz_loadu_epi16(inside, p));
      const __mmask16 deeper = _mm512_mask_cmp_ps_mask(cuts, raw, _mm512_cvtepi32_ps(old), _CMP_GT_OS);
      _mm256_mask_storeu_epi16(p, deeper, _mm512_cvtepi32_epi16(_mm512_cvttps_epi32(raw)));
    }
  }
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

}  // namespace

int WidestStampCells() {
#if defined(HOLVANE_STAMP_IN_16)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl"))
    return 16;
  if (__builtin_cpu_supports("avx2")) return 8;
#endif
#if defined(__SSE2__)
  return 4;
#else
  return 1;
#endif
}

int StampCellsAtOnce = WidestStampCells();

namespace {
const int gWidestStampCells = StampCellsAtOnce;
}  // namespace

void TDepthCutter::CutCell(int16_t& cell, float g) const { CutCellBy(cell, g, invZ_); }

void TDepthCutter::StampToolAt(float x, float y, float z) {
  int32_t limit = 0;
  double radius = 0.0;
  float invStep = 0.0f;
  if (y < yLow_ || y > yHigh_ || !Workable(x, y, z) || !Reaches(z, limit, radius, invStep)) return;
  TStamp s{};
  s.heights = profile_.table.heights;
  s.cells = grid_.raw.data();
  s.columns = grid_.Columns();
  s.ox = ox_, s.oy = oy_, s.sx = sx_, s.sy = sy_;
  s.x = x, s.y = y, s.radius = radius;
  s.invStep = invStep, s.lift = profile_.top - z, s.invZ = invZ_, s.limit = limit;  // the cut is P(d) - lift
  RowRange(y - radius, y + radius, s.firstRow, s.lastRow);
  // A stamp of a few cells across takes the columns of the square around
  // its disc in every row: the cells are tested by index anyway, and the
  // disc's ends of each row cost more than its corners. A larger one takes
  // each row's own.
  s.square = radius <= kSquareStampCells * sx_;
  s.first = 0, s.last = -1;
  if (s.square) CellRange(x - radius, x + radius, ox_, sx_, s.columns, s.first, s.last);
  const int width = std::min(StampCellsAtOnce, gWidestStampCells);
#if defined(HOLVANE_STAMP_IN_16)
  if (width >= 16) return StampIn16(s);
  if (width >= 8) return StampIn8(s);
#endif
#if defined(__SSE2__)
  if (width >= 4) return StampInFours(s);
#endif
  StampSingly(s);
}

// The band of a move along a row of the grid: every cell of the run lies
// the row's own distance d across the move, so the profile is read once;
// the cut differs only by the depth along the move, and not at all when
// the move keeps one depth. The same floats as cell by cell (SweepSegment).
void TDepthCutter::CutAlongRow(int16_t* cells, int32_t first, int32_t last, float d, int32_t limit,
                               float invStep, double az, double dz, double ux, double sc, double length,
                               double invLength) const {
  if (d > profile_.table.length) return;
  const float* heights = profile_.table.heights;
  const float u = std::min(d * invStep, float(kLastHeight));
  const int32_t i = std::min(int32_t(u), kLastHeight - 1);
  if (i >= limit) return;
  const float p = heights[i] + (u - float(i)) * (heights[i + 1] - heights[i]);
  if (dz != 0.0) {
    for (int32_t j = first; j <= last; ++j) {
      const double s = std::clamp((ox_ + double(j) * sx_) * ux + sc, 0.0, length);
      CutCell(cells[j], p - (profile_.top - float(az + dz * (s * invLength))));
    }
    return;
  }
  // One depth: az + 0 (s / length) is az itself.
  const float g = p - (profile_.top - float(az));
  if (!(g > kLeastCut)) return;
  const float raw = RoundToNearest(std::min(g * invZ_, 32767.0f));
  if (!(raw >= -32768.0f)) return;  // deeper than no cell
  // raw and every cell are whole numbers: raw > cell as floats is v > cell.
  const int16_t v = int16_t(raw);
  for (int32_t j = first; j <= last; ++j) cells[j] = std::max(cells[j], v);
}

// The band of a move along a row of the grid (uy 0): s = x ux + sc with
// sc = -ax ux plus (y - ay) 0, a signed zero that leaves sc as it is, so
// every row has the run of cells of the first; the distance across is the
// row's own. The same floats as the rows of SweepSegment.
void TDepthCutter::SweepAlongRows(int32_t firstRow, int32_t lastRow, double ax, double ay, double az, double dz,
                                  double ux, double length, double invLength, double width, int32_t limit,
                                  float invStep) {
  if (firstRow > lastRow) return;
  const double sc = -ax * ux + (oy_ + double(firstRow) * sy_ - ay) * 0.0;
  double lo = -INFINITY, hi = INFINITY;
  Keep(ux, sc, 0.0, length, lo, hi);
  if (!(lo <= hi)) return;
  int32_t first = 0, last = -1;
  CellRange(lo, hi, ox_, sx_, grid_.Columns(), first, last);
  if (first > last) return;
  for (int32_t row = firstRow; row <= lastRow; ++row) {
    const double qc = ax * 0.0 + (oy_ + double(row) * sy_ - ay) * ux;
    if (qc < -width || qc > width) continue;
    CutAlongRow(grid_.RawRow(row), first, last, float(std::fabs(qc)), limit, invStep, az, dz, ux, sc, length,
                invLength);
  }
}

bool TDepthCutter::StampsAtStart(const TPathRecord& from, const TPathRecord& to) const {
  const float ax = from.x, ay = from.y, bx = to.x, by = to.y;
  const double half = sx_ / 2.0;
  return std::fabs(double(bx) - ax) <= half && std::fabs(double(by) - ay) <= half;
}

void TDepthCutter::SweepSegment(const TPathRecord& from, const TPathRecord& to, bool endStamp) {
  const float ax = from.x, ay = from.y, az = from.z, bx = to.x, by = to.y, bz = to.z;
  if ((ay < yLow_ && by < yLow_) || (ay > yHigh_ && by > yHigh_)) return;
  if (!Workable(ax, ay, az) || !Workable(bx, by, bz)) return;
  if (StampsAtStart(from, to)) {
    StampToolAt(ax, ay, std::max(az, bz));
    return;
  }
  int32_t limit = 0;
  double width = 0.0;
  float invStep = 0.0f;
  if (Reaches(std::max(az, bz), limit, width, invStep)) {
    const double dx = double(bx) - ax, dy = double(by) - ay, length = std::hypot(dx, dy);
    const double ux = dx / length, uy = dy / length;  // along the move; the normal is (-uy, ux)
    const double invLength = 1.0 / length, dz = double(bz) - az;
    const float* heights = profile_.table.heights;
    const float lengthD = profile_.table.length;
    const int32_t columns = grid_.Columns();
    const double ys[4] = {ay - ux * width, ay + ux * width, by - ux * width, by + ux * width};
    int32_t firstRow = 0, lastRow = -1;
    RowRange(*std::min_element(ys, ys + 4), *std::max_element(ys, ys + 4), firstRow, lastRow);
    if (uy == 0.0) {
      SweepAlongRows(firstRow, lastRow, ax, ay, az, dz, ux, length, invLength, width, limit, invStep);
      firstRow = lastRow + 1;
    }
    for (int32_t row = firstRow; row <= lastRow; ++row) {
      // Along the row x runs freely: s = x ux + sc (along), q = -x uy + qc
      // (across); the cells of the band have 0 <= s <= length, |q| <= width.
      const double y = oy_ + double(row) * sy_;
      const double sc = -ax * ux + (y - ay) * uy, qc = ax * uy + (y - ay) * ux;
      double lo = -INFINITY, hi = INFINITY;
      Keep(ux, sc, 0.0, length, lo, hi);
      Keep(-uy, qc, -width, width, lo, hi);
      if (!(lo <= hi)) continue;
      int32_t first = 0, last = -1;
      CellRange(lo, hi, ox_, sx_, columns, first, last);
      int16_t* cells = grid_.RawRow(row);
      for (int32_t j = first; j <= last; ++j) {
        const double x = ox_ + double(j) * sx_;
        const double s = std::clamp(x * ux + sc, 0.0, length), q = -x * uy + qc;
        const float d = float(std::fabs(q));
        if (d > lengthD) continue;  // only where rounding widened the band
        const float u = std::min(d * invStep, float(kLastHeight));  // d and invStep are finite: no NaN
        const int32_t i = std::min(int32_t(u), kLastHeight - 1);
        if (i >= limit) continue;
        const float p = heights[i] + (u - float(i)) * (heights[i + 1] - heights[i]);
        CutCell(cells[j], p - (profile_.top - float(az + dz * (s * invLength))));
      }
    }
  }
  if (endStamp) StampToolAt(bx, by, bz);
}

namespace {

// A record as the walk takes it: a line point (10) a feed at depth 0, a
// move (11) at depth 0.
TPathRecord AsWalked(const TPathRecord& in) {
  TPathRecord r = in;
  if (r.kind == 10) r.kind = 12, r.z = 0.0f;
  if (r.kind == 11) r.z = 0.0f;
  return r;
}

bool IsWalkPoint(uint8_t kind) { return kind == 11 || kind == 12 || kind == 13 || kind == 27; }

// The point the walk holds when it comes to record `first`.
bool PointBefore(const TPathRecord* records, size_t first, TPathRecord& previous) {
  for (size_t k = first; k-- > 0;) {
    const TPathRecord r = AsWalked(records[k]);
    if (!IsWalkPoint(r.kind)) continue;
    previous = r;
    return true;
  }
  return false;
}

// Whether the stamp at the end of the move to records[n] is cut again at
// least as deep by the record after it, a feed within half a cell from
// there: that one stamps the tool at the very same point, at the deeper of
// its two depths. Short moves crowd a detailed picture's rows, and most of
// their stamps would be cut twice.
bool EndStampRepeated(const TDepthCutter& cutter, const TPathRecord* records, size_t n, size_t count) {
  if (n + 1 >= count) return false;
  const TPathRecord next = AsWalked(records[n + 1]);
  return next.kind == 12 && Workable(next.x, next.y, next.z) && cutter.StampsAtStart(records[n], next);
}

// Records first..end-1 of the walk, from the point it holds. The walk may
// look at the record after `end` (up to `count`): a cutter that walks the
// block of that record starts it from the point before it.
void WalkRecords(TDepthCutter& cutter, const TPathRecord* records, size_t first, size_t end, size_t count,
                 TPathRecord& previous, bool& havePrevious) {
  for (size_t n = first; n < end; ++n) {
    const TPathRecord r = AsWalked(records[n]);
    if (r.kind == 12 && havePrevious) {
      if (previous.kind == 11 && !drawing::PointsCoincide(previous, r)) cutter.StampToolAt(previous.x, previous.y, previous.z);
      cutter.SweepSegment(previous, r, !EndStampRepeated(cutter, records, n, count));
    }
    if (IsWalkPoint(r.kind)) previous = r, havePrevious = true;
  }
}

// The heights (y) that the moves of a block of the walk's records reach,
// the point before the block included; a point without a number reaches
// everywhere. Empty (low > high) when the block cuts nothing.
struct TBlockSpan {
  float low = INFINITY, high = -INFINITY;
};

void MeasureBlocks(const TPathRecord* records, size_t count, size_t firstBlock, size_t endBlock,
                   std::vector<TBlockSpan>& spans) {
  for (size_t b = firstBlock; b < endBlock; ++b) {
    TBlockSpan span;
    const auto take = [&](float y) {
      if (std::isnan(y)) span.low = -INFINITY, span.high = INFINITY;
      else span.low = std::min(span.low, y), span.high = std::max(span.high, y);
    };
    TPathRecord before{};
    if (PointBefore(records, b * kCancelEvery, before)) take(before.y);
    for (size_t k = b * kCancelEvery, end = std::min(count, k + kCancelEvery); k < end; ++k)
      if (IsWalkPoint(AsWalked(records[k]).kind)) take(records[k].y);
    spans[b] = span;
  }
}

}  // namespace

bool SimulatePathRecords(TDepthCutter& cutter, const TPathRecord* records, size_t count,
                         const TCancelCheck& cancel) {
  bool havePrevious = false;
  TPathRecord previous{};
  for (size_t first = 0; first < count; first += kCancelEvery) {
    WalkRecords(cutter, records, first, std::min(count, first + kCancelEvery), count, previous, havePrevious);
    if (first + kCancelEvery <= count && cancel && cancel()) return false;
  }
  return true;
}

namespace {

// How far from its axis a tool at depth z cuts.
double ReachAtDepth(const TCutterProfile& profile, float z) {
  return std::min(double(profile.table.length), double(CuttingLimit(profile, z)) * profile.table.step);
}

// The reach of the cut by depth, from a table over the path's depths: each
// level holds the reach at its deep end.
class TReachByDepth {
 public:
  TReachByDepth(const TCutterProfile& profile, const TPathRecord* records, size_t count) {
    // The depths of every 16th record: the table is for an estimate, and
    // a depth beyond it takes its deepest level.
    float lo = 0.0f, hi = 0.0f;  // moves of kind 10 cut at depth 0
    for (size_t k = 0; k < count; k += 16) {
      const float z = records[k].z;
      if (records[k].kind == 12 && std::isfinite(z)) lo = std::min(lo, z), hi = std::max(hi, z);
    }
    lo_ = lo;
    scale_ = hi > lo ? double(kLevels) / (double(hi) - lo) : 0.0;
    for (int i = 0; i <= kLevels; ++i)
      reach_[size_t(i)] = ReachAtDepth(profile, scale_ > 0.0 ? float(lo + i / scale_) : hi);
  }
  // The level above the depth's (or the deepest): no rounding to call for.
  double operator()(float z) const {
    const double at = (double(z) - lo_) * scale_;
    if (!(at > 0.0)) return reach_[0];  // the shallowest level, or a depth that is no number
    return reach_[at >= double(kLevels - 1) ? size_t(kLevels) : size_t(at) + 1];
  }

 private:
  static constexpr int kLevels = 256;
  float lo_;
  double scale_;
  std::array<double, kLevels + 1> reach_{};
};

// Whether the grid and the cutter give the rows' work a measure.
bool WorkMeasurable(const relief::TReliefGrid& grid, const TCutterProfile& profile) {
  const double longest = double(profile.table.length);
  return grid.Rows() > 0 && grid.header.StepX > 0.0f && grid.header.StepY > 0.0f && std::isfinite(longest) &&
         longest >= 0.0;
}

// The work of each row of the grid as differences (+w at a move's first
// row, -w behind its last; rows + 1 entries): a move counts the cells its
// cut crosses, at the depth of its deeper end, in every row it reaches.
// Records first..end-1 are added to `work`, each from the point before it.
void AddRowWork(const relief::TReliefGrid& grid, const TReachByDepth& reachAt, const TPathRecord* records,
                size_t first, size_t end, std::vector<double>& work) {
  const int32_t rows = grid.Rows();
  const double oy = grid.header.OriginY, sx = grid.header.StepX, sy = grid.header.StepY;
  const double invX = 1.0 / sx, invY = 1.0 / sy;
  const double top = double(rows - 1);
  TPathRecord previous{};
  bool havePrevious = PointBefore(records, first, previous);
  for (size_t k = first; k < end; ++k) {
    const TPathRecord r = AsWalked(records[k]);
    // Copied out of the packed records (no reference to their fields).
    const float px = previous.x, py = previous.y, pz = previous.z, bx = r.x, by = r.y, bz = r.z;
    if (r.kind == 12 && havePrevious) {
      const double reach = reachAt(std::max(pz, bz));
      // Rows as numbers first: a move beyond the grid (or without a
      // number) reaches none of them. Truncated rather than rounded out
      // and in (branches the processor cannot foresee): an estimate may
      // take a row more.
      const double lo = (std::min(py, by) - reach - oy) * invY;
      const double hi = (std::max(py, by) + reach - oy) * invY;
      if (lo <= top && hi >= 0.0) {
        const double w = std::min(std::fabs(double(bx) - px) * invX, 1e6) + 2.0 * reach * invX + 1.0;
        work[size_t(std::max(lo, 0.0))] += w;
        work[size_t(std::min(hi, top)) + 1] -= w;
      }
    }
    if (IsWalkPoint(r.kind)) previous = r, havePrevious = true;
  }
}

// The first row of each of n bands (and the row count behind the last),
// from the row work's differences counted in parts (none: bands of equal
// rows): bands of about equal work rather than equal rows, as the cuts of a
// picture crowd into its dark parts. Each cell is cut by one band alone and
// keeps the deepest cut, so the grid does not depend on where the bands
// part. `work` has a place for each row.
void BandBoundsFromWork(int32_t rows, const std::vector<std::vector<double>>& parts, unsigned n,
                        std::vector<double>& work, std::vector<int32_t>& bounds) {
  for (unsigned b = 0; b <= n; ++b) bounds[b] = int32_t(int64_t(rows) * b / n);
  if (parts.empty()) return;
  double running = 0.0, total = 0.0;
  for (int32_t row = 0; row < rows; ++row) {
    for (const std::vector<double>& part : parts) running += part[size_t(row)];
    work[size_t(row)] = running;
    total += running;
  }
  if (!(total > 0.0) || !std::isfinite(total)) return;
  // Band b starts at the first row where the work before it reaches b/n
  // of the whole; every band keeps at least one row.
  double done = 0.0;
  unsigned band = 1;
  for (int32_t row = 0; row < rows && band < n; ++row) {
    while (band < n && done >= total * band / n) bounds[band++] = row;
    done += work[size_t(row)];
  }
  while (band < n) bounds[band++] = rows;
  for (unsigned b = 1; b < n; ++b) bounds[b] = std::max(bounds[b], bounds[b - 1] + 1);
  for (unsigned b = n - 1; b >= 1; --b) bounds[b] = std::min(bounds[b], bounds[b + 1] - 1);
}

// The walk of the blocks whose moves reach the cutter's rows; the cancel
// check after every block, walked or passed over.
bool WalkReachingBlocks(TDepthCutter& cutter, const TPathRecord* records, size_t count,
                        const std::vector<TBlockSpan>& spans, const TCancelCheck& check) {
  bool havePrevious = false, inStep = true;  // inStep: `previous` is the walk's at this block
  TPathRecord previous{};
  for (size_t b = 0, first = 0; first < count; ++b, first += kCancelEvery) {
    if (cutter.MayCut(spans[b].low, spans[b].high)) {
      if (!inStep) havePrevious = PointBefore(records, first, previous);
      WalkRecords(cutter, records, first, std::min(count, first + kCancelEvery), count, previous, havePrevious);
      inStep = true;
    } else {
      inStep = false;
    }
    if (first + kCancelEvery <= count && check && check()) return false;
  }
  return true;
}

}  // namespace

bool SimulatePathRecordsShared(relief::TReliefGrid& grid, const TCutterProfile& profile, const TPathRecord* records,
                               size_t count, const TCancelCheck& cancel, unsigned threads) {
  const int32_t rows = grid.Rows();
  static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  unsigned n = threads != 0 ? threads : cores;
  n = std::min({n, kMostRemovalThreads, unsigned(std::max(1, rows / kLeastRowsPerThread))});
  if (count < kLeastSharedRecords) n = 1;
  if (n == 1) {
    TDepthCutter cutter(grid, profile);
    return SimulatePathRecords(cutter, records, count, cancel);
  }
  // Each thread counts the work of a slice of the records and measures
  // the heights its blocks reach; the last to finish parts the rows into
  // bands of even work by it, a few for each thread, and the threads then
  // take the bands one after another (a thread may run slower than its
  // estimate), each walking only the blocks that reach its rows.
  // Everything the threads fill is made here, before them.
  const bool measurable = WorkMeasurable(grid, profile);
  const TReachByDepth reachAt(profile, records, count);
  const unsigned bands = std::min(n * kBandsPerThread, unsigned(std::max(1, rows / kLeastRowsPerBand)));
  const size_t blocks = (count + kCancelEvery - 1) / kCancelEvery;
  std::vector<std::vector<double>> parts(measurable ? n : 0, std::vector<double>(size_t(rows) + 1, 0.0));
  std::vector<double> rowWork(static_cast<size_t>(rows));
  std::vector<int32_t> bounds(bands + 1);
  std::vector<TBlockSpan> spans(blocks);
  std::barrier parted(ptrdiff_t(n), [&]() noexcept { BandBoundsFromWork(rows, parts, bands, rowWork, bounds); });
  // The calling thread, which asks the cancel check, takes the first band:
  // it always walks while the helpers do.
  std::atomic<unsigned> nextBand{1};
  std::atomic<bool> stop{false};
  const auto walk = [&](unsigned thread, const TCancelCheck& check) {
    if (measurable) AddRowWork(grid, reachAt, records, count * thread / n, count * (thread + 1) / n, parts[thread]);
    MeasureBlocks(records, count, blocks * thread / n, blocks * (thread + 1) / n, spans);
    parted.arrive_and_wait();
    for (unsigned band = thread == 0 ? 0 : nextBand++; !stop.load(std::memory_order_relaxed) && band < bands;
         band = nextBand++) {
      TDepthCutter cutter(grid, profile);
      cutter.LimitRows(bounds[band], bounds[band + 1] - 1);
      if (!WalkReachingBlocks(cutter, records, count, spans, check)) stop = true;
    }
  };
  const TCancelCheck stopped = [&] { return stop.load(std::memory_order_relaxed); };
  const TCancelCheck asked = [&] {
    if (!stop.load(std::memory_order_relaxed) && cancel && cancel()) stop = true;
    return stop.load(std::memory_order_relaxed);
  };
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(n - 1);
    for (unsigned band = 1; band < n; ++band) helpers.emplace_back(walk, band, std::cref(stopped));
    walk(0, asked);
  }  // the helpers are joined here
  return !stop;
}

// ---- A whole path file ---------------------------------------------------------------------

namespace {

// The reading of a path file: records become the batch the walk cuts.
class TPathReader {
 public:
  TPathReader(relief::TReliefGrid& grid, core::TToolRecord& tool, const TRemovalOptions& options)
      : grid_(grid), tool_(tool), options_(options), profile_(std::make_unique<TCutterProfile>()) {
    batch_.reserve(kRemovalBatchRecords);
    if (options.toolUsable) UseTool();
  }

  void Read(const TPathRecord& r);
  // The arc still waiting for its next record, and the last batch.
  bool Finish() {
    ResolvePendingArc(nullptr);
    if (!cancelled_) Flush();
    return !cancelled_;
  }
  bool Cancelled() const { return cancelled_; }
  void Cancel() { cancelled_ = true; }

 private:
  void UseTool();
  void Flush();
  void Add(const TPathRecord& r, bool withOffset);
  void AddFeed(float x, float y, float z);
  void Handle(const TPathRecord& r);
  bool ArcEndsAt(const TPathRecord& arc, const TPathRecord& next) const;
  void ResolvePendingArc(const TPathRecord* next);
  float EffectiveZ(const TPathRecord& r) const { return r.kind == 10 ? depth_ : r.z; }

  relief::TReliefGrid& grid_;
  core::TToolRecord& tool_;
  const TRemovalOptions& options_;
  std::unique_ptr<TCutterProfile> profile_;
  std::vector<TPathRecord> batch_;
  float depth_ = 0.0f;       // the depth of line records: the tool's engraving depth
  TPathRecord previous_{};   // the record read before
  TPathRecord point_{};      // the last point read (10, 11, 12, 27)
  bool havePoint_ = false;
  TPathRecord arc_{};        // an arc record waiting for the record after it
  bool arcPending_ = false;
  bool cancelled_ = false;
  bool errorShown_ = false;
};

void TPathReader::UseTool() {
  const std::vector<TPathRecord> points = BuildToolProfile(tool_);
  MakeCutterProfile(points, *profile_);
  depth_ = tool_.EngravingDepth;
  // The profile of the tool in use, for the views of the tool's shape.
  if (points.empty() || core::WorkFolder.empty()) return;
  const std::string file = core::FolderJoin(core::WorkFolder, kProfileFile);
  const std::string bytes(reinterpret_cast<const char*>(points.data()), points.size() * sizeof(TPathRecord));
  if (core::WriteWholeFile(file, bytes))
    core::CopyVectorFile(file, core::FolderJoin(core::WorkFolder, kProfileCopy), core::kCopyCreate, 0);
}

void TPathReader::Flush() {
  if (batch_.empty() || cancelled_) {
    batch_.clear();
    return;
  }
  if (profile_->usable) {
    if (!SimulatePathRecordsShared(grid_, *profile_, batch_.data(), batch_.size(), options_.cancel)) cancelled_ = true;
  } else if (batch_.size() > 1) {
    if (!errorShown_ && options_.noToolError) options_.noToolError();
    errorShown_ = true;
    cancelled_ = true;
  }
  batch_.clear();
}

void TPathReader::Add(const TPathRecord& r, bool withOffset) {
  if (batch_.size() >= kRemovalBatchRecords) {
    // The next batch goes on from the point where this one stops, so that
    // the move across the two is cut as well.
    const TPathRecord last = batch_.back();
    Flush();
    batch_.push_back(last);
  }
  batch_.push_back(r);
  if (r.kind == 12 && withOffset) batch_.back().z += options_.zOffset;
}

// A feed to (x, y) at depth z (the offset added): built in the batch, as a
// record built on the stack and copied at once waits for its stores.
void TPathReader::AddFeed(float x, float y, float z) {
  Add(TPathRecord{12, 0.0f, 0.0f, 0.0f}, false);
  TPathRecord& r = batch_.back();
  r.x = x, r.y = y, r.z = z + options_.zOffset;
}

// One record of the path (or a point of an arc standing for one).
void TPathReader::Handle(const TPathRecord& r) {
  switch (r.kind) {
    case 9:
      Flush();
      profile_->usable = false;
      depth_ = 0.0f;
      break;
    case 10:
      if (previous_.kind == 11) {
        Add(previous_, true);
        AddFeed(previous_.x, previous_.y, depth_);  // the plunge at the start
      }
      AddFeed(r.x, r.y, depth_);
      break;
    case 12:
      if (previous_.kind == 11) Add(previous_, true);
      Add(r, true);
      break;
    case 13:
    case 27:
      Add(TPathRecord{uint8_t(options_.mode == 1 ? 12 : 11), r.x, r.y, r.z}, true);
      break;
    default:
      if (r.kind >= core::kToolRecordFirstKind && r.kind < core::kToolRecordFirstKind + core::kToolRecordCount) {
        core::DecodeToolAttribute(r, tool_);
        if (r.kind == core::kToolRecordFirstKind + core::kToolRecordCount - 1) {
          Flush();  // what was read so far is cut with the tool before
          UseTool();
        }
      }
      break;
  }
  if (r.kind == 10 || r.kind == 11 || r.kind == 12 || r.kind == 27) point_ = r, havePoint_ = true;
  previous_ = r;
}

bool TPathReader::ArcEndsAt(const TPathRecord& arc, const TPathRecord& next) const {
  if (!havePoint_ || !(arc.x > 0.0f) || !Workable(arc.x, arc.y, arc.z)) return false;
  float ex = 0.0f, ey = 0.0f;
  drawing::ArcEndPoint(ex, ey, point_.x, point_.y, arc.x, arc.y, arc.z);
  return std::hypot(double(ex) - next.x, double(ey) - next.y) <= kArcEndTolerance;
}

// An arc record is cut along the arc when the point after it is where the
// arc ends; its points then stand for records of that point's kind, with
// their depths running from the point before to the point after. Any other
// arc record is a point.
void TPathReader::ResolvePendingArc(const TPathRecord* next) {
  if (!arcPending_) return;
  arcPending_ = false;
  if (next == nullptr || (next->kind != 10 && next->kind != 12) || !ArcEndsAt(arc_, *next)) {
    Handle(arc_);
    return;
  }
  drawing::TCurvePoints points;
  uint16_t count = 0;
  drawing::FlattenArc(points, count, point_.x, point_.y, 0.0f, arc_.x, arc_.x, arc_.y, arc_.z);
  const float z0 = EffectiveZ(point_), z1 = EffectiveZ(*next);
  // The last point is the arc's end: the next record itself stands there.
  for (uint16_t i = 0; i + 1 < count; ++i) {
    const float t = float(i + 1) / float(count);
    Handle(TPathRecord{next->kind, points[i].x, points[i].y, z0 + (z1 - z0) * t});
  }
}

void TPathReader::Read(const TPathRecord& r) {
  if (options_.mode == 1 && r.kind == 13) {
    ResolvePendingArc(nullptr);
    arc_ = r, arcPending_ = true;
    return;
  }
  ResolvePendingArc(&r);
  Handle(r);
}

}  // namespace

bool SimulateToolPathFile(relief::TReliefGrid& grid, core::TToolRecord& tool, const std::string& pathFile,
                          const TRemovalOptions& options) {
  const int32_t before = core::IoErrorCode;
  core::IoErrorCode = 0;
  TPathReader reader(grid, tool, options);
  int16_t channel = 0;
  core::OpenChannel(pathFile, core::kChannelPath, channel, core::kAccessRead);
  if (channel == 0) return false;
  if (options.progressStart) options.progressStart(core::FileRecordCount(core::ChannelFiles[channel]));
  const auto page = std::make_unique<TPathRecord[]>(core::kPageRecords);
  int32_t done = 0;
  bool readAll = false;
  for (uint16_t read = core::kPageRecords; read == core::kPageRecords && !reader.Cancelled();) {
    if (!core::ReadRecordsInto(channel, page.get(), core::kPageRecords, read)) break;
    for (uint16_t i = 0; i < read && !reader.Cancelled(); ++i) reader.Read(page[i]);
    done += read;
    if (options.progressStep) options.progressStep(done);
    if (options.cancel && options.cancel()) reader.Cancel();
    readAll = read < core::kPageRecords;
  }
  core::CloseChannel(channel);
  const bool finished = reader.Finish() && readAll;
  if (core::IoErrorCode == 0) core::IoErrorCode = before;
  return finished;
}

}  // namespace photo
