// The pictures of the commands for relief operations, surfaces, photo methods.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

#include "ui/icon_kit.hpp"

namespace ui::icons {

namespace {

// ---- Family parts -------------------------------------------------------------------

// A low shaded relief along the bottom: the relief commands show their action
// above it.
void ReliefPart(TSketch& k) {
  // The grey silhouette is filled first, then the two darker faces on the slopes of its peaks,
  // then a black base line along row 15, so the later shapes lie over the earlier ones.
  k.Shape({{0, 16}, {0, 13.5}, {3.5, 11}, {6.5, 13}, {10.5, 10}, {16, 13.5}, {16, 16}}, kGrey);
  k.Shape({{3.5, 11}, {6.5, 13}, {5.5, 15}, {4.5, 15}}, kDark);
  k.Shape({{10.5, 10}, {16, 13.5}, {16, 15}, {12, 15}}, kDark);
  k.Line(0, 15, 15, 15, kBlack);
}
// Relief<Draw> gives this family to each relief command's recipe and draws its part through
// Under<ReliefPart, Draw>.
constexpr TIconFamily kReliefFamily{"relief", ReliefPart};

// An ornamental border strip along the bottom: the relief patterns show
// their motif above it.
void PatternPart(TSketch& k) {
  k.Box(0, 12, 15, 15, kBrown);
  // Four brass diamonds, centred at x 2, 6, 10 and 14, each reaching 1.6 pixels left and right of
  // its centre and from y 12.5 to 15.5, lie on the brown strip.
  for (double cx : {2.0, 6.0, 10.0, 14.0}) k.Shape({{cx, 12.5}, {cx + 1.6, 14}, {cx, 15.5}, {cx - 1.6, 14}}, kBrass);
}
constexpr TIconFamily kPatternFamily{"pattern", PatternPart};

// The member's own drawing first, its family's part over it, so the part
// stays the same on every member even where the drawing reaches into it.
template <void (*Part)(TSketch&), void (*Draw)(TSketch&)>
void Under(TSketch& k) {
  // Both functions are template arguments, so each Under<Part, Draw> is a separate plain function
  // taking only the sketch, and it fits the draw slot of a recipe.
  Draw(k);
  Part(k);
}

// The red endpoint marker shared by several relief pictures: a disc of radius 1.6 about a point
// that may lie between pixels.
void RedDot(TSketch& k, double x, double y) { k.Disc(x, y, 1.6, kRed); }

// ---- Relief operations --------------------------------------------------------------

void DrawReliefBorderAdd(TSketch& k) {
  k.Dashed(2, 1, 13, 10, kBlue);
  // Two red triangles at the left and right edges, with tips at x 3.5 and 12.5 pointing in towards
  // the dashed border.
  k.Shape({{0, 3}, {3.5, 5.5}, {0, 8}}, kRed);
  k.Shape({{16, 3}, {12.5, 5.5}, {16, 8}}, kRed);
}

void DrawDistortXYZ(TSketch& k) {
  // The arrows are coloured like the projection family's axes: red to the right, blue upward and
  // green on the slant, all starting at (3, 10).
  k.Line(3, 10, 13, 10, kRed), k.Shape({{12, 7.5}, {16, 10.5}, {12, 13.5}}, kRed);
  k.Line(3, 10, 3, 2, kBlue), k.Shape({{0.5, 3}, {3.5, -0.5}, {6.5, 3}}, kBlue);
  k.Line(3, 10, 9, 4, kGreen), k.Shape({{7, 2.5}, {11, 1.5}, {10, 5.5}}, kGreen);
}

void DrawFilter(TSketch& k) {
  // The funnel is filled first, and its outline is drawn afterwards one pixel inside the fill's
  // right edge, at x 14 against 15.
  k.Shape({{1, 1}, {15, 1}, {9.5, 6.5}, {9.5, 10}, {6.5, 11}, {6.5, 6.5}}, kSky);
  k.Line(1, 1, 14, 1, kNavy), k.Line(1, 1, 6, 6, kNavy), k.Line(14, 1, 9, 6, kNavy);
  k.Line(6, 6, 6, 10, kNavy), k.Line(9, 6, 9, 9, kNavy);
  k.Box(7, 2, 8, 3, kBlue), k.Box(4, 2, 5, 2, kBlue), k.Box(10, 2, 11, 2, kBlue);
}

void DrawPaintObject(TSketch& k) {
  k.Shape({{15, 0}, {16, 1}, {10, 7}, {9, 6}}, kBrown);
  k.Shape({{9, 5}, {11, 7}, {9.5, 8.5}, {7.5, 6.5}}, kGrey);
  k.Shape({{7.5, 6.5}, {9.5, 8.5}, {6, 10.5}, {3, 11}, {4, 8}}, kBlue);
  k.Disc(2.5, 4, 1.8, kBlue), k.Disc(6, 2, 1.2, kBlue);
}

void DrawCutterCorrect(TSketch& k) {
  k.Box(3, 0, 6, 4, kDark);
  k.Disc(4.5, 7, 3, kBlue);
  k.Shape({{7, 5}, {9, 3}, {11, 5}, {15, 0}, {16.5, 2}, {11, 8}}, kGreen);
}

void DrawMagicWand(TSketch& k) {
  k.Shape({{0, 9.5}, {9, 2.5}, {10.5, 4}, {1.5, 11}}, kBlack);
  k.Shape({{7.8, 3.4}, {9, 2.5}, {10.5, 4}, {9.3, 4.9}}, kWhite);
  // A star with ten corners, five points and five inner corners, drawn after the wand so it covers
  // the wand's tip.
  k.Shape({{12, 0}, {12.8, 1.8}, {15, 2}, {13.2, 3.2}, {14, 5.5}, {12, 4}, {10, 5.5}, {10.8, 3.2}, {9, 2}, {11.2, 1.8}},
          kGold);
  k.Dot(14, 8, kGold), k.Dot(6, 1, kGold), k.Dot(15, 6, kOrange);
}

void DrawContourLines(TSketch& k) {
  // Two rings one inside the other and a small disc, each a little lower and further right, so the
  // contours look off-centre like a hill's height lines.
  k.Ring(8, 6, 4.6, 5.8, kBrown);
  k.Ring(8.5, 6.2, 2.2, 3.3, kBrown);
  k.Disc(9, 6.5, 0.9, kBrown);
}

void DrawPictureCorrect(TSketch& k) {
  k.Box(0, 1, 8, 9, kSky);
  // The landscape reaches x 9, beyond the frame at x 8, and the frame is drawn after it so the
  // frame line still shows.
  k.Shape({{0, 10}, {0, 7}, {3, 4}, {6, 7}, {9, 5}, {9, 10}}, kGreen);
  k.Frame(0, 1, 8, 9, kDark);
  k.Line(13, 0, 13, 10, kDark);
  k.Box(11, 3, 15, 5, kBlue);
  k.Frame(11, 3, 15, 5, kNavy);
}

void DrawReliefImport(TSketch& k) {
  Sheet(k, 0, 0, 7, 9);
  k.Line(2, 4, 5, 4, kGrey), k.Line(2, 6, 5, 6, kGrey);
  Arrow(k, 0, 1, kGreen, 0.7, 12, 5);
}

void DrawLinearInterp(TSketch& k) {
  k.Shape({{2, 12}, {2, 9}, {13, 3}, {13, 12}}, kSky);
  k.Line(2, 9, 13, 3, kNavy);
  RedDot(k, 2.5, 9.5), RedDot(k, 13.5, 3.5);
}

void DrawRectInterp(TSketch& k) {
  const uint32_t shades[] = {kWhite, kLightGrey, kGrey, kDark};
  // Four bars three columns wide that get darker to the right; bar i starts at x 2 + 3i, so bar 3
  // spans x 11 to 13.
  for (int i = 0; i < 4; ++i) k.Box(2 + 3 * i, 2, 4 + 3 * i, 9, shades[i]);
  k.Frame(1, 1, 14, 10, kBlack);
  // Each red corner mark is pushed outward: a left corner grows to the left, a right one to the
  // right, a top one upward and a bottom one downward. So x 1, y 1 gives a box from (0, 0) to (1,
  // 1), and x 14, y 10 gives one from (14, 10) to (15, 11).
  for (int x : {1, 14})
    for (int y : {1, 10}) k.Box(x - (x > 8 ? 0 : 1), y - (y > 5 ? 0 : 1), x + (x > 8 ? 1 : 0), y + (y > 5 ? 1 : 0), kRed);
}

void DrawReliefCorrect(TSketch& k) {
  k.Shape({{1, 11}, {4, 3}, {7, 11}}, kRed);
  k.Shape({{8, 10}, {9, 7}, {14, 2}, {16, 4}, {11, 9}}, kYellow);
  k.Shape({{14, 2}, {15, 1}, {17, 3}, {16, 4}}, kPink);
  k.Line(7, 11, 8, 10, kBlack);
}

// The relief in layers: three plates; one of them picked out by the command.
void DrawPlate(TSketch& k, int y, uint32_t fill) {
  // The fill goes down to y + 3 while the outline stops at y + 2, so a row of fill shows below the
  // plate's front edge.
  k.Shape({{1, y + 3.0}, {5, y + 0.0}, {15, y + 0.0}, {11, y + 3.0}}, fill);
  k.Line(1, y + 2, 4, y, kDark), k.Line(4, y, 14, y, kDark), k.Line(1, y + 2, 11, y + 2, kDark);
  k.Line(11, y + 2, 14, y, kDark);
}

void DrawLayers(TSketch& k, int picked) {
  // The plates lie at y 1, 5 and 9; the one whose index equals picked is orange. DrawLayerAll
  // passes -1, which matches no index, so all three stay sky blue.
  for (int i = 0; i < 3; ++i) DrawPlate(k, 1 + 4 * i, i == picked ? kOrange : kSky);
}

void DrawLayerAll(TSketch& k) { DrawLayers(k, -1); }
void DrawLayerFirst(TSketch& k) { DrawLayers(k, 0); }
void DrawLayerNext(TSketch& k) {
  DrawLayers(k, 1);
  // The red triangle is drawn after the plates, so it covers them where they overlap at the top
  // left.
  k.Shape({{0, 1}, {3, 1}, {1.5, 4}}, kRed);
}
void DrawLayerSingle(TSketch& k) {
  // A single plate in the middle position, at y 5, with a dashed box above it.
  DrawPlate(k, 5, kOrange);
  k.Dashed(2, 0, 13, 3, kGrey);
}

void DrawReliefEdge(TSketch& k) {
  // Each box is drawn over the one before, and the black outer frame comes last so nothing covers
  // it.
  k.Box(1, 2, 14, 10, kDark);
  k.Box(2, 3, 13, 9, kWhite);
  k.Box(3, 4, 13, 9, kGrey);
  k.Box(4, 5, 11, 7, kLightGrey);
  k.Frame(4, 5, 11, 7, kDark);
  k.Frame(1, 2, 14, 10, kBlack);
}

void DrawReliefSegment(TSketch& k) {
  k.Shape({{1, 9}, {12, 1}, {15, 3}, {4, 11}}, kGrey);
  k.Shape({{1, 9}, {4, 11}, {15, 3}, {15, 4}, {4, 12}, {1, 10}}, kDark);
  k.Line(2, 9, 13, 1, kWhite);
  RedDot(k, 2.5, 9.5), RedDot(k, 13.5, 2.5);
}

void DrawLineSmooth(TSketch& k) {
  const int jag[] = {3, 1, 4, 0, 3, 2, 4, 1};
  // Eight heights make seven segments, and x goes up by 2 for each, from 0 to 14.
  for (int i = 0; i < 7; ++i) k.Line(2 * i, jag[i], 2 * i + 2, jag[i + 1], kDark);
  k.Arc(8, 17, 10, 1.6, 218, 322, kBlue);
  k.Shape({{6, 5}, {10, 5}, {8, 7.5}}, kRed);
}

void DrawPolySmooth(TSketch& k) {
  k.Shape({{1, 10}, {3, 1}, {13, 2}, {15, 9}, {8, 11}}, kLightGrey);
  k.Line(1, 10, 3, 1, kRed), k.Line(3, 1, 13, 2, kRed), k.Line(13, 2, 15, 9, kRed);
  k.Line(15, 9, 8, 11, kRed), k.Line(8, 11, 1, 10, kRed);
  k.Arc(8, 11, 5, 1.6, 195, 345, kBlue);
}

void DrawZGraph(TSketch& k) {
  k.Line(1, 0, 1, 10, kBlack), k.Line(1, 10, 15, 10, kBlack);
  const int prof[] = {8, 7, 4, 2, 3, 6, 5, 2};
  for (int i = 0; i < 7; ++i) k.Line(2 + 2 * i, prof[i], 4 + 2 * i, prof[i + 1], kRed);
  k.Dot(0, 1, kBlack), k.Dot(2, 1, kBlack);
}

void DrawContourCylinder(TSketch& k) {
  k.Arc(8, 12, 6.2, 4.4, 180, 360, kGrey);
  k.Arc(8, 12, 6.6, 1.2, 185, 355, kWhite);
  k.Arc(8, 12, 8.4, 1.0, 180, 360, kDark);
  k.Arc(8, 12, 4.0, 1.0, 180, 360, kDark);
}

// A thick line whose shade runs from light to dark along its length.
void DrawLineGradient(TSketch& k) {
  const uint32_t shades[] = {kWhite, kLightGrey, kGrey, kDark};
  for (int i = 0; i < 4; ++i) {
    // Four quads step along the direction (2.9, -2.2); each is widened by the offset (1.3, 1.7) to
    // both sides. For i = 0, with centre (1.5, 10.5), the corners are (0.2, 8.8), (3.1, 6.6),
    // (5.7, 10) and (2.8, 12.2).
    const double x = 1.5 + 2.9 * i, y = 10.5 - 2.2 * i, nx = 1.3, ny = 1.7;
    k.Shape({{x - nx, y - ny}, {x + 2.9 - nx, y - 2.2 - ny}, {x + 2.9 + nx, y - 2.2 + ny}, {x + nx, y + ny}},
            shades[i]);
  }
  // Two black lines run along the long sides of the band and two close its ends, drawn after the
  // fills so they frame them.
  k.Line(0, 9, 12, 0, kBlack), k.Line(3, 12, 15, 3, kBlack);
  k.Line(0, 9, 3, 12, kBlack), k.Line(12, 0, 15, 3, kBlack);
}

void DrawMirrorSection(TSketch& k) {
  k.Shape({{0, 11}, {2, 6}, {4, 8}, {6, 2}, {7, 11}}, kBlue);
  k.Shape({{16, 11}, {14, 6}, {12, 8}, {10, 2}, {9, 11}}, kSky);
  // The mirror axis at x 8 is dashed: two-pixel pieces starting at y 0, 3, 6 and 9.
  for (int y = 0; y <= 11; y += 3) k.Line(8, y, 8, y + 1, kRed);
}

void DrawReliefGrid(TSketch& k) {
  // Five vertical lines at x 1, 4, 7, 10 and 13, then four horizontal lines at y 1, 4, 7 and 10;
  // the navy frame goes over their ends.
  for (int i = 0; i < 5; ++i) k.Line(1 + 3 * i, 0, 1 + 3 * i, 10, kBlue);
  for (int j = 0; j < 4; ++j) k.Line(1, 1 + 3 * j, 13, 1 + 3 * j, kBlue);
  k.Frame(1, 1, 13, 10, kNavy);
}

void DrawParallelEngrave(TSketch& k) {
  // The same profile, flat and then notched up by 3 rows between x 4 and 10, is drawn at y 3, 6
  // and 9, so the copies are parallel.
  for (int y : {3, 6, 9}) {
    k.Line(0, y, 4, y, kNavy), k.Line(4, y, 7, y - 3, kNavy);
    k.Line(7, y - 3, 10, y, kNavy), k.Line(10, y, 15, y, kNavy);
  }
}

void DrawCursorZ(TSketch& k) {
  k.Line(5, 0, 5, 10, kRed), k.Line(0, 5, 10, 5, kRed);
  k.Frame(3, 3, 7, 7, kRed);
  k.Line(13, 1, 13, 10, kBlue);
  k.Shape({{10.5, 3.5}, {13.5, -0.5}, {16.5, 3.5}}, kBlue);
  k.Line(11, 10, 15, 10, kBlue);
}

void DrawMoveZ(TSketch& k) {
  // A shaft two columns wide with arrow heads at both ends, pointing up and down along Z.
  k.Box(7, 2, 8, 9, kBlue);
  k.Shape({{3.5, 4.5}, {8, -0.5}, {12.5, 4.5}}, kBlue);
  k.Shape({{3.5, 7.5}, {8, 12.5}, {12.5, 7.5}}, kBlue);
}

void DrawReliefContour(TSketch& k) {
  // The red outline shape is filled first, and a smaller grey shape inside it leaves only a red
  // rim around the contour.
  const std::vector<TDot> blob = {{2, 9}, {1, 5}, {4, 1}, {9, 2}, {14, 1}, {15, 6}, {12, 10}, {7, 8}};
  k.Shape(blob, kRed);
  k.Shape({{3.5, 8}, {2.8, 5}, {4.8, 2.8}, {9, 4}, {12.8, 3}, {13.3, 6}, {11.5, 8.2}, {7, 6.5}}, kLightGrey);
}

void DrawLayerInsert(TSketch& k) {
  k.Shape({{0, 11}, {4, 6}, {12, 6}, {8, 11}}, kSky);
  k.Line(0, 10, 4, 6, kNavy), k.Line(4, 6, 11, 6, kNavy), k.Line(0, 10, 8, 10, kNavy), k.Line(8, 10, 11, 6, kNavy);
  k.Box(12, 0, 13, 5, kGreen), k.Box(10, 2, 15, 3, kGreen);
}

void DrawReliefVolume(TSketch& k) {
  k.Shape({{2, 4}, {6, 0}, {15, 0}, {11, 4}}, kLightGrey);
  k.Box(2, 4, 10, 11, kGrey);
  k.Shape({{11, 4}, {15, 0}, {15, 7}, {11, 12}}, kDark);
  k.Frame(2, 4, 10, 11, kBlack);
}

void DrawDraftAngle(TSketch& k) {
  k.Shape({{2, 11}, {5, 2}, {11, 2}, {14, 11}}, kGrey);
  k.Line(2, 10, 5, 2, kBlack), k.Line(5, 2, 10, 2, kBlack), k.Line(10, 2, 13, 10, kBlack);
  for (int y = 1; y <= 10; y += 3) k.Line(14, y, 14, y + 1, kBlue);
  k.Arc(14, 11, 6, 1.3, 250, 270, kRed);
}

void DrawEffect3D(TSketch& k) {
  k.Shape({{7, 0}, {8.6, 4}, {13, 4.5}, {9.5, 7}, {11, 11}, {7, 8.5}, {3, 11}, {4.5, 7}, {1, 4.5}, {5.4, 4}}, kGold);
  // The orange half goes over the right side of the gold star and shades that side.
  k.Shape({{7, 0}, {8.6, 4}, {13, 4.5}, {9.5, 7}, {11, 11}, {7, 8.5}}, kOrange);
  k.Dot(14, 1, kGold), k.Dot(13, 8, kGold), k.Dot(1, 1, kGold);
}

void DrawLimitBelow(TSketch& k) {
  k.Shape({{1, 12}, {5, 4}, {7, 7}, {10, 1}, {15, 12}}, kLightGrey);
  // A red line at y 9 and a red bar below it cut across the grey peaks at the lower limit.
  k.Line(1, 9, 14, 9, kRed);
  k.Box(0, 10, 15, 11, kRed);
}

// A surface whose hatch runs in one direction, and that direction.
void DrawDirectionSurface(TSketch& k) {
  k.Shape({{0, 11}, {3, 5}, {16, 5}, {13, 11}}, kSky);
  // Hatch strokes start at x 3, 6, 9 and 12, each rising 4 rows while moving 2 columns right, all
  // in the same direction.
  for (int x = 3; x <= 12; x += 3) k.Line(x, 10, x + 2, 6, kBlue);
  k.Line(0, 10, 3, 5, kNavy), k.Line(3, 5, 15, 5, kNavy), k.Line(0, 10, 12, 10, kNavy), k.Line(12, 10, 15, 5, kNavy);
  k.Line(2, 1, 11, 1, kRed), k.Line(2, 2, 11, 2, kRed);
  k.Shape({{11, -1}, {15, 1.5}, {11, 4}}, kRed);
}

void DrawInfo(TSketch& k) {
  k.Disc(8, 5.5, 5.5, kBlue);
  k.Box(7, 2, 8, 3, kWhite);
  k.Box(7, 5, 8, 9, kWhite);
}

void DrawBallSurface(TSketch& k) {
  k.Disc(8, 6, 5.7, kDark);
  k.Disc(7.2, 5.2, 4.6, kGrey);
  k.Disc(5.8, 3.8, 1.4, kWhite);
}

void DrawLine3D(TSketch& k) {
  const TDot pts[] = {{1, 8}, {5, 2}, {10, 6}, {14, 1}};
  for (int i = 0; i < 3; ++i) k.Line(int(pts[i].x), int(pts[i].y), int(pts[i + 1].x), int(pts[i + 1].y), kRed);
  // From each polyline point, dots every second row run from two rows below the point down to row
  // 11, marking its drop to the floor.
  for (const TDot& p : pts)
    for (int y = int(p.y) + 2; y <= 11; y += 2) k.Dot(int(p.x), y, kNavy);
}

// A guide curve with the profile that is swept along it, at both ends.
void DrawGuideCurve(TSketch& k) {
  k.Arc(0, 0, 12.5, 1.8, 15, 78, kBlue);
  // The profile, a half-ellipse with a line across its open side, is drawn at both ends of the
  // guide curve.
  for (const TDot p : {TDot{3, 11.5}, TDot{12.5, 3.5}}) {
    k.Arc(p.x, p.y, 2.6, 1.3, 180, 360, kRed);
    k.Line(int(p.x) - 3, int(p.y), int(p.x) + 2, int(p.y), kRed);
  }
}

void DrawSculpting(TSketch& k) {
  k.Shape({{15, 0}, {16, 1.5}, {10, 7}, {8.5, 5.5}}, kBrown);
  k.Shape({{8.5, 5.5}, {10, 7}, {6, 11}, {3.5, 11}, {4, 9}}, kGrey);
  k.Line(4, 10, 8, 6, kWhite);
  k.Box(1, 6, 2, 7, kBrown), k.Dot(4, 4, kBrown), k.Box(1, 2, 2, 2, kBrown);
}

void DrawLamp(TSketch& k) {
  k.Disc(4, 4, 3.2, kGold);
  k.Ring(4, 4, 3.2, 4, kOrange);
  for (int i = 0; i < 3; ++i) k.Line(8 + 3 * i, 5 + i, 10 + 3 * i, 9 + i, kOrange);
  k.Line(9, 1, 11, 0, kOrange), k.Line(0, 9, 0, 10, kOrange);
}

void DrawSplineSurface(TSketch& k) {
  k.Arc(8, 20, 14, 9, 235, 305, kSky);
  // Three thin arcs of radius 10, 14 and 18 about a centre below the picture, laid over the wide
  // sky-blue arc, mark the rows of the surface.
  for (double r : {10.0, 14.0, 18.0}) k.Arc(8, 20, r, 1.1, 233, 307, kNavy);
  // The side edges: x 2 gives a line from (2, 4) to (3, 12), and x 13 a line from (13, 5) to (12,
  // 12), both slanting a little inward.
  for (int x : {2, 13}) k.Line(x, x == 2 ? 4 : 5, x + (x == 2 ? 1 : -1), 12, kNavy);
  k.Line(8, 2, 8, 10, kBlue);
}

void DrawRidge(TSketch& k) {
  k.Shape({{0, 9}, {4, 3}, {12, 1}, {16, 4}, {12, 9}, {4, 11}}, kGrey);
  k.Shape({{0, 9}, {4, 6}, {12, 4}, {16, 4}, {12, 9}, {4, 11}}, kDark);
  k.Line(1, 8, 4, 6, kRed), k.Line(4, 6, 12, 4, kRed), k.Line(12, 4, 15, 4, kRed);
}

void DrawRidgePick(TSketch& k) {
  k.Shape({{0, 7}, {5, 3}, {10, 2}, {11, 8}, {5, 9}}, kGrey);
  k.Line(1, 6, 5, 5, kRed), k.Line(5, 5, 10, 4, kRed);
  // The black pointer is drawn first and the smaller white pointer inside it, so a black outline
  // is left around the cursor.
  k.Shape({{9, 2}, {9, 12}, {11.5, 9.8}, {13, 12.5}, {14.5, 11.8}, {13, 9.2}, {16, 9}}, kBlack);
  k.Shape({{10, 4.5}, {10, 10}, {11.8, 8.5}, {13.3, 11.5}, {13.5, 11.3}, {12, 8.2}, {14, 8}}, kWhite);
}

void DrawFillYes(TSketch& k) {
  k.Shape({{1, 10}, {2, 3}, {7, 1}, {10, 5}, {8, 10}}, kBlue);
  k.Shape({{8, 7}, {10, 5}, {11.5, 6.5}, {15, 2}, {16.5, 3.5}, {11.5, 9.5}}, kGreen);
  k.Line(1, 10, 2, 3, kNavy), k.Line(2, 3, 7, 1, kNavy), k.Line(1, 10, 8, 10, kNavy);
}

// ---- Relief patterns ---------------------------------------------------------------

void DrawChain(TSketch& k) {
  for (int x : {0, 9}) {
    k.Frame(x + 1, 3, x + 6, 8, kDark);
    k.Frame(x + 2, 4, x + 5, 7, kGrey);
  }
  k.Box(5, 5, 10, 6, kDark);
  k.Line(6, 4, 9, 4, kGrey);
}

void DrawPatternSurface(TSketch& k) {
  k.Frame(0, 0, 15, 10, kDark);
  for (int y = 3; y <= 8; y += 5)
    for (int x = 3; x <= 13; x += 5) k.Shape({{x - 1.5, y + 0.5}, {x + 0.5, y - 1.5}, {x + 2.5, y + 0.5}, {x + 0.5, y + 2.5}}, kTeal);
}

// Two strips each way, every crossing the other one on top.
void DrawWeave(TSketch& k) {
  // Horizontal brass strips first, then vertical brown ones over them; at each crossing one of the
  // two is then put back on top.
  for (int y : {1, 6}) k.Box(0, y, 15, y + 3, kBrass);
  for (int x : {2, 9}) k.Box(x, 0, x + 3, 10, kBrown);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const int x = 2 + 7 * i, y = 1 + 5 * j;
      // At crossings with i + j even, the horizontal strip is redrawn over the vertical one, with
      // dark edges above and below. Otherwise the vertical strip stays on top and gets dark edges
      // left and right. Thus (i 0, j 0) at (2, 1) shows brass, and the crossings next to it show
      // brown.
      if ((i + j) % 2 == 0) {
        k.Box(x, y, x + 3, y + 3, kBrass);
        k.Line(x, y - 1, x + 3, y - 1, kDark), k.Line(x, y + 4, x + 3, y + 4, kDark);
      } else {
        k.Line(x - 1, y, x - 1, y + 3, kDark), k.Line(x + 4, y, x + 4, y + 3, kDark);
      }
    }
}

void DrawTwill(TSketch& k) {
  // (x + y) % 4 < 2 makes diagonal bands two pixels wide, four pixels apart. The colour switches
  // between brown and brass in blocks 4 columns wide and 3 rows tall.
  for (int y = 0; y <= 10; ++y)
    for (int x = 0; x <= 15; ++x)
      if ((x + y) % 4 < 2) k.Dot(x, y, ((x / 4 + y / 3) % 2) ? kBrown : kBrass);
}

void DrawPatternLine(TSketch& k) {
  k.Arc(8, 18, 14, 1.0, 215, 325, kDark);
  for (int a : {225, 250, 270, 290, 315}) {
    // Angles in degrees are turned into radians, so each disc sits on the arc of radius 14 about
    // (8, 18).
    const double r = a * std::numbers::pi / 180;
    k.Disc(8 + 14 * std::cos(r), 18 + 14 * std::sin(r), 1.7, kTeal);
  }
}

void DrawFluting(TSketch& k) {
  // Each flute is four columns wide: a white column, two grey columns that also reach up to row 1,
  // and a dark column.
  for (int x = 0; x < 16; x += 4) {
    k.Box(x, 2, x, 10, kWhite);
    k.Box(x + 1, 2, x + 2, 10, kGrey);
    k.Box(x + 3, 2, x + 3, 10, kDark);
    k.Dot(x + 1, 1, kGrey), k.Dot(x + 2, 1, kGrey);
  }
  k.Line(0, 0, 15, 0, kDark);
}

void DrawCord(TSketch& k) {
  for (int i = 0; i < 5; ++i) {
    // Five strands start 3.5 pixels apart from x -1.5, so the first and last run past the edges.
    // Each slants right as it rises, its colour alternates, and a brown line runs along its right
    // side.
    const double x = i * 3.5 - 1.5;
    k.Shape({{x, 9}, {x + 3, 2}, {x + 5.5, 2}, {x + 2.5, 9}}, i % 2 ? kBrass : kOrange);
    k.Line(int(x + 2.5), 9, int(x + 5.5), 2, kBrown);
  }
}

// ---- Picture methods --------------------------------------------------------------

void DrawRasterDot(TSketch& k, int x, int y, int level) {
  // Level 0 is one pixel, level 1 a 2 x 2 box and level 2 a 3 x 3 box; any other level draws
  // nothing.
  if (level == 0) k.Dot(x, y, kBlack);
  if (level == 1) k.Box(x - 1, y - 1, x, y, kBlack);
  if (level == 2) k.Box(x - 1, y - 1, x + 1, y + 1, kBlack);
}

// Dots of a point raster, largest where the picture is darkest (lower left).
void DrawPointRaster(TSketch& k) {
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) DrawRasterDot(k, 2 + 4 * col, 2 + 4 * row, (row - col + 3) * 3 / 7);
}

