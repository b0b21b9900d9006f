#include "exchange/apt_import.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <optional>
#include <string_view>
#include <utility>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/language_texts.hpp"
#include "core/path_records.hpp"
#include "drawing/import_limits.hpp"
#include "drawing/layers.hpp"
#include "drawing/record_pages.hpp"
#include "drawing/view_zoom.hpp"
#include "exchange/arc_output.hpp"
#include "exchange/file_choice.hpp"
#include "exchange/number_runs.hpp"
#include "ui/info_lines.hpp"
#include "ui/progress_bar.hpp"
#include "ui/view_transform.hpp"

namespace exchange {

namespace {

using core::TPathRecord;
constexpr uint8_t kMove = 11, kFeed3D = 12, kRapid3D = 27, kObjectEnd = 9;
constexpr float kStartFeed = 10.0f, kStartSpindle = 1000.0f;
constexpr double kBoxStart = 10000;
constexpr int kFirstScreenLine = 3, kScreenLineLimit = 25, kScreenLineHeight = 16, kScreenTextX = 4;
constexpr uint16_t kTextReadError = 28, kTextWriteError = 8;
constexpr uint8_t kDrawingMode = 2, kAnyKind = 0;
constexpr int32_t kChunk = 1 << 16;
constexpr int kProgressEvery = 16;
constexpr double kPi = std::numbers::pi;
// A CIRCLE/'s arc: how far the radii of its start and end may differ, the
// least radius, and how near the end to the start closes a full circle.
constexpr double kArcSlack = 0.01, kArcSlackShare = 0.001, kLeastRadius = 0.001, kSameEnd = 0.0001;

float IntBits(int32_t v) {
  float f;
  std::memcpy(&f, &v, sizeof f);
  return f;
}

// The 12-byte payload of a name record: a length byte and the characters.
TPathRecord NameRecord(uint8_t kind, std::string_view text) {
  uint8_t payload[12] = {};
  payload[0] = uint8_t(text.size());
  std::memcpy(payload + 1, text.data(), std::min<size_t>(text.size(), 11));
  TPathRecord r{kind, 0, 0, 0};
  std::memcpy(reinterpret_cast<uint8_t*>(&r) + 1, payload, sizeof payload);
  return r;
}

// The file read in blocks; statements as the Part's reader cuts them.
class AptSource {
 public:
  explicit AptSource(core::TFile& f) : file_(f) {}
  // False at the end of the file (or on a failed read).
  bool Statement(std::string& s);
  int64_t consumed() const { return consumed_; }
  int32_t line() const { return line_; }  // the line the last statement stands in

 private:
  int Next();
  core::TFile& file_;
  std::vector<char> buffer_ = std::vector<char>(kChunk);
  int32_t pos_ = 0, end_ = 0;
  int64_t consumed_ = 0;
  bool atEnd_ = false;
  int32_t line_ = 0, lineEnds_ = 0;
};

int AptSource::Next() {
  if (pos_ >= end_) {
    if (atEnd_) return -1;
    int32_t read = 0;
    core::FileBlockReadLong(file_, buffer_.data(), kChunk, read);
    if (core::IoErrorCode != 0) read = 0;
    if (read < kChunk) atEnd_ = true;
    pos_ = 0, end_ = read;
    if (read <= 0) return -1;
  }
  ++consumed_;
  return uint8_t(buffer_[size_t(pos_++)]);
}

bool AptSource::Statement(std::string& s) {
  s.clear();
  int c = Next();
  while (c >= 0 && c <= 13) lineEnds_ += c == '\n', c = Next();
  if (c < 0) return false;
  line_ = lineEnds_ + 1;
  for (; c > 13; c = Next()) {
    const char u = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (u == ' ' && !s.empty() && s.back() == ' ') continue;
    if (s.size() < kAptStatementChars) s += u;
  }
  if (c == '\n') ++lineEnds_;
  const size_t lead = s.find_first_not_of(' ');
  s.erase(0, lead == std::string::npos ? s.size() : lead);
  return true;
}

// The next number of the statement (its exponent read); false when there
// is none or it does not parse.
bool Number(std::string_view& text, double& value) { return NextNumber(text, value, true) == TNumberRun::Read; }

bool Point(std::string_view text, double& x, double& y, double& z) {
  return Number(text, x) && Number(text, y) && Number(text, z);
}

// A CIRCLE/ statement: the centre, the unit vector of the axis the next
// GOTO turns about (counter-clockwise), and its line.
struct TAptCircle {
  std::array<double, 3> centre, axis;
  int32_t line;
};

class AptReader {
 public:
  void Goto(double x, double y, double z);
  void From(double x, double y, double z);
  void Rapid() { rapid_ = true; }
  void Circle(std::string_view text, int32_t line);
  void Feed(double f) {
    if (refused_.Check(f / 1000)) feed_ = std::min(feed_, float(f / 1000));
  }
  void Spindle(double s) {
    if (refused_.Check(s)) spindle_ = std::max(spindle_, PathCoordinate(s));
  }
  void Show(std::string_view text, TAptResult& result);
  std::vector<TPathRecord> Object() const;
  // A value printed as not finite ("NAN", "INF"), counted as refused.
  void NotFinite() { ++refused_.notFinite; }
  // Counts a point that is read but not taken, as Goto would count it.
  void CheckPoint(double x, double y, double z) { refused_.Check(x, y, -z); }
  const drawing::TRefusedValues& refused() const { return refused_; }
  bool Empty() const { return path_.empty(); }
  const std::vector<drawing::TSkippedWord>& skipped() const { return skipped_; }

