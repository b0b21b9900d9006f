/*
 * Paints the view's background in screen pixels from the view transform. ClearView fills the
 * window, draws its right border, the two rulers and the layer legend. DrawWorkArea fills and
 * outlines the machine table and adds its grid and marks. World millimetres become pixels through
 * ViewOriginX/Y and ViewScaleX/Y; screen rows grow downwards, so a larger world y sits higher on
 * screen. The rulers and the grid share RulerTickStep's spacing and walk its multiples with
 * ForEachMultiple, which may start before the visible origin and leaves clipping to each caller.
 */
#include "ui/view_background.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/program_entry.hpp"
#include "core/work_area.hpp"
#include "ui/path_drawing.hpp"
#include "ui/view_transform.hpp"

namespace ui {

uint32_t ViewBackgroundRgb = 0xE1E1FF;
uint8_t WorkAreaGridLines = 0;
bool (*LayerVisibleHook)(int16_t layer) = nullptr;

namespace {

constexpr uint32_t kRulerRgb = 0xB4C8E6;       // (180, 200, 230)
constexpr uint32_t kLegendRgb = 0xDCDCFF;      // (220, 220, 255)
constexpr uint32_t kLegendShadowRgb = 0x6B3D04;  // (107, 61, 4)
constexpr int16_t kColorWhite = 261, kColorBlack = 274;
// The step keeps ticks at least 19 pixels apart, so a view of 32000 pixels
// has fewer ticks than this; the bound only stops a degenerate view.
constexpr int kMaxTicks = 4096;

// A pixel from a world offset, limited first so that a far coordinate can
// never overflow the conversion; NaN goes to the low end.
int16_t PixelOf(double v) {
  if (!(v > -32000.0)) return -32000;
  if (v > 32000.0) return 32000;
  return int16_t(std::nearbyint(v));
}

// Screen column of world x: the window's left edge plus the offset from ViewOriginX in pixels.
// With left 100, origin 0 and scale 2 px/mm, x = 10 mm lands at column 120.
int16_t ScreenX(double v) {
  return PixelOf(double(core::ViewWindow.left) + (v - double(ViewOriginX)) * double(ViewScaleX));
}

// Screen row of world y, measured up from the window's bottom because screen rows grow downwards:
// bottom 500, origin 0, scale 2 and y = 10 give row 480.
int16_t ScreenY(double v) {
  return PixelOf(double(core::ViewWindow.bottom) - (v - double(ViewOriginY)) * double(ViewScaleY));
}

// Solid fill of a rectangle, corners included; the pen is left alone.
void SolidFill(int x1, int y1, int x2, int y2, uint32_t color) {
  // Without a drawing context nothing is painted. The corners may come in either order; min and
  // max sort them, and the +1 on the far sides is how the far corner gets included.
  if (core::DrawDC == nullptr) return;
  core::DrawDC->FillRect({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1}, color);
}

void Line(int x1, int y1, int x2, int y2) { core::DrawLine(int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)); }

// Calls tick(v) for the multiples of step from the one at or toward zero
// of `from` up to `to`, while tick returns true. Multiples are formed from
// their index rather than summed, so the tick at 0 is exactly 0.
template <typename Tick>
void ForEachMultiple(double from, double to, double step, Tick tick) {
  if (!(step > 0) || !std::isfinite(from) || !std::isfinite(to)) return;
  // Index of the first multiple, truncated toward zero. From = 7 with step 5 gives index 1 and a
  // first tick at 5, left of the view; from = -7 gives index -1 and starts at -5, already inside
  // it.
  const double first = std::trunc(from / step);
  for (int k = 0; k < kMaxTicks; ++k) {
    const double v = (first + k) * step;
    // The walk ends past `to`, on NaN, when tick returns false, or after kMaxTicks steps.
    if (!(v <= to) || !tick(v)) return;
  }
}

// Unsigned: the top ruler shows magnitudes only, cut to 10 characters.
std::string RulerLabel(double v, int16_t decimals) { return FormatRulerNumber(std::fabs(v), decimals).substr(0, 10); }
// The upright ruler's labels keep their sign: below the origin they read
// as the negative heights they are.
std::string SignedRulerLabel(double v, int16_t decimals) {
  const std::string digits = RulerLabel(v, decimals);
  if (!(v < 0)) return digits;
  std::string t(1, '-');
  // At most 9 digits follow the sign, so the label stays within 10 characters.
  t.append(digits, 0, 9);
  return t;
}

void DrawXRuler() {
  const core::TScreenRect& w = core::ViewWindow;
  // The strip of 14 pixels above the window, starting 14 pixels left of it so that the corner over
  // the upright ruler is painted too.
  SolidFill(w.left - 14, w.top - 14, w.right, w.top, kRulerRgb);
  core::SetCopyMode();
  core::SetDrawColor(kColorWhite);
  Line(w.left - 14, w.top - 14, w.right, w.top - 14);
  core::SetDrawColor(kColorBlack);
  Line(w.left - 14, w.top, w.right, w.top);
  const TRulerStep rs = RulerTickStep(ViewScaleX);
  const double end = ViewEndX;
  ForEachMultiple(ViewOriginX, end, rs.step, [&](double v) {
    const int p = ScreenX(v);
    // The first multiple may lie left of the window; p > w.left drops it, along with a tick
    // exactly on the edge.
    if (p > w.left) {
      // The zero tick and its label take colour 1; black is restored after the label.
      if (v == 0) core::SetDrawColor(1);
      Line(p, w.top, p, w.top - 8);
      const std::string t = RulerLabel(v, rs.decimals);
      // The label goes 4 pixels right of its 8-pixel tick. It is drawn only when an estimate of 8
      // pixels per character, plus 4, still ends by the right edge.
      if (p + 8 * int(t.size()) + 4 <= w.right) core::DrawLabelTextSized(int16_t(p + 4), int16_t(w.top - 10), t, 6, 12);
      core::SetDrawColor(kColorBlack);
    }
    // A 4-pixel tick halfway to the next multiple. It is checked on its own because the half tick
    // after the last multiple can lie beyond ViewEndX.
    const double half = v + rs.step / 2;
    if (half <= end) {
      const int p2 = ScreenX(half);
      if (p2 > w.left) Line(p2, w.top, p2, w.top - 4);
    }
    return true;
  });
}

// A label written upwards, one character at a time from its last one.
void DrawUpwardLabel(int x, int y, const std::string& t) {
  // Characters go from the last one upwards, 9 pixels apart and 4 for a point. For "12.5" this
  // puts '5' at y, '.' at y - 9, '2' at y - 13 and '1' at y - 22, so the label reads from bottom
  // to top.
  for (size_t i = t.size(); i-- > 0;) {
    core::DrawLabelTextSized(int16_t(x), int16_t(y), std::string_view(&t[i], 1), 6, 12);
    y -= t[i] == '.' ? 4 : 9;
  }
}

void DrawYRuler() {
  const core::TScreenRect& w = core::ViewWindow;
  SolidFill(w.left - 14, w.top - 13, w.left, w.bottom, kRulerRgb);
  core::SetCopyMode();
  core::SetDrawColor(kColorWhite);
  Line(w.left - 14, w.top - 13, w.left - 14, w.bottom);
  core::SetDrawColor(kColorBlack);
  Line(w.left, w.top - 13, w.left, w.bottom);
  const TRulerStep rs = RulerTickStep(ViewScaleY);
  const double end = ViewEndY;
  ForEachMultiple(ViewOriginY, end, rs.step, [&](double v) {
    const int q = ScreenY(v);
    // q < w.bottom drops ticks at or below the window's bottom edge, where the first multiple of
    // ViewOriginY may lie.
    if (q < w.bottom) {
      if (v == 0) core::SetDrawColor(1);
      Line(w.left, q, w.left - 8, q);
      const std::string t = SignedRulerLabel(v, rs.decimals);
      // The label sits 10 pixels left of the window with its last character 10 pixels above the
      // tick. It is drawn only while an estimate of 8 pixels per character keeps it below the
      // window's top.
      if (q - 8 * int(t.size()) - 2 > w.top) DrawUpwardLabel(w.left - 10, q - 10, t);
      core::SetDrawColor(kColorBlack);
    }
    const double half = v + rs.step / 2;
    if (half <= end) {
      const int q2 = ScreenY(half);
      if (q2 < w.bottom) Line(w.left, q2, w.left - 4, q2);
    }
    return true;
  });
}

// Without a hook, every layer counts as shown.
bool LayerShown(int16_t layer) { return LayerVisibleHook == nullptr || LayerVisibleHook(layer); }

void DrawLegendBox(int16_t layer, int y) {
  const bool shown = LayerShown(layer);
  // A 21-pixel square, corners included, in the layer's colour, or in colour 15 for a hidden
  // layer; colour 15 also draws the outline.
  SolidFill(0, y, 20, y + 20, core::ColorOfNumber(shown ? int16_t(LayerColor(layer)) : int16_t(15)));
  core::SetCopyMode();
  core::SetDrawColor(15);
  core::DrawRectOutline(0, int16_t(y), 20, int16_t(y + 20));
  // The shadow runs along the inner bottom and right edges.
  core::SetDrawColorRGB(kLegendShadowRgb);
  core::ScreenMoveTo(1, int16_t(y + 19));
  core::ScreenLineTo(19, int16_t(y + 19));
  core::ScreenLineTo(19, int16_t(y + 1));
  core::SetDrawColor(shown ? LayerLabelColor(layer) : int16_t(7));
  // The layer number, at most two characters, in the label colour, or in colour 7 when hidden. It
  // uses the alignment DrawLayerLegend sets.
  core::DrawTextXY(10, int16_t(y + 6), std::to_string(layer).substr(0, 2));
}

// Grid lines of the work area at the ruler's spacing, only strictly
// between the fill's edges (x1, y1)-(x2, y2).
void DrawWorkAreaGrid(int x1, int y1, int x2, int y2) {
  core::SetDrawMode(13, 7);
  core::SetLineStyle(4, 0x3333, 1);
  // Lines beyond the fill's far edge are never drawn, so the walk stops there.
  ForEachMultiple(ViewOriginX, core::WorkAreaBox.max.x, RulerTickStep(ViewScaleX).step, [&](double v) {
    // Vertical lines. x1 < p < x2 keeps them off the fill's edges, and the walk stops at the first
    // line at or beyond x2.
    const int p = ScreenX(v);
    if (x1 < p && p < x2) Line(p, y1, p, y2);
    return p < x2;
  });
  ForEachMultiple(ViewOriginY, core::WorkAreaBox.max.y, RulerTickStep(ViewScaleY).step, [&](double v) {
    // World y grows upward on screen, so q falls with each step. The walk stops at the first row
    // at or above y1.
    const int q = ScreenY(v);
    if (y1 < q && q < y2) Line(x1, q, x2, q);
    return q > y1;
  });
  core::SetLineStyle(0, 0, 1);
}

// A positive setting is a percentage of the extent; any other setting is taken as its negation in
// mm. Setting 10 on 200 mm gives 20, setting -15 gives 15, and 0 gives no margin.
float MarginMm(float setting, float extent) { return setting > 0 ? extent * setting / 100 : -setting; }

void DrawWorkAreaMarks() {
  const TWorkAreaMargins m = ComputeWorkAreaMargins();
  // This is a reference: a stored value above 7 is clamped to 7 in LayoutMargins itself, not only
  // for this drawing.
  uint8_t& bits = core::LayoutMargins.min.kind;
  if (bits > 7) bits = 7;
  const core::TBox2D& a = core::WorkAreaBox;
  if (bits & 1) {
    core::SetLineStyle(4, 0x7070, 1);
    core::TBox2D inner = a;
    // The layout frame: the work area moved inwards by each margin.
    inner.min.x = a.min.x + m.left;
    inner.min.y = a.min.y + m.bottom;
    inner.max.x = a.max.x - m.right;
    inner.max.y = a.max.y - m.top;
    DrawWorldRect(inner);
  }
  if (bits & 2) {
    core::SetLineStyle(4, 0xF18F, 1);
    const float midX = (a.min.x + a.max.x) / 2, midY = (a.min.y + a.max.y) / 2;
    WorldMoveTo(a.min.x, midY);
    WorldLineTo(a.max.x, midY);
    WorldMoveTo(midX, a.min.y);
    WorldLineTo(midX, a.max.y);
  }
  // The line style is reset before the zero mark, so the marker does not take the centre lines'
  // dash pattern.
  core::SetLineStyle(0, 0, 1);
  if (bits & 4) {
    core::SetDrawMode(13, 14);
    // A marker at the world origin.
    DrawWorldMarker(3, 0, 0);
  }
}

}  // namespace

