#include "exchange/plot_file_import.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/program_folders.hpp"
#include "core/path_records.hpp"
#include "core/tool_record.hpp"
#include "core/work_file_names.hpp"
#include "drawing/layers.hpp"
#include "drawing/lg1_objects.hpp"
#include "drawing/record_pages.hpp"
#include "drawing/vector_arrays.hpp"
#include "drawing/view_zoom.hpp"
#include "exchange/arc_output.hpp"
#include "exchange/file_choice.hpp"
#include "ui/view_transform.hpp"

namespace exchange {

namespace {

using core::TPathRecord;
constexpr size_t kCommandChars = 255;
constexpr uint8_t kRapid = 27, kFeed = 12, kObjectEnd = 9;
constexpr int16_t kToolColour = 12;
constexpr float kHeaderValue = 80.0f;
constexpr int kHeaderRecords = 12, kToolRecordsAt = 4;
constexpr uint8_t kPlotFileKind = 19, kDrawingMode = 2;
constexpr int16_t kTextReadError = 28, kTextWriteError = 8, kTextNothingTaken = 1451, kTextLayerKept = 6202,
                  kTextReplaceLayer = 6203;

constexpr double kLargestStep = 100.0;  // mm: a plotter unit beyond this is no unit

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// One field of a command: an empty field (a leading comma or separator, or
// no text) gives the default; otherwise the number after any other
// characters, scaled, and the character that ended it is dropped.
double Field(std::string_view& text, double scale, double fallback, bool& failed, char separator = ',') {
  if (text.empty() || text.front() == ',' || text.front() == separator) {
    if (!text.empty()) text.remove_prefix(1);
    return fallback;
  }
  size_t at = 0;
  while (at < text.size() && !IsNumberChar(text[at])) ++at;
  const size_t start = at;
  while (at < text.size() && IsNumberChar(text[at])) ++at;
  const std::string number(text.substr(start, at - start));
  text.remove_prefix(std::min(text.size(), at + 1));
  char* end = nullptr;
  const double v = number.empty() ? 0 : std::strtod(number.c_str(), &end);
  if (number.empty() || end != number.c_str() + number.size() || !std::isfinite(v)) {
    failed = true;
    return fallback;
  }
  return v * scale;
}

class PlotFileReader {
 public:
  void Command(std::string_view c);
  std::vector<TPathRecord>& records() { return out_; }

 private:
  void Point(std::string_view c, uint8_t kind);
  void Units(std::string_view c);
  void Tool(std::string_view c);
  void ToolLine(std::string_view c);