// Parallel lines whose width follows the picture: thick over the dark disc.
void DrawLineHatch(TSketch& k) {
  for (int yl = 2; yl < 16; yl += 4)
    for (int x = 0; x < 16; ++x) {
      // d is the distance from the pixel centre to (8, 8). Each comparison becomes 0 or 1, so a
      // line is one pixel thick away from the middle, two where d < 5.5 and three where d < 2.5.
      const double d = std::hypot(x + 0.5 - 8, yl + 0.5 - 8);
      k.Box(x, yl - (d < 2.5), x, yl + (d < 5.5), kBlack);
    }
}

// ---- The line hatch: its ten patterns and the values of its page ----------------------

// A line of the pattern pictures: ink on the paper of the plate.
void Ink(TSketch& k, double x1, double y1, double x2, double y2) {
  // Each end is rounded to the nearest pixel, because the line drawing takes whole coordinates.
  k.Line(int(std::lround(x1)), int(std::lround(y1)), int(std::lround(x2)), int(std::lround(y2)), kNavy);
}

// The paper square that every hatch pattern picture, except the spacing, angle and depth pictures,
// draws on.
void Plate(TSketch& k) { k.Box(1, 1, 14, 14, kPaper); }

// Parallel grooves at 45 degrees.
void DrawHatchParallel(TSketch& k) {
  Plate(k);
  // Each line is y = x - c, cut to the plate at 1 to 14; x starts at max(1, c + 1) and ends at
  // min(14, c + 14). For c = -10 it goes from (1, 11) to (4, 14); for c = 12, from (13, 1) to (14,
  // 2).
  for (int c = -10; c <= 12; c += 4) Ink(k, std::max(1, c + 1), std::max(1, c + 1) - c, std::min(14, c + 14), std::min(14, c + 14) - c);
}

