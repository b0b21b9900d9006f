#include "exchange/ascii_points.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string_view>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/path_files.hpp"
#include "core/path_records.hpp"
#include "core/work_file_names.hpp"
#include "drawing/curve_files.hpp"
#include "drawing/import_limits.hpp"
#include "drawing/layers.hpp"
#include "drawing/path_finish.hpp"
#include "drawing/vector_arrays.hpp"
#include "drawing/view_zoom.hpp"
#include "exchange/file_choice.hpp"
#include "exchange/mcr_files.hpp"
#include "platform/files.hpp"
#include "ui/info_lines.hpp"
#include "ui/view_transform.hpp"

namespace exchange {

namespace {

using core::TPathRecord;

constexpr int kGeneralBlock = 0, kToleranceOffset = 27;
constexpr int16_t kMsgBadLine = 28;
constexpr uint8_t kAnyFileKind = 0, kDrawingMode = 2;
constexpr size_t kLineChars = 80, kNameChars = 40, kNamePiece = 10, kPage = 5000;
constexpr float kMaxRadius = 10000.0f;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int16_t kHighestTableColour = 14;

struct TTag {
  uint8_t kind;
  char tag[3];
};
// Kind 129 has no tag of its own: it is written as a kind-156 line.
constexpr TTag kTags[] = {{0, "F0"},   {1, "R0"},   {5, "R1"},   {10, "PE"},  {11, "PA"},  {12, "P3"},
                          {13, "KR"},  {14, "B1"},  {15, "B2"},  {16, "BE"},  {17, "ST"},  {18, "SP"},
                          {128, "BT"}, {129, "W7"}, {150, "W1"}, {155, "W6"}, {156, "W7"}, {157, "W8"}};

const char* TagOfKind(uint8_t kind) {
  for (const TTag& t : kTags)
    if (t.kind == kind) return t.tag;
  return nullptr;
}

// The kind of a tag as read; 129 is never read back (its lines say W7).
int KindOfTag(std::string_view tag) {
  for (const TTag& t : kTags)
    if (t.kind != 129 && tag == t.tag) return t.kind;
  return -1;
}

// The colour of a 151 record lies in the bytes of z (red in the low byte).
int32_t RecordRgb(const TPathRecord& r) {
  const float z = r.z;
  int32_t rgb;
  std::memcpy(&rgb, &z, sizeof rgb);
  return rgb;
}

float RgbBits(int32_t rgb) {
  float z;
  std::memcpy(&z, &rgb, sizeof z);
  return z;
}

// The characters of a name piece (152/153): a length byte and the
// characters, ending at a zero character, at most 10.
std::string NamePiece(const TPathRecord& r) {
  uint8_t bytes[sizeof(TPathRecord)];
  std::memcpy(bytes, &r, sizeof bytes);
  std::string piece;
  for (size_t i = 0; i < kNamePiece && i < bytes[1] && bytes[2 + i] != 0; ++i) piece += char(bytes[2 + i]);
  return piece;
}

TPathRecord NamePieceRecord(uint8_t kind, std::string_view chars) {
  uint8_t bytes[sizeof(TPathRecord)] = {kind, uint8_t(chars.size())};
  std::memcpy(bytes + 2, chars.data(), chars.size());  // at most 10, a zero character after them
  TPathRecord r;
  std::memcpy(&r, bytes, sizeof r);
  return r;
}

std::string SourceForExport(const std::string& pathFile) {
  uint8_t general[kToleranceOffset + 4] = {};
  core::ReadParamBlock(kGeneralBlock, general, int(sizeof general));
  float tolerance = 0;
  std::memcpy(&tolerance, general + kToleranceOffset, sizeof tolerance);
  if (!(tolerance > 0)) return pathFile;
  // The fitting snaps its source first: it works on a copy.
  const std::string fitted = drawing::WorkFilePath(core::kPathWorkFile2);
  const std::string copy = drawing::WorkFilePath(core::kPathWorkFile4);
  if (!core::CopyWholeFile(pathFile, copy)) return pathFile;
  const bool ok = drawing::FinishToolPathFile(copy, fitted, 0, float(2 * std::numbers::pi), tolerance, kMaxRadius);
  core::DeleteFileIfPresent(copy);
  return ok ? fitted : pathFile;
}

class TAsciiLineReader {
 public:
  explicit TAsciiLineReader(std::string_view line) : line_(line) {}
  // The next number of the line; false when the line ends first or the run
  // of number characters does not parse.
  bool Number(double& v) {
    while (pos_ < line_.size() && !IsNumberChar(line_[pos_])) ++pos_;
    const size_t start = pos_;
    while (pos_ < line_.size() && IsNumberChar(line_[pos_])) ++pos_;
    const std::string text(line_.substr(start, pos_ - start));
    char* end = nullptr;
    v = text.empty() ? 0 : std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v)) {
      v = 0;
      return false;
    }
    return true;
  }
  void Skip(size_t n) { pos_ = std::min(line_.size(), pos_ + n); }
  std::string_view Rest() const { return line_.substr(pos_); }

 private:
  static bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }
  std::string_view line_;
  size_t pos_ = 0;
};

