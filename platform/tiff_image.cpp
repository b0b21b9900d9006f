#include "platform/tiff_image.hpp"

#include <algorithm>
#include <cstring>

#include "platform/file_stream.hpp"
#include "platform/files.hpp"
#include "platform/late_libraries.hpp"

namespace platform {

namespace {

// libtiff's largest single buffer (a strip, a tile, a decoder table).
constexpr tmsize_t kMaxSingleAlloc = tmsize_t(256) << 20;
// The rows kept at a time are bounded by this many bytes.
constexpr uint64_t kMaxBandBytes = uint64_t(256) << 20;
constexpr uint32_t kRgbBandRows = 64;

int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// libtiff, loaded by the first TiffReader::Open; only called once that
// succeeded (every TIFF handle comes from it).
const TiffLibrary& Lib() {
  std::string why;
  return *LoadTiff(why);
}

enum class Road : uint8_t { Scanlines, Tiles, Colours };

uint16_t Field16(TIFF* tif, uint32_t tag, uint16_t fallback) {
  uint16_t v = fallback;
  return Lib().TIFFGetField(tif, tag, &v) == 1 ? v : fallback;
}

// The file begins as a TIFF does ("II" 42 or "MM" 42; BigTIFF 43 too).
bool HasTiffMagic(const std::string& path) {
  FileStream file;
  uint8_t bytes[4] = {};
  int err = 0;
  if (file.Open(path, OpenMode::Read) != 0 || file.Read(bytes, 4, err) != 4) return false;
  const auto b = [&](size_t i) { return bytes[i]; };
  if (b(0) == 'I' && b(1) == 'I') return b(3) == 0 && (b(2) == 42 || b(2) == 43);
  if (b(0) == 'M' && b(1) == 'M') return b(2) == 0 && (b(3) == 42 || b(3) == 43);
  return false;
}

// The reader stays on the first image: any further images (pages,
// thumbnails, masks) are never read. Tells whether there are more.
bool KeepFirstTiffImage(TIFF* tif) { return Lib().TIFFLastDirectory(tif) == 0; }

}  // namespace

struct TiffReader::State {
  TIFF* tif = nullptr;
  Road road = Road::Scanlines;
  uint16_t bits = 8;
  // MinIsWhite samples are turned round, so that 0 is black as in every
  // other kind.
  bool invert = false;
  bool transparent = false;  // a pixel with alpha below 255 was read
  uint32_t nextRow = 0;
  // Rows [bandFirst, bandFirst + bandRows) decoded ahead (tiles and colours).
  uint32_t bandFirst = 0, bandRows = 0;
  uint32_t tileWidth = 0, tileLength = 0;
  std::vector<uint8_t> band, tile, scanline;
  std::vector<uint32_t> colours;
  TIFFRGBAImage rgba{};
  bool rgbaBegun = false;