 private:
  void Add(uint8_t kind, double x, double y, double depth);
  void Straight(double x, double y, double z, bool rapid, bool atFrom);
  bool Arc(const TAptCircle& circle, const std::array<double, 3>& end);
  std::vector<TPathRecord> path_;
  double fromZ_ = 0;
  bool atFrom_ = true;  // the last point stands at the FROM height
  bool rapid_ = false;  // the next GOTO is a rapid
  std::optional<TAptCircle> circle_;  // the next GOTO runs along this circle
  std::optional<std::array<double, 3>> at_;  // where the tool stands, as the file puts it
  TPathRecord last_{kMove, 0, 0, 0};
  double minX_ = kBoxStart, minY_ = kBoxStart, maxX_ = -kBoxStart, maxY_ = -kBoxStart;
  float feed_ = kStartFeed, spindle_ = kStartSpindle;
  int screenLine_ = kFirstScreenLine;
  drawing::TRefusedValues refused_;
  std::vector<drawing::TSkippedWord> skipped_;
};

// x, y and the depth (the record's z).
void AptReader::Add(uint8_t kind, double x, double y, double depth) {
  if (!refused_.Check(x, y, depth)) return;
  last_ = PathPoint(kind, x, y, depth);
  path_.push_back(last_);
  minX_ = std::min(minX_, double(last_.x)), maxX_ = std::max(maxX_, double(last_.x));
  minY_ = std::min(minY_, double(last_.y)), maxY_ = std::max(maxY_, double(last_.y));
}

// A point at z (up, 0 the surface) is stored at its depth -z. After a
// CIRCLE/ the GOTO runs along its arc; one that is not read is named and
// the GOTO taken straight.
void AptReader::Goto(double x, double y, double z) {
  const std::array<double, 3> end{x, y, z};
  const bool rapid = std::exchange(rapid_, false);
  const std::optional<TAptCircle> circle = std::exchange(circle_, std::nullopt);
  const bool atFrom = PathCoordinate(z - fromZ_) == 0.0f;
  const bool arc = circle && !rapid && Arc(*circle, end);
  if (circle && !arc) drawing::NameSkippedWord(skipped_, "CIRCLE/", circle->line);
  if (!arc) Straight(x, y, z, rapid, atFrom);
  atFrom_ = atFrom;
  at_ = end;
}

// At the FROM height the tool moves (a move, unless it leaves a point
// below or above that height); elsewhere it cuts; after RAPID it goes
// there in a rapid.
void AptReader::Straight(double x, double y, double z, bool rapid, bool atFrom) {
  const TPathRecord p = PathPoint(kFeed3D, x, y, -z);
  const bool moved = p.x != last_.x || p.y != last_.y;
  const uint8_t kind = rapid ? kRapid3D : !atFrom || (!atFrom_ && moved) ? kFeed3D : kMove;
  Add(kind, x, y, kind == kMove ? 0 : -z);
}

void AptReader::From(double x, double y, double z) {
  if (!refused_.Check(z)) return;
  fromZ_ = z;
  circle_.reset();
  atFrom_ = true;
  at_ = {x, y, z};
  Add(kMove, x, y, 0);
}

// CIRCLE/ xc, yc, zc, i, j, k, r: the next GOTO's arc. One without a
// centre and an axis is named as skipped.
void AptReader::Circle(std::string_view text, int32_t line) {
  std::array<double, 7> v{};
  size_t read = 0;
  while (read < v.size() && NextNumber(text, v[read], true) == TNumberRun::Read) ++read;
  const double length = std::hypot(v[3], v[4], v[5]);
  if (read < v.size() || !(length > 0) || !std::isfinite(length)) {
    drawing::NameSkippedWord(skipped_, "CIRCLE/", line);
    return;
  }
  circle_ = TAptCircle{{v[0], v[1], v[2]}, {v[3] / length, v[4] / length, v[5] / length}, line};
}

// The arc from where the tool stands to the end, counter-clockwise about
// the circle's axis; the part along the axis goes evenly (a helix). False
// when start and end lie on no circle about the axis.
bool AptReader::Arc(const TAptCircle& circle, const std::array<double, 3>& end) {
  if (!at_) return false;
  const std::array<double, 3>& c = circle.centre;
  const std::array<double, 3>& n = circle.axis;
  const auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  // Each end as its height along the axis and its offset across it.
  std::array<double, 3> s{}, e{};
  for (size_t i = 0; i < 3; ++i) s[i] = (*at_)[i] - c[i], e[i] = end[i] - c[i];
  const double hs = dot(s, n), he = dot(e, n);
  for (size_t i = 0; i < 3; ++i) s[i] -= hs * n[i], e[i] -= he * n[i];
  const double rs = std::sqrt(dot(s, s)), re = std::sqrt(dot(e, e));
  if (!(rs >= kLeastRadius) || std::fabs(rs - re) > std::max(kArcSlack, kArcSlackShare * rs)) return false;
  // u along the start's offset, w a quarter turn on about the axis.
  const std::array<double, 3> u{s[0] / rs, s[1] / rs, s[2] / rs};
  const std::array<double, 3> w{n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
  double sweep = std::atan2(dot(e, w), dot(e, u));
  if (sweep <= 0) sweep += 2 * kPi;
  if (std::hypot(e[0] - s[0], e[1] - s[1], e[2] - s[2]) <= kSameEnd) sweep = 2 * kPi;
  const int count = ArcChordCount(rs, sweep);
  for (int k = 1; k <= count; ++k) {
    const double t = double(k) / count, a = sweep * t, r = rs + (re - rs) * t, h = hs + (he - hs) * t;
    std::array<double, 3> p{};
    for (size_t i = 0; i < 3; ++i) p[i] = c[i] + h * n[i] + r * (std::cos(a) * u[i] + std::sin(a) * w[i]);
    if (k == count) p = end;
    Add(kFeed3D, p[0], p[1], -p[2]);
  }
  return true;
}

void AptReader::Show(std::string_view text, TAptResult& result) {
  if (screenLine_ >= kScreenLineLimit) return;
  core::DrawTextXY(kScreenTextX, int16_t(kScreenLineHeight * screenLine_), text);
  result.shown.emplace_back(text);
  ++screenLine_;
}

std::vector<TPathRecord> AptReader::Object() const {
  std::vector<TPathRecord> r = {
      PathPoint(1, minX_, minY_, 0),
      PathPoint(5, maxX_, maxY_, 1.0),
      {6, 1.0f, 0, 0},
      {7, 1.0f, 0, IntBits(1)},
      {150, 2.0f, 0, 0},
      {151, 0, 0, IntBits(128 << 16)},
      NameRecord(152, std::string_view("          \0", 11)),
      NameRecord(153, std::string_view("       Zqs\0", 11)),
      {154, 0, 0, 0},
      {155, 0, 0, feed_},
      {156, feed_, 0, 0},
      {157, spindle_, 0, 1.0f},
  };
  r.insert(r.end(), path_.begin(), path_.end());
  r.push_back({kObjectEnd, 0, 0, 0});
  return r;
}

// The point of a GOTO or FROM statement: false for one without three
// readable numbers; a value printed as not finite is counted as refused.
bool ReadPoint(std::string_view text, AptReader& reader, double& x, double& y, double& z, bool& notFinite) {
  notFinite = HoldsNotFiniteWord(text);
  if (notFinite) reader.NotFinite();
  return notFinite || Point(text, x, y, z);
}

// The statement after FROM is passed over, yet a point it holds must read
// as any other: a file with a bad point there is refused all the same.
TAptStatus CheckPassedOver(std::string_view text, AptReader& reader) {
  if (text.substr(0, 5) != "GOTO/" && text.substr(0, 5) != "FROM/") return TAptStatus::Complete;
  double x = 0, y = 0, z = 0;
  bool notFinite = false;
  if (!ReadPoint(text.substr(5), reader, x, y, z, notFinite)) return TAptStatus::BadPoint;
  if (!notFinite) reader.CheckPoint(x, y, z);
  return TAptStatus::Complete;
}

TAptStatus ReadStatements(core::TFile& file, int64_t size, TAptResult& result, AptReader& reader) {
  AptSource source(file);
  std::string s;
  int64_t shownAt = 0;
  while (source.Statement(s)) {
    if (source.consumed() - shownAt >= kProgressEvery) {
      shownAt = source.consumed();
      ui::ProgressStepPlain(int32_t(std::min(shownAt, size)));
    }
    std::string_view text(s);
    double x = 0, y = 0, z = 0;
    bool notFinite = false;
    const auto prefix = [&](std::string_view p) {
      if (text.substr(0, p.size()) != p) return false;
      text.remove_prefix(p.size());
      return true;
    };
    if (prefix("GOTO/")) {
      if (!ReadPoint(text, reader, x, y, z, notFinite)) return TAptStatus::BadPoint;
      if (!notFinite) reader.Goto(x, y, z);
    } else if (prefix("CIRCLE/")) {
      if (HoldsNotFiniteWord(text)) reader.NotFinite();
      else reader.Circle(text, source.line());
    } else if (text == "RAPID" || prefix("RAPID/") || prefix("RAPID ")) {
      reader.Rapid();
    } else if (prefix("FROM/")) {
      if (!ReadPoint(text, reader, x, y, z, notFinite)) return TAptStatus::BadPoint;
      if (!notFinite) reader.From(x, y, z);
      source.Statement(s);
      if (CheckPassedOver(s, reader) != TAptStatus::Complete) return TAptStatus::BadPoint;
    } else if (prefix("FEDRAT/") || prefix("SPINDL/")) {
      const bool feed = s[0] == 'F';
      if (HoldsNotFiniteWord(text)) reader.NotFinite();
      else if (Number(text, x)) feed ? reader.Feed(x) : reader.Spindle(x);
    } else if (prefix("CUTTER/") || prefix("$$")) {
      reader.Show(text, result);
    }
    if (ui::CheckEscCancel()) return TAptStatus::Cancelled;
  }
  return TAptStatus::Complete;
}

}  // namespace

TAptResult ReadAptFile(const std::string& aptFile, const std::string& targetPathFile) {
  TAptResult result;
  core::IoErrorCode = 0;
  core::TFile file;
  core::FileAssign(file, aptFile);
  core::FileReset(file, 1, core::kAccessRead);
  if (core::IoErrorCode != 0) {
    core::ShowErrorText(kTextReadError);
    return result;
  }
  const int64_t size = core::FileRecordCount(file);
  core::HideCrosshair();
  ui::ProgressStart(int32_t(std::clamp<int64_t>(size, 1, INT32_MAX)));
  AptReader reader;
  result.status = ReadStatements(file, size, result, reader);
  core::FileClose(file);
  ui::ProgressEnd();
  if (result.status == TAptStatus::Complete && reader.refused().Any()) {
    result.status = TAptStatus::Refused;
    drawing::ShowRefusedValues(reader.refused());
  }
  // A file without one point (empty, other bytes, feeds alone) adds no
  // empty object to the layer.
  if (result.status == TAptStatus::Complete && reader.Empty()) {
    result.status = TAptStatus::Empty;
    drawing::ShowNothingTaken();
  }
  if (result.status == TAptStatus::BadPoint) core::ShowErrorText(kTextReadError);
  if (result.status != TAptStatus::Complete) return result;
  // The object goes to the target (and on the screen) in one append, which
  // a failed write cuts back to the target's old length.
  drawing::TPathAppend out;
  bool written = out.Open(targetPathFile, drawing::CurrentLayerColor());
  if (written) {
    for (const TPathRecord& r : reader.Object()) out.Put(r);
    written = out.Close();
  }
  if (!written) {
    result.status = TAptStatus::WriteFailed;
    core::ShowErrorText(kTextWriteError);
    return result;
  }
  result.skipped = reader.skipped();
  drawing::ShowSkippedWords(result.skipped);
  return result;
}

void ImportApt(const std::string& targetPathFile) {
  const std::string name = ChooseExchangeFile(".APT", kAnyKind, false);
  if (name.empty()) return;
  ReadAptFile(name, targetPathFile);
  drawing::CountLayerRecords();
  drawing::ZoomToExtents(targetPathFile, kDrawingMode);
}

}  // namespace exchange
