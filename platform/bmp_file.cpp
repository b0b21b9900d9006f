// Windows and OS/2 bitmap files: reading every header version the program
// meets, writing the classic 40-byte header. All offsets and sizes in a file
// are checked against the data before use; nothing is read or written out of
// bounds, whatever the header claims.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/images.hpp"

namespace platform {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;  // OS/2 1.x BITMAPCOREHEADER
constexpr uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr uint32_t kOs2HeaderSize = 64;   // OS/2 2.x, whose compressions 3 and 4 mean something else

enum Compression : uint32_t {
  kBiRgb = 0,
  kBiRle8 = 1,
  kBiRle4 = 2,
  kBiBitfields = 3,
  kBiJpeg = 4,
  kBiPng = 5,
  kBiAlphaBitfields = 6,
};

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void PutU16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void PutU32(uint8_t* p, uint32_t v) { PutU16(p, v); PutU16(p + 2, v >> 16); }

// Everything the header says, after validation.
struct BmpLayout {
  int width = 0;
  int height = 0;
  bool topDown = false;
  int fileBits = 0;      // bits per pixel as stored in the file
  int imageBits = 0;     // bitsPerPixel of the decoded Image
  uint32_t compression = kBiRgb;
  uint32_t masks[3] = {0, 0, 0};  // red, green, blue for bit-field pixels
  bool convert = false;  // bit fields that match no Image format: converted pixel by pixel
  size_t paletteOffset = 0;
  size_t paletteEntries = 0;
  size_t paletteEntrySize = 4;
  size_t dataOffset = 0;
};

bool StandardMasks(const uint32_t m[3], uint32_t r, uint32_t g, uint32_t b) {
  return m[0] == r && m[1] == g && m[2] == b;
}

// Picks the Image format for 16/32-bit pixels from the compression and masks.
void ChooseDirectFormat(BmpLayout& l) {
  const bool fields = l.compression == kBiBitfields || l.compression == kBiAlphaBitfields;
  if (fields && l.masks[0] == 0 && l.masks[1] == 0 && l.masks[2] == 0) l.compression = kBiRgb;
  if (l.fileBits == 16) {
    if (l.compression == kBiRgb || StandardMasks(l.masks, 0x7C00, 0x03E0, 0x001F)) {
      l.imageBits = 15;
    } else if (StandardMasks(l.masks, 0xF800, 0x07E0, 0x001F)) {
      l.imageBits = 16;
    } else {
      l.imageBits = 24;
      l.convert = true;
    }
  } else if (l.fileBits == 32) {
    l.imageBits = 32;
    l.convert = l.compression != kBiRgb && !StandardMasks(l.masks, 0xFF0000, 0x00FF00, 0x0000FF);
  } else {
    l.imageBits = l.fileBits;
  }
}

ImageError CheckCompression(const BmpLayout& l, uint32_t headerSize) {
  switch (l.compression) {
    case kBiRgb:
      return l.fileBits == 16 && headerSize == kCoreHeaderSize ? ImageError::BadFormat : ImageError::None;
    case kBiRle8:
      if (l.fileBits != 8) return ImageError::BadFormat;
      return l.topDown ? ImageError::Unsupported : ImageError::None;
    case kBiRle4:
      if (l.fileBits != 4) return ImageError::BadFormat;
      return l.topDown ? ImageError::Unsupported : ImageError::None;
    case kBiBitfields:
    case kBiAlphaBitfields:
      if (headerSize == kOs2HeaderSize) return ImageError::Unsupported;  // OS/2 Huffman 1D / RLE24
      return l.fileBits == 16 || l.fileBits == 32 ? ImageError::None : ImageError::BadFormat;
    case kBiJpeg:
    case kBiPng:
      return ImageError::Unsupported;
    default:
      return ImageError::BadFormat;
  }
}

ImageError CheckBits(int bits) {
  switch (bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: return ImageError::None;
    case 2: case 64: return ImageError::Unsupported;
    default: return ImageError::BadFormat;
  }
}

// Reads the size fields of either header kind; `next` is where the data after
// the header (masks, palette) starts.
ImageError ReadHeaderFields(std::span<const uint8_t> d, uint32_t headerSize, BmpLayout& l,
                            int64_t& height, uint32_t& colorsUsed, size_t& next) {
  const uint8_t* h = d.data() + kFileHeaderSize;
  if (headerSize == kCoreHeaderSize) {
    l.width = U16(h + 4);
    height = U16(h + 6);
    l.fileBits = U16(h + 10);
    l.paletteEntrySize = 3;
    colorsUsed = 0;
    next = kFileHeaderSize + headerSize;
    return ImageError::None;
  }
  l.width = int32_t(U32(h + 4));
  height = int32_t(U32(h + 8));
  l.fileBits = U16(h + 14);
  l.compression = U32(h + 16);
  colorsUsed = U32(h + 32);
  next = kFileHeaderSize + headerSize;
  const bool fields = l.compression == kBiBitfields || l.compression == kBiAlphaBitfields;
  if (!fields || headerSize == kOs2HeaderSize) return ImageError::None;
  if (headerSize >= 52) {  // V2 and later headers carry the masks themselves
    for (int i = 0; i < 3; ++i) l.masks[i] = U32(h + 40 + 4 * i);
    return ImageError::None;
  }
  // A 40-byte header is followed by three masks (four with an alpha mask).
  const size_t maskBytes = l.compression == kBiAlphaBitfields ? 16 : 12;
  if (d.size() < next + maskBytes) return ImageError::BadFormat;
  for (int i = 0; i < 3; ++i) l.masks[i] = U32(d.data() + next + 4 * i);
  next += maskBytes;
  return ImageError::None;
}

ImageError ParseBmpLayout(std::span<const uint8_t> d, BmpLayout& l) {
  l = BmpLayout{};
  if (d.size() < kFileHeaderSize + 4 || d[0] != 'B' || d[1] != 'M') return ImageError::BadFormat;
  const uint32_t headerSize = U32(d.data() + kFileHeaderSize);
  switch (headerSize) {
    case 12: case 40: case 52: case 56: case 64: case 108: case 124: break;
    default: return ImageError::BadFormat;
  }
  if (d.size() < kFileHeaderSize + headerSize) return ImageError::BadFormat;
  int64_t height = 0;
  uint32_t colorsUsed = 0;
  size_t next = 0;
  if (ImageError e = ReadHeaderFields(d, headerSize, l, height, colorsUsed, next); e != ImageError::None) return e;
  if (l.width <= 0 || height == 0) return ImageError::BadFormat;
  l.topDown = height < 0;
  height = height < 0 ? -height : height;
  if (l.width > kMaxImageSide || height > kMaxImageSide) return ImageError::TooLarge;
  l.height = int(height);
  if (ImageError e = CheckBits(l.fileBits); e != ImageError::None) return e;
  if (ImageError e = CheckCompression(l, headerSize); e != ImageError::None) return e;
  ChooseDirectFormat(l);
  if (ImageStride(l.width, l.imageBits) * size_t(l.height) > kMaxImageBytes) return ImageError::TooLarge;

  l.paletteOffset = next;
  if (l.fileBits <= 8) {
    const size_t full = size_t(1) << l.fileBits;
    // Writers put anything in biClrUsed; more entries than the depth allows are ignored.
    l.paletteEntries = colorsUsed == 0 || colorsUsed > full ? full : colorsUsed;
    const size_t available = (d.size() - next) / l.paletteEntrySize;
    if (available == 0) return ImageError::BadFormat;
    l.paletteEntries = std::min(l.paletteEntries, available);
  }
  const uint32_t offBits = U32(d.data() + 10);
  const size_t paletteEnd = next + l.paletteEntries * l.paletteEntrySize;
  // A zero offset (some old writers) means "right after the palette".
  l.dataOffset = offBits == 0 ? paletteEnd : offBits;
  if (l.dataOffset < kFileHeaderSize + headerSize || l.dataOffset >= d.size()) return ImageError::BadFormat;
  return ImageError::None;
}

void FillPalette(std::span<const uint8_t> d, const BmpLayout& l, Image& img) {
  const uint8_t* p = d.data() + l.paletteOffset;
  for (size_t i = 0; i < l.paletteEntries; ++i, p += l.paletteEntrySize)
    img.palette[i] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// One channel of a bit-field pixel scaled to 0..255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  explicit Channel(uint32_t m) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    max = m >> shift;
  }
  uint32_t Get(uint32_t px) const {
    if (max == 0) return 0;
    return uint32_t((uint64_t((px & mask) >> shift) * 255 + max / 2) / max);
  }
};

