// The software rasterizer: exact, integer, no anti-aliasing. Lines are
// Bresenham with the end pixel left out; a clipped line starts its walk at the
// first visible step (computed, not walked), so clipping never moves a pixel.
#include "platform/surface.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <tuple>

namespace platform {

bool KeepDrawnTexts = false;

uint64_t PixelSum(const Surface& s, const Rect& box) {
  const Rect r = Intersect(box, Bounds(s));
  uint64_t h = 1469598103934665603ull;  // FNV-1a over the pixels, row by row
  for (int32_t y = r.top; y < r.bottom; ++y) {
    const uint32_t* row = s.Row(y);
    for (int32_t x = r.left; x < r.right; ++x) h = (h ^ row[x]) * 1099511628211ull;
  }
  return h;
}

std::vector<DrawnText> VisibleTexts(const Surface& s) {
  std::vector<DrawnText> seen;
  for (const DrawnText& t : s.texts)
    if (PixelSum(s, t.ink) == t.sum) seen.push_back(t);
  auto key = [](const DrawnText& t) { return std::tie(t.box.top, t.box.left, t.box.bottom, t.box.right, t.cp1252); };
  std::stable_sort(seen.begin(), seen.end(), [&](const DrawnText& a, const DrawnText& b) { return key(a) < key(b); });
  seen.erase(std::unique(seen.begin(), seen.end(), [&](const DrawnText& a, const DrawnText& b) { return key(a) == key(b); }),
             seen.end());
  std::vector<DrawnText> joined;
  for (DrawnText& t : seen) {
    if (!joined.empty()) {
      DrawnText& last = joined.back();
      if (last.box.top == t.box.top && last.box.bottom == t.box.bottom && t.box.left <= last.box.right) {
        size_t keep = 0;
        while (keep < last.at.size() && last.at[keep] < t.box.left) ++keep;
        last.cp1252.resize(keep), last.at.resize(keep);
        last.cp1252 += t.cp1252, last.at.insert(last.at.end(), t.at.begin(), t.at.end());
        last.box.right = std::max(last.box.right, t.box.right), last.cut = last.cut || t.cut;
        continue;
      }
    }
    joined.push_back(std::move(t));
  }
  return joined;
}

Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.Empty()) r = {0, 0, 0, 0};
  return r;
}

