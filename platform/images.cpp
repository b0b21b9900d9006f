#include "platform/images.hpp"

#include "platform/files.hpp"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace platform {
namespace {

// Larger files are refused before reading: no picture we accept needs more.
constexpr off_t kMaxFileBytes = off_t(1) << 30;

bool ValidBits(int bits) {
  switch (bits) {
    case 1: case 4: case 8: case 15: case 16: case 24: case 32: return true;
    default: return false;
  }
}

bool StartsWith(std::span<const uint8_t> data, std::initializer_list<uint8_t> magic) {
  if (data.size() < magic.size()) return false;
  return std::memcmp(data.data(), magic.begin(), magic.size()) == 0;
}

enum class Format { Unknown, Bmp, Gif, Jpeg };

Format DetectFormat(std::span<const uint8_t> data) {
  if (StartsWith(data, {'B', 'M'})) return Format::Bmp;
  if (StartsWith(data, {'G', 'I', 'F', '8'})) return Format::Gif;
  if (StartsWith(data, {0xFF, 0xD8})) return Format::Jpeg;
  return Format::Unknown;
}

// Reads a whole file; a descriptor is closed on every path.
ImageError LoadFile(const std::string& path, std::vector<uint8_t>& out) {
  const int fd = ::open(OsPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ImageError::OpenFailed;
  struct stat st {};
  ImageError result = ImageError::None;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    result = ImageError::OpenFailed;
  } else if (st.st_size > kMaxFileBytes) {
    result = ImageError::TooLarge;
  } else {
    try {
      out.resize(size_t(st.st_size));
    } catch (const std::bad_alloc&) {
      result = ImageError::TooLarge;
    }
    size_t done = 0;
    while (result == ImageError::None && done < out.size()) {
      const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) result = ImageError::ReadFailed;
      if (n <= 0) break;
      done += size_t(n);
    }
    out.resize(done);  // a file that shrank meanwhile reads as what is there
  }
  ::close(fd);
  return result;
}

}  // namespace

const char* ImageErrorText(ImageError e) {
  switch (e) {
    case ImageError::None: return "no error";
    case ImageError::OpenFailed: return "cannot open the file";
    case ImageError::ReadFailed: return "read error";
    case ImageError::BadFormat: return "not a valid picture or damaged";
    case ImageError::Unsupported: return "picture variant not supported";
    case ImageError::TooLarge: return "picture too large";
    case ImageError::WriteFailed: return "write error";
  }
  return "unknown error";
}

size_t ImageStride(int width, int bitsPerPixel) {
  const int storedBits = bitsPerPixel == 15 ? 16 : bitsPerPixel;
  return (size_t(width) * size_t(storedBits) + 31) / 32 * 4;
}

ImageError CreateImage(Image& out, int width, int height, int bitsPerPixel) {
  out = Image{};
  if (!ValidBits(bitsPerPixel) || width <= 0 || height <= 0) return ImageError::BadFormat;
  if (width > kMaxImageSide || height > kMaxImageSide) return ImageError::TooLarge;
  const size_t stride = ImageStride(width, bitsPerPixel);
  if (stride * size_t(height) > kMaxImageBytes) return ImageError::TooLarge;
  try {
    out.bits.assign(stride * size_t(height), 0);
    if (bitsPerPixel <= 8) out.palette.assign(size_t(1) << bitsPerPixel, 0);
  } catch (const std::bad_alloc&) {
    out = Image{};
    return ImageError::TooLarge;
  }
  out.width = width;
  out.height = height;
  out.bitsPerPixel = bitsPerPixel;
  out.stride = stride;
  return ImageError::None;
}

bool IsValidImage(const Image& image) {
  if (!ValidBits(image.bitsPerPixel) || image.width <= 0 || image.height <= 0) return false;
  if (image.width > kMaxImageSide || image.height > kMaxImageSide) return false;
  if (image.stride < ImageStride(image.width, image.bitsPerPixel)) return false;
  if (image.bits.size() / image.stride < size_t(image.height)) return false;
  return image.bitsPerPixel > 8 || image.palette.size() >= (size_t(1) << image.bitsPerPixel);
}

uint8_t Image::PixelIndex(int x, int y) const {
  const uint8_t* row = Row(y);
  switch (bitsPerPixel) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case 8: return row[x];
    default: return 0;
  }
}

