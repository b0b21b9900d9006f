#include "machine/arc_run.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawing/arc_fitting.hpp"
#include "drawing/plane_geometry.hpp"
#include "machine/machine_driver.hpp"

namespace machine {

using core::TPathRecord;

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kMinSweep = std::numbers::pi / 180;  // 1 degree
constexpr double kMaxArcRadius = 9999.999;
constexpr float kApexShift = 0.6f;
constexpr int kApexRefinements = 2;

float ChordXY(const TPathRecord& a, const TPathRecord& b) { return drawing::PointDistanceXY(a, b); }

}  // namespace

TRunArc ArcThroughRunPoints(const TPathRecord& p1, const TPathRecord& p2, const TPathRecord& p3) {
  TRunArc arc;
  double x1 = p1.x, y1 = p1.y;
  const double x2 = p2.x, y2 = p2.y, x3 = p3.x, y3 = p3.y;
  // The ratios below divide by the height differences from p1. A few raises
  // are enough at any sane height; where 0.0001 no longer changes the value
  // the points count as collinear instead of looping.
  for (int n = 0; n < 4 && (y2 == y1 || y3 == y1); ++n) y1 += 0.0001;
  const double a2 = (x2 - x1) / (y2 - y1), a3 = (x3 - x1) / (y3 - y1);
  const double ax = x2 - x1, ay = y2 - y1, bx = x3 - x1, by = y3 - y1;
  const double det = ax * by - bx * ay;
  if (a2 == a3 || y2 == y1 || y3 == y1 || det == 0 || !std::isfinite(det)) return arc;
  const double h2 = (ax * ax + ay * ay) / 2, h3 = (bx * bx + by * by) / 2;
  const double ux = (h2 * by - h3 * ay) / det, uy = (ax * h3 - bx * h2) / det;
  arc.cx = x1 + ux;
  arc.cy = y1 + uy;
  const double r = std::sqrt(ux * ux + uy * uy);
  arc.radius = std::isfinite(r) ? std::min(r, kMaxArcRadius) : kMaxArcRadius;
  float start = 0, end = 0;
  drawing::AngleOnCircle(start, float(x1), float(y1), float(arc.cx), float(arc.radius), float(arc.cy));
  drawing::AngleOnCircle(end, float(x3), float(y3), float(arc.cx), float(arc.radius), float(arc.cy));
  arc.startAngle = start;
  if (det > 0) {
    arc.sweep = double(end) - start + kTwoPi;
    arc.direction = 1;
  } else {
    arc.sweep = double(end) - start - kTwoPi;
    arc.direction = 0;
  }
  if (arc.sweep > kTwoPi) arc.sweep -= kTwoPi;
  else if (arc.sweep < -kTwoPi) arc.sweep += kTwoPi;
  return arc;
}

namespace {

// The runs that live now (one driver's at a time): the closing gate drops
// what they hold.
std::vector<TArcRun*>& LiveRuns() {
  static std::vector<TArcRun*> runs;
  return runs;
}

}  // namespace

TArcRun::TArcRun(TArcRunSink& sink, ArcFitVariant variant, float tolerance)
    : sink_(sink), variant_(variant), tolerance_(tolerance) {
  points_.reserve(kArcRunPoints);
  LiveRuns().push_back(this);
}

TArcRun::~TArcRun() { std::erase(LiveRuns(), this); }

void TArcRun::DropHeld() {
  points_.clear();
  runZ_ = kNoRunZ;
  lastChord_ = 0;
}

void DropHeldRunPoints() {
  for (TArcRun* run : LiveRuns()) run->DropHeld();
}

void TArcRun::FlushRun() {
  if (MachineErrorCode != 0) return;
  TPathRecord end{};
  AddRunPoint(end);
}

void TArcRun::AddRunPoint(const TPathRecord& r) {
  if (r.kind == 11) {
    EmitPending();
    sink_.SendRunMove(r);
    points_.assign(1, r);
    runZ_ = kNoRunZ;
  } else if (r.kind == 12 && r.z == runZ_) {
    points_.push_back(r);
  } else if (r.kind == 12) {
    EmitPending();
    sink_.SendRunMove(r);
    points_.assign(1, r);
    runZ_ = r.z;
  } else {
    EmitPending();
    points_.clear();
    runZ_ = kNoRunZ;
  }
  const size_t n = points_.size();
  if (n < 3) return;
  if (n == 3) {
    if (!drawing::IsSharpTurn(points_[0], points_[1], points_[2], kRunSharpTurnLimit) && RunStillFits()) return;
    sink_.SendRunMove(points_[1]);
    KeepLastTwo(3);
  } else if (n >= size_t(kArcRunPoints)) {
    EmitRun(kArcRunPoints - 1);
    KeepLastTwo(n);
  } else {
    const bool sharp = drawing::IsSharpTurn(points_[n - 3], points_[n - 2], points_[n - 1], kRunSharpTurnLimit);
    if (!sharp && RunStillFits()) return;
    EmitRun(n - 1);
    KeepLastTwo(n);
  }
}

