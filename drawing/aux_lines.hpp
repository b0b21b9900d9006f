#pragma once
// The auxiliary lines the user places over the drawing (settings block 1):
// up to 55 vertical and 55 horizontal lines. Points and boxes placed with
// the mouse snap to them within 10 pixels; the rubber-band rectangle of this
// module spans a rectangle whose corners snap.
#include <array>
#include <cstdint>

#include "core/path_records.hpp"

namespace drawing {

inline constexpr int kAuxLinesBlock = 1;
inline constexpr int kAuxLinesPerAxis = 55;
inline constexpr float kAuxLineUnused = -10000.0f;  // a position at or below this ends a list
inline constexpr int16_t kAuxSnapPixels = 10;

inline constexpr int kAuxLinesBlockSize = 443;  // 55 x, 55 y, show flag, snap flag, one spare byte

// Block 1 as the snapping reads it.
struct TAuxLines {
  std::array<float, kAuxLinesPerAxis> x{};  // vertical lines
  std::array<float, kAuxLinesPerAxis> y{};  // horizontal lines
  uint8_t shown = 0;
  uint8_t snap = 0;
};

TAuxLines ReadAuxLines();

// The nearest line of each list closer than limit (the earlier on equal
// distances) moves point.x or point.y onto it and sets point.kind to 10.
// dx, dy: the distances of the lines found, limit where none was closer.
void SnapPointToAuxLines(const TAuxLines& lines, core::TPathRecord2D& point, float& dx, float& dy, float limit);
// With AuxLineSnapOn: snaps to the lines of block 1 within 10 pixels.
void SnapToAuxLines(core::TPathRecord2D& point);
// The lines are shown and caught, and the pointer lies within 10 pixels of one.
bool CursorNearAuxLine();
// With both flags of block 1 set: moves the box, keeping its size, so that
// its nearest edge or its centre line lies on a line within 10 pixels.
void SnapBoxToAuxLines(core::TBox2D& box);
// The rubber band: the first corner typed or clicked, then either a click
// (the second corner follows the mouse, or is typed) or a drag. Both
// corners snap. rect comes back with the minima in min; ok is false when
// cancelled or thinner than 0.001 mm either way.
void PickRectangleWithSnap(core::TBox2D& rect, bool& ok);

// The lines of block 1 in the view, dotted in colour 1.
void DrawAuxLines();

}  // namespace drawing