void DrawHatchCross(TSketch& k) {
  DrawHatchParallel(k);
  // The crossing lines are x + y = c, cut so that x and y stay within 1 to 14; for c = 3 the line
  // goes from (1, 2) to (2, 1).
  for (int c = 3; c <= 27; c += 4) {
    const int x1 = std::max(1, c - 14), x2 = std::min(14, c - 1);
    Ink(k, x1, c - x1, x2, c - x2);
  }
}

// Lines joined at their ends into one meander.
void Meander(TSketch& k, bool across) {
  for (int i = 0; i < 6; ++i) {
    // This gives a = 2, 4, 6, 9, 11, 13; the extra step after the third line makes the last line
    // end at 13.
    const int a = 2 + 2 * i + (i > 2 ? 1 : 0);
    if (across) Ink(k, a, 2, a, 13);
    else Ink(k, 2, a, 13, a);
    // After the sixth line there is nothing to join, so the loop stops before drawing a connector.
    if (i == 5) break;
    // b is the next line's a, and the connector's end switches between 13 and 2, so the joined
    // lines make one snaking path. For i = 2, a is 6 and b is 9, joined at 13.
    const int b = a + 2 + (i == 2 ? 1 : 0), end = i % 2 == 0 ? 13 : 2;
    if (across) Ink(k, a, end, b, end);
    else Ink(k, end, a, end, b);
  }
}