void TArcRun::KeepLastTwo(size_t end) {
  const TPathRecord a = points_[end - 2], b = points_[end - 1];
  points_.assign({a, b});
}

void TArcRun::EmitPending() {
  const size_t n = points_.size();
  if (n == 2) sink_.SendRunMove(points_[1]);
  else if (n >= 3) EmitRun(n);
}

void TArcRun::EmitRun(size_t n) {
  const TPathRecord apex = FindRunApex(n);
  const TRunArc arc = ArcThroughRunPoints(points_[0], apex, points_[n - 1]);
  if (arc.radius < kRunMinRadius) {
    for (size_t i = 1; i < n; ++i) sink_.SendRunMove(points_[i]);
  } else if (std::fabs(arc.sweep) > kMinSweep && arc.radius < kRunMaxRadius) {
    sink_.SendRunArc(arc, points_[n - 1]);
  } else {
    sink_.SendRunMove(points_[n - 1]);
  }
  lastChord_ = 0;
}

bool TArcRun::RunStillFits() {
  const size_t n = points_.size();
  const float chord = ChordXY(points_[0], points_[n - 2]);
  bool fits = false;
  if (!(chord < lastChord_)) {
    TPathRecord apex = FindRunApex(n);
    float largest = 0;
    fits = variant_ == ArcFitVariant::Kuhlmann ? RefineRunApex(apex) : CheckRunFit(apex, largest);
  }
  lastChord_ = chord;
  return fits;
}

TPathRecord TArcRun::FindRunApex(size_t n) const {
  const TPathRecord& a = points_[0];
  const TPathRecord& b = points_[n - 1];
  const double mx = (double(a.x) + b.x) / 2, my = (double(a.y) + b.y) / 2;
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  if (dx * dx + dy * dy > 0) {
    // A segment crosses the chord's perpendicular bisector where the side of
    // its ends changes: (p - m) . d changes sign.
    for (size_t i = 0; i + 1 < n; ++i) {
      const TPathRecord& p = points_[i];
      const TPathRecord& q = points_[i + 1];
      const double fa = (p.x - mx) * dx + (p.y - my) * dy;
      const double fb = (q.x - mx) * dx + (q.y - my) * dy;
      if ((fa > 0 && fb > 0) || (fa < 0 && fb < 0)) continue;
      const double t = fa == fb ? 0.0 : fa / (fa - fb);
      TPathRecord m = p;
      m.x = float(p.x + t * (double(q.x) - p.x));
      m.y = float(p.y + t * (double(q.y) - p.y));
      return m;
    }
  }
  return points_[n / 2];
}

bool TArcRun::CheckRunFit(const TPathRecord& apex, float& largest) const {
  const size_t n = points_.size();
  TPathRecord circle{};
  drawing::CircleThroughThreePoints(points_[0], apex, points_[n - 1], circle);
  largest = 0;
  if (n > 3) {
    for (size_t i = 1; i < n; ++i) {
      const float d = drawing::DistanceToCircle(circle, points_[i]);
      largest = std::max(largest, d);
      if (!(d < tolerance_)) return false;
    }
  }
  const float divisor = variant_ == ArcFitVariant::Vhf ? drawing::ArcToleranceDivisor(circle.z) : 1.0f;
  for (size_t i = 0; i + 1 < n; ++i) {
    TPathRecord mid{};
    drawing::MidpointRecord(points_[i], points_[i + 1], mid);
    const float d = drawing::DistanceToCircle(circle, mid);
    largest = std::max(largest, d);
    if (!(d / divisor < tolerance_)) return false;
  }
  return true;
}

bool TArcRun::RefineRunApex(TPathRecord& apex) const {
  float largest = 0;
  bool fits = CheckRunFit(apex, largest);
  const size_t n = points_.size();
  for (int k = 0; k < kApexRefinements; ++k) {
    const TPathRecord kept = apex;
    const float keptLargest = largest;
    const bool keptFits = fits;
    TPathRecord circle{};
    drawing::CircleThroughThreePoints(points_[0], apex, points_[n - 1], circle);
    if (!(circle.z > 0)) break;
    const float f = kApexShift * tolerance_ / circle.z;
    apex.x += (circle.x - apex.x) * f;
    apex.y += (circle.y - apex.y) * f;
    fits = CheckRunFit(apex, largest);
    if (largest > keptLargest) {
      // The verdict goes with the apex that is kept.
      apex = kept;
      fits = keptFits;
      break;
    }
  }
  return fits;
}

}  // namespace machine
