#include "relief/tiff_relief.hpp"

#include <algorithm>
#include <utility>
#include <cstring>
#include <limits>
#include <vector>

#include "core/checked_files.hpp"
#include "platform/file_stream.hpp"
#include "platform/files.hpp"
#include "platform/tiff_image.hpp"
#include "relief/new_relief.hpp"
#include "relief/picture_orientation.hpp"
#include "relief/picture_relief.hpp"
#include "relief/relief_header.hpp"
#include "ui/picture_grids.hpp"

namespace relief {

namespace {

constexpr float kDefaultStep = 0.05f;  // mm, without a usable resolution
constexpr double kDefaultDpi = 508;    // the same in dots per inch
constexpr float kZScale8 = 0.01f, kZScale16 = 0.0001f;

// Raw values of a row of samples: 8 bits the byte, 16 bits (little-endian)
// trunc((s - 32768) / 2); the range found widens low and high.
void SamplesToCells(const uint8_t* samples, int32_t width, bool sixteen, int16_t* cells, int32_t& low,
                    int32_t& high) {
  for (int32_t k = 0; k < width; ++k) {
    const int32_t v = sixteen ? (int32_t(samples[2 * k] | samples[2 * k + 1] << 8) - 32768) / 2 : samples[k];
    cells[k] = int16_t(v);
    low = std::min(low, v), high = std::max(high, v);
  }
}

// The header made for the samples, then the rows as nextRow gives them; the
// range written is stored and the file put in place.
int16_t WriteStoredSampleRelief(const std::string& reliefName, core::TReliefHeader h, bool sixteen,
                                const std::function<bool(uint8_t*)>& nextRow) {
  TNewReliefFile file(reliefName);
  if (!file.IsOpen() || !file.WriteHeader(h)) return kTiffDamaged;
  const int32_t width = h.Columns;
  std::vector<uint8_t> samples(size_t(width) * (sixteen ? 2 : 1));
  std::vector<int16_t> cells(static_cast<size_t>(width));
  int32_t low = std::numeric_limits<int32_t>::max(), high = std::numeric_limits<int32_t>::min();
  TRowProgress progress(h.Rows, false);
  for (int32_t r = 0; r < h.Rows; ++r) {
    if (!nextRow(samples.data())) return kTiffDamaged;
    SamplesToCells(samples.data(), width, sixteen, cells.data(), low, high);
    if (!file.Write(cells.data(), int64_t(width) * 2)) return kTiffDamaged;
    if (!progress.Next(r + 1)) return kTiffCancelled;
  }
  h.RawMin = int16_t(low), h.RawMax = int16_t(high);
  return file.RewriteHeader(h) && file.Commit() ? kTiffDone : kTiffDamaged;
}

// The same for a picture whose orientation tag turns it: the rows as stored
// are taken whole first, and the relief gets the picture as it is shown
// (sides and steps exchanged where the tag exchanges them).
// h is the head of the picture as shown (MakeSampleHeader).
int16_t WriteSampleRelief(const std::string& reliefName, const core::TReliefHeader& h, bool sixteen,
                          uint16_t orientation, const std::function<bool(uint8_t*)>& nextRow) {
  if (KnownOrientation(orientation) == 1) return WriteStoredSampleRelief(reliefName, h, sixteen, nextRow);
  const bool exchanged = OrientationExchangesSides(orientation);
  const uint32_t columns = h.Columns, rows = h.Rows;
  const uint32_t storedWidth = exchanged ? rows : columns, storedHeight = exchanged ? columns : rows;
  TTurnedPicture picture(storedWidth, storedHeight, sixteen ? 2 : 1, orientation);
  for (uint32_t r = 0; r < storedHeight; ++r) {
    uint8_t* row = picture.StoredRow(r);
    if (row == nullptr) return kTiffNoMemory;
    if (!nextRow(row)) return kTiffDamaged;
  }
  uint32_t shown = 0;
  return WriteStoredSampleRelief(reliefName, h, sixteen, [&](uint8_t* row) {
    picture.ShownRow(shown++, row);
    return true;
  });
}

// The head of the relief of a picture of width x height stored samples, as
// a viewer shows it: sides and steps exchanged where the orientation
// exchanges them. kTiffTooLarge when it is larger than a relief holds.
int16_t MakeSampleHeader(core::TReliefHeader& h, uint32_t width, uint32_t height, bool sixteen, float stepX,
                         float stepY, uint16_t orientation, const std::string& title) {
  if (width == 0 || height == 0) return kTiffUnsupported;
  if (OrientationExchangesSides(KnownOrientation(orientation))) std::swap(width, height), std::swap(stepX, stepY);
  if (!PictureFitsRelief(width, height)) return kTiffTooLarge;
  return InitReliefHeader(h, int32_t(height), int32_t(width), sixteen ? -32768 : 0, sixteen ? 32767 : 255, stepX,
                          stepY, sixteen ? kZScale16 : kZScale8, 0, 0, 0, title)
             ? kTiffDone
             : kTiffUnsupported;
}

// ---- Our reader ---------------------------------------------------------------------

// One IFD entry: tag, type, count and the four value bytes.
struct TTiffEntry {
  uint16_t tag = 0, type = 0;
  uint32_t count = 0;
  uint8_t value[4] = {};
  uint32_t U32() const { return uint32_t(value[0] | value[1] << 8 | value[2] << 16 | uint32_t(value[3]) << 24); }
  // A scalar: a SHORT is the low 16 bits, a BYTE the first byte.
  uint32_t Scalar() const { return type == 3 ? uint32_t(value[0] | value[1] << 8) : type == 1 ? value[0] : U32(); }
};

struct TTiffTags {
  uint32_t width = 0, length = 0, rowsPerStrip = std::numeric_limits<uint32_t>::max();
  // Without tag 258 a sample has one bit (bilevel files often leave it out).
  uint32_t bits = 1, compression = 1, photometric = 0, samples = 1, sampleFormat = 1, unit = 1, subfile = 0;
  uint32_t orientation = 1;
  bool tiled = false;
  TTiffEntry offsets, counts, xResolution, yResolution;
  bool hasOffsets = false, hasCounts = false, hasX = false, hasY = false;
  bool hasPhotometric = false;
};

class TTiffFile {
 public:
  bool Open(const std::string& name) {
    int err = 0;
    if (stream_.Open(name, platform::OpenMode::Read) != 0) return false;
    size_ = stream_.Size(err);
    return err == 0;
  }
  int64_t Size() const { return size_; }
  // Exactly count bytes at pos, never past the end.
  bool ReadAt(uint64_t pos, void* out, size_t count) {
    if (pos > uint64_t(size_) || count > uint64_t(size_) - pos) return false;
    int err = 0;
    return stream_.Seek(int64_t(pos)) == 0 && stream_.Read(out, count, err) == count && err == 0;
  }
  bool U32At(uint64_t pos, uint32_t& v) {
    uint8_t b[4];
    if (!ReadAt(pos, b, 4)) return false;
    v = uint32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24);
    return true;
  }