// One line into records; false when a needed number is missing or bad.
// A line whose numbers are not finite or lie beyond the drawing's limit is
// counted in refused and left out (the caller refuses the file).
bool ParseAsciiPointLine(std::string_view line, std::vector<TPathRecord>& out, drawing::TRefusedValues& refused) {
  size_t t = 0;
  while (t < line.size() && static_cast<unsigned char>(line[t]) < 'A') ++t;
  if (t + 2 >= line.size()) return true;  // no tag, or nothing after it
  const std::string_view tag = line.substr(t, 2);
  TAsciiLineReader reader(line.substr(t + 2));
  if (tag == "W3") {
    reader.Skip(1);
    std::string_view name = reader.Rest().substr(0, kNameChars);
    if (!name.empty() && name.back() == '\r') name.remove_suffix(1);
    out.push_back(NamePieceRecord(152, name.substr(0, kNamePiece)));
    out.push_back(NamePieceRecord(153, name.size() > kNamePiece ? name.substr(kNamePiece, kNamePiece) : ""));
    out.push_back({154, 0, 0, 0});
    return true;
  }
  const int kind = tag == "W2" ? 151 : KindOfTag(tag);
  if (kind < 0) return true;
  double x, y, z;
  if (!reader.Number(x) || !reader.Number(y) || !reader.Number(z)) return false;
  // A colour's z is a colour number, not a length.
  if (!refused.Check(x, y, kind == 151 ? 0 : z)) return true;
  TPathRecord r{uint8_t(kind), float(x), float(y), kind == 151 ? 0.0f : float(z)};
  if (kind == 151) {
    const bool tableColour = z == std::floor(z) && z >= 0 && z <= kHighestTableColour;
    r.z = RgbBits(tableColour ? core::RgbOfColorNumber(int16_t(z)) : kWhite);
  }
  if (kind != 0) out.push_back(r);
  return true;
}

}  // namespace

std::string AsciiNumberText(double value) { return McrNumber(value); }

bool WriteAsciiPointFile(const std::string& pathFile, const std::string& target) {
  std::vector<TPathRecord> records;
  if (!drawing::LoadPathRecords(SourceForExport(pathFile), records)) return false;
  std::string text, firstName;
  const auto line = [&text](const std::string& l) {
    text += l;
    text += "\r\n";
  };
  for (size_t i = 0; i < records.size(); ++i) {
    if (i > 0 && i % kPage == 0 && ui::CheckEscCancel()) return false;  // half a path is no export
    const TPathRecord r = records[i];
    const double x = r.x, y = r.y, z = r.z;
    if (r.kind == 151) {
      line("W2 " + AsciiNumberText(x) + " " + AsciiNumberText(y) + " " +
           std::to_string(ui::ColorNumberOfRgb(RecordRgb(r))));
    } else if (r.kind == 152) {
      firstName = NamePiece(r);
    } else if (r.kind == 153) {
      line("W3 " + firstName + NamePiece(r));
    } else if (const char* tag = TagOfKind(r.kind)) {
      line(std::string(tag) + " " + AsciiNumberText(x) + " " + AsciiNumberText(y) + " " + AsciiNumberText(z));
    }
  }
  if (!core::WriteWholeFile(target, text)) {
    ShowExportWriteError();
    return false;
  }
  return true;
}

bool ReadAsciiPointFile(const std::string& textFile, const std::string& targetPathFile) {
  core::HideCrosshair();
  std::string text;
  bool ok = platform::ReadWholeFile(textFile, text) == 0;
  std::vector<TPathRecord> records;
  drawing::TRefusedValues refused;
  for (size_t pos = 0; ok && pos < text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    // At most 80 characters of a line count, CRs left out; the rest of a
    // longer line is skipped.
    std::string line;
    for (size_t i = pos; i < end && line.size() < kLineChars; ++i)
      if (text[i] != '\r') line += text[i];
    pos = end + 1;
    ok = ParseAsciiPointLine(line, records, refused);
  }
  if (ok && refused.Any()) {
    drawing::ShowRefusedValues(refused);
    return false;
  }
  const std::string points = drawing::WorkFilePath(core::kPathWorkFile2);
  const std::string flat = drawing::WorkFilePath(core::kPathWorkFile3);
  const std::string_view bytes =
      records.empty() ? std::string_view{}
                      : std::string_view(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(TPathRecord));
  const bool saved = core::WriteWholeFile(points, bytes);
  // Moves and tool records alone draw nothing: the layer keeps what it holds.
  const bool draws = std::any_of(records.begin(), records.end(),
                                 [](const TPathRecord& r) { return r.kind >= 10 && r.kind <= 18 && r.kind != 11; });
  if (ok && !draws) drawing::ShowNothingTaken();
  if (!ok) core::ShowErrorText(kMsgBadLine);
  if (!saved || !draws) return false;
  drawing::FlattenVectorFileCurves(points, flat, drawing::CurrentLayerColor(), 0);
  core::CreateFileIfMissing(targetPathFile);
  const bool copied = core::CopyVectorFile(flat, targetPathFile, core::kCopyNoObjects, 0);
  return ok && copied;
}

void ExportAsciiPoints(const std::string& pathFile) {
  if (drawing::PathFileRecords(pathFile) < 2) return;
  const std::string name = ChooseExchangeFile(".TXT", kAnyFileKind, true);
  if (name.empty()) return;
  WriteAsciiPointFile(pathFile, name);
}

void ImportAsciiPoints(const std::string& pathFile) {
  const std::string name = ChooseExchangeFile(".TXT", kAnyFileKind, false);
  if (name.empty()) return;
  ReadAsciiPointFile(name, pathFile);
  drawing::CountLayerRecords();
  drawing::ZoomToExtents(pathFile, kDrawingMode);
}

}  // namespace exchange