  std::vector<TPathRecord> out_;
  TPathRecord last_{0, 0, 0, 0};
  int16_t tool_ = 0;
  int64_t header_ = -1;
  double step_ = 0.001;  // mm per unit of a coordinate
  char separator_ = ',';
};

void PlotFileReader::Command(std::string_view c) {
  // "GA,,,18000" and "GA,,,0" choose the first or second output file; both
  // are the target here, so they are ordinary moves.
  if (c.size() >= 2 && c[0] == 'G' && c[1] == 'A') {
    Point(c.substr(2), kRapid);
  } else if (c.size() >= 2 && c[0] == 'P' && c[1] == 'A') {
    Point(c.substr(2), kFeed);
  } else if (!c.empty() && c[0] == 'T') {
    Tool(c);
  } else if (c.substr(0, 6) == "/Unit=") {
    Units(c.substr(6));
  } else if (!c.empty() && c[0] == '/') {
    ToolLine(c);
  }
}

void PlotFileReader::Point(std::string_view c, uint8_t kind) {
  bool failed = false;
  const double x = Field(c, step_, last_.x, failed, separator_);
  const double y = Field(c, step_, last_.y, failed, separator_);
  const double z = Field(c, step_, last_.z, failed, separator_);
  if (failed) return;  // a field that does not convert drops the command
  last_ = PathPoint(kind, x, y, z);
  out_.push_back(last_);
}

// "/Unit=0.025 Sep=32\": the plotter unit in mm and the separator's
// character code the coordinates that follow were written with (the
// 3D plotter's output names them when they are not micrometres and commas).
// A line that does not give both sound values changes nothing.
void PlotFileReader::Units(std::string_view c) {
  bool failed = false;
  const double step = Field(c, 1, 0, failed);
  while (!c.empty() && c.front() == ' ') c.remove_prefix(1);
  if (failed || c.substr(0, 4) != "Sep=") return;
  c.remove_prefix(4);
  const double code = Field(c, 1, 0, failed);
  const char separator = char(int(std::clamp(code, 0.0, 255.0)));
  if (failed || !(step > 0 && step <= kLargestStep) || code != std::nearbyint(code) || code < 32 || code > 126 ||
      IsNumberChar(separator))
    return;
  step_ = double(float(step));
  separator_ = separator;
}

void PlotFileReader::Tool(std::string_view c) {
  if (c == "T10" || c == "T20") return;
  if (c == "T0") {
    out_.push_back({kObjectEnd, 0, 0, 0});
    return;
  }
  c.remove_prefix(1);
  bool failed = false;
  const double value = Field(c, 1, 0, failed);
  if (!(value > 0)) return;
  tool_ = int16_t(std::min(std::nearbyint(value), 32767.0));
  if (header_ >= 0) out_.push_back({kObjectEnd, 0, 0, 0});
  core::TToolRecord tool{};
  core::InitToolRecord(tool, kToolColour);
  tool.ToolNumber = tool_;
  drawing::TObjectHeader header{};
  drawing::BuildObjectHeader(0, tool, header, kHeaderValue);
  header_ = int64_t(out_.size());
  out_.insert(out_.end(), header.begin(), header.begin() + kHeaderRecords);
}

void PlotFileReader::ToolLine(std::string_view c) {
  core::TToolRecord tool{};
  core::InitToolRecord(tool, kToolColour);
  bool failed = false;
  while (!c.empty()) {
    if (c.substr(0, 2) == "/T") {
      c.remove_prefix(std::min<size_t>(4, c.size()));
    } else {
      const std::string_view key = c.substr(0, 4);
      c.remove_prefix(key.size());
      if (key.empty() || key == "/Bla") break;
      // The value only: the record is packed, its fields are assigned
      // directly and never bound to a reference.
      const auto value = [&](double scale) { return float(Field(c, scale, 0, failed)); };
      if (key == "FrS=") tool.TipWidth = value(1);
      else if (key == "FrK=") tool.CornerRadius = value(1);
      else if (key == "FWi=") tool.ConeAngle = value(1);
      else if (key == "SnR=") tool.CuttingRadius = value(1);
      else if (key == "FEt=") tool.EngravingDepth = value(1);
      else if (key == "VXY=") tool.FeedXY = value(0.001);
      else if (key == "VEZ=") tool.FeedZ = value(0.001);
      else if (key == "Spd=") {
        tool.SpindleSpeed = value(1);
        break;
      }
    }
    while (!c.empty() && c.front() == ' ') c.remove_prefix(1);
  }
  // A comment before the first tool has no object to describe.
  if (failed || header_ < 0) return;
  tool.ToolNumber = tool_;
  tool.ColorNumber = ui::LayerColor(tool_);
  drawing::TObjectHeader header{};
  drawing::BuildObjectHeader(0, tool, header, kHeaderValue);
  for (int i = kToolRecordsAt; i < kToolRecordsAt + core::kToolRecordCount; ++i)
    out_[size_t(header_ + i)] = header[size_t(i)];
}

}  // namespace

bool ReadPlotFile(const std::string& plotFile, const std::string& targetPathFile) {
  core::IoErrorCode = 0;
  core::TFile plot;
  core::FileAssign(plot, plotFile);
  core::FileReset(plot, 1, core::kAccessRead);
  if (core::IoErrorCode != 0) return false;
  PlotFileReader reader;
  std::string command;
  std::vector<char> buffer(50000);
  for (;;) {
    int32_t read = 0;
    core::FileBlockReadLong(plot, buffer.data(), int32_t(buffer.size()), read);
    if (core::IoErrorCode != 0) break;
    for (int32_t i = 0; i < read; ++i) {
      const char c = buffer[size_t(i)];
      if (c == '\n') continue;
      // A CR ends a command and stays in it, so it matches no whole-command test.
      if (c != ';' && command.size() < kCommandChars) command += c;
      if (c == ';' || c == '\r') {
        reader.Command(command);
        command.clear();
      }
    }
    if (read < int32_t(buffer.size())) break;
  }
  if (!command.empty()) reader.Command(command);
  core::FileClose(plot);
  if (core::IoErrorCode != 0) return false;
  drawing::TReplacingFile out(targetPathFile);
  if (!out.IsOpen()) return false;
  for (const TPathRecord& r : reader.records()) out.Put(r);
  return out.Commit();
}

bool ImportPlotFileNamed(const std::string& plotFile, const std::string& targetPathFile) {
  // Read beside the target first: what it holds goes only for a path, and only when the user agrees.
  const std::string scratch = core::WorkFolder + core::kPlotImportWorkFile;
  if (!ReadPlotFile(plotFile, scratch)) {
    core::DeleteFileIfPresent(scratch);
    core::ShowErrorText(kTextReadError);
    return false;
  }
  std::vector<TPathRecord> records;
  drawing::LoadPathRecords(scratch, records);
  const bool drawn = std::any_of(records.begin(), records.end(), [](const TPathRecord& r) {
    return r.kind == 12 || r.kind == 27;
  });
  bool taken = false;
  if (!drawn) {
    core::ShowWarning(core::LanguageText(kTextNothingTaken, -core::kTextColumns) + "\r\n" +
                      core::LanguageText(kTextLayerKept, -core::kTextColumns));
  } else if (drawing::PathFileRecords(targetPathFile) <= 0 ||
             core::AskYesNo(core::LanguageText(kTextReplaceLayer, -core::kTextColumns))) {
    taken = drawing::CopyFileBytes(scratch, targetPathFile, false);
    if (!taken) core::ShowErrorText(kTextWriteError);
  }
  core::DeleteFileIfPresent(scratch);
  return taken;
}

void ImportPlotFile(const std::string& targetPathFile) {
  const std::string name = ChooseExchangeFile("", kPlotFileKind, false);
  if (name.empty()) return;
  ImportPlotFileNamed(name, targetPathFile);
  drawing::CountLayerRecords();
  drawing::ZoomToExtents(targetPathFile, kDrawingMode);
}

}  // namespace exchange