Rect Union(const Rect& a, const Rect& b) {
  if (a.Empty()) return b.Empty() ? Rect{0, 0, 0, 0} : b;
  if (b.Empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

PixelOp PixelOp::For(Rop rop, uint32_t rgb) {
  unsigned code = unsigned(rop);
  if (code < 1 || code > 16) code = unsigned(Rop::Copy);
  const unsigned table = code - 1;  // bit (2P + D) = result for pen bit P, destination bit D
  auto all = [table](unsigned bit) { return ((table >> bit) & 1) ? kRgbMask : 0u; };
  const uint32_t p = rgb & kRgbMask;
  const uint32_t np = ~rgb & kRgbMask;
  PixelOp op;
  op.andMask = (p & (all(2) ^ all(3))) | (np & (all(0) ^ all(1)));
  op.xorMask = (p & all(2)) | (np & all(0));
  return op;
}

namespace {

struct Span {
  int32_t y, x0, x1;  // [x0, x1)
};

// Scratch buffers reused by every call: the hot paths allocate nothing once warm.
thread_local std::vector<Span> tSpans;
thread_local std::vector<PenTipRow> tTip;
thread_local int tTipWidth = -1;

inline int ClampWidth(int w) { return std::clamp(w, 1, 1024); }

void ApplyRun(uint32_t* row, int32_t x0, int32_t x1, const PixelOp& op) {
  if (op.andMask == 0) {
    std::fill(row + x0, row + x1, op.xorMask);
    return;
  }
  for (int32_t x = x0; x < x1; ++x) op.Apply(row[x]);
}

// Smallest step i with floor((2 i amin + amaj) / (2 amaj)) >= k, for k >= 1.
int64_t FirstStepReaching(int64_t k, int64_t amaj, int64_t amin) {
  const __int128 num = __int128(2 * k - 1) * amaj;
  const __int128 den = __int128(2) * amin;
  return int64_t((num + den - 1) / den);
}

// One Bresenham walk: step i of n has major coordinate aM + sM i and minor
// coordinate am + sm floor((2 i amin + amaj) / (2 amaj)).
struct LineWalk {
  bool xMajor = true;
  int sM = 1, sm = 1;
  int64_t n = 0;       // steps of the whole line (its length in pixels)
  int64_t lo = 0, hi = -1;  // visible steps
  int64_t r = 0, twoMin = 0, twoMaj = 0;  // error term at step lo
  int32_t x = 0, y = 0;                   // pixel of step lo
};

// The axes and directions of the line a-b: its major and minor lengths and
// the step signs; nothing of clipping or position yet.
LineWalk OrientLine(Point a, Point b, int64_t& amaj, int64_t& amin) {
  LineWalk w;
  const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  w.xMajor = adx >= ady;
  amaj = w.xMajor ? adx : ady;
  amin = w.xMajor ? ady : adx;
  w.n = amaj;
  w.sM = (w.xMajor ? dx : dy) < 0 ? -1 : 1;
  w.sm = (w.xMajor ? dy : dx) < 0 ? -1 : 1;
  return w;
}

LineWalk SetUpLine(Point a, Point b, const Rect& clip) {
  int64_t amaj = 0, amin = 0;
  LineWalk w = OrientLine(a, b, amaj, amin);
  if (amaj == 0 || clip.Empty()) return w;
  const int64_t aM = w.xMajor ? a.x : a.y, am = w.xMajor ? a.y : a.x;
  int64_t lo = 0, hi = amaj - 1;
  if (!clip.Contains(a.x, a.y) || !clip.Contains(b.x, b.y)) {
    const int64_t cM0 = w.xMajor ? clip.left : clip.top, cM1 = (w.xMajor ? clip.right : clip.bottom) - 1;
    const int64_t cm0 = w.xMajor ? clip.top : clip.left, cm1 = (w.xMajor ? clip.bottom : clip.right) - 1;
    if (w.sM > 0) {
      lo = std::max(lo, cM0 - aM), hi = std::min(hi, cM1 - aM);
    } else {
      lo = std::max(lo, aM - cM1), hi = std::min(hi, aM - cM0);
    }
    const int64_t kLo = w.sm > 0 ? cm0 - am : am - cm1;
    const int64_t kHi = w.sm > 0 ? cm1 - am : am - cm0;
    if (kHi < 0) return w;
    if (amin == 0) {
      if (kLo > 0) return w;
    } else {
      if (kLo > 0) lo = std::max(lo, FirstStepReaching(kLo, amaj, amin));
      hi = std::min(hi, FirstStepReaching(kHi + 1, amaj, amin) - 1);
    }
    if (lo > hi) return w;
  }
  const __int128 num = __int128(2) * lo * amin + amaj;
  const int64_t k = int64_t(num / (2 * amaj));
  w.r = int64_t(num % (2 * amaj));
  w.twoMin = 2 * amin;
  w.twoMaj = 2 * amaj;
  w.lo = lo;
  w.hi = hi;
  const int64_t M = aM + w.sM * lo, m = am + w.sm * k;
  w.x = int32_t(w.xMajor ? M : m);
  w.y = int32_t(w.xMajor ? m : M);
  return w;
}

inline bool DashOn(uint16_t dash, int64_t step) { return (dash >> (15 - (step & 15))) & 1; }

// One pixel of a thin-line walk: the pen's operation (or the gap's) on the
// pixel, then the step along the major axis and, on a carry of the error
// term, along the minor one without a branch.
template <bool kDashed, bool kStore, typename Int>
inline void ThinStep(uint32_t* px, ptrdiff_t& idx, Int& r, Int twoMin, Int twoMaj, ptrdiff_t stepM, ptrdiff_t stepm,
                     const Stroke& st, const PixelOp& op, int64_t dashStep) {
  if constexpr (kDashed) {
    if (DashOn(st.dash, dashStep))
      op.Apply(px[idx]);
    else if (st.fillGaps)
      st.gapOp.Apply(px[idx]);
  } else if constexpr (kStore) {
    px[idx] = op.xorMask;
  } else {
    op.Apply(px[idx]);
  }
  idx += stepM;
  r += twoMin;
  const bool carry = r >= twoMaj;
  r -= carry ? twoMaj : 0;
  idx += carry ? stepm : 0;
}

// The pixel walk of a thin line. The minor step is taken without a branch:
// for lines of arbitrary slope it is unpredictable. kStore: the pen replaces
// the pixel (copy mode), so the walk only stores and never waits for a load
// of a pixel that is not in the cache.
template <bool kDashed, bool kStore>
void WalkThin(Surface& s, const LineWalk& w, const Stroke& st, uint8_t phase) {
  uint32_t* px = s.px.data();
  const ptrdiff_t stride = s.width;
  ptrdiff_t idx = ptrdiff_t(w.y) * stride + w.x;
  const ptrdiff_t stepM = w.xMajor ? w.sM : w.sM * stride;
  const ptrdiff_t stepm = w.xMajor ? w.sm * stride : w.sm;
  int64_t r = w.r;
  const int64_t twoMin = w.twoMin, twoMaj = w.twoMaj;
  const PixelOp op = st.op;
  for (int64_t i = w.lo; i <= w.hi; ++i) {
    ThinStep<kDashed, kStore>(px, idx, r, twoMin, twoMaj, stepM, stepm, st, op, int64_t(phase) + i);
  }
}

// Solid, dashed, or solid in copy mode (a plain store).
void Walk(Surface& s, const LineWalk& w, const Stroke& st, uint8_t phase) {
  if (st.dash != kDashSolid)
    WalkThin<true, false>(s, w, st, phase);
  else if (st.op.andMask == 0)
    WalkThin<false, true>(s, w, st, phase);
  else
    WalkThin<false, false>(s, w, st, phase);
}

void DrawThinLine(Surface& s, const Rect& clip, Point a, Point b, const Stroke& st, uint8_t& phase) {
  const LineWalk w = SetUpLine(a, b, clip);
  if (w.lo <= w.hi && st.dash != kDashNone) Walk(s, w, st, phase);
  phase = uint8_t((phase + w.n) & 15);
}

// Collects the wide pen's tip stamped on centre pixels as row spans; runs of
// centre pixels on one row become one span per tip row.
class TipStamper {
 public:
  explicit TipStamper(int width) : tip_(PenTip(width)), off_(PenTipOffset(width)) { tSpans.clear(); }
  void Add(int32_t x, int32_t y) {
    if (open_ && y == y_ && (x == x1_ + 1 || x == x0_ - 1)) {
      x0_ = std::min(x0_, x);
      x1_ = std::max(x1_, x);
      return;
    }
    Flush();
    open_ = true;
    y_ = y;
    x0_ = x1_ = x;
  }
  void Flush() {
    if (!open_) return;
    for (size_t j = 0; j < tip_.size(); ++j)
      tSpans.push_back({y_ - off_ + int32_t(j), x0_ + tip_[j].first, x1_ + tip_[j].last + 1});
    open_ = false;
  }

 private:
  std::span<const PenTipRow> tip_;
  int32_t off_;
  bool open_ = false;
  int32_t y_ = 0, x0_ = 0, x1_ = 0;
};

// Applies the collected spans once per pixel: bucketed by row (the rows are
// bounded by the clip), sorted within a row, merged, clipped.
thread_local std::vector<Span> tBucketed;
thread_local std::vector<uint32_t> tRowStart;

void ApplyCollectedSpans(Surface& s, const Rect& clip, const PixelOp& op) {
  auto& v = tSpans;
  if (clip.Empty()) {
    v.clear();
    return;
  }
  const int32_t rows = clip.Height();
  tRowStart.assign(size_t(rows) + 1, 0);
  size_t kept = 0;
  for (const Span& sp : v)
    if (sp.y >= clip.top && sp.y < clip.bottom && sp.x1 > clip.left && sp.x0 < clip.right) {
      ++tRowStart[size_t(sp.y - clip.top) + 1];
      v[kept++] = sp;
    }
  v.resize(kept);
  for (size_t r = 1; r <= size_t(rows); ++r) tRowStart[r] += tRowStart[r - 1];
  tBucketed.resize(kept);
  {
    std::vector<uint32_t>& next = tRowStart;  // filled up as a cursor, then restored below
    for (const Span& sp : v) tBucketed[next[size_t(sp.y - clip.top)]++] = sp;
    for (size_t r = size_t(rows); r > 0; --r) next[r] = next[r - 1];
    next[0] = 0;
  }
  for (int32_t r = 0; r < rows; ++r) {
    Span* first = tBucketed.data() + tRowStart[size_t(r)];
    Span* last = tBucketed.data() + tRowStart[size_t(r) + 1];
    if (first == last) continue;
    std::sort(first, last, [](const Span& a, const Span& b) { return a.x0 < b.x0; });
    uint32_t* row = s.Row(clip.top + r);
    while (first != last) {
      int32_t x0 = first->x0, x1 = first->x1;
      for (++first; first != last && first->x0 <= x1; ++first) x1 = std::max(x1, first->x1);
      x0 = std::max(x0, clip.left);
      x1 = std::min(x1, clip.right);
      if (x0 < x1) ApplyRun(row, x0, x1, op);
    }
  }
  v.clear();
}

Rect Grow(const Rect& r, int32_t m) { return {r.left - m, r.top - m, r.right + m, r.bottom + m}; }

// The centre pixels of a wide line into the stamper (dash applied).
void StampLine(TipStamper& stamper, const Rect& clip, Point a, Point b, const Stroke& st, uint8_t& phase) {
  const LineWalk w = SetUpLine(a, b, Grow(clip, ClampWidth(st.width) + 1));
  int32_t x = w.x, y = w.y;
  int32_t& major = w.xMajor ? x : y;
  int32_t& minor = w.xMajor ? y : x;
  int64_t r = w.r;
  for (int64_t i = w.lo; i <= w.hi; ++i) {
    if (DashOn(st.dash, phase + i)) stamper.Add(x, y);
    major += w.sM;
    r += w.twoMin;
    if (r >= w.twoMaj) {
      r -= w.twoMaj;
      minor += w.sm;
    }
  }
  phase = uint8_t((phase + w.n) & 15);
}

Rect PointsBounds(std::span<const Point> pts, Point offset) {
  int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
  for (const Point& p : pts) {
    x0 = std::min<int64_t>(x0, p.x), x1 = std::max<int64_t>(x1, p.x);
    y0 = std::min<int64_t>(y0, p.y), y1 = std::max<int64_t>(y1, p.y);
  }
  auto c = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
  return {c(x0 + offset.x), c(y0 + offset.y), c(x1 + offset.x + 1), c(y1 + offset.y + 1)};
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// A thin line whose every pixel is known to be inside the surface.
void DrawThinLineUnclipped(Surface& s, Point a, Point b, const Stroke& st, uint8_t& phase) {
  int64_t amaj = 0, amin = 0;
  LineWalk w = OrientLine(a, b, amaj, amin);
  if (amaj > 0) {
    w.lo = 0;
    w.hi = amaj - 1;
    w.r = amaj;
    w.twoMin = 2 * amin;
    w.twoMaj = 2 * amaj;
    w.x = a.x;
    w.y = a.y;
    if (st.dash != kDashNone) Walk(s, w, st, phase);
  }
  phase = uint8_t((phase + w.n) & 15);
}

// A thin polyline whose every pixel is known to be inside the surface: one
// loop over the segments with the pixel walk inlined, in 32-bit arithmetic
// (the points are bounded by the surface). The walk is that of WalkThin.
template <bool kDashed, bool kStore>
inline void ThinSegmentInside(uint32_t* px, ptrdiff_t stride, Point a, Point b, Point offset, const Stroke& st,
                              const PixelOp& op, uint32_t& ph) {
  const int32_t dx = b.x - a.x, dy = b.y - a.y;
  const int32_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const bool xMajor = adx >= ady;
  const int32_t amaj = xMajor ? adx : ady, twoMin = 2 * (xMajor ? ady : adx), twoMaj = 2 * amaj;
  const ptrdiff_t stepX = dx < 0 ? -1 : 1, stepY = dy < 0 ? -stride : stride;
  const ptrdiff_t stepM = xMajor ? stepX : stepY, stepm = xMajor ? stepY : stepX;
  ptrdiff_t idx = ptrdiff_t(a.y + offset.y) * stride + (a.x + offset.x);
  if constexpr (!kDashed) {
    if (dy == 0) {  // a row: the same pixels as the walk, as one run
      uint32_t* run = px + (dx < 0 ? idx - amaj + 1 : idx);
      if constexpr (kStore)
        std::fill_n(run, amaj, op.xorMask);
      else
        for (int32_t k = 0; k < amaj; ++k) op.Apply(run[k]);
      ph = (ph + uint32_t(amaj)) & 15;
      return;
    }
  }
  int32_t r = amaj;
  for (int32_t k = 0; k < amaj; ++k) {
    ThinStep<kDashed, kStore>(px, idx, r, twoMin, twoMaj, stepM, stepm, st, op, int64_t(ph + uint32_t(k)));
  }
  ph = (ph + uint32_t(amaj)) & 15;
}

template <bool kDashed, bool kStore>
void ThinPolylineInside(Surface& s, std::span<const Point> pts, Point offset, const Stroke& st, uint8_t& phase,
                        bool closed) {
  uint32_t* px = s.px.data();
  const ptrdiff_t stride = s.width;
  const PixelOp op = st.op;
  const size_t n = pts.size(), segments = closed ? n : n - 1;
  uint32_t ph = phase;
  for (size_t i = 0; i < segments; ++i)
    ThinSegmentInside<kDashed, kStore>(px, stride, pts[i], pts[i + 1 == n ? 0 : i + 1], offset, st, op, ph);
  phase = uint8_t(ph);
}

// The chain from `from` through `to`, every pixel inside the surface.
template <bool kDashed, bool kStore>
void ThinChainInside(Surface& s, Point from, std::span<const Point> to, Point offset, const Stroke& st,
                     uint8_t& phase) {
  uint32_t* px = s.px.data();
  const ptrdiff_t stride = s.width;
  const PixelOp op = st.op;
  uint32_t ph = phase;
  Point a = from;
  for (const Point& b : to) {
    ThinSegmentInside<kDashed, kStore>(px, stride, a, b, offset, st, op, ph);
    a = b;
  }
  phase = uint8_t(ph);
}

}  // namespace

std::span<const PenTipRow> PenTip(int width) {
  width = ClampWidth(width);
  if (width != tTipWidth) {
    // Pixel centres of a width x width cell, in half-pixel units from the cell
    // centre, kept when inside the circle of diameter `width`.
    tTip.clear();
    const int64_t w = width, r2 = w * w;
    for (int64_t j = 0; j < w; ++j) {
      const int64_t ey = 2 * j - (w - 1);
      int64_t imax = (w - 1) / 2;  // the centre column is always in
      for (int64_t i = w - 1; i > imax; --i) {
        const int64_t ex = 2 * i - (w - 1);
        if (ex * ex + ey * ey <= r2) {
          imax = i;
          break;
        }
      }
      tTip.push_back({int32_t((w - 1 - imax) - w / 2), int32_t(imax - w / 2)});
    }
    tTipWidth = width;
  }
  return tTip;
}

void StrokeLine(Surface& s, const Rect& clip, Point a, Point b, const Stroke& st, uint8_t& phase) {
  const Rect c = Intersect(clip, Bounds(s));
  if (ClampWidth(st.width) == 1) {
    // Most lines of a drawn path are a few pixels long and lie wholly inside
    // the clip: they take the polyline's walk (32-bit, no clipping set-up),
    // which puts the very same pixels and moves the dash phase alike.
    if (c.Contains(a.x, a.y) && c.Contains(b.x, b.y)) {
      const Point ends[2] = {a, b};
      if (st.dash == kDashNone)
        phase = uint8_t((phase + uint32_t(std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)))) & 15);
      else if (st.dash != kDashSolid)
        ThinPolylineInside<true, false>(s, ends, {0, 0}, st, phase, false);
      else if (st.op.andMask == 0)
        ThinPolylineInside<false, true>(s, ends, {0, 0}, st, phase, false);
      else
        ThinPolylineInside<false, false>(s, ends, {0, 0}, st, phase, false);
      return;
    }
    DrawThinLine(s, c, a, b, st, phase);
    return;
  }
  TipStamper stamper(st.width);
  StampLine(stamper, c, a, b, st, phase);
  stamper.Flush();
  ApplyCollectedSpans(s, c, st.op);
}

void StrokeLineChain(Surface& s, const Rect& clip, Point from, std::span<const Point> to, Point offset,
                     const Stroke& st, uint8_t& phase) {
  if (to.empty()) return;
  const Rect c = Intersect(clip, Bounds(s));
  if (ClampWidth(st.width) == 1) {
    const Rect head = PointsBounds({&from, 1}, offset), rest = PointsBounds(to, offset);
    if (Inside(head, c) && Inside(rest, c)) {
      if (st.dash == kDashNone) {
        Point a = from;
        for (const Point& b : to) {
          phase = uint8_t((phase + uint32_t(std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)))) & 15);
          a = b;
        }
      } else if (st.dash != kDashSolid) {
        ThinChainInside<true, false>(s, from, to, offset, st, phase);
      } else if (st.op.andMask == 0) {
        ThinChainInside<false, true>(s, from, to, offset, st, phase);
      } else {
        ThinChainInside<false, false>(s, from, to, offset, st, phase);
      }
      return;
    }
  }
  auto shift = [&](Point p) {
    auto one = [](int32_t v, int32_t by) {
      return int32_t(std::clamp<int64_t>(int64_t(v) + by, -(int64_t(1) << 30), int64_t(1) << 30));
    };
    return Point{one(p.x, offset.x), one(p.y, offset.y)};
  };
  Point a = shift(from);
  for (const Point& p : to) {
    const Point b = shift(p);
    StrokeLine(s, clip, a, b, st, phase);
    a = b;
  }
}

