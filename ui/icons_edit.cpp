// The pictures of the commands for selection, moving and copying, layers, clipboard.
#include <cmath>
#include <iterator>
#include <numbers>
#include <vector>

#include "ui/icon_kit.hpp"

namespace ui::icons {

namespace {

// ---- The transformed object -------------------------------------------------------
// Every transformation shows the same object: a plate with one corner cut
// off, so that a turn, a mirror image or a slant can be seen at a glance.
// A placement maps the unit square: origin, then the images of the unit
// steps along x and y.
struct TPlace {
  // A point (a, b) of the unit square lands at (ox + a*ux + b*vx, oy + a*uy + b*vy). A negative ux
  // gives a mirror image, for example {16, 3, -6, 0, 0, 10}, and a nonzero vx gives a slant.
  double ox, oy, ux, uy, vx, vy;
};

// With no turn, w and h only scale the square. For example, Upright(10, 10, 6, 6) covers x and y
// from 10 to 16.
TPlace Upright(double x, double y, double w, double h) { return {x, y, w, 0, 0, h}; }

// The plate of width and height s, turned by deg degrees (clockwise on
// screen) about (cx, cy).
TPlace TurnedPlate(double cx, double cy, double s, double deg) {
  // c and n are the turned unit step scaled by s. Because y grows downwards on screen, a positive
  // angle swings the x step towards +y, which is clockwise.
  const double a = deg * std::numbers::pi / 180, c = std::cos(a) * s, n = std::sin(a) * s;
  // The origin is chosen so that the square's middle (0.5, 0.5) lands on (cx, cy): ox + (c - n)/2
  // = cx, and likewise for y. At 0 degrees this gives the origin (cx - s/2, cy - s/2).
  return {cx - (c - n) / 2, cy - (n + c) / 2, c, n, -n, c};
}

std::vector<TDot> PlatePoints(const TPlace& p) {
  // The five corners in order round the plate. The cut runs from (1, 0.5) to (0.5, 1), so the
  // corner at (1, 1) is missing.
  static constexpr TDot kUnit[] = {{0, 0}, {1, 0}, {1, 0.5}, {0.5, 1}, {0, 1}};
  std::vector<TDot> out;
  // Each unit corner is carried through the placement's map.
  for (TDot u : kUnit) out.push_back({p.ox + u.x * p.ux + u.y * p.vx, p.oy + u.x * p.uy + u.y * p.vy});
  return out;
}

// The edge pixels of a filled shape: each corner is taken to the pixel just
// inside the shape, seen from its centre.
void Edges(TSketch& k, const std::vector<TDot>& pts, uint32_t c) {
  // The centre is the plain mean of the corners, not the area centre. With no corners both loops
  // are skipped and nothing is drawn.
  double cx = 0, cy = 0;
  for (TDot d : pts) cx += d.x / double(pts.size()), cy += d.y / double(pts.size());
  // Pixel i covers [i, i + 1). A coordinate left of the centre floors, and one at or right of it
  // takes ceil - 1. For Upright(10, 10, 6, 6), whose centre x is 13, x = 10 gives 10 and x = 16
  // gives 15, so the edge stays on the six columns 10 to 15.
  const auto px = [](double v, double centre) { return int(v < centre ? std::floor(v) : std::ceil(v) - 1); };
  for (size_t i = 0; i < pts.size(); ++i) {
    // The modulo joins the last corner back to the first to close the outline.
    const TDot a = pts[i], b = pts[(i + 1) % pts.size()];
    k.Line(px(a.x, cx), px(a.y, cy), px(b.x, cx), px(b.y, cy), c);
  }
}

void Plate(TSketch& k, const TPlace& p, uint32_t fill = kBlue) {
  const std::vector<TDot> pts = PlatePoints(p);
  // The fill comes first and the navy outline is drawn after it.
  k.Shape(pts, fill);
  Edges(k, pts, kNavy);
}

// Where the object was before the command: its outline in grey.
void Ghost(TSketch& k, const TPlace& p) { Edges(k, PlatePoints(p), kGrey); }

// An arrow along an arc, clockwise on screen from a0 to a1 (or back), with
// its head at the end it runs to.
void ArcArrow(TSketch& k, double cx, double cy, double r, double a0, double a1, bool clockwise, uint32_t c) {
  // The arc is drawn first, then the head at the end the arrow runs to.
  k.Arc(cx, cy, r, 1.6, a0, a1, c);
  // The head sits at a1 when clockwise, otherwise at a0. s reverses the direction of travel so the
  // head points the other way.
  const double a = (clockwise ? a1 : a0) * std::numbers::pi / 180, s = clockwise ? 1 : -1;
  const double px = cx + r * std::cos(a), py = cy + r * std::sin(a);
  // (-sin, cos) is the direction of growing angle, which is clockwise on screen; it is flipped by
  // s. (nx, ny) points radially outwards.
  const double tx = -std::sin(a) * s, ty = std::cos(a) * s, nx = std::cos(a), ny = std::sin(a);
  // The tip lies 3 ahead along the travel direction. The base lies 1 behind it and spans 2.6 to
  // each side radially, so the head is 4 long and 5.2 wide.
  k.Shape({{px + 3 * tx, py + 3 * ty}, {px + 2.6 * nx - tx, py + 2.6 * ny - ty}, {px - 2.6 * nx - tx, py - 2.6 * ny - ty}},
          c);
}

// A slim arrow from (x1, y1) to its tip at (x2, y2).
void LineArrow(TSketch& k, double x1, double y1, double x2, double y2, uint32_t c) {
  // (dx, dy) is the unit direction from tail to tip.
  const double len = std::hypot(x2 - x1, y2 - y1), dx = (x2 - x1) / len, dy = (y2 - y1) / len;
  // The head's base lies 3.6 back from the tip. w is half the shaft's width, so the shaft is 1.6
  // wide.
  const double hx = x2 - 3.6 * dx, hy = y2 - 3.6 * dy, w = 0.8;
  // The shaft is a four-cornered band offset by ±w along the perpendicular (-dy, dx), running from
  // the tail to the head's base.
  k.Shape({{x1 - dy * w, y1 + dx * w}, {hx - dy * w, hy + dx * w}, {hx + dy * w, hy - dx * w}, {x1 + dy * w, y1 - dx * w}}, c);
  // The head is a triangle 5.6 wide at its base.
  k.Shape({{x2, y2}, {hx - dy * 2.8, hy + dx * 2.8}, {hx + dy * 2.8, hy - dx * 2.8}}, c);
}

// A measuring arrow with heads at both ends, across (horizontal) or upright.
void DoubleArrow(TSketch& k, int from, int to, int at, bool across, uint32_t c) {
  // For an upright arrow the two coordinates are swapped, so one set of corners serves both
  // orientations.
  const auto dot = [&](double u, double v) { return across ? TDot{u, v} : TDot{v, u}; };
  // m is the middle of pixel row (or column) at.
  const double m = at + 0.5;
  // The first head points back at from, with its base 3 pixels further in.
  k.Shape({dot(from, m), dot(from + 3, m - 2.5), dot(from + 3, m + 2.5)}, c);
  // to + 1 is the far edge of pixel to, so the second head ends flush with that pixel.
  k.Shape({dot(to + 1, m), dot(to - 2, m - 2.5), dot(to - 2, m + 2.5)}, c);
  // The shaft stops 2 short of each end so that it ends inside the heads. For DrawStretch across,
  // this is the line from (2, 2) to (13, 2).
  if (across) k.Line(from + 2, at, to - 2, at, c);
  else k.Line(at, from + 2, at, to - 2, c);
}

// A percent sign, 6 x 7.
void Percent(TSketch& k, int x, int y, uint32_t c) {
  // Two 2 x 2 dots at opposite corners, with the slash from the top right to the bottom left.
  // Together they span x to x + 5 and y to y + 6.
  k.Box(x, y, x + 1, y + 1, c);
  k.Box(x + 4, y + 5, x + 5, y + 6, c);
  k.Line(x + 5, y, x, y + 6, c);
}

// A cross of two red strokes in the box (x, y)-(x + s, y + s).
void Cross(TSketch& k, double x, double y, double s, double w = 1.1) {
  // Each stroke is a band of width w along one diagonal of the box. This first one runs from the
  // top left to the bottom right.
  k.Shape({{x, y + w}, {x + w, y}, {x + s, y + s - w}, {x + s - w, y + s}}, kRed);
  // The second stroke runs from the top right to the bottom left.
  k.Shape({{x + s - w, y}, {x + s, y + w}, {x + w, y + s}, {x, y + s - w}}, kRed);
}

// ---- Moving, copying and shaping ---------------------------------------------------

void DrawMoveXY(TSketch& k) {
  // The outline stays at the top left and the plate ends up at 10 to 16, with the red arrow
  // bridging the two.
  Ghost(k, Upright(0, 0, 6, 6));
  LineArrow(k, 4, 4, 11, 11, kRed);
  Plate(k, Upright(10, 10, 6, 6));
}

void DrawMoveAlong(TSketch& k, bool across) {
  // u is the position along the direction of the move. Across, the plate is 5 wide and stays in
  // rows 5 to 11; upright, it is 5 high in columns 5 to 11.
  const auto place = [&](double u) { return across ? Upright(u, 5, 5, 6) : Upright(5, u, 6, 5); };
  Ghost(k, place(0));
  if (across) LineArrow(k, 4, 8, 11, 8, kRed);
  else LineArrow(k, 8, 4, 8, 11, kRed);
  // At u = 11 with a length of 5, the moved plate ends at 16, the icon's edge.
  Plate(k, place(11));
}

void DrawCopy(TSketch& k) {
  // Unlike the moves, the original stays solid. The copy is drawn in sky with a green arrow.
  Plate(k, Upright(0, 0, 6, 6));
  LineArrow(k, 5, 5, 11, 11, kGreen);
  Plate(k, Upright(10, 10, 6, 6), kSky);
}

void DrawRotate(TSketch& k) {
  // The turned plate and the arc share the centre (8, 9). The clockwise arc carries its head at
  // 300 degrees.
  Plate(k, TurnedPlate(8, 9, 6.5, 30));
  ArcArrow(k, 8, 9, 6.8, 170, 300, true, kRed);
}

void DrawSlant(TSketch& k) {
  Ghost(k, Upright(2, 5, 8, 10));
  // The top edge runs from 6 to 14 at y = 5. The step v = (-4, 10) brings the bottom edge to 2 to
  // 10 at y = 15, which is exactly the ghost's bottom edge.
  Plate(k, {6, 5, 8, 0, -4, 10});
  Arrow(k, 1, 0, kRed, 0.35, 10, 2);
}

void DrawMirrorPlates(TSketch& k) {
  Plate(k, Upright(0, 3, 6, 10));
  // The negative x step mirrors Upright(0, 3, 6, 10) about x = 8. It fills 10 to 16 and puts the
  // cut corner on its left.
  Plate(k, {16, 3, -6, 0, 0, 10}, kSky);
  // The axis covers columns 7 and 8. Every third row (y % 3 == 2) is skipped, giving dashes two
  // long.
  for (int y = 0; y < 16; ++y)
    if (y % 3 != 2) k.Box(7, y, 8, y, kRed);
}

void DrawRow(TSketch& k) {
  // Three plates start at 0.5, 6 and 11.5 and are each 4 wide, so the last one ends at 15.5. Only
  // the first is blue; the copies are sky.
  for (int i = 0; i < 3; ++i) Plate(k, Upright(0.5 + 5.5 * i, 6, 4, 5), i == 0 ? kBlue : kSky);
  k.Line(2, 2, 13, 2, kRed);
  // The arrowhead spans y from -0.5 to 5.5, so its top point reaches just past the icon's edge.
  k.Shape({{11, -0.5}, {15, 2.5}, {11, 5.5}}, kRed);
}

void DrawPolarRow(TSketch& k) {
  k.Ring(8, 8, 5, 5.9, kGrey);
  for (int i = 0; i < 6; ++i) {
    // The six items stand 60 degrees apart on the middle radius 5.5 of the ring.
    const double a = i * std::numbers::pi / 3;
    // The positions are rounded to whole pixels. For i = 0 this gives lround(13.5) = 14 and y = 8.
    const int x = int(std::lround(8 + 5.5 * std::cos(a))), y = int(std::lround(8 + 5.5 * std::sin(a)));
    // Each item is a 4 x 4 navy square with a 2 x 2 fill. The item at angle 0 is blue and the rest
    // are sky.
    k.Box(x - 2, y - 2, x + 1, y + 1, kNavy);
    k.Box(x - 1, y - 1, x, y, i == 0 ? kBlue : kSky);
  }
  k.Disc(8, 8, 1.5, kRed);
}

void DrawStretch(TSketch& k, bool across) {
  // Across, the plate spans x 1 to 15 and the arrow runs from 0 to 15 in row 2 above it. Upright,
  // the plate spans y 1 to 15 and the arrow runs from 1 to 14 in column 12 beside it.
  Plate(k, across ? Upright(1, 6, 14, 7) : Upright(1, 1, 7, 14));
  DoubleArrow(k, across ? 0 : 1, across ? 15 : 14, across ? 2 : 12, across, kRed);
}

void DrawStretchPercent(TSketch& k) {
  Plate(k, Upright(0, 6, 10, 10));
  // The arrow runs across in row 2, and the upright arrow runs in column 13. The percent sign
  // fills the top right corner from (10, 0).
  DoubleArrow(k, 0, 9, 2, true, kRed);
  DoubleArrow(k, 6, 15, 13, false, kRed);
  Percent(k, 10, 0, kBlack);
}

// A block in space with the three axes it is stretched along.
void DrawStretch3D(TSketch& k) {
  // The top face is sky, the side face navy, and the front face the blue box drawn last.
  k.Shape({{2, 7}, {6, 4}, {12, 4}, {8, 7}}, kSky);
  k.Shape({{8, 7}, {12, 4}, {12, 10}, {8, 13}}, kNavy);
  k.Box(2, 7, 7, 12, kBlue);
  // The three axes are red along the bottom, green up the left edge and dark in depth.
  LineArrow(k, 2, 14.5, 16, 14.5, kRed);
  LineArrow(k, 0.5, 15, 0.5, 0, kGreen);
  LineArrow(k, 11.5, 5.5, 16, 1, kDark);
}

// ---- The transform panel: its reference-point grid marks the family -----------------

void TransformPart(TSketch& k) {
  // The dots form a 3 x 3 grid at columns 11, 13 and 15 and rows 0, 2 and 4. Only i = 0, j = 2
  // turns red: the lower left point at (11, 4).
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) k.Dot(11 + 2 * i, 2 * j, i + j == 2 && i == 0 ? kRed : kDark);
}
// The family pairs a name with the painter of its mark. The recipes below refer to it by address,
// which stays valid because the constant lives for the whole program.
constexpr TIconFamily kTransformFamily{"transform panel", TransformPart};

void DrawPanelMove(TSketch& k) {
  // Two dark lines along the left and bottom edges form the axes the position is measured from.
  k.Line(0, 0, 0, 15, kDark), k.Line(0, 15, 9, 15, kDark);
  Ghost(k, Upright(2, 2, 5, 5));
  LineArrow(k, 5, 5, 11, 11, kRed);
  Plate(k, Upright(10, 10, 6, 6));
}

void DrawPanelRotate(TSketch& k) {
  // A negative angle turns counter-clockwise, matching the counter-clockwise arc whose head sits
  // at 150 degrees.
  Plate(k, TurnedPlate(7, 9, 6.5, -25));
  ArcArrow(k, 7, 9, 6.8, 150, 280, false, kRed);
  // The red cross hair marks the centre of the turn at (7, 9).
  k.Line(4, 9, 9, 9, kRed), k.Line(7, 6, 7, 11, kRed);
}

void DrawScalePercent(TSketch& k) {
  // The large sky plate and the small blue one share their lower left corner (0, 15). The arrow
  // runs from the small plate towards the large one's far corner.
  Plate(k, Upright(0, 5, 10, 10), kSky);
  Plate(k, Upright(0, 10, 5, 5));
  LineArrow(k, 3, 12, 8.5, 6.5, kRed);
  Percent(k, 10, 9, kBlack);
}

void DrawReferencePoint(TSketch& k) {
  Plate(k, Upright(3, 3, 8, 9));
  // The red axes cross at pixel (3, 11), the plate's lower left corner.
  k.Line(0, 11, 15, 11, kRed), k.Line(3, 0, 3, 15, kRed);
  // (3.5, 11.5) is the middle of that pixel.
  k.Disc(3.5, 11.5, 1.9, kRed);
}

// The size set in millimetres: the plate with its width and height measured.
void DrawPanelSize(TSketch& k) {
  Plate(k, Upright(4, 6, 9, 9));
  // The red dimension line spans columns 4 to 12, with ticks in rows 2 to 4. These are the columns
  // that Edges gives for x from 4 to 13.
  k.Line(4, 3, 12, 3, kRed), k.Line(4, 2, 4, 4, kRed), k.Line(12, 2, 12, 4, kRed);
  // The upright dimension line likewise spans rows 6 to 14.
  k.Line(1, 6, 1, 14, kRed), k.Line(0, 6, 2, 6, kRed), k.Line(0, 14, 2, 14, kRed);
}

// Slanted about the bottom edge: the upright outline and the plate leaning on it.
void DrawPanelSlant(TSketch& k) {
  Ghost(k, Upright(1, 6, 7, 9));
  // The origin is the bottom left (1, 15), and v = (4, -9) points up and to the right. The bottom
  // edge from 1 to 8 stays on the ghost's, and the cut corner comes to lie at the top right.
  Plate(k, {1, 15, 7, 0, 4, -9});
  k.Line(0, 15, 15, 15, kRed);
}

// The unit of angles: a wedge with its arc and the degree sign.
void DrawDegreeUnit(TSketch& k) {
  // Both rays start at (1, 14). The second rises 10 pixels over 10 columns.
  k.Line(1, 14, 14, 14, kDark), k.Line(1, 14, 11, 4, kDark);
  k.Arc(1, 14, 7, 1.2, 0, 45, kRed);
  // The small ring at the top right is the degree sign.
  k.Ring(12.5, 3.5, 1.3, 2.6, kBlack);
}

// The unit of lengths: a ruler with millimetre ticks.
void DrawLengthUnit(TSketch& k) {
  k.Box(0, 6, 15, 11, kYellow);
  k.Frame(0, 6, 15, 11, kDark);
  // Ticks stand at the even columns 2 to 14. Those with x % 4 == 2 (2, 6, 10 and 14) reach row 9;
  // the others stop at row 8.
  for (int x = 2; x < 15; x += 2) k.Line(x, 6, x, x % 4 == 2 ? 9 : 8, kBlack);
}

// The nine reference points of a box, the centre chosen.
void DrawReferenceGrid(TSketch& k) {
  k.Frame(2, 2, 13, 13, kGrey);
  // The 3 x 3 squares are centred on 2, 7 and 12 in each direction. Only the middle one, (7, 7),
  // is red.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) k.Box(1 + 5 * i, 1 + 5 * j, 3 + 5 * i, 3 + 5 * j, i == 1 && j == 1 ? kRed : kDark);
}

// Applied to a copy: the original stays, its transformed copy beside it.
void DrawDuplicate(TSketch& k) {
  // The original is sky and stays in place. The turned copy is blue at the right.
  Plate(k, Upright(0, 6, 8, 9), kSky);
  LineArrow(k, 4, 5, 9, 1, kRed);
  Plate(k, TurnedPlate(11, 9, 6, 20));
}

// The mirror image across a horizontal axis, the pair of "SPIEGELN".
void DrawMirrorPlatesY(TSketch& k) {
  Plate(k, Upright(3, 0, 10, 6));
  // The y step of -6 mirrors Upright(3, 0, 10, 6) about y = 8. The copy fills rows 10 to 16.
  Plate(k, {3, 16, 10, 0, 0, -6}, kSky);
  // The dashed axis covers rows 7 and 8, with a gap every third column.
  for (int x = 0; x < 16; ++x)
    if (x % 3 != 2) k.Box(x, 7, x, 8, kRed);
}

// ---- Centring and the other placements -----------------------------------------------

void DrawCentreTo(TSketch& k) {
  Ghost(k, Upright(0, 0, 6, 6));
  LineArrow(k, 3, 3, 8.5, 8.5, kGreen);
  // The plate spans 7 to 15, and the red cross hair in column 11 and row 11 marks its centre, 7 +
  // 8/2.
  Plate(k, Upright(7, 7, 8, 8));
  k.Line(11, 6, 11, 15, kRed), k.Line(6, 11, 15, 11, kRed);
}

void DrawCentre(TSketch& k) {
  k.Frame(0, 0, 15, 15, kDark);
  Plate(k, Upright(4, 4, 8, 8));
  // The dotted centre lines run along pixel columns and rows 7 and 8, with one dot every third
  // step at 1, 4, 7, 10 and 13.
  for (int i = 1; i < 15; i += 3) k.Dot(7, i, kRed), k.Dot(8, i, kRed), k.Dot(i, 7, kRed), k.Dot(i, 8, kRed);
}

// The selection moved to several places at once.
void DrawMultiMove(TSketch& k) {
  // Two rows at y = 1 and y = 10. Each is a complete move from the left edge to x = 11.
  for (double y : {1.0, 10.0}) {
    Ghost(k, Upright(0, y, 5, 5));
    LineArrow(k, 4, y + 2.5, 11, y + 2.5, kRed);
    Plate(k, Upright(11, y, 5, 5));
  }
}

// ---- Deleting: the red cross in the corner marks the family -------------------------

void DeletePart(TSketch& k) { Cross(k, 9, 9, 7, 1.6); }
constexpr TIconFamily kDeleteFamily{"delete", DeletePart};

// The plate alone; the family's cross completes the picture.
void DrawDeleteSelection(TSketch& k) { Plate(k, Upright(0, 0, 9, 9)); }

void DrawDeleteVectors(TSketch& k) {
  // Five corners of a zigzag give four segments, hence the condition i + 1 < 5.
  const int xs[] = {0, 3, 5, 8, 10}, ys[] = {9, 1, 8, 1, 7};
  for (int i = 0; i + 1 < 5; ++i) {
    k.Line(xs[i], ys[i], xs[i + 1], ys[i + 1], kNavy);
    // Each segment is drawn again one pixel to the right, so the path is two pixels thick.
    k.Line(xs[i] + 1, ys[i], xs[i + 1] + 1, ys[i + 1], kNavy);
  }
}

void DrawDeleteSegment(TSketch& k) {
  // A doubled diagonal with two 3 x 3 black squares as its end points.
  k.Line(1, 13, 12, 2, kNavy), k.Line(2, 13, 13, 2, kNavy);
  k.Box(0, 12, 2, 14, kBlack), k.Box(12, 1, 14, 3, kBlack);
}

// ---- Layers: stacked sheets in the lower left corner mark the family ----------------

void LayerPart(TSketch& k) {
  // The fills run from bottom to top. The sky sheet is drawn last and lies over the two below it.
  const uint32_t fill[] = {kGrey, kLightGrey, kSky};
  for (int i = 0; i < 3; ++i) {
    const int r = 12 - 2 * i;  // the sheet's top row; each sheet leans one pixel a row
    for (int j = 0; j < 4; ++j) {
      // Row j moves one pixel further left. For example, the bottom row j = 3 spans columns 0 to
      // 7.
      const int x0 = 3 - j, x1 = 10 - j;
      // The top and bottom rows are solid navy. The middle rows get the sheet's fill with navy end
      // pixels as side edges.
      if (j == 0 || j == 3) k.Line(x0, r + j, x1, r + j, kNavy);
      else k.Line(x0, r + j, x1, r + j, fill[i]), k.Dot(x0, r + j, kNavy), k.Dot(x1, r + j, kNavy);
    }
  }
}
constexpr TIconFamily kLayerFamily{"layer", LayerPart};

void DrawToLayer(TSketch& k, bool copy) {
  // The arrow points from the upper right down towards the family's sheets. Copying keeps the
  // plate solid with a green arrow; moving leaves only a grey outline with a red one.
  LineArrow(k, 11, 3, 5.5, 6, copy ? kGreen : kRed);
  if (copy) Plate(k, Upright(10, 0, 6, 6));
  else Ghost(k, Upright(10, 0, 6, 6));
}

void DrawFromLayer(TSketch& k) {
  // The arrow leads out of the sheets towards the upper right.
  LineArrow(k, 5.5, 6, 11, 3, kGreen);
  // Four red rows at 0, 2, 4 and 6 between columns 10 and 15. The next line joins them at
  // alternating ends into one winding stroke.
  for (int y = 0; y <= 6; y += 2) k.Line(10, y, 15, y, kRed);
  k.Line(15, 0, 15, 2, kRed), k.Line(10, 2, 10, 4, kRed), k.Line(15, 4, 15, 6, kRed);
}

void DrawCentreLayer(TSketch& k) {
  // The frame spans 8 to 15, so its middle lies between columns 11 and 12. The doubled red line
  // covers both.
  k.Frame(8, 0, 15, 7, kDark);
  k.Box(10, 2, 13, 5, kBlue);
  k.Line(11, 0, 11, 7, kRed), k.Line(12, 0, 12, 7, kRed);
}

void DrawLayerList(TSketch& k) {
  const uint32_t chips[] = {kRed, kGreen, kBlue, kOrange};
  for (int i = 0; i < 4; ++i) {
    // The four colour chips are each 2 x 2, three rows apart, with two short dark rows beside
    // each.
    k.Box(11, 1 + 3 * i, 12, 2 + 3 * i, chips[i]);
    k.Line(14, 1 + 3 * i, 15, 1 + 3 * i, kDark), k.Line(14, 2 + 3 * i, 15, 2 + 3 * i, kDark);
  }
}

void DrawMarkInLayer(TSketch& k) {
  // A dashed frame at the upper right around a red square, with a red check shape at the upper
  // left.
  k.Dashed(9, 0, 15, 6, kRed);
  k.Box(11, 2, 13, 4, kRed);
  k.Line(0, 5, 3, 2, kRed), k.Line(3, 2, 6, 5, kRed);
}

void DrawMoveLayer(TSketch& k) {
  // Of the nine (dx, dy) pairs, only the four where exactly one is zero pass. These are the four
  // directions along the axes.
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if ((dx == 0) != (dy == 0)) Arrow(k, dx, dy, kNavy, 0.3, 12 + dx * 2.5, 4 + dy * 2.5);
}

// ---- Selection: the pointer in the lower right corner marks the family --------------

void SelectionPart(TSketch& k) {
  // The black pointer is drawn first. The smaller white shape inside it leaves a black border.
  k.Shape({{9.5, 6.5}, {9.5, 15.3}, {11.5, 13.3}, {13.1, 15.7}, {14.3, 14.9}, {12.7, 12.5}, {15.5, 12.1}}, kBlack);
  k.Shape({{10.3, 8.5}, {10.3, 13.3}, {11.7, 11.9}, {13.3, 14.5}, {13.5, 14.3}, {11.9, 11.7}, {13.9, 11.5}}, kWhite);
}
constexpr TIconFamily kSelectionFamily{"selection", SelectionPart};

// Three elements, drawn in the colour of the selection or in the plain one.
void Elements(TSketch& k, uint32_t circle, uint32_t box, uint32_t line) {
  // A ring at the upper left, a doubled frame at the upper right and a doubled diagonal at the
  // lower left. Each can take its own colour.
  k.Ring(3.5, 3.5, 2.2, 3.4, circle);
  k.Frame(9, 0, 14, 4, box), k.Frame(10, 1, 13, 3, box);
  k.Line(0, 13, 6, 7, line), k.Line(1, 13, 7, 7, line);
}

void Badge(TSketch& k, bool plus) {
  // A 5 x 5 square at the lower left over the area of the line element. It is green for plus and
  // red for minus.
  k.Box(3, 10, 7, 14, plus ? kGreen : kRed);
  k.Line(4, 12, 6, 12, kWhite);
  // The minus bar in row 12 gets an upright bar in column 5, rows 11 to 13, to become a plus.
  if (plus) k.Line(5, 11, 5, 13, kWhite);
}

// All three in red stand for all selected.
void DrawSelectAll(TSketch& k) { Elements(k, kRed, kRed, kRed); }
void DrawDeselectAll(TSketch& k) {
  // All three in plain navy, with the minus badge.
  Elements(k, kNavy, kNavy, kNavy);
  Badge(k, false);
}
void DrawSelectAt(TSketch& k) {
  // Only the ring and the box are drawn, so the badge does not cover the line element. The red box
  // is the one added to the selection.
  k.Ring(3.5, 3.5, 2.2, 3.4, kNavy);
  k.Frame(9, 0, 14, 4, kRed), k.Frame(10, 1, 13, 3, kRed);
  Badge(k, true);
}
void DrawDeselectAt(TSketch& k) {
  // The reverse of DrawSelectAt: the ring keeps red, the box is plain, and the badge is a minus.
  k.Ring(3.5, 3.5, 2.2, 3.4, kRed);
  k.Frame(9, 0, 14, 4, kNavy), k.Frame(10, 1, 13, 3, kNavy);
  Badge(k, false);
}

void DrawSearch(TSketch& k) {
  k.Disc(4.5, 4.5, 3.2, kSky);
  k.Ring(4.5, 4.5, 3, 4.3, kDark);
  // The handle is a dark diamond below and to the right of the lens.
  k.Shape({{6.5, 8}, {8, 6.5}, {9.5, 8}, {8, 9.5}}, kDark);
  // The doubled red underline sits below the lens at the left.
  k.Line(0, 13, 6, 13, kRed), k.Line(0, 14, 6, 14, kRed);
}

// ---- Clipboard: a small clipboard in the upper left corner marks the family ---------

void ClipboardPart(TSketch& k) {
  // The brown board is covered by paper, with a grey clip standing on its top edge and a dark line
  // across the clip's top.
  k.Box(0, 1, 6, 9, kBrown);
  k.Box(1, 3, 5, 8, kPaper);
  k.Box(2, 0, 4, 2, kGrey);
  k.Line(2, 0, 4, 0, kDark);
}
constexpr TIconFamily kClipboardFamily{"clipboard", ClipboardPart};

void DrawCut(TSketch& k) {
  // Each blade is a dark line with a grey line beside it. The two blades cross between their top
  // ends at 9 to 15 and their lower ends near row 10.
  k.Line(9, 1, 13, 10, kDark), k.Line(10, 1, 14, 10, kGrey);
  k.Line(15, 1, 11, 10, kDark), k.Line(14, 1, 10, 10, kGrey);
  // The red rings at their lower ends are the handles.
  k.Ring(10.5, 12.5, 1.2, 2.6, kRed);
  k.Ring(14.5, 12.5, 1.2, 2.6, kRed);
}

void DrawCopyToClipboard(TSketch& k) {
  Sheet(k, 8, 1, 13, 10);
  // The second sheet is drawn later and overlaps the first one's lower right.
  Sheet(k, 10, 6, 15, 15);
}

void DrawPaste(TSketch& k) {
  Sheet(k, 8, 6, 15, 15);
  // A blue square on the sheet stands for what was pasted. The green bar at the left, with the
  // arrow in row 14, leads into the sheet.
  k.Box(10, 11, 12, 13, kBlue);
  k.Box(2, 10, 3, 14, kGreen);
  LineArrow(k, 2, 14, 8.5, 14, kGreen);
}

// A value field of a dialog copied out to the clipboard, or pasted into from it.
void ValueField(TSketch& k) {
  // The field fills the lower right from 7 to 15 and 10 to 15, with two navy lines of text.
  k.Box(7, 10, 15, 15, kWhite);
  k.Frame(7, 10, 15, 15, kDark);
  k.Line(9, 12, 13, 12, kNavy), k.Line(9, 13, 12, 13, kNavy);
}

void DrawCopyField(TSketch& k) {
  ValueField(k);
  Sheet(k, 9, 1, 14, 7);
  // The red arrow points up from the field to the sheet. Its shaft is column 11, rows 8 and 9, and
  // its two dots at (10, 8) and (12, 8) form the head.
  k.Line(11, 9, 11, 8, kRed), k.Dot(10, 8, kRed), k.Dot(12, 8, kRed);
}

void DrawPasteField(TSketch& k) {
  ValueField(k);
  // The green arrow points right into the field. Its shaft is row 11 from column 3 to 6, rising at
  // column 3, and its two dots in column 5 form the head.
  k.Line(3, 11, 6, 11, kGreen), k.Line(3, 10, 3, 11, kGreen);
  k.Dot(5, 10, kGreen), k.Dot(5, 12, kGreen);
  // The blue square above the field is the value taken from the clipboard.
  k.Box(8, 4, 10, 6, kBlue);
}

// ---- Groups ------------------------------------------------------------------------

void GroupMembers(TSketch& k, double spread) {
  // spread moves each member diagonally away from the middle: the disc to the upper left, the
  // square to the upper right, and the triangle downwards and to the left. It is 0 when grouped
  // and 2 when ungrouped.
  k.Disc(4.5 - spread, 4.5 - spread, 2.2, kBlue);
  k.Box(8 + spread, 3 - spread, 11 + spread, 6 - spread, kRed);
  k.Shape({{4 - spread, 12 + spread}, {7 - spread, 8 + spread}, {10 - spread, 12 + spread}}, kGreen);
}

void DrawGroup(TSketch& k) {
  k.Frame(1, 1, 13, 13, kNavy);
  // Black 3 x 3 handles stand on the four corners of the frame, at x and y 1 and 13.
  for (int x : {1, 13})
    for (int y : {1, 13}) k.Box(x - 1, y - 1, x + 1, y + 1, kBlack);
  GroupMembers(k, 0);
}

void DrawUngroup(TSketch& k) {
  // The dashed frame stays where the group's frame was, while the members move apart.
  k.Dashed(2, 2, 12, 12, kGrey);
  GroupMembers(k, 2);
  Arrow(k, 1, 1, kNavy, 0.25, 13, 13);
}

// ---- Order of the paths: three paths along the bottom mark the family ---------------

void OrderPart(TSketch& k) {
  // Three bars, each two columns wide, in rows 11 to 15 at columns 1, 6 and 11.
  for (int i = 0; i < 3; ++i) k.Box(1 + 5 * i, 11, 2 + 5 * i, 15, kNavy);
}
constexpr TIconFamily kOrderFamily{"path order", OrderPart};

void DrawOrder(TSketch& k, const char* numbers, uint32_t arrow, bool forward) {
  // Each of the first three characters of numbers is drawn alone, 5 columns apart, so the string
  // needs at least three characters. For example, "321" puts 3 at x 0, 2 at 5 and 1 at 10.
  for (int i = 0; i < 3; ++i) k.Text(5 * i, 0, std::string_view(numbers + i, 1), kBlack);
  // The arrow's shaft runs along row 7. The head goes at the right when forward and at the left
  // otherwise.
  k.Line(1, 7, 14, 7, arrow);
  if (forward) k.Shape({{12, 5}, {15.5, 7.5}, {12, 10}}, arrow);
  else k.Shape({{4, 5}, {0.5, 7.5}, {4, 10}}, arrow);
}

void DrawManualOrder(TSketch& k) {
  k.Text(0, 0, "1", kBlack);
  k.Text(5, 0, "2", kRed);
  // A black pointer stands beside the red "2", the next number being set.
  k.Shape({{8, 5}, {8, 11}, {9.5, 9.6}, {10.7, 11.6}, {11.6, 11.1}, {10.5, 9.2}, {12.5, 9}}, kBlack);
}

// ---- Information and input -----------------------------------------------------------

void DrawInspector(TSketch& k) {
  k.Box(4, 0, 15, 15, kWhite);
  k.Frame(4, 0, 15, 15, kDark);
  // Lines of properties in rows 3, 6, 9 and 12. Row 6 is red.
  for (int y = 3; y <= 12; y += 3) k.Line(6, y, 13, y, y == 6 ? kRed : kGrey);
  k.Disc(4, 10.5, 3.2, kSky);
  // A lens over the sheet's lower left, with its handle as two short lines towards the corner.
  k.Ring(4, 10.5, 2.8, 4, kDark);
  k.Line(1, 13, 0, 15, kDark), k.Line(2, 14, 1, 15, kDark);
}

void DrawPathInfo(TSketch& k) {
  // A zigzag path of three segments sits at the left.
  k.Line(0, 14, 3, 5, kNavy), k.Line(3, 5, 6, 14, kNavy), k.Line(6, 14, 9, 7, kNavy);
  k.Disc(11.5, 4.5, 4.5, kBlue);
  // A white stroke in rows 5 to 8 with a dot in rows 1 and 2 above it, on the blue disc.
  k.Box(11, 5, 12, 8, kWhite);
  k.Box(11, 1, 12, 2, kWhite);
}

void DrawPaletteChoice(TSketch& k) {
  const uint32_t grey[] = {kBlack, kDark, kGrey, kLightGrey, kWhite};
  const uint32_t warm[] = {kBlue, kTeal, kGreen, kYellow, kRed};
  for (int i = 0; i < 5; ++i) {
    // Two rows of five swatches: the grey row on top in a dark frame, and the coloured row below
    // in a red frame.
    k.Box(1 + 3 * i, 2, 3 + 3 * i, 5, grey[i]);
    k.Box(1 + 3 * i, 10, 3 + 3 * i, 13, warm[i]);
  }
  k.Frame(0, 1, 15, 6, kDark);
  k.Frame(0, 9, 15, 14, kRed);
}

void DrawNavigator(TSketch& k) {
  k.Disc(8, 8, 7.5, kWhite);
  k.Ring(8, 8, 6.6, 7.8, kNavy);
  // The needle's red half points up and its dark half points down. The two halves meet at the
  // middle, y = 8.
  k.Shape({{8, 1.5}, {10, 8}, {6, 8}}, kRed);
  k.Shape({{8, 14.5}, {10, 8}, {6, 8}}, kDark);
}

void DrawNavigatorNext(TSketch& k) {
  k.Disc(6, 10, 5.5, kWhite);
  k.Ring(6, 10, 4.8, 5.9, kNavy);
  k.Shape({{6, 5}, {7.5, 10}, {4.5, 10}}, kRed);
  k.Shape({{6, 15}, {7.5, 10}, {4.5, 10}}, kDark);
  // A smaller compass at the lower left, with a navy "2" at the top right.
  k.Text(12, 0, "2", kNavy);
}

void DrawKeyboard(TSketch& k) {
  k.Box(0, 4, 15, 13, kDark);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 5; ++c) k.Box(1 + 3 * c + r, 5 + 3 * r, 2 + 3 * c + r, 6 + 3 * r, kWhite);
  // A wide key below the two rows.
  k.Box(4, 11, 11, 12, kWhite);
}

