/*
 * Converts a program text into path records in two passes. Scan copies each text line into a fixed
 * 60-byte record of a scratch line file and notes the record where each subprogram (a PR line)
 * starts, with MAIN in slot 0. Interpret then runs MAIN by seeking through that line file. Each
 * command moves a pen that emits moves, lines, 3D points and tool records into 5000-record pages
 * of the vector file. A call runs the subprogram, then reads back what it wrote and transforms it
 * in place. Every executed line and emitted record counts against SorStepLimit, and only the first
 * error is kept.
 */
#include "exchange/sor_program.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "core/checked_files.hpp"
#include "core/path_records.hpp"
#include "core/work_area.hpp"
#include "exchange/arc_output.hpp"
#include "platform/file_stream.hpp"
#include "platform/files.hpp"
#include "ui/drawing_previews.hpp"

namespace exchange {

// When set, this is polled after each scanned line and each executed line; null means there is no
// cancel check.
bool (*SorEscCheck)() = nullptr;
int32_t SorStepLimit = kSorDefaultStepLimit;

namespace {

using core::TPathRecord;
constexpr double kPi = std::numbers::pi;
constexpr int kLineChars = 59;   // significant characters of a program line
constexpr int kLineRecord = 60;  // length byte + the characters
constexpr size_t kPageSize = 5000;
constexpr int kTableSize = 1000;
constexpr uint8_t kMove = 11, kLine = 10, kPoint3D = 12, kTool = 128;
constexpr int kMaxCornerPoints = 1000;

float ToFloat(double v) { return PathCoordinate(v); }
TPathRecord Record(uint8_t kind, double x, double y, double z) { return PathPoint(kind, x, y, z); }

// record is the 0-based line record of the PR line. -1 in slot 0 means no PR MAIN was seen.
struct TSubprogram {
  std::string name;
  int32_t record = -1;
};

// The comma counts because ReadNumber takes it for a decimal point.
bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' || c == '.'; }
bool IsWordChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// info_ and error_ are the caller's variables, written directly. cur_ is the pen's position and
// kind, and prev_ the one before it, which corners need. pending_ is a move not yet written: moves
// collapse, and a move is emitted only when something is drawn from it. radius_ points at the
// corner radius of the running subprogram, each run having its own.
class SorReader {
 public:
  SorReader(std::string& info, int16_t& error, int infoCapacity)
      : info_(info), error_(error), infoCapacity_(size_t(std::clamp(infoCapacity, 0, 255))) {}

  bool Scan(platform::FileStream& text, platform::FileStream& lines);
  void Interpret(platform::FileStream& out);
  void SetLines(platform::FileStream& lines) { lines_ = &lines; }

 private:
  // ---- Scanner over the current line ----
  void SetError(int16_t e) {
    // Only the first error is kept. stopped_ follows whether any error is set, and TraceArc
    // watches it to stop an arc early.
    if (error_ == 0) error_ = e;
    stopped_ = error_ != 0;
  }
  void ReadCommand();
  std::string ReadWord();
  float ReadNumber();
  bool ReadDirection();

  // ---- Output ----
  void Emit(const TPathRecord& r);
  void WritePage();
  void TakeBackLast();
  void TransformSince(int64_t start, double scale, double angleDeg, bool mirrorX, bool mirrorY, double ox,
                      double oy);

  // ---- Pen ----
  void MoveTo(double x, double y);
  void WritePendingMove();
  void LineTo(double x, double y);
  TPathRecord PlanePoint(double x, double y) const;
  void Point3D(double x, double y, double z);
  void Arc(double a0Deg, double sweepDeg, double r, double cx, double cy);
  void RoundCorner(double x, double y);
  void ArcThroughCurrent(double cx, double cy, double r, double ex, double ey, bool ccw);
  void ArcThreePoints(float x1, float y1, float x2, float y2, float x3, float y3);

  // ---- Interpreter ----
  void RunSubprogram(int index, int depth);
  bool Execute(int depth);  // false after "END"
  void CallSubprogram(int depth);
  bool CountStep();

