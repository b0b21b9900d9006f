#pragma once
// The relief in the work view: every screen pixel takes the colour of the
// relief cell under it, as 8-bit image lines through the height tables of
// the program palette. Renderings: the height image (grey or tinted, plain
// or stretched by the contrast setting), the slope image, the shaded image
// lit from a point light, and the two-colour level image of the level
// dialogs. The files are streamed a row per screen line, each needed row
// read once; only the shaded image loads the whole relief.
//
// Holes (raw -32767) are drawn in one fixed colour; other cells outside the
// head's raw range take the nearest end of the ramp.
#include <array>
#include <cstdint>
#include <string>

#include "core/path_records.hpp"
#include "core/relief_header.hpp"
#include "relief/relief_grids.hpp"

namespace relief {

// The overlay of the gathered elements over the relief; both on at start,
// the previews switch them.
extern uint8_t ReliefOverlayFlag1;
extern uint8_t ReliefOverlayFlag2;
// Relief rows read from files by the drawings since the last reset (a
// measure for tests: each needed row is read once).
extern uint32_t ReliefRowsRead;

inline constexpr int kReliefColumnTableSize = 3200;
inline constexpr int32_t kReliefMaxLinePixels = 3198;
// Colour-table index of holes: fixed colour 9 (87, 87, 255), near the view's background.
inline constexpr uint8_t kReliefHoleColourIndex = 10 + 9;
using TReliefColumnTable = std::array<int32_t, kReliefColumnTableSize>;

// ---- The screen raster of a relief ---------------------------------------------------------
struct TReliefRaster {
  int32_t firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;  // rows counted from the bottom
  int32_t visibleColumns = 0;
  int32_t x0 = 0;     // screen x of the first drawn pixel
  int32_t width = 0;  // pixels of a line, at most 3198
  bool Drawable() const { return lastColumn > firstColumn && lastRow > firstRow && width > 0; }
};
// The world value clamped into the view, as a cell index clamped to 0..count.
int32_t ClampedCellIndex(int32_t count, float viewEnd, float viewOrigin, float step, float origin, float world);
TReliefRaster ReliefScreenRaster(const core::TReliefHeader& header);
// File row drawn on screen line y; negative above the relief.
int32_t ReliefRowOfScreenLine(const core::TReliefHeader& header, int32_t y);
// Pixel -> cell tables, entries 0 .. w + 1 filled and the last repeated up to 3199.
void ColumnTableForRow(int32_t width, int32_t columns, int32_t x0, TReliefColumnTable& table, float stepX,
                       float originX);
void ColumnTableByScale(int32_t width, int32_t visibleColumns, TReliefColumnTable& table, float stepX);
void ColumnTableByRatio(int32_t width, int32_t visibleColumns, TReliefColumnTable& table, float ratio);
// round((a - b) factor) + 32 limited to 32 .. PaletteColorCount.
int32_t HeightPaletteIndex(int32_t a, int32_t b, float factor);

// ---- Drawing --------------------------------------------------------------------------------
// By the display style (settings block 58 byte 6): 0, 1 height image, 2
// slope image, 3 shaded image of the work file; then the overlays.
void RedrawRelief();
void DrawReliefGreyImage();
// The relief or background height file: shaded when the style is 3 and the
// relief view is on (DisplayModeFlags 2), else the contrast image.
void DrawHeightFileImage(const std::string& name);
// The height image with the ramp stretched by |ReliefContrast| / 10 (plain at 0).
void DrawContrastHeightImage(const std::string& name);
void DrawShadedReliefFile(const std::string& name);
// The cells become shading values 0..22627 of the light at (x, y, z); RawMin
// (at most 0) and RawMax their range. A confirmed Esc: IoErrorCode 1, the
// rows not reached shade as 0. progress: the progress bar over the rows
// (long work of its own, as in the render view).
void ShadeReliefGrid(TReliefGrid& grid, const core::TPathRecord& light, bool progress = false);
void DrawShadedGrid(const TReliefGrid& grid);
// The work file in two colours split at a height (mm; with ZOffset when
// ReliefZOffsetMode is on).
void DrawReliefLevelImage(float level);
// The work file with a level (mm, with ZOffset when ReliefZOffsetMode is
// on) applied: side 1 draws the cells at or above it as the highest, side
// 0 the cells at or below it as the lowest; the rest by their heights.
void DrawReliefLevelPreview(uint8_t side, float level);
void DrawReliefSlopeImage();
void DrawReliefShadowEdges();
void DrawReliefOverlays();

// The relief's part of the work view's display modes: 5 the relief as a
// height file, 7, 15, 16 and 25 shadow edges and relief, 8 the slope image,
// 9 and 18 the relief, 14 the background height file "Hintergr.TMH", 17
// shadow edges, relief and the edges again; other modes draw nothing. False
// when the user cancelled the drawing with Esc.
bool DrawReliefMode(uint8_t mode);
// XY extents of the relief work file; false when it holds no relief.
bool ReliefWorkExtents2D(core::TBox2D& box);

void ResetReliefDisplayState();

}  // namespace relief