void DrawRecordMark(TSketch& k) {
  Sheet(k, 0, 0, 10, 15);
  // Three grey lines of text on the sheet, at rows 4, 7 and 10.
  for (int y = 4; y <= 12; y += 3) k.Line(2, y, 8, y, kGrey);
  k.Line(12, 3, 12, 15, kDark);
  // A flag on a pole in column 12, with a red pennant at its top.
  k.Shape({{12.5, 3}, {16, 5}, {12.5, 7}}, kRed);
}

void DrawNewFromMarked(TSketch& k) {
  DrawNewPage(k);
  // A red triangle pointing down, on the page from DrawNewPage.
  k.Shape({{7, 9}, {13, 9}, {10, 14}}, kRed);
}

void DrawGuides(TSketch& k) {
  // Brass rulers along the top and left edges, each with a dark tick every third pixel.
  k.Box(0, 0, 15, 1, kBrass), k.Box(0, 0, 1, 15, kBrass);
  for (int i = 2; i < 16; i += 3) k.Dot(i, 1, kDark), k.Dot(1, i, kDark);
  // Dotted teal guides in row 9 and column 6. Pixels with i % 3 == 1 are left out as gaps.
  for (int i = 2; i < 16; ++i)
    if (i % 3 != 1) k.Dot(i, 9, kTeal), k.Dot(6, i, kTeal);
  // (6.5, 9.5) is the middle of pixel (6, 9), where the two guides cross.
  k.Disc(6.5, 9.5, 1.6, kRed);
}

