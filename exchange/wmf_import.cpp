/*
 * Reads the outline records of a Windows metafile and appends them as path records.
 * ReadWmfOutlines opens the target appender and reads the whole metafile into memory. It hands the
 * bytes to WmfReader, which skips an optional placeable header and the standard header, then walks
 * the records by their own word counts. Polygon and polyline records become one contour each, and
 * a poly-polygon becomes several. Each contour is a move to its first point, then lines to the
 * others. The status stays Malformed unless the end record is reached.
 */
#include "exchange/wmf_import.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/language_texts.hpp"
#include "core/path_records.hpp"
#include "drawing/layers.hpp"
#include "drawing/record_pages.hpp"
#include "drawing/view_zoom.hpp"
#include "exchange/arc_output.hpp"
#include "exchange/file_choice.hpp"
#include "ui/info_lines.hpp"
#include "ui/progress_bar.hpp"

namespace exchange {

namespace {

constexpr uint8_t kLine = 10, kMove = 11, kAnyKind = 0, kDrawingMode = 2;
// Millimetres per metafile unit of 1/600 inch: a coordinate of 600 becomes 25.4.
constexpr double kUnit = 25.4 / 600;
constexpr uint16_t kEndOfFile = 0x0000, kPolygon = 0x0324, kPolyline = 0x0325, kPolyPolygon = 0x0538;
constexpr size_t kPlaceableBytes = 22, kRecordHeadBytes = 6, kStandardHeaderWords = 9;
constexpr uint16_t kTextReadError = 28, kTextWriteError = 8;
constexpr int16_t kTextMalformed = 5515;

// Little-endian; the caller must already know that at + 1 lies inside the bytes.
uint16_t Word(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
uint32_t Long(const std::vector<uint8_t>& b, size_t at) { return uint32_t(Word(b, at)) | uint32_t(Word(b, at + 2)) << 16; }
int16_t Signed(const std::vector<uint8_t>& b, size_t at) { return int16_t(Word(b, at)); }

class WmfReader {
 public:
  WmfReader(const std::vector<uint8_t>& file, drawing::TPathAppend& out) : b_(file), out_(out) {}
  TWmfStatus Run();
  int32_t records() const { return records_; }

 private:
  bool Header(size_t& at) const;
  // The outline record's parameters [p, end); false when they do not hold what they announce.
  bool Poly(size_t p, size_t end);
  bool PolyPolygon(size_t p, size_t end);
  void Contour(size_t points, uint16_t n);

  const std::vector<uint8_t>& b_;
  drawing::TPathAppend& out_;
  int32_t records_ = 0;
};

// Sets at to the first record. With the placeable key and a header of 9 words, at = 22 + 9 * 2 =
// 40. The header size must be at least 9 words and lie inside the file.
bool WmfReader::Header(size_t& at) const {
  at = 0;
  if (b_.size() >= 4 && Long(b_, 0) == kWmfPlaceableKey) at = kPlaceableBytes;
  if (b_.size() < at + 2 * kStandardHeaderWords) return false;
  const uint16_t type = Word(b_, at), words = Word(b_, at + 2);
  if ((type != 1 && type != 2) || words < kStandardHeaderWords || at + size_t(words) * 2 > b_.size()) return false;
  at += size_t(words) * 2;
  return true;
}

// Points are pairs of signed 16-bit x, y, 4 bytes each; the caller has already bounded the n * 4
// bytes. records_ counts every point written.
void WmfReader::Contour(size_t points, uint16_t n) {
  for (uint16_t i = 0; i < n; ++i) {
    const size_t p = points + size_t(i) * 4;
    out_.Put(PathPoint(i == 0 ? kMove : kLine, Signed(b_, p) * kUnit, Signed(b_, p + 2) * kUnit));
    ++records_;
  }
}

bool WmfReader::Poly(size_t p, size_t end) {
  // This guard comes first so that end - p - 2 below cannot wrap around.
  if (end - p < 2) return false;
  const uint16_t n = Word(b_, p);
  // With end - p = 14, 12 bytes follow the count, so n may be at most 3.
  if (size_t(n) * 4 > end - p - 2) return false;
  Contour(p + 2, n);
  return true;
}

bool WmfReader::PolyPolygon(size_t p, size_t end) {
  if (end - p < 2) return false;
  const uint16_t k = Word(b_, p);
  // All k per-contour counts must fit before they are read. Their sum cannot overflow size_t,
  // since each count is a 16-bit word.
  if (size_t(k) * 2 > end - p - 2) return false;
  size_t total = 0;
  for (uint16_t i = 0; i < k; ++i) total += Word(b_, p + 2 + size_t(i) * 2);
  size_t points = p + 2 + size_t(k) * 2;
  if (total * 4 > end - points) return false;
  for (uint16_t i = 0; i < k; ++i) {
    const uint16_t n = Word(b_, p + 2 + size_t(i) * 2);
    Contour(points, n);
    points += size_t(n) * 4;
  }
  return true;
}

TWmfStatus WmfReader::Run() {
  size_t at = 0;
  if (!Header(at)) return TWmfStatus::Malformed;
  // Progress runs over byte positions; the clamp keeps the total at least 1.
  ui::ProgressStart(int32_t(std::clamp<size_t>(b_.size(), 1, INT32_MAX)));
  TWmfStatus status = TWmfStatus::Malformed;  // unless the end record comes
  // A record needs 6 bytes for its size and function. The end record is recognised before its size
  // is checked, so any size it carries ends the reading.
  while (b_.size() - at >= kRecordHeadBytes) {
    // The size is held as 64 bits, so words * 2 cannot overflow.
    const uint64_t words = Long(b_, at);
    const uint16_t function = Word(b_, at + 4);
    if (function == kEndOfFile) {
      status = TWmfStatus::Complete;
      break;
    }
    // A size below 3 words would not move past the record head. Breaking here leaves the status
    // Malformed.
    if (words < kRecordHeadBytes / 2 || words * 2 > b_.size() - at) break;
    const size_t end = at + size_t(words) * 2, p = at + kRecordHeadBytes;
    const bool outline = function == kPolygon || function == kPolyline || function == kPolyPolygon;
    // The parameter limit binds only outline records; other records are skipped by their size
    // alone.
    if (outline && end - p > size_t(kWmfMaxParameterBytes)) break;
    if ((function == kPolygon || function == kPolyline) && !Poly(p, end)) break;
    if (function == kPolyPolygon && !PolyPolygon(p, end)) break;
    // The appender is checked after every record, so a failed write ends the reading at once.
    if (out_.failed()) return TWmfStatus::WriteFailed;
    at = end;
    ui::ProgressStepPlain(int32_t(std::min<size_t>(at, INT32_MAX)));
    if (ui::CheckEscCancel()) {
      status = TWmfStatus::Cancelled;
      break;
    }
  }
  ui::ProgressEnd();
  return status;
}

// Returns false when the file cannot be opened or any read sets IoErrorCode. The bytes are cut to
// the count actually read, and a negative record count is treated as 0.
bool ReadWholeFile(const std::string& name, std::vector<uint8_t>& bytes) {
  core::IoErrorCode = 0;
  core::TFile f;
  core::FileAssign(f, name);
  core::FileReset(f, 1, core::kAccessRead);
  if (core::IoErrorCode != 0) return false;
  const int32_t size = std::max(core::FileRecordCount(f), 0);
  bytes.resize(size_t(size));
  int32_t read = 0;
  if (size > 0) core::FileBlockReadLong(f, bytes.data(), size, read);
  core::FileClose(f);
  bytes.resize(size_t(std::clamp(read, 0, size)));
  return core::IoErrorCode == 0;
}

}  // namespace

// The result stays NotOpened, with no message, when the target cannot be opened. A failed Close
// overrides any status with WriteFailed and drops the record count. The outlines already appended
// stay in the target.
TWmfResult ReadWmfOutlines(const std::string& wmfFile, const std::string& targetPathFile) {
  TWmfResult result;
  drawing::TPathAppend out;
  if (!out.Open(targetPathFile, drawing::CurrentLayerColor())) return result;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(wmfFile, bytes)) {
    out.Close();
    core::ShowErrorText(kTextReadError);
    return result;
  }
  WmfReader reader(bytes, out);
  result.status = reader.Run();
  result.records = reader.records();
  if (!out.Close()) {
    result.status = TWmfStatus::WriteFailed;
    result.records = 0;
  }
  if (result.status == TWmfStatus::WriteFailed) core::ShowErrorText(kTextWriteError);
  if (result.status == TWmfStatus::Malformed) core::ShowWarning(core::LanguageText(kTextMalformed, -core::kTextColumns));
  return result;
}

// An empty name means the dialog was left. Counting and zooming run whatever status the import
// ends with.
void ImportWmfFile(const std::string& targetPathFile) {
  const std::string name = ChooseExchangeFile(".WMF", kAnyKind, false);
  if (name.empty()) return;
  core::HideCrosshair();
  ReadWmfOutlines(name, targetPathFile);
  drawing::CountLayerRecords();
  drawing::ZoomToExtents(targetPathFile, kDrawingMode);
}

}  // namespace exchange
