#pragma once
// Two inspection tools over the relief work file in the view: the point
// measure reads out the position, height and slopes of the cell under the
// mouse, and the height line draws the profile of the relief row under the
// mouse above the view and can append it to the drawing.
#include <cstdint>
#include <string>

#include "core/relief_header.hpp"

namespace relief {

// The cell under a world point: column nearest((x - OriginX) / StepX) and
// row nearest(Rows - (y - OriginY) / StepY - 1), each held in the relief.
void ReliefCellAt(const core::TReliefHeader& h, float x, float y, int32_t& row, int32_t& column);

// What the point measure reads out of a cell and its four neighbours (a
// missing neighbour at the border replaced by the cell itself).
struct TPointReading {
  float x = 0, y = 0;          // the cell's centre, mm
  float height = 0;            // mm: raw x ZScale + ZOffset, or from RawMin
  float slopeA = 0, slopeB = 0;  // degrees, along the row and along the column
  int32_t row = 0, column = 0;
  int32_t raw = 0, left = 0, right = 0, above = 0, below = 0;
  int32_t paletteIndex = 0;
};
// False when the cells cannot be read.
bool ReadReliefPoint(const std::string& name, int32_t row, int32_t column, bool zOffsetMode, TPointReading& reading);

// Follows the mouse over the relief with the read-out in the info area
// until a button is pressed; true for the left button, which marks the
// point and leaves the cell's raw value and palette index in the outputs
// (both start as ImageRampBase).
bool RunReliefPointMeasure(int32_t& raw, int32_t& paletteIndex, uint8_t zOffsetMode);

// The height line: the profile of the row under the mouse above the view;
// ended with the middle button (or Shift + right) it offers to append the
// row to "VekArZw.TMP". Without relief data: error text 42.
void RunReliefHeightLine();
// Row r of the relief work file as a polyline appended to the path file:
// a contour start at column 0, lines to the others, at y = raw x ZScale +
// ZOffset. False when nothing was appended.
bool AppendReliefHeightLine(const std::string& pathFile, int32_t row);

}  // namespace relief
