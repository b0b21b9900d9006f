/*
 * Computes the plane helpers: distances and coincidence of path records, the circle through three
 * points, angles and rotation about a centre, sharp-turn and steep-descent tests, arc end points
 * and a cutter's half-width. Each function works on its arguments and the constants here;
 * ToolCutWidth alone also writes into the record it is given.
 */
#include "drawing/plane_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace drawing {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr double kRaiseStep = 0.001;
// p1 can share its height with p2 and p3 only when those two lie 0.001 apart
// in y, so three raises always part it from both.
constexpr int kMaxRaises = 3;

float Length(float dx, float dy) { return std::sqrt(dx * dx + dy * dy); }

}  // namespace

float PointDistanceXY(const core::TPathRecord& a, const core::TPathRecord& b) { return Length(a.x - b.x, a.y - b.y); }

bool PointsCoincide(const core::TPathRecord& a, const core::TPathRecord& b) {
  return PointDistanceXY(a, b) < kCoincideDistance;
}

void MidpointRecord(const core::TPathRecord& a, const core::TPathRecord& b, core::TPathRecord& out) {
  out.kind = 10;
  out.x = (a.x + b.x) / 2.0f;
  out.y = (a.y + b.y) / 2.0f;
}

float DistanceToCircle(const core::TPathRecord& circle, const core::TPathRecord& point) {
  // Zero for a point on the circle: centre (0, 0), radius 5 and point (3, 4) give |5 - 5| = 0.
  return std::fabs(circle.z - PointDistanceXY(circle, point));
}

void AngleOnCircle(float& angle, float px, float py, float cx, float r, float cy) {
  // The clamp keeps acos in its domain when the point lies slightly farther than r from the
  // centre; acos gives 0..pi, and a point below the centre is mirrored, so (cx, cy - r) gives pi/2
  // and then 3 pi/2.
  const float g = (px - cx) / r;
  if (g >= 1.0f) {
    angle = 0.0f;
  } else if (g <= -1.0f) {
    angle = kPi;
  } else {
    angle = std::acos(g);  // NaN stays NaN: no angle for a point without position
  }
  if (py < cy) angle = 2.0f * kPi - angle;
}

void CircleThroughThreePoints(const core::TPathRecord& p1, const core::TPathRecord& p2, const core::TPathRecord& p3,
                              core::TPathRecord& out) {
  const double x1 = p1.x, x2 = p2.x, y2 = p2.y, x3 = p3.x, y3 = p3.y;
  double y1 = p1.y;
  for (int n = 0; n < kMaxRaises && (y1 == y2 || y1 == y3); ++n) y1 += kRaiseStep;
  const double ax = x2 - x1, ay = y2 - y1, bx = x3 - x1, by = y3 - y1;
  // Equal slopes of the two chords from p1: the points lie on one line.
  const double det = ax * by - bx * ay;
  if (ax / ay == bx / by || det == 0.0 || !std::isfinite(det)) {
    out = core::TPathRecord{0, 0.0f, 0.0f, kCollinearRadius};
    return;
  }
  // The perpendicular bisectors of p1p2 and p1p3 meet in the centre; relative
  // to p1 they are a.c = |a|^2 / 2 and b.c = |b|^2 / 2.
  const double a2 = (ax * ax + ay * ay) / 2.0, b2 = (bx * bx + by * by) / 2.0;
  // Cramer's rule on those two equations. For p1 (0, 1), p2 (1, 0), p3 (-1, 0): a = (1, -1), b =
  // (-1, -1), det -2, a2 = b2 = 1, so u = (0, -1), centre (0, 0) and radius 1.
  const double ux = (a2 * by - b2 * ay) / det, uy = (ax * b2 - bx * a2) / det;
  out.kind = 10;
  out.x = float(x1 + ux);
  out.y = float(y1 + uy);
  out.z = float(std::sqrt(ux * ux + uy * uy));
}

void SegmentNormal(float& nx, float& ny, float x1, float y1, float x2, float y2, float length) {
  const float dx = x2 - x1, dy = y2 - y1;
  const float l = Length(dx, dy);
  if (l == 0.0f) {
    nx = ny = 0.0f;
    return;
  }
  // Turning (dx, dy) to the left: (0, 0)-(2, 0) with length 1 gives (0, 1).
  nx = -dy * length / l;
  ny = dx * length / l;
}

