#include "ui/pictures.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "core/display_options.hpp"
#include "core/language_texts.hpp"
#include "core/system_helpers.hpp"
#include "core/work_area.hpp"
#include "platform/files.hpp"
#include "platform/images.hpp"
#include "ui/picture_grids.hpp"

namespace ui {

namespace {

// The parts of a BMP file that the 8-bit drawing reads: a 14-byte file head,
// a 40-byte information head and 256 palette entries (blue, green, red,
// reserved) always at byte 54, whatever the head says about its palette.
constexpr size_t kBmpPaletteOffset = 54;
constexpr size_t kIndexedBmpHeadSize = kBmpPaletteOffset + 4 * 256;  // 1078
constexpr int32_t kMaxIndexedBmpWidth = 8192;

uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t GetU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

struct TIndexedBmp {
  int32_t width = 0, height = 0;
  size_t stride = 0;
  const uint8_t* palette = nullptr;  // 256 x (blue, green, red, reserved)
  const uint8_t* rows = nullptr;     // stored bottom-up, `stride` bytes each
};

// The file must be an uncompressed 8-bit BMP whose rows all lie inside it.
bool ParseIndexedBmp(std::span<const uint8_t> bmp, TIndexedBmp& out) {
  if (bmp.size() < kIndexedBmpHeadSize) return false;
  const uint8_t* p = bmp.data();
  if (p[0] != 'B' || p[1] != 'M' || GetU16(p + 26) != 1 || GetU16(p + 28) != 8 || GetU32(p + 30) != 0) return false;
  out.width = int32_t(GetU32(p + 18));
  out.height = int32_t(GetU32(p + 22));
  if (out.width < 1 || out.width >= kMaxIndexedBmpWidth || out.height < 1) return false;
  out.stride = (size_t(out.width) + 3) & ~size_t(3);
  const uint64_t dataOffset = GetU32(p + 10);
  if (dataOffset + uint64_t(out.stride) * uint64_t(out.height) > bmp.size()) return false;
  out.palette = p + kBmpPaletteOffset;
  out.rows = p + dataOffset;
  return true;
}

// round(c / f + 255 - 256 / f), of which the low 8 bits count.
uint8_t Lighten(uint8_t c, double f) {
  const double v = std::nearbyint(c / f + 255.0 - 256.0 / f);
  if (!std::isfinite(v) || std::fabs(v) > 1e9) return 0;
  return uint8_t(int64_t(v) & 0xFF);
}

std::array<uint32_t, 256> PaletteColors(const uint8_t* palette, bool lighten, float brightness) {
  std::array<uint32_t, 256> rgb{};
  for (size_t i = 0; i < 256; ++i) {
    uint8_t b = palette[4 * i], g = palette[4 * i + 1], r = palette[4 * i + 2];
    if (lighten) r = Lighten(r, brightness), g = Lighten(g, brightness), b = Lighten(b, brightness);
    rgb[i] = platform::Rgb(r, g, b);
  }
  return rgb;
}

bool CanDraw() { return core::ScreenDCState != 0 && core::DrawDC != nullptr; }

void PutLine(int32_t x, int32_t y, std::span<const uint32_t> pixels) {
  if (!pixels.empty()) core::DrawDC->PutPixels(x, y, pixels);
}

// Runs of pixels that are not transparent, each drawn as one line.
void DrawTransparentRow(const uint8_t* row, int32_t columns, uint8_t transparent,
                        const std::array<uint32_t, 256>& rgb, int32_t x, int32_t y, std::vector<uint32_t>& line) {
  int32_t runStart = -1;
  for (int32_t c = 0; c < columns; ++c) {
    if (row[c] == transparent) {
      if (runStart >= 0) PutLine(x + runStart, y, line);
      runStart = -1;
      continue;
    }
    if (runStart < 0) runStart = c, line.clear();
    line.push_back(rgb[row[c]]);
  }
  if (runStart >= 0) PutLine(x + runStart, y, line);
}

std::string UpperTail(const std::string& name, size_t count) {
  std::string tail = name.size() > count ? name.substr(name.size() - count) : name;
  UpperCaseText(tail);
  return tail;
}

std::string UpperExtension(const std::string& name) {
  const size_t dot = name.find_last_of("./");
  if (dot == std::string::npos || name[dot] != '.') return {};
  std::string ext = name.substr(dot);
  UpperCaseText(ext);
  return ext;
}

bool ReadFileBytes(const std::string& file, std::string& bytes) {
  return platform::FileExists(file) && platform::ReadWholeFile(file, bytes) == 0;
}

std::span<const uint8_t> AsBytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// ---- Thumbnails ------------------------------------------------------------------

// Grid values with the colour each stands for.
struct TThumbnailGrid {
  TPictureGrid grid;
  std::array<uint32_t, 256> colors{};
};

void GreyColors(std::array<uint32_t, 256>& colors) {
  for (uint32_t v = 0; v < 256; ++v) colors[v] = v * 0x010101u;
}

// 8 bits: palette indices; 1 bit: 255 where set; 24 and 32 bits: the grey
// of blue, green, red. Other formats give no grid.
bool ImageToThumbnailGrid(const platform::Image& image, TThumbnailGrid& out) {
  const int bpp = image.bitsPerPixel;
  if ((bpp != 1 && bpp != 8 && bpp != 24 && bpp != 32) || !platform::IsValidImage(image)) return false;
  TPictureGrid& g = out.grid;
  g.width = image.width;
  g.height = image.height;
  g.cells.assign(size_t(g.width) * size_t(g.height), 0);
  if (bpp == 8)
    std::copy_n(image.palette.begin(), 256, out.colors.begin());
  else
    GreyColors(out.colors);
  for (int32_t y = 0; y < g.height; ++y) {
    const uint8_t* src = image.Row(y);
    int16_t* dst = g.Row(y);
    for (int32_t x = 0; x < g.width; ++x) {
      if (bpp == 8) {
        dst[x] = src[x];
      } else if (bpp == 1) {
        dst[x] = (src[x >> 3] >> (7 - (x & 7)) & 1) ? 255 : 0;
      } else {
        const uint8_t* px = src + size_t(x) * size_t(bpp / 8);
        dst[x] = int16_t(GreyOfColor(px[2], px[1], px[0], false));
      }
    }
  }
  return true;
}

bool LoadThumbnailGrid(const std::string& file, TThumbnailGrid& out) {
  const std::string ext = UpperExtension(file);
  if (ext == ".JPG" || ext == ".JPEG") {
    int32_t w = 0, h = 0;
    LoadJpegGreyGrid(file, false, w, h, out.grid);
    GreyColors(out.colors);
    return !out.grid.Empty();
  }
  if (ext != ".BMP" && ext != ".GIF") return false;
  std::string bytes;
  if (!ReadFileBytes(file, bytes)) return false;
  platform::Image image;
  const platform::ImageError e = ext == ".BMP" ? platform::ReadBmp(AsBytes(bytes), image)
                                               : platform::ReadGif(AsBytes(bytes), image);
  return e == platform::ImageError::None && ImageToThumbnailGrid(image, out);
}

void DrawScaledGrid(const TThumbnailGrid& t, double s) {
  const TPictureGrid& g = t.grid;
  const int32_t n = int32_t(std::trunc(g.width * s));
  std::vector<int32_t> sourceColumn(size_t(n) + 1);
  for (int32_t j = 0; j <= n; ++j)
    sourceColumn[size_t(j)] = std::min<int32_t>(int32_t(std::nearbyint(j / s)), g.width - 1);
  std::vector<uint32_t> line(size_t(n) + 1);
  int32_t next = 1;
  for (int32_t i = 0; i < g.height; ++i) {
    const int32_t e = int32_t(std::nearbyint(i * s));
    if (e >= next) {
      const int16_t* row = g.Row(i);
      for (int32_t j = 0; j <= n; ++j) line[size_t(j)] = t.colors[uint8_t(row[sourceColumn[size_t(j)]])];
      do {
        PutLine(0, next, line);
        ++next;
      } while (next < e);
    }
    if (core::RepaintFlag != 0) break;
  }
}

// ---- Banners ---------------------------------------------------------------------

using ImageReader = platform::ImageError (*)(std::span<const uint8_t>, platform::Image&);

void LoadFileHandles(const std::string& file, ImageReader read, core::TBitmap& whole, TBannerColumns& columns) {
  std::string bytes;
  platform::Image image;
  if (!ReadFileBytes(file, bytes) || read(AsBytes(bytes), image) != platform::ImageError::None ||
      !platform::IsValidImage(image))
    return;
  ImageToBannerHandles(image, whole, columns);
}

}  // namespace

void ImageToBannerHandles(const platform::Image& image, core::TBitmap& whole, TBannerColumns& columns) {
  auto picture = std::make_unique<platform::Surface>(image.width, image.height);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) picture->Row(y)[x] = image.PixelRgb(x, y);
  TBannerColumns cut(size_t(image.width) + 1);
  for (int x = 0; x < image.width; ++x) {
    auto column = std::make_unique<platform::Surface>(1, image.height);
    for (int y = 0; y < image.height; ++y) column->px[size_t(y)] = picture->At(x, y);
    cut[size_t(x)] = std::move(column);
  }
  whole = std::move(picture);
  columns = std::move(cut);
}

