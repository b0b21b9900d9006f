/*
 * Reads and writes MCR plotter text files. ReadMcrFile loads the whole file, and SplitLines cuts
 * it into lines. McrReader then runs one two-letter command per line, taking the extra points of
 * LI, C2 and A3 from the lines that follow, and appends moves, line points and traced arcs to the
 * target path file through TPathAppend. WriteMcrFile pages through a path file and writes each
 * line or 3D point as an LI pair, plus YC on each colour change, between a fixed header and
 * trailer, drawing the path as it goes. McrNumber formats numbers for this export and for the LOG
 * export.
 */
#include "exchange/mcr_files.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string_view>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/language_texts.hpp"
#include "core/path_records.hpp"
#include "core/record_channels.hpp"
#include "core/work_area.hpp"
#include "drawing/import_limits.hpp"
#include "drawing/layers.hpp"
#include "drawing/record_pages.hpp"
#include "drawing/view_zoom.hpp"
#include "exchange/arc_output.hpp"
#include "exchange/file_choice.hpp"
#include "ui/info_lines.hpp"
#include "ui/path_drawing.hpp"

namespace exchange {

namespace {

using core::TPathRecord;
constexpr double kPi = std::numbers::pi;
constexpr size_t kLineChars = 255;
constexpr int kNumberChars = 39;
constexpr uint8_t kLine = 10, kMove = 11, kPoint3D = 12, kPen = 128;
constexpr int kHighestColour = 199;
constexpr int16_t kExportColour = 13;
constexpr uint8_t kAnyFileKind = 0, kDrawingMode = 2;

// Only digits, signs and the dot count, so "1e3" reads as 1 followed by a separate 3.
bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// The lines of the file: CR, LF and CR LF end a line; a line is cut at 255
// characters and the rest of it is dropped.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  // any is set once a character follows the last line end. A final unterminated line is therefore
  // kept, and a trailing end adds no empty line.
  bool any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // CR LF counts as a single line end.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
      any = false;
      continue;
    }
    any = true;
    if (line.size() < kLineChars) line += c;
  }
  if (any) lines.push_back(line);
  return lines;
}

// line_ views a string inside lines_, so the vector must outlive the reader. cur_ is the last
// stored point, and stop_ ends the run after the current command.
class McrReader {
 public:
  explicit McrReader(const std::vector<std::string>& lines) : lines_(lines) {}
  bool Open(const std::string& target) { return out_.Open(target, drawing::CurrentLayerColor()); }
  bool Run();

 private:
  bool NextLine();
  double Number();
  void Emit(uint8_t kind, double x, double y);
  void Command();

  const std::vector<std::string>& lines_;
  size_t next_ = 0;
  std::string_view line_;
  size_t pos_ = 0;
  TPathRecord cur_{0, 0, 0, 0};
  bool stop_ = false;
  drawing::TPathAppend out_;
};

bool McrReader::NextLine() {
  // Past the last line the view is emptied, so a command that is missing its continuation lines
  // reads no number and stops the import.
  if (next_ >= lines_.size()) {
    line_ = {};
    pos_ = 0;
    return false;
  }
  line_ = lines_[next_++];
  pos_ = 0;
  return true;
}

// The next number of the line; none, or one that does not convert, gives 0
// and ends the import after this command.
double McrReader::Number() {
  while (pos_ < line_.size() && !IsNumberChar(line_[pos_])) ++pos_;
  const size_t start = pos_;
  while (pos_ < line_.size() && pos_ - start < size_t(kNumberChars) && IsNumberChar(line_[pos_])) ++pos_;
  const std::string text(line_.substr(start, pos_ - start));
  char* end = nullptr;
  const double v = text.empty() ? 0 : std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v)) {
    stop_ = true;
    return 0;
  }
  return v;
}

void McrReader::Emit(uint8_t kind, double x, double y) {
  cur_ = PathPoint(kind, x, y);
  out_.Put(cur_);
  // A failed write to the target stops the reading too.
  if (out_.failed()) stop_ = true;
}