void StrokePolyline(Surface& s, const Rect& clip, std::span<const Point> pts, Point offset, const Stroke& st,
                    uint8_t& phase, bool closed) {
  if (pts.size() < 2) return;
  const Rect c = Intersect(clip, Bounds(s));
  auto at = [&](size_t i) {
    auto shift = [](int32_t v, int32_t by) {
      return int32_t(std::clamp<int64_t>(int64_t(v) + by, -(int64_t(1) << 30), int64_t(1) << 30));
    };
    return Point{shift(pts[i].x, offset.x), shift(pts[i].y, offset.y)};
  };
  const size_t segments = closed ? pts.size() : pts.size() - 1;
  if (ClampWidth(st.width) == 1) {
    // One bounds test for the whole figure: the common case (all on screen)
    // then walks every segment without per-segment clipping.
    if (Inside(PointsBounds(pts, offset), c)) {
      if (st.dash == kDashNone)
        for (size_t i = 0; i < segments; ++i) DrawThinLineUnclipped(s, at(i), at((i + 1) % pts.size()), st, phase);
      else if (st.dash != kDashSolid)
        ThinPolylineInside<true, false>(s, pts, offset, st, phase, closed);
      else if (st.op.andMask == 0)
        ThinPolylineInside<false, true>(s, pts, offset, st, phase, closed);
      else
        ThinPolylineInside<false, false>(s, pts, offset, st, phase, closed);
    } else {
      for (size_t i = 0; i < segments; ++i) DrawThinLine(s, c, at(i), at((i + 1) % pts.size()), st, phase);
    }
    return;
  }
  TipStamper stamper(st.width);
  for (size_t i = 0; i < segments; ++i) StampLine(stamper, c, at(i), at((i + 1) % pts.size()), st, phase);
  stamper.Flush();
  ApplyCollectedSpans(s, c, st.op);
}

