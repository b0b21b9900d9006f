// The pictures the screen toolkit names: buttons and marks, the turning
// panel, flags of the language menu, status pictures, the logo, the wizard's
// navigation, the raster and dither dialogs and the relief tools' panels.
#include <cmath>
#include <iterator>
#include <utility>

#include "ui/bitmap_store.hpp"
#include "ui/icon_kit.hpp"

namespace ui::icons {

namespace {

// Each routine paints one picture onto a TSketch using its primitives and the shared helpers
// Arrow, Sheet, Engraver, Hill, Floppy, Pencil and Magnifier. AddToolkitIcons collects them into a
// table of recipes, each giving a name, a width, a height and the callable that draws it, and
// appends that table to the caller's list. Within a routine, later calls paint over earlier ones,
// so the order of steps decides what stays visible. Coordinates are pixels with y growing
// downward, and most pictures are 16 x 16. The turning routines place a red arrow 4.5 pixels out
// from the centre (8, 8) along the direction (dx, dy), beyond the grey knob.
void DrawTurning(TSketch& k, int dx, int dy) {
  k.Disc(8, 8, 4.5, kGrey);
  k.Disc(7, 7, 2, kFace);
  k.Arc(8, 8, 6.2, 1.6, -170, 170, kDarkRed);
  Arrow(k, dx, dy, kRed, 0.55, 8 + dx * 4.5, 8 + dy * 4.5);
}

void DrawStartPoint(TSketch& k) {
  // The grey polyline is the path, and the red ring placed after it marks its first point (3, 12).
  // The +0.5 centres the disc on that pixel.
  k.Line(3, 12, 7, 5, kGrey), k.Line(7, 5, 13, 9, kGrey), k.Line(13, 9, 10, 14, kGrey);
  k.Disc(3.5, 12.5, 3, kRed);
  k.Disc(3.5, 12.5, 1.2, kWhite);
}

void DrawMarkSearch(TSketch& k) {
  // The black pointer is drawn first and a smaller white one inside it, so the black shows only as
  // an outline.
  k.Dashed(1, 1, 11, 9, kBlue);
  k.Shape({{6, 5}, {6, 16}, {8.5, 13.5}, {10.5, 16.5}, {12, 15.5}, {10, 12.5}, {13.5, 12}}, kBlack);
  k.Shape({{7, 7.5}, {7, 13.5}, {8.8, 11.8}, {10.8, 15}, {11, 14.8}, {9, 11.5}, {11.5, 11.3}}, kWhite);
}

void DrawRefresh(TSketch& k) {
  k.Arc(8, 8, 5, 2.2, -60, 200, kGreen);
  // The green triangle sits at the open end of the arc and acts as the arrowhead.
  k.Shape({{10, 0.5}, {15.5, 3}, {11, 7.5}}, kGreen);
}

void DrawShowAll(TSketch& k) {
  k.Box(5, 5, 10, 10, kSky);
  k.Frame(5, 5, 10, 10, kNavy);
  // All four diagonal directions, each head 5.2 pixels out from (8, 8), so the heads land near the
  // corners of the 10 x 10 box.
  for (int dx : {-1, 1})
    for (int dy : {-1, 1}) Arrow(k, dx, dy, kNavy, 0.42, 8 + dx * 5.2, 8 + dy * 5.2);
}

void DrawToolTrack(TSketch& k) {
  // A quarter ring centred on the corner (16, 16): a wide sky band with a thin navy centre line of
  // the same radius on top.
  k.Arc(16, 16, 10, 6, 180, 270, kSky);
  k.Arc(16, 16, 10, 1.2, 180, 270, kNavy);
  k.Disc(6.5, 14, 2, kRed);
}

// The wizard's navigation: a page turned forward or back, and the finish flag.
void DrawPageStep(TSketch& k, bool forward) {
  k.Box(2, 2, 13, 13, kPaper);
  k.Frame(2, 2, 13, 13, kGrey);
  Arrow(k, forward ? 1 : -1, 0, kBlue, 0.8);
}

void DrawFinishFlag(TSketch& k) {
  k.Line(3, 1, 3, 15, kDark);
  // The checks are 2 x 2 pixels because x / 2 + y / 2 changes only every second pixel. For
  // example, (4, 2) gives 2 + 1 = 3, odd, so black, and (6, 2) gives 3 + 1 = 4, even, so white.
  for (int y = 2; y <= 9; ++y)
    for (int x = 4; x <= 13; ++x) k.Dot(x, y, ((x / 2 + y / 2) % 2) != 0 ? kBlack : kWhite);
  k.Frame(4, 2, 13, 9, kDark);
}

void DrawTipWidth(TSketch& k) {
  Engraver(k, 0, 10);
  // A dimension line under the engraver's tip, with end ticks at x = 3 and x = 12.
  k.Line(3, 13, 12, 13, kRed);
  k.Line(3, 11, 3, 15, kRed), k.Line(12, 11, 12, 15, kRed);
}

void DrawToolAngle(TSketch& k) {
  Engraver(k, 0, 14);
  k.Arc(8, 14, 7, 1.2, 235, 305, kRed);
}

void DrawRetractHeight(TSketch& k) {
  Engraver(k, 0, 9);
  k.Box(0, 14, 15, 15, kBrass);
  // The arrow points up beside the tool, over the brass workpiece strip.
  Arrow(k, 0, -1, kBlue, 0.45, 13, 10);
}

void DrawDotDensity(TSketch& k) {
  // Rows are y = 1, 4, 7, 10, 13 and columns x = 1, 3, …, 15. A dot is kept when (7x + 3y) mod 16
  // < 16 - x, so the dots thin out to the right. At (1, 1), 10 < 15 keeps the dot; at (15, 1), 108
  // mod 16 = 12 is not below 1, and in fact that column keeps a dot only when the remainder is 0.
  for (int y = 1; y < 16; y += 3)
    for (int x = 1; x < 16; x += 2)
      if ((x * 7 + y * 3) % 16 < 16 - x) k.Dot(x, y, kNavy);
}

void DrawDotScatter(TSketch& k) {
  const TDot dots[] = {{2, 3}, {7, 1}, {12, 4}, {4, 8}, {10, 9}, {14, 11}, {1, 13}, {6, 14}, {11, 15}, {8, 6}};
  // The +0.5 centres each disc of radius 1 on its listed pixel.
  for (const TDot& d : dots) k.Disc(d.x + 0.5, d.y + 0.5, 1.0, kNavy);
}

void DrawBrightness(TSketch& k) {
  k.Ring(8, 8, 5.5, 6.8, kDark);
  // The filled left half inside the ring gives the half-lit disc.
  k.Shape({{8, 1.5}, {8, 14.5}, {3, 12}, {1.5, 8}, {3, 4}}, kDark);
}

void DrawHelpPointer(TSketch& k) {
  k.Disc(10, 6, 5.5, kBlue);
  k.Text(8, 2, "?", kWhite, 1, 2);
  // The pointer is drawn last so it overlaps the blue disc with the question mark.
  k.Shape({{1, 6}, {1, 15}, {3.5, 12.8}, {5, 15.5}, {6.5, 14.8}, {5, 12}, {8, 11.8}}, kBlack);
}

void DrawJournal(TSketch& k) {
  Sheet(k, 2, 0, 13, 15);
  // Text lines at y = 4, 6, 8, 10, 12, with the red seal drawn over their lower right end.
  for (int y = 4; y <= 12; y += 2) k.Line(4, y, 11, y, kGrey);
  k.Disc(11, 12, 2.5, kRed);
}

void DrawSerialPlates(TSketch& k) {
  k.Box(4, 1, 15, 8, kBrass);
  k.Frame(4, 1, 15, 8, kDark);
  k.Box(0, 7, 11, 14, kBrass);
  k.Frame(0, 7, 11, 14, kDark);
  // The back plate is drawn first so the front plate and its number cover its lower left.
  k.Text(2, 9, "12", kBlack);
}

void DrawPanelText(TSketch& k) {
  k.Box(1, 1, 14, 14, kWhite);
  k.Frame(1, 1, 14, 14, kDark);
  k.Box(3, 3, 12, 4, kBlue);
  // The lines at y = 7, 9, 11; the one at y = 11 stops at x = 9 like a short last line of text.
  for (int y = 7; y <= 12; y += 2) k.Line(3, y, y == 11 ? 9 : 12, y, kGrey);
}

void DrawOffsetOutline(TSketch& k) {
  k.Shape({{4, 4}, {12, 4}, {12, 12}, {4, 12}}, kSky);
  k.Frame(4, 4, 11, 11, kNavy);
  // The red dashed outline runs 3 pixels outside the navy shape, showing the offset.
  k.Dashed(1, 1, 14, 14, kRed);
}

void DrawSaveAs(TSketch& k) {
  Floppy(k);
  Pencil(k);
}

void DrawZoomWindow(TSketch& k) {
  k.Dashed(0, 0, 12, 10, kRed);
  Magnifier(k);
}

void DrawBackground(TSketch& k) {
  // Blue gradient by column: x / 2 steps the subtraction every two columns. At x = 1 nothing is
  // subtracted (0xE1E1FF); at x = 14 it is 7 × 0x080800 = 0x383800, giving 0xA9A9FF. No channel
  // borrows, and the mask keeps the value to 24 bits.
  for (int x = 1; x <= 14; ++x) k.Line(x, 2, x, 13, (0xE1E1FF - 0x080800 * uint32_t(x / 2)) & 0xFFFFFF);
  k.Frame(0, 1, 15, 14, kDark);
  k.Disc(11, 10, 2.5, kRed);
}

void DrawStep(TSketch& k, bool plus) {
  k.Box(2, 7, 13, 8, kBlack);
  // Both signs share the horizontal bar; only plus adds the vertical one.
  if (plus) k.Box(7, 2, 8, 13, kBlack);
}

void DrawEnglishFlag(TSketch& k) {
  k.Box(1, 3, 14, 12, kNavy);
  // The painting order matters: the white diagonals first, then the wide white cross, and last the
  // narrow red cross on top.
  k.Shape({{0, 3}, {2, 3}, {16, 12}, {14, 13}}, kWhite);
  k.Shape({{14, 3}, {16, 3}, {2, 13}, {0, 12}}, kWhite);
  k.Box(1, 6, 14, 9, kWhite);
  k.Box(6, 3, 9, 12, kWhite);
  k.Box(1, 7, 14, 8, kRed);
  k.Box(7, 3, 8, 12, kRed);
  k.Frame(0, 2, 15, 13, kDark);
}

void DrawTurkishFlag(TSketch& k) {
  k.Box(1, 3, 14, 12, kRed);
  k.Disc(6.5, 8, 3.5, kWhite);
  // A red disc offset to the right cuts a crescent out of the white disc. The small white disc
  // beyond it stands for the star.
  k.Disc(7.6, 8, 2.8, kRed);
  k.Disc(10.6, 8, 1.2, kWhite);
  k.Frame(0, 2, 15, 13, kDark);
}

void DrawPortugueseFlag(TSketch& k) {
  k.Box(1, 3, 6, 12, kGreen);
  k.Box(7, 3, 14, 12, kRed);
  // The gold disc at x = 6.5 straddles the green and red boundary.
  k.Disc(6.5, 7.5, 2.6, kGold);
  k.Frame(0, 2, 15, 13, kDark);
}

// The angle read-outs of the rotation panel, 32 x 16: two axes and the arc
// of the angle between them, and the plane's name.
void DrawAngleAxes(TSketch& k, std::string_view plane) {
  k.Line(2, 13, 14, 13, kBlack);
  k.Line(2, 13, 11, 3, kBlack);
  k.Arc(2.5, 13.5, 8, 1.2, 300, 360, kRed);
  // The plane's name sits at x = 18, in the right half of the 32-pixel-wide picture, beside the
  // axes.
  k.Text(18, 5, plane, kNavy, 1, 2);
}

// The side picture of the program menu, 60 x 40.
void DrawProgramHelp(TSketch& k) {
  // Vertical gradient: each row subtracts y from every channel. Row 39 gives 0xF0F4FF - 0x272727 =
  // 0xC9CDD8, with no borrow across channels.
  for (int y = 0; y < 40; ++y) k.Line(0, y, 59, y, (0xF0F4FF - 0x010101 * uint32_t(y)) & 0xFFFFFF);
  k.Frame(0, 0, 59, 39, kGrey);
  k.Disc(19, 20, 13, kBlue);
  k.Text(13, 10, "?", kWhite, 4, 4);
  k.Disc(44, 26, 9, kGrey);
  k.Disc(44, 26, 4, kFace);
  // Eight grey teeth at 45° steps, on radius 9 around (44, 26), make the cog around the hub.
  for (int i = 0; i < 8; ++i) {
    const double a = i * std::numbers::pi / 4;
    k.Disc(44 + 9 * std::cos(a), 26 + 9 * std::sin(a), 2.2, kGrey);
  }
}

// The export menu's picture, 60 x 36: a tool path leaving as a program sheet.
void DrawExportPicture(TSketch& k) {
  for (int y = 0; y < 36; ++y) k.Line(0, y, 59, y, (0xF0F4FF - 0x010101 * uint32_t(y)) & 0xFFFFFF);
  k.Frame(0, 0, 59, 35, kGrey);
  k.Box(34, 5, 53, 30, kPaper);
  k.Frame(34, 5, 53, 30, kDark);
  for (int y = 12; y <= 26; y += 4) k.Line(37, y, 50, y, kGrey);
  k.Text(38, 7, "NC", kBlue);
  // The zig-zag tool path, then the orange arrow (head plus shaft) pointing from it toward the
  // program sheet.
  k.Line(6, 26, 12, 12, kNavy);
  k.Line(12, 12, 18, 24, kNavy);
  k.Line(18, 24, 24, 10, kNavy);
  k.Shape({{24, 15}, {31, 18}, {24, 21}}, kOrange);
  k.Box(20, 17, 24, 19, kOrange);
}

// The export helper's picture, 50 x 40: a tool path under a magnifying glass.
void DrawExportHelperPicture(TSketch& k) {
  for (int y = 0; y < 40; ++y) k.Line(0, y, 49, y, (0xF0F4FF - 0x010101 * uint32_t(y)) & 0xFFFFFF);
  k.Frame(0, 0, 49, 39, kGrey);
  k.Line(5, 30, 12, 12, kNavy);
  k.Line(12, 12, 19, 28, kNavy);
  k.Line(19, 28, 26, 10, kNavy);
  // The lens disc first, then its rim ring and handle, so the path peak at (12, 12) stays outside
  // the lens and gets its red mark.
  k.Disc(33, 18, 9, kSky);
  k.Ring(33, 18, 8, 10, kDark);
  k.Shape({{39, 25}, {41, 23}, {47, 33}, {45, 35}}, kDark);
  k.Disc(12, 12, 1.8, kRed);
}

// Every export format at once: a block of four small sheets.
void DrawAllFormats(TSketch& k) {
  for (int i = 0; i < 4; ++i) {
    // i % 2 picks the column and i / 2 the row: i = 0 → (1, 1), 1 → (9, 1), 2 → (1, 9), 3 → (9,
    // 9). Only the first sheet is blue.
    const int x = 1 + 8 * (i % 2), y = 1 + 8 * (i / 2);
    k.Box(x, y, x + 5, y + 5, i == 0 ? kBlue : kPaper);
    k.Frame(x, y, x + 5, y + 5, kDark);
  }
}

// The start position of a tool path: a flag at a point of a zig-zag path.
void DrawStartPosition(TSketch& k) {
  k.Line(1, 14, 5, 7, kNavy);
  k.Line(5, 7, 9, 13, kNavy);
  k.Line(9, 13, 14, 5, kNavy);
  k.Disc(5, 7, 2, kRed);
  // The flagpole rises from the marked path point (5, 7) to the top edge, with the pennant at its
  // tip.
  k.Line(5, 7, 5, 0, kDark);
  k.Shape({{5.5, 0}, {11, 2}, {5.5, 4}}, kRed);
}

// The start at a path length: a path with the measured stretch below it,
// ending in a red mark.
void DrawStartByLength(TSketch& k) {
  k.Line(1, 9, 5, 3, kNavy);
  k.Line(5, 3, 9, 9, kNavy);
  k.Line(9, 9, 14, 3, kNavy);
  // The dimension line from x = 1 to x = 9 measures the stretch of path that ends at the red mark
  // (9, 9).
  k.Line(1, 13, 9, 13, kDark);
  k.Line(1, 11, 1, 15, kDark);
  k.Line(9, 11, 9, 15, kDark);
  k.Disc(9, 9, 2, kRed);
}

// One tool object: a cutter above a framed object.
void DrawToolObject(TSketch& k) {
  k.Frame(1, 9, 14, 15, kDark);
  k.Line(3, 13, 12, 11, kNavy);
  k.Box(6, 0, 9, 4, kGrey);
  // The brass point of the cutter ends at y = 9, on the top edge of the object frame.
  k.Shape({{6, 5}, {10, 5}, {8, 9}}, kBrass);
}

// A pencil line drawing, 16 x 16: the smoothing entry of the render view.
void DrawLineDrawing(TSketch& k) {
  k.Box(1, 1, 14, 14, kPaper);
  k.Frame(1, 1, 14, 14, kGrey);
  k.Arc(8, 12, 6, 1.2, 190, 350, kNavy);
  k.Line(3, 5, 12, 5, kBlue);
}

// Half dark, half light in a circle: the contrast entry.
void DrawContrast(TSketch& k) {
  k.Disc(8, 8, 7, kBlack);
  // Paper covers the right half of the black disc; the ring then restores the outline on both
  // halves.
  k.Shape({{8, 0.5}, {16, 0.5}, {16, 15.5}, {8, 15.5}}, kPaper);
  k.Ring(8, 8, 6.5, 7.5, kBlack);
}

// A lit relief seen at an angle under a lamp, 160 x 200: the light dialog.
void DrawRenderPicture(TSketch& k) {
  // y / 8 changes the shade only every 8 rows. Row 199 subtracts 24 × 0x000101 = 0x001818, giving
  // 0xE8D4DC.
  for (int y = 0; y < 200; ++y) k.Line(0, y, 159, y, (0xE8ECF4 - 0x000101 * uint32_t(y / 8)) & 0xFFFFFF);
  k.Frame(0, 0, 159, 199, kGrey);
  k.Disc(40, 36, 14, kGold);
  k.Disc(40, 36, 9, 0xFFF0A0);
  // Six short orange strokes step down and right from the lamp toward the relief, as rays.
  for (int i = 0; i < 6; ++i) k.Line(52 + 6 * i, 48 + 8 * i, 56 + 6 * i, 53 + 8 * i, kOrange);
  // The relief's outline quad is filled grey, and then its faces are overdrawn in three shades,
  // with black edges last.
  k.Shape({{10, 170}, {60, 110}, {150, 130}, {110, 190}}, kGrey);
  k.Shape({{60, 110}, {95, 140}, {150, 130}}, kFace);
  k.Shape({{10, 170}, {60, 110}, {75, 150}}, 0xB0B0B8);
  k.Shape({{75, 150}, {95, 140}, {110, 190}}, kDark);
  k.Line(10, 170, 110, 190, kBlack);
  k.Line(110, 190, 150, 130, kBlack);
}

// A cutter over a block with its groove, 60 x 40: the volume view.
void DrawVolumeView(TSketch& k) {
  for (int y = 0; y < 40; ++y) k.Line(0, y, 59, y, (0xF0F4FF - 0x010101 * uint32_t(y)) & 0xFFFFFF);
  k.Frame(0, 0, 59, 39, kGrey);
  // The block's top, front and side faces, each in its own shade. The dark groove is drawn on the
  // top face afterwards.
  k.Shape({{4, 26}, {40, 26}, {56, 18}, {20, 18}}, kBrass);
  k.Shape({{4, 26}, {40, 26}, {40, 35}, {4, 35}}, 0xB08830);
  k.Shape({{40, 26}, {56, 18}, {56, 27}, {40, 35}}, 0x906820);
  k.Shape({{14, 24}, {34, 24}, {38, 22}, {18, 22}}, kDark);
  k.Box(33, 3, 38, 14, kGrey);
  k.Shape({{33, 14}, {38, 14}, {35.5, 21}}, kDark);
}

// The status pictures of the top menu line, 25 x 26.
void StatusBack(TSketch& k) {
  // Fills the whole 25 x 26 picture, so each status picture starts from the same background and
  // inset frame.
  k.Box(0, 0, 24, 25, kStatusBack);
  k.Frame(1, 1, 23, 24, kGrey);
}

void DrawStatusLamp(TSketch& k, bool busy) {
  StatusBack(k);
  k.Disc(12.5, 13, 8, kDark);
  k.Disc(12.5, 13, 7, busy ? kOrange : kGreen);
  // A small lighter disc up and to the left of the lamp's centre acts as a highlight. Its tint
  // follows the busy state like the lamp.
  k.Disc(10.5, 11, 2.2, busy ? 0xFFD090 : 0xA0F0A0);
}

void DrawLayerKind(TSketch& k, bool solid) {
  StatusBack(k);
  if (solid) {
    // Solid draws a box in three faces (top, right side, front); the flat kind is a single framed
    // square. Both carry the label drawn afterwards.
    k.Shape({{5, 9}, {9, 5}, {21, 5}, {17, 9}}, kSky);
    k.Shape({{17, 9}, {21, 5}, {21, 17}, {17, 21}}, kBlue);
    k.Box(5, 9, 16, 20, 0x6890D0);
  } else {
    k.Box(5, 7, 19, 18, kSky);
    k.Frame(5, 7, 19, 18, kNavy);
  }
  k.Text(7, 11, solid ? "3D" : "2D", kWhite, 1, 1);
}

void DrawToolPathLayer(TSketch& k, bool shown) {
  StatusBack(k);
  const uint32_t c = shown ? kRed : kGrey;
  // Four lines at y = 6, 10, 14, 18. The connectors join them alternately at x = 19 (6–10), x = 5
  // (10–14) and x = 19 (14–18) into one serpentine path.
  for (int i = 0; i < 4; ++i) k.Line(5, 6 + 4 * i, 19, 6 + 4 * i, c);
  for (int i = 0; i < 3; ++i) k.Line(i % 2 ? 5 : 19, 6 + 4 * i, i % 2 ? 5 : 19, 10 + 4 * i, c);
  // When hidden, two adjacent diagonals make a strike two pixels thick over the grey path.
  if (!shown) k.Line(4, 21, 21, 4, kDark), k.Line(4, 20, 20, 4, kDark);
}

// The program's logo in the menu line, 119 x 25.
void DrawLogo(TSketch& k) {
  k.Box(0, 0, 118, 24, kStatusBack);
  // A dark shield with its left half overdrawn grey gives two-tone shading; the blue bar
  // underlines it.
  k.Shape({{4, 3}, {14, 3}, {14, 13}, {9, 21}, {4, 13}}, kDark);
  k.Shape({{4, 3}, {9, 3}, {9, 21}, {4, 13}}, kGrey);
  k.Box(2, 21, 30, 22, kBlue);
  k.Text(22, 5, "HOLVANE", kNavy, 2, 3);
}

// ---- Relief pictures --------------------------------------------------------------

// The palette menu's picture: a height ramp beside a relief under a scale, 48 x 64.
void DrawReliefColours(TSketch& k) {
  k.Box(0, 0, 47, 63, kWhite);
  for (int y = 2; y <= 61; ++y) {
    // g falls from 255 at y = 2 to 0 at y = 61 by integer division. At y = 32, 30 × 255 / 59 =
    // 129, so g = 126.
    const uint32_t g = uint32_t(255 - (y - 2) * 255 / 59);
    // Warm ramp: red = g, green = 3g/4, blue = (255 - g)/2. At g = 255 that is red 255, green 191,
    // blue 0. The left ramp uses g * 0x010101 for the matching grey.
    const uint32_t warm = (g << 16) | ((g * 3 / 4) << 8) | (255 - g) / 2;
    k.Line(4, y, 13, y, g * 0x010101u);
    k.Line(16, y, 21, y, warm);
  }
  k.Frame(3, 1, 22, 62, kDark);
  k.Shape({{26, 60}, {30, 30}, {35, 42}, {40, 14}, {47, 60}}, kGrey);
  // The dark face on the right slope of the highest peak shades it against the grey relief.
  k.Shape({{40, 14}, {47, 60}, {43, 60}, {40, 34}}, kDark);
  k.Line(25, 61, 47, 61, kBlack);
}

// Black and white swapped: the invert button of a palette row.
void DrawInvert(TSketch& k) {
  k.Box(2, 2, 13, 13, kWhite);
  // The black triangle covers the upper left half of the white square; the frame drawn after it
  // keeps the edges.
  k.Shape({{2, 2}, {14, 2}, {2, 14}}, kBlack);
  k.Frame(2, 2, 13, 13, kDark);
}

// Cells of a relief in a raster.
void DrawReliefRaster(TSketch& k) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) k.Box(1 + 4 * i, 1 + 4 * j, 3 + 4 * i, 3 + 4 * j, (i + j) % 2 ? kGrey : kSky);
}