TRulerStep RulerTickStep(float scale) {
  // a is the number of mm that 96 pixels span; beyond 10000 mm the span of 120 pixels is used
  // instead.
  double a = 96.0 / double(scale);
  if (a > 10000) a = 120.0 / double(scale);
  if (!(a > 0) || !std::isfinite(a)) return {1.0, 0};  // no usable scale
  const double b = a;
  // Coarse scales: a is divided by tens into (1, 10], then by 5 or 2 while it stays above 1,
  // leaving a in (1, 2.5]. The step b / a is then 1, 2 or 5 times a power of ten, below b. At 2
  // px/mm: a = b = 48, a becomes 4.8 and then 2.4, so the step is 48 / 2.4 = 20 mm, with no
  // decimals.
  if (b > 1) {
    while (a / 10 > 1) a /= 10;
    if (a / 5 > 1) a /= 5;
    else if (a / 2 > 1) a /= 2;
    return {b / a, 0};
  }
  // Fine scales: each tenfold multiplication adds a decimal until a reaches [0.1, 1]; then a is
  // multiplied by 5 or 2 when the result stays below 1. At 200 px/mm: a = 0.48 is doubled to 0.96,
  // giving a step of 0.48 / 0.96 = 0.5 mm with 1 decimal.
  int16_t decimals = 1;
  while (a * 10 < 1) {
    a *= 10;
    ++decimals;
  }
  if (a * 5 < 1) a *= 5;
  else if (a * 2 < 1) a *= 2;
  return {b / a, decimals};
}