void ConvertRow(const uint8_t* src, uint8_t* dst, int width, const BmpLayout& l) {
  const Channel r(l.masks[0]), g(l.masks[1]), b(l.masks[2]);
  const int inBytes = l.fileBits / 8, outBytes = l.imageBits / 8;
  for (int x = 0; x < width; ++x, src += inBytes, dst += outBytes) {
    const uint32_t px = inBytes == 2 ? U16(src) : U32(src);
    dst[0] = uint8_t(b.Get(px));
    dst[1] = uint8_t(g.Get(px));
    dst[2] = uint8_t(r.Get(px));
  }
}

ImageError DecodeUncompressed(std::span<const uint8_t> d, const BmpLayout& l, Image& img) {
  const size_t srcStride = ImageStride(l.width, l.fileBits);
  const size_t rowBytes = (size_t(l.width) * size_t(l.fileBits) + 7) / 8;
  // The last row's padding may be missing; the pixels themselves must be there.
  const size_t available = d.size() - l.dataOffset;
  if (available < srcStride * size_t(l.height - 1) + rowBytes) return ImageError::BadFormat;
  const uint8_t* src = d.data() + l.dataOffset;
  for (int r = 0; r < l.height; ++r, src += srcStride) {
    uint8_t* dst = img.Row(l.topDown ? r : l.height - 1 - r);
    if (l.convert)
      ConvertRow(src, dst, l.width, l);
    else
      std::memcpy(dst, src, rowBytes);
  }
  return ImageError::None;
}

