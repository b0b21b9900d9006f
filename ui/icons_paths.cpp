// The pictures of the commands for tool paths, cutter offsets, drilling, bridges, machine.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <numbers>
#include <vector>

#include "ui/bitmap_store.hpp"
#include "ui/icon_kit.hpp"

namespace ui::icons {

namespace {

// ---- Small pieces the pictures of this part share ----------------------------------

void Polyline(TSketch& k, std::initializer_list<TDot> pts, uint32_t c) {
  const TDot* prev = nullptr;
  for (const TDot& p : pts) {
    if (prev) k.Line(int(prev->x), int(prev->y), int(p.x), int(p.y), c);
    prev = &p;
  }
}

// Every other pixel of a line: travel moves and removed pieces.
void Dotted(TSketch& k, int x1, int y1, int x2, int y2, uint32_t c) {
  const int n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
  for (int i = 0; i <= n; i += 2) {
    const double t = n == 0 ? 0.0 : double(i) / n;
    k.Dot(int(x1 + (x2 - x1) * t + 0.5), int(y1 + (y2 - y1) * t + 0.5), c);
  }
}

// The mouse pointer with its tip at (x, y).
void Pointer(TSketch& k, double x, double y) {
  k.Shape({{x, y}, {x, y + 9}, {x + 2.2, y + 7}, {x + 3.8, y + 10}, {x + 5.2, y + 9.3}, {x + 3.7, y + 6.4}, {x + 6.5, y + 6.4}},
          kBlack);
  k.Shape({{x + 1, y + 2.4}, {x + 1, y + 6.8}, {x + 2.4, y + 5.5}, {x + 4.2, y + 8.8}, {x + 4.4, y + 8.6}, {x + 2.9, y + 5.4},
           {x + 4.6, y + 5.4}},
          kWhite);
}

// A green tick whose lower corner is near (x, y).
void Tick(TSketch& k, double x, double y) {
  k.Shape({{x - 3, y - 3}, {x - 1.5, y - 4.5}, {x, y - 3}, {x + 4, y - 7}, {x + 5.5, y - 5.5}, {x, y}}, kGreen);
}

// A red cross over the square (x, y)-(x + s, y + s), two pixels thick.
void Cross(TSketch& k, int x, int y, int s) {
  for (int d = 0; d <= 1; ++d) {
    k.Line(x + d, y, x + s, y + s - d, kRed), k.Line(x, y + d, x + s - d, y + s, kRed);
    k.Line(x + s - d, y, x, y + s - d, kRed), k.Line(x + s, y + d, x + d, y + s, kRed);
  }
}

// A hole seen from above: a dark rim round a black bore.
void Hole(TSketch& k, double cx, double cy, double r) {
  k.Disc(cx, cy, r, kDark);
  k.Disc(cx, cy, r - 1, kBlack);
}

// An end mill from the side: a shank and a fluted body with a flat end.
void EndMill(TSketch& k, int x, int top, int bottom) {
  k.Box(x, top, x + 4, top + 4, kGrey);
  k.Line(x, top, x, top + 4, kDark), k.Line(x + 4, top, x + 4, top + 4, kDark);
  k.Box(x, top + 5, x + 4, bottom, kDark);
  for (int y = top + 5; y <= bottom; ++y) k.Dot(x + 1 + (bottom - y) % 3, y, kLightGrey);
}

// A twist drill from the side: shank, gold body with its flutes, pointed tip.
void Drill(TSketch& k, int x, int top, int tip) {
  k.Box(x, top, x + 3, top + 3, kGrey);
  k.Line(x + 3, top, x + 3, top + 3, kDark);
  k.Box(x, top + 4, x + 3, tip - 2, kGold);
  for (int y = top + 4; y <= tip - 2; ++y) k.Dot(x + (y - top) % 4, y, kBrown);
  k.Shape({{x + 0.0, tip - 1.5}, {x + 4.0, tip - 1.5}, {x + 2.0, tip + 1.0}}, kGold);
}

// Block material in section, with the pixels `cut` says are removed left out.
template <typename Cut>
void Block(TSketch& k, int top, Cut cut) {
  for (int y = top; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (!cut(x, y)) k.Dot(x, y, y == top ? kBrown : kBrass);
}

// A member's own drawing lies under its family's part: paths run into the
// cutter, marks meet the contour, and the part stays the same on every member.
template <void (*Part)(TSketch&), void (*Draw)(TSketch&)>
void UnderPart(TSketch& k) {
  Draw(k);
  Part(k);
}

// ---- Tool paths: the cutter seen from above in the lower left corner ------------------

void ToolPathPart(TSketch& k) {
  k.Disc(3, 13, 3, kDark);
  k.Disc(3, 13, 1.9, kOrange);
}
constexpr TIconFamily kToolPathFamily{"tool path", ToolPathPart};

void DrawPathCheck(TSketch& k) {
  Polyline(k, {{3, 12}, {5, 3}, {9, 9}, {13, 1}}, kNavy);
  Polyline(k, {{4, 12}, {6, 3}, {10, 9}, {14, 1}}, kNavy);
  Tick(k, 11, 15);
}

void DrawPathJoin(TSketch& k) {
  k.Box(2, 3, 3, 11, kNavy), k.Box(2, 3, 6, 4, kNavy);
  k.Box(12, 3, 13, 12, kNavy), k.Box(8, 11, 13, 12, kNavy);
  k.Box(7, 3, 11, 4, kRed);
}

// The order of the paths: short travel moves (dotted) from one to the next.
void DrawPathOrder(TSketch& k) {
  k.Box(7, 11, 10, 12, kNavy);
  k.Box(13, 4, 14, 9, kNavy);
  k.Box(2, 1, 8, 2, kNavy);
  Dotted(k, 5, 11, 7, 11, kRed);
  Dotted(k, 10, 11, 13, 9, kRed);
  Dotted(k, 13, 4, 8, 2, kRed);
}

void DrawPathSmooth(TSketch& k) {
  Polyline(k, {{1, 5}, {3, 1}, {5, 5}, {7, 1}, {9, 5}, {11, 1}, {13, 5}, {15, 1}}, kGrey);
  k.Arc(9.5, 16, 6.5, 1.8, 180, 360, kNavy);
  Arrow(k, 0, 1, kBlue, 0.3, 9.5, 6.5);
}

// The path's direction turned: the old direction grey, the new one red.
void DrawPathReverse(TSketch& k) {
  k.Box(2, 7, 15, 8, kNavy);
  Arrow(k, 1, 0, kGrey, 0.45, 10, 3);
  Arrow(k, -1, 0, kRed, 0.45, 8, 12);
}

// The groove the cutter sweeps along its path is as wide as the cutter.
void DrawMillingPath(TSketch& k) {
  k.Box(10, 0, 15, 9, kBlue), k.Box(0, 4, 15, 9, kBlue), k.Box(0, 4, 5, 12, kBlue);
  k.Box(11, 0, 14, 8, kSky), k.Box(1, 5, 14, 8, kSky), k.Box(1, 5, 4, 12, kSky);
  Polyline(k, {{12, 0}, {12, 6}, {3, 6}, {3, 12}}, kNavy);
}

// A path lying twice: the copy goes.
void DrawDoublePath(TSketch& k) {
  Polyline(k, {{4, 11}, {7, 8}, {10, 12}, {15, 7}}, kNavy);
  Polyline(k, {{4, 12}, {7, 9}, {10, 13}, {15, 8}}, kNavy);
  Polyline(k, {{1, 5}, {4, 2}, {7, 6}, {12, 1}}, kGrey);
  Cross(k, 9, 1, 5);
}

void DrawManualJoin(TSketch& k) {
  k.Box(2, 2, 3, 10, kNavy);
  k.Box(12, 2, 13, 12, kNavy);
  Dotted(k, 2, 1, 13, 1, kRed), Dotted(k, 3, 0, 12, 0, kRed);
  Pointer(k, 7, 3);
}

// ---- Cutter offsets: one contour and the paths beside it -----------------------------

void OffsetPart(TSketch& k) { k.Frame(3, 3, 12, 12, kNavy); }
constexpr TIconFamily kOffsetFamily{"cutter offset", OffsetPart};

// The cutter's centre runs one radius away from the contour, round at the corners.
void DrawCutterCompensation(TSketch& k) {
  k.Line(3, 1, 12, 1, kRed), k.Line(3, 14, 12, 14, kRed);
  k.Line(1, 3, 1, 12, kRed), k.Line(14, 3, 14, 12, kRed);
  k.Arc(3.5, 3.5, 2, 1, 180, 270, kRed), k.Arc(12.5, 3.5, 2, 1, 270, 360, kRed);
  k.Arc(3.5, 12.5, 2, 1, 90, 180, kRed), k.Arc(12.5, 12.5, 2, 1, 0, 90, kRed);
  k.Disc(14.5, 8, 2.5, kDark);
  k.Disc(14.5, 8, 1.5, kOrange);
}

void DrawParallelClearing(TSketch& k) {
  k.Frame(5, 5, 10, 10, kRed);
  k.Frame(7, 7, 8, 8, kRed);
  k.Line(8, 9, 8, 10, kRed);
}

void DrawParallelLine(TSketch& k) {
  k.Box(3, 0, 12, 1, kRed);
  k.Line(5, 6, 10, 6, kRed);
}

// The inner counterpart of the outer outline of letters.
void DrawInnerOutline(TSketch& k) {
  k.Box(4, 4, 11, 11, kSky);
  k.Dashed(5, 5, 10, 10, kRed);
}

void DrawClearInside(TSketch& k) {
  for (int y = 4; y <= 11; ++y)
    for (int x = 4; x <= 11; ++x)
      if ((x + y) % 3 == 0) k.Dot(x, y, kRed);
}

void DrawClearOutside(TSketch& k) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if ((x < 3 || x > 12 || y < 3 || y > 12) && (x + y) % 3 == 0) k.Dot(x, y, kRed);
  k.Box(4, 4, 11, 11, kSky);
}

// ---- Holding tabs: a cut contour with the tab that keeps the part in the sheet ---------

void HoldingTabPart(TSketch& k) {
  k.Frame(0, 0, 9, 9, kNavy);
  k.Frame(1, 1, 8, 8, kNavy);
  k.Box(7, 3, 10, 5, kOrange);
}
constexpr TIconFamily kHoldingTabFamily{"holding tab", HoldingTabPart};

void DrawHoldingTab(TSketch& k) {
  k.Box(2, 2, 7, 7, kSky);
  k.Box(11, 0, 15, 15, kBrass), k.Box(0, 11, 15, 15, kBrass);
}

void DrawTabObject(TSketch& k) {
  k.Box(2, 2, 7, 7, kSky);
  Pointer(k, 10, 6);
}

void DrawTabAdd(TSketch& k) {
  k.Box(12, 9, 13, 15, kGreen);
  k.Box(9, 11, 15, 12, kGreen);
}

void DrawTabDelete(TSketch& k) { Cross(k, 10, 10, 5); }

// The tabs' settings: their width and their spacing.
void DrawTabSizes(TSketch& k) {
  k.Line(13, 3, 13, 5, kRed);
  k.Line(12, 2, 14, 2, kRed), k.Line(12, 6, 14, 6, kRed);
  k.Line(7, 12, 10, 12, kRed);
  k.Line(6, 11, 6, 13, kRed), k.Line(11, 11, 11, 13, kRed);
}

void DrawTabsDone(TSketch& k) { Tick(k, 11, 15); }

// The graphic's context menu with the entry chosen in `entry`'s colour.
void ContextMenu(TSketch& k, uint32_t entry) {
  k.Box(10, 7, 15, 15, kWhite);
  k.Frame(10, 7, 15, 15, kDark);
  k.Line(11, 9, 14, 9, kGrey), k.Line(11, 13, 14, 13, kGrey);
  k.Line(11, 11, 14, 11, entry);
}

void DrawMenuTab(TSketch& k) {
  ContextMenu(k, kOrange);
  k.Box(4, 2, 5, 7, kGreen), k.Box(2, 4, 7, 5, kGreen);
}

void DrawMenuClearTabs(TSketch& k) {
  ContextMenu(k, kRed);
  Cross(k, 2, 2, 5);
}

// ---- Drilling: a twist drill at the left edge ------------------------------------------

void DrillPart(TSketch& k) { Drill(k, 1, 0, 10); }
constexpr TIconFamily kDrillFamily{"drilling", DrillPart};

void DrawDrillHole(TSketch& k) {
  k.Line(5, 10, 15, 10, kRed), k.Line(10, 4, 10, 15, kRed);
  Hole(k, 10.5, 10.5, 4.2);
  k.Dot(10, 10, kRed);
}

void DrawEdgeHoles(TSketch& k) {
  k.Box(6, 3, 15, 15, kBrass);
  k.Frame(6, 3, 15, 15, kBrown);
  for (double cx : {8.5, 13.5})
    for (double cy : {5.5, 13.5}) k.Disc(cx, cy, 1.6, kBlack);
}

void DrawEditHole(TSketch& k) {
  Hole(k, 11, 4, 3.5);
  Pencil(k);
}

// A drilling cycle: the bore is deepened step by step.
void DrawDrillCycle(TSketch& k) {
  Block(k, 4, [](int x, int y) { return x >= 8 && x <= 11 && y <= 13; });
  for (int y : {7, 10, 13}) k.Line(8, y, 11, y, kRed);
  Arrow(k, 0, 1, kRed, 0.35, 14, 9);
}

void DrawMultiHeadDrill(TSketch& k) {
  Drill(k, 6, 0, 10), Drill(k, 11, 0, 10);
  Block(k, 13, [](int x, int) { return x % 5 == 2 || x % 5 == 3; });
}

void DrawHolesOnLine(TSketch& k) {
  k.Line(5, 15, 15, 3, kNavy);
  Hole(k, 7.5, 12.5, 2.4), Hole(k, 12.5, 6.5, 2.4);
}


// ---- The tool dialog's fields: a cutter in section, the value marked in red ---------------

// A V cutter from the side: shank, cone and a flat tip from x 6 to 9.
void Cutter(TSketch& k) {
  k.Box(5, 0, 10, 4, kGrey);
  k.Line(5, 0, 5, 4, kDark), k.Line(10, 0, 10, 4, kDark);
  k.Shape({{4.5, 5}, {11.5, 5}, {10, 12.5}, {6, 12.5}}, kDark);
  k.Line(6, 12, 9, 12, kLightGrey);
}

// A straight arrow along an axis, its head at (x2, y2).
void LineArrow(TSketch& k, int x1, int y1, int x2, int y2, uint32_t c) {
  k.Line(x1, y1, x2, y2, c);
  const int dx = x2 > x1 ? -1 : (x2 < x1 ? 1 : 0), dy = y2 > y1 ? -1 : (y2 < y1 ? 1 : 0);
  for (int i = 1; i <= 2; ++i) {
    k.Line(x2 + dx * i - dy * i, y2 + dy * i - dx * i, x2 + dx * i + dy * i, y2 + dy * i + dx * i, c);
  }
}

void Dimension(TSketch& k, int x1, int x2, int y) {
  k.Line(x1, y, x2, y, kRed);
  k.Line(x1, y - 1, x1, y + 1, kRed), k.Line(x2, y - 1, x2, y + 1, kRed);
}

void DrawCuttingRadius(TSketch& k) {
  Cutter(k);
  k.Line(8, 0, 8, 15, kBlue);
  Dimension(k, 8, 12, 14);
  k.Line(12, 6, 12, 13, kRed);
}

void DrawTipRadius(TSketch& k) {
  Cutter(k);
  k.Line(8, 0, 8, 15, kBlue);
  Dimension(k, 8, 10, 14);
}

void DrawCornerRadius(TSketch& k) {
  k.Box(5, 0, 10, 4, kGrey);
  k.Shape({{4.5, 5}, {11.5, 5}, {11.5, 9}, {8, 12.5}, {4.5, 9}}, kDark);
  k.Arc(8, 9, 4, 1.2, 0, 90, kRed);
  k.Line(8, 9, 11, 12, kRed);
}

void DrawToolName(TSketch& k) {
  k.Shape({{1, 4}, {12, 4}, {15, 8}, {12, 12}, {1, 12}}, kPaper);
  k.Line(1, 4, 12, 4, kDark), k.Line(1, 12, 12, 12, kDark), k.Line(1, 4, 1, 12, kDark);
  k.Line(12, 4, 15, 8, kDark), k.Line(15, 8, 12, 12, kDark);
  k.Line(3, 7, 10, 7, kNavy), k.Line(3, 9, 8, 9, kNavy);
  k.Disc(12.5, 8, 0.9, kDark);
}

void DrawFeedXY(TSketch& k) {
  Cutter(k);
  LineArrow(k, 1, 14, 15, 14, kGreen);
}

void DrawFeedZ(TSketch& k) {
  Cutter(k);
  LineArrow(k, 13, 1, 13, 14, kGreen);
}

void DrawSpindleSpeed(TSketch& k) {
  Cutter(k);
  k.Arc(7.5, 3, 6, 1.2, 200, 340, kGreen);
  k.Shape({{13, 0}, {15, 4}, {11, 4}}, kGreen);
}

// Tool life: an hourglass beside the cutter.
void DrawToolLife(TSketch& k) {
  k.Box(1, 0, 5, 4, kGrey), k.Shape({{0.5, 5}, {5.5, 5}, {4.5, 13}, {1.5, 13}}, kDark);
  k.Line(8, 1, 15, 1, kBrown), k.Line(8, 14, 15, 14, kBrown);
  k.Shape({{9, 2}, {14, 2}, {11.5, 7.5}}, kSky), k.Shape({{11.5, 7.5}, {14, 13}, {9, 13}}, kGold);
  k.Line(9, 2, 14, 13, kDark), k.Line(14, 2, 9, 13, kDark);
}

// The tool changer place: a carousel with one place marked.
void DrawChangerPlace(TSketch& k) {
  k.Ring(8, 8, 4.5, 7, kGrey);
  for (int i = 0; i < 8; ++i) {
    const double a = i * 3.14159265 / 4;
    k.Disc(8 + 5.7 * std::cos(a), 8 + 5.7 * std::sin(a), 1.1, i == 0 ? kRed : kDark);
  }
  k.Disc(8, 8, 2, kBlue);
}

void DrawToolColour(TSketch& k) {
  const uint32_t colours[] = {kRed, kGreen, kBlue, kGold};
  for (int i = 0; i < 4; ++i) k.Box(1 + 8 * (i % 2), 1 + 8 * (i / 2), 6 + 8 * (i % 2), 6 + 8 * (i / 2), colours[i]);
  k.Frame(0, 0, 15, 15, kDark);
}

// Step depths: the cut taken down in passes.
void DrawStepDepth(TSketch& k) {
  k.Box(0, 6, 15, 15, kBrown);
  k.Box(5, 6, 10, 14, kSky);
  for (int y : {8, 11, 14}) k.Line(3, y, 12, y, kRed);
  LineArrow(k, 14, 0, 14, 5, kRed);
}

// The second value of the step set: the width of each pass.
void DrawStepWidth(TSketch& k) {
  k.Box(0, 6, 15, 15, kBrown);
  k.Box(2, 6, 13, 9, kSky), k.Box(4, 10, 11, 12, kSky);
  Dimension(k, 2, 13, 3);
}

// The overlap of the passes: two cuts that share a band.
void DrawStepOverlap(TSketch& k) {
  k.Ring(5.5, 8, 3, 4.5, kBlue);
  k.Ring(10.5, 8, 3, 4.5, kRed);
  k.Box(7, 4, 9, 12, kPurple);
}

// The entry angle of the chip: a ramp into the material with its angle.
void DrawEntryAngle(TSketch& k) {
  k.Box(0, 9, 15, 15, kBrown);
  k.Line(0, 9, 15, 9, kDark);
  k.Line(1, 9, 14, 14, kRed);
  k.Arc(1, 9, 7, 1.2, 0, 21, kBlue);
}

// The templates: a grid of four cutters to choose from.
void DrawToolTemplates(TSketch& k) {
  for (int x : {0, 8})
    for (int y : {0, 8}) {
      k.Frame(x, y, x + 7, y + 7, kNavy);
      k.Box(x + 3, y + 1, x + 4, y + 3, kGrey);
      if (x == y) k.Shape({{x + 1.5, y + 4.0}, {x + 6.5, y + 4.0}, {x + 4.0, y + 7.0}}, kDark);
      else k.Box(x + 2, y + 4, x + 5, y + 6, kDark);
    }
}

// ---- Tools: an end mill at the left edge ------------------------------------------------

void ToolPart(TSketch& k) { EndMill(k, 0, 0, 11); }
constexpr TIconFamily kToolFamily{"tool", ToolPart};

void DrawToolTable(TSketch& k) {
  k.Box(6, 1, 15, 14, kWhite);
  k.Frame(6, 1, 15, 14, kDark);
  k.Box(7, 2, 14, 4, kBlue);
  for (int y = 6; y <= 12; y += 2) k.Line(7, y, 14, y, kGrey);
  k.Line(9, 5, 9, 13, kGrey);
}

void DrawToolAdjust(TSketch& k) {
  k.Line(0, 14, 4, 14, kRed), k.Line(0, 13, 0, 15, kRed), k.Line(4, 13, 4, 15, kRed);
  for (int i = 0; i < 3; ++i) {
    const int y = 3 + 5 * i, x = 9 + 3 * ((i + 1) % 3) - 2;
    k.Line(7, y, 15, y, kDark);
    k.Box(x - 1, y - 2, x + 1, y + 2, kBlue);
  }
}

void DrawToolLoad(TSketch& k) {
  k.Box(6, 8, 9, 9, kOrange);
  k.Box(6, 9, 14, 15, kOrange);
  k.Shape({{8, 11}, {16, 11}, {14.5, 16}, {6, 16}}, kYellow);
  Arrow(k, -1, -1, kGreen, 0.45, 11, 4);
}

void DrawToolSave(TSketch& k) {
  k.Box(6, 4, 15, 15, kNavy);
  k.Box(8, 4, 13, 8, kWhite);
  k.Box(12, 5, 12, 7, kNavy);
  k.Box(8, 11, 13, 15, kFace);
}

void DrawToolChanger(TSketch& k) {
  k.Disc(11, 9, 5, kDark);
  k.Disc(11, 9, 4, kGrey);
  const TDot pockets[] = {{11, 6}, {14, 9}, {11, 12}, {8, 9}};
  for (const TDot& p : pockets) k.Disc(p.x, p.y, 1.3, kBlack);
  k.Disc(11, 6, 1.3, kOrange);
}

void DrawToolSetUp(TSketch& k) {
  k.Shape(Turned({{-6, -1.2}, {2, -1.2}, {2, 1.2}, {-6, 1.2}}, 1, -1, 1, 10, 10), kDark);
  k.Shape(Turned({{1.5, -3}, {5, -3.5}, {7.5, -2}, {7.5, -0.9}, {4.5, -0.9}, {4.5, 0.9}, {7.5, 0.9}, {7.5, 2}, {5, 3.5},
                  {1.5, 3}},
                 1, -1, 1, 10, 10),
          kDark);
}

// ---- Single pictures: lines, depths, clearing, machine ------------------------------------

// A line drawn wide around its centre line, with the width between arrows.
void DrawStrokeWidth(TSketch& k) {
  k.Box(0, 5, 10, 9, kNavy);
  Dotted(k, 0, 7, 10, 7, kWhite);
  k.Line(11, 5, 15, 5, kRed), k.Line(11, 9, 15, 9, kRed);
  k.Shape({{11.5, 0}, {15.5, 0}, {13.5, 4.5}}, kRed);
  k.Shape({{11.5, 15}, {15.5, 15}, {13.5, 10.5}}, kRed);
}

void DrawShortenLine(TSketch& k) {
  Dotted(k, 0, 6, 3, 6, kGrey), Dotted(k, 12, 6, 15, 6, kGrey);
  k.Box(4, 5, 11, 7, kNavy);
  k.Line(4, 2, 4, 10, kRed), k.Line(11, 2, 11, 10, kRed);
  Arrow(k, 1, 0, kRed, 0.35, 3, 13), Arrow(k, -1, 0, kRed, 0.35, 12, 13);
}

void DrawPlunge(TSketch& k) {
  Block(k, 10, [](int x, int y) { return x >= 5 && x <= 9 && y <= 12; });
  EndMill(k, 5, 0, 12);
  Arrow(k, 0, 1, kRed, 0.45, 12.5, 4.5);
}

// A pocket cut in passes, each pass one depth step deeper.
void DrawCutDepths(TSketch& k) {
  Block(k, 2, [](int x, int y) {
    return (y <= 5 && x >= 3 && x <= 12) || (y <= 8 && x >= 5 && x <= 10) || (y <= 11 && x >= 6 && x <= 9);
  });
  k.Line(3, 5, 12, 5, kRed), k.Line(5, 8, 10, 8, kRed), k.Line(6, 11, 9, 11, kRed);
}

void DrawClearRectangle(TSketch& k) {
  k.Box(0, 2, 15, 13, kSky);
  k.Frame(0, 2, 15, 13, kNavy);
  for (int y = 4; y <= 11; y += 2) k.Line(2, y, 13, y, kRed);
  for (int y = 4; y < 11; y += 2) k.Dot(y % 4 == 0 ? 13 : 2, y + 1, kRed);
}

// The inside of a contour cut through: the plate with its opening.
void DrawInnerCutOut(TSketch& k) {
  k.Shape({{0, 1}, {16, 1}, {16, 15}, {0, 15}, {0, 1}, {4, 4}, {4, 12}, {12, 12}, {12, 4}, {4, 4}}, kBrass);
  k.Frame(0, 1, 15, 14, kDark);
  k.Box(4, 4, 11, 11, kBlack);
  k.Frame(3, 3, 12, 12, kRed);
}

// Letters cut through the plate in depth.
void DrawTextCutOut(TSketch& k) {
  k.Box(0, 1, 15, 14, kBrass);
  k.Frame(0, 1, 15, 14, kDark);
  k.Text(2, 3, "A", kBlack, 2, 2);
  Arrow(k, 0, 1, kRed, 0.4, 12, 7.5);
}

// The approach: from the start point along an arc onto the contour.
void DrawApproach(TSketch& k) {
  k.Box(0, 12, 15, 13, kNavy);
  k.Arc(10, 4, 8, 1.6, 90, 180, kRed);
  k.Shape({{9, 8.5}, {13.5, 11}, {9, 13.5}}, kRed);
  k.Disc(2.5, 3, 2, kGreen);
}

void DrawStartOnContour(TSketch& k) {
  k.Ring(8, 9, 4.5, 6, kNavy);
  k.Shape({{12, 1}, {16, 5}, {11, 5}}, kRed);
  k.Disc(8, 3, 2.5, kDark);
  k.Disc(8, 3, 1.6, kGreen);
}

// A path whose depth changes evenly from its start to its end.
void DrawLinearRamp(TSketch& k) {
  k.Shape({{0, 15}, {16, 15}, {16, 5}}, kGrey);
  k.Line(0, 15, 15, 15, kDark);
  Polyline(k, {{0, 13}, {12, 6}}, kRed), Polyline(k, {{0, 14}, {12, 7}}, kRed);
  k.Shape({{10, 3}, {15.5, 3}, {15, 8.5}}, kRed);
}

void DrawClamp(TSketch& k, int x, int dir) {
  k.Box(std::min(x, x + 6 * dir), 5, std::max(x, x + 6 * dir), 6, kDark);
  k.Box(std::min(x, x + dir), 7, std::max(x, x + dir), 12, kGrey);
  k.Line(x + 3 * dir, 1, x + 3 * dir, 12, kDark);
  k.Box(std::min(x + 2 * dir, x + 4 * dir), 3, std::max(x + 2 * dir, x + 4 * dir), 4, kGrey);
}

void DrawFixtures(TSketch& k) {
  k.Box(0, 13, 15, 15, kDark);
  k.Box(3, 9, 12, 12, kBrass);
  k.Line(3, 9, 12, 9, kBrown);
  DrawClamp(k, 0, 1), DrawClamp(k, 15, -1);
}

// The probe touches the surface at points before the engraving follows it.
void DrawProbeSurface(TSketch& k) {
  k.Shape({{0, 16}, {0, 12}, {4, 10.5}, {8, 12.5}, {12, 11}, {16, 12.5}, {16, 16}}, kBrass);
  k.Box(6, 0, 9, 4, kDark);
  k.Box(7, 5, 8, 7, kGrey);
  k.Disc(7.5, 9, 1.8, kRed);
  k.Dot(1, 11, kGreen), k.Dot(4, 9, kGreen), k.Dot(12, 9, kGreen), k.Dot(15, 10, kGreen);
}

void DrawPreview(TSketch& k) {
  k.Box(0, 1, 15, 11, kDark);
  k.Box(1, 2, 14, 10, kWhite);
  Polyline(k, {{2, 9}, {5, 4}, {8, 8}, {11, 3}, {13, 6}}, kRed);
  k.Box(6, 12, 9, 13, kDark);
  k.Box(3, 14, 12, 14, kDark);
}

// Clearing a relief row by row, and parallel to its outline.
void DrawRowsOverRelief(TSketch& k) {
  Hill(k, 0, 16, 15, 13, kGrey);
  for (int y : {5, 8, 11, 14})
    for (int x = 0; x < 16; ++x)
      if (k.At(x, y) == kGrey) k.Dot(x, y, kRed);
}

void DrawRingsOverRelief(TSketch& k) {
  k.Disc(8, 8, 7.5, kGrey);
  k.Ring(8, 8, 1.5, 2.5, kRed);
  k.Ring(8, 8, 4, 5, kRed);
  k.Ring(8, 8, 6.5, 7.5, kRed);
}

// The V tip cutting to a set depth.
void DrawDepthCut(TSketch& k) {
  Block(k, 6, [](int x, int y) { return std::abs(2 * x - 15) < 2 * (14 - y) - 5 && x < 12; });
  k.Line(14, 6, 14, 13, kRed);
  k.Line(13, 6, 15, 6, kRed), k.Line(12, 13, 15, 13, kRed);
  Engraver(k, 0, 5);
}

// A finishing pass run backwards along the roughed edge.
void DrawReverseFinish(TSketch& k) {
  k.Shape({{0, 16}, {0, 11}, {2, 9}, {4, 11}, {6, 9}, {8, 11}, {10, 9}, {12, 11}, {14, 9}, {16, 11}, {16, 16}}, kGrey);
  k.Box(0, 6, 15, 7, kBlue);
  Arrow(k, -1, 0, kRed, 0.5, 8, 2.5);
}

// The path moved to the right of its direction of travel.
void DrawOffsetRight(TSketch& k) {
  k.Box(0, 3, 11, 4, kNavy);
  k.Shape({{11, 0.5}, {15.5, 4}, {11, 7.5}}, kNavy);
  k.Box(0, 11, 13, 12, kRed);
  Arrow(k, 0, 1, kBlue, 0.3, 5, 8);
}

// A workpiece in the chuck of the rotary axis.
void DrawRotaryAxis(TSketch& k) {
  k.Box(0, 2, 3, 13, kDark);
  k.Box(4, 5, 14, 10, kBrass);
  k.Line(4, 5, 14, 5, kYellow), k.Line(4, 10, 14, 10, kBrown);
  k.Arc(9, 7.5, 6.5, 1.4, 200, 330, kRed);
  k.Shape({{12.5, 0}, {16, 3.5}, {11, 4}}, kRed);
}

// A machine of five axes: the spindle head tilts (B) over a table that turns (C).
void DrawFiveAxes(TSketch& k) {
  std::vector<TDot> table;
  for (int i = 0; i < 24; ++i) {
    const double a = i * std::numbers::pi / 12;
    table.push_back({8 + 6.5 * std::cos(a), 12.5 + 2.6 * std::sin(a)});
  }
  k.Shape(table, kBrown);
  for (TDot& p : table) p.y -= 1;
  k.Shape(table, kBrass);
  k.Shape({{14.5, 13}, {16.5, 9.5}, {12.5, 9.5}}, kRed);
  k.Arc(10, 3, 5, 1.3, -70, 40, kRed);
  k.Shape(Turned({{2, -0.8}, {6, -0.8}, {6, 0.8}, {2, 0.8}}, -1, 2, 1, 10, 3), kGrey);
  k.Shape(Turned({{-4, -2.4}, {2, -2.4}, {2, 2.4}, {-4, 2.4}}, -1, 2, 1, 10, 3), kDark);
}

// The relief milling looked over for faults.
void DrawReliefCheck(TSketch& k) {
  Hill(k, 0, 16, 15, 10, kGrey);
  k.Line(0, 15, 15, 15, kBlack);
  k.Disc(6, 5.5, 3.6, kSky);
  k.Ring(6, 5.5, 3.2, 4.6, kDark);
  k.Shape({{8.5, 9.5}, {10, 8}, {13.5, 11.5}, {12, 13}}, kDark);
}

void DrawLaser(TSketch& k) {
  k.Box(4, 0, 11, 4, kDark);
  k.Shape({{5.5, 5}, {10.5, 5}, {8.5, 8}, {7.5, 8}}, kGrey);
  k.Box(7, 8, 8, 12, kRed);
  k.Box(0, 14, 15, 15, kGrey);
  k.Line(4, 13, 11, 13, kGold), k.Line(5, 10, 6, 12, kGold), k.Line(10, 10, 9, 12, kGold);
}

// ---- The element listing's tool bar and the tool sort keys ------------------------------

// Three listing lines, the current one marked in the colour.
void ListingLines(TSketch& k, int marked) {
  for (int row = 0; row < 3; ++row) {
    const int y = 2 + 5 * row;
    if (row == marked) k.Box(0, y - 1, 8, y + 1, kSky);
    k.Line(1, y, 7, y, kDark);
  }
}
void DrawListingNextLine(TSketch& k) {
  ListingLines(k, 1);
  Arrow(k, 0, 1, kGreen, 0.6, 12, 8);
}
void DrawListingPreviousLine(TSketch& k) {
  ListingLines(k, 1);
  Arrow(k, 0, -1, kBlue, 0.6, 12, 8);
}
void DrawListingNextPage(TSketch& k) {
  ListingLines(k, 2);
  Arrow(k, 0, 1, kGreen, 0.45, 12, 5);
  Arrow(k, 0, 1, kGreen, 0.45, 12, 11);
}
void DrawListingToEnd(TSketch& k) {
  ListingLines(k, 2);
  Arrow(k, 0, 1, kGreen, 0.5, 12, 7);
  k.Box(9, 13, 15, 14, kDark);
}
// Forward to the next move: the arrow ends on a contour start.
void DrawListingToMove(TSketch& k) {
  k.Line(1, 3, 8, 3, kDark), k.Line(8, 3, 8, 9, kDark);
  Arrow(k, 0, 1, kGreen, 0.45, 4, 8);
  k.Disc(12, 12, 2.6, kRed);
  k.Line(12, 12, 15, 15, kRed);
}
void DrawListingEditPoint(TSketch& k) {
  k.Line(0, 14, 6, 9, kDark), k.Line(6, 9, 10, 13, kDark);
  k.Frame(4, 7, 8, 11, kRed);
  k.Shape({{9, 6}, {13, 2}, {15, 4}, {11, 8}}, kOrange);
  k.Shape({{9, 6}, {11, 8}, {8, 9}}, kBrown);
}

// The job progress window's rows: share done, millimetres done, the sum,
// time elapsed and time still needed.
void DrawPercent(TSketch& k) {
  k.Ring(4.5, 4.5, 1.2, 2.8, kNavy);
  k.Ring(11.5, 11.5, 1.2, 2.8, kNavy);
  k.Shape({{12, 1}, {14.5, 1}, {4, 15}, {1.5, 15}}, kNavy);
}
void DrawMillimetres(TSketch& k) {
  k.Box(0, 5, 15, 11, kYellow);
  k.Frame(0, 5, 15, 11, kDark);
  for (int x = 2; x <= 14; x += 2) k.Line(x, 6, x, x % 4 == 2 ? 9 : 7, kDark);
}
void DrawSum(TSketch& k) {
  k.Shape({{2, 1}, {14, 1}, {14, 4}, {12, 4}, {12, 3}, {6, 3}, {10, 8}, {6, 13}, {12, 13}, {12, 12}, {14, 12},
           {14, 15}, {2, 15}, {2, 14}, {7, 8}, {2, 2}},
          kDarkRed);
}
// The tool-length probe: a tool above the probe's plate and its stem.
void DrawToolLengthProbe(TSketch& k) {
  const int w = k.Width(), h = k.Height();
  k.Box(w / 2 - 10, 4, w / 2 + 10, h / 2 - 20, kGrey);
  k.Shape({{w / 2.0 - 10, h / 2.0 - 20}, {w / 2.0 + 10, h / 2.0 - 20}, {w / 2.0, h / 2.0 + 4}}, kBrass);
  k.Box(w / 2 - 22, h - 70, w / 2 + 22, h - 62, kRed);
  k.Box(w / 2 - 8, h - 62, w / 2 + 8, h - 12, kDark);
  k.Box(4, h - 12, w - 5, h - 5, kBrown);
  for (int y = h / 2 + 10; y < h - 74; y += 8) k.Line(w / 2, y, w / 2, y + 3, kNavy);
}
// Restart at a mark: a path whose first part is done, a flag at the start.
void DrawRestartMark(TSketch& k) {
  k.Line(1, 13, 7, 13, kGrey), k.Line(7, 13, 7, 7, kGrey);
  k.Line(7, 7, 14, 7, kNavy), k.Line(14, 7, 14, 14, kNavy);
  k.Line(7, 1, 7, 7, kDark);
  k.Shape({{7.5, 1}, {13, 2.5}, {7.5, 4}}, kRed);
}
void DrawTimeElapsed(TSketch& k) {
  k.Disc(8, 8, 7.5, kWhite);
  k.Arc(8, 8, 3.5, 7, -90, 60, kLime);
  k.Ring(8, 8, 6.5, 7.5, kDark);
  k.Line(8, 8, 8, 3, kBlack), k.Line(8, 8, 11, 10, kBlack);
}
void DrawTimeNeeded(TSketch& k) {
  k.Shape({{3, 1}, {13, 1}, {9, 8}, {13, 15}, {3, 15}, {7, 8}}, kDark);
  k.Shape({{4.5, 2}, {11.5, 2}, {8, 7.5}}, kSky);
  k.Shape({{4.5, 14}, {11.5, 14}, {8, 8.5}}, kSky);
  k.Shape({{6, 3.5}, {10, 3.5}, {8, 6.5}}, kGold);
  k.Shape({{5.5, 14}, {10.5, 14}, {8, 11}}, kGold);
  k.Box(2, 0, 13, 1, kBrown), k.Box(2, 14, 13, 15, kBrown);
}

// ---- Probing on the LANG MCG machine ------------------------------------------------
// The status lamps of the transfer window, the probe, and the edge probing
// cycles: a part (grey) with the probe ball (red) at its contacts.
void DrawLamp(TSketch& k, uint32_t c) {
  k.Disc(12.5, 12.5, 10.5, kDark);
  k.Disc(12.5, 12.5, 9, c);
  k.Disc(9.5, 9.5, 2.5, kWhite);
}
void DrawLampOn(TSketch& k) { DrawLamp(k, kLime); }
void DrawLampOff(TSketch& k) { DrawLamp(k, kDarkRed); }
void ProbeStylus(TSketch& k, int x, int tipY, int r) {
  k.Box(x - 1, 0, x + 1, tipY - r, kGrey);
  k.Disc(x + 0.5, tipY + 0.5, r, kRed);
}
void DrawProbeMenuPicture(TSketch& k) {
  k.Box(60, 0, 160, 14, kDark);            // the spindle
  k.Box(100, 14, 120, 30, kBrass);         // the probe's body
  ProbeStylus(k, 110, 44, 4);
  k.Box(0, 48, 220, 59, kGrey);            // the part's top face
  k.Line(0, 48, 220, 48, kBlack);
  for (int x : {30, 190}) Arrow(k, x < 110 ? -1 : 1, 0, kBlue, 1.5, x, 24);
}
void DrawRectangleCycle(TSketch& k, bool special) {
  k.Box(25, 20, 75, 60, kGrey);
  k.Frame(25, 20, 75, 60, kBlack);
  const int contacts[][2] = {{21, 40}, {79, 40}, {50, 16}, {50, 64}};
  for (int i = 0; i < (special ? 3 : 4); ++i) k.Disc(contacts[i][0] + 0.5, contacts[i][1] + 0.5, 3, kRed);
  k.Line(30, 40, 70, 40, kNavy), k.Line(50, 25, 50, 55, kNavy);
  if (special) k.Line(60, 20, 60, 34, kOrange), k.Line(50, 34, 60, 34, kOrange);
}
void DrawCircleCycle(TSketch& k, bool inner) {
  if (inner) {
    k.Box(15, 8, 85, 72, kGrey);
    k.Disc(50, 40, 24, ui::kIconSilver);
  } else {
    k.Disc(50, 40, 24, kGrey);
  }
  k.Ring(50, 40, 23.5, 24.5, kBlack);
  const double r = inner ? 20.5 : 27.5;
  for (double a : {30.0, 150.0, 270.0}) {
    const double t = a * 3.14159265358979 / 180;
    k.Disc(50 + r * std::cos(t), 40 - r * std::sin(t), 3, kRed);
  }
  k.Line(45, 40, 55, 40, kNavy), k.Line(50, 35, 50, 45, kNavy);
}
// Probe-then-engrave: the probe touches an uneven face at a row of points
// (left), and the engraver follows the measured face at constant depth (right).
void DrawProbeEngravePicture(TSketch& k) {
  auto surface = [](double x) { return 70.0 - 14.0 * std::sin((x - 10.0) * 3.14159265358979 / 120.0); };
  std::vector<TDot> face = {{0, 100}};
  for (int x = 0; x <= 140; x += 4) face.push_back({double(x), surface(x)});
  face.push_back({140, 100});
  k.Shape(face, kGrey);
  for (int x = 0; x < 140; x += 4) k.Line(x, int(surface(x)), x + 4, int(surface(x + 4)), kBlack);
  for (int x = 8; x <= 64; x += 14) k.Disc(x + 0.5, surface(x) + 0.5, 2.5, kGreen);
  k.Box(26, 0, 48, 10, kDark);                   // the spindle with the probe
  k.Box(32, 11, 42, 24, kBrass);
  ProbeStylus(k, 37, int(surface(36)) - 4, 3);
  k.Box(96, 0, 118, 10, kDark);                  // the spindle with the engraver
  // Its tip in the engraved line.
  const double tip = surface(107) + 5;
  k.Shape({{102, 11}, {112, 11}, {112, tip - 12}, {107.5, tip}, {102, tip - 12}}, kDark);
  k.Shape({{104, 11}, {110, 11}, {110, tip - 13}, {107.5, tip - 5}, {104, tip - 13}}, kWhite);
  for (int x = 78; x < 136; ++x) k.Dot(x, int(surface(x)) + 4, kRed), k.Dot(x, int(surface(x)) + 5, kRed);
  Arrow(k, 1, 0, kBlue, 1.5, 70, 88);
}
// The probe's set-up: the reference point on the part, the probe length
// from the spindle's face to the tip, and the window of probe travel.
void DrawProbeSetUpPicture(TSketch& k) {
  k.Box(0, 62, 188, 79, kGrey);
  k.Line(0, 62, 188, 62, kBlack);
  k.Line(12, 50, 12, 74, kNavy), k.Line(0, 62, 24, 62, kNavy);  // the reference point
  k.Disc(12.5, 62.5, 3, kRed);
  k.Box(60, 0, 120, 8, kDark);                   // the spindle
  k.Box(84, 9, 96, 22, kBrass);                  // the probe's body
  ProbeStylus(k, 90, 44, 4);
  k.Line(128, 9, 128, 48, kBlue);                // probe length
  k.Line(124, 9, 132, 9, kBlue), k.Line(124, 48, 132, 48, kBlue);
  Arrow(k, 0, -1, kBlue, 0.6, 128, 14), Arrow(k, 0, 1, kBlue, 0.6, 128, 43);
  k.Box(150, 52, 170, 58, kOrange);              // the travel window above the face
  k.Frame(150, 52, 170, 58, kBlack);
  k.Line(160, 40, 160, 51, kOrange);
  Arrow(k, 0, 1, kOrange, 0.6, 160, 46);
}
// A vice on the machine table holding a workpiece, its zero point marked.
void DrawFixtureVice(TSketch& k) {
  k.Box(4, 62, 95, 74, kGrey), k.Frame(4, 62, 95, 74, kBlack);
  for (int x = 12; x < 95; x += 16) k.Box(x, 66, x + 6, 70, kBlack);
  k.Box(14, 36, 28, 61, kNavy), k.Box(72, 36, 86, 61, kNavy);
  k.Box(29, 30, 71, 61, ui::kIconSilver), k.Frame(29, 30, 71, 61, kBlack);
  k.Box(86, 44, 96, 50, kBlack);
  k.Line(29, 30, 29, 14, kRed), k.Line(29, 30, 45, 30, kRed);
  k.Disc(29.5, 30.5, 3, kRed);
}
// The maker's mark: the brand name under a stylised cutter.
void DrawQuorvelLogo(TSketch& k) {
  k.Box(0, 0, 119, 49, kNavy);
  k.Shape({{8, 8}, {22, 8}, {18, 30}, {12, 30}}, ui::kIconSilver);
  k.Line(15, 30, 15, 40, kRed);
  k.Text(32, 17, "HOLVANE", ui::kIconSilver, 3, 3);
}
void DrawTeachFixture(TSketch& k) {
  k.Box(2, 9, 13, 14, kGrey);
  k.Line(7, 0, 7, 6, kNavy), k.Line(4, 3, 10, 3, kNavy);
  k.Disc(7.5, 7.5, 1.5, kRed);
}
void DrawRectangleKey(TSketch& k) {
  k.Frame(3, 4, 12, 11, kBlack);
  k.Dot(1, 7, kRed), k.Dot(14, 7, kRed), k.Dot(7, 2, kRed), k.Dot(7, 13, kRed);
}
void DrawSpecialKey(TSketch& k) {
  k.Frame(3, 4, 12, 11, kBlack);
  k.Dot(1, 7, kRed), k.Dot(14, 7, kRed), k.Dot(7, 2, kRed);
  k.Line(9, 4, 9, 7, kOrange);
}
void DrawCircleKey(TSketch& k) {
  k.Ring(7.5, 7.5, 4, 5, kBlack);
  k.Dot(13, 7, kRed), k.Dot(2, 7, kRed), k.Dot(7, 13, kRed);
}
void DrawInnerCircleKey(TSketch& k) {
  k.Box(0, 0, 15, 15, kGrey);
  k.Disc(7.5, 7.5, 5, ui::kIconSilver);
  k.Ring(7.5, 7.5, 4.5, 5.5, kBlack);
  k.Disc(7.5, 7.5, 1.5, kRed);
}
void DrawZLevelKey(TSketch& k) {
  k.Box(1, 11, 14, 15, kGrey);
  ProbeStylus(k, 7, 8, 2);
  Arrow(k, 0, 1, kBlue, 0.5, 12, 5);
}
void DrawAutoProbeKey(TSketch& k) {
  ProbeStylus(k, 5, 10, 2);
  k.Text(9, 5, "A", kNavy);
}

}  // namespace

void AddPathIcons(TRecipeList& out) {
  const TPictureRecipe recipes[] = {
      {"BAHNCHEC", 16, 16, UnderPart<ToolPathPart, DrawPathCheck>, &kToolPathFamily},
      {"BAHNVERB", 16, 16, UnderPart<ToolPathPart, DrawPathJoin>, &kToolPathFamily},
      {"BAHNOPTI", 16, 16, UnderPart<ToolPathPart, DrawPathOrder>, &kToolPathFamily},
      {"BAHNGLAE", 16, 16, UnderPart<ToolPathPart, DrawPathSmooth>, &kToolPathFamily},
      {"BAHNDREH", 16, 16, UnderPart<ToolPathPart, DrawPathReverse>, &kToolPathFamily},
      {"Fraesweg", 16, 16, UnderPart<ToolPathPart, DrawMillingPath>, &kToolPathFamily},
      {"ClrDoppWeg", 16, 16, UnderPart<ToolPathPart, DrawDoublePath>, &kToolPathFamily},
      {"_VERBINDMAN", 16, 16, UnderPart<ToolPathPart, DrawManualJoin>, &kToolPathFamily},
      {"FRKORR2D", 16, 16, UnderPart<OffsetPart, DrawCutterCompensation>, &kOffsetFamily},
      {"FRPARABR", 16, 16, UnderPart<OffsetPart, DrawParallelClearing>, &kOffsetFamily},
      {"STREPARA", 16, 16, UnderPart<OffsetPart, DrawParallelLine>, &kOffsetFamily},
      {"SCHRINNE", 16, 16, UnderPart<OffsetPart, DrawInnerOutline>, &kOffsetFamily},
      {"ABRINNEN", 16, 16, UnderPart<OffsetPart, DrawClearInside>, &kOffsetFamily},
      {"ABRAUSSE", 16, 16, UnderPart<OffsetPart, DrawClearOutside>, &kOffsetFamily},
      {"Haltesteg", 16, 16, UnderPart<HoldingTabPart, DrawHoldingTab>, &kHoldingTabFamily},
      {"_STEGOBJWAEHL", 16, 16, UnderPart<HoldingTabPart, DrawTabObject>, &kHoldingTabFamily},
      {"_STEGEINGEBEN", 16, 16, UnderPart<HoldingTabPart, DrawTabAdd>, &kHoldingTabFamily},
      {"_STEGLOESCHEN", 16, 16, UnderPart<HoldingTabPart, DrawTabDelete>, &kHoldingTabFamily},
      {"_HALTESTEGE", 16, 16, UnderPart<HoldingTabPart, DrawTabSizes>, &kHoldingTabFamily},
      {"_STEGABGEARB", 16, 16, UnderPart<HoldingTabPart, DrawTabsDone>, &kHoldingTabFamily},
      {"_RCHaltesteg", 16, 16, UnderPart<HoldingTabPart, DrawMenuTab>, &kHoldingTabFamily},
      {"_RCClrHaltesteg", 16, 16, UnderPart<HoldingTabPart, DrawMenuClearTabs>, &kHoldingTabFamily},
      {"Bohrung", 16, 16, UnderPart<DrillPart, DrawDrillHole>, &kDrillFamily},
      {"BohrungRand", 16, 16, UnderPart<DrillPart, DrawEdgeHoles>, &kDrillFamily},
      {"EditBohrung", 16, 16, UnderPart<DrillPart, DrawEditHole>, &kDrillFamily},
      {"_RS_Bohrzyklen", 16, 16, UnderPart<DrillPart, DrawDrillCycle>, &kDrillFamily},
      {"_MultHeadDrill", 16, 16, UnderPart<DrillPart, DrawMultiHeadDrill>, &kDrillFamily},
      {"_RS_Strecke", 16, 16, UnderPart<DrillPart, DrawHolesOnLine>, &kDrillFamily},
      {"Werkzeug", 16, 16, UnderPart<ToolPart, DrawToolTable>, &kToolFamily},
      {"WerkzeugAnpa", 16, 16, UnderPart<ToolPart, DrawToolAdjust>, &kToolFamily},
      {"WerkzeugLad", 16, 16, UnderPart<ToolPart, DrawToolLoad>, &kToolFamily},
      {"WerkzeugSich", 16, 16, UnderPart<ToolPart, DrawToolSave>, &kToolFamily},
      {"WerkzFEt", 16, 16, UnderPart<ToolPart, DrawToolChanger>, &kToolFamily},
      {"WerkzeugWechsel", 16, 16, UnderPart<ToolPart, DrawToolSetUp>, &kToolFamily},
      {"STRBREIT", 16, 16, DrawStrokeWidth},
      {"STRKUERZ", 16, 16, DrawShortenLine},
      {"EINTAUCH", 16, 16, DrawPlunge},
      {"SpanTiefen", 16, 16, DrawCutDepths},
      {"AbrRecht", 16, 16, DrawClearRectangle},
      {"AusbrIn", 16, 16, DrawInnerCutOut},
      {"_TXZAUSBRUCH", 16, 16, DrawTextCutOut},
      {"AnfahrBeweg", 16, 16, DrawApproach},
      {"StartPos", 16, 16, DrawStartOnContour},
      {"LiearVerl3D", 16, 16, DrawLinearRamp},
      {"Spannmittel", 16, 16, DrawFixtures},
      {"TasteOberfl", 16, 16, DrawProbeSurface},
      {"GrafikAusgabe", 16, 16, DrawPreview},
      {"_FRZEILABR", 16, 16, DrawRowsOverRelief},
      {"_FrParAbr", 16, 16, DrawRingsOverRelief},
      {"_TIEFESCHNEIDE", 16, 16, DrawDepthCut},
      {"_UMKEHRSCHLIC", 16, 16, DrawReverseFinish},
      {"_VERSERTZRECHTS", 16, 16, DrawOffsetRight},
      {"_PCNC_DREHM", 16, 16, DrawRotaryAxis},
      {"_MACHSXYZBC", 16, 16, DrawFiveAxes},
      {"_RFRDIAGNOSE", 16, 16, DrawReliefCheck},
      {"WERKZSNR", 16, 16, DrawCuttingRadius},
      {"WerkzFrS", 16, 16, DrawTipRadius},
      {"WerkzFrK", 16, 16, DrawCornerRadius},
      {"WerkzNam", 16, 16, DrawToolName},
      {"WerkzVXY", 16, 16, DrawFeedXY},
      {"WerkzEVZ", 16, 16, DrawFeedZ},
      {"WerkzSpd", 16, 16, DrawSpindleSpeed},
      {"WerkzStZ", 16, 16, DrawToolLife},
      {"WerkzWSt", 16, 16, DrawChangerPlace},
      {"WerkzFar", 16, 16, DrawToolColour},
      {"WerkzSMX", 16, 16, DrawStepDepth},
      {"WerkzSbh", 16, 16, DrawStepWidth},
      {"WerkzSof", 16, 16, DrawStepOverlap},
      {"SpanEintWi", 16, 16, DrawEntryAngle},
      {"_WZTYPAUSW", 16, 16, DrawToolTemplates},
      {"LaserIco", 16, 16, DrawLaser},
      {"TBZeileVor", 16, 16, DrawListingNextLine},
      {"TBZeileZur", 16, 16, DrawListingPreviousLine},
      {"TBSeiteVor", 16, 16, DrawListingNextPage},
      {"TBBisEnde", 16, 16, DrawListingToEnd},
      {"TBBisPosA", 16, 16, DrawListingToMove},
      {"TBPosEdit", 16, 16, DrawListingEditPoint},
      {"Prozent", 16, 16, DrawPercent},
      {"Millimeter", 16, 16, DrawMillimetres},
      {"Summe", 16, 16, DrawSum},
      {"ZeitVerstrichen", 16, 16, DrawTimeElapsed},
      {"ZeitBenoetigt", 16, 16, DrawTimeNeeded},
      {"AktionEin", 25, 25, DrawLampOn},
      {"AktionAus", 25, 25, DrawLampOff},
      {"_Taster1_B", 221, 60, DrawProbeMenuPicture},
      {"_RechtEckKante", 100, 80, [](TSketch& k) { DrawRectangleCycle(k, false); }},
      {"_RechtEckKanteS", 100, 80, [](TSketch& k) { DrawRectangleCycle(k, true); }},
      {"_KreisKante", 100, 80, [](TSketch& k) { DrawCircleCycle(k, false); }},
      {"_KrsKanteInn", 100, 80, [](TSketch& k) { DrawCircleCycle(k, true); }},
      {"_SpannmPosit", 16, 16, DrawTeachFixture},
      {"_Spannmittel", 100, 80, DrawFixtureVice},
      {"_TASTENFRAES", 140, 100, DrawProbeEngravePicture},
      {"_Taster2_B", 189, 80, DrawProbeSetUpPicture},
      {"_QuorvelLogo", 120, 50, DrawQuorvelLogo},
      {"_REckKantenM", 16, 16, DrawRectangleKey},
      {"_RechtSpezMess", 16, 16, DrawSpecialKey},
      {"_KrsKantenM", 16, 16, DrawCircleKey},
      {"_KrsInnKante", 16, 16, DrawInnerCircleKey},
      {"_ZLevelTast", 16, 16, DrawZLevelKey},
      {"_TasterAutom", 16, 16, DrawAutoProbeKey},
      {"WerkzeugAntast", 79, 208, DrawToolLengthProbe},
      {"AbMarke", 16, 16, DrawRestartMark},
  };
  out.insert(out.end(), std::begin(recipes), std::end(recipes));
}

}  // namespace ui::icons
