#include "drawing/curve_passes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/checked_files.hpp"
#include "core/path_records.hpp"
#include "drawing/plane_geometry.hpp"
#include "drawing/vector_arrays.hpp"

namespace drawing {
namespace {

using core::TPathRecord;
using Records = std::vector<TPathRecord>;

constexpr double kPi = std::numbers::pi;
constexpr float kSamePoint = 0.001f;
constexpr double kLargestPiece = 35.0 * kPi / 180.0;
constexpr double kShortArc = 0.1;
constexpr double kFirstControlAt = 1.0 / 2.93, kSecondControlAt = 1.93 / 2.93;
constexpr size_t kMinCircleRecords = 2, kMaxCircleRecords = 8;
constexpr size_t kLeastCircleFile = 4;
constexpr int kMostPieces = 1000;  // an arc of many turns is cut at 1000 pieces

// ---- Corner rounding -------------------------------------------------------------------

struct TPoint3 {
  double x, y, z;
};

TPoint3 Of(const TPathRecord& r) { return {r.x, r.y, r.z}; }
TPoint3 Mix(const TPoint3& a, double fa, const TPoint3& b, double fb) {
  return {a.x * fa + b.x * fb, a.y * fa + b.y * fb, a.z * fa + b.z * fb};
}
double Length(const TPoint3& a, const TPoint3& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

class TCornerRounding {
 public:
  TCornerRounding(int16_t n, float d, Records& out) : n_(std::min<int16_t>(n, kMostCornerPoints)), d_(d), out_(out) {}

  void Record(TPathRecord r) {
    switch (r.kind) {
      case 10: case 12: case 18:
        if (r.kind == 10) r.z = depth_;
        if (hasP_ && p_.kind != 11 && hasC_) Round(p_, c_, r);
        else if (hasC_) Put(c_);
        p_ = c_, hasP_ = hasC_;
        c_ = r, hasC_ = true;
        break;
      case 11:
        if (hasC_) Put(c_);
        hasP_ = false;
        c_ = r, hasC_ = true;
        break;
      case 156:
        depth_ = r.y;
        out_.push_back(r);  // the corner candidate stays pending
        break;
      default:
        if (hasC_) Put(c_);
        hasP_ = hasC_ = false;
        out_.push_back(r);
        break;
    }
  }

  void Finish() {
    if (hasC_) Put(c_);
    hasC_ = false;
  }

 private:
  // One end of the rounded run on the segment from the corner c to the
  // point e: d from the corner, or the midpoint of a short segment; count:
  // the points that end asks for.
  TPoint3 End(const TPoint3& c, const TPoint3& e, int& count) const {
    const double length = Length(c, e);
    if (length >= 2.0 * d_) {
      count = 4;
      return Mix(c, 1.0 - d_ / length, e, d_ / length);
    }
    const double steps = std::nearbyint(length / d_);
    count = steps >= 0.0 && steps <= 2.0 ? int(steps) * 3 : 0;  // below 2 d: at most two steps
    return Mix(c, 0.5, e, 0.5);
  }

  void Round(const TPathRecord& p, const TPathRecord& c, const TPathRecord& n) {
    if (!(d_ > 0.0)) {
      Put(c);
      return;
    }
    const uint8_t kind = p.kind == 12 || c.kind == 12 || n.kind == 12 ? 12 : 10;
    const TPoint3 pc = Of(c);
    int m = 0, o = 0;
    const TPoint3 a = End(pc, Of(p), m), b = End(pc, Of(n), o);
    PutPoint(kind, a);
    if (n_ < 0) {
      PutPoint(kind, Mix(Mix(a, 0.25, pc, 0.5), 1.0, b, 0.25));
      PutPoint(kind, b);
      return;
    }
    const int k = n_ <= 1 ? std::max({m, o, 2}) : n_;
    for (int i = 1; i <= k; ++i) {
      const double s = double(i) / k;
      PutPoint(kind, i == k ? b : Mix(Mix(a, (1 - s) * (1 - s), pc, 2 * s * (1 - s)), 1.0, b, s * s));
    }
  }

  void PutPoint(uint8_t kind, const TPoint3& q) { Put(TPathRecord{kind, float(q.x), float(q.y), float(q.z)}); }

  // A point within 0.001 in x and y of the last one written is left out;
  // lines and moves carry no height.
  void Put(TPathRecord r) {
    if (hasLast_ && std::fabs(r.x - last_.x) < kSamePoint && std::fabs(r.y - last_.y) < kSamePoint) return;
    if (r.kind == 10 || r.kind == 11) r.z = 0.0f;
    out_.push_back(r);
    last_ = r, hasLast_ = true;
  }

  const int16_t n_;
  const double d_;
  Records& out_;
  float depth_ = 0.0f;
  TPathRecord p_{}, c_{}, last_{};
  bool hasP_ = false, hasC_ = false, hasLast_ = false;
};

// ---- Circles -------------------------------------------------------------------------

double DistanceXY(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

// Whether the group closes on itself with its arcs and lines on one circle;
// then the start point, the first arc and the circle's radius.
bool FormsCircle(const Records& g, float t, TPathRecord& start, TPathRecord& firstArc, double& radius) {
  if (!PointsCoincide(g.front(), g.back())) return false;
  struct TArcCentre {
    double x, y, r;
  };
  std::vector<TArcCentre> centres;
  const TPathRecord* before = nullptr;  // the last point record
  double sign = 0.0;
  for (const TPathRecord& r : g) {
    if (r.kind == 13) {
      const double s = r.z > 0.0f ? 1.0 : r.z < 0.0f ? -1.0 : 0.0;
      if (before == nullptr || s == 0.0 || (sign != 0.0 && s != sign)) return false;
      if (centres.empty()) start = *before, firstArc = r;
      sign = s;
      centres.push_back({before->x - r.x * std::cos(r.y), before->y - r.x * std::sin(r.y), r.x});
    } else if (r.kind == 10 || r.kind == 11 || r.kind == 12) {
      before = &r;
    }
  }
  if (centres.size() < 2) return false;
  double mx = 0, my = 0, mr = 0;
  for (const TArcCentre& c : centres) mx += c.x, my += c.y, mr += c.r;
  mx /= double(centres.size()), my /= double(centres.size()), mr /= double(centres.size());
  for (const TArcCentre& c : centres)
    if (!(DistanceXY(c.x, c.y, mx, my) <= t) || !(std::fabs(c.r - mr) <= t)) return false;
  for (size_t i = 1; i < g.size(); ++i) {
    const TPathRecord &a = g[i - 1], &b = g[i];
    const bool line = (b.kind == 10 || b.kind == 12) && (a.kind == 10 || a.kind == 11 || a.kind == 12);
    if (!line) continue;
    const double d1 = DistanceXY(a.x, a.y, mx, my), d2 = DistanceXY(b.x, b.y, mx, my);
    const double dm = DistanceXY((double(a.x) + b.x) / 2, (double(a.y) + b.y) / 2, mx, my);
    if (!(std::fabs(d2 - d1) <= t) || !(std::fabs(dm - d1) <= t)) return false;
  }
  radius = mr;
  return true;
}

void FlushGroup(Records& group, float t, Records& out) {
  TPathRecord start{}, arc{};
  double radius = 0.0;
  const bool sized = group.size() >= kMinCircleRecords && group.size() <= kMaxCircleRecords;
  if (sized && FormsCircle(group, t, start, arc, radius)) {
    // A full circle keeps the direction of the arcs it replaces.
    const float sweep = float(arc.z > 0.0f ? 2.0 * kPi : -2.0 * kPi);
    out.push_back(TPathRecord{11, start.x, start.y, 0.0f});
    out.push_back(TPathRecord{13, float(radius), arc.y, sweep});
    out.push_back(TPathRecord{10, start.x, start.y, 0.0f});
  } else {
    out.insert(out.end(), group.begin(), group.end());
  }
  group.clear();
}

// ---- Arcs to Bezier pieces -------------------------------------------------------------

struct TPlanePoint {
  double x, y;
};

// The point of the circle at angle `to`, for a circle through `from` at
// angle `fromAngle`.
TPlanePoint OnCircle(const TPlanePoint& from, double r, double fromAngle, double to) {
  return {from.x + r * (std::cos(to) - std::cos(fromAngle)), from.y + r * (std::sin(to) - std::sin(fromAngle))};
}

// The cubic from s to e through q1 at t1 and q2 at t2: its two control
// points from the Bernstein equations at those parameters.
void ControlPoints(const TPlanePoint& s, const TPlanePoint& q1, const TPlanePoint& q2, const TPlanePoint& e,
                   TPlanePoint& c1, TPlanePoint& c2) {
  const double t1 = kFirstControlAt, t2 = kSecondControlAt;
  auto b1 = [](double t) { return 3 * t * (1 - t) * (1 - t); };
  auto b2 = [](double t) { return 3 * t * t * (1 - t); };
  auto rest = [](double t, double sv, double qv, double ev) {
    return qv - (1 - t) * (1 - t) * (1 - t) * sv - t * t * t * ev;
  };
  const double det = b1(t1) * b2(t2) - b2(t1) * b1(t2);
  const double r1x = rest(t1, s.x, q1.x, e.x), r1y = rest(t1, s.y, q1.y, e.y);
  const double r2x = rest(t2, s.x, q2.x, e.x), r2y = rest(t2, s.y, q2.y, e.y);
  c1 = {(r1x * b2(t2) - r2x * b2(t1)) / det, (r1y * b2(t2) - r2y * b2(t1)) / det};
  c2 = {(b1(t1) * r2x - b1(t2) * r1x) / det, (b1(t1) * r2y - b1(t2) * r1y) / det};
}

// An arc from start; next: the record after it when that is its end point.
void ArcToBezier(const TPathRecord& arc, const TPathRecord& start, const TPathRecord* next, Records& out) {
  const double r = arc.x, a0 = arc.y, w = arc.z;
  const TPlanePoint s0{start.x, start.y};
  if (std::fabs(r * w) <= kShortArc) {
    for (const double to : {a0 + w / 2, a0 + w}) {
      const TPlanePoint p = OnCircle(s0, r, a0, to);
      out.push_back(TPathRecord{10, float(p.x), float(p.y), 0.0f});
    }
    return;
  }
  const double pieces = std::fabs(w) <= kLargestPiece ? 1.0 : std::trunc(std::fabs(w) / kLargestPiece) + 1.0;
  const int count = pieces >= 1.0 && pieces <= kMostPieces ? int(pieces) : pieces > kMostPieces ? kMostPieces : 1;
  const double v = w / count;
  TPlanePoint s = s0;
  double a = a0;
  for (int i = 1; i <= count; ++i) {
    const TPlanePoint q1 = OnCircle(s, r, a, a + v * kFirstControlAt);
    const TPlanePoint q2 = OnCircle(s, r, a, a + v * kSecondControlAt);
    TPlanePoint e = OnCircle(s, r, a, a + v);
    if (i == count && next != nullptr) e = {next->x, next->y};
    TPlanePoint c1{}, c2{};
    ControlPoints(s, q1, q2, e, c1, c2);
    out.push_back(TPathRecord{14, float(c1.x), float(c1.y), 0.0f});
    out.push_back(TPathRecord{15, float(c2.x), float(c2.y), 0.0f});
    out.push_back(TPathRecord{16, float(e.x), float(e.y), 0.0f});
    s = {out.back().x, out.back().y};
    a += v;
  }
}

}  // namespace

bool RoundVectorFileCorners(const std::string& source, const std::string& destination, int16_t n, float d) {
  Records in;
  if (!LoadPathRecords(source, in)) return false;
  Records out;
  out.reserve(in.size() * 2);
  TCornerRounding rounding(n, d, out);
  for (const TPathRecord& r : in) rounding.Record(r);
  rounding.Finish();
  return SavePathRecords(destination, out);
}

void RecogniseCirclesInVectorFile(const std::string& fileName, float tolerance) {
  Records in;
  if (!LoadPathRecords(fileName, in) || in.size() < kLeastCircleFile) return;
  Records out, group;
  out.reserve(in.size());
  for (const TPathRecord& r : in) {
    if (r.kind != 10 && r.kind != 12 && r.kind != 13) FlushGroup(group, tolerance, out);
    group.push_back(r);
  }
  FlushGroup(group, tolerance, out);
  SavePathRecords(fileName, out);
}

void ArcsToBezierInVectorFile(const std::string& fileName) {
  Records in;
  if (!LoadPathRecords(fileName, in) || in.empty()) return;
  Records out;
  out.reserve(in.size() * 2);
  TPathRecord last{};  // the last point written: where an arc starts
  for (size_t i = 0; i < in.size(); ++i) {
    const TPathRecord& r = in[i];
    if (r.kind != 13) {
      out.push_back(r);
      if (r.kind == 10 || r.kind == 11 || r.kind == 12 || r.kind == 16) last = r;
      continue;
    }
    const bool endFollows = i + 1 < in.size() && in[i + 1].kind == 10;
    ArcToBezier(r, last, endFollows ? &in[i + 1] : nullptr, out);
    last = out.back();
    if (endFollows) ++i;  // the arc's end point is now the replacement's last point
  }
  SavePathRecords(fileName, out);
}

}  // namespace drawing