// Run-length decoding of RLE8 / RLE4 data. The runs address a bottom-up
// image; pixels that fall outside it are dropped, never written.
class RleDecoder {
 public:
  RleDecoder(std::span<const uint8_t> src, Image& img, bool rle4)
      : src_(src), img_(img), rle4_(rle4), w_(img.width), h_(img.height) {}

  ImageError Run() {
    while (y_ < h_) {
      if (src_.size() - p_ < 2) return Complete() ? ImageError::None : ImageError::BadFormat;
      const uint8_t count = src_[p_], value = src_[p_ + 1];
      p_ += 2;
      if (count > 0) {
        Repeat(count, value);
      } else if (value == 0) {  // end of line
        x_ = 0;
        ++y_;
      } else if (value == 1) {  // end of bitmap
        return ImageError::None;
      } else if (value == 2) {  // delta: move right and up
        if (src_.size() - p_ < 2) return ImageError::BadFormat;
        x_ = std::min(x_ + src_[p_], w_);
        y_ += src_[p_ + 1];
        p_ += 2;
      } else if (!Literal(value)) {
        return ImageError::BadFormat;
      }
    }
    return ImageError::None;
  }

 private:
  // Data that stops without an end marker is accepted only after the last pixel.
  bool Complete() const { return y_ >= h_ || (y_ == h_ - 1 && x_ >= w_); }

  void Put(uint8_t v) {
    if (x_ >= w_) return;
    uint8_t* row = img_.Row(h_ - 1 - y_);
    if (rle4_) {
      uint8_t& b = row[x_ >> 1];
      b = (x_ & 1) ? uint8_t((b & 0xF0) | v) : uint8_t((b & 0x0F) | v << 4);
    } else {
      row[x_] = v;
    }
    ++x_;
  }

  void Repeat(int count, uint8_t value) {
    const int n = std::min(count, w_ - x_);
    for (int i = 0; i < n; ++i) Put(rle4_ ? ((i & 1) ? value & 0x0F : value >> 4) : value);
  }

  bool Literal(int count) {
    const size_t bytes = rle4_ ? size_t(count + 1) / 2 : size_t(count);
    if (src_.size() - p_ < bytes) return false;
    const uint8_t* s = src_.data() + p_;
    const int n = std::min(count, w_ - x_);
    for (int i = 0; i < n; ++i) Put(rle4_ ? ((i & 1) ? s[i >> 1] & 0x0F : s[i >> 1] >> 4) : s[i]);
    p_ = std::min(src_.size(), p_ + ((bytes + 1) & ~size_t(1)));  // literal runs are word aligned
    return true;
  }

