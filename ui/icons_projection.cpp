// The pictures of the commands for relief shapes, 3D projections, positions in space.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <vector>

#include "ui/icon_kit.hpp"

namespace ui::icons {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// An ellipse as a polygon of n corners, for filled solids seen at an angle.
std::vector<TDot> Ellipse(double cx, double cy, double rx, double ry, double a0 = 0, double a1 = 360, int n = 32) {
  std::vector<TDot> pts;
  for (int i = 0; i <= n; ++i) {
    const double a = (a0 + (a1 - a0) * i / n) * kDegree;
    pts.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return pts;
}

// A stroke of width w from (x1, y1) to (x2, y2), ends cut square.
void Stroke(TSketch& k, double x1, double y1, double x2, double y2, double w, uint32_t c) {
  const double len = std::hypot(x2 - x1, y2 - y1), nx = -(y2 - y1) / len * w / 2, ny = (x2 - x1) / len * w / 2;
  k.Shape({{x1 + nx, y1 + ny}, {x2 + nx, y2 + ny}, {x2 - nx, y2 - ny}, {x1 - nx, y1 - ny}}, c);
}

// An elliptic arc about 1.4 pixels wide, the ellipse turned by rot degrees,
// from angle a0 to a1 (degrees, clockwise on screen, a1 may pass 360).
void EllipseArc(TSketch& k, double cx, double cy, double rx, double ry, double rot, double a0, double a1, uint32_t c) {
  const double cr = std::cos(rot * kDegree), sr = std::sin(rot * kDegree);
  for (int y = 0; y < k.Height(); ++y)
    for (int x = 0; x < k.Width(); ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double u = (dx * cr + dy * sr) / rx, v = (-dx * sr + dy * cr) / ry;
      const double r = std::hypot(u, v), grad = std::hypot(u / rx, v / ry) / r;
      double a = std::atan2(v, u) / kDegree;
      if (a < a0) a += 360;
      if (a <= a1 && std::fabs(r - 1) / grad <= 0.7) k.Dot(x, y, c);
    }
}

// The same arc with an arrow head at a1: the turn about an axis seen at a slant.
void TurnArrow(TSketch& k, double cx, double cy, double rx, double ry, double rot, double a0, double a1, uint32_t c) {
  EllipseArc(k, cx, cy, rx, ry, rot, a0, a1, c);
  const double cr = std::cos(rot * kDegree), sr = std::sin(rot * kDegree);
  const double e = a1 * kDegree, u = rx * std::cos(e), v = ry * std::sin(e);
  const double tu = -rx * std::sin(e), tv = ry * std::cos(e);
  const double tx = tu * cr - tv * sr, ty = tu * sr + tv * cr, len = std::hypot(tx, ty);
  const int dx = int(std::lround(tx / len * 100)), dy = int(std::lround(ty / len * 100));
  k.Shape(Turned({{2.5, 0}, {-1.5, -2.5}, {-1.5, 2.5}}, dx, dy, 1.0, cx + u * cr - v * sr, cy + u * sr + v * cr), c);
}

// A downward arrow from y0 to its tip at y1.
void DownArrow(TSketch& k, int x, int y0, int y1, uint32_t c) {
  k.Box(x, y0, x + 1, y1 - 2, c);
  k.Shape({{x - 1.5, y1 - 2.0}, {x + 3.5, y1 - 2.0}, {x + 1.0, y1 + 1.0}}, c);
}

// The closed outline through the corners, rounded to pixels.
void Outline(TSketch& k, const std::vector<TDot>& pts, uint32_t c) {
  for (size_t i = 0; i < pts.size(); ++i) {
    const TDot a = pts[i], b = pts[(i + 1) % pts.size()];
    k.Line(int(a.x), int(a.y), int(b.x), int(b.y), c);
  }
}

// A light plane lying in space, outlined so it stands off the background.
void Plane(TSketch& k, const std::vector<TDot>& pts) {
  k.Shape(pts, kSky);
  Outline(k, pts, kNavy);
}

// A small red marker of a point the user gives.
void PointMark(TSketch& k, int x, int y) { k.Box(x - 1, y - 1, x, y, kRed); }

// ---- Relief shapes: a solid generated on the work plate ------------------------------

// The work plate, seen from the front and a little above; the solids stand
// on its back edge in rows 0 to 11.
void PlatePart(TSketch& k) {
  k.Line(3, 12, 15, 12, kBrown);
  k.Line(2, 13, 14, 13, kBrass);
  k.Line(1, 14, 13, 14, kBrass);
  k.Line(0, 15, 12, 15, kBrown);
  k.Dot(14, 13, kBrown), k.Dot(13, 14, kBrown);
}
constexpr TIconFamily kReliefShapeFamily{"relief shape", PlatePart};

// A wedge rising to the right, the depth running up to the right.
void Wedge(TSketch& k) {
  k.Shape({{2, 12}, {10, 12}, {10, 3}}, kBlue);
  k.Shape({{2, 12}, {10, 3}, {13.5, 0}, {5.5, 9}}, kSky);
  k.Shape({{10, 12}, {10, 3}, {13.5, 0}, {13.5, 9}}, kNavy);
  k.Line(2, 11, 10, 3, kNavy);
}

void DrawSlope(TSketch& k) {
  Wedge(k);
  k.Line(5, 10, 9, 6, kDark);
}

void DrawSlopeByPoints(TSketch& k, int points) {
  Wedge(k);
  PointMark(k, 3, 11);
  PointMark(k, 10, 4);
  PointMark(k, 14, 1);
  if (points == 4) PointMark(k, 7, 8);
}

// A rounded bar along a bent polyline.
void DrawPolylineRadius(TSketch& k) {
  const TDot p[] = {{2, 10}, {7, 4}, {14, 9}};
  for (int i = 0; i < 2; ++i) Stroke(k, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, 4.5, kNavy);
  for (const TDot& d : p) k.Disc(d.x, d.y, 2.2, kNavy);
  for (int i = 0; i < 2; ++i) Stroke(k, p[i].x, p[i].y - 0.8, p[i + 1].x, p[i + 1].y - 0.8, 1.6, kSky);
  k.Disc(7, 3.4, 1.0, kSky);
}

// A saddle: the top dips in the middle along the front, rises to both sides.
double SaddleDip(int x) { return std::sin((x - 1) * std::numbers::pi / 14); }

void DipLine(TSketch& k, double top, double depth) {
  const auto y = [&](int x) { return int(std::lround(top + depth * SaddleDip(x))); };
  for (int x = 1; x < 15; ++x) k.Line(x, y(x), x + 1, y(x + 1), kNavy);
}

void DrawSaddle(TSketch& k) {
  std::vector<TDot> body = {{1, 12}}, top;
  for (int x = 1; x <= 15; ++x) body.push_back({double(x), 4 + 4 * SaddleDip(x)});
  body.push_back({15, 12});
  k.Shape(body, kBlue);
  for (int x = 1; x <= 15; ++x) top.push_back({double(x), 4 + 4 * SaddleDip(x)});
  for (int x = 15; x >= 1; --x) top.push_back({double(x), 1 + 3 * SaddleDip(x)});
  k.Shape(top, kSky);
  DipLine(k, 0.6, 3);
  DipLine(k, 3.6, 4);
}

// Half an ellipsoid standing on the plate.
void DrawEllipsoid(TSketch& k) {
  k.Shape(Ellipse(8.5, 12, 6.5, 10.5, 180, 360), kBlue);
  k.Shape(Ellipse(7, 7, 3, 4.5), kSky);
  k.Disc(6, 5, 1.3, kWhite);
  EllipseArc(k, 8.5, 12, 6.5, 10.5, 0, 180, 360, kNavy);
}

// A cone lying on its side, its base towards the left.
void DrawLyingCone(TSketch& k) {
  k.Shape({{4, 3}, {15.5, 11.9}, {4, 11.9}}, kBlue);
  k.Shape({{4, 3}, {15.5, 11.9}, {9, 5.5}}, kSky);
  k.Shape(Ellipse(4, 7.5, 2.5, 4.5), kNavy);
  k.Shape(Ellipse(4, 7.5, 1.4, 3.4), kSky);
}

// A cone standing on its base.
void DrawStandingCone(TSketch& k) {
  k.Shape(Ellipse(8.5, 9.5, 6, 2.3), kBlue);
  k.Shape({{2.5, 9.5}, {8.5, 0}, {14.5, 9.5}}, kBlue);
  k.Shape({{2.5, 9.5}, {8.5, 0}, {8.5, 11.8}, {5, 11.3}}, kSky);
  k.Line(8, 1, 2, 10, kNavy), k.Line(9, 1, 14, 10, kNavy);
}

// A profile along a polyline, pushed back into depth.
void DrawPolylineProfile(TSketch& k) {
  const TDot p[] = {{1, 6}, {4, 3}, {7, 8}, {10, 4}};
  for (int i = 0; i < 3; ++i)
    k.Shape({p[i], p[i + 1], {p[i + 1].x + 4, p[i + 1].y - 3}, {p[i].x + 4, p[i].y - 3}}, i == 1 ? kBlue : kSky);
  k.Shape({{1, 12}, {1, 6}, {4, 3}, {7, 8}, {10, 4}, {10, 12}}, kBlue);
  k.Shape({{10, 12}, {10, 4}, {14, 1}, {14, 9}}, kNavy);
  for (int i = 0; i < 3; ++i) k.Line(int(p[i].x), int(p[i].y), int(p[i + 1].x), int(p[i + 1].y), kRed);
}

// A surface spanned over posts of given heights.
void DrawSupportPoints(TSketch& k) {
  const int xs[] = {3, 7, 11, 14}, tops[] = {7, 3, 5, 8};
  for (int i = 0; i < 3; ++i) k.Line(xs[i], tops[i], xs[i + 1], tops[i + 1], kBlue);
  for (int i = 0; i < 4; ++i) {
    k.Line(xs[i], tops[i] + 1, xs[i], 11, kNavy);
    PointMark(k, xs[i] + 1, tops[i]);
  }
}

// A raised ring along a closed polyline.
std::vector<TDot> Hexagon(double cx, double cy, double rx, double ry) {
  return {{cx - rx, cy},          {cx - rx / 2, cy - ry}, {cx + rx / 2, cy - ry},
          {cx + rx, cy},          {cx + rx / 2, cy + ry}, {cx - rx / 2, cy + ry}};
}

void DrawPolylineRing(TSketch& k) {
  k.Shape(Hexagon(8.5, 7.5, 7, 4), kNavy);
  Plane(k, Hexagon(8.5, 5, 7, 4));
  k.Shape(Hexagon(8.5, 5, 3.5, 2), kNavy);
  k.Shape(Hexagon(8.5, 6, 3, 1.2), kBrass);
}

// A path above a surface, carried down onto it.
void DrawProjections(TSketch& k) {
  k.Shape({{1, 12}, {1, 8}, {4, 6}, {8, 9}, {12, 6}, {15, 8}, {15, 12}}, kBlue);
  k.Line(1, 8, 4, 6, kRed), k.Line(4, 6, 8, 9, kRed), k.Line(8, 9, 12, 6, kRed), k.Line(12, 6, 15, 8, kRed);
  k.Line(1, 1, 15, 1, kRed);
  DownArrow(k, 3, 2, 4, kDark);
  DownArrow(k, 11, 2, 4, kDark);
}

// Heights running along a reference segment: a gradient on a tile.
void DrawGradientAlongSegment(TSketch& k) {
  const uint32_t bands[] = {kNavy, kBlue, kSky, kPaper};
  for (int i = 0; i < 4; ++i) {
    const double x0 = 0.5 + 3 * i, x1 = x0 + 3;
    k.Shape({{x0, 11}, {x1, 11}, {x1 + 3, 3}, {x0 + 3, 3}}, bands[i]);
  }
  k.Line(12, 10, 15, 3, kNavy), k.Line(4, 3, 15, 3, kNavy);
  k.Line(3, 9, 12, 5, kRed);
  k.Disc(3, 9.5, 1.6, kRed), k.Disc(12.5, 5, 1.6, kRed);
}

// ---- Projections: views and settings of paths in space --------------------------------

// Three axes in the lower left corner: X red, Y green, Z blue.
void AxesPart(TSketch& k) {
  k.Dot(1, 14, kDark);
  k.Line(2, 14, 4, 14, kRed);
  k.Line(1, 11, 1, 13, kBlue);
  k.Dot(2, 13, kGreen), k.Dot(3, 12, kGreen);
}
constexpr TIconFamily kProjectionFamily{"projection", AxesPart};

// A surface in the lower right that paths are carried onto.
void Surface(TSketch& k) {
  k.Shape({{5, 16}, {5, 12}, {8, 10}, {11, 12}, {16, 9}, {16, 16}}, kGrey);
  k.Line(5, 12, 7, 10, kRed), k.Line(7, 10, 10, 12, kRed), k.Line(10, 12, 15, 9, kRed);
}

void DrawProjection(TSketch& k) {
  Surface(k);
  k.Line(5, 3, 8, 0, kNavy), k.Line(8, 0, 11, 3, kNavy), k.Line(11, 3, 14, 0, kNavy);
  DownArrow(k, 6, 4, 8, kBlue);
  DownArrow(k, 12, 4, 7, kBlue);
}

void DrawMultiProjection(TSketch& k) {
  Surface(k);
  for (int i = 0; i < 3; ++i) k.Line(3 + 2 * i, 5 - 2 * i, 11 + 2 * i, 5 - 2 * i, i == 1 ? kPurple : kNavy);
  DownArrow(k, 10, 6, 8, kBlue);
}

void DrawShowProjection(TSketch& k) {
  Surface(k);
  k.Shape(Ellipse(9.5, 3.5, 6, 3.2), kNavy);
  k.Shape(Ellipse(9.5, 3.5, 5, 2.2), kWhite);
  k.Disc(9.5, 3.5, 2, kBlue);
  k.Disc(9.5, 3.5, 0.8, kBlack);
}

// A field with a number, and the point it gives.
void InputField(TSketch& k) {
  k.Box(5, 0, 15, 6, kWhite);
  k.Frame(5, 0, 15, 6, kDark);
  k.Text(7, 1, "12", kNavy);
  k.Line(14, 1, 14, 5, kBlack);
}

void DrawPositionInput(TSketch& k) {
  InputField(k);
  k.Line(9, 8, 9, 15, kDark), k.Line(6, 11, 12, 11, kDark);
  k.Ring(9.5, 11.5, 2, 3.2, kRed);
}

// The position given on a block: the block's corner is the point.
void DrawPositionOnBlock(TSketch& k) {
  InputField(k);
  k.Shape({{7, 15.9}, {13, 15.9}, {13, 10}, {7, 10}}, kBlue);
  k.Shape({{7, 10}, {13, 10}, {15.9, 8}, {10, 8}}, kSky);
  k.Shape({{13, 15.9}, {15.9, 13}, {15.9, 8}, {13, 10}}, kNavy);
  k.Disc(13, 10, 1.8, kRed);
}

void DrawPositionByAngle(TSketch& k) {
  k.Line(5, 14, 15, 14, kBlack);
  k.Line(5, 14, 13, 3, kBlack);
  k.Arc(5.5, 14.5, 6.5, 1.3, 306, 360, kBlue);
  k.Disc(13, 3, 2, kRed);
}

// A point in space with its drop to the floor and its height.
void DrawShowPosition3D(TSketch& k) {
  Plane(k, {{5, 15}, {12, 15}, {15.9, 11}, {9, 11}});
  for (int y = 5; y <= 12; y += 2) k.Dot(10, y, kDark);
  k.Disc(10.5, 2.5, 2, kRed);
  k.Line(14, 1, 14, 8, kBlue);
  k.Shape({{12.5, 2.5}, {16, 2.5}, {14.2, 0}}, kBlue);
  k.Box(10, 13, 11, 13, kRed);
}

// Paths around a turning axis: projection on more than three axes.
void DrawMultiAxis(TSketch& k) {
  k.Box(5, 6, 13, 12, kSky);
  k.Line(5, 6, 13, 6, kNavy), k.Line(5, 12, 13, 12, kNavy);
  k.Shape(Ellipse(13.5, 9, 2, 3.5), kBlue);
  k.Line(6, 11, 8, 7, kRed), k.Line(8, 7, 10, 11, kRed), k.Line(10, 11, 12, 7, kRed);
  k.Line(0, 9, 3, 9, kDark);
  k.Arc(9, 6, 5, 1.3, 200, 340, kGreen);
  k.Shape({{13, 2}, {15.5, 5}, {12, 6}}, kGreen);
}

// A small box in space, for the views of the projection.
void Cube(TSketch& k, double x, double y, double s) {
  k.Shape({{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}}, kBlue);
  k.Shape({{x, y}, {x + s, y}, {x + s * 1.5, y - s / 2}, {x + s / 2, y - s / 2}}, kSky);
  k.Shape({{x + s, y}, {x + s * 1.5, y - s / 2}, {x + s * 1.5, y + s / 2}, {x + s, y + s}}, kNavy);
}

void DrawProjectionFitted(TSketch& k) {
  Cube(k, 7, 5.5, 5);
  for (int dx : {0, 1})
    for (int dy : {0, 1}) {
      const int x = dx ? 15 : 5, y = dy ? 12 : 0, sx = dx ? -1 : 1, sy = dy ? -1 : 1;
      k.Line(x, y, x + 2 * sx, y, kDark), k.Line(x, y, x, y + 2 * sy, kDark);
    }
}

void DrawProjectionZoom(TSketch& k) {
  k.Dashed(5, 0, 15, 9, kRed);
  Cube(k, 7, 4, 4);
  k.Disc(9.5, 12.5, 2.2, kSky);
  k.Ring(9.5, 12.5, 2, 3.2, kDark);
  k.Line(12, 14, 13, 15, kDark), k.Line(12, 15, 13, 14, kDark);
}

// A block with the groove of the cutter.
void DrawVolumeView(TSketch& k) {
  k.Shape({{5, 10}, {12, 10}, {16, 7}, {9, 7}}, kBrass);
  k.Shape({{5, 10}, {12, 10}, {12, 15}, {5, 15}}, kOrange);
  k.Shape({{12, 10}, {16, 7}, {16, 12}, {12, 15}}, kBrown);
  k.Line(7, 9, 13, 9, kDark), k.Line(8, 8, 14, 8, kDark);
  k.Box(9, 0, 11, 3, kGrey);
  k.Shape({{9, 4}, {12, 4}, {10.5, 7}}, kDark);
}

// The relief as lines in space: profiles one behind the other.
void DrawReliefLines(TSketch& k) {
  const uint32_t fills[] = {kNavy, kBlue, kSky};
  for (int i = 2; i >= 0; --i) {
    const double x = 5 + i, y = 15 - 3 * i;
    k.Shape({{x, y}, {x + 2, y - 4}, {x + 4, y - 2}, {x + 6, y - 6}, {x + 8.9, y}}, fills[i]);
  }
}

// The projection's settings: along an axis (X, Y or Z), each a shift (S),
// a height (Z) or a turn (R); some have a first and a second value.
enum class Axis { X, Y, Z };

void AxisLine(TSketch& k, Axis a) {
  if (a == Axis::X) k.Line(5, 9, 15, 9, kRed);
  if (a == Axis::Y) k.Line(5, 13, 15, 3, kGreen);
  if (a == Axis::Z) k.Line(10, 1, 10, 15, kBlue);
}

// The object's old place dashed, its new place filled, the arrow between
// them in the colour of the axis, and the axis beneath.
void DrawShiftAlong(TSketch& k, Axis a) {
  if (a == Axis::X) {
    k.Line(6, 13, 15, 13, kRed);
    k.Dashed(1, 3, 5, 7, kDark);
    k.Box(11, 3, 15, 7, kNavy);
    Arrow(k, 1, 0, kRed, 0.36, 8.5, 5.5);
  } else {
    k.Line(7, 15, 15, 7, kGreen);
    k.Dashed(1, 6, 5, 10, kDark);
    k.Box(10, 0, 14, 4, kNavy);
    Arrow(k, 1, -1, kGreen, 0.45, 8, 5.5);
  }
}

void ZArrows(TSketch& k, double cx) {
  k.Line(int(cx), 2, int(cx), 10, kBlue), k.Line(int(cx) + 1, 2, int(cx) + 1, 10, kBlue);
  k.Shape({{cx - 2, 3}, {cx + 3, 3}, {cx + 0.5, 0}}, kBlue);
  k.Shape({{cx - 2, 9}, {cx + 3, 9}, {cx + 0.5, 12}}, kBlue);
}

void DrawHeightAlong(TSketch& k, Axis a) {
  if (a == Axis::Z) Plane(k, {{5, 15}, {12, 15}, {15.9, 12}, {8, 12}});
  else AxisLine(k, a);
  ZArrows(k, a == Axis::Y ? 12 : 10);
}

// A turn about the axis: an arc round it with its arrow head.
void DrawTurnAbout(TSketch& k, Axis a) {
  AxisLine(k, a);
  if (a == Axis::X) TurnArrow(k, 10, 9.5, 2.5, 5.5, 0, 60, 360, kBlack);
  if (a == Axis::Y) TurnArrow(k, 9.5, 9.5, 4.5, 2.5, 45, 60, 360, kBlack);
  if (a == Axis::Z) TurnArrow(k, 10.5, 8.5, 4.5, 2.2, 0, 150, 450, kBlack);
}

void Step(TSketch& k, int n) { k.Text(1, 0, n == 1 ? "1" : "2", kBlack, 1, 2); }

void DrawXYPlane(TSketch& k) {
  k.Shape({{5, 14}, {12, 14}, {16, 9}, {9, 9}}, kSky);
  k.Line(5, 14, 12, 14, kRed);
  k.Line(5, 14, 9, 9, kGreen);
  k.Line(9, 9, 15, 9, kNavy), k.Line(12, 14, 15, 10, kNavy);
  Arrow(k, 0, 1, kBlue, 0.45, 10.5, 4);
}

// ---- Unrolling: paths wrapped onto a cylinder or unrolled from it ----------------------

// The outline of an upright cylinder at the right.
void CylinderPart(TSketch& k) {
  k.Ring(12.5, 3.5, 1.6, 2.6, kNavy);
  k.Line(10, 4, 10, 13, kNavy), k.Line(15, 4, 15, 13, kNavy);
  k.Dot(11, 14, kNavy), k.Dot(12, 14, kNavy), k.Dot(13, 14, kNavy), k.Dot(14, 14, kNavy);
}
constexpr TIconFamily kUnrollFamily{"unrolling", CylinderPart};

// The flat sheet at the left and the arrow that carries it onto the cylinder.
void FlatSheet(TSketch& k) {
  k.Box(0, 4, 6, 13, kPaper);
  k.Frame(0, 4, 6, 13, kDark);
  k.Line(4, 1, 4, 3, kBlue);
  k.Shape({{5, 1}, {8, 1}, {8, -0.5}, {10, 1.5}, {8, 3.5}, {8, 2}, {5, 2}}, kBlue);
}

void Wave(TSketch& k, int x0, int x1, double step) {
  for (int x = x0; x <= x1; ++x) {
    const int y = 8 + int(std::lround(2 * std::sin((x - x0 + 1) * step)));
    k.Box(x, y, x, y + 1, kRed);
  }
}

// A wave on the flat sheet, and the same wave wrapped round the cylinder.
void DrawUnroll(TSketch& k) {
  FlatSheet(k);
  Wave(k, 1, 5, 1.3);
  Wave(k, 11, 14, 1.6);
}

// A band with the corners of a ring laid flat, and the band round the cylinder.
void DrawUnrollRing(TSketch& k) {
  FlatSheet(k);
  k.Box(1, 8, 5, 10, kBlue);
  k.Dot(3, 7, kNavy), k.Dot(3, 11, kNavy);
  for (int x = 11; x <= 14; ++x) {
    const int sag = (x == 11 || x == 14) ? 0 : 1;
    k.Line(x, 8 + sag, x, 10 + sag, kBlue);
  }
}


// ---- The projection kinds of the relief's line projection (72 x 48) ----------------------
// A hill on a 9 x 7 grid, seen from the front and above: column i, row j at
// the height of a bump, each row shifted up and right as it lies further back.
TDot HillPoint(int i, int j) {
  const double u = (i - 4) / 4.0, v = (j - 3) / 3.0;
  const double h = 14 * std::exp(-1.6 * (u * u + v * v));
  return {8 + 6.0 * i + 2.0 * j, 42 - 3.5 * j - h};
}

void DrawKindGrid(TSketch& k) {
  for (int j = 0; j < 7; ++j)
    for (int i = 0; i < 8; ++i) {
      const TDot a = HillPoint(i, j), b = HillPoint(i + 1, j);
      k.Line(int(a.x), int(a.y), int(b.x), int(b.y), kNavy);
    }
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 6; ++j) {
      const TDot a = HillPoint(i, j), b = HillPoint(i, j + 1);
      k.Line(int(a.x), int(a.y), int(b.x), int(b.y), kBlue);
    }
}

void DrawKindVector(TSketch& k) {
  for (int j = 6; j >= 0; --j)
    for (int i = 0; i < 8; ++i) {
      const TDot a = HillPoint(i, j), b = HillPoint(i + 1, j);
      Stroke(k, a.x, a.y, b.x, b.y, 1.6, j % 2 == 0 ? kNavy : kRed);
    }
}

void DrawKindPoint(TSketch& k) {
  for (int j = 0; j < 7; ++j)
    for (int i = 0; i < 9; ++i) {
      const TDot a = HillPoint(i, j);
      k.Box(int(a.x), int(a.y), int(a.x) + 1, int(a.y) + 1, kNavy);
    }
}

void DrawKindSurface(TSketch& k) {
  constexpr uint32_t kShades[4] = {kGreen, kLime, kYellow, kOrange};
  for (int j = 5; j >= 0; --j)
    for (int i = 0; i < 8; ++i) {
      const TDot a = HillPoint(i, j), b = HillPoint(i + 1, j), c = HillPoint(i + 1, j + 1), d = HillPoint(i, j + 1);
      const double top = std::min(std::min(a.y, b.y), std::min(c.y, d.y));
      const int shade = std::clamp(int((40 - top) / 6), 0, 3);
      k.Shape({a, b, c, d}, kShades[shade]);
    }
  for (int i = 0; i < 8; ++i) {
    const TDot a = HillPoint(i, 0), b = HillPoint(i + 1, 0);
    k.Line(int(a.x), int(a.y), int(b.x), int(b.y), kDark);
  }
}

// The wide pad's button back to the compact pad: a pad window with its 3 x 3 buttons.
void DrawCompactPad(TSketch& k) {
  k.Box(1, 2, 14, 13, kFace);
  k.Frame(1, 2, 14, 13, kNavy);
  k.Box(2, 3, 13, 4, kBlue);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) k.Box(4 + 3 * c, 6 + 2 * r, 5 + 3 * c, 6 + 2 * r, r == 1 && c == 1 ? kRed : kDark);
}

}  // namespace