void DrawHatchMeanderAngled(TSketch& k) {
  Plate(k);
  for (int i = 0; i < 5; ++i) {
    const int c = 4 + 4 * i;  // x + y = c
    const int x1 = std::max(1, c - 14), x2 = std::min(14, c - 1);
    Ink(k, x1, c - x1, x2, c - x2);
    if (i < 4) {
      // Even lines are joined at their lower-right end to the next line; for c = 4, from (3, 1) to
      // (7, 1), which lies on x + y = 8. Odd lines join at their upper-left end down 4 rows; for c
      // = 8, from (1, 7) to (1, 11).
      if (i % 2 == 0) Ink(k, x2, c - x2, std::min(14, x2 + 4), c - x2 + (x2 + 4 > 14 ? 4 - (x2 + 4 - 14) : 0));
      else Ink(k, x1, c - x1, x1, c - x1 + 4);
    }
  }
}

void DrawHatchMeanderBoth(TSketch& k) {
  Plate(k);
  Meander(k, false);
  // The red dots are drawn between the two meanders, so the across meander covers any dot it runs
  // over.
  for (int x = 3; x <= 12; x += 3) k.Dot(x, 8, kRed);
  Meander(k, true);
}

void DrawHatchRectangles(TSketch& k) {
  Plate(k);
  // With d = 1, 3, 5 and 7, the frames span from d to 15 - d, that is 1 to 14 down to 7 to 8, and
  // the innermost square is then filled.
  for (int d = 1; d <= 7; d += 2) k.Frame(1 + d - 1, 1 + d - 1, 14 - d + 1, 14 - d + 1, kNavy);
  k.Box(7, 7, 8, 8, kNavy);
}