// A corner of the extents marked: lower left or upper right.
void DrawCorner(TSketch& k, bool lowerLeft) {
  k.Frame(2, 2, 13, 13, kGrey);
  // y = 13 is the bottom of the frame because y grows downward. The +0.5 centres the red disc on
  // the corner pixel.
  const int x = lowerLeft ? 2 : 13, y = lowerLeft ? 13 : 2;
  k.Disc(x + 0.5, y + 0.5, 2.5, kRed);
}

// ---- The relief operations' pictures ------------------------------------------------

void DrawScaleRelief(TSketch& k) {
  Hill(k, 10, 40, 34, 22, kGrey);
  k.Line(10, 34, 40, 34, kBlack);
  // The two horizontal arrows point outward on each side, and the red one points up over the hill.
  Arrow(k, 1, 0, kBlue, 0.6, 44, 20);
  Arrow(k, -1, 0, kBlue, 0.6, 6, 20);
  Arrow(k, 0, -1, kRed, 0.6, 25, 6);
}

void DrawLevels(TSketch& k) {
  // Bars 2 pixels tall, starting further right as they rise: i = 0 spans x 1–14 at y 13–15, and i
  // = 3 spans x 10–14 at y 4–6. Their colours alternate.
  for (int i = 0; i < 4; ++i) k.Box(1 + 3 * i, 13 - 3 * i, 14, 14 - 3 * i + 1, i % 2 ? kGrey : kDark);
}

