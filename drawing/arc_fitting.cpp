#include "drawing/arc_fitting.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/checked_files.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "drawing/curves.hpp"
#include "drawing/plane_geometry.hpp"
#include "drawing/vector_arrays.hpp"
#include "ui/info_lines.hpp"
#include "ui/progress_bar.hpp"

namespace drawing {
namespace {

using core::TPathRecord;

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kDegree = kPi / 180.0;
constexpr float kNoHeight = -99999.0f;
constexpr float kSharpTurnLimit = 3.2855752f;  // a turn of more than 50 degrees
constexpr size_t kMaxRunPoints = 1000;
constexpr float kCollinearArcRadius = 9999.99f;
constexpr float kLargestRadius = 19999.999f;
constexpr float kCappedRadius = 19999.99f;
constexpr double kRaiseStep = 0.0001;
constexpr int kMaxRaises = 3;  // p0 can share its height with two points at most
constexpr double kSameAngle = 0.00002;
constexpr float kTinyRadius = 0.2f;
constexpr float kInnerPointSpacing = 0.05f;
constexpr double kEndSlack = 0.002;
constexpr int kSweepReductions = 15;
constexpr int32_t kMaxPieces = 3600;
constexpr int32_t kEscCheckRecords = 256;  // a key poll per record would cost more than the fitting

// Angle of (x, y) about the centre, 0..2 pi. atan2 in double keeps full
// precision near 0 and pi, where an arc cosine loses half the digits.
double AngleAbout(double x, double y, double cx, double cy) {
  double a = std::atan2(y - cy, x - cx);
  if (a < 0.0) a += kTwoPi;
  return a;
}

// The points of a run, with their x and y also side by side for the
// circle tests, which look at every point of the run for every new point,
// and the segments' midpoints (p[i] + p[i + 1]) / 2 as MidpointRecord takes
// them, kept as the points come and go. A run never holds more than
// kMaxRunPoints + 1 points: the storage is taken once, a point is a few
// stores.
class TRun {
 public:
  TRun() : points_(kMaxRunPoints + 1), xs_(kMaxRunPoints + 4), ys_(kMaxRunPoints + 4), midXs_(kMaxRunPoints + 4),
           midYs_(kMaxRunPoints + 4) {}
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const TPathRecord& operator[](size_t i) const { return points_[i]; }
  const TPathRecord* data() const { return points_.data(); }
  const float* xs() const { return xs_.data(); }
  const float* ys() const { return ys_.data(); }
  const float* midXs() const { return midXs_.data(); }  // size() - 1 of them
  const float* midYs() const { return midYs_.data(); }
  void clear() { size_ = 0; }
  void push_back(const TPathRecord& r) {
    const float x = r.x, y = r.y;  // copied: no reference to a packed field
    if (size_ > 0) midXs_[size_ - 1] = (xs_[size_ - 1] + x) / 2.0f, midYs_[size_ - 1] = (ys_[size_ - 1] + y) / 2.0f;
    points_[size_] = r, xs_[size_] = x, ys_[size_] = y;
    ++size_;
  }
  void assign(const TPathRecord& r) { clear(), push_back(r); }
  // Keeps the last `keep` points (at least one).
  void KeepLast(size_t keep) {
    const size_t from = size_ - keep;
    for (size_t i = 0; i < keep; ++i) {
      points_[i] = points_[from + i], xs_[i] = xs_[from + i], ys_[i] = ys_[from + i];
      if (i + 1 < keep) midXs_[i] = midXs_[from + i], midYs_[i] = midYs_[from + i];
    }
    size_ = keep;
  }

 private:
  std::vector<TPathRecord> points_;
  std::vector<float> xs_, ys_, midXs_, midYs_;
  size_t size_ = 0;
};

// |r - |c - p|| for every point p (x[i], y[i]), each computed in single
// precision exactly as DistanceToCircle does, compared with the tolerance
// after division by the divisor (when divide is set). Four at a time where
// the processor has the lanes: the lanes round like the scalar operations.
template <bool divide>
bool AllNearCircle(const float* x, const float* y, size_t n, float cx, float cy, float r, float divisor,
                   float tolerance) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128 vcx = _mm_set1_ps(cx), vcy = _mm_set1_ps(cy), vr = _mm_set1_ps(r), vdiv = _mm_set1_ps(divisor);
  const __m128 vtol = _mm_set1_ps(tolerance), sign = _mm_set1_ps(-0.0f);
  for (; i + 4 <= n; i += 4) {
    const __m128 dx = _mm_sub_ps(vcx, _mm_loadu_ps(x + i)), dy = _mm_sub_ps(vcy, _mm_loadu_ps(y + i));
    const __m128 d = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)));
    __m128 off = _mm_andnot_ps(sign, _mm_sub_ps(vr, d));
    if (divide) off = _mm_div_ps(off, vdiv);
    if (_mm_movemask_ps(_mm_cmplt_ps(off, vtol)) != 0xF) return false;
  }