void DrawHatchCircles(TSketch& k) {
  Plate(k);
  // Rings one pixel wide at radius 2, 4.5, 7 and 9.5; the last reaches past the paper, so a light
  // grey frame is drawn around the plate.
  for (double r = 2; r < 11; r += 2.5) k.Ring(8, 8, r - 0.5, r + 0.5, kNavy);
  k.Frame(0, 0, 15, 15, kLightGrey);
}

void DrawHatchRays(TSketch& k) {
  Plate(k);
  for (int a = 0; a < 360; a += 30) {
    const double t = a * std::numbers::pi / 180.0;
    // Dividing by the larger of |cos| and |sin| makes each ray end on the square of half-width 6.5
    // about the centre. At 30 degrees, s is about 7.5 and the end is about (14, 3.75). The sine is
    // subtracted because screen y grows downward.
    const double s = 6.5 / std::max(std::fabs(std::cos(t)), std::fabs(std::sin(t)));
    Ink(k, 7.5, 7.5, 7.5 + s * std::cos(t), 7.5 - s * std::sin(t));
  }
}

void DrawHatchFan(TSketch& k) {
  Plate(k);
  k.Frame(1, 1, 14, 14, kNavy);
  for (int a = 0; a < 360; a += 45) {
    const double t = a * std::numbers::pi / 180.0;
    const double s = 6.5 / std::max(std::fabs(std::cos(t)), std::fabs(std::sin(t)));
    Ink(k, 7.5, 7.5, 7.5 + s * std::cos(t), 7.5 - s * std::sin(t));
  }
  // The red disc covers the point where the eight rays meet.
  k.Disc(7.5, 7.5, 1.6, kRed);
}

