#pragma once
// What the view shows beneath its content: the background, millimetre
// rulers along its top and left edges, the column of layer boxes (the
// legend) and the work area, the machine's usable table, with its dotted
// grid, outline, layout frame, centre lines, zero mark and the user's frame
// drawing. FitViewToRect ends with ClearView (through ClearViewHook); the
// redraws clear and draw the work area before they draw paths.
#include <cstdint>
#include <string>

namespace ui {

// Set together with WorkAreaColor by the screen colour scheme.
extern uint32_t ViewBackgroundRgb;  // 0x00RRGGBB fill of the view; (225, 225, 255) at start
extern uint8_t WorkAreaGridLines;   // 1: dotted grid lines inside the work area

// The legend shows the drawing's layers, which live above the toolkit:
// layers 0 to LayerCountHook () (path_drawing.hpp; null: layer 0 only),
// hidden ones grey. Null: every layer shown.
extern bool (*LayerVisibleHook)(int16_t layer);

// A ruler's tick spacing in mm for a scale in pixels per mm, and the
// decimals its labels need. The work-area grid uses the same spacing.
struct TRulerStep {
  double step;
  int16_t decimals;
};
TRulerStep RulerTickStep(float scale);
// The value with that many decimals, trailing zeros and a bare point
// removed, no leading blanks: (12.5, 2) "12.5", (20, 1) "20".
std::string FormatRulerNumber(double value, int16_t decimals);

// The layout margins in mm: a positive setting is a percentage of the
// work area's width (left, right) or height (bottom, top), a negative one
// a length in mm; margins that overlap are scaled to leave 1 mm.
struct TWorkAreaMargins {
  float left, bottom, right, top;
};
TWorkAreaMargins ComputeWorkAreaMargins();

// Background, right border, rulers (when ViewWindow's flag is set and its
// left edge is above 0) and the legend (when LegendRect's flag is set).
void ClearView();
void DrawRulers();
void DrawLayerLegend();
// The visible part of the work area, filled up to one pixel inside the
// window border, with its grid lines.
void FillWorkArea();
// Full: the fill, the outline and the marks of LayoutMargins' display bits
// (1 layout frame, 2 centre lines, 4 zero mark); otherwise the outline
// alone. Then the frame file, when DisplayModeFlags asks for it.
void DrawWorkArea(bool full);

void ResetViewBackgroundState();

}  // namespace ui