void DrawMirrorZ(TSketch& k) {
  Hill(k, 0, 16, 7, 6, kGrey);
  k.Line(0, 8, 15, 8, kRed);
  // The hill sits above the red axis at y = 8 and its sky-coloured image below it.
  k.Shape({{0, 9}, {5, 12}, {7, 10}, {11, 15}, {16, 9}}, kSky);
}

void DrawReliefLimits(TSketch& k) {
  Hill(k, 4, 36, 34, 26, kGrey);
  k.Line(0, 34, 39, 34, kBlack);
  k.Line(0, 14, 39, 14, kRed);
  // The red level line at y = 14 crosses the hill. The dashed box marks the extents.
  k.Dashed(2, 4, 37, 37, kBlue);
}

void DrawLimitAbove(TSketch& k) {
  Hill(k, 0, 16, 15, 13, kGrey);
  // The face-coloured band hides the hill's top above the red limit line.
  k.Box(0, 0, 15, 5, kFace);
  k.Line(0, 6, 15, 6, kRed);
}

// A relief profile with a border of cells on each side at its lowest level.
void DrawBorderPicture(TSketch& k) {
  // A sky strip across the full width at the lowest level stands for the added border. The red
  // verticals at x = 40 and 152 mark the relief's own edges, with arrows pointing outward from
  // them.
  k.Box(0, 48, 191, 52, kSky);
  Hill(k, 40, 152, 48, 40, kGrey);
  k.Line(40, 48, 152, 48, kBlack);
  k.Line(40, 4, 40, 58, kRed), k.Line(152, 4, 152, 58, kRed);
  Arrow(k, -1, 0, kBlue, 1.2, 20, 58);
  Arrow(k, 1, 0, kBlue, 1.2, 172, 58);
}