void DrawHatchRoundSpiral(TSketch& k) {
  Plate(k);
  // Sides of a rectangular spiral from the middle, their corners cut.
  const int s[][4] = {{7, 7, 7, 9},  {7, 9, 9, 9},   {9, 9, 9, 5},   {9, 5, 5, 5},   {5, 5, 5, 11},
                      {5, 11, 11, 11}, {11, 11, 11, 3}, {11, 3, 3, 3}, {3, 3, 3, 13}, {3, 13, 13, 13}};
  for (const auto& l : s) {
    // dx and dy are the sign of each side's direction, -1, 0 or 1.
    const int dx = (l[2] > l[0]) - (l[2] < l[0]), dy = (l[3] > l[1]) - (l[3] < l[1]);
    // Each side is shortened by one pixel at both ends, which leaves its corners cut; {7, 9, 9, 9}
    // becomes a single pixel at (8, 9).
    Ink(k, l[0] + dx, l[1] + dy, l[2] - dx, l[3] - dy);
  }
}

// Two grooves and the distance between them.
void DrawLineSpacing(TSketch& k) {
  k.Box(1, 2, 2, 13, kNavy);
  k.Box(13, 2, 14, 13, kNavy);
  k.Line(4, 8, 11, 8, kRed);
  // The two arrow heads point out from the red line to the grooves at the left and right.
  k.Shape({{3, 8}, {6, 5}, {6, 11}}, kRed);
  k.Shape({{13, 8}, {10, 5}, {10, 11}}, kRed);
}