  std::span<const uint8_t> src_;
  Image& img_;
  const bool rle4_;
  const int w_, h_;
  size_t p_ = 0;
  int x_ = 0, y_ = 0;
};

}  // namespace

ImageError ReadBmpInfo(std::span<const uint8_t> data, ImageInfo& info) {
  info = ImageInfo{};
  BmpLayout l;
  if (ImageError e = ParseBmpLayout(data, l); e != ImageError::None) return e;
  info = ImageInfo{l.width, l.height, l.imageBits};
  return ImageError::None;
}

ImageError ReadBmp(std::span<const uint8_t> data, Image& out) {
  out = Image{};
  BmpLayout l;
  if (ImageError e = ParseBmpLayout(data, l); e != ImageError::None) return e;
  if (l.compression == kBiRgb || l.compression == kBiBitfields || l.compression == kBiAlphaBitfields) {
    // Checked before allocating, so a header that lies about the height costs nothing.
    const size_t rowBytes = (size_t(l.width) * size_t(l.fileBits) + 7) / 8;
    if (data.size() - l.dataOffset < ImageStride(l.width, l.fileBits) * size_t(l.height - 1) + rowBytes)
      return ImageError::BadFormat;
  }
  if (ImageError e = CreateImage(out, l.width, l.height, l.imageBits); e != ImageError::None) return e;
  if (l.fileBits <= 8) FillPalette(data, l, out);
  ImageError e = ImageError::None;
  if (l.compression == kBiRle8 || l.compression == kBiRle4)
    e = RleDecoder(data.subspan(l.dataOffset), out, l.compression == kBiRle4).Run();
  else
    e = DecodeUncompressed(data, l, out);
  if (e != ImageError::None) out = Image{};
  return e;
}

ImageError EncodeBmp(const Image& image, std::vector<uint8_t>& out) {
  out.clear();
  if (!IsValidImage(image)) return ImageError::BadFormat;
  const bool fields = image.bitsPerPixel == 16;  // 5-6-5 needs its masks; 5-5-5 is the BI_RGB default
  const size_t paletteEntries = image.bitsPerPixel <= 8 ? size_t(1) << image.bitsPerPixel : 0;
  const size_t stride = ImageStride(image.width, image.bitsPerPixel);
  const size_t dataOffset = kFileHeaderSize + kInfoHeaderSize + (fields ? 12 : 0) + 4 * paletteEntries;
  const size_t imageBytes = stride * size_t(image.height);
  try {
    out.assign(dataOffset + imageBytes, 0);
  } catch (const std::bad_alloc&) {
    return ImageError::TooLarge;
  }
  uint8_t* p = out.data();
  p[0] = 'B';
  p[1] = 'M';
  PutU32(p + 2, uint32_t(out.size()));
  PutU32(p + 10, uint32_t(dataOffset));
  uint8_t* h = p + kFileHeaderSize;
  PutU32(h, kInfoHeaderSize);
  PutU32(h + 4, uint32_t(image.width));
  PutU32(h + 8, uint32_t(image.height));  // positive: bottom-up, as every reader expects
  PutU16(h + 12, 1);
  PutU16(h + 14, uint32_t(image.bitsPerPixel == 15 ? 16 : image.bitsPerPixel));
  PutU32(h + 16, fields ? kBiBitfields : kBiRgb);
  PutU32(h + 20, uint32_t(imageBytes));
  PutU32(h + 24, uint32_t(image.pixelsPerMetreX));
  PutU32(h + 28, uint32_t(image.pixelsPerMetreY));
  PutU32(h + 32, uint32_t(paletteEntries));
  uint8_t* q = h + kInfoHeaderSize;
  if (fields) {
    PutU32(q, 0xF800);
    PutU32(q + 4, 0x07E0);
    PutU32(q + 8, 0x001F);
    q += 12;
  }
  for (size_t i = 0; i < paletteEntries; ++i, q += 4) {
    const uint32_t c = image.palette[i];
    q[0] = uint8_t(c);
    q[1] = uint8_t(c >> 8);
    q[2] = uint8_t(c >> 16);
  }
  for (int y = 0; y < image.height; ++y)
    std::memcpy(p + dataOffset + size_t(image.height - 1 - y) * stride, image.Row(y), stride);
  return ImageError::None;
}

}  // namespace platform