 private:
  platform::FileStream stream_;
  int64_t size_ = 0;
};

void TakeEntry(TTiffTags& t, const TTiffEntry& e) {
  switch (e.tag) {
    case 254: t.subfile = e.Scalar(); break;
    case 256: t.width = e.Scalar(); break;
    case 257: t.length = e.Scalar(); break;
    case 258: t.bits = e.Scalar(); break;
    case 259: t.compression = e.Scalar(); break;
    case 262: t.photometric = e.Scalar(), t.hasPhotometric = true; break;
    case 273: t.offsets = e, t.hasOffsets = true; break;
    case 274: t.orientation = e.Scalar(); break;
    case 277: t.samples = e.Scalar(); break;
    case 278: t.rowsPerStrip = e.Scalar(); break;
    case 279: t.counts = e, t.hasCounts = true; break;
    case 282: t.xResolution = e, t.hasX = e.type == 5; break;
    case 283: t.yResolution = e, t.hasY = e.type == 5; break;
    case 296: t.unit = e.Scalar(); break;
    case 322: case 323: case 324: case 325: t.tiled = true; break;
    case 339: t.sampleFormat = e.Scalar(); break;
    default: break;
  }
}

// The first IFD's tags; kTiffDone or the status of a file that is not read.
int16_t ReadTiffTags(TTiffFile& f, TTiffTags& t) {
  uint8_t head[8];
  if (f.Size() <= 8 || !f.ReadAt(0, head, 8)) return kTiffDamaged;
  if (!(head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0)) return kTiffUnsupported;
  const uint32_t ifd = uint32_t(head[4] | head[5] << 8 | head[6] << 16 | uint32_t(head[7]) << 24);
  uint8_t countBytes[2];
  if (!f.ReadAt(ifd, countBytes, 2)) return kTiffDamaged;
  const uint32_t n = uint32_t(countBytes[0] | countBytes[1] << 8);
  std::vector<uint8_t> entries(size_t(n) * 12);
  if (n == 0 || !f.ReadAt(uint64_t(ifd) + 2, entries.data(), entries.size())) return kTiffDamaged;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* p = &entries[size_t(i) * 12];
    TTiffEntry e;
    e.tag = uint16_t(p[0] | p[1] << 8), e.type = uint16_t(p[2] | p[3] << 8);
    e.count = uint32_t(p[4] | p[5] << 8 | p[6] << 16 | uint32_t(p[7]) << 24);
    std::memcpy(e.value, p + 8, 4);
    TakeEntry(t, e);
  }
  return kTiffDone;
}