// A ball cutter riding over a relief: the filter that keeps only what the
// cutter can cut.
void DrawCutterOverRelief(TSketch& k) {
  k.Shape({{0, 15}, {0, 11}, {5, 8}, {7, 12}, {9, 12}, {11, 9}, {16, 11}, {16, 15}}, kGrey);
  k.Shape({{7, 12}, {9, 12}, {8, 9}}, kRed);  // the hollow the cutter cannot reach, filled
  k.Box(6, 0, 9, 4, kDark);
  k.Disc(7.5, 5.5, 2.5, kBlue);
}

// The correction filter in section: a relief line with a narrow hollow,
// which is filled, and a wide one, which the ball cutter reaches and which
// stays.
void DrawCorrectionSection(TSketch& k) {
  const std::vector<TDot> relief = {{0, 79},  {0, 40},  {40, 40}, {46, 70}, {52, 40}, {100, 40},
                                    {108, 66}, {150, 66}, {158, 40}, {180, 40}, {180, 79}};
  k.Shape(relief, kGrey);
  // The narrow hollow spans 12 pixels (x 40–52), less than the cutter disc's 24-pixel diameter, so
  // it is shown filled red. The wide hollow spans 42 pixels (x 108–150); the disc at y = 54 with
  // radius 12 reaches its floor at y = 66.
  k.Shape({{40, 40}, {46, 70}, {52, 40}}, kRed);
  k.Box(124, 4, 133, 40, kDark);
  k.Disc(128.5, 54, 12, kBlue);
  k.Line(0, 40, 40, 40, kBlack), k.Line(52, 40, 100, 40, kBlack), k.Line(158, 40, 179, 40, kBlack);
  k.Line(100, 40, 108, 66, kBlack), k.Line(108, 66, 150, 66, kBlack), k.Line(150, 66, 158, 40, kBlack);
  // The red segment closes the filled hollow at the surface height; the black lines trace the
  // remaining outline.
  k.Line(40, 40, 52, 40, kRed);
}

}  // namespace