namespace {

// The ring of a thin solid outline: without a dash the order of its pixels
// does not matter, so its rows go as runs and its columns without the
// pixel-by-pixel clip test. Every pixel once, as the walk round the ring.
void ThinSolidRing(Surface& s, const Rect& c, const Rect& r, const PixelOp& op) {
  auto row = [&](int32_t y, int32_t x0, int32_t x1) {  // x0..x1 inclusive
    if (y < c.top || y >= c.bottom) return;
    const int32_t from = std::max(x0, c.left), to = int32_t(std::min<int64_t>(int64_t(x1) + 1, c.right));
    if (from < to) ApplyRun(s.Row(y), from, to, op);
  };
  auto column = [&](int32_t x, int32_t y0, int32_t y1) {  // y0..y1 inclusive
    if (x < c.left || x >= c.right) return;
    const int32_t from = std::max(y0, c.top), to = std::min(y1, c.bottom - 1);
    for (int32_t y = from; y <= to; ++y) op.Apply(s.Row(y)[x]);
  };
  const int32_t l = r.left, t = r.top, R = r.right - 1, B = r.bottom - 1;
  row(t, l, R);
  column(R, t + 1, B);
  if (B > t) row(B, l, R - 1);
  if (R > l) column(l, t + 1, B - 1);
}

}  // namespace

