#pragma once
// Pictures in memory and the BMP, GIF and JPEG files they come from or go to,
// plus PNG shots of a surface. An image keeps the pixel format of its file
// (1, 4, 8 bits with a colour table; 15, 16, 24, 32 bits direct) because the
// code above converts each format its own way; nothing is widened to 32 bits.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/surface.hpp"

namespace platform {

enum class ImageError : uint8_t {
  None,
  OpenFailed,   // the file cannot be opened
  ReadFailed,   // an I/O error while reading
  BadFormat,    // not a picture of the format, damaged or cut short
  Unsupported,  // a valid picture of a variant not handled (CMYK JPEG, BI_JPEG in BMP, ...)
  TooLarge,     // wider or higher than kMaxImageSide, or more than kMaxImageBytes of pixels
  WriteFailed,  // creating, writing, syncing or renaming the output failed
};

// Short English text of an error, for logs and test messages.
const char* ImageErrorText(ImageError e);

// Bounds every reader enforces before it allocates.
constexpr int kMaxImageSide = 32768;
constexpr size_t kMaxImageBytes = size_t(400) << 20;

// bitsPerPixel values: 1, 4, 8 index a palette; 15 = 16-bit words 5-5-5,
// 16 = 16-bit words 5-6-5 (blue in the low bits of both), 24 = B,G,R bytes,
// 32 = B,G,R,X bytes (X ignored).
struct Image {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  // 0x00RRGGBB; for 1/4/8 bits always exactly 2^bitsPerPixel entries
  // (entries the file does not define are black), so any index is valid.
  std::vector<uint32_t> palette;
  size_t stride = 0;          // bytes per row, a multiple of 4 as in a BMP file
  // The resolution a BMP head carries (0: none given); written by EncodeBmp.
  int32_t pixelsPerMetreX = 0, pixelsPerMetreY = 0;
  // The palette index a GIF's graphic control marks as see-through (-1: none).
  int16_t transparentIndex = -1;
  std::vector<uint8_t> bits;  // height rows, row 0 at the TOP, each packed like a BMP row

  bool Empty() const { return width <= 0 || height <= 0; }
  uint8_t* Row(int y) { return bits.data() + size_t(y) * stride; }
  const uint8_t* Row(int y) const { return bits.data() + size_t(y) * stride; }
  // 0x00RRGGBB of any format; 15/16-bit channels are scaled by 8 (and 4 for
  // the 6-bit green) without filling the low bits, as GDI converts them.
  uint32_t PixelRgb(int x, int y) const;
  // The palette index of a 1/4/8-bit image; 0 for direct formats.
  uint8_t PixelIndex(int x, int y) const;
};

// Width, height and the bitsPerPixel the decoded Image would have.
struct ImageInfo {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
};

// Bytes per row of a BMP-style row: width * bits rounded up to 32 bits.
size_t ImageStride(int width, int bitsPerPixel);

// True when the fields agree: a known bitsPerPixel, positive size, a stride
// of at least ImageStride, enough bytes and (1/4/8 bits) 2^bits palette entries.
bool IsValidImage(const Image& image);

// Sizes `out` (zeroed pixels, black palette of 2^bits entries for 1/4/8)
// after checking the bounds; on error `out` is left empty.
ImageError CreateImage(Image& out, int width, int height, int bitsPerPixel);

// Readers on memory. On error `out` is empty. BMP: file header + info header
// of 12 (OS/2), 40, 52, 56, 64, 108 or 124 bytes; 1/4/8 bits (RLE4/RLE8 too),
// 16 (5-5-5 or bit fields), 24, 32; bottom-up or top-down. GIF: the first
// frame on the logical screen, 8 bits with its local or global colour table.
// JPEG: grey -> 8 bits with a grey palette, colour -> 24 bits.
ImageError ReadBmp(std::span<const uint8_t> data, Image& out);
ImageError ReadGif(std::span<const uint8_t> data, Image& out);
ImageError ReadJpeg(std::span<const uint8_t> data, Image& out);

// A JPEG decoded a row at a time, never held whole: `head` gets the size and
// the format an Image would have (8 bits for grey with the grey palette,
// 24 bits B,G,R), then `row` each row, top first, packed as an Image row.
// Either may return false to stop the decoding (the result is then None).
struct JpegRowSink {
  std::function<bool(const ImageInfo& info)> head;
  std::function<bool(int y, const uint8_t* row)> row;
};
ImageError ReadJpegRows(std::span<const uint8_t> data, const JpegRowSink& sink);

// Header peeks: the size and format without decoding the pixels.
ImageError ReadBmpInfo(std::span<const uint8_t> data, ImageInfo& info);
ImageError ReadGifInfo(std::span<const uint8_t> data, ImageInfo& info);
ImageError ReadJpegInfo(std::span<const uint8_t> data, ImageInfo& info);

// By content: "BM" -> BMP, "GIF8" -> GIF, FF D8 -> JPEG; anything else is BadFormat.
ImageError ReadImage(std::span<const uint8_t> data, Image& out);
ImageError ReadImageInfo(std::span<const uint8_t> data, ImageInfo& info);
ImageError ReadImageFile(const std::string& path, Image& out);
ImageError ReadImageInfoFile(const std::string& path, ImageInfo& info);

// Writers. Each goes through a temporary file in the target's folder, fsync
// and rename, so a failure never leaves half a file behind.
// BMP: any format, with a 40-byte header, bottom-up (5-6-5 as BI_BITFIELDS).
ImageError WriteBmp(const Image& image, const std::string& path);
// JPEG: 24-bit images directly, other formats through PixelRgb; quality 1..100.
ImageError WriteJpeg(const Image& image, const std::string& path, int quality);
// GIF: 1/4/8-bit images with their palette; direct formats are first reduced
// to the 216 colours of the 6x6x6 web cube (nearest colour, no dithering).
ImageError WriteGif(const Image& image, const std::string& path);
// PNG, 8-bit RGB, for screen shots.
ImageError SaveSurfacePng(const Surface& surface, const std::string& path);

// Encoders into memory (the writers above wrap these).
ImageError EncodeBmp(const Image& image, std::vector<uint8_t>& out);
ImageError EncodeJpeg(const Image& image, int quality, std::vector<uint8_t>& out);
ImageError EncodeGif(const Image& image, std::vector<uint8_t>& out);
ImageError EncodeSurfacePng(const Surface& surface, std::vector<uint8_t>& out);

// Writes bytes to `path` through a temporary file, fsync and rename.
ImageError WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace platform