// A surface polished to a mirror: a plate with streaks of light.
void DrawMirrorSurface(TSketch& k) {
  // The surface is a sky parallelogram leaning right. Two white streaks are drawn over it before
  // the navy front and right edges.
  k.Shape({{0, 13}, {4, 3}, {16, 3}, {12, 13}}, kSky);
  k.Shape({{5, 11}, {8.5, 5}, {10, 5}, {6.5, 11}}, kWhite);
  k.Shape({{9, 11}, {12, 6}, {12.8, 6}, {9.8, 11}}, kWhite);
  k.Line(0, 13, 12, 13, kNavy), k.Line(12, 13, 15, 4, kNavy);
  k.Line(0, 15, 15, 15, kGrey);
}

}  // namespace

void AddEditIcons(TRecipeList& out) {
  // Every entry is 16 x 16. Entries with a family get that family's mark, and the lambdas bind the
  // extra arguments of the shared drawers. Every name is a string literal and every family a
  // constant, so nothing an entry refers to ends with this function.
  const TPictureRecipe recipes[] = {
      {"SUCHALLE", 16, 16, DrawSelectAll, &kSelectionFamily},
      {"LOESCHEN", 16, 16, DrawDeleteSelection, &kDeleteFamily},
      {"KOPIEREN", 16, 16, DrawCopy},
      {"SCHIEBEXY", 16, 16, DrawMoveXY},
      {"SCHIEBEN", 16, 16, [](TSketch& k) { DrawMoveAlong(k, true); }},
      {"SCHIEBEY", 16, 16, [](TSketch& k) { DrawMoveAlong(k, false); }},
      {"NEIGEN", 16, 16, DrawSlant},
      {"DREHEN", 16, 16, DrawRotate},
      {"SPIEGELN", 16, 16, DrawMirrorPlates},
      {"REIHE", 16, 16, DrawRow},
      {"ReihePolar", 16, 16, DrawPolarRow},
      {"LAYVERSC", 16, 16, [](TSketch& k) { DrawToLayer(k, false); }, &kLayerFamily},
      {"LAYERKOP", 16, 16, [](TSketch& k) { DrawToLayer(k, true); }, &kLayerFamily},
      {"KopAusLayer", 16, 16, DrawFromLayer, &kLayerFamily},
      {"LayGrafZentr", 16, 16, DrawCentreLayer, &kLayerFamily},
      {"LayLoesch", 16, 16, [](TSketch& k) { Cross(k, 9, 0, 7, 1.5); }, &kLayerFamily},
      {"ListeLayer", 16, 16, DrawLayerList, &kLayerFamily},
      {"MarkInLayer", 16, 16, DrawMarkInLayer, &kLayerFamily},
      {"LayVersch", 16, 16, DrawMoveLayer, &kLayerFamily},
      {"VerzerrY", 16, 16, [](TSketch& k) { DrawStretch(k, false); }},
      {"VerzerrX", 16, 16, [](TSketch& k) { DrawStretch(k, true); }},
      {"VerzerrProz", 16, 16, DrawStretchPercent},
      {"SkalierProz", 16, 16, DrawScalePercent, &kTransformFamily},
      {"VerzerrXYZ", 16, 16, DrawStretch3D},
      {"BezugsPosXY", 16, 16, DrawReferencePoint, &kTransformFamily},
      {"ZentriereZu", 16, 16, DrawCentreTo},
      {"_ZENTRIEREN", 16, 16, DrawCentre},
      {"EntMarkPos", 16, 16, DrawDeselectAt, &kSelectionFamily},
      {"EntMarkAlle", 16, 16, DrawDeselectAll, &kSelectionFamily},
      {"MarkPos", 16, 16, DrawSelectAt, &kSelectionFamily},
      {"Suchen", 16, 16, DrawSearch, &kSelectionFamily},
      {"SortUmkehr", 16, 16, [](TSketch& k) { DrawOrder(k, "321", kRed, false); }, &kOrderFamily},
      {"BahnSort", 16, 16, [](TSketch& k) { DrawOrder(k, "123", kGreen, true); }, &kOrderFamily},
      {"_SortManuell", 16, 16, DrawManualOrder, &kOrderFamily},
      {"Ausschneiden", 16, 16, DrawCut, &kClipboardFamily},
      {"Kopieren_W", 16, 16, DrawCopyToClipboard, &kClipboardFamily},
      {"Einfuegen", 16, 16, DrawPaste, &kClipboardFamily},
      {"Kopiere", 16, 16, DrawCopyField, &kClipboardFamily},
      {"Einfueg", 16, 16, DrawPasteField, &kClipboardFamily},
      {"GRUPPIEREN", 16, 16, DrawGroup},
      {"GRUPPIERAUFHEB", 16, 16, DrawUngroup},
      {"VektLoesch", 16, 16, DrawDeleteVectors, &kDeleteFamily},
      {"StreLoesch", 16, 16, DrawDeleteSegment, &kDeleteFamily},
      {"SCHMulti", 16, 16, DrawMultiMove},
      {"UmfDreh", 16, 16, DrawPanelRotate, &kTransformFamily},
      {"UmfPosit", 16, 16, DrawPanelMove, &kTransformFamily},
      {"UmfGroesse", 16, 16, DrawPanelSize, &kTransformFamily},
      {"UmfNeigen", 16, 16, DrawPanelSlant, &kTransformFamily},
      {"UMFGrad", 16, 16, DrawDegreeUnit},
      {"UMFPos", 16, 16, DrawLengthUnit},
      {"UMFBezug", 16, 16, DrawReferenceGrid},
      {"UmfDupliz", 16, 16, DrawDuplicate},
      {"SpiegelnY", 16, 16, DrawMirrorPlatesY},
      {"SpiegelFl", 16, 16, DrawMirrorSurface},
      {"ObjektInspektor", 16, 16, DrawInspector},
      {"_Wegeinfo", 16, 16, DrawPathInfo},
      {"PaletteAusw", 16, 16, DrawPaletteChoice},
      {"AKTNAVIG", 16, 16, DrawNavigator},
      {"_AKTNAVIG2", 16, 16, DrawNavigatorNext},
      {"Eingabe", 16, 16, DrawKeyboard},
      {"_MarkeRec", 16, 16, DrawRecordMark},
      {"NEUGRAFMARKF2", 16, 16, DrawNewFromMarked},
      {"HIZEIGEN", 16, 16, DrawGuides},
  };
  // The recipes are appended after whatever out already holds, in the order of the array.
  out.insert(out.end(), std::begin(recipes), std::end(recipes));
}

}  // namespace ui::icons