#endif
  for (; i < n; ++i) {
    const float dx = cx - x[i], dy = cy - y[i];
    float off = std::fabs(r - std::sqrt(dx * dx + dy * dy));
    if (divide) off /= divisor;
    if (!(off < tolerance)) return false;
  }
  return true;
}

struct TArc {
  double cx = 0.0, cy = 0.0;
  float radius = kCollinearArcRadius;
  double start = 0.0, sweep = 0.0;
  float direction = 0.0f;  // 1 counter-clockwise, 0 clockwise
  bool hasCircle = false;  // a circle of at most the largest radius: the angles can be had
  TPathRecord raisedP0{};  // p0 as the circle was taken through it
};

// The point where the perpendicular bisector of the chord p[0] -> p[n-1]
// first crosses a segment of the run; the middle record when none does.
TPathRecord BisectorPoint(const TPathRecord* p, size_t n) {
  const double mx = (double(p[0].x) + p[n - 1].x) / 2.0, my = (double(p[0].y) + p[n - 1].y) / 2.0;
  const double dx = double(p[n - 1].x) - p[0].x, dy = double(p[n - 1].y) - p[0].y;
  for (size_t i = 0; i + 1 < n; ++i) {
    const double fa = (p[i].x - mx) * dx + (p[i].y - my) * dy;
    const double fb = (p[i + 1].x - mx) * dx + (p[i + 1].y - my) * dy;
    if ((fa > 0.0 && fb > 0.0) || (fa < 0.0 && fb < 0.0)) continue;
    const double t = fa == fb ? 0.0 : fa / (fa - fb);
    TPathRecord m = p[i];
    m.x = float(p[i].x + t * (double(p[i + 1].x) - p[i].x));
    m.y = float(p[i].y + t * (double(p[i + 1].y) - p[i].y));
    return m;
  }
  return p[n / 2];
}

class TArcFitter {
 public:
  TArcFitter(int32_t flags, float maxAngle, float tolerance, float maxRadius, const TArcFitParams& params,
             std::vector<TPathRecord>* out)
      : mode_(flags & kArcModeMask),
        feedByRadius_((flags & kArcFeedByRadius) != 0),
        bisector_((flags & kArcNoSharpTest) != 0),
        maxAngle_(maxAngle),
        tolerance_(tolerance),
        maxRadius_(maxRadius),
        params_(params),
        out_(out),
        lastFeed_(params.FeedLimit),
        toolFeed_(params.FeedLimit) {
    tool_.kind = 156;
  }

  void Record(const TPathRecord& r) {
    switch (r.kind) {
      case 10:
        if (lastHeight_ != kNoHeight) Restart(r);
        else Append(r);
        lastHeight_ = kNoHeight;
        break;
      case 12:
        if (r.z != lastHeight_) {
          Restart(r);
          lastHeight_ = r.z;
        } else {
          Append(r);
        }
        break;
      case 18: {
        TPathRecord line = r;
        line.kind = 10;
        Restart(line);
        lastHeight_ = r.z;
        break;
      }
      default: Other(r); break;
    }
    TestRun();
  }

  void Finish() { Close(); }
  void SetOutput(std::vector<TPathRecord>& out) { out_ = &out; }

 private:
  // ---- Runs -------------------------------------------------------------------------
  void Restart(const TPathRecord& r) {
    Close();
    PutPoint(r);
    run_.assign(r);
  }

  // run_[0] is always a point already written: after a record that carries
  // no point the next point is written and starts the run.
  void Append(const TPathRecord& r) {
    if (run_.empty()) PutPoint(r);
    run_.push_back(r);
  }

  void Other(const TPathRecord& r) {
    Close();
    Put(r);
    if (r.kind == 156) {
      tool_ = r;
      toolFeed_ = lastFeed_ = r.x;
    }
    // Contour starts and the end of a Bezier piece are points a run can
    // start from; header, tool, arc and pen records are not.
    if (r.kind == 11 || r.kind == 16 || r.kind == 27) run_.assign(r);
    lastHeight_ = kNoHeight;
  }