void DrawIndexedBmp(std::span<const uint8_t> bmp, int16_t key, int16_t x, float brightness, int16_t y,
                    int16_t widthLimit, int16_t heightLimit) {
  TIndexedBmp pic;
  if (!CanDraw() || !ParseIndexedBmp(bmp, pic)) return;
  const int32_t columns = std::min<int32_t>(widthLimit, int32_t(pic.stride));
  const int32_t rowLimit = std::min<int32_t>(heightLimit, pic.height);
  if (columns <= 0) return;
  const bool keyed = key == kTransparentTopLeft;
  const auto rgb = PaletteColors(pic.palette, keyed && brightness != 1.0f, brightness);
  // The rows are stored bottom-up: the last stored row is the top one.
  const uint8_t transparent = pic.rows[pic.stride * size_t(pic.height - 1)];
  std::vector<uint32_t> line;
  line.reserve(size_t(columns));
  for (int32_t i = 0; i <= rowLimit && i < pic.height; ++i) {
    const uint8_t* row = pic.rows + pic.stride * size_t(pic.height - 1 - i);
    if (keyed) {
      DrawTransparentRow(row, columns, transparent, rgb, x, y + i, line);
      continue;
    }
    line.clear();
    for (int32_t c = 0; c < columns; ++c) line.push_back(rgb[row[c]]);
    PutLine(x, y + i, line);
  }
}