  std::string& info_;
  int16_t& error_;
  size_t infoCapacity_;
  std::vector<TSubprogram> table_ = std::vector<TSubprogram>(1);

  std::string line_;
  std::string command_;
  size_t pos_ = 0;  // 0-based index of the next character

  TPathRecord cur_{}, prev_{}, pending_{};
  bool pendingUnwritten_ = false;
  float* radius_ = nullptr;  // the corner radius of the running subprogram

  platform::FileStream* lines_ = nullptr;
  platform::FileStream* out_ = nullptr;
  std::vector<TPathRecord> page_;
  int64_t written_ = 0;
  int64_t steps_ = 0;
  bool stopped_ = false;  // an error is set: arcs stop writing
};

// ---- First pass ----------------------------------------------------------------

// One text line: at most 59 characters are kept; CR, LF and CR LF end a line.
bool ReadTextLine(platform::FileStream& text, std::string& buffer, size_t& at, std::string& line) {
  // Returns false only at the end of input with nothing read, so a last line without a line end
  // still counts. A CR at the end of the buffer reads one more byte to look for its LF, and that
  // byte replaces the buffer. Characters past 59 are read and dropped. A failed read ends the text
  // like its end.
  line.clear();
  bool any = false;
  for (;;) {
    if (at >= buffer.size()) {
      char chunk[4096];
      int err = 0;
      const size_t n = text.Read(chunk, sizeof chunk, err);
      if (n == 0) return any;
      buffer.assign(chunk, n);
      at = 0;
    }
    const char c = buffer[at++];
    any = true;
    if (c == '\n') return true;
    if (c == '\r') {
      if (at >= buffer.size()) {
        char next = 0;
        int err = 0;
        if (text.Read(&next, 1, err) == 1) buffer.assign(1, next), at = 0;
      }
      if (at < buffer.size() && buffer[at] == '\n') ++at;
      return true;
    }
    if (line.size() < size_t(kLineChars)) line += c;
  }
}

bool SorReader::Scan(platform::FileStream& text, platform::FileStream& lines) {
  std::string buffer;
  size_t at = 0;
  int32_t record = 0;
  bool open = false;
  // Every line is stored, blank and comment lines included, so record numbers equal line numbers
  // from 0 and RunSubprogram can seek straight to record times 60.
  while (error_ == 0 && ReadTextLine(text, buffer, at, line_)) {
    uint8_t rec[kLineRecord] = {};
    // Record layout: byte 0 holds the kept length, then up to 59 characters, padded with zeros.
    rec[0] = uint8_t(line_.size());
    std::memcpy(rec + 1, line_.data(), line_.size());
    int err = 0;
    if (lines.Write(rec, sizeof rec, err) != sizeof rec) {
      SetError(kSorWriteFailed);
      break;
    }
    ReadCommand();
    if (command_ == "PR") {
      // A PR while another is open is an error, and so is a table that already has 1000 entries.
      // Names are cut to 8 characters. A second MAIN overwrites slot 0, while other names are
      // added even when repeated, and CallSubprogram finds the first.
      if (open) {
        SetError(kSorOpenSubprogram);
      } else if (table_.size() >= size_t(kTableSize)) {
        SetError(kSorTableFull);
      } else {
        open = true;
        const std::string name = ReadWord().substr(0, 8);
        if (name == "MAIN") {
          table_[0] = {name, record};
        } else {
          table_.push_back({name, record});
        }
      }
    } else if (command_ == "END") {
      // END closes whatever is open; an END with nothing open changes nothing.
      open = false;
    }
    if (SorEscCheck && SorEscCheck()) SetError(kSorCancelled);
    ++record;
  }
  // The text ends inside a subprogram: the file was cut short, and what a
  // call of it would draw is not known.
  if (open && error_ == 0) {
    SetError(kSorCutShort);
    // Names the last subprogram opened, or MAIN when MAIN was opened after it. E.g. "PR MAIN …
    // END" followed by "PR SUB1" without END reports "PR SUB1".
    info_ = "PR " + (table_.size() > 1 && table_.back().record >= table_[0].record ? table_.back().name
                                                                                 : table_[0].name);
  }
  return true;
}

// ---- Scanner --------------------------------------------------------------------

void SorReader::ReadCommand() {
  // The command is the text before the first blank, at most 9 characters, upper-cased, and pos_
  // then points just past it. E.g. "d 10 20" gives command_ "D" with pos_ 1. An empty line gives
  // an empty command, and a comment line gives a command starting with ';'.
  command_.clear();
  pos_ = 0;
  if (line_.empty()) return;
  size_t end = line_.find(' ');
  if (end == std::string::npos) end = line_.size();
  command_ = line_.substr(0, std::min<size_t>(end, 9));
  for (char& c : command_) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  pos_ = command_.size();
}

// Skips blanks, and a ';' ends the reading of the line with an empty word. A word holds only
// letters, digits and underscores, so "SUB1,2" gives "SUB1" and leaves pos_ at the comma.
std::string SorReader::ReadWord() {
  while (pos_ < line_.size() && line_[pos_] == ' ') ++pos_;
  if (pos_ < line_.size() && line_[pos_] == ';') {
    pos_ = line_.size();
    return {};
  }
  const size_t start = pos_;
  while (pos_ < line_.size() && IsWordChar(line_[pos_])) ++pos_;
  return line_.substr(start, pos_ - start);
}

// Skips any character that cannot start a number, so "D 10 20" and "D X10 Y20" both read 10 and
// 20; a ';' skips to the line's end. A missing number sets kSorMissingNumber and returns 0.
float SorReader::ReadNumber() {
  while (pos_ < line_.size() && !IsNumberChar(line_[pos_])) {
    if (line_[pos_] == ';') pos_ = line_.size();
    else ++pos_;
  }
  const size_t start = pos_;
  while (pos_ < line_.size() && IsNumberChar(line_[pos_])) ++pos_;
  std::string run = line_.substr(start, pos_ - start);
  if (run.empty()) {
    SetError(kSorMissingNumber);
    return 0.0f;
  }
  // Only the first comma becomes a point: "1,5" reads 1.5, while "1,5,2" stops strtod at the
  // second comma and fails as a whole, as does "10-5".
  const size_t comma = run.find(',');
  if (comma != std::string::npos) run[comma] = '.';
  // The run holds only digits, signs, dots and commas: strtod cannot meet an
  // exponent, "inf" or a hexadecimal number; the whole run must be one number.
  char* end = nullptr;
  const double v = std::strtod(run.c_str(), &end);
  const bool whole = end == run.c_str() + run.size() && run != "+" && run != "-";
  // Values beyond the float range are refused, so the cast to float cannot overflow.
  if (!whole || !std::isfinite(v) || std::fabs(v) > double(FLT_MAX)) {
    SetError(kSorBadNumber);
    return 0.0f;
  }
  return float(v);
}

// Takes the next non-blank character; '+' means counterclockwise and anything else clockwise.
bool SorReader::ReadDirection() {
  while (pos_ < line_.size() && line_[pos_] == ' ') ++pos_;
  if (pos_ >= line_.size()) {
    SetError(kSorCancelled);
    return false;
  }
  return line_[pos_++] == '+';
}

// ---- Output -----------------------------------------------------------------------

// Records count against the work budget as commands do: one arc line of a
// hostile program can ask for a hundred thousand points.
void SorReader::Emit(const TPathRecord& r) {
  CountStep();
  page_.push_back(r);
  // A full page is written at once; written_ counts the records already in the file.
  if (page_.size() >= kPageSize) WritePage();
}

void SorReader::WritePage() {
  if (page_.empty()) return;
  // Pages are written at written_ rather than appended, so a record that TakeBackLast took from
  // the file is overwritten by the next page.
  int err = out_->Seek(written_ * int64_t(sizeof(TPathRecord)));
  const size_t bytes = page_.size() * sizeof(TPathRecord);
  if (err != 0 || out_->Write(page_.data(), bytes, err) != bytes) SetError(kSorWriteFailed);
  written_ += int64_t(page_.size());
  page_.clear();
}

// The line to a corner is taken back before the corner is rounded: from the
// page, or else the file's last record is overwritten by the next one.
void SorReader::TakeBackLast() {
  if (!page_.empty()) {
    page_.pop_back();
  } else if (written_ > 0) {
    --written_;
  }
}

// Rewrites the records from start up to written_ in place, page by page. Each move, line and 3D
// point is scaled about the origin, rotated by angleDeg, mirrored, then shifted by (ox, oy); z and
// other kinds stay as they are. E.g. with scale 2, angle 90 and origin (10,0), the point (1,0)
// becomes (2,0), then (0,2), then (10,2). Only the file is read, so the caller's records must be
// flushed first.
void SorReader::TransformSince(int64_t start, double scale, double angleDeg, bool mirrorX, bool mirrorY,
                               double ox, double oy) {
  const double a = angleDeg * kPi / 180.0, c = std::cos(a), s = std::sin(a);
  std::vector<TPathRecord> chunk;
  for (int64_t at = start; at < written_ && error_ != kSorWriteFailed;) {
    const int64_t n = std::min<int64_t>(int64_t(kPageSize), written_ - at);
    chunk.resize(size_t(n));
    const size_t bytes = size_t(n) * sizeof(TPathRecord);
    int err = out_->Seek(at * int64_t(sizeof(TPathRecord)));
    if (err != 0 || out_->Read(chunk.data(), bytes, err) != bytes) {
      SetError(kSorWriteFailed);
      return;
    }
    for (TPathRecord& r : chunk) {
      if (r.kind != kLine && r.kind != kMove && r.kind != kPoint3D) continue;
      const double x = double(r.x) * scale, y = double(r.y) * scale;
      double tx = x * c - y * s, ty = x * s + y * c;
      if (mirrorX) tx = -tx;
      if (mirrorY) ty = -ty;
      r.x = ToFloat(tx + ox);
      r.y = ToFloat(ty + oy);
    }
    err = out_->Seek(at * int64_t(sizeof(TPathRecord)));
    if (err != 0 || out_->Write(chunk.data(), bytes, err) != bytes) SetError(kSorWriteFailed);
    at += n;
  }
}

// ---- Pen --------------------------------------------------------------------------

void SorReader::MoveTo(double x, double y) {
  // A second move to the same spot while one is waiting changes nothing. Any other move replaces
  // the waiting one and clears the corner radius, so R never rounds a corner across a move.
  const float fx = ToFloat(x), fy = ToFloat(y);
  if (pendingUnwritten_ && pending_.x == fx && pending_.y == fy) return;
  pending_ = {kMove, fx, fy, 0.0f};
  pendingUnwritten_ = true;
  prev_ = cur_;
  cur_ = pending_;
  *radius_ = 0.0f;
}

void SorReader::WritePendingMove() {
  if (!pendingUnwritten_) return;
  pendingUnwritten_ = false;
  Emit(pending_);
}

// A line drawn after a 3D point stays at that point's depth: "D" moves the
// tool in x and y only. After a move it is a plain line.
TPathRecord SorReader::PlanePoint(double x, double y) const {
  return cur_.kind == kPoint3D ? Record(kPoint3D, x, y, cur_.z) : Record(kLine, x, y, 0);
}

void SorReader::LineTo(double x, double y) {
  // A set radius rounds the corner at the current point first. RoundCorner takes back the line to
  // that corner and leaves the pen at the arc's end, so this line starts from there.
  if (*radius_ > 0.0f) RoundCorner(x, y);
  WritePendingMove();
  const TPathRecord r = PlanePoint(x, y);
  Emit(r);
  // prev_ keeps the start of this line for the next corner.
  prev_ = cur_;
  cur_ = r;
}

void SorReader::Point3D(double x, double y, double z) {
  *radius_ = 0.0f;
  WritePendingMove();
  prev_ = cur_;
  cur_ = Record(kPoint3D, x, y, z);
  Emit(cur_);
}

// Only a full circle (sweep exactly plus or minus 360) first moves to its start point; any other
// arc starts from the pen. Point density grows with the radius (r / 8 times ArcResolution,
// clamped). Each traced point goes through LineTo, so a set corner radius applies to the arc's
// first segment.
void SorReader::Arc(double a0Deg, double sweepDeg, double r, double cx, double cy) {
  const double a0 = a0Deg * kPi / 180.0;
  if (std::fabs(sweepDeg) == 360.0) MoveTo(cx + r * std::cos(a0), cy + r * std::sin(a0));
  TArc arc{cx, cy, r, a0, sweepDeg * kPi / 180.0, 0};
  arc.density = std::clamp(r / 8.0 * double(core::ArcResolution), double(core::ArcMinDensity),
                           double(core::ArcMaxDensity));
  TraceArc(arc, false, [this](uint8_t, double x, double y) { LineTo(x, y); }, &stopped_);
}

void SorReader::ArcThroughCurrent(double cx, double cy, double r, double ex, double ey, bool ccw) {
  // Angles of the current point and of the end point on the circle. Their difference, one turn
  // added for counterclockwise or taken away for clockwise, is handed to FoldArcSweep.
  const double a1 = ArcPointAngle(cur_.x, cur_.y, cx, cy, r);
  const double a2 = ArcPointAngle(ex, ey, cx, cy, r);
  const double sweep = FoldArcSweep(ccw ? a2 - a1 + 2 * kPi : a2 - a1 - 2 * kPi);
  Arc(a1 * 180.0 / kPi, sweep * 180.0 / kPi, r, cx, cy);
}

void SorReader::ArcThreePoints(float x1, float y1, float x2, float y2, float x3, float y3) {
  // The centre comes from the shared circle routine, which copes with
  // horizontal chords itself: nudging the start off them stalls in float
  // far from the origin (near y = 40000 a step of 0.001 is lost).
  TArc arc;
  if (!ArcThroughThreePoints(x1, y1, x2, y2, x3, y3, arc)) return;
  // The arc starts at the first point, and the pen moves there unless it is already on it.
  if (cur_.x != x1 || cur_.y != y1) MoveTo(x1, y1);
  Arc(arc.start * 180.0 / kPi, arc.sweep * 180.0 / kPi, arc.r, arc.cx, arc.cy);
}

// Replaces the corner at the current point, between prev_, cur_ and the coming point, by an arc of
// the set radius: the line to the corner is taken back, a tangent point is emitted on it, then the
// arc's points. E.g. from (0,0) to (10,0) to (10,10) with radius 2, the sweep is 90 degrees and t
// = tan 45 * 2 = 2. That gives the tangent point (8,0), the centre (8,2) and an arc ending at
// (10,2), where the next line starts.
void SorReader::RoundCorner(double x2, double y2) {
  const double radius = *radius_;
  *radius_ = 0.0f;  // one corner per "R"
  TakeBackLast();
  const double x0 = prev_.x, y0 = prev_.y, x1 = cur_.x, y1 = cur_.y;
  const double d1x = x1 - x0, d1y = y1 - y0, d2x = x2 - x1, d2y = y2 - y1;
  // Either segment, or the chord from prev_ to the coming point, shorter than 0.05 in both axes
  // cannot be rounded.
  const bool tiny = (std::fabs(d1x) < 0.05 && std::fabs(d1y) < 0.05) ||
                    (std::fabs(d2x) < 0.05 && std::fabs(d2y) < 0.05) ||
                    (std::fabs(x2 - x0) < 0.05 && std::fabs(y2 - y0) < 0.05);
  if (tiny) return SetError(kSorCornerFailed);
  const double h = (d1x * (y2 - y0) - d1y * (x2 - x0)) > 0 ? kPi / 2 : -kPi / 2;
  const double a1 = std::atan2(d1y, d1x) - h, a2 = std::atan2(d2y, d2x) - h;
  double sweep = a2 - a1;
  if (sweep > kPi) sweep -= 2 * kPi;
  if (sweep < -kPi) sweep += 2 * kPi;
  // A turn within 0.01 radians of a half turn cannot be rounded.
  if (std::fabs(sweep) > 3.1315926535897933) return SetError(kSorCornerFailed);
  const double t = std::fabs(std::tan(sweep / 2) * radius);
  const double l1 = std::hypot(d1x, d1y), l2 = std::hypot(d2x, d2y);
  const double f1 = (l1 - t) / l1, f2 = (l2 - t) / l2;
  // A tangent length longer than either segment means the radius does not fit.
  if (f1 < 0 || f2 < 0) return SetError(kSorCornerFailed);
  const double tx = x0 + f1 * d1x, ty = y0 + f1 * d1y;
  Emit(PlanePoint(tx, ty));
  const double cx = tx - radius * std::cos(a1), cy = ty - radius * std::sin(a1);
  double d = radius / 8.0 * double(core::ArcResolution);
  d = std::clamp(d, double(core::ArcMinDensity), double(core::ArcMaxDensity));
  const double points = std::ceil(std::fabs(sweep) * d);
  // points == points is false only for NaN, which gives one point; otherwise from 1 to 1000 points
  // are drawn.
  const int n = points == points ? int(std::clamp(points, 1.0, double(kMaxCornerPoints))) : 1;
  TPathRecord last = PlanePoint(tx, ty);
  for (int i = 1; i <= n; ++i) {
    const double a = a1 + sweep * double(i) / double(n);
    last = PlanePoint(cx + radius * std::cos(a), cy + radius * std::sin(a));
    Emit(last);
  }
  cur_ = last;
}

// ---- Interpreter -------------------------------------------------------------------

bool SorReader::CountStep() {
  // Each executed line and each emitted record adds one step, and passing SorStepLimit sets
  // kSorTooLong. The result is false once any error is set.
  if (++steps_ > SorStepLimit) SetError(kSorTooLong);
  return error_ == 0;
}

void SorReader::Interpret(platform::FileStream& out) {
  out_ = &out;
  float mainRadius = 0.0f;
  radius_ = &mainRadius;
  // Without a PR MAIN in the text, slot 0 has no name and nothing is run.
  if (table_[0].name != "MAIN") {
    error_ = kSorNoMain;
  } else {
    RunSubprogram(0, 0);
  }
  WritePage();
  // The file is cut to written_ records, dropping a record that a last corner took back from it.
  out.Truncate(written_ * int64_t(sizeof(TPathRecord)));
}

void SorReader::RunSubprogram(int index, int depth) {
  // Each run has its own corner radius, and the caller's is restored on return, so an R set in a
  // subprogram does not reach its caller.
  float radius = 0.0f;
  float* outer = radius_;
  radius_ = &radius;
  int32_t record = table_[size_t(index)].record;
  for (;;) {
    uint8_t rec[kLineRecord];
    // Reads line records from the PR line on, until END, the end of the line file, a failed read
    // or any error. The PR line itself executes as nothing.
    int err = lines_->Seek(int64_t(record) * kLineRecord);
    if (err != 0 || lines_->Read(rec, sizeof rec, err) != sizeof rec) break;
    ++record;
    line_.assign(reinterpret_cast<const char*>(rec + 1), std::min<int>(rec[0], kLineChars));
    ReadCommand();
    const bool goOn = Execute(depth);
    if (SorEscCheck && SorEscCheck()) SetError(kSorCancelled);
    if (!goOn || !CountStep()) break;
  }
  // The last page is flushed so that a calling CallSubprogram can transform the records from the
  // file.
  WritePage();
  radius_ = outer;
}

bool SorReader::Execute(int depth) {
  const std::string& c = command_;
  // A missing number sets an error, but the command still runs with 0; CountStep then ends the
  // run.
  auto num = [this] { return double(ReadNumber()); };
  if (c == "END") return false;
  if (c == "CALL") {
    CallSubprogram(depth);
  } else if (c == "D") {
    const double x = num(), y = num();
    LineTo(x, y);
  } else if (c == "DR") {
    const double dx = num(), dy = num();
    // Relative commands add to the pen's current position.
    LineTo(double(cur_.x) + dx, double(cur_.y) + dy);
  } else if (c == "D3A") {
    const double x = num(), y = num(), z = num();
    // D3A depths are negated, so a depth of 5 in the program becomes z -5 in the path.
    Point3D(x, y, -z);
  } else if (c == "M") {
    const double x = num(), y = num();
    MoveTo(x, y);
  } else if (c == "MR") {
    const double dx = num(), dy = num();
    MoveTo(double(cur_.x) + dx, double(cur_.y) + dy);
  } else if (c == "O") {
    const double cx = num(), cy = num(), r = num(), ex = num(), ey = num();
    const bool ccw = ReadDirection();
    ArcThroughCurrent(cx, cy, r, ex, ey, ccw);
  } else if (c == "OB") {
    const double a0 = num(), sweep = num(), r = num();
    const double a = a0 * kPi / 180.0;
    // The centre lies r back from the pen along the start angle, so the arc starts at the pen.
    Arc(a0, sweep, r, double(cur_.x) - r * std::cos(a), double(cur_.y) - r * std::sin(a));
  } else if (c == "OBM") {
    const double a0 = num(), sweep = num(), r = num(), cx = num(), cy = num();
    Arc(a0, sweep, r, cx, cy);
  } else if (c == "OK") {
    // A full circle of radius r around the pen, starting at angle 0 to its right.
    const double r = num(), cx = cur_.x, cy = cur_.y;
    MoveTo(cx + r, cy);
    Arc(0, 360, r, cx, cy);
  } else if (c == "OP") {
    const float x1 = ReadNumber(), y1 = ReadNumber(), x2 = ReadNumber(), y2 = ReadNumber();
    const float x3 = ReadNumber(), y3 = ReadNumber();
    ArcThreePoints(x1, y1, x2, y2, x3, y3);
  } else if (c == "PIK") {
    // A move and a zero-length line to the same spot, which gives a contour of one point.
    const double x = num(), y = num();
    MoveTo(x, y);
    LineTo(x, y);
  } else if (c == "R") {
    *radius_ = ReadNumber();
  } else if (c == "RQ" || c == "RQA") {
    const double a = num(), b = num(), p = num(), q = num();
    // RQ takes a corner, then a width and a height; RQA takes two opposite corners. E.g. "RQ 0 0
    // 10 5" draws (0,0), (10,0), (10,5), (0,5) and back to (0,0).
    const double x2 = c == "RQ" ? a + p : p, y2 = c == "RQ" ? b + q : q;
    MoveTo(a, b);
    LineTo(x2, b);
    LineTo(x2, y2);
    LineTo(a, y2);
    LineTo(a, b);
  } else if (c == "WZ") {
    const double n = num();
    WritePendingMove();
    // The rounded tool number goes into x of a kind 128 record. A waiting move is written first,
    // so it lies before the tool change.
    Emit(Record(kTool, std::nearbyint(n), 0, 0));
  } else if (c != "PR" && c != "RA" && c != "RE" && !c.empty() && c[0] != ';') {
    info_ += c + " ";
    if (info_.size() > infoCapacity_) info_.resize(infoCapacity_);
  }
  return true;
}

void SorReader::CallSubprogram(int depth) {
  // The page is flushed so that start marks the first record this call writes.
  WritePage();
  int64_t start = written_;
  const std::string name = ReadWord().substr(0, 8);
  int found = 0;
  for (size_t i = 1; i < table_.size() && found == 0; ++i) {
    if (table_[i].name == name) found = int(i);
  }
  // After the name come the scale, a scale factor per repetition, the angle, an angle step, the
  // mirror word and the repetition count.
  double scale = ReadNumber(), factor = ReadNumber();
  const double angle = ReadNumber(), angleStep = ReadNumber();
  const std::string mirror = ReadWord().substr(0, 3);
  const double reps = std::nearbyint(ReadNumber());
  // Missing numbers are allowed here, and a missing number reads 0. The scale and factor then fall
  // back to 1 and the count is 0, which means one run.
  if (error_ == kSorMissingNumber) error_ = 0;
  stopped_ = error_ != 0;
  if (scale < 0.0001 || scale > 10000) scale = 1;
  if (factor < 0.0001 || factor > 10000) factor = 1;
  // An unknown name, a negative count or any other error runs nothing and leaves the pen where it
  // is.
  if (error_ != 0 || found == 0 || reps < 0) return;
  if (depth >= kSorMaxCallDepth) return SetError(kSorTooLong);
  const bool mx = mirror.find('X') != std::string::npos, my = mirror.find('Y') != std::string::npos;
  double ox = cur_.x, oy = cur_.y;
  // Run k uses scale times factor to the power k and angle plus k times the angle step, so a count
  // of 2 runs three times; with scale 1 and factor 2 the scales are 1, 2 and 4. Each run's output
  // is transformed in place, and the origin then moves to that run's transformed end point.
  for (double k = 0; k <= reps && error_ == 0; ++k) {
    const double s = scale * std::pow(factor, k), a = angle + k * angleStep;
    RunSubprogram(found, depth + 1);
    TransformSince(start, s, a, mx, my, ox, oy);
    start = written_;
    // The run's end point, in the caller's coordinates, is where the next
    // repetition and the caller go on.
    const double r = a * kPi / 180.0, px = double(cur_.x) * s, py = double(cur_.y) * s;
    double tx = px * std::cos(r) - py * std::sin(r), ty = px * std::sin(r) + py * std::cos(r);
    if (mx) tx = -tx;
    if (my) ty = -ty;
    ox = tx + ox, oy = ty + oy;
    // A move still waiting after the run is placed at the same transformed point.
    if (pendingUnwritten_) pending_.x = ToFloat(ox), pending_.y = ToFloat(oy);
  }
  cur_.x = ToFloat(ox);
  cur_.y = ToFloat(oy);
}

// An empty folder leaves the name as it is; a slash is added only when the folder lacks one.
std::string InFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

// Opening order as the program's own converter has it: the line file is
// created before the program text is opened, so a missing program leaves an
// empty line file behind and the path file untouched.
void ImportSorProgram(const std::string& sorName, const std::string& vectorName, std::string& info,
                      int16_t& errorCode, int infoCapacity, const std::string& workFolder) {
  // Later failures set errorCode directly; the reader shares this variable.
  errorCode = 0;
  const std::string linesName = InFolder(workFolder, kSorLineFileName);
  platform::FileStream lines, text, out;
  if (lines.Open(linesName, platform::OpenMode::Create) != 0) {
    core::FileErrorState = 1008;
    errorCode = kSorWriteFailed;
    return;
  }
  // A program that cannot be opened sets FileErrorState to 1001 but leaves errorCode at 0, and
  // ImportSorFile tells this case by the state.
  if (text.Open(sorName, platform::OpenMode::Read) != 0) {
    core::FileErrorState = 1001;
    return;
  }
  std::string collected;
  // The report collects here and is copied to info only at the end, so info is unchanged when
  // either of the first two opens fails.
  SorReader reader(collected, errorCode, infoCapacity);
  reader.Scan(text, lines);
  text.Close();
  if (out.Open(vectorName, platform::OpenMode::Create) != 0) {
    core::FileErrorState = 1008;
    errorCode = kSorWriteFailed;
  } else {
    reader.SetLines(lines);
    reader.Interpret(out);
    out.Close();
  }
  lines.Close();
  // The line file is deleted once the conversion is over, whatever its result.
  platform::DeleteFile(linesName);
  info = collected;
}

namespace {
void PreviewImport(const std::string& sorName, const std::string& vectorName, std::string& info,
                   int16_t& errorCode) {
  // The preview works in its own scratch folder (the vector file's), so the
  // line file goes there too.
  const size_t slash = vectorName.rfind('/');
  // The folder keeps its trailing slash; a vector name without a slash gives an empty folder, and
  // the line file name is then used as it is.
  const std::string folder = slash == std::string::npos ? std::string() : vectorName.substr(0, slash + 1);
  ImportSorProgram(sorName, vectorName, info, errorCode, 255, folder);
}
}  // namespace

// Hooks this import into the preview, which then uses the vector file's folder for the line file.
void InstallPreviewHooks() { ui::PreviewHooks.ImportSorProgram = PreviewImport; }

}  // namespace exchange
