// The pictures of the commands for drawing elements, points and corners, dimensions.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <numbers>
#include <vector>

#include "ui/icon_kit.hpp"

namespace ui::icons {

namespace {

// ---- Strokes and points ---------------------------------------------------------

struct TPix {
  int x, y;
};

// A point of a path, filled: the points a command places or keeps.
void Node(TSketch& k, int x, int y, uint32_t c = kRed) { k.Box(x - 1, y - 1, x + 1, y + 1, c); }

// A point of a path as the editor shows it: a small open square.
void OpenNode(TSketch& k, int x, int y) {
  k.Frame(x - 1, y - 1, x + 1, y + 1, kBlack);
  k.Dot(x, y, kWhite);
}

// A line two pixels wide: the second pass lies beside the first, across
// the line's main direction, so steep and flat lines both stay bold.
void Stroke(TSketch& k, int x1, int y1, int x2, int y2, uint32_t c) {
  k.Line(x1, y1, x2, y2, c);
  if (std::abs(x2 - x1) >= std::abs(y2 - y1))
    k.Line(x1, y1 + 1, x2, y2 + 1, c);
  else
    k.Line(x1 + 1, y1, x2 + 1, y2, c);
}

// A line of 2-on, 1-off dashes: construction lines and what a command removes.
void DashedLine(TSketch& k, int x1, int y1, int x2, int y2, uint32_t c) {
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  for (int err = dx + dy, n = 0;; ++n) {
    if (n % 3 != 2) k.Dot(x1, y1, c);
    if (x1 == x2 && y1 == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x1 += sx;
    if (e2 <= dx) err += dx, y1 += sy;
  }
}

void Chain(TSketch& k, std::initializer_list<TPix> pts, uint32_t c, bool wide = false) {
  const TPix* prev = nullptr;
  for (const TPix& p : pts) {
    if (prev) wide ? Stroke(k, prev->x, prev->y, p.x, p.y, c) : k.Line(prev->x, prev->y, p.x, p.y, c);
    prev = &p;
  }
}

// A curve given as a function of t in 0..1, drawn as short lines.
void Curve(TSketch& k, const std::function<TDot(double)>& at, uint32_t c, bool wide = false) {
  TDot a = at(0);
  for (int i = 1; i <= 24; ++i) {
    const TDot b = at(i / 24.0);
    const int x1 = int(std::lround(a.x)), y1 = int(std::lround(a.y));
    const int x2 = int(std::lround(b.x)), y2 = int(std::lround(b.y));
    wide ? Stroke(k, x1, y1, x2, y2, c) : k.Line(x1, y1, x2, y2, c);
    a = b;
  }
}

TDot Bezier(TPix p0, TPix p1, TPix p2, TPix p3, double t) {
  const double u = 1 - t, a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

// An ellipse's outline of width w around the pixel centre (cx, cy).
void EllipseRing(TSketch& k, double cx, double cy, double rx, double ry, double w, uint32_t c) {
  for (int y = 0; y < k.Height(); ++y)
    for (int x = 0; x < k.Width(); ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double f = std::sqrt(dx * dx / (rx * rx) + dy * dy / (ry * ry));
      if (f > 0 && std::fabs(std::hypot(dx, dy) * (1 - 1 / f)) <= w / 2) k.Dot(x, y, c);
    }
}

// An arrow head with its tip at the pixel (x, y), pointing along (dx, dy),
// `depth` pixels long: drawn pixel by pixel, as a turned shape comes out
// blotchy at this size.
void Head(TSketch& k, int x, int y, int dx, int dy, uint32_t c, int depth = 3) {
  for (int i = 0; i < depth; ++i) {
    const int bx = x - dx * i, by = y - dy * i;
    if (dx != 0 && dy != 0)
      for (int j = 0; j <= i; ++j) k.Dot(x - dx * j, y - dy * (i - j), c);
    else if (dx != 0)
      k.Line(bx, by - i, bx, by + i, c);
    else
      k.Line(bx - i, by, bx + i, by, c);
  }
}

void Plus(TSketch& k, int x, int y, uint32_t c) {
  k.Line(x - 2, y, x + 2, y, c);
  k.Line(x, y - 2, x, y + 2, c);
}

// ---- Points and lines ------------------------------------------------------------

// A point given by its coordinates: the axes, and dashes from them to the point.
void DrawPointXY(TSketch& k) {
  k.Line(1, 0, 1, 15, kDark), k.Line(0, 14, 15, 14, kDark);
  DashedLine(k, 2, 5, 9, 5, kGrey), DashedLine(k, 10, 6, 10, 13, kGrey);
  Node(k, 10, 5);
  k.Ring(10.5, 5.5, 2.5, 3.5, kRed);
}

// Single points clicked in the view, each marked by a cross.
void DrawSinglePoints(TSketch& k) {
  for (const TPix p : {TPix{3, 4}, TPix{11, 3}, TPix{7, 11}, TPix{13, 12}}) {
    k.Line(p.x - 2, p.y - 2, p.x + 2, p.y + 2, kNavy), k.Line(p.x - 2, p.y + 2, p.x + 2, p.y - 2, kNavy);
    k.Dot(p.x, p.y, kRed);
  }
}

void DrawLine(TSketch& k) {
  Stroke(k, 2, 12, 12, 2, kNavy);
  Node(k, 2, 13), Node(k, 13, 2);
}

// A line between two points given in x and y.
void DrawLineXY(TSketch& k) {
  k.Line(0, 0, 0, 15, kDark), k.Line(0, 15, 15, 15, kDark);
  DashedLine(k, 1, 11, 3, 11, kGrey), DashedLine(k, 4, 12, 4, 14, kGrey);
  Stroke(k, 4, 10, 13, 3, kNavy);
  Node(k, 4, 11), Node(k, 13, 3);
}

// A line from a point in a direction: the angle against the horizontal.
void DrawLineAngle(TSketch& k) {
  DashedLine(k, 3, 13, 15, 13, kGrey);
  Stroke(k, 2, 12, 12, 3, kNavy);
  k.Arc(2.5, 13.5, 8.5, 2, -36, -4, kRed);
  Node(k, 2, 13);
}

// A line in steps of 15 degrees: the steps marked on a quarter circle.
void DrawLine15(TSketch& k) {
  for (int i = 0; i <= 6; ++i) {
    const double a = -15.0 * i * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    k.Line(int(2.5 + 10 * c), int(13.5 + 10 * s), int(2.5 + 13 * c), int(13.5 + 13 * s), kRed);
  }
  Stroke(k, 2, 13, 11, 7, kNavy);
  Node(k, 2, 13);
}

void DrawSpline(TSketch& k) {
  // A smooth wave through its points: the crests and both ends.
  Curve(k, [](double t) { return TDot{1 + 13 * t, 7.5 - 5 * std::sin(2 * std::numbers::pi * t)}; }, kNavy, true);
  Node(k, 1, 8), Node(k, 4, 3), Node(k, 11, 13), Node(k, 14, 8);
}

void DrawPolyline(TSketch& k) {
  Chain(k, {{1, 13}, {4, 3}, {9, 10}, {14, 2}}, kNavy, true);
  for (const TPix p : {TPix{1, 13}, TPix{4, 3}, TPix{9, 10}, TPix{14, 2}}) Node(k, p.x, p.y);
}

void DrawFreehand(TSketch& k) {
  Curve(k, [](double t) { return TDot{1 + 8 * t, 8 + 4 * std::sin(t * 9) - 3 * t}; }, kNavy, true);
  Pencil(k);
}

// Closing a path: the open path and the closing line from its end to its start.
void DrawClose(TSketch& k) {
  Chain(k, {{2, 13}, {3, 3}, {13, 2}, {13, 11}}, kNavy, true);
  Stroke(k, 13, 12, 3, 13, kGreen);
  Node(k, 2, 13, kGreen), Node(k, 13, 12, kGreen);
}

// The line types: solid, dashed and dash-dotted.
void DrawLineTypes(TSketch& k) {
  k.Box(1, 2, 14, 3, kNavy);
  for (int x = 1; x <= 14; ++x) {
    if (x % 4 != 0) k.Box(x, 7, x, 8, kNavy);
    if (x % 6 < 3 || x % 6 == 4) k.Box(x, 12, x, 13, kNavy);
  }
}

// ---- Rectangles, circles, ellipses -----------------------------------------------

void DrawRectangle(TSketch& k) {
  k.Frame(1, 3, 14, 12, kNavy), k.Frame(2, 4, 13, 11, kNavy);
  Node(k, 1, 3), Node(k, 14, 12);
}

// A rectangle given by x and y: placed against the axes.
void DrawRectangleXY(TSketch& k) {
  k.Line(0, 0, 0, 15, kDark), k.Line(0, 15, 15, 15, kDark);
  k.Frame(4, 2, 14, 11, kNavy), k.Frame(5, 3, 13, 10, kNavy);
  DashedLine(k, 1, 11, 3, 11, kGrey), DashedLine(k, 4, 12, 4, 14, kGrey);
  Node(k, 4, 11);
}

// A rectangle from its middle to a corner.
void DrawRectangleMiddle(TSketch& k) {
  k.Frame(1, 3, 14, 12, kNavy), k.Frame(2, 4, 13, 11, kNavy);
  DashedLine(k, 8, 8, 13, 11, kGrey);
  Node(k, 7, 7, kGreen), Node(k, 14, 12);
}

// A rectangle turned about its middle.
void DrawRectangleTurned(TSketch& k) {
  k.Dashed(2, 4, 13, 11, kGrey);
  k.Shape({{2.5, 6.5}, {10.5, 2.5}, {14.5, 10.5}, {6.5, 14.5}}, kSky);
  Chain(k, {{2, 6}, {10, 2}, {14, 10}, {6, 14}, {2, 6}}, kNavy);
  Node(k, 8, 8, kGreen);
}

void DrawCircle3Points(TSketch& k) {
  k.Ring(8, 8, 5.2, 6.8, kNavy);
  Node(k, 2, 8), Node(k, 11, 2), Node(k, 11, 13);
}

// A circle touching two lines: their points of contact marked.
void DrawCircleTangent(TSketch& k) {
  k.Line(0, 15, 15, 15, kDark), k.Line(0, 0, 0, 15, kDark);
  k.Ring(7, 9, 5, 6.5, kNavy);
  Node(k, 7, 14), Node(k, 1, 9);
}

// A circle from its centre and radius.
void DrawCircleCentre(TSketch& k) {
  k.Ring(8, 8, 5.6, 7.2, kNavy);
  k.Line(8, 7, 13, 7, kRed);
  Node(k, 7, 7, kGreen), Node(k, 14, 7);
}

// A circle from start and end of its diameter.
void DrawCircleDiameter(TSketch& k) {
  k.Ring(8, 8, 5.6, 7.2, kNavy);
  DashedLine(k, 2, 7, 13, 7, kGrey);
  Node(k, 1, 7), Node(k, 14, 7);
}

// A circle through two points with a given radius.
void DrawCircle2PointsRadius(TSketch& k) {
  k.Ring(8, 9, 5.2, 6.6, kNavy);
  k.Line(8, 8, 3, 4, kRed), k.Line(8, 8, 12, 4, kRed);
  Node(k, 3, 4), Node(k, 13, 4), Node(k, 7, 8, kGreen);
}

// An ellipse from its centre and two radii.
void DrawEllipseCentre(TSketch& k) {
  EllipseRing(k, 8, 8, 7, 4.5, 1.6, kNavy);
  k.Line(8, 7, 14, 7, kRed), k.Line(7, 3, 7, 6, kRed);
  Node(k, 7, 7, kGreen);
}

// An ellipse in the box of two corners.
void DrawEllipseBox(TSketch& k) {
  DashedLine(k, 1, 2, 14, 2, kGrey), DashedLine(k, 1, 13, 14, 13, kGrey);
  DashedLine(k, 1, 2, 1, 13, kGrey), DashedLine(k, 14, 2, 14, 13, kGrey);
  EllipseRing(k, 8, 8, 6.5, 5, 1.6, kNavy);
  Node(k, 1, 2), Node(k, 14, 13);
}

// A regular polygon around its inscribed circle.
void DrawPolygonIncircle(TSketch& k) {
  k.Ring(8, 8, 4.6, 5.8, kRed);
  Chain(k, {{4, 1}, {11, 1}, {15, 7}, {11, 14}, {4, 14}, {0, 7}, {4, 1}}, kNavy);
  Chain(k, {{4, 2}, {11, 2}, {14, 7}, {11, 13}, {4, 13}, {1, 7}, {4, 2}}, kNavy);
}

// How far the point (px, py) lies from the centre arc of the bent slot:
// radius 9 about (8, 15) between -145 and -35 degrees, the ends round.
double SlotOffset(double px, double py) {
  const double dx = px - 8, dy = py - 15;
  const double a = std::atan2(dy, dx) * 180 / std::numbers::pi;
  if (a >= -145 && a <= -35) return std::fabs(std::hypot(dx, dy) - 9);
  return std::min(std::hypot(px - 0.6, py - 9.7), std::hypot(px - 15.4, py - 9.7));
}

// A slot bent along an arc: its outline and its centre arc.
void DrawCurvedSlot(TSketch& k) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const double off = SlotOffset(x + 0.5, y + 0.5);
      if (off <= 3.4) k.Dot(x, y, off <= 2.3 ? kSky : kNavy);
    }
  k.Arc(8, 15, 9, 0.9, 215, 325, kRed);
}

// A drill hole as drawings show it: the circle and its centre lines.
void DrawDrillHole(TSketch& k) {
  k.Ring(8, 8, 4.4, 5.8, kNavy);
  for (int i = 0; i < 16; ++i)
    if (i % 5 != 3) k.Dot(i, 7, kRed), k.Dot(7, i, kRed);
  k.Box(7, 7, 8, 8, kRed);
}


// ---- Points of a path: the family's part is the grabbed point ----------------------

// A point picked for editing, in the lower right corner; the member draws
// the path and what happens to its points in the rest.
void PointEditPart(TSketch& k) {
  k.Frame(11, 11, 15, 15, kBlack);
  k.Box(12, 12, 14, 14, kYellow);
  k.Dot(13, 13, kBlack);
}
constexpr TIconFamily kPointEditFamily{"point edit", PointEditPart};

// Points brought onto one line: where they were, and where they are now.
void DrawAlignPoints(TSketch& k) {
  for (const TPix p : {TPix{3, 2}, TPix{8, 12}, TPix{13, 3}}) {
    k.Frame(p.x - 1, p.y - 1, p.x + 1, p.y + 1, kGrey);
    k.Line(p.x, p.y < 7 ? p.y + 2 : p.y - 2, p.x, 7, kGrey);
  }
  Stroke(k, 1, 7, 14, 7, kNavy);
  Node(k, 3, 7), Node(k, 8, 7), Node(k, 13, 7);
}

void DrawDeletePoint(TSketch& k) {
  Chain(k, {{1, 13}, {4, 3}, {8, 8}, {14, 2}}, kNavy);
  OpenNode(k, 1, 13), OpenNode(k, 4, 3), OpenNode(k, 14, 2);
  Stroke(k, 6, 6, 10, 10, kRed), Stroke(k, 6, 10, 10, 6, kRed);
}

void DrawInsertPoint(TSketch& k) {
  Stroke(k, 1, 9, 14, 9, kNavy);
  OpenNode(k, 1, 9), OpenNode(k, 14, 9);
  k.Box(5, 8, 9, 11, kGreen);
  Plus(k, 7, 3, kGreen);
}

void DrawMovePoint(TSketch& k) {
  DashedLine(k, 1, 14, 3, 9, kGrey), DashedLine(k, 3, 9, 9, 14, kGrey);
  k.Line(1, 14, 10, 3, kNavy), k.Line(10, 3, 9, 14, kNavy);
  k.Frame(2, 8, 4, 10, kGrey);
  k.Line(5, 7, 7, 5, kRed);
  Head(k, 8, 4, 1, -1, kRed);
  Node(k, 10, 3);
}

// The support points of a curve: its control polygon and the curve they shape.
void DrawSupportPoints(TSketch& k) {
  Chain(k, {{1, 13}, {3, 2}, {12, 2}, {14, 9}}, kGrey);
  Curve(k, [](double t) { return Bezier({1, 13}, {3, 2}, {12, 2}, {14, 9}, t); }, kNavy, true);
  OpenNode(k, 1, 13), OpenNode(k, 3, 2), OpenNode(k, 12, 2), OpenNode(k, 14, 9);
}

// Support points set at even steps along a line.
void DrawPointsAlongLine(TSketch& k) {
  Stroke(k, 1, 14, 14, 1, kNavy);
  for (const TPix p : {TPix{1, 14}, TPix{4, 11}, TPix{7, 8}, TPix{10, 5}, TPix{14, 1}}) OpenNode(k, p.x, p.y);
}

void DrawAppendPoint(TSketch& k) {
  Chain(k, {{1, 13}, {4, 4}, {9, 9}}, kNavy, true);
  OpenNode(k, 1, 13), OpenNode(k, 4, 4), OpenNode(k, 9, 9);
  DashedLine(k, 10, 8, 13, 4, kGreen);
  Node(k, 14, 3, kGreen);
  Plus(k, 13, 8, kGreen);
}

// Two path ends joined by a new line.
void DrawJoinPoints(TSketch& k) {
  Chain(k, {{1, 2}, {5, 9}}, kNavy, true), Chain(k, {{14, 2}, {10, 9}}, kNavy, true);
  Stroke(k, 5, 9, 10, 9, kGreen);
  OpenNode(k, 5, 9), OpenNode(k, 10, 9);
}

// A path cut at a point: its two pieces apart.
void DrawSplitAtPoint(TSketch& k) {
  Stroke(k, 1, 10, 5, 8, kNavy), Stroke(k, 10, 6, 14, 4, kNavy);
  OpenNode(k, 5, 8), OpenNode(k, 10, 6);
  Chain(k, {{8, 0}, {6, 6}, {9, 8}, {7, 14}}, kRed);
}

// ---- Points replaced by an element: the family's part is the replacing arrow ------

void ReplacePart(TSketch& k) { Arrow(k, 1, 0, kOrange, 0.4, 3, 13); }
constexpr TIconFamily kReplaceFamily{"replace element", ReplacePart};

// The points that go, as grey dots on their old way.
void OldPoints(TSketch& k, TPix a, TPix b, TPix c, TPix d) {
  for (int i = 1; i < 12; ++i) {
    const TDot p = Bezier(a, b, c, d, i / 12.0);
    k.Dot(int(p.x), int(p.y), kGrey);
  }
}

void DrawReplaceByLine(TSketch& k) {
  OldPoints(k, {2, 4}, {7, 12}, {10, 12}, {14, 4});
  Stroke(k, 2, 4, 14, 4, kNavy);
  Node(k, 2, 4), Node(k, 14, 4);
}

void DrawReplaceByCorner(TSketch& k) {
  k.Arc(8, 9, 5.5, 1, 270, 360, kGrey);
  Stroke(k, 2, 3, 13, 3, kNavy), Stroke(k, 13, 3, 13, 14, kNavy);
  Node(k, 2, 3), Node(k, 13, 14);
}

void DrawReplaceByArc3(TSketch& k) {
  DashedLine(k, 6, 9, 13, 9, kGrey);
  k.Arc(10, 9.5, 5, 1.6, 180, 360, kNavy);
  Node(k, 5, 8), Node(k, 10, 4), Node(k, 14, 8);
}

void DrawReplaceByCircle(TSketch& k) {
  k.Ring(10.5, 7, 4.6, 6.1, kNavy);
  k.Line(9, 7, 11, 7, kDark), k.Line(10, 6, 10, 8, kDark);
}

void DrawReplaceByRectangle(TSketch& k) {
  k.Frame(6, 2, 14, 12, kNavy), k.Frame(7, 3, 13, 11, kNavy);
  Node(k, 6, 2), Node(k, 14, 12);
}

void DrawReplaceByEllipse(TSketch& k) { EllipseRing(k, 9.5, 7, 6, 4, 1.6, kNavy); }

// An arc about its centre: the centre and both ends marked.
void DrawReplaceByBow(TSketch& k) {
  DashedLine(k, 13, 14, 8, 14, kGrey), DashedLine(k, 14, 13, 14, 8, kGrey);
  k.Arc(15, 15, 7.5, 1.8, 180, 270, kNavy);
  Node(k, 7, 14), Node(k, 14, 7), Node(k, 14, 14, kGreen);
}

// ---- Dimensions: the family's part is a ruler ---------------------------------------

void DimensionPart(TSketch& k) {
  k.Box(9, 0, 15, 3, kBrass);
  k.Frame(9, 0, 15, 3, kDark);
  k.Dot(11, 1, kDark), k.Line(13, 1, 13, 2, kDark);
}
constexpr TIconFamily kDimensionFamily{"dimension", DimensionPart};

// A dimension line from x1 to x2 (or y1 to y2) with heads at both ends.
void DimensionX(TSketch& k, int x1, int x2, int y) {
  k.Line(x1, y, x2, y, kRed);
  Head(k, x1, y, -1, 0, kRed), Head(k, x2, y, 1, 0, kRed);
}

void DimensionY(TSketch& k, int x, int y1, int y2) {
  k.Line(x, y1, x, y2, kRed);
  Head(k, x, y1, 0, -1, kRed, 2), Head(k, x, y2, 0, 1, kRed, 2);
}

// A size changed: the small shape and the bigger frame it grows to.
void DrawSize(TSketch& k) {
  k.Dashed(1, 5, 11, 15, kBlue);
  k.Box(1, 11, 5, 15, kSky), k.Frame(1, 11, 5, 15, kNavy);
  Stroke(k, 6, 9, 8, 7, kRed);
  Head(k, 10, 5, 1, -1, kRed, 4);
}

void DrawDimensionLine(TSketch& k) {
  k.Box(2, 11, 13, 14, kSky), k.Frame(2, 11, 13, 14, kNavy);
  k.Line(2, 5, 2, 10, kDark), k.Line(13, 5, 13, 10, kDark);
  DimensionX(k, 3, 12, 7);
}

// The distance of a point from the origin.
void DrawDimensionPosition(TSketch& k) {
  k.Line(0, 8, 4, 8, kDark), k.Line(2, 6, 2, 10, kDark);
  DashedLine(k, 4, 8, 11, 8, kGrey);
  Node(k, 13, 8);
  k.Line(2, 11, 2, 15, kDark), k.Line(13, 10, 13, 15, kDark);
  DimensionX(k, 3, 12, 13);
}

// A frame with its width and height.
void DrawDimensionFrame(TSketch& k) {
  k.Box(5, 4, 14, 11, kSky), k.Frame(5, 4, 14, 11, kNavy);
  k.Line(5, 12, 5, 15, kDark), k.Line(14, 12, 14, 15, kDark);
  k.Line(0, 4, 4, 4, kDark), k.Line(0, 11, 4, 11, kDark);
  DimensionX(k, 6, 13, 14);
  DimensionY(k, 2, 5, 10);
}

void DrawDimensionY(TSketch& k) {
  k.Box(10, 5, 14, 14, kSky), k.Frame(10, 5, 14, 14, kNavy);
  k.Line(2, 5, 9, 5, kDark), k.Line(2, 14, 9, 14, kDark);
  DimensionY(k, 4, 6, 13);
}

// ---- Corners, tangents, cuts and joins ------------------------------------------------

// A corner rounded: the sharp corner that goes, the arc that replaces it.
void DrawRoundCorner(TSketch& k) {
  DashedLine(k, 2, 8, 2, 2, kGrey), DashedLine(k, 2, 2, 8, 2, kGrey);
  Stroke(k, 2, 15, 2, 9, kNavy), Stroke(k, 9, 2, 15, 2, kNavy);
  k.Arc(9, 9, 6.5, 2, 180, 270, kNavy);
  k.Line(9, 9, 6, 6, kRed);
}

// The other way round: a rounded corner made sharp again.
void DrawSharpCorner(TSketch& k) {
  k.Arc(9, 9, 6, 1, 180, 270, kGrey);
  Stroke(k, 2, 15, 2, 2, kNavy), Stroke(k, 2, 2, 15, 2, kNavy);
  Node(k, 2, 2);
}

// Every corner of a shape rounded.
void DrawRoundAllCorners(TSketch& k) {
  k.Box(5, 2, 10, 3, kNavy), k.Box(5, 12, 10, 13, kNavy);
  k.Box(1, 6, 2, 9, kNavy), k.Box(13, 6, 14, 9, kNavy);
  k.Arc(5, 6, 3, 2, 180, 270, kRed), k.Arc(11, 6, 3, 2, 270, 360, kRed);
  k.Arc(11, 10, 3, 2, 0, 90, kRed), k.Arc(5, 10, 3, 2, 90, 180, kRed);
}

// A line laid against a contour, touching it in one point.
void DrawTangent(TSketch& k) {
  k.Ring(6, 9, 4.4, 5.6, kGrey);
  Stroke(k, 4, 0, 15, 11, kNavy);
  Node(k, 9, 5);
}

// Trimming: the piece beyond the crossing line goes.
void DrawTrim(TSketch& k) {
  Stroke(k, 0, 6, 15, 6, kNavy);
  Stroke(k, 7, 8, 7, 15, kNavy);
  DashedLine(k, 7, 0, 7, 5, kRed), DashedLine(k, 8, 0, 8, 5, kRed);
}

// The crossing point of two lines.
void DrawCrossingPoint(TSketch& k) {
  Stroke(k, 1, 12, 14, 4, kNavy), Stroke(k, 2, 1, 12, 14, kTeal);
  k.Ring(7.6, 8.6, 2.4, 3.4, kRed);
  k.Dot(7, 8, kRed);
}

// Every crossing of a circle and a line marked.
void DrawMarkCrossings(TSketch& k) {
  k.Ring(8, 8, 4.6, 5.8, kNavy);
  Stroke(k, 0, 7, 15, 7, kTeal);
  for (const int x : {2, 13}) k.Line(x - 2, 5, x + 2, 9, kRed), k.Line(x - 2, 9, x + 2, 5, kRed);
}

// A closed contour cut in two: the two halves in their own colours.
void DrawSplitContour(TSketch& k) {
  k.Arc(8, 8, 5.5, 2, 195, 345, kNavy);
  k.Arc(8, 8, 5.5, 2, 15, 165, kTeal);
  k.Box(0, 7, 2, 8, kRed), k.Box(13, 7, 15, 8, kRed);
}

// A path taken apart into its single lines.
void DrawSplitVectors(TSketch& k) {
  Stroke(k, 1, 13, 3, 5, kNavy), Stroke(k, 6, 4, 9, 12, kTeal), Stroke(k, 12, 12, 14, 3, kNavy);
  for (const TPix p : {TPix{3, 5}, TPix{6, 4}, TPix{9, 12}, TPix{12, 12}}) k.Box(p.x, p.y, p.x + 1, p.y + 1, kRed);
}

// Two lines joined where they meet.
void DrawJoinLines(TSketch& k) {
  Stroke(k, 1, 13, 7, 8, kNavy), Stroke(k, 8, 7, 14, 2, kTeal);
  k.Ring(8, 8, 2.6, 3.7, kGreen);
}

// Loose lines made into one closed contour.
void DrawLinesToContour(TSketch& k) {
  k.Shape({{2.5, 13.5}, {3.5, 3.5}, {13.5, 2.5}, {14.5, 12.5}}, kSky);
  Chain(k, {{2, 13}, {3, 3}, {13, 2}, {14, 12}, {2, 13}}, kNavy);
  for (const TPix p : {TPix{2, 13}, TPix{3, 3}, TPix{13, 2}, TPix{14, 12}}) Node(k, p.x, p.y, kGreen);
}

// A line lengthened until it meets a contour.
void DrawExtendToContour(TSketch& k) {
  k.Arc(23, 8, 10, 2, 145, 215, kDark);
  Stroke(k, 1, 8, 5, 8, kNavy);
  DashedLine(k, 6, 8, 9, 8, kGreen), DashedLine(k, 6, 9, 9, 9, kGreen);
  Head(k, 12, 8, 1, 0, kGreen), Head(k, 12, 9, 1, 0, kGreen);
}

// ---- Effects, frames and nesting --------------------------------------------------------

void Star(TSketch& k, double cx, double cy, uint32_t c, double shrink = 0) {
  std::vector<TDot> pts;
  for (int i = 0; i < 10; ++i) {
    const double a = (-90 + 36 * i) * std::numbers::pi / 180, r = (i % 2 ? 2.8 : 6.8) - shrink;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  k.Shape(pts, c);
}

// A flat shape with its drop shadow.
void DrawEffect2D(TSketch& k) {
  Star(k, 9, 9, kDark);
  Star(k, 7, 7, kBlue);
}

// A shape pulled out into depth.
void DrawEffect3D(TSketch& k) {
  for (int i = 12; i >= 1; --i) Star(k, 7 + i * 0.25, 7 + i * 0.25, kNavy);
  Star(k, 7, 7, kBlue);
  Star(k, 7, 7, kSky, 1.1);
}

// Two shapes merged into one outline.
void DrawMerge(TSketch& k) {
  k.Disc(5.5, 8, 5, kNavy), k.Disc(10.5, 8, 5, kNavy);
  k.Disc(5.5, 8, 3.8, kSky), k.Disc(10.5, 8, 3.8, kSky);
}

// A point in space: three axes and the point above its foot.
void DrawPoint3D(TSketch& k) {
  k.Line(5, 1, 5, 11, kDark), k.Line(5, 11, 15, 11, kDark), k.Line(5, 11, 0, 15, kDark);
  DashedLine(k, 11, 6, 11, 13, kGrey), DashedLine(k, 11, 13, 13, 11, kGrey);
  Node(k, 11, 4);
}

// The work frame: the sheet and the marks of its corners.
void DrawWorkFrame(TSketch& k) {
  k.Box(3, 3, 12, 12, kPaper), k.Frame(3, 3, 12, 12, kDark);
  Chain(k, {{5, 10}, {7, 5}, {10, 9}}, kNavy);
  for (const TPix c : {TPix{0, 0}, TPix{15, 0}, TPix{0, 15}, TPix{15, 15}}) {
    const int sx = c.x ? -1 : 1, sy = c.y ? -1 : 1;
    k.Line(c.x, c.y, c.x + 4 * sx, c.y, kRed), k.Line(c.x, c.y, c.x, c.y + 4 * sy, kRed);
  }
}

// The limits of everything drawn: a box around all shapes.
void DrawLimits(TSketch& k) {
  k.Ring(5, 6, 2.2, 3.3, kNavy);
  Chain(k, {{6, 12}, {9, 5}, {12, 11}}, kNavy, true);
  k.Dashed(0, 1, 15, 14, kRed);
}

// The work area's picture for its limits dialog: the table with its margin
// frame and centre lines, the zero point in the lower-left corner, and the
// arrows of width and height.
void DrawLayoutLimits(TSketch& k) {
  k.Box(14, 6, 127, 63, kPaper), k.Frame(14, 6, 127, 63, kDark);
  k.Dashed(24, 14, 117, 55, kBlue);
  k.Line(15, 35, 126, 35, kGrey), k.Line(70, 7, 70, 62, kGrey);
  k.Ring(14, 63, 2.5, 4.5, kRed);
  k.Line(14, 72, 127, 72, kNavy);
  k.Shape({{14, 72.5}, {19, 69.5}, {19, 75.5}}, kNavy), k.Shape({{128, 72.5}, {123, 69.5}, {123, 75.5}}, kNavy);
  k.Line(134, 6, 134, 63, kNavy);
  k.Shape({{134.5, 6}, {131.5, 11}, {137.5, 11}}, kNavy), k.Shape({{134.5, 64}, {131.5, 59}, {137.5, 59}}, kNavy);
  k.Text(4, 66, "0", kRed);
}

// The middle of four points: their diagonals cross in it.
void DrawMiddleOf4(TSketch& k) {
  DashedLine(k, 2, 3, 14, 13, kGrey), DashedLine(k, 13, 2, 3, 12, kGrey);
  Node(k, 2, 3), Node(k, 13, 2), Node(k, 14, 13), Node(k, 3, 12);
  k.Ring(8.4, 7.9, 1.6, 2.7, kGreen);
}

// Parts packed close together on a plate.
void DrawPacker(TSketch& k) {
  k.Box(0, 1, 15, 14, kPaper), k.Frame(0, 1, 15, 14, kDark);
  k.Shape({{1, 2}, {9, 2}, {1, 14}}, kBlue), k.Shape({{10, 3}, {10, 14}, {2, 14}}, kTeal);
  k.Box(11, 2, 14, 7, kOrange);
  k.Disc(12.5, 11, 2, kGreen);
}

// A whole layer nested: the stacked layers, the front one packed.
void DrawNestLayer(TSketch& k) {
  k.Box(4, 0, 15, 10, kGrey), k.Frame(4, 0, 15, 10, kDark);
  k.Box(2, 2, 13, 12, kLightGrey), k.Frame(2, 2, 13, 12, kDark);
  k.Box(0, 4, 11, 15, kPaper), k.Frame(0, 4, 11, 15, kDark);
  k.Shape({{1, 5}, {6, 5}, {1, 12}}, kBlue), k.Box(7, 5, 10, 8, kOrange);
  k.Disc(7.5, 12, 2, kGreen);
}

}  // namespace

// The drawing commands, in the spelling the icon table names them with.
void AddDrawingIcons(TRecipeList& out) {
  const TPictureRecipe recipes[] = {
      {"POSITA", 16, 16, DrawPointXY},
      {"POSITE", 16, 16, DrawSinglePoints},
      {"GERADXY", 16, 16, DrawLineXY},
      {"GERADRW", 16, 16, DrawLineAngle},
      {"GERAD15", 16, 16, DrawLine15},
      {"SPLINE", 16, 16, DrawSpline},
      {"RECHTECK", 16, 16, DrawRectangle},
      {"RECHTEXY", 16, 16, DrawRectangleXY},
      {"RECHTEME", 16, 16, DrawRectangleMiddle},
      {"RECHTEMD", 16, 16, DrawRectangleTurned},
      {"KREIS3P", 16, 16, DrawCircle3Points},
      {"KRSTANG", 16, 16, DrawCircleTangent},
      {"VKRSMR", 16, 16, DrawCircleCentre},
      {"VKRSSE", 16, 16, DrawCircleDiameter},
      {"ELLIPSMR", 16, 16, DrawEllipseCentre},
      {"ELLIPSSE", 16, 16, DrawEllipseBox},
      {"SCHLIESS", 16, 16, DrawClose},
      {"Polylinie", 16, 16, DrawPolyline},
      {"Linie", 16, 16, DrawLine},
      {"LinieFreihand", 16, 16, DrawFreehand},
      {"VIEckInkr", 16, 16, DrawPolygonIncircle},
      {"KRS2PRAD1", 16, 16, DrawCircle2PointsRadius},
      {"LangLochKreisf", 16, 16, DrawCurvedSlot},
      {"ZeBohrung", 16, 16, DrawDrillHole},
      {"POSAUSRI", 16, 16, DrawAlignPoints, &kPointEditFamily},
      {"POSLOESC", 16, 16, DrawDeletePoint, &kPointEditFamily},
      {"POSEINFU", 16, 16, DrawInsertPoint, &kPointEditFamily},
      {"POSVERSC", 16, 16, DrawMovePoint, &kPointEditFamily},
      {"ERSGERAD", 16, 16, DrawReplaceByLine, &kReplaceFamily},
      {"ERSECKE", 16, 16, DrawReplaceByCorner, &kReplaceFamily},
      {"ERSKREIS", 16, 16, DrawReplaceByArc3, &kReplaceFamily},
      {"ERSRECHT", 16, 16, DrawReplaceByRectangle, &kReplaceFamily},
      {"ERSVKRS", 16, 16, DrawReplaceByCircle, &kReplaceFamily},
      {"ERSELLIP", 16, 16, DrawReplaceByEllipse, &kReplaceFamily},
      {"ErsBogen", 16, 16, DrawReplaceByBow, &kReplaceFamily},
      {"StuetzPnkt", 16, 16, DrawSupportPoints, &kPointEditFamily},
      {"SpktAufVek", 16, 16, DrawPointsAlongLine, &kPointEditFamily},
      {"ABRUNDEN", 16, 16, DrawRoundCorner},
      {"ECKEIMRA", 16, 16, DrawSharpCorner},
      {"AlleAbrunden", 16, 16, DrawRoundAllCorners},
      {"TANGENTEKONT", 16, 16, DrawTangent},
      {"_OpTrimmen", 16, 16, DrawTrim},
      {"SchnittPkt", 16, 16, DrawCrossingPoint},
      {"MarkSchnittp", 16, 16, DrawMarkCrossings},
      {"KontTrenn", 16, 16, DrawSplitContour},
      {"VektAufTrennen", 16, 16, DrawSplitVectors},
      {"PosAnfuegen", 16, 16, DrawAppendPoint, &kPointEditFamily},
      {"PosVerbinden", 16, 16, DrawJoinPoints, &kPointEditFamily},
      {"PosTrennen", 16, 16, DrawSplitAtPoint, &kPointEditFamily},
      {"StreVerbind", 16, 16, DrawJoinLines},
      {"StreInKontur", 16, 16, DrawLinesToContour},
      {"VektBKontur", 16, 16, DrawExtendToContour},
      {"MASS", 16, 16, DrawSize, &kDimensionFamily},
      {"MassLinie", 16, 16, DrawDimensionLine, &kDimensionFamily},
      {"MassLiniePos", 16, 16, DrawDimensionPosition, &kDimensionFamily},
      {"MassRahmen", 16, 16, DrawDimensionFrame, &kDimensionFamily},
      {"MassY", 16, 16, DrawDimensionY, &kDimensionFamily},
      {"Linientyp", 16, 16, DrawLineTypes},
      {"Effekte2D", 16, 16, DrawEffect2D},
      {"_3DEFFEKT", 16, 16, DrawEffect3D},
      {"VerschmelzICO", 16, 16, DrawMerge},
      {"POSIT3D", 16, 16, DrawPoint3D},
      {"_ARBEITSRAHMEN", 16, 16, DrawWorkFrame},
      {"GRENZEN", 16, 16, DrawLimits},
      {"LayoutGrenzen", 142, 80, DrawLayoutLimits},
      {"4PktMitte", 16, 16, DrawMiddleOf4},
      {"Packer", 16, 16, DrawPacker},
      {"_NESTINGGESLAY", 16, 16, DrawNestLayer},
  };
  out.insert(out.end(), std::begin(recipes), std::end(recipes));
}

}  // namespace ui::icons