void AddProjectionIcons(TRecipeList& out) {
  const TIconFamily* shape = &kReliefShapeFamily;
  const TIconFamily* proj = &kProjectionFamily;
  const TPictureRecipe recipes[] = {
      {"Projektionen", 16, 16, DrawProjections, shape},
      {"PSchraege", 16, 16, DrawSlope, shape},
      {"PSchraege3P", 16, 16, [](TSketch& k) { DrawSlopeByPoints(k, 3); }, shape},
      {"PSchraege4P", 16, 16, [](TSketch& k) { DrawSlopeByPoints(k, 4); }, shape},
      {"PPolyRad", 16, 16, DrawPolylineRadius, shape},
      {"PSattel", 16, 16, DrawSaddle, shape},
      {"PEllipse", 16, 16, DrawEllipsoid, shape},
      {"PLiegKegel", 16, 16, DrawLyingCone, shape},
      {"PKegekSt", 16, 16, DrawStandingCone, shape},
      {"PPolylinie", 16, 16, DrawPolylineProfile, shape},
      {"PStuetzpkt", 16, 16, DrawSupportPoints, shape},
      {"PPolyring", 16, 16, DrawPolylineRing, shape},
      {"VerlBezStrecke", 16, 16, DrawGradientAlongSegment, shape},
      {"ProjNormZoom", 16, 16, DrawProjectionFitted, proj},
      {"ProjNZoom", 16, 16, DrawProjectionZoom, proj},
      {"ProjVolumen", 16, 16, DrawVolumeView, proj},
      {"ProjNormRel", 16, 16, DrawReliefLines, proj},
      {"PProjektion", 16, 16, DrawProjection, proj},
      {"PMultProj", 16, 16, DrawMultiProjection, proj},
      {"PZeigeProj", 16, 16, DrawShowProjection, proj},
      {"PPosEingabe", 16, 16, DrawPositionInput, proj},
      {"PPosEingBl", 16, 16, DrawPositionOnBlock, proj},
      {"PPosWinkel", 16, 16, DrawPositionByAngle, proj},
      {"ZEIGEPOS3DZ", 16, 16, DrawShowPosition3D, proj},
      {"_MEHRACHPROJ", 16, 16, DrawMultiAxis, proj},
      {"ProjEXY", 16, 16, DrawXYPlane, proj},
      {"ProjESX", 16, 16, [](TSketch& k) { DrawShiftAlong(k, Axis::X); }, proj},
      {"ProjESY", 16, 16, [](TSketch& k) { DrawShiftAlong(k, Axis::Y); }, proj},
      {"ProjEZ", 16, 16, [](TSketch& k) { DrawHeightAlong(k, Axis::Z); }, proj},
      {"ProjEZX", 16, 16, [](TSketch& k) { DrawHeightAlong(k, Axis::X); }, proj},
      {"ProjEZY", 16, 16, [](TSketch& k) { DrawHeightAlong(k, Axis::Y); }, proj},
      {"ProjEZ1", 16, 16, [](TSketch& k) { DrawHeightAlong(k, Axis::Z), Step(k, 1); }, proj},
      {"ProjEZ2", 16, 16, [](TSketch& k) { DrawHeightAlong(k, Axis::Z), Step(k, 2); }, proj},
      {"ProjER", 16, 16, [](TSketch& k) { DrawTurnAbout(k, Axis::Z); }, proj},
      {"ProjERX", 16, 16, [](TSketch& k) { DrawTurnAbout(k, Axis::X); }, proj},
      {"ProjERY", 16, 16, [](TSketch& k) { DrawTurnAbout(k, Axis::Y); }, proj},
      {"ProjER1", 16, 16, [](TSketch& k) { DrawTurnAbout(k, Axis::Z), Step(k, 1); }, proj},
      {"ProjER2", 16, 16, [](TSketch& k) { DrawTurnAbout(k, Axis::Z), Step(k, 2); }, proj},
      {"Abrollen", 16, 16, DrawUnroll, &kUnrollFamily},
      {"AbrollPolyRing", 16, 16, DrawUnrollRing, &kUnrollFamily},
      {"ProjGitter", 72, 48, DrawKindGrid, nullptr},
      {"ProjVektor", 72, 48, DrawKindVector, nullptr},
      {"ProjPunkt", 72, 48, DrawKindPoint, nullptr},
      {"ProjFlaech", 72, 48, DrawKindSurface, nullptr},
      {"_ProjNorm1", 16, 16, DrawCompactPad, nullptr},
  };
  out.insert(out.end(), std::begin(recipes), std::end(recipes));
}

}  // namespace ui::icons
