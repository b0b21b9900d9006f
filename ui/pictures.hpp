#pragma once
// Small pictures in dialogs: archive pictures placed in a panel's lower
// right corner, 8-bit BMP pictures drawn with a transparent colour and an
// optional lightening, scaled thumbnails of picture files in a button
// rectangle, and banner pictures cut into one-pixel columns that scroll
// sideways.
//
// Archive members are decoded in memory (a GIF member becomes an 8-bit BMP
// in memory); no temporary file is written into the work folder.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "platform/images.hpp"
#include "ui/picture_archive.hpp"

namespace ui {

// The key that makes the picture's top left pixel's index transparent.
inline constexpr int16_t kTransparentTopLeft = 256;

// Banner columns: one bitmap one pixel wide per column of the picture, with
// room for one more (empty) handle behind the last, as the banner loops
// count columns 0..width. Owned by the caller until EndPictureBanner.
using TBannerColumns = std::vector<core::TBitmap>;

// The member of kPictureArchiveName in the panel's lower right corner, when
// it fits. Margin < 0: insets 5 all round; else margin + 15 at the sides,
// 31 above and below for the fit and 15 at the bottom for the place.
void DrawArchivePicture(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const std::string& member, int16_t key,
                        float brightness, int16_t width, int16_t height, int16_t margin);

// The member drawn by DrawIndexedBmp at (x, y), its top left pixel's index
// transparent (key is not used). A ".GIF" member is decoded to 8 bits first.
void ShowArchivePicture(const std::string& archive, const std::string& member, int16_t x, int16_t y,
                        int16_t widthLimit, int16_t heightLimit, int16_t key, float brightness);

// A word of a figure: a catalogue text in the label font with its top left
// at (x, y), so that the figure speaks the session's language. Figures that
// name their parts carry no words of their own; the words are drawn over.
struct TFigureLabel {
  int16_t x = 0, y = 0;  // in the figure's pixels
  int16_t text = 0;      // number in the catalogue
  uint32_t rgb = 0;
};
void DrawFigureLabel(int16_t x, int16_t y, int16_t text);

// An uncompressed 8-bit BMP file drawn at (x, y), at most widthLimit columns
// and heightLimit + 1 rows. Key 256: pixels of the top left pixel's index are
// left out, and brightness f != 1 lightens every channel c to
// round(c / f + 255 - 256 / f) (low 8 bits); any other key draws every pixel
// in its palette colour. Anything but a sound 8-bit uncompressed BMP of
// fewer than 8192 columns draws nothing.
void DrawIndexedBmpFile(const std::string& file, int16_t key, int16_t x, float brightness, int16_t y,
                        int16_t widthLimit, int16_t heightLimit);
// The same on the bytes of a BMP file in memory.
void DrawIndexedBmp(std::span<const uint8_t> bmp, int16_t key, int16_t x, float brightness, int16_t y,
                    int16_t widthLimit, int16_t heightLimit);

// A GIF (its first frame, 8 bits with its colour table) as the bytes of an
// uncompressed 8-bit BMP file; false for a damaged GIF.
bool GifToIndexedBmp(std::span<const uint8_t> gif, std::vector<uint8_t>& bmp);
// The same from file to file; false when the GIF cannot be read or the BMP
// not written.
bool ConvertGifToBmp(const std::string& gifFile, const std::string& bmpFile);

// The picture file scaled to fit the rectangle less the margin, drawn from
// the inner rectangle's row 1 down. ".BMP", ".GIF" (8-bit: palette colours;
// 1, 24 and 32 bits: greys) and ".JPG"/".JPEG" (greys); any other extension,
// format or a damaged file draws nothing. Stops after the row in which
// core::RepaintFlag becomes set.
void DrawPictureThumbnail(const std::string& file, const core::TScreenRect& rect, int16_t margin);

// The picture as one screen bitmap and as banner columns (width + 1 handles,
// the last empty). Nothing is loaded when the file cannot be read; the BMP
// loader loads nothing either while core::PictureMode is 0.
// A decoded picture as a whole bitmap and its one-pixel columns (banners).
void ImageToBannerHandles(const platform::Image& image, core::TBitmap& whole, TBannerColumns& columns);
void LoadBmpFileHandles(const std::string& file, core::TBitmap& whole, TBannerColumns& columns);
void LoadGifFileHandles(const std::string& file, core::TBitmap& whole, TBannerColumns& columns);
void LoadJpegFileHandles(const std::string& file, core::TBitmap& whole, TBannerColumns& columns);

// One step of the banner when core::PictureMode is not 0 and more than
// |interval| ms passed since lastTick: the phase moves by one (back for an
// interval below 1, so the picture moves left), and column k of 0..lastColumn
// is drawn at (x + (k + phase) mod (lastColumn + 1), y).
void ScrollPictureBanner(int16_t x, int16_t lastColumn, int16_t y, int16_t interval, int16_t& phase,
                         uint32_t& lastTick, const TBannerColumns& columns);
// Draws the columns in their own order at (x + k, y) and frees them (only
// while core::PictureMode is not 0).
void EndPictureBanner(int16_t x, int16_t lastColumn, int16_t y, TBannerColumns& columns);

}  // namespace ui