// Reduced-resolution and mask images are no height image.
bool IsSubImage(uint32_t subfile) { return subfile == 1 || subfile == 3 || subfile == 4 || subfile == 5; }

int16_t CheckTiffKind(const TTiffTags& t) {
  if (IsSubImage(t.subfile) || (t.photometric != 0 && t.photometric != 1) || t.samples != 1 ||
      t.sampleFormat != 1 || (t.bits != 8 && t.bits != 16) || t.tiled)
    return kTiffUnsupported;
  if (t.width == 0 || t.length == 0) return kTiffDamaged;
  if (t.compression != 1) return kTiffCompressed;
  return t.hasOffsets ? kTiffDone : kTiffDamaged;
}

// A SHORT or LONG table of count values, inline when it fits the value field.
bool ReadTable(TTiffFile& f, const TTiffEntry& e, uint32_t count, std::vector<uint32_t>& out) {
  const uint32_t size = e.type == 3 ? 2 : e.type == 4 ? 4 : 0;
  if (size == 0 || e.count < count) return false;
  std::vector<uint8_t> bytes(size_t(count) * size);
  if (bytes.size() <= 4) std::memcpy(bytes.data(), e.value, bytes.size());
  else if (!f.ReadAt(e.U32(), bytes.data(), bytes.size())) return false;
  out.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = &bytes[size_t(i) * size];
    out[i] = size == 2 ? uint32_t(p[0] | p[1] << 8) : uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
  }
  return true;
}

// numerator / denominator of a RATIONAL; 0 when it is not usable.
double Rational(TTiffFile& f, const TTiffEntry& e) {
  uint32_t numerator = 0, denominator = 0;
  if (!f.U32At(e.U32(), numerator) || !f.U32At(uint64_t(e.U32()) + 4, denominator) || denominator == 0) return 0;
  return double(numerator) / double(denominator);
}

void TiffSteps(TTiffFile& f, const TTiffTags& t, float& stepX, float& stepY) {
  stepX = stepY = kDefaultStep;
  const double x = t.hasX ? Rational(f, t.xResolution) : 0, y = t.hasY ? Rational(f, t.yResolution) : 0;
  if (!(x > 0 && y > 0)) return;
  const double length = t.unit == 2 ? 25.4 : t.unit == 3 ? 10.0 : 0;
  if (length == 0) return;
  stepX = float(length / x), stepY = float(length / y);
}

// Steps of a raw picture: 25.4 / dots per inch.
void RawSteps(const TRawPicture& raw, bool moreImages, float& stepX, float& stepY) {
  double x = raw.dpiX, y = raw.dpiY;
  if (moreImages && x == 0) x = y;
  if (!(x > 0 && y > 0)) x = y = kDefaultDpi;
  stepX = float(25.4 / x), stepY = float(25.4 / y);
}

}  // namespace

void TiffToRelief(const std::string& pictureName, const std::string& reliefName, const std::string& reliefTitle,
                  int16_t& status) {
  status = kTiffDone;
  if (pictureName.empty()) return;
  TTiffFile f;
  if (!f.Open(pictureName)) {
    status = kTiffDamaged;
    return;
  }
  TTiffTags t;
  status = ReadTiffTags(f, t);
  if (status == kTiffDone) status = CheckTiffKind(t);
  const uint32_t rowsPerStrip = std::clamp<uint32_t>(t.rowsPerStrip, 1, std::max<uint32_t>(t.length, 1));
  const uint32_t strips = status == kTiffDone ? (t.length + rowsPerStrip - 1) / rowsPerStrip : 0;
  std::vector<uint32_t> offsets, counts;
  if (status == kTiffDone &&
      (!ReadTable(f, t.offsets, strips, offsets) || (t.hasCounts && !ReadTable(f, t.counts, strips, counts))))
    status = kTiffDamaged;
  if (status != kTiffDone) return;
  const bool sixteen = t.bits == 16;
  float stepX = 0, stepY = 0;
  TiffSteps(f, t, stepX, stepY);
  core::TReliefHeader h{};
  const uint16_t orientation = KnownOrientation(t.orientation);
  status = MakeSampleHeader(h, t.width, t.length, sixteen, stepX, stepY, orientation, reliefTitle);
  if (status != kTiffDone) return;
  // Each row at its place in its own strip, within the strip's bytes. A
  // picture that says it is MinIsWhite is turned round (0 black), as a
  // viewer shows it; without the tag the samples are taken as they are.
  const uint64_t rowBytes = uint64_t(t.width) * (sixteen ? 2 : 1);
  const bool invert = t.hasPhotometric && t.photometric == 0;
  uint32_t row = 0;
  status = WriteSampleRelief(reliefName, h, sixteen, orientation, [&](uint8_t* samples) {
    const uint32_t strip = row / rowsPerStrip;
    const uint64_t within = uint64_t(row % rowsPerStrip) * rowBytes;
    ++row;
    if (!counts.empty() && within + rowBytes > counts[strip]) return false;
    if (!f.ReadAt(uint64_t(offsets[strip]) + within, samples, size_t(rowBytes))) return false;
    if (invert)
      for (uint64_t i = 0; i < rowBytes; ++i) samples[i] = uint8_t(~samples[i]);
    return true;
  });
}

