/*
 * Maps drawing millimetres to pixels of core::ViewWindow and draws through a world pen.
 * FitViewToRect sets scale, origin and end together, then resets the pen, rebuilds the cursor
 * circle table and calls ClearViewHook. WorldLineTo and WorldLinesTo clip in double against
 * ViewOrigin..ViewEnd, convert with RoundPixel and Limit16, and use WorldPenLifted to decide
 * whether the device position needs a move first. Markers, squares, crosses and labels lift the
 * pen because their own lines move the device position. Layer and record numbers map to colour
 * numbers, and SaveViewState/RestoreViewState copy the view around drawing elsewhere.
 */
#include "ui/view_transform.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "ui/path_drawing.hpp"

namespace ui {

float ViewScaleX = 1, ViewScaleY = 1;
float ViewOriginX = 0, ViewOriginY = 0;
float ViewEndX = 1, ViewEndY = 1;
core::TBox2D CurrentViewBox{};
uint8_t ViewMarginPx = 8;
uint8_t ViewIsSet = 0;
float WorldPenX = 0, WorldPenY = 0;
uint8_t WorldPenLifted = 1;
uint8_t LastDrawnKind = 11;
float CursorCircleRadius = 0;
int16_t WorkAreaColor = 261;
void (*ClearViewHook)() = nullptr;

namespace {

constexpr int32_t kScreenLimit = 32000;  // keeps every device coordinate inside 16 bits
// Size of the stack array of grid columns; columns past it are not drawn.
constexpr int kMaxGridColumns = 900;
constexpr int kMaxGridSteps = 40000;  // bounds the grid walks when a step vanishes in float precision

// The ends are set as given, in world units, and are not derived from the window size.
void SetUnitView(float endX, float endY) {
  ViewScaleX = ViewScaleY = 1;
  ViewOriginX = ViewOriginY = 0;
  ViewEndX = endX;
  ViewEndY = endY;
}

// Clamps before narrowing: 40000 becomes 32000 and -50000 becomes -32000.
int16_t Limit16(int64_t v) { return int16_t(std::clamp<int64_t>(v, -kScreenLimit, kScreenLimit)); }

// Device pixel of a world point that clipping has put inside the view.
void DevicePixel(double x, double y, int16_t& sx, int16_t& sy) {
  const core::TScreenRect& v = core::ViewWindow;
  sx = Limit16(v.left + RoundPixel(float((x - ViewOriginX) * ViewScaleX)));
  sy = Limit16(v.bottom - RoundPixel(float((y - ViewOriginY) * ViewScaleY)));
}

// Bit 1 left of the view, 2 right, 4 below, 8 above; points exactly on an edge count as inside
// (code 0).
int OutCode(double x, double y) {
  int c = x < ViewOriginX ? 1 : x > ViewEndX ? 2 : 0;
  c |= y < ViewOriginY ? 4 : y > ViewEndY ? 8 : 0;
  return c;
}

// Cohen-Sutherland in double, so that products of far coordinates cannot
// overflow; false when the segment misses the view.
bool ClipToView(double& sx, double& sy, double& ex, double& ey) {
  int cs = OutCode(sx, sy), ce = OutCode(ex, ey);
  // Each pass moves one outside end onto an edge line. The guard stops the loop after 8 passes and
  // counts the segment as a miss if rounding keeps an end outside. Dividing by (ex - sx) needs no
  // zero check: the other end lacks the bit, or the test above would have returned. Example with
  // view x 0..100: (-50, 50) to (50, 50) has cs 1 and ce 0, so the start moves to (0, 50) and the
  // loop ends.
  for (int guard = 0; (cs | ce) != 0; ++guard) {
    if ((cs & ce) != 0 || guard >= 8) return false;
    const bool moveStart = cs != 0;
    const int code = moveStart ? cs : ce;
    double x = 0, y = 0;
    if (code & 1) {
      x = ViewOriginX, y = sy + (ey - sy) * (ViewOriginX - sx) / (ex - sx);
    } else if (code & 2) {
      x = ViewEndX, y = sy + (ey - sy) * (ViewEndX - sx) / (ex - sx);
    } else if (code & 4) {
      y = ViewOriginY, x = sx + (ex - sx) * (ViewOriginY - sy) / (ey - sy);
    } else {
      y = ViewEndY, x = sx + (ex - sx) * (ViewEndY - sy) / (ey - sy);
    }
    if (moveStart) {
      sx = x, sy = y, cs = OutCode(sx, sy);
    } else {
      ex = x, ey = y, ce = OutCode(ex, ey);
    }
  }
  return true;
}

// Inclusive of all four edges.
bool InsideWindow(int16_t s, int16_t t) {
  const core::TScreenRect& v = core::ViewWindow;
  return s >= v.left && s <= v.right && t >= v.top && t <= v.bottom;
}

void Line(int s1, int t1, int s2, int t2) {
  core::DrawLine(Limit16(s1), Limit16(t1), Limit16(s2), Limit16(t2));
}

void LineChain(int s, int t, const int (*pts)[2], size_t n) {
  core::ScreenMoveTo(Limit16(s + pts[0][0]), Limit16(t + pts[0][1]));
  for (size_t i = 1; i < n; ++i) core::ScreenLineTo(Limit16(s + pts[i][0]), Limit16(t + pts[i][1]));
}

// A square outline of 2h + 1 pixels a side around (s, t).
void Outline(int s, int t, int h) { core::DrawRectOutline(Limit16(s - h), Limit16(t - h), Limit16(s + h), Limit16(t + h)); }

// A 21-pixel cross plus a flag under the right arm, its rows shrinking from 6 pixels to 1.
void FlagCross(int s, int t) {
  Line(s - 10, t, s + 10, t);
  Line(s, t - 10, s, t + 10);
  for (int k = 1; k <= 6; ++k) Line(s + 1, t + k, s + 7 - k, t + k);
}

void SmallCircle(int s, int t) {
  // Offsets from (s, t), drawn as one chain that ends where it began.
  static constexpr int kRing[][2] = {{-3, 0}, {3, 0},  {3, -1}, {1, -3}, {-1, -3}, {-3, -1},
                                     {-3, 1}, {-1, 3}, {1, 3},  {3, 1},  {3, 0}};
  LineChain(s, t, kRing, std::size(kRing));
  Line(s, t - 3, s, t + 3);
}

void DiagonalCross(int s, int t) {
  Line(s - 3, t - 3, s + 4, t + 4);
  Line(s - 3, t + 3, s + 4, t - 4);
}

void FilledSquare(int s, int t, int h) {
  for (int row = t - h; row <= t + h; ++row) Line(s - h, row, s + h, row);
}

// Kinds outside 0..15 draw nothing; 5 is a grey pixel in colour 9, and 11 a pixel in the current
// colour.
void DrawMarkerFigure(int kind, int s, int t) {
  switch (kind) {
    case 0: Outline(s, t, 2); break;
    case 1: Outline(s, t, 2), Outline(s, t, 3); break;
    case 2: Line(s - 2, t, s + 3, t), Line(s, t - 2, s, t + 3); break;
    case 3: FlagCross(s, t); break;
    case 4: {
      static constexpr int kTriangle[][2] = {{0, -3}, {3, 2}, {-3, 2}, {0, -3}};
      LineChain(s, t, kTriangle, std::size(kTriangle));
      break;
    }
    case 5: core::DrawGreyPixel(Limit16(s), Limit16(t), 9); break;
    case 6: DiagonalCross(s, t); break;
    case 7: SmallCircle(s, t); break;
    case 8: Line(s - 3, t, s + 4, t), Line(s, t - 3, s, t + 4), DiagonalCross(s, t); break;
    case 9: FilledSquare(s, t, 3); break;
    case 10: {
      static constexpr int kBigRing[][2] = {{5, 0},  {5, -2}, {2, -5}, {-2, -5}, {-5, -2},
                                            {-5, 2}, {-2, 5}, {2, 5},  {5, 2},   {5, 0}};
      SmallCircle(s, t);
      LineChain(s, t, kBigRing, std::size(kBigRing));
      break;
    }
    case 11: core::DrawGreyPixel(Limit16(s), Limit16(t), uint8_t(core::CurrentColorNumber & 0xFF)); break;
    case 12: FilledSquare(s, t, 4); break;
    case 13: Outline(s, t, 3); break;
    case 14: Outline(s, t, 1); break;
    case 15: {
      Line(s - 1, t + 3, s + 1, t + 3), Line(s - 1, t - 3, s + 1, t - 3);
      Line(s - 2, t + 2, s + 2, t + 2), Line(s - 2, t - 2, s + 2, t - 2);
      for (int row = -1; row <= 1; ++row) Line(s - 3, t + row, s + 3, t + row);
      break;
    }
    default: break;
  }
}

// The next multiple of the step, recomputed from the multiple rather than
// accumulated, so that long rows of dots do not drift.
float NextMultiple(float g, float step) { return std::nearbyint((g + step) / step) * step; }

}  // namespace

// ---- Transform and fitting ---------------------------------------------------

void WorldToScreen(float x, float y, int16_t& sx, int16_t& sy) {
  // int64 keeps left + the offset from overflowing before Limit16; RoundPixel has already capped
  // the offset at 1e8.
  const core::TScreenRect& v = core::ViewWindow;
  sx = Limit16(int64_t(v.left) + RoundPixel((x - ViewOriginX) * ViewScaleX));
  sy = Limit16(int64_t(v.bottom) - RoundPixel((y - ViewOriginY) * ViewScaleY));
}

// a is the rectangle's width in height units, so m is the side that limits the fit. Example:
// window 800 x 600, rectangle 0..200 x 0..100 gives a 150, b 100, scale 592 / 150 = 3.947 and
// origin x -4 / 3.947 = -1.01. End x is then -1.01 + 800 / 3.947 = 201.7.
void FitViewToRect(const core::TBox2D& rect) {
  const core::TScreenRect& v = core::ViewWindow;
  const int w = v.right - v.left, h = v.bottom - v.top;
  // Windows narrower or lower than 10 pixels get a 1 x 1 unit view.
  if (w < 10 || h < 10) {
    SetUnitView(1, 1);
  } else {
    const float x1 = rect.min.x, y1 = rect.min.y;
    const float a = (rect.max.x - x1) * float(h) / float(w);
    const float b = rect.max.y - y1;
    const float m = std::max(a, b);
    // A box with infinite or missing values is as useless as an empty one.
    const bool usable = std::isfinite(m) && std::isfinite(x1) && std::isfinite(y1);
    // Also catches flat and inverted rectangles (m at most 0.001) and a margin that leaves no
    // height for the scale.
    if (!usable || m <= 0.001f || float(h) <= float(ViewMarginPx)) {
      SetUnitView(40, 30);
    } else {
      ViewScaleY = (float(h) - float(ViewMarginPx)) / m;
      ViewScaleX = ViewScaleY;
      // Integer halving: a margin of 8 puts 4 pixels left of and below the rectangle.
      ViewOriginX = x1 - float(ViewMarginPx / 2) / ViewScaleX;
      ViewOriginY = y1 - float(ViewMarginPx / 2) / ViewScaleY;
      ViewEndX = ViewOriginX + float(w) / ViewScaleX;
      ViewEndY = ViewOriginY + float(h) / ViewScaleY;
      // Only a real fit records the rectangle; both unit views leave the previous box.
      CurrentViewBox = rect;
    }
  }
  // The old device position means nothing under the new transform.
  WorldPenX = WorldPenY = 0;
  WorldPenLifted = 1;
  // Limited to 65535 for the 16-bit field; a zero, negative or NaN radius gives 0.
  const float r = CursorCircleRadius * ViewScaleX;
  core::CursorCirclePixels = uint16_t(r > 0 ? RoundPixel(std::min(r, 65535.0f)) : 0);
  BuildCircleTemplate();
  if (ClearViewHook) ClearViewHook();
}

// Reads CursorCirclePixels, so it must run after that is set, as FitViewToRect does. Forty corners
// at steps of pi/20 make one full turn.
void BuildCircleTemplate() {
  const float r = float(core::CursorCirclePixels);
  core::CursorCircleTable[0][0] = RoundPixel(r);
  core::CursorCircleTable[0][1] = 0;
  float angle = 0;
  for (int k = 1; k < 40; ++k) {
    angle += 0.15707964f;
    core::CursorCircleTable[k][0] = RoundPixel(r * std::cos(angle));
    core::CursorCircleTable[k][1] = RoundPixel(r * std::sin(angle));
  }
}

// ---- World pen -----------------------------------------------------------------

void WorldMoveTo(float x, float y) {
  WorldPenX = x;
  WorldPenY = y;
  WorldPenLifted = 1;
  LastDrawnKind = 11;
}

// The pen takes the unclipped end before clipping, so the next line starts from the real point,
// not the clipped one.
void WorldLineTo(float x, float y) {
  double sx = WorldPenX, sy = WorldPenY, ex = x, ey = y;
  WorldPenX = x;
  WorldPenY = y;
  LastDrawnKind = 10;
  // A missing coordinate (NaN, infinity) cannot be placed: the pen is lifted
  // across it instead of converting it.
  if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(ex) || !std::isfinite(ey)) {
    WorldPenLifted = 1;
    return;
  }
  // The clipped start will not be where the device is, so a move is needed. An end that leaves the
  // view is caught here on the next call.
  if (OutCode(sx, sy) != 0) WorldPenLifted = 1;
  if (!ClipToView(sx, sy, ex, ey)) return;
  int16_t px = 0, py = 0;
  if (WorldPenLifted == 1) {
    DevicePixel(sx, sy, px, py);
    core::ScreenMoveTo(px, py);
    WorldPenLifted = 0;
  }
  DevicePixel(ex, ey, px, py);
  core::ScreenLineTo(px, py);
}