  // A run of two points still owes its second point.
  void Close() {
    if (run_.size() >= 3) Emit(run_.size());
    else if (run_.size() == 2) PutPoint(run_[1]);
    run_.clear();
    chord_ = 0.0f;
  }

  void TestRun() {
    const size_t n = run_.size();
    if (n < 3) return;
    const bool sharp = !bisector_ && IsSharpTurn(run_[n - 3], run_[n - 2], run_[n - 1], kSharpTurnLimit);
    if (n == 3) {
      if (sharp || !CircleFits()) {
        PutPoint(run_[1]);
        run_.KeepLast(2);
        chord_ = 0.0f;
      }
      return;
    }
    if (n >= kMaxRunPoints || sharp || !CircleFits()) {
      Emit(n - 1);
      run_.KeepLast(2);
      chord_ = 0.0f;
    }
  }

  TPathRecord Middle(const TPathRecord* p, size_t n) const { return bisector_ ? BisectorPoint(p, n) : p[n / 2]; }

  bool CircleFits() {
    const size_t n = run_.size();
    const TPathRecord* p = run_.data();
    // A run covers at most about half a circle: its chord stops growing there.
    const float chord = PointDistanceXY(p[n - 2], p[0]);
    if (chord < chord_) return false;
    chord_ = chord;
    TPathRecord circle{};
    CircleThroughThreePoints(p[0], Middle(p, n), p[n - 1], circle);
    if (circle.kind == 0) return false;
    const float* xs = run_.xs();
    const float* ys = run_.ys();
    if (n >= 4 && !AllNearCircle<false>(xs, ys, n, circle.x, circle.y, circle.z, 1.0f, tolerance_)) return false;
    const float divisor = ArcToleranceDivisor(circle.z);
    return AllNearCircle<true>(run_.midXs(), run_.midYs(), n - 1, circle.x, circle.y, circle.z, divisor, tolerance_);
  }

  // ---- Emitting a run p[0] .. p[k] (p[0] written) -------------------------------
  void Emit(size_t count) {
    const TPathRecord* p = run_.data();
    const size_t k = count - 1;
    const TPathRecord mid = Middle(p, count);
    TArc arc = ArcOf(p[0], mid, p[k]);
    if (feedByRadius_) {
      LowerFeed(arc.radius);
      for (size_t i = 1; i <= k; ++i) Put(p[i]);
      return;
    }
    if (!(arc.radius >= maxRadius_) && !(arc.radius < kTinyRadius)) AddSweep(arc, p[0], mid, p[k]);
    if (arc.radius < kTinyRadius) {
      for (size_t i = 1; i < k; ++i) PutPoint(p[i]);
    } else if (std::fabs(arc.sweep) <= kDegree || arc.radius >= maxRadius_) {
      PutSpacedInnerPoints(p, k);
    } else {
      PutArc(arc, p, k);
    }
    PutPoint(p[k]);
  }

  TArc ArcOf(const TPathRecord& p0, const TPathRecord& mid, const TPathRecord& pk) const {
    TArc arc;
    // A chord of equal heights is avoided by raising p0 a little; in double
    // and a bounded number of times, so that it ends at any height.
    double y0 = p0.y;
    for (int i = 0; i < kMaxRaises && (y0 == double(mid.y) || y0 == double(pk.y)); ++i) y0 += kRaiseStep;
    TPathRecord a = p0;
    a.y = float(y0);
    TPathRecord c{};
    CircleThroughThreePoints(a, mid, pk, c);
    if (c.kind == 0) return arc;
    arc.cx = c.x;
    arc.cy = c.y;
    if (!(c.z <= kLargestRadius)) {
      arc.radius = kCappedRadius;
      return arc;
    }
    arc.radius = c.z;
    arc.raisedP0 = a;
    arc.hasCircle = true;
    return arc;
  }

