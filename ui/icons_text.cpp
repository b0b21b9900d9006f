// The pictures of the commands for text lines, fonts, characters, scales, signs.
#include <cmath>
#include <iterator>
#include <numbers>
#include <vector>

#include "ui/icon_kit.hpp"

namespace ui::icons {

namespace {

// ---- Shared strokes ------------------------------------------------------------

// A dimension line with end bars and little arrow heads, as a drawing marks a measure.
void DimV(TSketch& k, int x, int y1, int y2, uint32_t c) {
  // Draws the measure between y1 and y2 at column x: the shaft, a five-pixel bar across each end,
  // and two dots one pixel inside each bar that form small arrow heads. For DimV(k, 13, 10, 15)
  // the bars run from x 11 to 15 at y 10 and y 15. The heads sit inside only when y1 is above y2.
  k.Line(x, y1, x, y2, c);
  k.Line(x - 2, y1, x + 2, y1, c), k.Line(x - 2, y2, x + 2, y2, c);
  k.Dot(x - 1, y1 + 1, c), k.Dot(x + 1, y1 + 1, c), k.Dot(x - 1, y2 - 1, c), k.Dot(x + 1, y2 - 1, c);
}

// The same measure turned horizontal. The bars stand at x1 and x2, and the head dots sit at x1 + 1
// and x2 - 1, so x1 must be left of x2.
void DimH(TSketch& k, int y, int x1, int x2, uint32_t c) {
  k.Line(x1, y, x2, y, c);
  k.Line(x1, y - 2, x1, y + 2, c), k.Line(x2, y - 2, x2, y + 2, c);
  k.Dot(x1 + 1, y - 1, c), k.Dot(x1 + 1, y + 1, c), k.Dot(x2 - 1, y - 1, c), k.Dot(x2 - 1, y + 1, c);
}

// A bold red cross of the delete commands, its box given by corner and size.
void RedCross(TSketch& k, double x, double y, double s) {
  // Each quadrilateral lies one unit either side of a diagonal of the s-by-s box, which gives a
  // bar about one and a half pixels thick. RedCross(k, 10, 10, 6) runs from (10, 10) to the far
  // corner (16, 16), the picture's edge.
  k.Shape({{x, y + 1}, {x + 1, y}, {x + s, y + s - 1}, {x + s - 1, y + s}}, kRed);
  k.Shape({{x + s - 1, y}, {x + s, y + 1}, {x + 1, y + s}, {x, y + s - 1}}, kRed);
}

// One polygon makes both arms: the short arm falls to its lowest point near (x + 3, y + 3.2), and
// the long arm rises to about half a pixel above y near x + 8.
void GreenTick(TSketch& k, double x, double y) {
  k.Shape({{x, y + 3}, {x + 1.5, y + 1.5}, {x + 3, y + 3.2}, {x + 6.5, y - 0.5}, {x + 8, y + 1}, {x + 3, y + 6.2}},
          kGreen);
}

// A small pencil lying from its tip (x, y) up to the right.
void SmallPencil(TSketch& k, double x, double y) {
  // The yellow body, the red end at the upper right and the dark tip at (x, y) together span x to
  // x + 9 and y - 7 to y + 2.
  k.Shape({{x + 1, y - 1}, {x + 6, y - 6}, {x + 8, y - 4}, {x + 3, y + 1}}, kYellow);
  k.Shape({{x + 6, y - 6}, {x + 7, y - 7}, {x + 9, y - 5}, {x + 8, y - 4}}, kRed);
  k.Shape({{x, y}, {x + 1, y - 1}, {x + 3, y + 1}, {x + 2, y + 2}}, kDark);
}

// A slim arrow with its tip at (tx, ty) (pixel edges), len long, pointing along (dx, dy).
void SlimArrow(TSketch& k, int dx, int dy, double len, double tx, double ty, uint32_t c) {
  // The arrow template points along +x with its tip at the origin: a shaft two units thick from
  // -len to -4, then a head six units tall and four long. Turned receives the direction (dx, dy),
  // scale 1.0 and the tip position.
  k.Shape(Turned({{-len, -1}, {-4, -1}, {-4, -3}, {0, 0}, {-4, 3}, {-4, 1}, {-len, 1}}, dx, dy, 1.0, tx, ty), c);
}

// Angles are in degrees. Sin is negative between 180 and 360, and on these pictures y grows
// downward, so that range opens upward from a centre.
double Cos(double deg) { return std::cos(deg * std::numbers::pi / 180.0); }
double Sin(double deg) { return std::sin(deg * std::numbers::pi / 180.0); }

// ---- The text line: a letter "A", its measures around it --------------------------

void LetterAPart(TSketch& k) {
  // A seven-point outline with an inner notch, plus a crossbar at y 7. It covers x 0.5 to 9.5 and
  // y 1 to 11, and the drawings of this family mostly keep right of x 9 or below y 11.
  k.Shape({{0.5, 11}, {4, 1}, {6, 1}, {9.5, 11}, {7.5, 11}, {5, 3.5}, {2.5, 11}}, kNavy);
  k.Box(3, 7, 6, 7, kNavy);
}
// AddTextLineIcons passes the address of this constant to every one of its recipes.
constexpr TIconFamily kTextLineFamily{"text line", LetterAPart};

void DrawTextSlant(TSketch& k) {
  k.Line(0, 12, 15, 12, kDark);
  for (int y = 1; y <= 11; y += 2) k.Dot(11, y, kGrey);
  // The grey dots at odd y along x 11 mark upright. The two red lines, one pixel apart, lean from
  // the baseline at x 11 to 12 up to x 14 to 15.
  k.Line(11, 11, 14, 1, kRed), k.Line(12, 11, 15, 1, kRed);
}

void DrawTextAngle(TSketch& k) {
  k.Line(0, 14, 15, 14, kGrey);
  // Two lines one pixel apart climb five pixels over the width. The orange arc centred at their
  // start covers 338 to 359 degrees, just above the grey baseline, and marks the angle between
  // them.
  k.Line(0, 14, 15, 9, kRed), k.Line(0, 15, 15, 10, kRed);
  k.Arc(0.5, 14.5, 12.5, 1.3, 338, 359, kOrange);
}

void DrawTextSpacing(TSketch& k) {
  // The box at x 13 to 14 stands for the next letter's stem, and the measure from x 9 to 13 gives
  // the gap to it.
  k.Box(13, 1, 14, 10, kNavy);
  DimH(k, 13, 9, 13, kRed);
}

void DrawTextLineSpacing(TSketch& k) {
  k.Text(1, 11, "AB", kBlue);
  DimV(k, 13, 10, 15, kRed);
}

// The same letter drawn wide and low beneath it.
void DrawTextDistortion(TSketch& k) {
  // This uses the seven-point outline of LetterAPart, stretched to the full width of 16 and
  // pressed into y 11 to 16.
  k.Shape({{0, 16}, {5.5, 11}, {10.5, 11}, {16, 16}, {13, 16}, {8, 12.8}, {3, 16}}, kOrange);
  k.Box(6, 14, 10, 14, kOrange);
}

void DrawTextPosition(TSketch& k, bool inX) {
  // The X variant has an arrow pointing right with its tip at (11, 14). The Y variant has an arrow
  // pointing up (0, -1) with its tip at (13, 6).
  if (inX) {
    SlimArrow(k, 1, 0, 11, 11, 14, kBlue);
    k.Text(13, 11, "X", kBlue);
  } else {
    SlimArrow(k, 0, -1, 10, 13, 6, kBlue);
    k.Text(11, 0, "Y", kBlue);
  }
}

// A spirit level under the letter: the line kept horizontal.
void DrawTextLevel(TSketch& k) {
  // The white bubble at x 6 to 9 sits centred between the two marks at x 5 and x 10.
  k.Box(0, 12, 15, 15, kLime);
  k.Frame(0, 12, 15, 15, kDark);
  k.Box(6, 13, 9, 14, kWhite);
  k.Line(5, 13, 5, 14, kDark), k.Line(10, 13, 10, 14, kDark);
}

void DrawTextDirection(TSketch& k) {
  // There are two arrows: one rightward with its tip at (11, 14) and one downward with its tip at
  // (13, 11).
  SlimArrow(k, 1, 0, 10, 11, 14, kGreen);
  SlimArrow(k, 0, 1, 10, 13, 11, kGreen);
}

// The next or the previous text line: the lines below and a plus or a minus.
void DrawTextLineStep(TSketch& k, bool next) {
  // The box at x 10 to 15, y 12 to 13 is the minus bar. For next, a green upright bar at x 12 to
  // 13 crosses it into a plus. The previous line keeps only the bar, in red.
  k.Line(0, 12, 8, 12, kGrey), k.Line(0, 14, 8, 14, kGrey);
  k.Box(10, 12, 15, 13, next ? kGreen : kRed);
  if (next) k.Box(12, 10, 13, 15, kGreen);
}

void DrawTextLineSliders(TSketch& k) {
  // There are three sliders: knobs on two upright tracks at x 11 and 14, and one on the horizontal
  // track at y 13.
  k.Line(11, 1, 11, 14, kDark), k.Line(14, 1, 14, 14, kDark);
  k.Box(10, 3, 12, 5, kBlue), k.Box(13, 9, 15, 11, kBlue);
  k.Line(0, 13, 8, 13, kDark);
  k.Box(5, 12, 7, 14, kBlue);
}

// ---- The scale: an arc of ticks, its measures beneath -----------------------------

constexpr double kScaleX = 8, kScaleY = 13, kScaleR = 7, kScaleFrom = 200, kScaleTo = 340;

// Gives the point at radius r and angle deg around the scale centre (8, 13). At 270 degrees,
// radius 7 reaches about (8, 6), near the picture's top. At 90 degrees the same radius would lie
// below the picture.
TDot OnScale(double r, double deg) { return {kScaleX + r * Cos(deg), kScaleY + r * Sin(deg)}; }

void ScalePart(TSketch& k) {
  // The arc has radius 7. The ticks run outside it, from 8.2 to 9.6. The loop visits 200, 235,
  // 270, 305 and 340; the +0.1 keeps the last step inside the bound.
  k.Arc(kScaleX, kScaleY, kScaleR, 1.3, kScaleFrom, kScaleTo, kDark);
  for (double a = kScaleFrom; a <= kScaleTo + 0.1; a += 35) {
    // a moves in whole numbers, which doubles hold exactly, so the comparison with 270 picks the
    // middle tick and lengthens it to 10.3.
    const TDot p = OnScale(8.2, a), q = OnScale(a == 270 ? 10.3 : 9.6, a);
    // int() truncates toward zero, while ScaleRay rounds with lround, so the two can land one
    // pixel apart for the same point.
    k.Line(int(p.x), int(p.y), int(q.x), int(q.y), kNavy);
  }
}
constexpr TIconFamily kScaleFamily{"scale", ScalePart};

void ScaleRay(TSketch& k, double deg, uint32_t c) {
  // The ray runs from the centre to radius 5.6, with the end rounded. At 200 degrees that end is
  // (2.74, 11.08), which becomes pixel (3, 11).
  const TDot p = OnScale(5.6, deg);
  k.Line(int(kScaleX), int(kScaleY), int(std::lround(p.x)), int(std::lround(p.y)), c);
}

void DrawScaleRadius(TSketch& k) {
  SlimArrow(k, 0, -1, 6, 8, 7, kRed);
  k.Disc(8, 13.5, 1.8, kDark);
}

// The start or end angle: the ray to that end of the scale in red.
void DrawScaleEndAngle(TSketch& k, bool start) {
  // For the start, the red ray goes to 200 degrees and the grey one to the other end at 340. For
  // the end, the two swap.
  const double end = start ? kScaleFrom : kScaleTo;
  ScaleRay(k, start ? kScaleTo : kScaleFrom, kGrey);
  // The direction is the unit vector times 100, rounded to whole numbers. At 200 degrees that
  // gives (-94, -34), and at 340 degrees (94, -34). The added 0.5 moves the pivot from a pixel
  // edge to the centre of pixel (8, 13).
  k.Shape(Turned({{0, -1}, {5.8, -1}, {5.8, 1}, {0, 1}}, int(std::lround(100 * Cos(end))),
                 int(std::lround(100 * Sin(end))), 1.0, kScaleX + 0.5, kScaleY + 0.5),
          kRed);
  // A knob sits on the red ray at radius 4.8. At 200 degrees it lands near (4.0, 11.9) after the
  // half-pixel shift.
  const TDot p = OnScale(4.8, end);
  k.Disc(p.x + 0.5, p.y + 0.5, 1.7, kRed);
  k.Disc(8.5, 13.5, 1.3, kDark);
}

void DrawScaleAngle(TSketch& k) {
  ScaleRay(k, kScaleFrom, kGrey);
  ScaleRay(k, kScaleTo, kGrey);
  // The red arc at radius 3.6 spans the 140 degrees between the two grey end rays.
  k.Arc(kScaleX, kScaleY, 3.6, 2.0, kScaleFrom, kScaleTo, kRed);
  k.Disc(8.5, 13.5, 1.3, kDark);
}

void DrawScaleLength(TSketch& k) { DimH(k, 13, 1, 14, kRed); }

void DrawScaleLinear(TSketch& k) {
  k.Line(1, 14, 14, 14, kNavy);
  // The ticks stand at x 1, 4, 7, 10 and 13. Even x (4, 10) start at y 11 and odd x at y 12, so
  // every second tick is a pixel longer.
  for (int x = 1; x <= 14; x += 3) k.Line(x, x % 2 ? 12 : 11, x, 13, kNavy);
}

void DrawScaleCircle(TSketch& k) {
  k.Ring(8, 12.5, 2.6, 3.7, kNavy);
  k.Disc(8, 12.5, 1.0, kRed);
}

void DrawScaleLabelGap(TSketch& k) {
  // The measure from y 7 to 10 sits just above the label, which is drawn from y 11.
  DimV(k, 8, 7, 10, kRed);
  k.Text(5, 11, "50", kNavy);
}

void DrawScaleAutoText(TSketch& k) {
  // The digits step low, high, low, as if placed along an arc. The green bar beneath them is a
  // single row at y 15.
  k.Text(1, 11, "0", kNavy), k.Text(7, 8, "5", kNavy), k.Text(12, 11, "9", kNavy);
  k.Box(5, 15, 11, 15, kGreen);
}

void DrawScaleOpen(TSketch& k) {
  k.Box(3, 9, 6, 9, kOrange);
  k.Box(3, 10, 11, 15, kOrange);
  k.Shape({{5, 12}, {14, 12}, {12, 16}, {3, 16}}, kYellow);
  k.Line(3, 15, 12, 15, kDark);
}

void DrawScaleSave(TSketch& k) {
  k.Box(4, 9, 11, 15, kNavy);
  k.Box(6, 9, 9, 11, kWhite);
  k.Box(5, 13, 10, 15, kFace);
}

// ---- The font: a character table in the corner ------------------------------------

void CharTablePart(TSketch& k) {
  // Lines at 3 split the seven-pixel square into four cells, and the top-left cell is filled blue.
  k.Box(0, 0, 6, 6, kWhite);
  k.Frame(0, 0, 6, 6, kDark);
  k.Line(3, 0, 3, 6, kDark), k.Line(0, 3, 6, 3, kDark);
  k.Box(1, 1, 2, 2, kBlue);
}
constexpr TIconFamily kFontFamily{"font", CharTablePart};

void DrawFontEdit(TSketch& k) {
  k.Text(9, 1, "B", kNavy, 2, 2);
  SmallPencil(k, 1, 14);
}

void DrawFontCreate(TSketch& k) {
  k.Text(8, 1, "AB", kNavy);
  k.Text(8, 8, "CD", kNavy);
  // The ten points alternate between outer and inner radius, which gives a five-pointed gold star
  // at the lower left.
  k.Shape({{3.5, 7}, {4.6, 10}, {7.5, 10.3}, {5.2, 12.2}, {6, 15.3}, {3.5, 13.5}, {1, 15.3}, {1.8, 12.2}, {-0.5, 10.3},
           {2.4, 10}},
          kGold);
}

// A stroke of a letter and the outline the cutter's correction leaves around it.
void EngravingCorrection(TSketch& k, int x, int y) {
  // The frame is eight pixels square around an L-shaped stroke two pixels thick. It is used in
  // DrawCorrectionTest.
  k.Frame(x, y, x + 7, y + 7, kRed);
  k.Box(x + 2, y + 2, x + 3, y + 5, kNavy);
  k.Box(x + 2, y + 4, x + 5, y + 5, kNavy);
}

void DrawFontCorrection(TSketch& k) {
  // The same L stroke and frame, drawn larger on their own, without EngravingCorrection.
  k.Frame(7, 2, 15, 14, kRed);
  k.Box(9, 4, 11, 12, kNavy);
  k.Box(9, 10, 13, 12, kNavy);
}

void DrawFontTest(TSketch& k) {
  k.Text(3, 10, "ABC", kNavy);
  GreenTick(k, 8, 2);
}

void DrawCorrectionTest(TSketch& k) {
  EngravingCorrection(k, 8, 0);
  GreenTick(k, 1, 9);
}

// Choosing a character from the table: the first or the second page of it.
void DrawCharChoice(TSketch& k, int page) {
  k.Box(7, 7, 14, 14, kWhite);
  // Lines at 6, 9, 12 and 15 in both directions make three by three cells over the white square
  // from 7 to 14.
  for (int i = 6; i <= 15; i += 3) k.Line(i, 6, i, 15, kDark), k.Line(6, i, 15, i, kDark);
  // The page picks a cell on the diagonal: page 0 fills 7 to 8, page 1 fills 10 to 11. Any page
  // other than 0 is labelled "2".
  k.Box(7 + 3 * page, 7 + 3 * page, 8 + 3 * page, 8 + 3 * page, kBlue);
  k.Text(11, 0, page == 0 ? "1" : "2", kNavy);
}

void DrawNextChar(TSketch& k) {
  k.Text(9, 0, "B", kNavy, 2, 2);
  SlimArrow(k, 1, 0, 12, 14, 12, kGreen);
}

// A drawn figure taken into the character table.
void DrawDrawingToFont(TSketch& k) {
  // The sky fill and the navy segments share the same four points, and a base line closes the
  // figure.
  k.Shape({{1, 15}, {4, 9}, {8, 12}, {12, 8}, {15, 15}}, kSky);
  k.Line(1, 15, 4, 9, kNavy), k.Line(4, 9, 8, 12, kNavy), k.Line(8, 12, 12, 8, kNavy), k.Line(12, 8, 15, 15, kNavy);
  k.Line(1, 15, 15, 15, kNavy);
  // The arrow points left, with its tip at (7.5, 3.5), toward the character table in the top-left
  // corner.
  SlimArrow(k, -1, 0, 8.5, 7.5, 3.5, kGreen);
}

void DrawKerning(TSketch& k) {
  // The A (x 0 to 9) and the V (x 6.5 to 15.5) overlap by about three pixels. The two red
  // triangles above point toward each other between them.
  k.Shape({{0, 16}, {3.5, 7}, {5.5, 7}, {9, 16}, {7, 16}, {4.5, 9.5}, {2, 16}}, kNavy);
  k.Shape({{6.5, 7}, {8.5, 7}, {11, 13.5}, {13.5, 7}, {15.5, 7}, {12, 16}, {10, 16}}, kBlue);
  k.Shape({{8, 1}, {11, 3}, {8, 5}}, kRed);
  k.Shape({{15, 1}, {12, 3}, {15, 5}}, kRed);
}

// ---- The sign: a plate with its four screws -----------------------------------------

constexpr int kScrewX[] = {2, 13}, kScrewY[] = {4, 11};

void PlatePart(TSketch& k) {
  // The outline lines stop short of the corners, which leaves them cut. The screw dots come from
  // every pairing of kScrewX with kScrewY, four in all.
  k.Line(1, 2, 14, 2, kDark), k.Line(1, 13, 14, 13, kDark);
  k.Line(0, 3, 0, 12, kDark), k.Line(15, 3, 15, 12, kDark);
  for (int x : kScrewX)
    for (int y : kScrewY) k.Dot(x, y, kDark);
}
constexpr TIconFamily kSignFamily{"sign", PlatePart};

// Returns true only for the four pairings used in PlatePart.
bool IsScrew(int x, int y) { return (x == kScrewX[0] || x == kScrewX[1]) && (y == kScrewY[0] || y == kScrewY[1]); }

// The plate's face in its metal, around the screws.
void PlateFace(TSketch& k, uint32_t metal) {
  // Fills the inside, x 1 to 14 and y 3 to 12. That is 140 pixels, minus the four screw pixels,
  // which stay unpainted.
  for (int y = 3; y <= 12; ++y)
    for (int x = 1; x <= 14; ++x)
      if (!IsScrew(x, y)) k.Dot(x, y, metal);
}

void DrawSign(TSketch& k) {
  PlateFace(k, kBrass);
  k.Box(4, 5, 11, 6, kBlack);
  k.Box(5, 9, 10, 10, kBlack);
}

void DrawSerialSign(TSketch& k) {
  PlateFace(k, kBrass);
  k.Text(2, 6, "001", kBlack);
}

void DrawTypePlate(TSketch& k) {
  PlateFace(k, kLightGrey);
  k.Text(3, 5, "TYP", kNavy);
  k.Line(3, 10, 7, 10, kDark), k.Line(9, 10, 12, 10, kDark);
}

void DrawSignChoice(TSketch& k) {
  PlateFace(k, kBrass);
  k.Line(4, 5, 11, 5, kDark), k.Line(4, 10, 11, 10, kDark);
  k.Frame(3, 6, 12, 8, kBlue);
  k.Line(4, 7, 11, 7, kBlack);
}

// ---- Text and scale pictures of their own ----------------------------------------------

void DrawLetterT(TSketch& k) {
  k.Box(2, 1, 13, 3, kNavy);
  k.Box(6, 1, 9, 14, kNavy);
  k.Box(4, 13, 11, 14, kNavy);
  k.Line(2, 4, 2, 5, kNavy), k.Line(13, 4, 13, 5, kNavy);
}

void DrawTextEditor(TSketch& k) {
  Sheet(k, 1, 0, 11, 15);
  for (int y = 4; y <= 12; y += 3) k.Line(3, y, 8, y, kNavy);
  Pencil(k);
}

// Letters become drawing: a hollow "T" with the points of its outline.
void DrawGraphicText(TSketch& k) {
  // The eight vertices run once around the outline of the T. The index wraps with % 8, so the last
  // edge returns to the first point.
  const int xs[] = {1, 14, 14, 9, 9, 6, 6, 1};
  const int ys[] = {1, 1, 5, 5, 14, 14, 5, 5};
  for (int i = 0; i < 8; ++i) k.Line(xs[i], ys[i], xs[(i + 1) % 8], ys[(i + 1) % 8], kBlue);
  // Each vertex gets a two-by-two red mark with the vertex as its lower-right pixel.
  for (int i = 0; i < 8; ++i) k.Box(xs[i] - 1, ys[i] - 1, xs[i], ys[i], kRed);
}

void DrawTextOnCircle(TSketch& k) {
  // A grey half circle of radius 5 opens upward around (8, 11), with A, B and C placed at its
  // left, top and right.
  k.Arc(8, 11, 5, 1.1, 180, 360, kGrey);
  k.Text(0, 5, "A", kNavy);
  k.Text(6, 0, "B", kNavy);
  k.Text(12, 5, "C", kNavy);
  k.Disc(8.5, 11.5, 1.2, kRed);
}

void DrawTextLine(TSketch& k) {
  k.Text(2, 3, "ABC", kNavy, 1, 2);
  k.Line(0, 13, 15, 13, kDark);
  k.Disc(2, 13.5, 1.8, kRed);
}

void DrawBlockLines(TSketch& k) {
  for (int y = 2; y <= 13; y += 3) k.Box(2, y, 13, y + 1, kNavy);
  k.Line(0, 1, 0, 15, kRed), k.Line(15, 1, 15, 15, kRed);
}

void DrawTextToDrawing(TSketch& k) {
  k.Text(0, 0, "AB", kNavy);
  k.Line(2, 6, 7, 11, kGreen), k.Line(3, 6, 8, 11, kGreen), k.Line(2, 7, 7, 12, kGreen);
  k.Shape({{10, 13}, {10, 7}, {4, 13}}, kGreen);
  k.Box(9, 11, 15, 15, kSky);
  k.Frame(9, 11, 15, 15, kBlue);
  k.Line(10, 14, 14, 12, kNavy);
}

void DrawTextOperations(TSketch& k) {
  k.Box(0, 0, 8, 1, kNavy), k.Box(3, 0, 5, 9, kNavy);
  // Eight discs at 45-degree steps on radius 4.2 around (11, 11), under a larger disc and a yellow
  // hub, make a toothed wheel beside the T.
  for (int i = 0; i < 8; ++i) k.Disc(11 + 4.2 * Cos(45 * i), 11 + 4.2 * Sin(45 * i), 1.2, kDark);
  k.Disc(11, 11, 3.6, kDark);
  k.Disc(11, 11, 1.4, kYellow);
}

void DrawAbsolute(TSketch& k) {
  k.Line(1, 1, 1, 14, kBlack), k.Line(1, 14, 15, 14, kBlack);
  // Dotted lines run from each axis to the point (11, 4): down the column x 11 and along the row y
  // 4. The red disc marks the point.
  for (int y = 4; y < 14; y += 2) k.Dot(11, y, kBlue);
  for (int x = 2; x < 11; x += 2) k.Dot(x, 4, kBlue);
  k.Disc(11.5, 4.5, 2, kRed);
  k.Box(0, 13, 2, 15, kBlack);
}

// The reference point of a text block: one of nine points around its box.
void DrawReferencePoint(TSketch& k) {
  k.Frame(2, 3, 13, 12, kGrey);
  // The marks stand at x 1, 7, 13 and y 2, 7, 12, so they straddle the corners, the edge middles
  // and the centre of the grey frame. The red disc sits on the lower-left one.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) k.Box(1 + 6 * i, 2 + 5 * j, 2 + 6 * i, 3 + 5 * j, kNavy);
  k.Disc(2, 13, 2.2, kRed);
}

void DrawClearAllText(TSketch& k) {
  Sheet(k, 1, 0, 12, 15);
  for (int y = 3; y <= 12; y += 3) k.Line(3, y, 9, y, kNavy);
  RedCross(k, 6, 6, 10);
}

// A gauge: the half round face of a scale with its ticks and pointer.
void DrawDial(TSketch& k) {
  std::vector<TDot> face;
  // Points every 15 degrees from 180 to 360 at radius 7.5 form the white half-round face, thirteen
  // in all.
  for (int a = 180; a <= 360; a += 15) face.push_back({8 + 7.5 * Cos(a), 12 + 7.5 * Sin(a)});
  k.Shape(face, kWhite);
  k.Arc(8, 12, 7, 1.2, 180, 360, kDark);
  for (int a = 180; a <= 360; a += 30) {
    // There are ticks at 180, 210, 240, 270, 300, 330 and 360, each ending at 5.8. The three at
    // multiples of 90 start at 3.8, so they are longer than the others, which start at 4.6.
    const double r = a % 90 == 0 ? 3.8 : 4.6;
    k.Line(int(8 + r * Cos(a)), int(12 + r * Sin(a)), int(8 + 5.8 * Cos(a)), int(12 + 5.8 * Sin(a)), kNavy);
  }
  k.Box(0, 12, 15, 14, kDark);
  k.Line(8, 12, 12, 6, kRed), k.Line(7, 12, 11, 6, kRed);
  k.Disc(8, 12.5, 1.5, kBlack);
}

// Ticks of a scale drawn as outlined bars hanging from the ruler edge.
void DrawBarTicks(TSketch& k) {
  k.Box(0, 2, 15, 3, kDark);
  for (int i = 0; i < 4; ++i) {
    // The bars start at x 0, 4, 8 and 12 and are three pixels wide. Bars with odd i end at y 9,
    // and the others hang down to y 13.
    const int x = 4 * i, bottom = i % 2 ? 9 : 13;
    k.Box(x, 4, x + 2, bottom, kWhite);
    k.Frame(x, 4, x + 2, bottom, kNavy);
  }
}

// Thin ticks with one special long tick raised above them.
void DrawSpecialTicks(TSketch& k) {
  k.Line(0, 13, 15, 13, kDark);
  // The thin ticks stand at odd x from 1 to 15. The red bar at x 7 to 8, capped by a downward
  // triangle, rises far above them.
  for (int x = 1; x <= 15; x += 2) k.Line(x, 10, x, 12, kNavy);
  k.Box(7, 2, 8, 12, kRed);
  k.Shape({{5, 1}, {11, 1}, {8, 5}}, kRed);
}

// ---- The recipes --------------------------------------------------------------------

void AddTextLineIcons(TRecipeList& out) {
  const TIconFamily* f = &kTextLineFamily;
  // Each recipe gives a name, a 16-by-16 size, a drawing function and the family. Capture-free
  // lambdas fix the arguments of the shared drawers.
  const TPictureRecipe recipes[] = {
      {"TextHoehe", 16, 16, [](TSketch& k) { DimV(k, 13, 1, 10, kRed); }, f},
      {"TextBreite", 16, 16, [](TSketch& k) { DimH(k, 13, 1, 9, kRed); }, f},
      {"TextNeigung", 16, 16, DrawTextSlant, f},
      {"TextAbstand", 16, 16, DrawTextSpacing, f},
      {"TextWinkel", 16, 16, DrawTextAngle, f},
      {"TextZeilAb", 16, 16, DrawTextLineSpacing, f},
      {"TextVerzerr", 16, 16, DrawTextDistortion, f},
      {"TextPosX", 16, 16, [](TSketch& k) { DrawTextPosition(k, true); }, f},
      {"TextPosY", 16, 16, [](TSketch& k) { DrawTextPosition(k, false); }, f},
      {"TextHor", 16, 16, DrawTextLevel, f},
      {"TextRichtung", 16, 16, DrawTextDirection, f},
      {"TextZeileP", 16, 16, [](TSketch& k) { DrawTextLineStep(k, true); }, f},
      {"TextZeileM", 16, 16, [](TSketch& k) { DrawTextLineStep(k, false); }, f},
      {"TextClr", 16, 16, [](TSketch& k) { RedCross(k, 10, 10, 6); }, f},
      {"TextAlleClr", 16, 16, [](TSketch& k) { k.Text(12, 1, "B", kNavy), RedCross(k, 9, 9, 7); }, f},
      {"TextParAlle", 16, 16, DrawTextLineSliders, f},
  };
  // Appends the sixteen recipes in array order after whatever out already holds.
  out.insert(out.end(), std::begin(recipes), std::end(recipes));
}

void AddScaleIcons(TRecipeList& out) {
  const TIconFamily* f = &kScaleFamily;
  const TPictureRecipe recipes[] = {
      {"SkalaLen", 16, 16, DrawScaleLength, f},
      {"SkalaWinkel", 16, 16, DrawScaleAngle, f},
      {"SkalaModus", 16, 16, DrawScaleLinear, f},
      {"SkalaSchrAb", 16, 16, DrawScaleLabelGap, f},
      {"SkalaOeffnen", 16, 16, DrawScaleOpen, f},
      {"SkalaSpeiche", 16, 16, DrawScaleSave, f},
      {"SkalaLoesch", 16, 16, [](TSketch& k) { RedCross(k, 4.5, 8, 8); }, f},
      {"SkalaRadius", 16, 16, DrawScaleRadius, f},
      {"SkalaAnfWi", 16, 16, [](TSketch& k) { DrawScaleEndAngle(k, true); }, f},
      {"SkalaEndWi", 16, 16, [](TSketch& k) { DrawScaleEndAngle(k, false); }, f},
      {"SkalaKrsModus", 16, 16, DrawScaleCircle, f},
      {"SkalAutoText", 16, 16, DrawScaleAutoText, f},
  };
  out.insert(out.end(), std::begin(recipes), std::end(recipes));
}

void AddFontAndSignIcons(TRecipeList& out) {
  const TIconFamily* f = &kFontFamily;
  const TIconFamily* s = &kSignFamily;
  const TPictureRecipe recipes[] = {
      {"FontEdit", 16, 16, DrawFontEdit, f},
      {"TESTFE", 16, 16, DrawFontTest, f},
      {"TESTGK", 16, 16, DrawCorrectionTest, f},
      {"ZEICHENAUSWAHL2", 16, 16, [](TSketch& k) { DrawCharChoice(k, 1); }, f},
      {"ZEICHENAUSWAHL1", 16, 16, [](TSketch& k) { DrawCharChoice(k, 0); }, f},
      {"Kerning", 16, 16, DrawKerning, f},
      {"FontGravKorr", 16, 16, DrawFontCorrection, f},
      {"FontErzeugen", 16, 16, DrawFontCreate, f},
      {"_GRAFIKTOFONT", 16, 16, DrawDrawingToFont, f},
      {"_NAECHSTCHAR", 16, 16, DrawNextChar, f},
      {"SIGN", 16, 16, DrawSign, s},
      {"_NEUSERSCHILD", 16, 16, DrawSerialSign, s},
      {"_TYPENSCHILD", 16, 16, DrawTypePlate, s},
      {"_AUTOSCHILDAUSW", 16, 16, DrawSignChoice, s},
  };
  out.insert(out.end(), std::begin(recipes), std::end(recipes));
}

}  // namespace

void AddTextIcons(TRecipeList& out) {
  // These fourteen recipes take no family argument.
  const TPictureRecipe recipes[] = {
      {"TEXEDIT", 16, 16, DrawTextEditor},
      {"TEXT", 16, 16, DrawLetterT},
      {"SKALA", 16, 16, DrawDial},
      {"GRAFTEXT", 16, 16, DrawGraphicText},
      {"TextKRS", 16, 16, DrawTextOnCircle},
      {"TextZeile", 16, 16, DrawTextLine},
      {"ABSOLUT", 16, 16, DrawAbsolute},
      {"BEZUGPRAST", 16, 16, DrawReferencePoint},
      {"TextInGrafik", 16, 16, DrawTextToDrawing},
      {"StrRechtE", 16, 16, DrawBarTicks},
      {"TextClrAlle", 16, 16, DrawClearAllText},
      {"TEXTOPER", 16, 16, DrawTextOperations},
      {"BlockZeile", 16, 16, DrawBlockLines},
      {"StrichSonder", 16, 16, DrawSpecialTicks},
  };
  // The list grows in a fixed order: these 14, then 16 text-line recipes, 12 scale recipes and 14
  // font and sign recipes, for 56 added in all.
  out.insert(out.end(), std::begin(recipes), std::end(recipes));
  AddTextLineIcons(out);
  AddScaleIcons(out);
  AddFontAndSignIcons(out);
}

}  // namespace ui::icons