// The vector is static and reused so each chain needs no new allocation.
void WorldLinesTo(const core::TPathRecord* records, size_t count) {
  // The chain's pixels, kept from call to call (a page of records at most).
  static std::vector<platform::Point> chain;
  size_t i = 0;
  while (i < count) {
    const double sx = WorldPenX, sy = WorldPenY;
    const float x = records[i].x, y = records[i].y;
    // Only lines that need no clipping go into a chain; any other line is
    // WorldLineTo's to draw, and so is everything when nothing draws.
    const bool inside = core::DrawDC && std::isfinite(sx) && std::isfinite(sy) && std::isfinite(x) &&
                        std::isfinite(y) && OutCode(sx, sy) == 0 && OutCode(x, y) == 0;
    // WorldLineTo takes one record at a time, with its clipping and lifting.
    if (!inside) {
      WorldLineTo(x, y);
      ++i;
      continue;
    }
    int16_t px = 0, py = 0;
    if (WorldPenLifted == 1) {
      DevicePixel(sx, sy, px, py);
      core::ScreenMoveTo(px, py);
      WorldPenLifted = 0;
    }
    chain.clear();
    // Runs until a point leaves the view or is not finite. i stays on that point, so the outer
    // loop gives it to WorldLineTo from the last inside point.
    for (; i < count; ++i) {
      const float ex = records[i].x, ey = records[i].y;
      if (!std::isfinite(ex) || !std::isfinite(ey) || OutCode(ex, ey) != 0) break;
      DevicePixel(ex, ey, px, py);
      chain.push_back({px, py});
      WorldPenX = ex;
      WorldPenY = ey;
    }
    LastDrawnKind = 10;
    // Never empty: the record that made inside true is always taken first.
    core::DrawDC->LinesTo(chain);
  }
}