uint32_t Image::PixelRgb(int x, int y) const {
  const uint8_t* row = Row(y);
  switch (bitsPerPixel) {
    case 1: case 4: case 8: {
      const uint8_t i = PixelIndex(x, y);
      return i < palette.size() ? palette[i] : 0;
    }
    case 15: {
      const uint32_t v = row[2 * x] | uint32_t(row[2 * x + 1]) << 8;
      return ((v >> 10) & 0x1F) << 19 | ((v >> 5) & 0x1F) << 11 | (v & 0x1F) << 3;
    }
    case 16: {
      const uint32_t v = row[2 * x] | uint32_t(row[2 * x + 1]) << 8;
      return (v >> 11) << 19 | ((v >> 5) & 0x3F) << 10 | (v & 0x1F) << 3;
    }
    case 24: return uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
    case 32: return uint32_t(row[4 * x + 2]) << 16 | uint32_t(row[4 * x + 1]) << 8 | row[4 * x];
    default: return 0;
  }
}

ImageError ReadImage(std::span<const uint8_t> data, Image& out) {
  switch (DetectFormat(data)) {
    case Format::Bmp: return ReadBmp(data, out);
    case Format::Gif: return ReadGif(data, out);
    case Format::Jpeg: return ReadJpeg(data, out);
    case Format::Unknown: break;
  }
  out = Image{};
  return ImageError::BadFormat;
}

ImageError ReadImageInfo(std::span<const uint8_t> data, ImageInfo& info) {
  switch (DetectFormat(data)) {
    case Format::Bmp: return ReadBmpInfo(data, info);
    case Format::Gif: return ReadGifInfo(data, info);
    case Format::Jpeg: return ReadJpegInfo(data, info);
    case Format::Unknown: break;
  }
  info = ImageInfo{};
  return ImageError::BadFormat;
}

ImageError ReadImageFile(const std::string& path, Image& out) {
  std::vector<uint8_t> data;
  const ImageError e = LoadFile(path, data);
  if (e != ImageError::None) {
    out = Image{};
    return e;
  }
  return ReadImage(data, out);
}

ImageError ReadImageInfoFile(const std::string& path, ImageInfo& info) {
  std::vector<uint8_t> data;
  const ImageError e = LoadFile(path, data);
  if (e != ImageError::None) {
    info = ImageInfo{};
    return e;
  }
  return ReadImageInfo(data, info);
}

ImageError WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes) {
  return WriteFileReplacing(path, bytes.data(), bytes.size()) == 0 ? ImageError::None : ImageError::WriteFailed;
}

ImageError EncodeSurfacePng(const Surface& surface, std::vector<uint8_t>& out) {
  out.clear();
  if (surface.width <= 0 || surface.height <= 0 ||
      surface.px.size() < size_t(surface.width) * size_t(surface.height))
    return ImageError::BadFormat;
  std::vector<uint8_t> rgb;
  try {
    rgb.resize(size_t(surface.width) * size_t(surface.height) * 3);
  } catch (const std::bad_alloc&) {
    return ImageError::TooLarge;
  }
  uint8_t* d = rgb.data();
  for (const uint32_t p : std::span(surface.px.data(), size_t(surface.width) * size_t(surface.height))) {
    *d++ = uint8_t(p >> 16);
    *d++ = uint8_t(p >> 8);
    *d++ = uint8_t(p);
  }
  // libpng's simplified API reports errors by return value, so no setjmp here.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(surface.width);
  image.height = png_uint_32(surface.height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return ImageError::WriteFailed;
  }
  try {
    out.resize(size);
  } catch (const std::bad_alloc&) {
    return ImageError::TooLarge;
  }
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    out.clear();
    return ImageError::WriteFailed;
  }
  out.resize(size);
  return ImageError::None;
}

ImageError SaveSurfacePng(const Surface& surface, const std::string& path) {
  std::vector<uint8_t> bytes;
  const ImageError e = EncodeSurfacePng(surface, bytes);
  return e != ImageError::None ? e : WriteFileAtomically(path, bytes);
}

ImageError WriteBmp(const Image& image, const std::string& path) {
  std::vector<uint8_t> bytes;
  const ImageError e = EncodeBmp(image, bytes);
  return e != ImageError::None ? e : WriteFileAtomically(path, bytes);
}

ImageError WriteJpeg(const Image& image, const std::string& path, int quality) {
  std::vector<uint8_t> bytes;
  const ImageError e = EncodeJpeg(image, quality, bytes);
  return e != ImageError::None ? e : WriteFileAtomically(path, bytes);
}

ImageError WriteGif(const Image& image, const std::string& path) {
  std::vector<uint8_t> bytes;
  const ImageError e = EncodeGif(image, bytes);
  return e != ImageError::None ? e : WriteFileAtomically(path, bytes);
}

}  // namespace platform