// A line turned away from the horizontal, the angle between them.
void DrawHatchAngle(TSketch& k) {
  k.Line(1, 14, 14, 14, kDark);
  k.Line(1, 14, 12, 3, kNavy);
  k.Line(2, 13, 13, 2, kNavy);
  // The red arc sits at the shared corner (1, 14), between the horizontal line and the turned one.
  k.Arc(1, 14, 8, 1.2, -45, 0, kRed);
}

// The cut taken down in steps of one pass each.
void DrawDepthPerPass(TSketch& k) {
  k.Box(0, 2, 15, 14, kBrass);
  // Each step is narrower and lower than the one above it, and the red lines mark the bottom of
  // each pass.
  k.Box(3, 2, 12, 5, kSky);
  k.Box(5, 6, 10, 8, kSky);
  k.Box(7, 9, 8, 11, kSky);
  k.Line(3, 5, 12, 5, kRed);
  k.Line(5, 8, 10, 8, kRed);
  k.Line(7, 11, 8, 11, kRed);
}

// Lines running round the picture's shape at growing distances.
std::vector<TDot> Inset(double d) {
  // An octagon moved in by d: its edges move in by d, and the ends of the cut corners by 0.4 d.
  // Inset(0) spans 1 to 15, and a negative d makes it larger.
  return {{1 + d, 5 + d * 0.4}, {5 + d * 0.4, 1 + d},  {11 - d * 0.4, 1 + d}, {15 - d, 5 + d * 0.4},
          {15 - d, 11 - d * 0.4}, {11 - d * 0.4, 15 - d}, {5 + d * 0.4, 15 - d}, {1 + d, 11 - d * 0.4}};
}

void DrawContourHatch(TSketch& k) {
  // With d = -0.5, 1, 2.5, 4 and 5.5, each octagon is drawn over the larger one before it in the
  // other colour, which leaves rings of navy and paper.
  for (int i = 0; i < 5; ++i) k.Shape(Inset(-0.5 + 1.5 * i), i % 2 ? kPaper : kNavy);
}

// The blast nozzle and its spray of dots.
void DrawBlastRaster(TSketch& k) {
  k.Box(6, 0, 9, 2, kDark);
  k.Shape({{6, 3}, {10, 3}, {8.8, 5}, {7.2, 5}}, kGrey);
  const TDot dots[] = {{8, 7}, {6, 9}, {10, 9}, {4, 12}, {8, 11}, {12, 12}, {2, 14}, {6, 14}, {10, 14}, {14, 14}};
  // Each spray dot is a box two pixels wide and one pixel tall.
  for (const TDot& d : dots) k.Box(int(d.x), int(d.y), int(d.x) + 1, int(d.y), kBlack);
}

