#include "ui/picture_grids.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <unordered_map>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "platform/files.hpp"

namespace ui {
namespace {

using platform::Image;
using platform::ImageError;

using Reader = ImageError (*)(std::span<const uint8_t>, Image&);

constexpr int16_t kWhiteGrey = 255;

// Integer weights of trunc(0.3 R + 0.59 G + 0.11 B): exact, unlike doubles.
inline int32_t Weighted(uint32_t r, uint32_t g, uint32_t b) { return int32_t(30 * r + 59 * g + 11 * b); }

// Grey (normal scale) of every palette entry: the value of an index pixel.
std::array<int16_t, 256> PaletteGreys(const Image& bitmap) {
  std::array<int16_t, 256> table{};
  const size_t n = std::min<size_t>(bitmap.palette.size(), table.size());
  for (size_t i = 0; i < n; ++i) {
    const uint32_t c = bitmap.palette[i];
    table[i] = int16_t(Weighted(c >> 16 & 255, c >> 8 & 255, c & 255) / 100);
  }
  return table;
}

// The bit picks palette entry 0 or 1: writers store white first as often
// as black first.
void Row1(const uint8_t* src, int16_t* dst, int32_t width, const std::array<int16_t, 256>& grey) {
  for (int32_t x = 0; x < width; ++x) dst[x] = grey[src[x >> 3] >> (7 - (x & 7)) & 1];
}

void Row4(const uint8_t* src, int16_t* dst, int32_t width, const std::array<int16_t, 256>& grey) {
  for (int32_t x = 0; x < width; ++x) {
    const uint8_t b = src[x >> 1];
    dst[x] = grey[(x & 1) ? (b & 15) : (b >> 4)];
  }
}

void Row8(const uint8_t* src, int16_t* dst, int32_t width, const std::array<int16_t, 256>& grey) {
  for (int32_t x = 0; x < width; ++x) dst[x] = grey[src[x]];
}

// 16-bit words, blue in the low bits: 5-5-5 (green 5 bits, shift 5, red at
// 10) or 5-6-5 (green 6 bits, red at 11); channels scaled by 8, green of
// 5-6-5 by 4, low bits left empty.
void Row16(const uint8_t* src, int16_t* dst, int32_t width, bool is565, int32_t divisor) {
  const int redShift = is565 ? 11 : 10;
  const uint32_t greenMask = is565 ? 63 : 31;
  const int greenScale = is565 ? 2 : 3;
  for (int32_t x = 0; x < width; ++x) {
    const uint32_t w = uint32_t(src[2 * x]) | uint32_t(src[2 * x + 1]) << 8;
    const uint32_t b = (w & 31) << 3, g = (w >> 5 & greenMask) << greenScale, r = (w >> redShift & 31) << 3;
    dst[x] = int16_t(Weighted(r, g, b) / divisor);
  }
}

void Row24(const uint8_t* src, int16_t* dst, int32_t width, int32_t divisor) {
  for (int32_t x = 0; x < width; ++x, src += 3) dst[x] = int16_t(Weighted(src[2], src[1], src[0]) / divisor);
}

// Whether any pixel of an 8-bit picture has its see-through index.
bool HasTransparentPixels(const Image& bitmap) {
  if (bitmap.bitsPerPixel != 8 || bitmap.transparentIndex < 0) return false;
  for (int32_t y = 0; y < bitmap.height; ++y)
    if (std::memchr(bitmap.Row(y), bitmap.transparentIndex, size_t(bitmap.width)) != nullptr) return true;
  return false;
}

void ConvertRows(const Image& bitmap, bool fine, TPictureGrid& grid) {
  grid.transparent = HasTransparentPixels(bitmap);
  const TGreyRowConverter convert(bitmap.bitsPerPixel, bitmap.palette, fine,
                                  grid.transparent ? bitmap.transparentIndex : -1);
  for (int32_t y = 0; y < grid.height; ++y) convert(bitmap.Row(y), grid.Row(y), grid.width);
}

bool IsGreyFormat(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1: case 4: case 8: case 15: case 16: case 24: return true;
    default: return false;
  }
}

void LoadGreyGrid(const std::string& fileName, Reader read, bool fine, int32_t& width, int32_t& height,
                  TPictureGrid& rows, ImageError* error) {
  width = height = 0;
  rows = TPictureGrid{};
  std::string bytes;
  if (fileName.empty() || platform::ReadWholeFile(fileName, bytes) != 0) return;
  Image bitmap;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const ImageError e = read({data, bytes.size()}, bitmap);
  if (error != nullptr) *error = e;
  if (e != ImageError::None) return;
  bytes = std::string();  // the file's bytes are not needed beside the grid
  BitmapToGreyGrid(bitmap, fine, width, height, rows);
}

// Bounds of an export bitmap: what the writers accept, at 4 bytes a pixel.
bool ValidDrawingSize(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || width > platform::kMaxImageSide || height > platform::kMaxImageSide)
    return false;
  return size_t(width) * size_t(height) * 4 <= platform::kMaxImageBytes;
}

