#include "exchange/hpgl_import.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string_view>
#include <vector>

#include "core/app_shell.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "core/string_helpers.hpp"
#include "core/work_area.hpp"
#include "drawing/import_limits.hpp"
#include "drawing/layers.hpp"
#include "drawing/record_pages.hpp"
#include "drawing/view_zoom.hpp"
#include "exchange/arc_output.hpp"
#include "exchange/file_choice.hpp"
#include "exchange/number_runs.hpp"
#include "ui/file_dialog.hpp"
#include "ui/info_lines.hpp"
#include "ui/progress_bar.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace exchange {

int32_t HpglWindowBytes = kHpglWindowBytes;

void ResetHpglImportState() { HpglWindowBytes = kHpglWindowBytes; }

namespace {

using core::TPathRecord;
constexpr double kPi = std::numbers::pi;
constexpr uint8_t kLine = 10, kMove = 11;
constexpr int kNumberChars = 39;
constexpr size_t kSkippedLimit = 253, kSkippedCapacity = 255;
constexpr int16_t kTextSkipped = 284, kTextBadData = 58;
constexpr int16_t kInfoBackground = 261, kInfoText = 274;
constexpr int kPortBlock = 2;
constexpr uint8_t kHpglFileKind = 19, kDrawingMode = 2;
constexpr int16_t kTextNothingTaken = 1451, kTextLayerKept = 6202;

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool InList(std::string_view command, std::string_view list) {
  for (size_t i = 0; i + 1 < list.size(); i += 3)
    if (list.substr(i, 2) == command) return true;
  return false;
}

// Commands that skip their parameters and are listed, and those only listed.
constexpr std::string_view kSkipAndList =
    "EW PM WG AC FT LA LT PW RF WU IW PG RO RP SC AD CF CP DI DR DT DV ES LO SD SI SL SR TD BP CT DL EC MC MG "
    "MT PS QL ST CR NP PC SV TR Z0 SF ";
// Commands whose parameters are coordinates.
constexpr std::string_view kPointCommands = "PA PR PD PU A  D  U  AA AR AT RT CI EA RA ER RR IP IR ";
constexpr std::string_view kListOnly = "PE UL LB EP FP SA SS FR OH OI OP OS FI N  SB DC DP OD ";

class HpglReader {
 public:
  // A dry reader writes nothing and only counts the points it would refuse.
  HpglReader(float unit, const std::string& target, bool dry) : unit_(unit), target_(target), dry_(dry) {}

  bool Start() { return dry_ || out_.Open(target_, drawing::CurrentLayerColor()); }
  void Run(core::TFile& plot, int64_t size);
  THpglResult Finish();
  const drawing::TRefusedValues& refused() const { return refused_; }

 private:
  char At(int32_t i) const { return i >= 0 && i < end_ ? window_[size_t(i)] : '\0'; }
  void Token();
  void Escape();
  void Command();
  void ConsumeIf(char c) {
    if (pos_ < end_ && window_[size_t(pos_)] == c) ++pos_;
  }
  bool NumberFollows() const { return pos_ < end_ && IsNumberChar(window_[size_t(pos_)]); }
  bool NotFiniteAhead() const {
    return NotFiniteWord(std::string_view(window_.data() + pos_, size_t(std::max(0, end_ - pos_))));
  }
  double ReadNumber();
  void ReadPair(double& x, double& y);
  void SkipParameters();
  void SkipUntil(std::string_view stops);
  void AddSkipped(std::string_view command);
  double ReadDensity();

  void EmitPoint(uint8_t kind, double x, double y, bool absolute);
  void Write(uint8_t kind, double x, double y);
  void WritePendingMove();
  void SelectPen();
  void ArcAround(bool relative);
  void ArcThrough(bool relative);
  void Circle();
  void Rectangle(bool relative);
  void TraceFromCurrent(const TArc& arc, bool leadingMove);