// A move followed by a line to the same point would show nothing. When PointMarkerMode is above 0,
// the point gets marker 10 while a dashed contour is being collected, else 7. LastDrawnKind 10
// then makes a second identical point an ordinary line.
void WorldLineToOrPoint(float x, float y) {
  if (LastDrawnKind == 11 && WorldPenX == x && WorldPenY == y) {
    if (PointMarkerMode > 0) DrawWorldMarker(CollectingDashedContour() ? 10 : 7, x, y);
    WorldMoveTo(x, y);
    LastDrawnKind = 10;
    return;
  }
  WorldLineTo(x, y);
}

// Each side is clipped by itself; the last side closes at the first corner.
void DrawWorldRect(const core::TBox2D& rect) {
  const float x1 = rect.min.x, y1 = rect.min.y, x2 = rect.max.x, y2 = rect.max.y;
  WorldMoveTo(x1, y1);
  WorldLineTo(x2, y1);
  WorldLineTo(x2, y2);
  WorldLineTo(x1, y2);
  WorldLineTo(x1, y1);
}

// ---- Markers and labels --------------------------------------------------------

void DrawWorldMarker(int16_t kind, float x, float y) {
  if (kind < 0 || kind > 15 || !std::isfinite(x) || !std::isfinite(y)) return;
  int16_t s = 0, t = 0;
  WorldToScreen(x, y, s, t);
  // Only the centre pixel is tested; the figure may reach over the window edge.
  if (!InsideWindow(s, t)) return;
  DrawMarkerFigure(kind, s, t);
  WorldPenLifted = 1;  // the figure's lines moved the device position
}