void StrokeRectOutline(Surface& s, const Rect& clip, const Rect& r, const Stroke& st) {
  if (r.Empty() || st.dash == kDashNone) return;
  const Rect c = Intersect(clip, Bounds(s));
  const bool wide = ClampWidth(st.width) > 1;
  if (!wide && st.dash == kDashSolid) {
    ThinSolidRing(s, c, r, st.op);
    return;
  }
  std::optional<TipStamper> stamper;
  if (wide) stamper.emplace(st.width);
  int64_t i = 0;
  auto visit = [&](int32_t x, int32_t y) {
    const bool on = DashOn(st.dash, i++);
    if (wide) {
      if (on) stamper->Add(x, y);
    } else if (c.Contains(x, y)) {
      if (on)
        st.op.Apply(s.Row(y)[x]);
      else if (st.fillGaps)
        st.gapOp.Apply(s.Row(y)[x]);
    }
  };
  const int32_t l = r.left, t = r.top, R = r.right - 1, B = r.bottom - 1;
  for (int32_t x = l; x <= R; ++x) visit(x, t);
  for (int32_t y = t + 1; y <= B; ++y) visit(R, y);
  if (B > t)
    for (int32_t x = R - 1; x >= l; --x) visit(x, B);
  if (R > l)
    for (int32_t y = B - 1; y > t; --y) visit(l, y);
  if (wide) {
    stamper->Flush();
    ApplyCollectedSpans(s, c, st.op);
  }
}