// '+' adds the vertical bar, 'N' covers the sign with a framed square, and any other character
// leaves the minus bar alone.
void DrawZoom(TSketch& k, char sign) {
  Magnifier(k);
  k.Box(4, 6, 9, 7, kNavy);
  if (sign == '+') k.Box(6, 4, 7, 9, kNavy);
  if (sign == 'N') k.Box(4, 4, 9, 9, kSky), k.Frame(4, 4, 9, 9, kNavy);
}

void DrawCancel(TSketch& k) {
  k.Shape({{2, 4}, {4, 2}, {14, 12}, {12, 14}}, kRed);
  k.Shape({{12, 2}, {14, 4}, {4, 14}, {2, 12}}, kRed);
}

void DrawOk(TSketch& k) { k.Shape({{1, 9}, {4, 6.5}, {6.5, 9.5}, {13, 2}, {15.5, 4.5}, {6.5, 14.5}}, kGreen); }

void DrawCheckBox(TSketch& k, bool ticked) {
  k.Box(2, 2, 13, 13, kWhite);
  k.Frame(2, 2, 13, 13, kDark);
  if (ticked) k.Shape({{4, 8}, {5.5, 6.5}, {7, 8.5}, {11, 4}, {12.5, 5.5}, {7, 11.5}}, kGreen);
}

void DrawSliders(TSketch& k) {
  for (int i = 0; i < 3; ++i) {
    // Rows at y = 3, 8, 13 with their knobs at x = 4, 10, 7.
    const int y = 3 + 5 * i, x = (i == 1) ? 10 : (i == 0 ? 4 : 7);
    k.Line(1, y, 14, y, kDark);
    k.Box(x - 1, y - 2, x + 1, y + 2, kBlue);
  }
}

void DrawQuestion(TSketch& k, uint32_t disc, uint32_t ink) {
  k.Disc(8, 8, 7.5, disc);
  k.Text(5, 3, "?", ink, 2, 2);
}

void DrawHelpBook(TSketch& k) {
  k.Box(2, 1, 13, 14, kBlue);
  // The paper strip across the bottom of the cover stands for the page edges.
  k.Box(3, 12, 13, 14, kPaper);
  k.Line(2, 14, 13, 14, kDark);
  k.Text(5, 2, "?", kWhite, 2, 2);
}

void DrawNewPage(TSketch& k) {
  Sheet(k, 2, 1, 13, 15);
  // A gold sparkle on the top left corner of the sheet.
  k.Shape({{3, 2}, {4, 5}, {7, 6}, {4, 7}, {3, 10}, {2, 7}, {-1, 6}, {2, 5}}, kGold);
}

