#pragma once
// Redraw of the work view: the drawing's layers and the selection over the
// view background. Zoom, the relief background and the display modes that
// show pictures come with the view commands; until then every mode draws
// the layers on the work area.
#include <cstdint>
#include <string>

namespace drawing {

// The whole drawing: the view cleared, then every shown layer in its colour
// and the selection on top.
void RedrawDrawing(uint8_t kind);
// The drawing, then the named path file (the kind's file) over it.
void RedrawCurrentView(const std::string& fileName, uint8_t kind);

// The selection's colour on screen.
inline constexpr int16_t kSelectionColor = 12;

}  // namespace drawing
