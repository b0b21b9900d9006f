#pragma once
// The world-to-screen view: millimetres in the drawing to pixels of the view window.
#include <cstdint>

#include "core/path_records.hpp"

namespace ui {

extern float ViewScaleX, ViewScaleY;    // pixels per millimetre, always equal
extern float ViewOriginX, ViewOriginY;  // world x at the left, world y at the bottom
extern float ViewEndX, ViewEndY;        // world x at the right, world y at the top
extern core::TBox2D CurrentViewBox;     // the rectangle last fitted
extern uint8_t ViewMarginPx;
extern float WorldPenX, WorldPenY;
extern uint8_t WorldPenLifted;
extern float CursorCircleRadius;  // mm

// Makes the rectangle fill the view, anchored at its lower left corner.
void FitViewToRect(const core::TBox2D& rect);
void BuildCircleTemplate();

void ResetViewTransformState();

}  // namespace ui
