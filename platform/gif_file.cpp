// GIF pictures through giflib: the first frame of a file, placed on its
// logical screen, as an 8-bit image; and single-frame files written from
// palette images.
//
// The records are walked by hand instead of DGifSlurp: DGifSlurp decodes and
// allocates every frame before the sizes could be checked, and only the
// first frame is wanted.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/images.hpp"

namespace platform {
namespace {

constexpr size_t kMaxPixelsPerByte = 4096 * 8 / 3 + 1;

struct MemoryReader {
  std::span<const uint8_t> data;
  size_t pos = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buf, int len) {
  auto* r = static_cast<MemoryReader*>(gif->UserData);
  const size_t n = std::min(size_t(std::max(len, 0)), r->data.size() - r->pos);
  if (n != 0) std::memcpy(buf, r->data.data() + r->pos, n);  // an empty span has no data pointer
  r->pos += n;
  return int(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifReader = std::unique_ptr<GifFileType, GifCloser>;

// The graphic control extension (code 0xF9, a 4-byte block) before a
// frame: flag bit 0 says its colour index byte 4 is see-through.
constexpr int kGraphicControl = 0xF9;
int16_t TransparentIndexOf(const GifByteType* block) {
  return block != nullptr && block[0] >= 4 && (block[1] & 1) != 0 ? int16_t(block[4]) : int16_t(-1);
}

// Skips extensions up to the first image descriptor and reads it; the
// frame's size and colour table are then in gif->Image, and `transparent`
// the see-through index of its graphic control (-1 when it has none).
ImageError FindFirstFrame(GifFileType* gif, int16_t& transparent) {
  transparent = -1;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return ImageError::BadFormat;
    if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR) return ImageError::BadFormat;
      const GifImageDesc& f = gif->Image;
      return f.Width > 0 && f.Height > 0 ? ImageError::None : ImageError::BadFormat;
    }
    if (type != EXTENSION_RECORD_TYPE) return ImageError::BadFormat;  // trailer before any image
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return ImageError::BadFormat;
    if (code == kGraphicControl) transparent = TransparentIndexOf(block);
    while (block != nullptr)
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return ImageError::BadFormat;
  }
}

// Opens the data and finds the first frame; `info` gets the canvas: the
// logical screen, grown where the frame reaches past it.
ImageError OpenFirstFrame(MemoryReader& reader, GifReader& gif, ImageInfo& info, int16_t& transparent) {
  int error = 0;
  gif.reset(DGifOpen(&reader, ReadFromMemory, &error));
  if (!gif) return ImageError::BadFormat;
  if (ImageError e = FindFirstFrame(gif.get(), transparent); e != ImageError::None) return e;
  const GifImageDesc& f = gif->Image;
  // LZW codes have at least 3 bits and stand for at most 4096 pixels, so a
  // frame bigger than the rest of the data could hold is damaged; refusing
  // it here saves allocating for a picture that cannot be decoded.
  const size_t maxPixels = (reader.data.size() - reader.pos + 1) * kMaxPixelsPerByte;
  if (size_t(f.Width) * size_t(f.Height) > maxPixels) return ImageError::BadFormat;
  info.width = std::max(gif->SWidth, f.Left + f.Width);
  info.height = std::max(gif->SHeight, f.Top + f.Height);
  info.bitsPerPixel = 8;
  if (info.width > kMaxImageSide || info.height > kMaxImageSide) return ImageError::TooLarge;
  return ImageError::None;
}

void FillPalette(const GifFileType* gif, Image& img) {
  const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
  if (map == nullptr) {  // no colour table at all: show the indices as shades of grey
    for (int i = 0; i < 256; ++i) img.palette[size_t(i)] = uint32_t(i) * 0x010101u;
    return;
  }
  const int n = std::clamp(map->ColorCount, 0, 256);
  for (int i = 0; i < n; ++i) {
    const GifColorType& c = map->Colors[i];
    img.palette[size_t(i)] = uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
  }
}

ImageError DecodeFrame(GifFileType* gif, Image& img) {
  const GifImageDesc& f = gif->Image;
  if (f.Left != 0 || f.Top != 0 || f.Width != img.width || f.Height != img.height) {
    const uint8_t background = uint8_t(gif->SBackGroundColor);
    for (int y = 0; y < img.height; ++y) std::memset(img.Row(y), background, size_t(img.width));
  }
  // Interlaced frames send rows in four passes: every 8th from 0, every
  // 8th from 4, every 4th from 2, every 2nd from 1.
  static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  const int passes = f.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int start = f.Interlace ? kStart[pass] : 0, step = f.Interlace ? kStep[pass] : 1;
    for (int y = start; y < f.Height; y += step)
      if (DGifGetLine(gif, img.Row(f.Top + y) + f.Left, f.Width) == GIF_ERROR) return ImageError::BadFormat;
  }
  return ImageError::None;
}