void FillSpan(Surface& s, const Rect& clip, int32_t y, int32_t x0, int32_t x1, const Fill& f) {
  const Rect c = Intersect(clip, Bounds(s));
  if (y < c.top || y >= c.bottom || f.style == BrushStyle::Hollow) return;
  x0 = std::max(x0, c.left);
  x1 = std::min(x1, c.right);
  if (x0 >= x1) return;
  uint32_t* row = s.Row(y);
  if (f.style == BrushStyle::Solid) {
    ApplyRun(row, x0, x1, f.op);
    return;
  }
  for (int32_t x = x0; x < x1; ++x) {
    if (HatchPixel(f.style, x, y))
      f.op.Apply(row[x]);
    else if (f.opaqueBack)
      f.backOp.Apply(row[x]);
  }
}

void FillRectArea(Surface& s, const Rect& clip, const Rect& r, const Fill& f) {
  const Rect c = Intersect(Intersect(clip, Bounds(s)), r);
  for (int32_t y = c.top; y < c.bottom; ++y) FillSpan(s, c, y, c.left, c.right, f);
}

namespace {

struct Edge {
  int32_t yTop, yBottom;  // rows [yTop, yBottom) whose centres the edge crosses
  double x0, y0, slope;   // upper end point and dx/dy
  int dir;
};

struct Crossing {
  double x;
  int dir;
};

thread_local std::vector<Edge> tEdges;
thread_local std::vector<size_t> tActive;
thread_local std::vector<Crossing> tCrossings;

void BuildEdges(std::span<const Point> pts, Point offset) {
  tEdges.clear();
  for (size_t i = 0; i < pts.size(); ++i) {
    const Point& p = pts[i];
    const Point& q = pts[(i + 1) % pts.size()];
    if (p.y == q.y) continue;
    const bool down = p.y < q.y;
    const Point& u = down ? p : q;
    const Point& v = down ? q : p;
    const int64_t uy = int64_t(u.y) + offset.y, vy = int64_t(v.y) + offset.y;
    Edge e;
    e.yTop = int32_t(std::clamp<int64_t>(uy, INT32_MIN / 2, INT32_MAX / 2));
    e.yBottom = int32_t(std::clamp<int64_t>(vy, INT32_MIN / 2, INT32_MAX / 2));
    e.x0 = double(int64_t(u.x) + offset.x);
    e.y0 = double(uy);
    e.slope = double(int64_t(v.x) - u.x) / double(vy - uy);
    e.dir = down ? 1 : -1;
    tEdges.push_back(e);
  }
  std::sort(tEdges.begin(), tEdges.end(), [](const Edge& a, const Edge& b) { return a.yTop < b.yTop; });
}

int32_t PixelFromEdge(double x, const Rect& c) {
  // A pixel is inside when its centre x + 0.5 is at or right of the crossing.
  const double v = std::ceil(x - 0.5);
  return int32_t(std::clamp(v, double(c.left), double(c.right)));
}

void FillRowSpans(Surface& s, const Rect& c, int32_t y, FillRule rule, const Fill& f) {
  auto& xs = tCrossings;
  std::sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
  auto inside = [rule](int count) { return rule == FillRule::Winding ? count != 0 : (count & 1) != 0; };
  int count = 0;
  double start = 0;
  for (const Crossing& x : xs) {
    const bool was = inside(count);
    count += rule == FillRule::Winding ? x.dir : 1;
    const bool is = inside(count);
    if (!was && is) start = x.x;
    if (was && !is) {
      const int32_t x0 = PixelFromEdge(start, c), x1 = PixelFromEdge(x.x, c);
      if (x0 < x1) FillSpan(s, c, y, x0, x1, f);
    }
  }
}

}  // namespace