void DrawRecordMarker(const core::TPathRecord& record) {
  const float x = record.x, y = record.y;
  // Strict limits: a point exactly on the view border gets no marker. Kinds 11 and 27 get colour 2
  // and outline 13, all others colour 4 and the triangle.
  if (!(x > ViewOriginX && x < ViewEndX && y > ViewOriginY && y < ViewEndY)) return;
  const bool contourStart = record.kind == 11 || record.kind == 27;
  core::SetDrawColor(contourStart ? 2 : 4);
  DrawWorldMarker(contourStart ? 13 : 4, x, y);
}

// No inside test: Outline's clamping keeps far points in 16 bits. Half size 3 draws squares 7 and
// 5 pixels wide.
void DrawWorldSquare(int16_t halfSize, float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  int16_t s = 0, t = 0;
  WorldToScreen(x, y, s, t);
  Outline(s, t, halfSize);
  // The outline of half size 0 has no pixel (its four sides have no
  // length): the NC writer marks every arc's end with half size 1.
  if (halfSize > 1) Outline(s, t, halfSize - 1);
  WorldPenLifted = 1;
}

// Takes device coordinates directly and sets draw mode 13 with the colour.
void DrawFlagCross(int16_t sx, int16_t sy, int16_t colour) {
  core::SetDrawMode(13, colour);
  FlagCross(sx, sy);
  WorldPenLifted = 1;
}