// The 6x6x6 cube of the web-safe colours: levels 0, 51, ... 255 per channel.
constexpr int kCubeLevels = 6;
uint8_t CubeIndex(uint32_t rgb) {
  const auto level = [](uint32_t c) { return (c + 25) / 51; };
  return uint8_t(level((rgb >> 16) & 0xFF) * 36 + level((rgb >> 8) & 0xFF) * 6 + level(rgb & 0xFF));
}

struct MemoryWriter {
  std::vector<uint8_t>* out;
};

int WriteToMemory(GifFileType* gif, const GifByteType* buf, int len) {
  auto* w = static_cast<MemoryWriter*>(gif->UserData);
  try {
    w->out->insert(w->out->end(), buf, buf + std::max(len, 0));
  } catch (const std::bad_alloc&) {
    return 0;  // giflib reports a write error
  }
  return len;
}

struct MapFree {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// Builds the colour table: the image's palette, or the colour cube for
// direct formats.
std::unique_ptr<ColorMapObject, MapFree> MakeColorMap(const Image& image) {
  const bool indexed = image.bitsPerPixel <= 8;
  const int count = indexed ? 1 << image.bitsPerPixel : 256;
  std::unique_ptr<ColorMapObject, MapFree> map(GifMakeMapObject(count, nullptr));
  if (!map) return map;
  for (int i = 0; i < count; ++i) {
    uint32_t c = 0;
    if (indexed) {
      c = image.palette[size_t(i)];
    } else if (i < kCubeLevels * kCubeLevels * kCubeLevels) {
      c = uint32_t(i / 36 * 51) << 16 | uint32_t(i / 6 % 6 * 51) << 8 | uint32_t(i % 6 * 51);
    }
    map->Colors[i] = GifColorType{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
  }
  return map;
}

}  // namespace

ImageError ReadGifInfo(std::span<const uint8_t> data, ImageInfo& info) {
  info = ImageInfo{};
  MemoryReader reader{data};
  GifReader gif;
  ImageInfo found;
  int16_t transparent = -1;
  const ImageError e = OpenFirstFrame(reader, gif, found, transparent);
  if (e == ImageError::None) info = found;
  return e;
}

ImageError ReadGif(std::span<const uint8_t> data, Image& out) {
  out = Image{};
  MemoryReader reader{data};
  GifReader gif;
  ImageInfo info;
  int16_t transparent = -1;
  if (ImageError e = OpenFirstFrame(reader, gif, info, transparent); e != ImageError::None) return e;
  if (ImageError e = CreateImage(out, info.width, info.height, 8); e != ImageError::None) return e;
  FillPalette(gif.get(), out);
  out.transparentIndex = transparent;
  const ImageError e = DecodeFrame(gif.get(), out);
  if (e != ImageError::None) out = Image{};
  return e;
}

ImageError EncodeGif(const Image& image, std::vector<uint8_t>& out) {
  out.clear();
  if (!IsValidImage(image)) return ImageError::BadFormat;
  auto map = MakeColorMap(image);
  std::vector<GifPixelType> line;
  try {
    line.resize(size_t(image.width));
  } catch (const std::bad_alloc&) {
    return ImageError::TooLarge;
  }
  if (!map) return ImageError::TooLarge;
  MemoryWriter writer{&out};
  int error = 0;
  GifFileType* gif = EGifOpen(&writer, WriteToMemory, &error);
  if (gif == nullptr) return ImageError::WriteFailed;
  bool ok = EGifPutScreenDesc(gif, image.width, image.height, map->BitsPerPixel, 0, map.get()) != GIF_ERROR &&
            EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) != GIF_ERROR;
  const bool indexed = image.bitsPerPixel <= 8;
  for (int y = 0; ok && y < image.height; ++y) {
    // giflib masks the line in place, so it always gets a copy.
    for (int x = 0; x < image.width; ++x)
      line[size_t(x)] = indexed ? image.PixelIndex(x, y) : CubeIndex(image.PixelRgb(x, y));
    ok = EGifPutLine(gif, line.data(), image.width) != GIF_ERROR;
  }
  // Closing writes the trailer (and frees the handle on every path).
  ok = EGifCloseFile(gif, &error) != GIF_ERROR && ok;
  if (!ok) {
    out.clear();
    return ImageError::WriteFailed;
  }
  return ImageError::None;
}

}  // namespace platform