  // Start angle, sweep and sense of an arc with a circle: two arc tangents,
  // which only a run that may become an arc needs.
  static void AddSweep(TArc& arc, const TPathRecord& p0, const TPathRecord& mid, const TPathRecord& pk) {
    if (!arc.hasCircle) return;
    const TPathRecord& a = arc.raisedP0;
    arc.start = AngleAbout(p0.x, p0.y, arc.cx, arc.cy);
    const double end = AngleAbout(pk.x, pk.y, arc.cx, arc.cy);
    if (std::fabs(end - arc.start) < kSameAngle) return;
    const double turn = (double(mid.x) - a.x) * (double(pk.y) - a.y) - (double(mid.y) - a.y) * (double(pk.x) - a.x);
    if (turn > 0.0) {
      arc.sweep = end - arc.start + kTwoPi;
      if (arc.sweep > kTwoPi) arc.sweep -= kTwoPi;
      arc.direction = 1.0f;
    } else {
      arc.sweep = end - arc.start - kTwoPi;
      if (arc.sweep < -kTwoPi) arc.sweep += kTwoPi;
    }
  }

  void PutSpacedInnerPoints(const TPathRecord* p, size_t k) {
    TPathRecord last = p[0];
    for (size_t i = 1; i < k; ++i) {
      if (PointDistanceXY(p[i], last) > kInnerPointSpacing) {
        PutPoint(p[i]);
        last = p[i];
      }
    }
  }

  void PutArc(TArc& arc, const TPathRecord* p, size_t k) {
    switch (mode_) {
      case 0:
        // When no sweep ends where the run does, the points stay: a chord
        // straight to the end would cut across the curve.
        if (FitArcSweep(p[0], p[k], arc.radius, arc.start, arc.sweep))
          Put({13, arc.radius, float(arc.start), float(arc.sweep)});
        else
          PutSpacedInnerPoints(p, k);
        break;
      case 1: PutCentrePieces(arc, p[k]); break;
      case 2: Put({19, float(arc.cx), float(arc.cy), float(arc.sweep)}); break;
      case 7: PutFlattened(arc, p[0]); break;
      default: break;  // the arc leaves nothing
    }
  }

  void PutCentrePieces(const TArc& arc, const TPathRecord& pk) {
    int32_t n = 1;
    if (maxAngle_ > 0.0f && std::fabs(arc.sweep) > maxAngle_)
      n = int32_t(std::min(std::ceil(std::fabs(arc.sweep) / maxAngle_), double(kMaxPieces)));
    for (int32_t i = 1; i <= n; ++i) {
      Put({19, float(arc.cx), float(arc.cy), arc.direction});
      if (i == n) break;
      const double a = arc.start + arc.sweep * i / n;
      PutPoint({pk.kind, float(arc.cx + arc.radius * std::cos(a)), float(arc.cy + arc.radius * std::sin(a)), pk.z});
    }
  }

  void PutFlattened(const TArc& arc, const TPathRecord& p0) {
    TCurvePoints points;
    uint16_t count = 0;
    FlattenArc(points, count, p0.x, p0.y, p0.z, arc.radius, arc.radius, float(arc.start), float(arc.sweep));
    const uint8_t kind = p0.kind == 12 ? 12 : 10;
    for (uint16_t i = 0; i + 1 < count; ++i) {
      TPathRecord q = points[i];
      q.kind = kind;
      PutPoint(q);
    }
  }

  // ---- Feeds --------------------------------------------------------------------------
  float FeedPercentOf(float radius) const {
    const float* step = params_.RadiusSteps;
    const float* pct = params_.FeedPercent;
    if (radius <= step[0]) return pct[0];
    if (radius > step[kFeedSteps - 1]) return pct[kFeedSteps - 1];
    int j = 1;
    while (j < kFeedSteps - 1 && radius > step[j]) ++j;
    const float span = step[j] - step[j - 1];
    if (!(span > 0.0f)) return pct[j];
    return std::nearbyint(pct[j - 1] + (pct[j] - pct[j - 1]) * (radius - step[j - 1]) / span);
  }

  void LowerFeed(float radius) {
    const float limit = params_.FeedLimit;
    const float feed = std::min(FeedPercentOf(radius) / 100.0f * limit, toolFeed_);
    if (feed == lastFeed_) return;
    lastFeed_ = feed;
    if (params_.FeedRecords != 0) PutFeed(feed);
  }

  void PutFeed(float feed) {
    TPathRecord f = tool_;
    f.kind = 156;
    f.x = feed;
    Put(f);
  }

  void PutPoint(const TPathRecord& r) {
    if (params_.FeedRecords != 0) {
      const float limit = params_.FeedLimit;
      const float feed = std::min(limit, toolFeed_);
      if (feed != lastFeed_) {
        lastFeed_ = feed;
        PutFeed(feed);
      }
    }
    Put(r);
  }

  void Put(const TPathRecord& r) { out_->push_back(r); }