void McrReader::Command() {
  // The first two characters are compared in upper case, and numbers are read from the third
  // character on. "li, 1, 2;" is LI with x 1 and y 2.
  std::string c(line_.substr(0, 2));
  for (char& ch : c) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  pos_ = std::min<size_t>(2, line_.size());
  auto point = [this](double& x, double& y) {
    x = Number();
    y = Number();
  };
  if (c == "LI") {
    double x1, y1, x2, y2;
    point(x1, y1);
    NextLine();
    point(x2, y2);
    if (stop_) return;
    // The start is converted to stored form before the comparison. LI 0,0 to 10,0 followed by LI
    // 10,0 to 10,5 gives one move and two line points.
    if (PathCoordinate(x1) != cur_.x || PathCoordinate(y1) != cur_.y) Emit(kMove, x1, y1);
    Emit(kLine, x2, y2);
  } else if (c == "PO") {
    double x, y;
    point(x, y);
    if (stop_) return;
    // A point becomes a move and a line point at the same place.
    Emit(kMove, x, y);
    Emit(kLine, x, y);
  } else if (c == "C2") {
    double x1, y1, x2, y2;
    point(x1, y1);
    NextLine();
    point(x2, y2);
    if (stop_) return;
    // The two points are the ends of a diameter: (0,0) and (10,0) give centre (5,0) and radius 5,
    // traced as a full turn with a move first.
    const TArc circle{(x1 + x2) / 2, (y1 + y2) / 2, std::hypot(x2 - x1, y2 - y1) / 2, 0, 2 * kPi,
                      double(core::ArcResolution)};
    TraceArc(circle, true, [this](uint8_t kind, double x, double y) { Emit(kind, x, y); }, &stop_);
  } else if (c == "A3") {
    double x1, y1, x2, y2, x3, y3;
    point(x1, y1);
    NextLine();
    point(x2, y2);
    NextLine();
    point(x3, y3);
    if (stop_) return;
    TArc arc;
    if (!ArcThroughThreePoints(x1, y1, x2, y2, x3, y3, arc)) return;  // collinear: nothing drawn
    arc.density = double(core::ArcResolution);
    const bool move = PathCoordinate(x1) != cur_.x || PathCoordinate(y1) != cur_.y;
    TraceArc(arc, move, [this](uint8_t kind, double x, double y) { Emit(kind, x, y); }, &stop_);
    // cur_ becomes the exact third point rather than the last traced one, so an LI that starts
    // there needs no move.
    cur_ = PathPoint(kLine, x3, y3);
  } else if (c == "YC" || c == "LC") {
    // Colour and line settings have no effect on the import, though a missing number still stops
    // it. Other commands are skipped.
    Number();
  }
}

bool McrReader::Run() {
  while (!stop_ && NextLine()) Command();
  // A number error ends the loop early, but the result is that of Close alone.
  const bool written = out_.Close();
  return written;
}

// ---- Export -------------------------------------------------------------------------

constexpr const char* kHeader[] = {"UN,M;", "OD,--,RB,--,MO,OR,--,TS,J,L,!;", "YC,  0;", "LC, 15;", "LT,  0;",
                                   "LW,  0;"};
constexpr const char* kTrailer[] = {"PU;", "RB,++;", "OD,++;", "OR,--;", "TS,J,L,!;", "UN,M;"};

void Line(std::string& out, std::string_view line) {
  out.append(line);
  out += "\r\n";
}

}  // namespace

