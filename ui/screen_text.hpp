#pragma once
// Text on the grid of character cells that own dialogs, forms, menus and
// info lines lay out on: cells of 8 x 16 pixels, column 0 and row 0 at the
// top left of the screen, in the fixed-pitch GridFont. Codes 1..31 are drawn
// as small pictures (arrows, triangles, bars) and "_" as a line, so that
// dialog texts can carry them without a font that has such glyphs.
//
// Texts are DOS code page bytes, at most 255 of them (the short strings of
// the records they come from). RGB values are 0x00RRGGBB.
#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

inline constexpr int16_t kCellWidth = 8;
inline constexpr int16_t kCellHeight = 16;
inline constexpr int16_t kCellTextOffsetY = 5;  // text reference point below the cell's top row

// Writes the characters from pixel (x, y) on, one cell (8 pixels) each, in
// the current colour and font.
void CellText(int16_t x, int16_t y, std::string_view text);

// Text at cell (col, row) on a bar of background colour number `background`
// (260: RGB (192, 192, 200)) in `textColor`; inverted swaps the two.
void GridText(int16_t col, int16_t row, std::string_view text, int16_t background, int16_t textColor,
              bool inverted);
// Text without a background in colour B, or colour A when inverted; copy mode after.
void GridTextNoFill(int16_t col, int16_t row, std::string_view text, int16_t colorA, int16_t colorB,
                    bool inverted);
// GridText not inverted, then copy mode.
void WriteGridText(int16_t col, int16_t row, std::string_view text, int16_t background, int16_t textColor);
// Text without a background in RGB B, or RGB A when inverted; copy mode after.
void GridTextRgb(int16_t col, int16_t row, std::string_view text, uint32_t rgbA, uint32_t rgbB, bool inverted);

// Solid bar over `width` cells from (col, row): the band a GridText background covers.
void FillGridCells(int16_t col, int16_t row, int16_t width, uint32_t rgb);
// The sunken white box of an input field around `width` cells from (col, row).
void DrawCellFieldBox(int16_t col, int16_t row, int16_t width);

// The pixel of the cell nearest the screen's centre, up and left: dialogs centre on it.
void ScreenCentreCell(int16_t& x, int16_t& y);

void TrimTrailingBlanks(std::string& text);

}  // namespace ui
