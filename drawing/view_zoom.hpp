#pragma once
// Fitting the view: to the extents of what a display mode shows, to a
// dragged rectangle, a zoom step out, a percentage of the work area, and the
// moves of the graphics tool panel.
#include <cstdint>
#include <string>

#include "core/path_records.hpp"
#include "ui/choice_menu.hpp"

namespace drawing {

// The XY extents of the shown layers of a family (kind and 3: 0 drawing
// layers, 1 tool-path layers, 2 layer tool files). Unless kind bit 7 is set,
// a box the layers did not reach becomes the work area.
void LayerKindExtents(uint8_t kind, core::TBox2D& box);
// The extents of what the mode shows (nothing happens when they are empty),
// then RedrawView on them.
void ZoomToExtents(const std::string& fileName, uint8_t mode);
// A rectangle the user drags becomes the view.
void ZoomToWindow(const std::string& fileName, uint8_t mode);
// Three times as wide and high about the view's centre.
void ZoomOutThreeTimes(const std::string& fileName, uint8_t mode);
// The same three for the whole drawing, the mode adjusted to its background.
void ZoomToExtentsDrawing(uint8_t mode);
void ZoomToWindowDrawing(uint8_t mode);
void ZoomOutDrawing(uint8_t mode);
// The zoom menu's record with its entries; it keeps the menu's place.
ui::TChoiceMenu& ZoomMenuRecord();
// The zoom menu: all, the selection (not offered when b is 255), and 10% ..
// 500% of the work area.
void ZoomMenu(const std::string& fileName, uint8_t mode, uint8_t b);
// One choice of the graphics tool panel: 1..9 the 3 x 3 pad (5 redraws, the
// others move the view by 70 % of its size, but never further away from the
// work area), 10 zoom rectangle, 11 zoom out, 12 all, 13 the work area.
// False when nothing was done (a move that could not move).
bool ExecuteNavigatorChoice(const std::string& fileName, uint8_t mode, int16_t choice);
// The graphics tool panel: with mode bit 0x20 it first fits the work area
// and stays until closed; otherwise it executes one choice.
void ViewNavigatorPad(const std::string& fileName, uint8_t mode);

}  // namespace drawing