// Writes three decimals and then removes trailing zeros and the dot. 12.5 gives "12.5", 3 gives
// "3", and -0.0004 rounds to "-0.000" and ends as "0". Values are clamped to ±1e12, and non-finite
// values write 0.
std::string McrNumber(double value) {
  if (!std::isfinite(value)) value = 0;
  char text[64];
  std::snprintf(text, sizeof text, "%9.3f", std::clamp(value, -1.0e12, 1.0e12));
  std::string s(text);
  s.erase(0, s.find_first_not_of(' '));
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

// Reads the file in 5000-byte blocks until a short block arrives. An I/O error returns false
// before the target is opened.
bool ReadMcrFile(const std::string& mcrFile, const std::string& targetPathFile) {
  core::IoErrorCode = 0;
  core::TFile file;
  core::FileAssign(file, mcrFile);
  core::FileReset(file, 1, core::kAccessRead);
  if (core::IoErrorCode != 0) return false;
  std::string text;
  std::vector<char> buffer(5000);
  for (;;) {
    int32_t read = 0;
    core::FileBlockReadLong(file, buffer.data(), int32_t(buffer.size()), read);
    if (core::IoErrorCode != 0) break;
    text.append(buffer.data(), size_t(read));
    if (read < int32_t(buffer.size())) break;
  }
  core::FileClose(file);
  if (core::IoErrorCode != 0) return false;
  const std::vector<std::string> lines = SplitLines(text);
  McrReader reader(lines);
  return reader.Open(targetPathFile) && reader.Run();
}

bool WriteMcrFile(const std::string& pathFile, const std::string& mcrFile) {
  drawing::TChannel in;
  if (!in.Open(pathFile, core::kChannelPath)) return false;
  std::string out;
  for (const char* line : kHeader) Line(out, line);
  // The first LI starts from 0,0 unless a move came before it, and z is dropped.
  double lastX = 0, lastY = 0;
  int colour = 0;
  core::SetDrawMode(13, kExportColour);
  std::vector<TPathRecord> page(core::kPageRecords);
  for (;;) {
    uint16_t n = 0;
    if (!in.Read(page.data(), uint16_t(page.size()), n)) return false;
    for (uint16_t i = 0; i < n; ++i) {
      const TPathRecord r = page[i];
      const double x = r.x, y = r.y;
      if (r.kind == kLine || r.kind == kPoint3D) {
        // Each line or 3D point writes a two-line LI from the last position, so a polyline of n
        // points gives n LI commands that share their ends.
        Line(out, "LI, " + McrNumber(lastX) + ", " + McrNumber(lastY) + ";");
        Line(out, "    " + McrNumber(x) + ", " + McrNumber(y) + ";");
        lastX = x, lastY = y;
        ui::DrawVectorRecord({kLine, r.x, r.y, 0});
      } else if (r.kind == kMove) {
        lastX = x, lastY = y;
        ui::DrawVectorRecord({kMove, r.x, r.y, 0});
      } else if (r.kind == kPen) {
        // x is rounded and held to 0..199, so 3.6 gives YC 4. YC is written only on a change,
        // starting from the header's 0.
        const double pen = std::isfinite(x) ? std::nearbyint(x) : 0;
        const int c = int(std::clamp(pen, 0.0, double(kHighestColour)));
        if (c != colour) {
          Line(out, "YC,  " + std::to_string(c) + ";");
          colour = c;
        }
      }
    }
    // A short page ends the reading. Between full pages, Esc returns false and nothing is written.
    if (n < page.size()) break;
    if (ui::CheckEscCancel()) return false;
  }
  ui::FlushPathPolyline();
  for (const char* line : kTrailer) Line(out, line);
  return core::WriteWholeFile(mcrFile, out);
}

void ImportMcr(const std::string& targetPathFile) {
  const std::string name = ChooseExchangeFile(".MCR", kAnyFileKind, false);
  if (name.empty()) return;
  core::HideCrosshair();
  const int32_t before = drawing::PathFileRecords(targetPathFile);
  if (ReadMcrFile(name, targetPathFile) && drawing::PathFileRecords(targetPathFile) == before)
    drawing::ShowNothingTaken();
  drawing::CountLayerRecords();
  drawing::ZoomToExtents(targetPathFile, kDrawingMode);
}

void ExportMcr(const std::string& pathFile) {
  // A path with fewer than two records opens no dialog.
  if (drawing::PathFileRecords(pathFile) < 2) return;
  const std::string name = ChooseExchangeFile(".MCR", kAnyFileKind, true);
  if (name.empty()) return;
  // IoErrorCode is cleared so that an older code cannot decide the message; a failure with code 1
  // shows none.
  core::IoErrorCode = 0;
  if (!WriteMcrFile(pathFile, name) && core::IoErrorCode != 1) ShowExportWriteError();
}

}  // namespace exchange
