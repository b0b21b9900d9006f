#pragma once
// Picture files to grids of grey values, and drawing into picture files.
//
// Photo engraving and the picture previews start from a BMP, GIF or JPEG
// file turned into one 16-bit grey value per pixel. The other direction, the
// picture export, points `DrawDC` at an off-screen 24-bit bitmap so that
// every drawing primitive paints into it, then saves it by the extension of
// the file name as BMP, JPEG or GIF.
//
// Grey of a colour: trunc(0.3 R + 0.59 G + 0.11 B) in the normal scale
// (0..255); 100 times that in the fine scale (0..25500), computed in
// integers so that no rounding of binary fractions creeps in. Palette
// pictures (1, 4, 8 bits) always give the normal scale; a GIF's see-through
// colour is the white background.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/images.hpp"
#include "platform/surface.hpp"

namespace ui {

// height rows of width signed 16-bit values, one contiguous block; row 0 is
// the top row of the picture, value x of a row the pixel in column x.
struct TPictureGrid {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<int16_t> cells;
  // Pixels of the picture's see-through colour were found (they hold white).
  bool transparent = false;

  bool Empty() const { return cells.empty(); }
  int16_t* Row(int32_t y) { return cells.data() + size_t(y) * size_t(width); }
  const int16_t* Row(int32_t y) const { return cells.data() + size_t(y) * size_t(width); }
  int16_t At(int32_t x, int32_t y) const { return cells[size_t(y) * size_t(width) + size_t(x)]; }
};

// The error code a 32-bit picture leaves in core::IoErrorCode: the loaders
// have no grey conversion for it.
inline constexpr int32_t kPictureFormatError = 200;
// The error code of a picture export that could not be saved.
inline constexpr int32_t kPictureSaveError = 102;

// Grey of a colour (0..255 each) in the normal or fine scale.
int32_t GreyOfColor(uint32_t red, uint32_t green, uint32_t blue, bool fine);

// Load the file with the reader of its format only (a GIF named ".BMP" is
// not read) and convert it with BitmapToGreyGrid. A missing or damaged file
// gives no grid: width and height 0, rows empty, core::IoErrorCode untouched.
void LoadBmpGreyGrid(const std::string& fileName, bool fine, int32_t& width, int32_t& height, TPictureGrid& rows);
void LoadGifGreyGrid(const std::string& fileName, bool fine, int32_t& width, int32_t& height, TPictureGrid& rows);
// The same with the reader's verdict (TooLarge for a picture beyond what
// the readers hold; None when the file could not be read at all).
void LoadBmpGreyGrid(const std::string& fileName, bool fine, int32_t& width, int32_t& height, TPictureGrid& rows,
                     platform::ImageError& error);
void LoadGifGreyGrid(const std::string& fileName, bool fine, int32_t& width, int32_t& height, TPictureGrid& rows,
                     platform::ImageError& error);
void LoadJpegGreyGrid(const std::string& fileName, bool fine, int32_t& width, int32_t& height, TPictureGrid& rows);

// A JPEG's grey values (as LoadJpegGreyGrid gives them) a row at a time,
// without holding the picture: width and height are set before the first
// row; row(y, values) returns false to stop. False when the file cannot be
// read or decoded (width and height then 0), or when row stopped it.
bool LoadJpegGreyRows(const std::string& fileName, bool fine, int32_t& width, int32_t& height,
                      const std::function<bool(int32_t y, const int16_t* values)>& row);

// The grey of one row of a picture in its own format, as BitmapToGreyGrid
// converts every row.
class TGreyRowConverter {
 public:
  // Pixels of transparentIndex (palette pictures; -1 none) become white.
  TGreyRowConverter(int bitsPerPixel, const std::vector<uint32_t>& palette, bool fine,
                    int16_t transparentIndex = -1);
  void operator()(const uint8_t* src, int16_t* dst, int32_t width) const;

 private:
  int bits_;
  int32_t divisor_;
  std::array<int16_t, 256> grey_{};
  bool greyIsIndex_ = false;  // a grey ramp palette: each index is its own grey
};

// By the picture's own format: 1, 4 and 8 bits -> the grey (normal scale)
// of the palette entry (a black-and-white 1-bit picture gives 0 and 255),
// the see-through index of a GIF white (grid.transparent then set); 15, 16 and
// 24 bits -> the grey of the pixel in the requested scale; 32 bits -> no
// grid and core::IoErrorCode = 200; anything else -> no grid, no error.
void BitmapToGreyGrid(const platform::Image& bitmap, bool fine, int32_t& width, int32_t& height,
                      TPictureGrid& rows);

// Releases the grid; nothing happens to an empty one. width is not used.
void FreePictureGrid(int32_t width, int32_t height, TPictureGrid& rows);

// An off-screen 24-bit picture and the drawing context that paints into it.
// Held by pointer, because the context keeps the address of its pixels.
struct TDrawingBitmap {
  platform::Surface surface;
  std::unique_ptr<platform::Canvas> canvas;

  TDrawingBitmap() = default;
  TDrawingBitmap(const TDrawingBitmap&) = delete;
  TDrawingBitmap& operator=(const TDrawingBitmap&) = delete;
};
using TDrawingBitmapPtr = std::unique_ptr<TDrawingBitmap>;

// savedContext = core::DrawDC; a new width x height bitmap, white, whose
// context is set up like the screen's (palette, pen, brush, GridFont) becomes
// core::DrawDC. The caller saves and adapts the view itself. A size of 0 or
// less, or beyond what a picture file may hold, gives no bitmap and
// core::DrawDC = nullptr, so that nothing is drawn until the finish.
void BeginBitmapDrawing(TDrawingBitmapPtr& bitmap, int32_t width, int32_t height, platform::Canvas*& savedContext);

// core::DrawDC = savedContext; then by the extension, compared in upper case:
// ".BMP" the bitmap itself (24 bits), ".JPG" a JPEG of that quality (1..100;
// 0 counts as 1), ".GIF" a GIF (with the drawing's exact colours when it
// has at most 256 of them, else reduced to the 6 x 6 x 6 colour cube). Any
// other extension saves nothing. A failed save, or a missing bitmap for one
// of the three, sets core::IoErrorCode = 102. The bitmap is freed in every case.
void FinishBitmapDrawing(const std::string& fileName, uint8_t jpegQuality, TDrawingBitmapPtr& bitmap,
                         platform::Canvas* savedContext);

// The drawing's pixels as the image that is saved for ".BMP" and ".JPG"
// (24 bits, rows top down), and the 8-bit image of its exact colours that is
// saved for ".GIF"; false when it has more than 256 colours.
platform::Image DrawingToRgbImage(const platform::Surface& drawing);
bool DrawingToIndexedImage(const platform::Surface& drawing, platform::Image& out);

}  // namespace ui