void TiffToReliefOwn(const std::string& pictureName, const std::string& reliefName, int16_t& status) {
  TiffToRelief(pictureName, reliefName, core::PathComponent(pictureName, 'N'), status);
}

void TiffToReliefWithConverter(const std::string& pictureName, const std::string& reliefName, int16_t& status) {
  status = ConvertTiffWithImageConverter(pictureName, reliefName);
}

int16_t ConvertTiffWithImageConverter(const std::string& pictureName, const std::string& reliefName) {
  platform::TiffReader reader;
  const platform::TiffResult opened = reader.Open(pictureName);
  if (opened != platform::TiffResult::Done)
    return opened == platform::TiffResult::Unsupported ? kTiffUnsupported : kTiffDamaged;
  const platform::TiffImageInfo& info = reader.Info();
  TRawPicture raw;
  raw.width = info.width, raw.height = info.height;
  raw.bytesPerSample = info.samples == platform::TiffSamples::Grey16 ? 2 : 1;
  // The converter's dots per inch: centimetres are converted, any other
  // unit leaves the resolution unknown.
  const double perInch = info.resolutionUnit == 2 ? 1.0 : info.resolutionUnit == 3 ? 2.54 : 0.0;
  raw.dpiX = info.resolutionX * perInch, raw.dpiY = info.resolutionY * perInch;
  std::vector<uint8_t> colours(info.samples == platform::TiffSamples::Rgb ? size_t(info.width) * 3 : 0);
  const TRawRowSource next = [&](uint8_t* samples) {
    if (colours.empty()) return reader.NextRow(samples);
    if (!reader.NextRow(colours.data())) return false;
    for (size_t k = 0; k < info.width; ++k)
      samples[k] = uint8_t(ui::GreyOfColor(colours[3 * k], colours[3 * k + 1], colours[3 * k + 2], false));
    return true;
  };
  raw.orientation = info.orientation;
  const int16_t status = RawToRelief(raw, next, reliefName, core::PathComponent(pictureName, 'N'), info.moreImages);
  TransparentPixelsConverted = status == kTiffDone && reader.TransparencyFound();
  return status;
}

int16_t RawToRelief(const TRawPicture& raw, const TRawRowSource& nextRow, const std::string& reliefName,
                    const std::string& reliefTitle, bool moreImages) {
  if (raw.width <= 1 || raw.height <= 1) return kTiffUnsupported;
  const bool sixteen = raw.bytesPerSample != 1;
  float stepX = 0, stepY = 0;
  RawSteps(raw, moreImages, stepX, stepY);
  core::TReliefHeader h{};
  const int16_t status = MakeSampleHeader(h, raw.width, raw.height, sixteen, stepX, stepY, raw.orientation, reliefTitle);
  return status == kTiffDone ? WriteSampleRelief(reliefName, h, sixteen, raw.orientation, nextRow) : status;
}

bool ImageConverterPresent() { return true; }

bool TransparentPixelsConverted = false;

void ImageToRelief(const std::string& pictureName, const std::string& reliefName, int16_t mode, int16_t& status) {
  status = kTiffDone;
  TransparentPixelsConverted = false;
  if (pictureName.empty()) return;
  if (mode == 2) {
    TiffToReliefWithConverter(pictureName, reliefName, status);
    return;
  }
  TiffToReliefOwn(pictureName, reliefName, status);
  if (mode != 0 || !ImageConverterPresent()) return;
  // libtiff reads every kind ours leaves, and strips ours finds wrong may
  // still be whole to it (tags it reads otherwise); a file neither reads
  // keeps our reader's verdict.
  if (status == kTiffCompressed || status == kTiffUnsupported) {
    TiffToReliefWithConverter(pictureName, reliefName, status);
  } else if (status == kTiffDamaged) {
    int16_t converted = kTiffDone;
    TiffToReliefWithConverter(pictureName, reliefName, converted);
    if (converted == kTiffDone) status = kTiffDone;
  }
}

}  // namespace relief