void DrawIndexedBmpFile(const std::string& file, int16_t key, int16_t x, float brightness, int16_t y,
                        int16_t widthLimit, int16_t heightLimit) {
  std::string bytes;
  if (!CanDraw() || !ReadFileBytes(file, bytes)) return;
  DrawIndexedBmp(AsBytes(bytes), key, x, brightness, y, widthLimit, heightLimit);
}

bool GifToIndexedBmp(std::span<const uint8_t> gif, std::vector<uint8_t>& bmp) {
  bmp.clear();
  platform::Image image;
  if (platform::ReadGif(gif, image) != platform::ImageError::None) return false;
  return platform::EncodeBmp(image, bmp) == platform::ImageError::None;
}

bool ConvertGifToBmp(const std::string& gifFile, const std::string& bmpFile) {
  std::string bytes;
  std::vector<uint8_t> bmp;
  if (!ReadFileBytes(gifFile, bytes) || !GifToIndexedBmp(AsBytes(bytes), bmp)) return false;
  return platform::WriteFileReplacing(bmpFile, bmp.data(), bmp.size()) == 0;
}

void DrawFigureLabel(int16_t x, int16_t y, int16_t text) { core::DrawLabelText(x, y, core::LanguageText(text, -39)); }

void ShowArchivePicture(const std::string& archive, const std::string& member, int16_t x, int16_t y,
                        int16_t widthLimit, int16_t heightLimit, int16_t /*key*/, float brightness) {
  std::vector<uint8_t> data;
  if (!CanDraw() || !ReadArchiveMember(archive, member, data) || data.empty()) return;
  if (UpperTail(member, 4) == ".GIF") {
    std::vector<uint8_t> bmp;
    if (!GifToIndexedBmp(data, bmp)) return;
    data.swap(bmp);
  }
  DrawIndexedBmp(data, kTransparentTopLeft, x, brightness, y, widthLimit, heightLimit);
}