void DrawImportPicture(TSketch& k) {
  k.Box(1, 2, 14, 13, kSky);
  k.Disc(11, 5, 1.8, kGold);
  k.Shape({{1, 14}, {1, 10}, {5, 6}, {8, 9}, {10, 8}, {15, 12}, {15, 14}}, kGreen);
  k.Shape({{5, 6}, {6.5, 7.5}, {5, 8}, {3.5, 7.5}}, kWhite);
  k.Frame(0, 1, 15, 14, kDark);
}

template <void (*Draw)(TSketch&)>
TPictureRecipe Relief(const char* keyword) {
  // Every relief command gets a 16 x 16 recipe whose drawing runs Draw first, then lays the relief
  // part over it.
  return {keyword, 16, 16, Under<ReliefPart, Draw>, &kReliefFamily};
}

template <void (*Draw)(TSketch&)>
TPictureRecipe Pattern(const char* keyword) {
  return {keyword, 16, 16, Under<PatternPart, Draw>, &kPatternFamily};
}

}  // namespace

void AddReliefIcons(TRecipeList& out) {
  // The first five entries and the hatch entries at the end give no family and draw without Under,
  // so they have no strip beneath them.
  const TPictureRecipe recipes[] = {
      {"RasterCut", 16, 16, DrawPointRaster},
      {"PixelBild", 16, 16, DrawImportPicture},
      {"_KREUZSCHRAFFUR", 16, 16, DrawLineHatch},
      {"_PHOTOCUTSCHRAFF", 16, 16, DrawContourHatch},
      {"_Grevalt", 16, 16, DrawBlastRaster},
      Relief<DrawReliefBorderAdd>("RandAdd"),
      Relief<DrawDistortXYZ>("VERZERRENXYZ"),
      Relief<DrawFilter>("RelFiltern"),
      Relief<DrawPaintObject>("PaintObjekt"),
      Relief<DrawCutterCorrect>("RelFrKorr"),
      Relief<DrawMagicWand>("Zauberstab"),
      Relief<DrawContourLines>("RelHoehenLin"),
      Relief<DrawPictureCorrect>("RelBildKorr"),
      Relief<DrawReliefImport>("ReliefImp"),
      Relief<DrawLinearInterp>("RelLinInterp"),
      Relief<DrawRectInterp>("RelRechtIntp"),
      Relief<DrawReliefCorrect>("RelKorrigier"),
      Relief<DrawLayerFirst>("RelSchichtF"),
      Relief<DrawLayerNext>("RelSchichtN"),
      Relief<DrawReliefEdge>("RelRand"),
      Relief<DrawReliefSegment>("RelStrecke"),
      Relief<DrawLineSmooth>("RelLinAusgl"),
      Relief<DrawZGraph>("RelDZGraf"),
      Relief<DrawLayerAll>("RelSchicht"),
      Relief<DrawContourCylinder>("RelKontZyl"),
      Relief<DrawLineGradient>("RelLinienVerl"),
      Relief<DrawMirrorSection>("RelSpiegSchn"),
      Relief<DrawReliefGrid>("RelGitter"),
      Relief<DrawParallelEngrave>("RelLinGravPar"),
      Relief<DrawCursorZ>("CursPosZ"),
      Relief<DrawMoveZ>("VerschiebeZ"),
      Relief<DrawReliefContour>("RelKont"),
      Relief<DrawLayerInsert>("RelLayerEinf"),
      Relief<DrawReliefVolume>("ReliefVolumen"),
      Relief<DrawDraftAngle>("Entformungss"),
      Relief<DrawEffect3D>("Effekt3D"),
      Relief<DrawLimitBelow>("GrenzeUnten"),
      Relief<DrawDirectionSurface>("RichtFlaech"),
      Relief<DrawPolySmooth>("RelPolyAusgl"),
      Relief<DrawLayerSingle>("RelEinzelSch"),
      Relief<DrawInfo>("_InfoReport"),
      Relief<DrawBallSurface>("_BallFlaeche1"),
      Relief<DrawLine3D>("_RELLIN3D"),
      Relief<DrawGuideCurve>("_LEITKURVE"),
      Relief<DrawSculpting>("_SCULPING"),
      Relief<DrawLamp>("RenderLicht"),
      Relief<DrawSplineSurface>("SurfSpline"),
      Relief<DrawRidge>("Scheitellinie"),
      Relief<DrawRidgePick>("SelSurfScheitK"),
      Relief<DrawFillYes>("FuellenJA"),
      Pattern<DrawChain>("_RELKETTE"),
      Pattern<DrawPatternSurface>("_RELMUSTERFL"),
      Pattern<DrawWeave>("_RELWEAVE"),
      Pattern<DrawTwill>("_RWEAVES1"),
      Pattern<DrawPatternLine>("_RMUSTERLINE"),
      Pattern<DrawFluting>("_RELIEFFLUTEN"),
      Pattern<DrawCord>("RelKordel"),
      {"_SCHRINNEN", 16, 16, DrawHatchParallel},
      {"_SchraffKreuz", 16, 16, DrawHatchCross},
      {"_AbraemWink", 16, 16, DrawHatchMeanderAngled},
      {"_SchraffMaeander", 16, 16, DrawHatchMeanderBoth},
      {"_AbraeumRechteck", 16, 16, DrawHatchRectangles},
      {"_FAbrKrEck", 16, 16, DrawHatchCircles},
      {"_ZeilRadRecht", 16, 16, DrawHatchRays},
      {"_AbrRadRecht", 16, 16, DrawHatchFan},
      {"_ReSpirRund", 16, 16, DrawHatchRoundSpiral},
      {"_FORMABSTX", 16, 16, DrawLineSpacing},
      {"DreheWagger", 16, 16, DrawHatchAngle},
      {"RelLLevel", 16, 16, DrawDepthPerPass},
  };
  // The recipes are added after what out already holds, in the order of this array.
  out.insert(out.end(), std::begin(recipes), std::end(recipes));
}

}  // namespace ui::icons