  float unit_;
  std::string target_;
  bool dry_;
  drawing::TRefusedValues refused_;
  std::vector<char> window_;
  int32_t pos_ = 0, end_ = 0;
  bool lastWindow_ = false;

  double curX_ = 0, curY_ = 0;
  bool penDown_ = false, absolute_ = true, hundredths_ = false, movePending_ = true;
  int16_t layer_ = -1;
  bool stop_ = false;
  std::string skipped_;
  drawing::TPathAppend out_;
};

void HpglReader::Run(core::TFile& plot, int64_t size) {
  const int32_t windowBytes = std::max(HpglWindowBytes, 2 * kHpglTokenReserve);
  window_.assign(size_t(windowBytes), '\0');
  int32_t kept = 0;
  int64_t total = 0;
  ui::ProgressStart(int32_t(std::min<int64_t>(size, INT32_MAX)));
  while (!stop_) {
    int32_t read = 0;
    core::FileBlockReadLong(plot, window_.data() + kept, windowBytes - kept, read);
    if (core::IoErrorCode != 0) read = 0, stop_ = true;
    total += read;
    ui::ProgressStep(int32_t(std::min<int64_t>(total, INT32_MAX)));
    lastWindow_ = read < windowBytes - kept;
    // The bytes kept from the window before are scanned even when the file
    // ends exactly at a window's edge.
    if (read > 0 || kept > 0) {
      end_ = kept + read;
      pos_ = 0;
      while (!stop_ && (end_ - pos_ > kHpglTokenReserve || (pos_ < end_ && lastWindow_))) Token();
      kept = std::max(0, end_ - pos_);
      if (kept > 0) std::memmove(window_.data(), window_.data() + pos_, size_t(kept));
    }
    if (lastWindow_) break;
  }
  ui::ProgressEnd();
}

THpglResult HpglReader::Finish() {
  if (!dry_ && !out_.Close()) stop_ = true;
  return {!stop_, skipped_};
}

// ---- Scanner --------------------------------------------------------------------

void HpglReader::Token() {
  const char c = window_[size_t(pos_)];
  if (IsNumberChar(c)) {
    double x = 0, y = 0;
    ReadPair(x, y);
    if (!stop_) EmitPoint(penDown_ ? kLine : kMove, x, y, absolute_);
    ConsumeIf(';');
  } else if (c == 27) {
    ++pos_;
    Escape();
  } else if (IsLetter(c)) {
    Command();
  } else {
    ++pos_;
  }
}

void HpglReader::Escape() {
  const char c = At(pos_);
  if (c == '%') {
    pos_ += 3;
  } else if (c == 'E') {
    ++pos_;
  } else if (c == '.') {
    const char k = At(pos_ + 1);
    if (k != '\0' && std::string_view("()BEJKLORYZ").find(k) != std::string_view::npos) {
      pos_ += 2;
    } else if (k != '\0' && std::string_view("@HIMN").find(k) != std::string_view::npos) {
      pos_ += 2;
      while (pos_ < end_ && window_[size_t(pos_)] != ':') ++pos_;
      if (pos_ >= end_) stop_ = true;  // the parameter runs off the window
      ++pos_;
    } else {
      ++pos_;
    }
  }
}

// Numbers are found within 39 characters and take at most 39; a number cut
// by the window's end, or none, stops the import.
double HpglReader::ReadNumber() {
  for (int n = 0; n < kNumberChars && pos_ < end_ && !IsNumberChar(window_[size_t(pos_)]); ++n) {
    if (NotFiniteAhead()) break;
    ++pos_;
  }
  const int32_t start = pos_;
  while (pos_ < end_ && pos_ - start < kNumberChars && IsNumberChar(window_[size_t(pos_)])) ++pos_;
  const std::string text(window_.data() + start, size_t(pos_ - start));
  char* stopAt = nullptr;
  const double v = text.empty() ? 0 : std::strtod(text.c_str(), &stopAt);
  if (text.empty() || pos_ > end_ || stopAt != text.c_str() + text.size() || !std::isfinite(v)) {
    stop_ = true;
    return 0;
  }
  return v;
}

void HpglReader::ReadPair(double& x, double& y) {
  x = ReadNumber() * unit_;
  ++pos_;  // the separator, whatever it is
  y = ReadNumber() * unit_;
}

void HpglReader::SkipParameters() {
  while (pos_ < end_ && !IsLetter(window_[size_t(pos_)])) ++pos_;
  if (pos_ >= end_ && !lastWindow_) stop_ = true;
}

void HpglReader::SkipUntil(std::string_view stops) {
  while (pos_ < end_ && stops.find(window_[size_t(pos_)]) == std::string_view::npos) ++pos_;
}

void HpglReader::AddSkipped(std::string_view command) {
  if (skipped_.size() < kSkippedLimit) {
    skipped_.append(command);
    skipped_ += ';';
  }
  if (skipped_.size() > kSkippedCapacity) skipped_.resize(kSkippedCapacity);
}

// The optional chord angle that ends an arc command; a chord of 0 (or none)
// takes the arc resolution, as 52 / 0 is no density.
double HpglReader::ReadDensity() {
  if (pos_ < end_ && std::string_view(" \r\n,;").find(window_[size_t(pos_)]) != std::string_view::npos) ++pos_;
  if (!NumberFollows()) return double(core::ArcResolution);
  const double chord = ReadNumber();
  if (stop_ || chord == 0) return double(core::ArcResolution);
  const double d = std::clamp(52.0 / std::fabs(chord), double(core::ArcMinDensity), double(core::ArcMaxDensity));
  return std::nearbyint(d);
}

void HpglReader::Command() {
  const char name[2] = {Upper(window_[size_t(pos_)]), Upper(pos_ + 1 < end_ ? window_[size_t(pos_ + 1)] : ' ')};
  const std::string_view c(name, 2);
  pos_ += 2;
  // "PDnan,5": a coordinate printed as not finite reads as no number, and
  // the file is refused (it would otherwise pass as a command "NA").
  if (InList(c, kPointCommands) && NotFiniteAhead()) {
    stop_ = true;
    return;
  }
  if (c == "PA" || c == "A ") {
    absolute_ = true;
  } else if (c == "PR") {
    absolute_ = false;
  } else if (c == "PD" || c == "D ") {
    penDown_ = true;
  } else if (c == "PU" || c == "U ") {
    penDown_ = false;
  } else if (c == "AA" || c == "AR") {
    ArcAround(c == "AR");
  } else if (c == "AT" || c == "RT") {
    ArcThrough(c == "RT");
  } else if (c == "CI") {
    Circle();
  } else if (c == "EA" || c == "RA" || c == "ER" || c == "RR") {
    Rectangle(c == "ER" || c == "RR");
  } else if (c == "SP") {
    SelectPen();
  } else if (c == "TA") {
    SkipParameters();
    hundredths_ = true;
  } else if (c == "IP" || c == "IR") {
    if (NumberFollows()) {
      double x = 0, y = 0;
      ReadPair(x, y);
      if (pos_ < end_ && std::string_view("\n\r ;").find(window_[size_t(pos_)]) != std::string_view::npos) ++pos_;
      if (NumberFollows()) ReadPair(x, y);
    }
  } else if (c == "IN" || c == "VS") {
    SkipParameters();
  } else if (c == "DF") {
  } else if (c == "SM" || c == "FN" || c == "FO") {
    ++pos_;
  } else if (InList(c, kSkipAndList)) {
    SkipParameters();
    AddSkipped(c);
  } else if (InList(c, kListOnly)) {
    AddSkipped(c);
  } else if (c == "UP" || c == "CO") {
    // A comment's text runs to its ";" and may hold blanks and command letters.
    AddSkipped(c);
    SkipUntil(";");
  } else {
    AddSkipped(c);
    SkipUntil("; \r\n");
  }
  ConsumeIf(';');
  ConsumeIf('\r');
  ConsumeIf('\n');
}

// ---- Output -----------------------------------------------------------------------

void HpglReader::Write(uint8_t kind, double x, double y) {
  // Checked before the record's conversion: beyond the limit the drawing
  // would lose its rulers and view, and the whole file is refused.
  if (!refused_.Check(x, y)) return;
  if (dry_) {
    curX_ = PathCoordinate(x), curY_ = PathCoordinate(y);
    return;
  }
  const TPathRecord r = PathPoint(kind, x, y);
  curX_ = r.x;
  curY_ = r.y;
  out_.Put(r);
  if (out_.failed()) stop_ = true;
}

void HpglReader::WritePendingMove() {
  if (movePending_) Write(kMove, curX_, curY_);
  movePending_ = false;
}

void HpglReader::EmitPoint(uint8_t kind, double x, double y, bool absolute) {
  if (movePending_ && kind != kMove) Write(kMove, curX_, curY_);
  movePending_ = false;
  if (!absolute) x += curX_, y += curY_;
  Write(kind, x, y);
}

// Pens beyond the layers wrap; pen 0, a negative pen and the layer already
// receiving change nothing.
void HpglReader::SelectPen() {
  int32_t p = 0;
  if (NumberFollows()) {
    const double n = ReadNumber();
    if (stop_) return;
    p = int32_t(std::nearbyint(std::clamp(n, -1.0e6, 1.0e6))) % (int32_t(drawing::LayerCount) + 1);
  }
  if (p <= 0 || p - 1 == layer_) return;
  layer_ = int16_t(p - 1);
  movePending_ = true;
  if (dry_) return;
  if (!out_.Close()) stop_ = true;
  if (!out_.Open(drawing::LayerFileName(layer_), ui::LayerColor(layer_))) stop_ = true;
}

void HpglReader::TraceFromCurrent(const TArc& arc, bool leadingMove) {
  WritePendingMove();
  TraceArc(arc, leadingMove, [this](uint8_t kind, double x, double y) { Write(kind, x, y); }, &stop_);
}

void HpglReader::ArcAround(bool relative) {
  double cx = 0, cy = 0;
  ReadPair(cx, cy);
  if (relative) cx += curX_, cy += curY_;
  // The centre as the path holds points, so that a centre on the current
  // point is recognised as such.
  cx = PathCoordinate(cx), cy = PathCoordinate(cy);
  double sweep = ReadNumber() * kPi / 180.0;
  if (hundredths_) sweep /= 100.0;
  const double density = ReadDensity();
  if (stop_) return;
  const double r = std::hypot(curX_ - cx, curY_ - cy);
  if (!(r > 0)) {
    // The centre on the current point: an arc of no radius is that point.
    WritePendingMove();
    Write(kLine, curX_, curY_);
    return;
  }
  TraceFromCurrent({cx, cy, r, ArcPointAngle(curX_, curY_, cx, cy, r), sweep, density}, false);
}

void HpglReader::ArcThrough(bool relative) {
  double x2 = 0, y2 = 0, x3 = 0, y3 = 0;
  ReadPair(x2, y2);
  ReadPair(x3, y3);
  if (relative) x2 += curX_, y2 += curY_, x3 += curX_, y3 += curY_;
  const double density = ReadDensity();
  if (stop_) return;
  TArc arc;
  if (!ArcThroughThreePoints(curX_, curY_, x2, y2, x3, y3, arc)) return;  // collinear: nothing drawn
  arc.density = density;
  TraceFromCurrent(arc, false);
}

void HpglReader::Circle() {
  const double r = ReadNumber() * unit_;
  const double density = ReadDensity();
  if (stop_) return;
  const double cx = curX_, cy = curY_;
  TraceFromCurrent({cx, cy, r, 0, 2 * kPi, density}, true);
  curX_ = cx;
  curY_ = cy;
}

void HpglReader::Rectangle(bool relative) {
  double x = 0, y = 0;
  ReadPair(x, y);
  if (stop_ || !penDown_) return;
  const double lx = curX_, ly = curY_;
  if (relative) x += lx, y += ly;
  EmitPoint(kLine, x, ly, true);
  EmitPoint(kLine, x, y, true);
  EmitPoint(kLine, lx, y, true);
  EmitPoint(kLine, lx, ly, true);
}

// Text 284 and the list on the info line; the newest commands are kept
// when the list is wider than the line.
void ShowSkipped(const std::string& skipped) {
  if (skipped.empty()) return;
  const std::string caption = core::LanguageText(kTextSkipped, -39) + " ";
  const int free = std::max(1, (core::InfoTextLimitX + 1) / 8 - 3 - int(caption.size()));
  const std::string shown = skipped.size() > size_t(free) ? skipped.substr(skipped.size() - size_t(free)) : skipped;
  ui::WriteInfoLine(1, caption + shown, kInfoBackground, kInfoText);
}

}  // namespace