  ~State() {
    if (rgbaBegun) Lib().TIFFRGBAImageEnd(&rgba);
    if (tif != nullptr) Lib().TIFFClose(tif);
  }
};

TiffReader::TiffReader() = default;
TiffReader::~TiffReader() = default;

void TiffReader::Close() {
  state_.reset();
  info_ = TiffImageInfo{};
}

namespace {

// A grey image libtiff hands out as stored samples: one sample of 1, 8 or
// 16 bits, MinIsBlack or MinIsWhite.
bool StoredGrey(TIFF* tif, uint16_t bits) {
  const uint16_t photometric = Field16(tif, TIFFTAG_PHOTOMETRIC, 0xFFFF);
  const uint16_t spp = Field16(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  return spp == 1 && (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) &&
         (bits == 1 || bits == 8 || bits == 16);
}

// Grey with an alpha sample, interleaved, as libtiff's colours take it:
// libtiff's own put of 16-bit grey drops the alpha, and that of 8 bits
// hands it on unmultiplied while every other kind comes premultiplied.
bool GreyWithAlpha(const TIFFRGBAImage& img) {
  return (img.photometric == PHOTOMETRIC_MINISBLACK || img.photometric == PHOTOMETRIC_MINISWHITE) &&
         img.alpha != 0 && img.samplesperpixel >= 2 && (img.bitspersample == 8 || img.bitspersample == 16) &&
         Field16(img.tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == PLANARCONFIG_CONTIG;
}

// A sample's top 8 bits (16-bit samples are in the machine's order).
uint32_t Top8(const unsigned char* p, int bits) {
  if (bits == 8) return *p;
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v >> 8;
}

// Grey and alpha into libtiff's colour words as every other kind gives
// them: premultiplied, MinIsWhite turned round first. fromskew is in
// pixels, toskew in words, as libtiff passes them to its own puts.
void PutGreyWithAlpha(TIFFRGBAImage* img, uint32_t* cp, uint32_t, uint32_t, uint32_t w, uint32_t h, int32_t fromskew,
                      int32_t toskew, unsigned char* pp) {
  const int bits = img->bitspersample, bytes = bits / 8;
  const size_t pixel = size_t(img->samplesperpixel) * size_t(bytes);
  const bool whiteZero = img->photometric == PHOTOMETRIC_MINISWHITE;
  const bool associated = img->alpha == EXTRASAMPLE_ASSOCALPHA;
  for (; h > 0; --h) {
    for (uint32_t x = w; x > 0; --x) {
      uint32_t g = Top8(pp, bits);
      const uint32_t a = Top8(pp + bytes, bits);
      if (whiteZero) g = associated ? a - std::min(g, a) : 255 - g;
      if (!associated) g = (g * a + 127) / 255;
      *cp++ = g | g << 8 | g << 16 | a << 24;  // as TIFFGetR, G, B, A read it
      pp += pixel;
    }
    cp += toskew;
    pp += ptrdiff_t(fromskew) * ptrdiff_t(pixel);
  }
}

}  // namespace

TiffResult TiffReader::Open(const std::string& path) {
  Close();
  std::string why;
  if (LoadTiff(why) == nullptr) return TiffResult::Unsupported;
  auto s = std::make_unique<State>();
  TIFFOpenOptions* options = Lib().TIFFOpenOptionsAlloc();
  Lib().TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAlloc);
  Lib().TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
  Lib().TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
  s->tif = Lib().TIFFOpenExt(OsPath(path).c_str(), "r", options);
  Lib().TIFFOpenOptionsFree(options);
  if (s->tif == nullptr) return HasTiffMagic(path) ? TiffResult::Damaged : TiffResult::Unsupported;
  TIFF* tif = s->tif;
  TiffImageInfo info;
  if (Lib().TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &info.width) != 1 || Lib().TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &info.height) != 1 ||
      info.width == 0 || info.height == 0)
    return TiffResult::Damaged;
  if (Field16(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT) != SAMPLEFORMAT_UINT) return TiffResult::Unsupported;
  s->bits = Field16(tif, TIFFTAG_BITSPERSAMPLE, 1);
  const bool tiled = Lib().TIFFIsTiled(tif) != 0;
  const uint16_t photometric = Field16(tif, TIFFTAG_PHOTOMETRIC, 0xFFFF);
  if (StoredGrey(tif, s->bits) && !(tiled && s->bits == 1)) {
    s->road = tiled ? Road::Tiles : Road::Scanlines;
    info.samples = s->bits == 16 ? TiffSamples::Grey16 : TiffSamples::Grey8;
    s->invert = photometric == PHOTOMETRIC_MINISWHITE;
  } else {
    char message[1024] = {};
    if (Lib().TIFFRGBAImageOK(tif, message) != 1) return TiffResult::Unsupported;
    s->road = Road::Colours;
    info.samples = TiffSamples::Rgb;
  }
  if (tiled && (Lib().TIFFGetField(tif, TIFFTAG_TILEWIDTH, &s->tileWidth) != 1 ||
                Lib().TIFFGetField(tif, TIFFTAG_TILELENGTH, &s->tileLength) != 1 || s->tileWidth == 0 ||
                s->tileLength == 0))
    return TiffResult::Damaged;
  const uint64_t bandRows = s->road == Road::Tiles ? s->tileLength : s->road == Road::Colours ? kRgbBandRows : 1;
  if (uint64_t(info.width) * 4 * bandRows > kMaxBandBytes) return TiffResult::Unsupported;
  float x = 0, y = 0;
  if (Lib().TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) == 1) info.resolutionX = x;
  if (Lib().TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) == 1) info.resolutionY = y;
  info.resolutionUnit = Field16(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_NONE);
  info.moreImages = KeepFirstTiffImage(tif);
  if (s->road == Road::Colours) {
    char message[1024] = {};
    if (Lib().TIFFRGBAImageBegin(&s->rgba, tif, 0, message) != 1) return TiffResult::Unsupported;
    s->rgbaBegun = true;
    // Rows as stored: libtiff would flip each band of rows on its own, not
    // the picture, and it never exchanges rows and columns.
    s->rgba.req_orientation = s->rgba.orientation;
    if (GreyWithAlpha(s->rgba)) s->rgba.put.contig = PutGreyWithAlpha;
  }
  info.orientation = Field16(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  if (info.orientation < ORIENTATION_TOPLEFT || info.orientation > ORIENTATION_LEFTBOT) info.orientation = 1;
  state_ = std::move(s);
  info_ = info;
  return TiffResult::Done;
}