void RotatePointAbout(float& x, float& y, const core::TPathRecord& centre, float angle) {
  const float dx = x - centre.x, dy = y - centre.y;
  const float r = Length(dx, dy);
  float a;
  // atan alone covers -pi/2..pi/2, so a vertical offset is handled apart and pi is added on the
  // left; (-1, 0) about the origin turned by pi/2 reaches angle 3 pi/2, that is (0, -1).
  if (dx == 0.0f) {
    a = dy > 0.0f ? kPi / 2.0f : dy < 0.0f ? -kPi / 2.0f : 0.0f;
  } else {
    a = std::atan(dy / dx);
    if (dx < 0.0f) a += kPi;
  }
  a += angle;
  x = centre.x + r * std::cos(a);
  y = centre.y + r * std::sin(a);
}

float TanOfAngle(float angle) { return angle == 0.0f ? 0.0f : std::sin(angle) / std::cos(angle); }

float ArcSinSingle(float x) { return std::asin(x); }

bool IsSharpTurn(const core::TPathRecord& p0, const core::TPathRecord& p1, const core::TPathRecord& p2,
                 float limit) {
  const float ax = p1.x - p0.x, ay = p1.y - p0.y, bx = p2.x - p1.x, by = p2.y - p1.y;
  const float la = Length(ax, ay), lb = Length(bx, by);
  if (la == 0.0f || lb == 0.0f) return false;
  if (la > 10.0f * lb || lb > 10.0f * la) return true;
  // The squared length of the summed unit directions is 2 + 2 cos of the turn angle: 4 straight
  // on, 0 for a full reversal, so limit 1 flags turns of more than 120 degrees.
  const float sx = ax / la + bx / lb, sy = ay / la + by / lb;
  return sx * sx + sy * sy < limit;
}

bool IsSteepDescent(const core::TPathRecord& a, const core::TPathRecord& b) {
  if (std::fabs(a.z - b.z) <= 0.001f || a.z <= 0.001f) return false;
  return a.z - b.z > 5.0f * PointDistanceXY(a, b);
}

void SwapSingles(float& a, float& b) { std::swap(a, b); }

void ArcEndPoint(float& x, float& y, float x0, float y0, float r, float startAngle, float sweep) {
  x = x0 + r * (std::cos(startAngle + sweep) - std::cos(startAngle));
  y = y0 + r * (std::sin(startAngle + sweep) - std::sin(startAngle));
}

void CirclePointAtAngle(float& x, float& y, float x0, float y0, float r, float fromAngle, float toAngle) {
  x = x0 + r * (std::cos(toAngle) - std::cos(fromAngle));
  y = y0 + r * (std::sin(toAngle) - std::sin(fromAngle));
}

float ToolCutWidth(core::TToolRecord& tool) {
  tool.CutWidthCapped = 0;
  if (tool.EngravingDepth < 0.0f) tool.EngravingDepth = 0.0f;
  const float depth = tool.EngravingDepth, tip = tool.TipWidth, cone = tool.ConeAngle;
  const float r = tool.CornerRadius, cutting = tool.CuttingRadius;
  float width = tip;
  float rounded = 0.0f;  // depth of the rounded part of the cutter
  // The cutter is a flat tip of half-width tip, a corner arc of radius r and a flank at ConeAngle
  // degrees from the axis; c is where the arc meets the flank, 90 - cone, reduced when the arc
  // would reach the cutting radius first, and rounded is that arc's height.
  if (r > 0.0f) {
    const float b = (cutting - tip) / r;
    float c = (90.0f - cone) * kPi / 180.0f;
    if (b < 1.0f) c = std::min(c, std::asin(std::max(b, 0.0f)));
    rounded = (1.0f - std::cos(c)) * r;
    if (rounded > depth) {
      // The cut stays in the rounded part: the chord of the corner circle.
      return std::min(tip + std::sqrt(r * r - (r - depth) * (r - depth)), cutting);
    }
    width = tip + r * std::sin(c);
  }
  // Without a corner: tip 0, cone 45 and depth 1 give 0 + tan 45 * 1 = 1, unless the cutting
  // radius is smaller.
  if (cone > 0.0f) width += std::tan(cone * kPi / 180.0f) * (depth - rounded);
  if (width > cutting) {
    width = cutting;
    tool.CutWidthCapped = 1;
  }
  return width;
}

}  // namespace drawing
