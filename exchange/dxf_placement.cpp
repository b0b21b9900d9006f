#include "exchange/dxf_placement.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace exchange {

namespace {

constexpr double kPi = std::numbers::pi, kTwoPi = 2 * std::numbers::pi;

double AngleOf(double x, double y) {
  const double a = std::atan2(y, x);
  return a < 0 ? a + kTwoPi : a;
}

double NormalAngle(double a) {
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

// A bulged segment as the arc it stands for (counter-clockwise from x4 to
// y4; a negative bulge turns clockwise: the arc held counter-clockwise, run
// backwards so that a polyline goes on from the segment's end).
void BulgeToArc(TDxfEntity& e) {
  const double dx = e.x2 - e.x1, dy = e.y2 - e.y1;
  const double d = std::hypot(dx, dy);
  if (d == 0) return;
  const double t = 4 * std::atan(e.x4);
  double r = d / (2 * std::sin(t / 2));
  const double u = std::atan2(dy, dx) + (kPi - t) / 2;
  const double cx = e.x1 + r * std::cos(u), cy = e.y1 + r * std::sin(u);
  double a0 = AngleOf(e.x1 - cx, e.y1 - cy), a1 = AngleOf(e.x2 - cx, e.y2 - cy);
  if (r < 0) {
    r = -r;
    std::swap(a0, a1);
    e.reversed = true;
  }
  e.x1 = cx, e.y1 = cy, e.x2 = r, e.y2 = 0, e.x4 = a0, e.y4 = a1;
  e.kind = kDxfArc;
}

// A circle or arc as read (radii and the turn of its x axis) as its centre
// and conjugate half axes.
void MakeConic(TDxfEntity& e) {
  const double rx = e.x2, ry = e.y2 != 0 ? e.y2 : e.x2;
  const double c = std::cos(e.axis), s = std::sin(e.axis);
  e.ux = rx * c, e.uy = rx * s;
  e.vx = -ry * s, e.vy = ry * c;
  e.axis = 0;
  e.conic = true;
}

}  // namespace

TDxfMatrix DxfInsertMatrix(const TDxfInsertPlacement& p) {
  const double c = std::cos(p.turn), s = std::sin(p.turn);
  const double mirror = p.normalZ < 0 ? -1.0 : 1.0;
  TDxfMatrix m;
  m.xx = mirror * c * p.scaleX, m.xy = -mirror * s * p.scaleY;
  m.yx = s * p.scaleX, m.yy = c * p.scaleY;
  m.tx = mirror * p.x - (m.xx * p.baseX + m.xy * p.baseY);
  m.ty = p.y - (m.yx * p.baseX + m.yy * p.baseY);
  m.zz = mirror * p.scaleZ;
  m.tz = mirror * p.z - m.zz * p.baseZ;
  m.turn = p.turn;
  return m;
}

TDxfMatrix DxfMirrorX() {
  TDxfMatrix m;
  m.xx = -1;
  return m;
}

void TransformDxfEntity(TDxfEntity& e, const TDxfMatrix& m) {
  if (e.kind == kDxfSegment) {
    e.kind = kDxfLine;
    if (e.x4 != 0) BulgeToArc(e);
  }
  auto map = [&](double& x, double& y) {
    const double px = x;
    x = m.xx * px + m.xy * y + m.tx;
    y = m.yx * px + m.yy * y + m.ty;
  };
  auto mapZ = [&](double& z) { z = m.zz * z + m.tz; };
  auto linear = [&](double& x, double& y) {
    const double px = x;
    x = m.xx * px + m.xy * y;
    y = m.yx * px + m.yy * y;
  };
  switch (e.kind) {
    case kDxfPoint:
      map(e.x1, e.y1);
      mapZ(e.z1);
      break;
    case kDxfLine:
      map(e.x1, e.y1);
      map(e.x2, e.y2);
      mapZ(e.z1);
      mapZ(e.z2);
      break;
    case kDxfSolid:
      map(e.x1, e.y1);
      map(e.x2, e.y2);
      map(e.x3, e.y3);
      map(e.x4, e.y4);
      break;
    case kDxfCircle:
    case kDxfArc:
      if (std::fabs(e.x4) > kTwoPi) e.x4 = std::fmod(e.x4, kTwoPi);
      if (!e.conic) MakeConic(e);
      map(e.x1, e.y1);
      linear(e.ux, e.uy);
      linear(e.vx, e.vy);
      break;
    case kDxfText:
      if (e.y3 == 0) e.y3 = e.x1;
      if (e.z3 == 0) e.z3 = e.y1;
      map(e.x1, e.y1);
      map(e.y3, e.z3);
      e.x4 += m.turn;
      if (e.x4 > kTwoPi) e.x4 -= kTwoPi;
      break;
    default: break;
  }
}

TDxfEllipseForm DxfEllipseFormOf(const TDxfEntity& e) {
  double ux = e.ux, uy = e.uy, vx = e.vx, vy = e.vy, t0 = e.x4, t1 = e.y4;
  TDxfEllipseForm f{e.x1, e.y1, 0, 0, 0, 0, 0, false};
  // Mirrored: v the other way round, and with it the parameter.
  if (ux * vy - uy * vx < 0) {
    vx = -vx, vy = -vy;
    std::swap(t0, t1);
    t0 = -t0, t1 = -t1;
    f.flipped = true;
  }
  // Turned by phi, conjugate half axes become the principal ones:
  // c + u cos t + v sin t = c + u' cos(t - phi) + v' sin(t - phi).
  const double uu = ux * ux + uy * uy, vv = vx * vx + vy * vy, uv = ux * vx + uy * vy;
  double phi = 0;
  if (std::fabs(uv) > 1e-12 * std::sqrt(uu * vv)) phi = 0.5 * std::atan2(2 * uv, uu - vv);
  const double c = std::cos(phi), s = std::sin(phi);
  const double px = ux * c + vx * s, py = uy * c + vy * s;
  const double qx = vx * c - ux * s, qy = vy * c - uy * s;
  f.rx = std::hypot(px, py), f.ry = std::hypot(qx, qy);
  f.axis = std::atan2(py, px);
  t0 -= phi, t1 -= phi;
  if (std::fabs(f.rx - f.ry) <= 1e-9 * std::max(f.rx, f.ry)) {
    // A circle: one radius, its angles about the centre.
    f.rx = f.ry = (f.rx + f.ry) / 2;
    t0 += f.axis, t1 += f.axis;
    f.axis = 0;
  }
  f.start = NormalAngle(t0), f.end = NormalAngle(t1);
  return f;
}

}  // namespace exchange