namespace {

// One row of 1-bit samples, most significant bit first, as 0 or 255 (a set
// bit 255, or 0 when inverted).
void SpreadBits(const uint8_t* bits, uint32_t width, bool invert, uint8_t* row) {
  const uint8_t set = invert ? 0 : 255;
  for (uint32_t x = 0; x < width; ++x) row[x] = (bits[x / 8] >> (7 - x % 8) & 1) != 0 ? set : uint8_t(255 - set);
}

// Every byte's complement: 8- and 16-bit samples alike.
void InvertBytes(uint8_t* row, size_t count) {
  for (size_t i = 0; i < count; ++i) row[i] = uint8_t(~row[i]);
}

// A channel of a pixel with alpha a laid over white: c + (255 - a), the
// colour being premultiplied as libtiff's colours are.
uint8_t OverWhite(uint32_t c, uint32_t a) { return uint8_t(std::min<uint32_t>(255, c + 255 - a)); }

}  // namespace

bool TiffReader::NextRow(uint8_t* row) {
  State* s = state_.get();
  if (s == nullptr || s->nextRow >= info_.height) return false;
  const uint32_t r = s->nextRow, width = info_.width;
  const size_t pixelBytes = size_t(TiffSampleBytes(info_.samples));
  if (s->road == Road::Scanlines) {
    const tmsize_t size = Lib().TIFFScanlineSize(s->tif);
    if (size <= 0 || uint64_t(size) * 8 < uint64_t(width) * s->bits) return false;
    s->scanline.resize(size_t(size));
    if (Lib().TIFFReadScanline(s->tif, s->scanline.data(), r, 0) != 1) return false;
    if (s->bits == 1) {
      SpreadBits(s->scanline.data(), width, s->invert, row);
    } else {
      std::memcpy(row, s->scanline.data(), width * pixelBytes);
      if (s->invert) InvertBytes(row, width * pixelBytes);
    }
    ++s->nextRow;
    return true;
  }
  if (r >= s->bandFirst + s->bandRows || s->bandRows == 0) {
    const uint32_t first = s->road == Road::Tiles ? r - r % s->tileLength : r;
    const uint32_t rows = std::min(s->road == Road::Tiles ? s->tileLength : kRgbBandRows, info_.height - first);
    if (s->road == Road::Tiles) {
      const tmsize_t tileSize = Lib().TIFFTileSize(s->tif);
      if (tileSize < tmsize_t(uint64_t(s->tileWidth) * s->tileLength * pixelBytes)) return false;
      s->tile.resize(size_t(tileSize));
      s->band.resize(size_t(width) * rows * pixelBytes);
      for (uint32_t x = 0; x < width; x += s->tileWidth) {
        if (Lib().TIFFReadTile(s->tif, s->tile.data(), x, first, 0, 0) < 0) return false;
        const size_t span = size_t(std::min(s->tileWidth, width - x)) * pixelBytes;
        for (uint32_t k = 0; k < rows; ++k)
          std::memcpy(&s->band[(size_t(k) * width + x) * pixelBytes], &s->tile[size_t(k) * s->tileWidth * pixelBytes],
                      span);
      }
    } else {
      s->colours.resize(size_t(width) * rows);
      s->rgba.row_offset = int(first);
      s->rgba.col_offset = 0;
      if (Lib().TIFFRGBAImageGet(&s->rgba, s->colours.data(), width, rows) != 1) return false;
      s->band.resize(size_t(width) * rows * 3);
      for (size_t i = 0; i < s->colours.size(); ++i) {
        const uint32_t c = s->colours[i], a = TIFFGetA(c);
        if (a == 255) {
          s->band[3 * i] = uint8_t(TIFFGetR(c)), s->band[3 * i + 1] = uint8_t(TIFFGetG(c));
          s->band[3 * i + 2] = uint8_t(TIFFGetB(c));
          continue;
        }
        // See-through pixels show the white background.
        s->transparent = true;
        s->band[3 * i] = OverWhite(TIFFGetR(c), a);
        s->band[3 * i + 1] = OverWhite(TIFFGetG(c), a);
        s->band[3 * i + 2] = OverWhite(TIFFGetB(c), a);
      }
    }
    s->bandFirst = first, s->bandRows = rows;
  }
  std::memcpy(row, &s->band[size_t(r - s->bandFirst) * width * pixelBytes], width * pixelBytes);
  if (s->invert) InvertBytes(row, width * pixelBytes);
  ++s->nextRow;
  return true;
}

bool TiffReader::TransparencyFound() const { return state_ != nullptr && state_->transparent; }

}  // namespace platform