// The extension from the last "." of the file's own name, upper-cased (a-z only).
std::string UpperExtension(const std::string& fileName) {
  const size_t slash = fileName.find_last_of("/\\");
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = fileName.substr(dot);
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return ext;
}

ImageError SaveDrawing(const platform::Surface& drawing, const std::string& ext, const std::string& fileName,
                       uint8_t quality) {
  if (ext == ".GIF") {
    Image indexed;
    if (DrawingToIndexedImage(drawing, indexed)) return platform::WriteGif(indexed, fileName);
    return platform::WriteGif(DrawingToRgbImage(drawing), fileName);
  }
  const Image rgb = DrawingToRgbImage(drawing);
  if (ext == ".BMP") return platform::WriteBmp(rgb, fileName);
  return platform::WriteJpeg(rgb, fileName, std::clamp<int>(quality, 1, 100));
}

}  // namespace

TGreyRowConverter::TGreyRowConverter(int bitsPerPixel, const std::vector<uint32_t>& palette, bool fine,
                                     int16_t transparentIndex)
    : bits_(bitsPerPixel), divisor_(fine ? 1 : 100) {
  if (bits_ != 1 && bits_ != 4 && bits_ != 8) return;
  Image paletteOnly;
  paletteOnly.palette = palette;
  grey_ = PaletteGreys(paletteOnly);
  // See-through pixels show the white of the background, which is not cut.
  if (transparentIndex >= 0 && transparentIndex < 256) grey_[size_t(transparentIndex)] = kWhiteGrey;
  greyIsIndex_ = true;
  for (int i = 0; i < 256; ++i) greyIsIndex_ = greyIsIndex_ && grey_[size_t(i)] == i;
}

void TGreyRowConverter::operator()(const uint8_t* src, int16_t* dst, int32_t width) const {
  switch (bits_) {
    case 1: Row1(src, dst, width, grey_); break;
    case 4: Row4(src, dst, width, grey_); break;
    case 8:
      // Grey JPEGs and most grey pictures: a plain widening, which the
      // compiler vectorises, instead of a lookup per pixel.
      if (greyIsIndex_)
        for (int32_t x = 0; x < width; ++x) dst[x] = int16_t(src[x]);
      else
        Row8(src, dst, width, grey_);
      break;
    case 15: Row16(src, dst, width, false, divisor_); break;
    case 16: Row16(src, dst, width, true, divisor_); break;
    default: Row24(src, dst, width, divisor_); break;
  }
}

bool LoadJpegGreyRows(const std::string& fileName, bool fine, int32_t& width, int32_t& height,
                      const std::function<bool(int32_t y, const int16_t* values)>& row) {
  width = height = 0;
  std::string bytes;
  if (fileName.empty() || platform::ReadWholeFile(fileName, bytes) != 0) return false;
  std::vector<int16_t> values;
  std::unique_ptr<TGreyRowConverter> convert;
  bool stopped = false;
  platform::JpegRowSink sink;
  sink.head = [&](const platform::ImageInfo& info) {
    // A grey JPEG is read with the grey palette, as ReadJpeg gives it.
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101u;
    convert = std::make_unique<TGreyRowConverter>(info.bitsPerPixel, palette, fine);
    values.resize(size_t(info.width));
    width = info.width, height = info.height;
    return true;
  };
  sink.row = [&](int y, const uint8_t* src) {
    (*convert)(src, values.data(), width);
    stopped = !row(y, values.data());
    return !stopped;
  };
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (platform::ReadJpegRows({data, bytes.size()}, sink) == ImageError::None && !stopped) return true;
  width = height = 0;
  return false;
}

int32_t GreyOfColor(uint32_t red, uint32_t green, uint32_t blue, bool fine) {
  const int32_t v = Weighted(red & 255, green & 255, blue & 255);
  return fine ? v : v / 100;
}

void LoadBmpGreyGrid(const std::string& fileName, bool fine, int32_t& width, int32_t& height, TPictureGrid& rows) {
  LoadGreyGrid(fileName, platform::ReadBmp, fine, width, height, rows, nullptr);
}

void LoadGifGreyGrid(const std::string& fileName, bool fine, int32_t& width, int32_t& height, TPictureGrid& rows) {
  LoadGreyGrid(fileName, platform::ReadGif, fine, width, height, rows, nullptr);
}

void LoadBmpGreyGrid(const std::string& fileName, bool fine, int32_t& width, int32_t& height, TPictureGrid& rows,
                     ImageError& error) {
  error = ImageError::None;
  LoadGreyGrid(fileName, platform::ReadBmp, fine, width, height, rows, &error);
}