void FillPolygon(Surface& s, const Rect& clip, std::span<const Point> pts, Point offset, FillRule rule,
                 const Fill& f) {
  if (pts.size() < 3 || f.style == BrushStyle::Hollow) return;
  const Rect c = Intersect(clip, Bounds(s));
  if (c.Empty()) return;
  BuildEdges(pts, offset);
  if (tEdges.empty()) return;
  int32_t yEnd = INT32_MIN;
  for (const Edge& e : tEdges) yEnd = std::max(yEnd, e.yBottom);
  yEnd = std::min(yEnd, c.bottom);
  tActive.clear();
  size_t next = 0;
  for (int32_t y = std::max(tEdges.front().yTop, c.top); y < yEnd; ++y) {
    while (next < tEdges.size() && tEdges[next].yTop <= y) tActive.push_back(next++);
    std::erase_if(tActive, [y](size_t i) { return tEdges[i].yBottom <= y; });
    tCrossings.clear();
    const double yc = y + 0.5;
    for (size_t i : tActive) {
      const Edge& e = tEdges[i];
      tCrossings.push_back({e.x0 + (yc - e.y0) * e.slope, e.dir});
    }
    FillRowSpans(s, c, y, rule, f);
  }
}

namespace {

// Per bit, with the pattern bit fixed, a ROP3 is one of the 16 functions of
// (S, D): the four masks say for which bits each minterm gives 1.
struct BlitMasks {
  uint32_t m11, m10, m01, m00;  // minterms S D, S ~D, ~S D, ~S ~D
};

BlitMasks MasksFor(uint8_t table, uint32_t pattern) {
  const uint32_t p = pattern & kRgbMask, np = ~pattern & kRgbMask;
  auto m = [&](unsigned sd) {
    const uint32_t hi = ((table >> (4 + sd)) & 1) ? p : 0u;
    const uint32_t lo = ((table >> sd) & 1) ? np : 0u;
    return hi | lo;
  };
  return {m(3), m(2), m(1), m(0)};
}

void BlitRow(uint32_t* d, const uint32_t* sp, int32_t n, uint8_t table, const BlitMasks& m) {
  switch (table) {
    case 0xCC:
      std::memcpy(d, sp, size_t(n) * sizeof(uint32_t));
      return;
    case 0x66:
      for (int32_t i = 0; i < n; ++i) d[i] = (d[i] ^ sp[i]) & kRgbMask;
      return;
    case 0x88:
      for (int32_t i = 0; i < n; ++i) d[i] &= sp[i];
      return;
    case 0xEE:
      for (int32_t i = 0; i < n; ++i) d[i] = (d[i] | sp[i]) & kRgbMask;
      return;
    default:
      for (int32_t i = 0; i < n; ++i) {
        const uint32_t sv = sp[i], dv = d[i];
        d[i] = ((sv & dv & m.m11) | (sv & ~dv & m.m10) | (~sv & dv & m.m01) | (~sv & ~dv & m.m00)) & kRgbMask;
      }
  }
}

}  // namespace