  const int32_t mode_;
  const bool feedByRadius_, bisector_;
  const float maxAngle_, tolerance_, maxRadius_;
  const TArcFitParams params_;
  std::vector<TPathRecord>* out_;
  TRun run_;
  float lastHeight_ = kNoHeight;
  float chord_ = 0.0f;
  float lastFeed_, toolFeed_;
  TPathRecord tool_{};
};

}  // namespace

bool FitArcSweep(const TPathRecord& p0, const TPathRecord& pk, double radius, double startAngle, double& sweep) {
  const double sign = sweep > 0.0 ? 1.0 : -1.0;
  const double c0 = std::cos(startAngle), s0 = std::sin(startAngle);
  auto at = [&](double angle, double& x, double& y) {
    x = p0.x + radius * (std::cos(angle) - c0);
    y = p0.y + radius * (std::sin(angle) - s0);
  };
  double qx = 0.0, qy = 0.0;
  at(startAngle + sweep - sign * kDegree, qx, qy);
  const double limit = std::hypot(double(pk.x) - qx, double(pk.y) - qy) + kEndSlack;
  double tried = sweep;
  for (int tries = 0; tries <= kSweepReductions; ++tries) {
    double ex = 0.0, ey = 0.0;
    at(startAngle + tried, ex, ey);
    if (std::hypot(ex - qx, ey - qy) <= limit) {
      sweep = tried;
      return true;
    }
    tried = std::fabs(tried) > kDegree ? tried - sign * 0.5 * kDegree : tried * 0.9;
  }
  return false;
}

float ArcToleranceDivisor(float radius) {
  if (!(std::fabs(radius) < 1.0e9f)) return 8.0f;
  const int64_t r = int64_t(radius);
  if (r < 5) return 1.2f;
  if (r < 50) return 1.5f;
  if (r < 250) return 2.0f;
  if (r < 1000) return 4.0f;
  if (r < 5000) return 6.0f;
  return 8.0f;
}

void FitArcsInVectorArray(const TVectorArray& in, std::vector<TPathRecord>& out, int32_t flags, float maxAngle,
                          float tolerance, float maxRadius) {
  TArcFitParams params{};
  core::ReadParamBlock(kArcFitBlock, &params, int(sizeof params));
  out.clear();
  out.reserve(size_t(in.count) + size_t(in.count) / 8);
  TArcFitter fitter(flags, maxAngle, tolerance, maxRadius, params, &out);
  const bool progress = flags >= 0;
  const int32_t progressStep = std::max<int32_t>(1, in.count / 100);
  if (progress) ui::ProgressStart(in.count);
  int32_t untilStep = progressStep;  // counted down: a division per record would cost more than a record
  for (int32_t i = 0; i < in.count; ++i) {
    fitter.Record(in.items[size_t(i)]);
    if (--untilStep == 0) {
      untilStep = progressStep;
      if (progress) ui::ProgressStep(i + 1);
    }
    if ((i + 1) % kEscCheckRecords == 0 && ui::CheckEscCancel()) break;  // IoErrorCode 1
  }
  fitter.Finish();
}

struct TArcFitStream::TState {
  TArcFitter fitter;
};

TArcFitStream::TArcFitStream(int32_t flags, float maxAngle, float tolerance, float maxRadius,
                             const TArcFitParams& params)
    : state_(std::make_unique<TState>(TState{TArcFitter(flags, maxAngle, tolerance, maxRadius, params, nullptr)})) {}

TArcFitStream::~TArcFitStream() = default;

void TArcFitStream::Fit(const TPathRecord* records, size_t count, std::vector<TPathRecord>& out) {
  state_->fitter.SetOutput(out);
  for (size_t i = 0; i < count; ++i) state_->fitter.Record(records[i]);
}

void TArcFitStream::Finish(std::vector<TPathRecord>& out) {
  state_->fitter.SetOutput(out);
  state_->fitter.Finish();
}

bool FitArcsInVectorFile(const std::string& source, const std::string& destination, int32_t flags, float maxAngle,
                         float tolerance, float maxRadius) {
  core::IoErrorCode = 0;
  TVectorArray in;
  if (!LoadVectorArray(source, in)) return false;
  if (in.count == 0) return false;
  TVectorArray out;
  FitArcsInVectorArray(in, out.items, flags, maxAngle, tolerance, maxRadius);
  FreeVectorArray(in);
  out.count = out.capacity = int32_t(out.items.size());
  int32_t written = 0;
  return SaveVectorArray(destination, out, written);
}

}  // namespace drawing