std::string FormatRulerNumber(double value, int16_t decimals) {
  // There is room for a huge value printed in full, and decimals are clamped to 0 to 20.
  char buf[352];
  std::snprintf(buf, sizeof buf, "%10.*f", int(std::clamp<int16_t>(decimals, 0, 20)), value);
  std::string s = buf;
  // Zeros are stripped only when there are decimals, so with 0 decimals "20" keeps its zero.
  if (decimals > 0) {
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (s.size() > 1 && s.back() == '.') s.pop_back();
  }
  // Removes the blanks that the width of 10 pads in front of short numbers.
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

TWorkAreaMargins ComputeWorkAreaMargins() {
  const core::TBox2D& lm = core::LayoutMargins;
  // All four settings zero means no margins; the work area is not read.
  if (lm.min.x == 0 && lm.min.y == 0 && lm.max.x == 0 && lm.max.y == 0) return {0, 0, 0, 0};
  const float w = core::WorkAreaBox.max.x - core::WorkAreaBox.min.x;
  const float h = core::WorkAreaBox.max.y - core::WorkAreaBox.min.y;
  TWorkAreaMargins m{MarginMm(lm.min.x, w), MarginMm(lm.min.y, h), MarginMm(lm.max.x, w), MarginMm(lm.max.y, h)};
  // w = 100 with margins 60 and 60 gives f = 99 / 120, so each margin becomes 49.5 mm.
  if (m.left + m.right > w) {
    const float f = (w - 1) / (m.left + m.right);
    m.left *= f;
    m.right *= f;
  }
  if (m.bottom + m.top > h) {
    const float f = (h - 1) / (m.bottom + m.top);
    m.bottom *= f;
    m.top *= f;
  }
  return m;
}

void ClearView() {
  core::HideCrosshair();
  const core::TScreenRect& w = core::ViewWindow;
  SolidFill(w.left, w.top, w.right, w.bottom, ViewBackgroundRgb);
  core::SetDrawMode(13, 8);
  // The right border is drawn in draw mode (13, 8), after the fill so that the fill does not cover
  // it.
  Line(w.right, w.top, w.right, w.bottom);
  if (w.shown != 0 && w.left > 0) DrawRulers();
  if (core::LegendRect.shown != 0) {
    const core::TScreenRect& l = core::LegendRect;
    SolidFill(l.left, l.top, l.right, l.bottom, kLegendRgb);
    DrawLayerLegend();
  }
}

void DrawRulers() {
  DrawXRuler();
  DrawYRuler();
}

void DrawLayerLegend() {
  core::SetTextAlignment(1, 2);
  const int count = LayerCountHook != nullptr ? LayerCountHook() : 0;
  int y = core::LegendRect.top;
  // Layers run from 0 up to the count, 20 pixels apart, so each 21-pixel box shares its last row
  // with the next box's first. The boxes stop before one would reach the view window's bottom.
  for (int16_t i = 0; i <= count && y + 20 < core::ViewWindow.bottom; ++i, y += 20) DrawLegendBox(i, y);
  // The alignment is restored for other text.
  core::SetTextAlignment(0, 2);
}

void FillWorkArea() {
  const core::TBox2D& a = core::WorkAreaBox;
  const core::TScreenRect& w = core::ViewWindow;
  int16_t x1, y1, x2, y2;
  // Screen rows grow downwards, so the top-left corner comes from (min.x, max.y) and the
  // bottom-right one from (max.x, min.y).
  WorldToScreen(a.min.x, a.max.y, x1, y1);
  WorldToScreen(a.max.x, a.min.y, x2, y2);
  // Nothing is drawn when the work area lies wholly outside the window.
  if (x1 >= w.right || x2 <= w.left || y2 <= w.top || y1 >= w.bottom) return;
  // The corners are pulled to one pixel inside the window, so the fill leaves the window's border
  // lines untouched.
  if (x1 <= w.left) x1 = int16_t(w.left + 1);
  if (y1 <= w.top) y1 = int16_t(w.top + 1);
  if (x2 >= w.right) x2 = int16_t(w.right - 1);
  if (y2 >= w.bottom) y2 = int16_t(w.bottom - 1);
  // Colour number 257 is drawn as 261, the kColorWhite value; any other WorkAreaColor goes through
  // ColorOfNumber as it is.
  SolidFill(x1, y1, x2, y2, core::ColorOfNumber(WorkAreaColor == 257 ? int16_t(261) : WorkAreaColor));
  // The grid gets the clipped rectangle, so its lines stay inside the fill.
  if (WorkAreaGridLines == 1) DrawWorkAreaGrid(x1, y1, x2, y2);
}

void DrawWorkArea(bool full) {
  // The fill comes before the outline and the marks so that it does not cover them.
  if (full) FillWorkArea();
  core::SetDrawMode(13, 4);
  DrawWorldRect(core::WorkAreaBox);
  if (full) DrawWorkAreaMarks();
  if ((core::DisplayModeFlags & 0x40) != 0 && (core::WorkMode == 0 || core::WorkMode == 3)) DrawFrameFile();
}

void ResetViewBackgroundState() {
  // The same values as the definitions above.
  ViewBackgroundRgb = 0xE1E1FF;
  WorkAreaGridLines = 0;
  LayerVisibleHook = nullptr;
}

}  // namespace ui