void DrawSignPlate(TSketch& k) {
  k.Box(1, 3, 14, 12, kBrass);
  k.Frame(1, 3, 14, 12, kDark);
  // One dark rivet in each corner of the plate.
  k.Dot(2, 4, kDark), k.Dot(13, 4, kDark), k.Dot(2, 11, kDark), k.Dot(13, 11, kDark);
  k.Text(4, 5, "AB", kBlack);
}

void DrawStamp(TSketch& k) {
  k.Box(6, 1, 9, 7, kDarkRed);
  k.Box(3, 8, 12, 10, kDark);
  k.Box(2, 11, 13, 12, kRed);
  k.Line(1, 14, 14, 14, kRed);
}

void DrawRelief(TSketch& k) {
  k.Shape({{0, 14}, {4, 6}, {7, 10}, {10, 3}, {16, 14}}, kGrey);
  k.Shape({{10, 3}, {16, 14}, {12, 14}, {10, 8}}, kDark);
  k.Shape({{4, 6}, {7, 10}, {5.5, 14}, {4, 10}}, kFace);
  k.Line(0, 14, 15, 14, kBlack);
}

void DrawFolder(TSketch& k) {
  k.Box(1, 3, 6, 4, kOrange);
  k.Box(1, 4, 12, 13, kOrange);
  k.Shape({{3.5, 7}, {16, 7}, {13, 14}, {0.5, 14}}, kYellow);
  k.Line(1, 13, 13, 13, kDark);
}

void DrawMoveCross(TSketch& k) {
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if ((dx == 0) != (dy == 0)) Arrow(k, dx, dy, kNavy, 0.45, 8 + dx * 4.5, 8 + dy * 4.5);
  k.Box(7, 7, 8, 8, kNavy);
}

void DrawCurvedArrow(TSketch& k, bool back) {
  k.Arc(8, 10, 5, 2.2, 190, 350, kBlue);
  if (back)
    k.Shape({{0, 7}, {6.5, 7}, {3.2, 13}}, kBlue);
  else
    k.Shape({{16, 7}, {9.5, 7}, {12.8, 13}}, kBlue);
  k.Disc(back ? 13 : 3, 10.5, 1.1, kBlue);
}

void DrawExport(TSketch& k) {
  Sheet(k, 0, 0, 10, 15);
  Arrow(k, 1, 0, kGreen, 0.6, 11, 9);
}

void DrawPrinter(TSketch& k) {
  k.Box(4, 1, 11, 6, kWhite);
  k.Frame(4, 1, 11, 6, kDark);
  k.Box(1, 6, 14, 12, kGrey);
  k.Frame(1, 6, 14, 12, kDark);
  // The output sheet is drawn after the body so it shows in front of it; the green dot is the
  // power light.
  k.Box(4, 10, 11, 15, kWhite);
  k.Frame(4, 10, 11, 15, kDark);
  k.Dot(12, 8, kGreen);
}

void DrawGlobe(TSketch& k) {
  k.Disc(8, 8, 7.5, kBlue);
  k.Shape({{3, 4}, {7, 3}, {8, 7}, {5, 10}, {3, 8}}, kGreen);
  k.Shape({{10, 9}, {14, 8}, {12, 14}}, kGreen);
  // The rim ring and the equator line are drawn over the continents.
  k.Ring(8, 8, 7, 7.6, kNavy);
  k.Line(1, 8, 14, 8, kSky);
}

void DrawDotGrid(TSketch& k, double radius) {
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) k.Disc(3 + 5 * col, 3 + 5 * row, radius, kNavy);
}

// The dot raster's walk: dots on a 3 x 3 grid and the serpentine path
// through them, by rows (horizontal) or by columns.
void DrawDotWalk(TSketch& k, bool byRows) {
  // at(a, b) maps line a and position b to a point: by rows, a picks y and b picks x; by columns,
  // the roles swap. Each step is 5 pixels from 3.
  auto at = [byRows](int a, int b) { return byRows ? std::pair{3 + 5 * b, 3 + 5 * a} : std::pair{3 + 5 * a, 3 + 5 * b}; };
  for (int a = 0; a < 3; ++a) {
    const auto [x1, y1] = at(a, 0);
    const auto [x2, y2] = at(a, 2);
    k.Line(x1, y1, x2, y2, kRed);
    if (a < 2) {
      const auto [x3, y3] = at(a + 1, a % 2 == 0 ? 2 : 0);
      const auto [x4, y4] = at(a, a % 2 == 0 ? 2 : 0);
      k.Line(x4, y4, x3, y3, kRed);
    }
  }
  // The dots are drawn after the path so they sit on top of it.
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      const auto [x, y] = at(a, b);
      k.Disc(x, y, 1.5, kNavy);
    }
}

void DrawRasterMethod(TSketch& k) {
  for (int col = 0; col < 4; ++col) {
    // Both rows shrink to the right: radii 2.0, 1.6, 1.2 and 0.8 at x = 2.5, 6.5, 10.5 and 14.5.
    k.Disc(2.5 + 4 * col, 4, 2.0 - 0.4 * col, kNavy);
    k.Disc(2.5 + 4 * col, 12, 2.0 - 0.4 * col, kNavy);
  }
}

void DrawDitherPattern(TSketch& k) {
  k.Frame(0, 0, 15, 15, kGrey);
  // Grid points at 2, 5, 8, 11, 14. A 2 x 2 box is drawn where ((x + y) / 3) is even: (2, 2) gives
  // 1 and stays empty, while (5, 2) gives 2 and is filled.
  for (int y = 2; y < 15; y += 3)
    for (int x = 2; x < 15; x += 3)
      if (((x + y) / 3) % 2 == 0) k.Box(x - 1, y - 1, x, y, kNavy);
}

// A coarse grid of cells, or a fine one for the doubled resolution.
void DrawCellGrid(TSketch& k, int cell) {
  // Cell 5 gives cells starting at 1, 6, 11 and 4 pixels wide; cell 3 gives cells at 1, 4, 7, 10,
  // 13 and 2 pixels wide, each with a 1-pixel gap. ((x + y) / cell) parity alternates the colours:
  // for cell 5, (1, 1) gives 0 (blue) and (6, 1) gives 1 (sky).
  for (int y = 1; y < 15; y += cell)
    for (int x = 1; x < 15; x += cell) k.Box(x, y, x + cell - 2, y + cell - 2, ((x + y) / cell) % 2 ? kSky : kBlue);
}

// A mirror axis with a shape on one side and its image on the other.
void DrawMirror(TSketch& k, bool inX) {
  if (inX) {
    k.Line(8, 0, 8, 15, kRed);
    // About the axis x = 8, the points 1 and 6 mirror to 15 and 10; the horizontal case does the
    // same about y = 8.
    k.Shape({{1, 13}, {6, 13}, {6, 3}}, kBlue);
    k.Shape({{15, 13}, {10, 13}, {10, 3}}, kSky);
  } else {
    k.Line(0, 8, 15, 8, kRed);
    k.Shape({{2, 1}, {2, 6}, {13, 6}}, kBlue);
    k.Shape({{2, 15}, {2, 10}, {13, 10}}, kSky);
  }
}

