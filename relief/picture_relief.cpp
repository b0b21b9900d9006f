#include "relief/picture_relief.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/program_hooks.hpp"
#include "platform/file_stream.hpp"
#include "platform/files.hpp"
#include "platform/images.hpp"
#include "platform/pcx_image.hpp"
#include "relief/new_relief.hpp"
#include "relief/picture_orientation.hpp"
#include "relief/relief_grids.hpp"
#include "relief/relief_header.hpp"
#include "ui/picture_grids.hpp"

namespace relief {

namespace {

constexpr uint16_t kTextWriteError = 8;
constexpr uint16_t kTextUnsupportedBmp = 26;
constexpr uint16_t kTextReadError = 28;
constexpr int16_t kTextSeeThroughWhite = 6500, kTextInvertCutsThem = 6046;
constexpr int16_t kTextTooLarge = 6042, kTextAtMost = 6043;
constexpr int16_t kTextTooLargeForMemory = 6044, kTextReliefStays = 6045;
constexpr int32_t kFineGreyMax = 25500;
constexpr float kGridZScale = 0.001f;              // the header's scale until the range is known
constexpr float kNormalZScale = 0.02f, kFineZScale = 0.0002f;
constexpr float kIndexZScale = 0.01f;
constexpr float kLongestPicture = 10000;           // mm: BMP steps shrink below it
constexpr float kGifSide = 100;                    // mm: the longer side of a GIF
constexpr float kJpegDefaultStep = 25.4f / 72;
constexpr int32_t kDirectBmpMaxWidth = 8191;
constexpr size_t kPcxFileBlock = 8192;

uint32_t U32LE(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }
uint16_t U16BE(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Width, height and pixels per metre of a BMP head (0 where it gives none).
struct TBmpHead {
  int64_t width = 0, height = 0;
  int32_t perMetreX = 0, perMetreY = 0;
};

TBmpHead ParseBmpHead(std::span<const uint8_t> b) {
  TBmpHead h;
  if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return h;
  const uint32_t infoSize = U32LE(&b[14]);
  if (infoSize == 12) {
    h.width = b[18] | b[19] << 8, h.height = b[20] | b[21] << 8;
    return h;
  }
  h.width = int32_t(U32LE(&b[18])), h.height = int32_t(U32LE(&b[22]));
  h.height = h.height < 0 ? -h.height : h.height;
  if (infoSize >= 40 && b.size() >= 46) h.perMetreX = int32_t(U32LE(&b[38])), h.perMetreY = int32_t(U32LE(&b[42]));
  return h;
}

std::vector<uint8_t> ReadFilePrefix(const std::string& name, size_t count) {
  std::vector<uint8_t> bytes(count);
  platform::FileStream f;
  int err = 0;
  size_t got = 0;
  if (f.Open(name, platform::OpenMode::Read) == 0) got = f.Read(bytes.data(), count, err);
  bytes.resize(err == 0 ? got : 0);
  return bytes;
}

float StepOfPerMetre(int32_t perMetre) { return 1000.0f / float(perMetre <= 0 ? 1 : perMetre); }

// The message of the code a loader left in IoErrorCode, which is then cleared.
void ShowLoaderError() {
  core::CallHook(core::Hooks.ShowPathError);
  core::IoErrorCode = 0;
}

// The picture is wider or higher than the picture readers take (32768
// pixels a side), by its head.
bool BeyondTheReaders(const std::string& name) {
  platform::ImageInfo info;
  return platform::ReadImageInfoFile(name, info) == platform::ImageError::TooLarge;
}

void ShowReadersLimit() { ShowPictureTooLarge(platform::kMaxImageSide, platform::kMaxImageSide); }

// The file name without its folder: the relief's name.
std::string NamePart(const std::string& path) {
  return core::PathComponent(path, 'N') + core::PathComponent(path, 'E');
}

enum class TRowsEnd : uint8_t { Done, Cancelled, WriteFailed, ReadFailed };

// The rows of a new relief handed in one at a time, top first: the head
// first, the range of the cells kept, the progress bar and the Esc check
// after each row.
class TReliefRows {
 public:
  TReliefRows(const std::string& reliefName, const core::TReliefHeader& h)
      : file_(reliefName), head_(h), progress_(h.Rows) {
    if (!file_.IsOpen() || !file_.WriteHeader(head_)) end_ = TRowsEnd::WriteFailed;
  }
  // False once the rows have ended (a failed write, a cancel).
  bool Add(const int16_t* cells) {
    if (end_ != TRowsEnd::Done) return false;
    range_.Take(cells, head_.Columns);
    if (!file_.Write(cells, int64_t(head_.Columns) * 2)) end_ = TRowsEnd::WriteFailed;
    else if (!progress_.Next(++added_)) end_ = TRowsEnd::Cancelled;
    return end_ == TRowsEnd::Done;
  }
  void Fail(TRowsEnd end) {
    if (end_ == TRowsEnd::Done) end_ = end;
  }
  // With every row added: the head with the range from finish(head, range),
  // and the file in place.
  template <typename Finish>
  TRowsEnd Complete(Finish finish) {
    if (end_ == TRowsEnd::Done && added_ != head_.Rows) end_ = TRowsEnd::ReadFailed;
    if (end_ != TRowsEnd::Done) return end_;
    finish(head_, range_);
    return file_.RewriteHeader(head_) && file_.Commit() ? TRowsEnd::Done : TRowsEnd::WriteFailed;
  }

 private:
  TNewReliefFile file_;
  core::TReliefHeader head_;
  TRowProgress progress_;
  TCellRange range_;
  int32_t added_ = 0;
  TRowsEnd end_ = TRowsEnd::Done;
};

// Rows that fill(r, cells) provides.
template <typename Fill, typename Finish>
TRowsEnd WriteReliefRows(const std::string& reliefName, const core::TReliefHeader& h, Fill fill, Finish finish) {
  TReliefRows rows(reliefName, h);
  std::vector<int16_t> cells(h.Columns);
  for (int32_t r = 0; r < h.Rows; ++r) {
    if (!fill(r, cells.data())) {
      rows.Fail(TRowsEnd::ReadFailed);
      break;
    }
    if (!rows.Add(cells.data())) break;
  }
  return rows.Complete(finish);
}

// The messages of an ending; a cancel was asked already.
bool Ended(TRowsEnd end) {
  if (end == TRowsEnd::WriteFailed) core::ShowErrorText(kTextWriteError);
  if (end == TRowsEnd::ReadFailed) core::ShowErrorText(kTextReadError);
  return end == TRowsEnd::Done;
}

}  // namespace

// ---- Pictures a relief cannot take ----------------------------------------------------

bool PictureFitsRelief(uint64_t width, uint64_t height) {
  return width <= uint64_t(core::kMaxReliefColumns) && height <= uint64_t(core::kMaxReliefRows);
}

void ShowPictureTooLarge(int32_t maxColumns, int32_t maxRows) {
  core::ShowErrorBox(core::LanguageText(kTextTooLarge, -39) + "\r\n" + core::LanguageText(kTextAtMost, -39) + " " +
                     std::to_string(maxColumns) + " x " + std::to_string(maxRows));
}

void ShowSeeThroughWhite() {
  core::ShowWarning(core::LanguageText(kTextSeeThroughWhite, -39) + "\r\n" + core::LanguageText(kTextInvertCutsThem, -39));
}

void ShowPictureTooLargeForMemory() {
  core::ShowErrorBox(core::LanguageText(kTextTooLargeForMemory, -39) + "\r\n" +
                     core::LanguageText(kTextReliefStays, -39));
}

// ---- Steps --------------------------------------------------------------------------

void BmpPixelStep(const std::string& name, float& stepX, float& stepY) {
  const TBmpHead h = ParseBmpHead(ReadFilePrefix(name, 54));
  stepX = StepOfPerMetre(h.perMetreX), stepY = StepOfPerMetre(h.perMetreY);
  while (double(h.width) * stepX > kLongestPicture || double(h.height) * stepY > kLongestPicture)
    stepX /= 10, stepY /= 10;
}

void GifPixelStep(int32_t width, int32_t height, float& stepX, float& stepY) {
  const int32_t longer = std::max(width, height);
  stepX = stepY = longer > 1 ? kGifSide / float(longer - 1) : kGifSide;
}

namespace {

// Each marker segment of a JPEG's head (before the scan) as visit(marker,
// its data), every span within the file's bytes.
template <typename Visit>
void ForEachJpegHeadSegment(std::span<const uint8_t> b, Visit visit) {
  if (b.size() < 2 || b[0] != 0xFF || b[1] != 0xD8) return;
  size_t i = 2;
  while (i + 1 < b.size()) {
    if (b[i] != 0xFF || b[i + 1] == 0xFF) {
      ++i;
      continue;
    }
    const uint8_t marker = b[i + 1];
    if (marker == 0xDA || marker == 0xD9) return;  // the scan or the end: nothing after it counts
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no segment length
      i += 2;
      continue;
    }
    if (i + 4 > b.size()) return;
    const size_t length = U16BE(&b[i + 2]);
    const size_t data = i + 4, end = i + 2 + length;
    if (length >= 2 && end <= b.size()) visit(marker, b.subspan(data, end - data));
    i = std::max(end, i + 2);
  }
}

// The Orientation (0x0112) of IFD0 of an EXIF block ("Exif\0\0" and a TIFF
// head, either byte order); 0 when it has none.
uint16_t ExifOrientation(std::span<const uint8_t> e) {
  if (e.size() < 14 || std::memcmp(e.data(), "Exif\0\0", 6) != 0) return 0;
  const std::span<const uint8_t> t = e.subspan(6);
  const bool little = t[0] == 'I' && t[1] == 'I';
  if (!little && !(t[0] == 'M' && t[1] == 'M')) return 0;
  const auto u16 = [&](size_t at) { return little ? uint16_t(t[at] | t[at + 1] << 8) : U16BE(&t[at]); };
  const auto u32 = [&](size_t at) {
    return little ? uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16 : uint32_t(u16(at)) << 16 | u16(at + 2);
  };
  if (u16(2) != 42) return 0;
  const uint32_t ifd = u32(4);
  if (ifd > t.size() || t.size() - ifd < 2) return 0;
  const uint32_t count = u16(ifd);
  for (uint32_t k = 0; k < count; ++k) {
    const size_t entry = size_t(ifd) + 2 + size_t(k) * 12;
    if (entry + 12 > t.size()) return 0;
    if (u16(entry) == 0x0112 && u16(entry + 2) == 3 && u32(entry + 4) >= 1) return u16(entry + 8);
  }
  return 0;
}

}  // namespace

void JpegDensitySteps(std::span<const uint8_t> b, float& stepX, float& stepY) {
  stepX = stepY = kJpegDefaultStep;
  ForEachJpegHeadSegment(b, [&](uint8_t marker, std::span<const uint8_t> d) {
    if (marker != 0xE0 || d.size() < 12 || std::memcmp(d.data(), "JFIF", 5) != 0) return;
    const uint8_t units = d[7];
    const uint16_t x = U16BE(&d[8]), y = U16BE(&d[10]);
    const float length = units == 1 ? 25.4f : units == 2 ? 10.0f : 0;
    stepX = stepY = kJpegDefaultStep;
    if (length > 0 && x > 0) stepX = length / float(x);
    if (length > 0 && y > 0) stepY = length / float(y);
  });
}

uint16_t JpegOrientation(std::span<const uint8_t> b) {
  uint16_t orientation = 0;
  ForEachJpegHeadSegment(b, [&](uint8_t marker, std::span<const uint8_t> d) {
    if (marker == 0xE1 && orientation == 0) orientation = ExifOrientation(d);
  });
  return KnownOrientation(orientation);
}

void JpegPixelStep(const std::string& name, float& stepX, float& stepY) {
  uint16_t orientation = 1;
  JpegHead(name, stepX, stepY, orientation);
}

void JpegHead(const std::string& name, float& stepX, float& stepY, uint16_t& orientation) {
  std::string bytes;
  if (platform::ReadWholeFile(name, bytes) != 0) bytes.clear();
  const std::span<const uint8_t> b(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  JpegDensitySteps(b, stepX, stepY);
  orientation = JpegOrientation(b);
}

// ---- Grey grids -----------------------------------------------------------------------

namespace {

void FinishGreyRange(core::TReliefHeader& head, const TCellRange& range) {
  head.RawMin = int16_t(range.low), head.RawMax = int16_t(range.high);
  head.ZScale = range.high < 256 ? kNormalZScale : kFineZScale;
}

// The grey rows of a JPEG go into the relief as they are decoded: a big
// photograph is never held whole, neither as a picture nor as a grid.
// An EXIF orientation turns the picture: its rows are held whole, then
// written as a viewer shows them (sides and steps exchanged where it
// exchanges them).
bool JpegToRelief(const std::string& pictureName, const std::string& reliefName) {
  float stepX = 1, stepY = 1;
  uint16_t orientation = 1;
  JpegHead(pictureName, stepX, stepY, orientation);
  std::unique_ptr<TReliefRows> rows;
  std::unique_ptr<TTurnedPicture> turned;
  int32_t width = 0, height = 0;
  bool tooLarge = false, noMemory = false;
  const auto start = [&](int32_t columns, int32_t lines, float sx, float sy) {
    core::TReliefHeader h{};
    InitReliefHeader(h, lines, columns, 0, kFineGreyMax, sx, sy, kGridZScale, 0, 0, 0, NamePart(pictureName));
    rows = std::make_unique<TReliefRows>(reliefName, h);
  };
  const bool decoded = ui::LoadJpegGreyRows(pictureName, true, width, height, [&](int32_t row, const int16_t* values) {
    // The size as shown decides, before anything is held or written.
    const bool exchanged = OrientationExchangesSides(orientation);
    tooLarge = !PictureFitsRelief(uint32_t(exchanged ? height : width), uint32_t(exchanged ? width : height));
    if (tooLarge) return false;
    if (orientation == 1) {
      if (!rows) start(width, height, stepX, stepY);
      return rows->Add(values);
    }
    if (!turned) turned = std::make_unique<TTurnedPicture>(uint32_t(width), uint32_t(height), 2, orientation);
    if (row < 0 || row >= height) return false;
    uint8_t* stored = turned->StoredRow(uint32_t(row));
    noMemory = stored == nullptr;
    if (noMemory) return false;
    std::memcpy(stored, values, size_t(width) * 2);
    return true;
  });
  if (tooLarge || noMemory) {
    turned.reset();  // its rows given back before the box
    if (tooLarge) ShowPictureTooLarge();
    else ShowPictureTooLargeForMemory();
    return false;
  }
  if (turned && turned->Fits() && decoded) {
    const bool exchanged = OrientationExchangesSides(orientation);
    start(int32_t(turned->ShownWidth()), int32_t(turned->ShownHeight()), exchanged ? stepY : stepX,
          exchanged ? stepX : stepY);
    std::vector<int16_t> shown(turned->ShownWidth());
    for (uint32_t r = 0; r < turned->ShownHeight(); ++r) {
      turned->ShownRow(r, reinterpret_cast<uint8_t*>(shown.data()));
      if (!rows->Add(shown.data())) break;
    }
  }
  if (!rows) {
    // No row came: the reader may have refused the picture's size.
    if (!turned && BeyondTheReaders(pictureName)) ShowReadersLimit();
    else core::ShowErrorText(kTextReadError);
    return false;
  }
  if (!decoded) rows->Fail(TRowsEnd::ReadFailed);
  return Ended(rows->Complete(FinishGreyRange));
}

}  // namespace

bool GreyGridPictureToRelief(const std::string& pictureName, int16_t kind, const std::string& reliefName) {
  core::IoErrorCode = 0;
  if (!core::FileNameExists(pictureName)) return false;
  if (kind == kGridJpeg) return JpegToRelief(pictureName, reliefName);
  ui::TPictureGrid grid;
  int32_t width = 0, height = 0;
  float stepX = 1, stepY = 1;
  platform::ImageError error = platform::ImageError::None;
  if (kind == kGridGif) {
    ui::LoadGifGreyGrid(pictureName, true, width, height, grid, error);
    GifPixelStep(width, height, stepX, stepY);
  } else {
    ui::LoadBmpGreyGrid(pictureName, true, width, height, grid, error);
    BmpPixelStep(pictureName, stepX, stepY);
  }
  if (grid.Empty()) {
    // Too large for the reader: beyond its sides, or more pixels than it holds.
    if (error == platform::ImageError::TooLarge && BeyondTheReaders(pictureName)) ShowReadersLimit();
    else if (error == platform::ImageError::TooLarge) ShowPictureTooLargeForMemory();
    else if (core::IoErrorCode > 0) ShowLoaderError();
    else core::ShowErrorText(kTextReadError);
    return false;
  }
  core::TReliefHeader h{};
  if (!InitReliefHeader(h, height, width, 0, kFineGreyMax, stepX, stepY, kGridZScale, 0, 0, 0, NamePart(pictureName))) {
    core::ShowErrorText(kTextReadError);
    return false;
  }
  const auto fill = [&](int32_t r, int16_t* cells) {
    std::copy_n(grid.Row(r), width, cells);
    return true;
  };
  if (!Ended(WriteReliefRows(reliefName, h, fill, FinishGreyRange))) return false;
  // Said once a picture: its see-through pixels went in as white.
  if (grid.transparent) ShowSeeThroughWhite();
  return true;
}

// ---- PCX --------------------------------------------------------------------------------

namespace {

constexpr size_t kPcxHeadPalette = 16;     // 16 colours, R, G, B, in the head
constexpr size_t kPcxEndPalette = 769;     // 12, then 256 colours at the file's end
constexpr uint8_t kPcxEndPaletteMark = 12;

// The grey (normal scale) each palette index shows: the 256 colours at the
// file's end for 8 bits, the head's 16 for fewer; a one-plane 1-bit picture
// uses the first two of them (common writers fill the head with eight
// black entries, then eight white ones). A palette that names no colours
// (every entry it uses alike) leaves the index itself, except that a
// one-plane 1-bit picture is black and white. false when the file's end
// cannot be read.
bool PcxIndexGreys(platform::FileStream& stream, const uint8_t* head, const platform::PcxHeader& h,
                   std::array<int16_t, 256>& grey) {
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = int16_t(i);
  uint8_t end[kPcxEndPalette];
  const uint8_t* colours = nullptr;
  size_t count = 0;
  if (h.bitsPerPixel == 8) {
    int err = 0;
    const int64_t size = stream.Size(err);
    if (err != 0) return false;
    if (size >= int64_t(platform::kPcxHeadSize + kPcxEndPalette) &&
        stream.ReadAt(end, kPcxEndPalette, size - int64_t(kPcxEndPalette), err) == kPcxEndPalette && err == 0 &&
        end[0] == kPcxEndPaletteMark)
      colours = end + 1, count = 256;
  } else {
    colours = head + kPcxHeadPalette, count = h.bitsPerPixel == 1 && h.planes == 1 ? 2 : 16;
  }
  if (colours == nullptr) return true;
  bool alike = true;
  for (size_t i = 1; i < count; ++i) alike = alike && std::memcmp(colours, colours + 3 * i, 3) == 0;
  if (alike) {
    if (h.bitsPerPixel == 1 && h.planes == 1) grey[1] = 255;
    return true;
  }
  for (size_t i = 0; i < count; ++i)
    grey[i] = int16_t(ui::GreyOfColor(colours[3 * i], colours[3 * i + 1], colours[3 * i + 2], false));
  return true;
}

}  // namespace

bool PcxToRelief(const std::string& pcxName, const std::string& reliefName) {
  platform::FileStream stream;
  if (stream.Open(pcxName, platform::OpenMode::Read) != 0) return false;
  uint8_t headBytes[platform::kPcxHeadSize];
  int err = 0;
  platform::PcxHeader head;
  const bool headRead = stream.Read(headBytes, sizeof headBytes, err) == sizeof headBytes && err == 0;
  platform::PcxLayout layout =
      headRead && platform::ParsePcxHeader(headBytes, head) ? platform::PcxPixelLayout(head)
                                                             : platform::PcxLayout::Unsupported;
  const bool colours = layout == platform::PcxLayout::Rgb;
  // Palette pictures become the grey of each pixel's colour, as a viewer
  // shows them: the index itself is no brightness.
  std::array<int16_t, 256> grey{};
  if (layout == platform::PcxLayout::Indexed && !PcxIndexGreys(stream, headBytes, head, grey))
    layout = platform::PcxLayout::Unsupported;
  if (layout != platform::PcxLayout::Unsupported && !PictureFitsRelief(uint32_t(head.width), uint32_t(head.height))) {
    ShowPictureTooLarge();
    return false;
  }
  const int32_t rawMax = colours ? kFineGreyMax : *std::max_element(grey.begin(), grey.end());
  const float stepX = head.dpiX == 0 ? 1.0f : 25.4f / float(head.dpiX);
  const float stepY = head.dpiY == 0 ? 1.0f : 25.4f / float(head.dpiY);
  core::TReliefHeader h{};
  if (layout == platform::PcxLayout::Unsupported ||
      !InitReliefHeader(h, head.height, head.width, 0, int16_t(rawMax), stepX, stepY,
                        colours ? kFineZScale : kIndexZScale, 0, 0, 0, "PCX")) {
    core::ShowErrorText(kTextReadError);
    return false;
  }
  const std::string shortName = core::PathComponent(pcxName, 'N').substr(0, 8);
  h.ShortName[0] = uint8_t(shortName.size());
  std::memcpy(h.ShortName + 1, shortName.data(), shortName.size());

  platform::PcxLineDecoder decoder(head, [&](uint8_t* out, size_t capacity) {
    int e = 0;
    const size_t n = stream.Read(out, std::min(capacity, kPcxFileBlock), e);
    return e == 0 ? n : size_t(0);
  });
  std::vector<uint8_t> indices;
  std::vector<uint32_t> rgb;
  const auto fill = [&](int32_t, int16_t* cells) {
    if (colours) {
      if (!decoder.DecodeRgbLine(rgb)) return false;
      for (size_t k = 0; k < rgb.size(); ++k)
        cells[k] = int16_t(ui::GreyOfColor(rgb[k] >> 16, rgb[k] >> 8 & 0xFF, rgb[k] & 0xFF, true));
      return true;
    }
    if (!decoder.DecodeIndexLine(indices)) return false;
    for (size_t k = 0; k < indices.size(); ++k) cells[k] = grey[indices[k]];
    return true;
  };
  const auto finish = [](core::TReliefHeader& headOut, const TCellRange& range) { headOut.RawMax = int16_t(range.high); };
  return Ended(WriteReliefRows(reliefName, h, fill, finish));
}

// ---- 8-bit BMP, directly --------------------------------------------------------------

bool GreyBmpToRelief(const std::string& bmpName, const std::string& reliefName) {
  std::string bytes;
  if (platform::ReadWholeFile(bmpName, bytes) != 0) {
    core::IoErrorCode = 1001;
    ShowLoaderError();
    return false;
  }
  const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  platform::Image image;
  const TBmpHead head = ParseBmpHead(data);
  core::TReliefHeader h{};
  if (platform::ReadBmp(data, image) != platform::ImageError::None || image.bitsPerPixel != 8 ||
      image.width > kDirectBmpMaxWidth ||
      !InitReliefHeader(h, image.height, image.width, 0, 255, StepOfPerMetre(head.perMetreX),
                        StepOfPerMetre(head.perMetreY), kIndexZScale, 0, 0, 0, NamePart(bmpName))) {
    core::ShowWarning(core::LanguageText(kTextUnsupportedBmp, -39));
    return false;
  }
  bytes = std::string();
  const auto fill = [&](int32_t r, int16_t* cells) {
    std::copy_n(image.Row(r), image.width, cells);
    return true;
  };
  const auto finish = [](core::TReliefHeader& headOut, const TCellRange& range) {
    headOut.RawMin = int16_t(range.low), headOut.RawMax = int16_t(range.high);
  };
  return Ended(WriteReliefRows(reliefName, h, fill, finish));
}

}  // namespace relief