THpglResult ReadHpglFile(const std::string& plotFile, const std::string& targetPathFile) {
  core::TPortSettings port{};
  core::ReadParamBlock(kPortBlock, &port, int(sizeof port));
  float unit = port.PlotterUnit;
  if (!std::isfinite(unit) || unit == 0.0f) unit = 0.025f;
  // A first, dry pass finds the points beyond the limit and the numbers that
  // do not convert: the file writes to several layers as it goes, so a
  // refusal must come before any of them. hp2xx too draws nothing of a
  // file whose parameters do not read.
  THpglResult result;
  for (const bool dry : {true, false}) {
    core::IoErrorCode = 0;
    core::TFile plot;
    core::FileAssign(plot, plotFile);
    core::FileReset(plot, 1, core::kAccessRead);
    if (core::IoErrorCode != 0) return {};
    const int64_t size = core::FileRecordCount(plot);
    HpglReader reader(unit, targetPathFile, dry);
    if (reader.Start()) {
      reader.Run(plot, size);
      result = reader.Finish();
    }
    core::FileClose(plot);
    if (dry && reader.refused().Any()) {
      result.complete = false;
      result.refused = reader.refused();
      return result;
    }
    if (dry && !result.complete) return result;
  }
  return result;
}

void ImportHpgl(const std::string& targetPathFile) {
  const std::string name = ChooseExchangeFile("", kHpglFileKind, false);
  if (name.empty()) return;
  ImportHpglNamed(name, targetPathFile);
}

void ImportHpglNamed(const std::string& name, const std::string& targetPathFile) {
  core::HideCrosshair();
  const int32_t before = drawing::PathFileRecords(targetPathFile);
  const THpglResult result = ReadHpglFile(name, targetPathFile);
  if (result.refused.Any()) {
    drawing::ShowRefusedValues(result.refused);
    core::IoErrorCode = 1;
    return;
  }
  // A file that draws nothing (empty, or no HP-GL at all) says so.
  if (result.complete && drawing::PathFileRecords(targetPathFile) == before)
    core::ShowWarning(core::LanguageText(kTextNothingTaken, -39) + "\r\n" + core::LanguageText(kTextLayerKept, -39));
  if (!result.complete && core::IoErrorCode == 0) {
    core::ShowErrorText(kTextBadData);
    core::IoErrorCode = 1;
  } else if (result.complete) {
    core::IoErrorCode = 0;
  }
  ui::WaitMouseRelease();
  core::ClearKeyBuffer();
  drawing::CountLayerRecords();
  drawing::ZoomToExtents(targetPathFile, kDrawingMode);
  // After the view is fitted, which repaints the info area.
  ShowSkipped(result.skipped);
}

}  // namespace exchange