void LoadGifGreyGrid(const std::string& fileName, bool fine, int32_t& width, int32_t& height, TPictureGrid& rows,
                     ImageError& error) {
  error = ImageError::None;
  LoadGreyGrid(fileName, platform::ReadGif, fine, width, height, rows, &error);
}

void LoadJpegGreyGrid(const std::string& fileName, bool fine, int32_t& width, int32_t& height, TPictureGrid& rows) {
  LoadGreyGrid(fileName, platform::ReadJpeg, fine, width, height, rows, nullptr);
}

void BitmapToGreyGrid(const Image& bitmap, bool fine, int32_t& width, int32_t& height, TPictureGrid& rows) {
  width = height = 0;
  rows = TPictureGrid{};
  if (bitmap.bitsPerPixel == 32) {
    core::IoErrorCode = kPictureFormatError;
    return;
  }
  // A picture whose fields disagree is treated like an unknown format: its
  // rows could not be read without running past its pixels.
  if (!IsGreyFormat(bitmap.bitsPerPixel) || !platform::IsValidImage(bitmap)) return;
  TPictureGrid grid;
  grid.width = bitmap.width;
  grid.height = bitmap.height;
  try {
    grid.cells.resize(size_t(bitmap.width) * size_t(bitmap.height));
  } catch (const std::bad_alloc&) {
    return;
  }
  ConvertRows(bitmap, fine, grid);
  width = grid.width;
  height = grid.height;
  rows = std::move(grid);
}

void FreePictureGrid(int32_t /*width*/, int32_t /*height*/, TPictureGrid& rows) {
  if (rows.Empty()) return;
  rows = TPictureGrid{};
}

void BeginBitmapDrawing(TDrawingBitmapPtr& bitmap, int32_t width, int32_t height, platform::Canvas*& savedContext) {
  savedContext = core::DrawDC;
  bitmap.reset();
  core::DrawDC = nullptr;
  if (!ValidDrawingSize(width, height)) return;
  try {
    auto made = std::make_unique<TDrawingBitmap>();
    made->surface = platform::Surface(width, height, 0xFFFFFF);
    made->canvas = std::make_unique<platform::Canvas>(made->surface);
    bitmap = std::move(made);
  } catch (const std::bad_alloc&) {
    return;
  }
  core::InitDrawContext(*bitmap->canvas);
  core::DrawDC = bitmap->canvas.get();
}

void FinishBitmapDrawing(const std::string& fileName, uint8_t jpegQuality, TDrawingBitmapPtr& bitmap,
                         platform::Canvas* savedContext) {
  core::DrawDC = savedContext;
  const std::string ext = UpperExtension(fileName);
  if (ext == ".BMP" || ext == ".JPG" || ext == ".GIF") {
    const bool saved = bitmap && SaveDrawing(bitmap->surface, ext, fileName, jpegQuality) == ImageError::None;
    if (!saved) core::IoErrorCode = kPictureSaveError;
  }
  bitmap.reset();
}

Image DrawingToRgbImage(const platform::Surface& drawing) {
  Image image;
  if (platform::CreateImage(image, drawing.width, drawing.height, 24) != ImageError::None) return image;
  for (int y = 0; y < drawing.height; ++y) {
    const uint32_t* src = drawing.Row(y);
    uint8_t* dst = image.Row(y);
    for (int x = 0; x < drawing.width; ++x, dst += 3) {
      dst[0] = uint8_t(src[x]);
      dst[1] = uint8_t(src[x] >> 8);
      dst[2] = uint8_t(src[x] >> 16);
    }
  }
  return image;
}

bool DrawingToIndexedImage(const platform::Surface& drawing, Image& out) {
  out = Image{};
  Image image;
  if (platform::CreateImage(image, drawing.width, drawing.height, 8) != ImageError::None) return false;
  std::unordered_map<uint32_t, uint8_t> index;
  uint32_t last = platform::kInvalidColor;
  uint8_t lastIndex = 0;
  for (int y = 0; y < drawing.height; ++y) {
    const uint32_t* src = drawing.Row(y);
    uint8_t* dst = image.Row(y);
    for (int x = 0; x < drawing.width; ++x) {
      const uint32_t c = src[x] & platform::kRgbMask;
      if (c != last) {  // drawings come in runs of one colour: look up only at a change
        auto [it, added] = index.try_emplace(c, uint8_t(index.size()));
        if (added) {
          if (index.size() > 256) return false;
          image.palette[it->second] = c;
        }
        last = c;
        lastIndex = it->second;
      }
      dst[x] = lastIndex;
    }
  }
  out = std::move(image);
  return true;
}

}  // namespace ui