void DrawQuarterTurn(TSketch& k, bool plus) {
  // Plus draws the arrow with its head on the left, so the label goes right at x = 8; minus puts
  // it left at x = 1, each away from the head.
  DrawCurvedArrow(k, plus);
  k.Text(plus ? 8 : 1, 0, "90", kDark);
}

// Width and height arrows.
void DrawSizeXY(TSketch& k) {
  k.Frame(4, 4, 14, 14, kGrey);
  // A blue width dimension along the top and a red height dimension along the left, each with end
  // ticks at 4 and 14.
  k.Line(4, 1, 14, 1, kBlue), k.Line(4, 0, 4, 2, kBlue), k.Line(14, 0, 14, 2, kBlue);
  k.Line(1, 4, 1, 14, kRed), k.Line(0, 4, 2, 4, kRed), k.Line(0, 14, 2, 14, kRed);
}

// Every picture the screen toolkit names, in the spelling it is named with.
void AddToolkitIcons(TRecipeList& out) {
  // Each entry holds the name the toolkit looks the picture up by, its width and height in pixels,
  // and the callable that draws it. Several entries share a routine through a lambda that fixes
  // its argument.
  const TPictureRecipe recipes[] = {
      // The tool list's buttons: one tool or five tools up and down, and an empty place.
      {"PfeilAuf", 16, 16, [](TSketch& k) { Arrow(k, 0, -1, kBlack, 0.8); }},
      {"PfeilAb", 16, 16, [](TSketch& k) { Arrow(k, 0, 1, kBlack, 0.8); }},
      {"DPfeilAuf", 16, 16, [](TSketch& k) { Arrow(k, 0, -1, kBlack, 0.6, 8, 5), Arrow(k, 0, -1, kBlack, 0.6, 8, 11); }},
      {"DPfeilAb", 16, 16, [](TSketch& k) { Arrow(k, 0, 1, kBlack, 0.6, 8, 5), Arrow(k, 0, 1, kBlack, 0.6, 8, 11); }},
      {"leer", 16, 16, [](TSketch& k) { k.Dashed(2, 2, 13, 13, kGrey); }},
      {"MarkAbLi", 16, 16, [](TSketch& k) { Arrow(k, -1, 1, kNavy); }},
      {"MarkAb", 16, 16, [](TSketch& k) { Arrow(k, 0, 1, kNavy); }},
      {"MarkAbRe", 16, 16, [](TSketch& k) { Arrow(k, 1, 1, kNavy); }},
      {"MarkLinks", 16, 16, [](TSketch& k) { Arrow(k, -1, 0, kNavy); }},
      {"MarkRechts", 16, 16, [](TSketch& k) { Arrow(k, 1, 0, kNavy); }},
      {"MarkHoch", 16, 16, [](TSketch& k) { Arrow(k, 0, -1, kNavy); }},
      {"MarkHochR", 16, 16, [](TSketch& k) { Arrow(k, 1, -1, kNavy); }},
      // The jog panel's move up and left.
      {"MarkHochLi", 16, 16, [](TSketch& k) { Arrow(k, -1, -1, kNavy); }},
      {"MarkStPkt", 16, 16, DrawStartPoint},
      {"MarkSuch", 16, 16, DrawMarkSearch},
      {"MarkF2", 5, 5, [](TSketch& k) { k.Shape({{0, 0}, {5, 0}, {2.5, 5}}, kRed); }},
      {"GrafikZoomP", 16, 16, [](TSketch& k) { DrawZoom(k, '+'); }},
      {"GrafikZoomM", 16, 16, [](TSketch& k) { DrawZoom(k, '-'); }},
      {"GrafikNorm", 16, 16, [](TSketch& k) { DrawZoom(k, 'N'); }},
      {"GrafikNeu", 16, 16, DrawRefresh},
      {"GRAFIKAlles", 16, 16, DrawShowAll},
      {"FRSpur", 16, 16, DrawToolTrack},
      {"Abbruch", 16, 16, DrawCancel},
      {"OK", 16, 16, DrawOk},
      {"DrehenLiOb", 16, 16, [](TSketch& k) { DrawTurning(k, -1, -1); }},
      {"DrehenOben", 16, 16, [](TSketch& k) { DrawTurning(k, 0, -1); }},
      {"DrehenReOb", 16, 16, [](TSketch& k) { DrawTurning(k, 1, -1); }},
      {"DrehenLinks", 16, 16, [](TSketch& k) { DrawTurning(k, -1, 0); }},
      {"DrehenRechts", 16, 16, [](TSketch& k) { DrawTurning(k, 1, 0); }},
      {"DrehenLiUn", 16, 16, [](TSketch& k) { DrawTurning(k, -1, 1); }},
      {"DrehenUnten", 16, 16, [](TSketch& k) { DrawTurning(k, 0, 1); }},
      {"DrehenReUn", 16, 16, [](TSketch& k) { DrawTurning(k, 1, 1); }},
      {"_DrehenWiXY", 32, 16, [](TSketch& k) { DrawAngleAxes(k, "XY"); }},
      {"_DrehenWiYZ", 32, 16, [](TSketch& k) { DrawAngleAxes(k, "YZ"); }},
      {"ProgrammHilfe1", 60, 40, DrawProgramHelp},
      {"ExportBild", 60, 36, DrawExportPicture},
      {"Exporthilfe", 50, 40, DrawExportHelperPicture},
      {"ALLEFUNKT", 16, 16, DrawAllFormats},
      {"AbPosition", 16, 16, DrawStartPosition},
      {"AbStartweg", 16, 16, DrawStartByLength},
      {"WERKZEUGOBJ", 16, 16, DrawToolObject},
      {"Zeichnung", 16, 16, DrawLineDrawing},
      {"Kontrast", 16, 16, DrawContrast},
      {"RenderBild", 160, 200, DrawRenderPicture},
      {"VOLUMENANSICHT", 60, 40, DrawVolumeView},
      {"AUSWAHL", 16, 16, [](TSketch& k) { DrawCheckBox(k, true); }},
      {"NOTAUSW", 16, 16, [](TSketch& k) { DrawCheckBox(k, false); }},
      {"Parameter", 16, 16, DrawSliders},
      {"HILFE_W", 16, 16, DrawHelpBook},
      {"MenueRec", 16, 16, DrawJournal},
      {"_INTERNET", 16, 16, DrawGlobe},
      {"FlaggeDeut", 16, 16, [](TSketch& k) { HorizontalFlag(k, {kBlack, kRed, kGold}); }},
      {"NatDeutsch", 16, 16, [](TSketch& k) { HorizontalFlag(k, {kBlack, kRed, kGold}); }},
      {"NatEnglisch", 16, 16, DrawEnglishFlag},
      {"NatItalien", 16, 16, [](TSketch& k) { VerticalFlag(k, {kGreen, kWhite, kRed}); }},
      {"NatFrankr", 16, 16, [](TSketch& k) { VerticalFlag(k, {0x002395, kWhite, 0xED2939}); }},
      {"NatNetherland", 16, 16, [](TSketch& k) { HorizontalFlag(k, {0xAE1C28, kWhite, 0x21468B}); }},
      {"NatTurkey", 16, 16, DrawTurkishFlag},
      {"_NatRussland", 16, 16, [](TSketch& k) { HorizontalFlag(k, {kWhite, 0x0039A6, 0xD52B1E}); }},
      {"_NatPoland", 16, 16, [](TSketch& k) { HorizontalFlag(k, {kWhite, 0xDC143C}); }},
      {"_NATPORTUGAL", 16, 16, DrawPortugueseFlag},
      {"_NATSPANIEN", 16, 16, [](TSketch& k) { HorizontalFlag(k, {0xAA151B, kGold, kGold, 0xAA151B}); }},
      {"NEUGRAF", 16, 16, DrawNewPage},
      {"_NeuSchild", 16, 16, DrawSignPlate},
      {"SchErzeug", 16, 16, DrawSerialPlates},
      {"AUTOSATZ", 16, 16, DrawPanelText},
      {"SCHRAUSS", 16, 16, DrawOffsetOutline},
      {"Stempel", 16, 16, DrawStamp},
      {"Relief", 16, 16, DrawRelief},
      {"SpeichUnter", 16, 16, DrawSaveAs},
      {"SPEICHE", 16, 16, Floppy},
      {"OEFFNEN", 16, 16, DrawFolder},
      {"KHilfe", 16, 16, [](TSketch& k) { DrawQuestion(k, kBlue, kWhite); }},
      {"KHilfe1", 16, 16, DrawHelpPointer},
      {"HANDVERSCH", 16, 16, DrawMoveCross},
      {"GRAFIKAUSW", 16, 16, DrawZoomWindow},
      {"GrafikHintG", 16, 16, DrawBackground},
      {"UnDo", 16, 16, [](TSketch& k) { DrawCurvedArrow(k, true); }},
      {"ReDo", 16, 16, [](TSketch& k) { DrawCurvedArrow(k, false); }},
      {"EXPORTFR", 16, 16, DrawExport},
      {"Printer16", 16, 16, DrawPrinter},
      {"StepMinus", 16, 16, [](TSketch& k) { DrawStep(k, false); }},
      {"StepPlus", 16, 16, [](TSketch& k) { DrawStep(k, true); }},
      {"_LDAktion", 25, 26, [](TSketch& k) { DrawStatusLamp(k, true); }},
      {"_LDFrei", 25, 26, [](TSketch& k) { DrawStatusLamp(k, false); }},
      {"_LDGLayer3D", 25, 26, [](TSketch& k) { DrawLayerKind(k, true); }},
      {"_LDGLayer2D", 25, 26, [](TSketch& k) { DrawLayerKind(k, false); }},
      {"_LDWLayer", 25, 26, [](TSketch& k) { DrawToolPathLayer(k, true); }},
      {"_LDNotWLayer", 25, 26, [](TSketch& k) { DrawToolPathLayer(k, false); }},
      {"_Holvane", 119, 25, DrawLogo},
      {"ReliefFarben", 48, 64, DrawReliefColours},
      {"_GRAFINVERS", 16, 16, DrawInvert},
      {"_PunkteHoriz", 16, 16, [](TSketch& k) { DrawDotWalk(k, true); }},
      {"_PunkteVertik", 16, 16, [](TSketch& k) { DrawDotWalk(k, false); }},
      {"weiterv", 16, 16, [](TSketch& k) { DrawPageStep(k, true); }},
      {"zurueckv", 16, 16, [](TSketch& k) { DrawPageStep(k, false); }},
      {"EndNavig", 16, 16, DrawFinishFlag},
      {"_SPEZSPITZVERS", 16, 16, DrawTipWidth},
      {"WERKZFWI", 16, 16, DrawToolAngle},
      {"WERKZOFF", 16, 16, DrawRetractHeight},
      {"_BOHRMATRIX", 16, 16, [](TSketch& k) { DrawDotGrid(k, 1.6); }},
      {"_RASTVERFAHREN", 16, 16, DrawRasterMethod},
      {"_DITHERDICHTE", 16, 16, DrawDotDensity},
      {"_DITHERSTREU", 16, 16, DrawDotScatter},
      {"_DIHERHELL", 16, 16, DrawBrightness},
      {"_DITHERVERF", 16, 16, DrawDitherPattern},
      {"ReliefRaster", 16, 16, DrawReliefRaster},
      {"AbmessungXY", 16, 16, DrawSizeXY},
      {"ABLinksUnten", 16, 16, [](TSketch& k) { DrawCorner(k, true); }},
      {"ABRechtsOben", 16, 16, [](TSketch& k) { DrawCorner(k, false); }},
      {"ReliefSkalieren", 50, 40, DrawScaleRelief},
      {"Reduzieren", 16, 16, [](TSketch& k) { DrawCellGrid(k, 5); }},
      {"AuflVerdopp", 16, 16, [](TSketch& k) { DrawCellGrid(k, 3); }},
      {"Stufen", 16, 16, DrawLevels},
      {"TeModZe", 16, 16, [](TSketch& k) { DrawMirror(k, true); }},
      {"TeModMi", 16, 16, [](TSketch& k) { DrawMirror(k, false); }},
      {"SpiegelnZ", 16, 16, DrawMirrorZ},
      {"drehep90", 16, 16, [](TSketch& k) { DrawQuarterTurn(k, true); }},
      {"drehem90", 16, 16, [](TSketch& k) { DrawQuarterTurn(k, false); }},
      {"ReliefGrenzen", 40, 40, DrawReliefLimits},
      {"GrenzeOben", 16, 16, DrawLimitAbove},
      {"RelRandBild", 192, 63, DrawBorderPicture},
      {"STL3DSystems", 16, 16, DrawCutterOverRelief},
      {"RelKorrFilter", 180, 80, DrawCorrectionSection},
  };
  // Appends the whole table, in its order, after whatever the list already holds.
  out.insert(out.end(), std::begin(recipes), std::end(recipes));
}

}  // namespace ui::icons
