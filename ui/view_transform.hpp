#pragma once
// The world-to-screen view: millimetres in the drawing to pixels of the view
// window (core::ViewWindow), a world pen that clips to the visible area, the
// point markers, labels at world points, the snap-grid dots, the colours of
// layers and records, and the save and restore of the whole view around
// drawing into another surface.
//
// Screen y grows downwards while world y grows upwards. The view variables
// are always set together: ViewEndX = ViewOriginX + (right - left) / ViewScaleX
// and ViewEndY = ViewOriginY + (bottom - top) / ViewScaleY.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "core/crosshair.hpp"
#include "core/path_records.hpp"
#include "core/work_area.hpp"

namespace ui {

// ---- View variables --------------------------------------------------------
extern float ViewScaleX, ViewScaleY;    // pixels per millimetre, always equal
extern float ViewOriginX, ViewOriginY;  // world x at the left, world y at the bottom
extern float ViewEndX, ViewEndY;        // world x at the right, world y at the top
extern core::TBox2D CurrentViewBox;     // the rectangle last fitted
extern uint8_t ViewMarginPx;            // pixels left around a fitted rectangle; 8
extern uint8_t ViewIsSet;               // 1 once a redraw has fitted the view (2 after a projection)

// The world pen: end of the last world line or move.
extern float WorldPenX, WorldPenY;
// 1 when the device position does not match the world pen (after a move,
// after clipping, after text output); the next visible line starts with a move.
extern uint8_t WorldPenLifted;
extern uint8_t LastDrawnKind;  // 10 after a line, 11 after a move, 12 after a point record

// Loaded with the work-area settings; one variable each, shared with core.
using core::PointMarkerMode;  // display of single path points
using core::SnapGridShown;    // 1 while the snap-grid dots are shown
using core::SnapGridStepX;    // mm
using core::SnapGridStepY;
extern float CursorCircleRadius;  // mm, the circle around the crosshair
using core::CursorCirclePixels;   // that radius in pixels, recomputed by every fit
using core::CursorCircleTable;    // its 40 corners as pixel offsets

extern int16_t WorkAreaColor;  // colour number of the work-area fill; 274 = black

// Clears the view (view background of the screen); FitViewToRect calls it
// last. Null: nothing is cleared.
extern void (*ClearViewHook)();

#pragma pack(push, 1)
// The whole drawing-surface state, saved around drawing into another surface.
struct TViewState {
  float ViewScaleX, ViewScaleY, ViewOriginX, ViewOriginY, ViewEndX, ViewEndY, WorldPenX, WorldPenY;
  int16_t ScreenMaxX, ScreenMaxY, DrawingAreaTop;
  uint8_t ViewWindow[9];  // rulers flag, then i16 left, top, right, bottom
};
#pragma pack(pop)
static_assert(sizeof(TViewState) == 47);

// Pixels of a product in world units, rounded half to even (the processor's
// mode) after limiting to +-kFarPixels; NaN gives +kFarPixels. Every
// float-to-integer conversion of a coordinate goes through here, because
// path files are outside input and converting an unbounded float is undefined.
inline constexpr float kFarPixels = 1.0e8f;
inline int32_t RoundPixel(float v) {
  v = v < -kFarPixels ? -kFarPixels : v;
  v = v > kFarPixels || v != v ? kFarPixels : v;
#if defined(__SSE__)
  return _mm_cvtss_si32(_mm_set_ss(v));
#else
  return int32_t(std::lrint(v));
#endif
}

// ---- Transform and fitting -------------------------------------------------
// Pixel of a world point, each coordinate limited to -32000..32000.
void WorldToScreen(float x, float y, int16_t& sx, int16_t& sy);
// Makes the rectangle fill the view, anchored at its lower left corner with
// half the margin; degenerate windows and rectangles give unit views.
void FitViewToRect(const core::TBox2D& rect);
void BuildCircleTemplate();

// ---- World pen ---------------------------------------------------------------
void WorldMoveTo(float x, float y);
void WorldLineTo(float x, float y);  // clipped to the view in world coordinates
// WorldLineTo to the point of every record in turn (the records' kinds are
// not looked at): the same pixels and pen state. A stretch of points inside
// the view goes to the screen as one chain of lines.
void WorldLinesTo(const core::TPathRecord* records, size_t count);
// A line, or a single point when the pen was just moved to exactly (x, y).
void WorldLineToOrPoint(float x, float y);
void DrawWorldRect(const core::TBox2D& rect);

// ---- Markers and labels ----------------------------------------------------
void DrawWorldMarker(int16_t kind, float x, float y);  // kind 0..15
void DrawRecordMarker(const core::TPathRecord& record);
void DrawWorldSquare(int16_t halfSize, float x, float y);
void DrawFlagCross(int16_t sx, int16_t sy, int16_t colour);
void DrawWorldLabel(std::string_view text, int16_t colour, float x, float y);  // DOS code page
void DrawSnapGrid();

// ---- Colours -----------------------------------------------------------------
uint8_t LayerColor(int16_t layer);
int16_t LayerLabelColor(int16_t layer);
int16_t ColorNumberOfRgb(int32_t rgb);  // red in the low byte
int16_t RecordColorNumber(const core::TPathRecord& record);

// ---- Saving the view ---------------------------------------------------------
void SaveViewState(TViewState& state);
void RestoreViewState(const TViewState& state);

void ResetViewTransformState();

}  // namespace ui