// The text goes 4 pixels right of and below the point. It flips left or up when it would cross the
// right or bottom edge. Example: s 790, width 30, right edge 800 gives s = 790 - 34 = 756. A
// 10-pixel-high bar in colour 261 goes behind it.
void DrawWorldLabel(std::string_view text, int16_t colour, float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  const core::TScreenRect& v = core::ViewWindow;
  int16_t ms = 0, mt = 0;
  WorldToScreen(x, y, ms, mt);
  int s = ms, t = mt - 2;
  // A point at or past the right or bottom edge gets no label.
  if (s >= v.right || t >= v.bottom) return;
  const int w = core::LabelTextWidth(text);
  s = s + w > v.right ? s - w - 4 : s + 4;
  t = t + 10 > v.bottom ? t - 12 : t + 4;
  // Nothing is drawn when the flipped box lies wholly left of or above the window.
  if (s + w <= v.left || t + 9 <= v.top) return;
  core::FillBar(Limit16(s - 1), Limit16(t - 1), Limit16(s + w), Limit16(t + 9), core::ColorOfNumber(261));
  core::SetDrawColor(colour);
  core::DrawLabelText(Limit16(s), Limit16(t), text);
  WorldPenLifted = 1;
}

void DrawSnapGrid() {
  const float stepX = SnapGridStepX, stepY = SnapGridStepY;
  // Written as "not greater" so that missing values (NaN) count as too fine.
  if (!(stepX > 0.00011f) || !(stepY > 0.00011f) || !(stepX * ViewScaleX > 4) || !(stepY * ViewScaleY > 4)) {
    SnapGridShown = 0;
    return;
  }
  SnapGridShown = 1;
  const core::TScreenRect& v = core::ViewWindow;
  int16_t columns[kMaxGridColumns];
  int count = 0;
  // Starts at the multiple of the step nearest the origin, which may lie left of it; such columns
  // and the left edge itself are skipped.
  float g = std::nearbyint(ViewOriginX / stepX) * stepX;
  for (int guard = 0; count < kMaxGridColumns && guard < kMaxGridSteps; ++guard) {
    const int64_t p = v.left + RoundPixel((g - ViewOriginX) * ViewScaleX);
    if (p >= v.right) break;
    if (p > v.left) columns[count++] = int16_t(p);
    g = NextMultiple(g, stepX);
  }
  g = std::nearbyint(ViewOriginY / stepY) * stepY;
  for (int guard = 0; guard < kMaxGridSteps; ++guard) {
    const int64_t q = v.bottom - RoundPixel((g - ViewOriginY) * ViewScaleY);
    if (q <= v.top) break;
    // Rows below the bottom edge are skipped; a row at or above the top ends the walk.
    if (q <= v.bottom)
      for (int i = 0; i < count; ++i) core::DrawGreyPixel(columns[i], int16_t(q), 8);
    g = NextMultiple(g, stepY);
  }
}

// ---- Colours -------------------------------------------------------------------