void DrawArchivePicture(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const std::string& member, int16_t key,
                        float brightness, int16_t width, int16_t height, int16_t margin) {
  const bool tight = margin < 0;
  const int32_t mx = tight ? 5 : margin + 15;
  const int32_t my = tight ? 5 : 31;
  const int32_t bottomInset = tight ? 5 : 15;
  if (x2 - x1 - 2 * mx <= width || y2 - y1 - 2 * my <= height) return;
  ShowArchivePicture(kPictureArchiveName, member, int16_t(x2 - width - mx), int16_t(y2 - height - bottomInset),
                     width, height, key, brightness);
}

void DrawPictureThumbnail(const std::string& file, const core::TScreenRect& rect, int16_t margin) {
  if (!CanDraw()) return;
  TThumbnailGrid t;
  if (!LoadThumbnailGrid(file, t) || t.grid.width < 1 || t.grid.height < 1) return;
  const double s = std::min(double(rect.right - rect.left - 2 * margin) / t.grid.width,
                            double(rect.bottom - rect.top - 2 * margin) / t.grid.height);
  if (!(s > 0)) return;
  core::SetViewport(int16_t(rect.left + margin), int16_t(rect.top + margin), int16_t(rect.right - margin),
                    int16_t(rect.bottom - margin));
  DrawScaledGrid(t, s);
  core::SetViewportToScreen();
}

void LoadBmpFileHandles(const std::string& file, core::TBitmap& whole, TBannerColumns& columns) {
  if (core::PictureMode != 0) LoadFileHandles(file, platform::ReadBmp, whole, columns);
}

void LoadGifFileHandles(const std::string& file, core::TBitmap& whole, TBannerColumns& columns) {
  LoadFileHandles(file, platform::ReadGif, whole, columns);
}

void LoadJpegFileHandles(const std::string& file, core::TBitmap& whole, TBannerColumns& columns) {
  LoadFileHandles(file, platform::ReadJpeg, whole, columns);
}

void ScrollPictureBanner(int16_t x, int16_t lastColumn, int16_t y, int16_t interval, int16_t& phase,
                         uint32_t& lastTick, const TBannerColumns& columns) {
  if (core::PictureMode == 0 || lastColumn < 0) return;
  const uint32_t now = core::TickCountMs();
  if (now - lastTick <= uint32_t(std::abs(int32_t(interval)))) return;
  lastTick = now;
  const int32_t count = int32_t(lastColumn) + 1;
  if (interval < 1)
    phase = int16_t(phase <= 0 ? lastColumn : phase - 1);
  else
    phase = int16_t(phase >= lastColumn ? 0 : phase + 1);
  const size_t drawn = std::min(columns.size(), size_t(count));
  for (size_t k = 0; k < drawn; ++k) {
    if (!columns[k]) continue;
    const int32_t place = ((int32_t(k) + phase) % count + count) % count;
    core::PutBitmap(int16_t(x + place), y, columns[k]);
  }
}

void EndPictureBanner(int16_t x, int16_t lastColumn, int16_t y, TBannerColumns& columns) {
  if (columns.empty() || core::PictureMode == 0) return;
  const size_t drawn = std::min(columns.size(), size_t(std::max<int32_t>(int32_t(lastColumn) + 1, 0)));
  for (size_t k = 0; k < drawn; ++k) {
    core::PutBitmap(int16_t(x + int32_t(k)), y, columns[k]);
    columns[k].reset();
  }
  columns.clear();
}

}  // namespace ui
