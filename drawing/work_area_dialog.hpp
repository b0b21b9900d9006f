#pragma once
// The work-area dialog: where the zero point lies on the work area (one of
// nine grid points, or free limits), its size or corners, the display bits
// and margins, the frame option, and the four actions that fit the work area
// to the drawing, centre the drawing in it, centre the work area on the zero
// point, or place the drawing with the mouse. Every action takes all layers
// 0..LayerCount and all text lines.
#include <cstdint>

#include "core/path_records.hpp"

namespace drawing {

// Zero-point markers: 19..27 the grid points row by row from the top left,
// 28 free limits.
inline constexpr int16_t kZeroMarkerFirst = 19;
inline constexpr int16_t kZeroMarkerFree = 28;

// Dialog mode bits of WorkAreaLimitsDialog.
enum : uint8_t {
  kLimitsFrameOff = 1,     // no frame option field
  kLimitsMarginsOff = 2,   // neither margins nor frame option
  kLimitsNoActions = 4,    // the four action buttons disabled
  kLimitsZeroGrid = 8,     // the zero-point choice shown
  kLimitsNoRedraw = 0x80,  // no redraw at the end
};

// Where the zero point lies on the box: 'L', 'Z', 'R' for the x class
// (|min x|, |centre x|, |max x| below 0.001, tested in this order) plus 0,
// 64, 128 for the y class likewise; 0 when either class is missing.
uint8_t ZeroPointCodeOf(const core::TBox2D& box);
uint8_t ZeroPointCode();  // of WorkAreaBox
// The marker of a code: bottom row for the plain letters, middle row for +64,
// top row for +128; 28 for code 0.
int16_t ZeroPointMarker(uint8_t code);
// The limits of a grid marker (19..27) for a width and height; the box's
// kind bytes stay. Other markers change nothing.
void LimitsFromSize(int16_t marker, float width, float height, core::TBox2D& box);

// The drawing's extents: all layer files (drawing kinds) and the text lines;
// the work area itself when both are empty.
core::TBox2D DrawingExtents();

// Corners ordered; with width and height of at least 0.001 the display bits
// and the frame option go into block 3 and the work area is stored (true);
// else the box returns to `before` and the error box tells why (false).
bool StoreWorkAreaLimits(const core::TBox2D& before);

void FitWorkAreaToDrawing();
void CentreDrawingInWorkArea();
void CentreWorkAreaOnZero();
// The drawing's outline follows the pointer; F3 and F4 turn it by 30
// degrees, the left button or Enter places it, the right button or Esc
// leaves everything as it was.
void PlaceDrawingWithMouse();

void WorkAreaLimitsDialog(uint8_t mode);
void WorkAreaDialog();  // the dialog with the zero-point choice and every field

}  // namespace drawing