uint8_t LayerColor(int16_t layer) {
  // Example: layer 57 gives 7 and colour 10; layer 26 gives 31; layer 27 gives 0. A negative layer
  // with a nonzero remainder gives 6.
  static constexpr uint8_t kFirstTen[10] = {6, 2, 3, 1, 5, 14, 10, 11, 9, 13};
  const int r = (layer % 50) % 27;  // the remainder keeps the sign of the layer number
  if (r < 0) return 6;
  // Remainder 0 is 7 on the black fill (274), else 8.
  if (r == 0) return WorkAreaColor == 274 ? 7 : 8;
  if (r <= 10) return kFirstTen[r - 1];
  return uint8_t(r + 5);
}

// 274 for colours 7, 9, 10, 11, 13 and 14; 15 for all others.
int16_t LayerLabelColor(int16_t layer) {
  switch (LayerColor(layer)) {
    case 7: case 9: case 10: case 11: case 13: case 14: return 274;
    default: return 15;
  }
}

int16_t ColorNumberOfRgb(int32_t rgb) {
  struct Entry {
    uint8_t r, g, b;
    int16_t number;
  };
  // Colour 4 has the tool colour of 6; the lookup answers 6, which comes first.
  static constexpr Entry kTable[] = {{0, 0, 0, 0},       {0, 0, 128, 1},     {0, 128, 0, 2},     {0, 128, 128, 3},
                                     {128, 0, 128, 5},   {128, 0, 0, 6},     {192, 192, 192, 7}, {128, 128, 128, 8},
                                     {0, 0, 255, 9},     {0, 255, 0, 10},    {0, 255, 255, 11},  {255, 0, 0, 12},
                                     {255, 0, 255, 13},  {255, 255, 0, 14}};
  // The top byte must be zero to match, since every table value has it zero. Example: 0x0000FF
  // (red 255) gives 12, and no match gives 15.
  const uint32_t u = uint32_t(rgb);
  for (const Entry& e : kTable)
    if (u == (uint32_t(e.r) | uint32_t(e.g) << 8 | uint32_t(e.b) << 16)) return e.number;
  return 15;
}

int16_t RecordColorNumber(const core::TPathRecord& record) {
  // Only kind 151 carries a colour; others give 0.
  if (record.kind != 151) return 0;
  int32_t rgb = 0;  // the four bytes of z as they lie in the record, not the float they spell
  std::memcpy(&rgb, reinterpret_cast<const uint8_t*>(&record) + 9, sizeof rgb);
  return ColorNumberOfRgb(rgb);
}

// ---- Saving the view -------------------------------------------------------------

void SaveViewState(TViewState& state) {
  // ViewWindow is copied as its 9 raw bytes. WorldPenLifted and LastDrawnKind are not part of the
  // state.
  state.ViewScaleX = ViewScaleX, state.ViewScaleY = ViewScaleY;
  state.ViewOriginX = ViewOriginX, state.ViewOriginY = ViewOriginY;
  state.ViewEndX = ViewEndX, state.ViewEndY = ViewEndY;
  state.WorldPenX = WorldPenX, state.WorldPenY = WorldPenY;
  state.ScreenMaxX = core::ScreenMaxX, state.ScreenMaxY = core::ScreenMaxY;
  state.DrawingAreaTop = core::DrawingAreaTop;
  std::memcpy(state.ViewWindow, &core::ViewWindow, sizeof state.ViewWindow);
}

void RestoreViewState(const TViewState& state) {
  ViewScaleX = state.ViewScaleX, ViewScaleY = state.ViewScaleY;
  ViewOriginX = state.ViewOriginX, ViewOriginY = state.ViewOriginY;
  ViewEndX = state.ViewEndX, ViewEndY = state.ViewEndY;
  WorldPenX = state.WorldPenX, WorldPenY = state.WorldPenY;
  core::ScreenMaxX = state.ScreenMaxX, core::ScreenMaxY = state.ScreenMaxY;
  core::DrawingAreaTop = state.DrawingAreaTop;
  std::memcpy(&core::ViewWindow, state.ViewWindow, sizeof state.ViewWindow);
}

void ResetViewTransformState() {
  // Back to the start values; ClearViewHook and core's cursor circle fields are left as they are.
  SetUnitView(1, 1);
  CurrentViewBox = {};
  ViewMarginPx = 8;
  ViewIsSet = 0;
  WorldPenX = WorldPenY = 0;
  WorldPenLifted = 1;
  LastDrawnKind = 11;
  CursorCircleRadius = 0;
  WorkAreaColor = 261;
}

}  // namespace ui