void BlitSurface(Surface& dst, const Rect& clip, int32_t dx, int32_t dy, int32_t w, int32_t h,
                 const Surface& src, int32_t sx, int32_t sy, uint32_t rop3, uint32_t pattern) {
  if (w <= 0 || h <= 0) return;
  Rect r = Intersect(Intersect(clip, Bounds(dst)), Rect{dx, dy, dx + w, dy + h});
  // Only pixels with a source pixel are written.
  const int64_t ox = int64_t(dx) - sx, oy = int64_t(dy) - sy;
  r = Intersect(r, Rect{int32_t(std::clamp<int64_t>(ox, INT32_MIN / 2, INT32_MAX / 2)),
                        int32_t(std::clamp<int64_t>(oy, INT32_MIN / 2, INT32_MAX / 2)),
                        int32_t(std::clamp<int64_t>(ox + src.width, INT32_MIN / 2, INT32_MAX / 2)),
                        int32_t(std::clamp<int64_t>(oy + src.height, INT32_MIN / 2, INT32_MAX / 2))});
  if (r.Empty()) return;
  const uint8_t table = uint8_t(rop3 >> 16);
  const BlitMasks masks = MasksFor(table, pattern);
  // A copy within one surface may overlap: read from a snapshot of the source rows.
  Surface snapshot;
  const Surface* from = &src;
  if (&src == &dst) {
    snapshot = Surface(r.Width(), r.Height());
    for (int32_t y = r.top; y < r.bottom; ++y)
      std::memcpy(snapshot.Row(y - r.top), src.Row(int32_t(y - oy)) + (r.left - ox), size_t(r.Width()) * 4);
    from = &snapshot;
  }
  for (int32_t y = r.top; y < r.bottom; ++y) {
    const uint32_t* sp = from == &snapshot ? snapshot.Row(y - r.top) : src.Row(int32_t(y - oy)) + (r.left - ox);
    BlitRow(dst.Row(y) + r.left, sp, r.Width(), table, masks);
  }
}

}  // namespace platform
