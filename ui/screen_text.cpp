/*
 * Draws text on the 8 x 16 character-cell grid. CellText gives each byte one cell: codes below 32
 * become pictures from kCharPictures, '_' becomes a drawn line, and every other byte is drawn by
 * DrawCharXY. The grid functions turn (col, row) into pixels with CellX and CellTextY before
 * calling it. GridText first paints the bar behind the text, using the fixed RGB grey for colour
 * number 260 and a solid fill of the numbered colour otherwise; the no-fill variants only set a
 * colour. GridTextNoFill, GridTextRgb and WriteGridText end in copy mode.
 */
#include "ui/screen_text.hpp"

#include <algorithm>
#include <array>

#include "core/base_drawing.hpp"
#include "ui/own_windows.hpp"
#include "ui/view_transform.hpp"

namespace ui {

namespace {

using platform::Rgb;

constexpr int16_t kPanelGreyNumber = 260;           // drawn as the bar grey below, not its screen colour
constexpr uint32_t kPanelGrey = Rgb(192, 192, 200);
constexpr uint8_t kPictureGrey = 12;                // near black: the pictures look alike in every colour
constexpr size_t kMaxTextLength = 255;              // texts come from short strings

// Pictures of the codes 1..31: seven rows of eight pixels, bit 0x80 leftmost.
// Codes without a picture are all zero and only take their cell.
using CharPicture = std::array<uint8_t, 7>;
// Built once at compile time by the lambda. Rows left unset stay zero, code 0 included, so
// DrawCharPicture sets no pixel for them.
constexpr std::array<CharPicture, 32> kCharPictures = [] {
  std::array<CharPicture, 32> t{};
  t[1] = {0, 0, 0, 0, 0, 0, 0xFF};
  t[4] = {0x1C, 0x2C, 0xCC, 0xCC, 0xCC, 0xD0, 0xE0};
  t[8] = {0x58, 0x64, 0x44, 0x44, 0x44, 0x00, 0x7C};
  t[15] = {0x1E, 0x12, 0x18, 0x10, 0x30, 0x50, 0xF0};
  t[19] = {0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6};
  t[21] = {0x10, 0x30, 0x7F, 0xFF, 0x7F, 0x30, 0x10};
  t[24] = {0x10, 0x38, 0x7C, 0x10, 0x10, 0x10, 0x10};
  t[25] = {0x10, 0x10, 0x10, 0x10, 0x7C, 0x38, 0x10};
  t[26] = {0x08, 0x0C, 0xFE, 0x0C, 0x08, 0, 0};
  t[27] = {0x20, 0x60, 0xFE, 0x60, 0x20, 0, 0};
  t[29] = {0x28, 0x6C, 0xFE, 0x6C, 0x28, 0, 0};
  t[30] = {0x10, 0x38, 0x7C, 0xFE, 0, 0, 0};
  t[31] = {0, 0, 0, 0xFE, 0x7C, 0x38, 0x10};
  return t;
}();

// Row k of the picture goes to pixel row y + k, and bit 0x80 >> b to column x + b, so a picture
// covers at most the top-left 8 x 7 pixels of its cell. The code must be below 32, which CellText
// checks before calling.
void DrawCharPicture(int16_t x, int16_t y, uint8_t code) {
  const CharPicture& rows = kCharPictures[code];
  for (int k = 0; k < int(rows.size()); ++k) {
    const uint8_t bits = rows[size_t(k)];
    for (int b = 0; b < 8; ++b)
      if (bits & (0x80 >> b)) core::DrawGreyPixel(int16_t(x + b), int16_t(y + k), kPictureGrey);
  }
}

// Keeps the first 255 bytes and passes shorter texts unchanged, so a 300-byte text draws 255
// cells.
std::string_view Limited(std::string_view text) { return text.substr(0, std::min(text.size(), kMaxTextLength)); }

int16_t CellX(int16_t col) { return int16_t(col * kCellWidth); }
// Example: row 2 gives 2 * 16 + 5 = 37.
int16_t CellTextY(int16_t row) { return int16_t(row * kCellHeight + kCellTextOffsetY); }

// The bar a text of `cells` characters at (col, row) stands on.
void CellBarCorners(int16_t col, int16_t row, int cells, int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2) {
  x1 = CellX(col);
  // The bar covers pixel rows 4..15 of the cell: row 1 gives y1 = 20 and y2 = 31.
  y1 = int16_t(row * kCellHeight + 4);
  // Clamped so a long text cannot wrap the int16_t. Example: col 10 with 5 cells gives x1 = 80 and
  // x2 = 80 + 40 - 1 = 119.
  x2 = int16_t(std::clamp(int(x1) + kCellWidth * cells - 1, -32768, 32767));
  y2 = int16_t(row * kCellHeight + 15);
}

}  // namespace

// Characters advance a fixed 8 pixels whatever the font's glyph widths. The '_' line runs from cx
// + 1 to cx + 8 at y + 8.
void CellText(int16_t x, int16_t y, std::string_view text) {
  text = Limited(text);
  for (size_t i = 0; i < text.size(); ++i) {
    const int16_t cx = int16_t(x + kCellWidth * int(i));
    const uint8_t c = uint8_t(text[i]);
    if (c < 32)
      DrawCharPicture(cx, y, c);
    else if (c == '_')
      core::DrawLine(int16_t(cx + 1), int16_t(y + 8), int16_t(cx + 8), int16_t(y + 8));
    else
      core::DrawCharXY(cx, y, c);
  }
}

// An empty text draws nothing, not even the bar. When inverted, textColor fills the bar and
// background colours the text.
void GridText(int16_t col, int16_t row, std::string_view text, int16_t background, int16_t textColor,
              bool inverted) {
  text = Limited(text);
  if (text.empty()) return;
  int16_t x1, y1, x2, y2;
  CellBarCorners(col, row, int(text.size()), x1, y1, x2, y2);
  const int16_t bar = inverted ? textColor : background;
  // Only the bar colour is compared with 260, so after inverting, a textColor of 260 gets the RGB
  // grey bar.
  if (bar == kPanelGreyNumber) {
    core::FillBar(x1, y1, x2, y2, kPanelGrey);
  } else {
    core::SetFillStyle(1, bar);
    core::DrawFilledRect(x1, y1, x2, y2);
  }
  core::SetDrawColor(inverted ? background : textColor);
  CellText(CellX(col), CellTextY(row), text);
  WorldPenLifted = 1;
}

void GridTextNoFill(int16_t col, int16_t row, std::string_view text, int16_t colorA, int16_t colorB,
                    bool inverted) {
  // Takes no limit of its own; CellText cuts the text to 255 characters.
  if (text.empty()) return;
  core::SetDrawColor(inverted ? colorA : colorB);
  CellText(CellX(col), CellTextY(row), text);
  WorldPenLifted = 1;
  core::SetCopyMode();
}

void WriteGridText(int16_t col, int16_t row, std::string_view text, int16_t background, int16_t textColor) {
  GridText(col, row, text, background, textColor, false);
  core::SetCopyMode();
}

void GridTextRgb(int16_t col, int16_t row, std::string_view text, uint32_t rgbA, uint32_t rgbB, bool inverted) {
  if (text.empty()) return;
  core::SetDrawColorRGB(inverted ? rgbA : rgbB);
  CellText(CellX(col), CellTextY(row), text);
  WorldPenLifted = 1;
  core::SetCopyMode();
}

// Uses the same corners as GridText's bar, so it covers exactly the band of a `width`-character
// GridText. A width of zero or less draws nothing.
void FillGridCells(int16_t col, int16_t row, int16_t width, uint32_t rgb) {
  if (width <= 0) return;
  int16_t x1, y1, x2, y2;
  CellBarCorners(col, row, width, x1, y1, x2, y2);
  core::FillBar(x1, y1, x2, y2, rgb);
}

void DrawCellFieldBox(int16_t col, int16_t row, int16_t width) {
  const int16_t x = CellX(col), y = int16_t(row * kCellHeight);
  // The box reaches 2 pixels past the cells on each side and spans pixel rows 2..17 of the row.
  // Example: col 5, row 3, width 10 gives (38, 50)-(122, 65).
  DrawFieldBox(int16_t(x - 2), int16_t(y + 2), int16_t(x + kCellWidth * width + 2), int16_t(y + 17), 0);
}

void ScreenCentreCell(int16_t& x, int16_t& y) {
  // Floor to whole cells, so a (never expected) negative size stays on the grid too.
  const int hx = core::ScreenMaxX / 2, hy = core::ScreenMaxY / 2;
  // Example: ScreenMaxX 639 and ScreenMaxY 479 give hx 319 and hy 239, so x = 319 - 7 = 312 and y
  // = 239 - 15 = 224.
  x = int16_t(hx - ((hx % kCellWidth) + kCellWidth) % kCellWidth);
  y = int16_t(hy - ((hy % kCellHeight) + kCellHeight) % kCellHeight);
}

// Removes only spaces, not other blanks; an all-space text becomes empty.
void TrimTrailingBlanks(std::string& text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
}

}  // namespace ui
