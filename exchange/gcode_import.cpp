#include "exchange/gcode_import.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <numbers>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/path_files.hpp"
#include "core/program_folders.hpp"
#include "core/tool_record.hpp"
#include "core/work_file_names.hpp"
#include "drawing/curve_files.hpp"
#include "drawing/layers.hpp"
#include "drawing/lg1_objects.hpp"
#include "drawing/plane_geometry.hpp"
#include "drawing/record_pages.hpp"
#include "drawing/vector_arrays.hpp"
#include "drawing/vector_files.hpp"
#include "drawing/view_zoom.hpp"
#include "exchange/arc_output.hpp"
#include "exchange/file_choice.hpp"
#include "platform/file_stream.hpp"
#include "ui/buttons.hpp"
#include "ui/info_lines.hpp"
#include "ui/input_forms.hpp"
#include "ui/progress_bar.hpp"
#include "ui/view_transform.hpp"

namespace exchange {

namespace {

using core::TPathRecord;
constexpr double kPi = std::numbers::pi;
constexpr uint8_t kLine = 10, kMove = 11, kFeed3D = 12, kArc = 13, kRapid3D = 27, kPen = 128, kObjectEnd = 9;
constexpr double kNotGiven = -10000;
constexpr int kLineChars = 255;
constexpr int kBlock0Size = 152, kOptionsByte = 31;
constexpr uint8_t kNcFileKind = 10, kDrawingMode = 2;
constexpr int16_t kTextReading = 663, kInfoBackground = 261, kInfoText = 274;
constexpr int16_t kTextBadData = 58, kTextWriteError = 8, kTextKWords = 2323, kTextContinue = 15;
constexpr int16_t kTextTitle = 676, kTextCentre = 674, kTextAutomatic = 2671, kTextRelative = 337,
                  kTextAbsolute = 336, kText3D = 675, kTextKeepObjects = 2034, kTextMillimetres = 2698;
constexpr int16_t kTextMixed[] = {2694, 2695, 2696, 2697};
constexpr int16_t kTextNothing1 = 1451, kTextLayerKept = 6202;
constexpr int16_t kTextNoCircle = 6060, kTextLine = 6061;
constexpr int16_t kTextUnreadable[] = {6063, 6064};
constexpr float kHeaderValue = 80.0f, kToolDiameter = 3.0f;
constexpr size_t kToolNameChars = 40;
constexpr uint8_t kFormEscape = 3;
constexpr uint16_t kTextReadError = 28;

// Arcs: the least radius, and how far start and end radius may differ; an
// end no farther than kSameEnd from the start closes a full circle.
constexpr double kLeastRadius = 0.001, kArcSlack = 0.028, kArcSlackShare = 0.001, kSameEnd = 0.0001;
constexpr long kMostTurns = 1000;

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ','; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
bool IsAddress(char c) { return std::string_view("ABCFGIJKMPRSTXYZ@^").find(c) != std::string_view::npos; }
// A semicolon (or a brace) makes the rest of the line a comment; a comment
// in parentheses ends at its closing one, and the line goes on behind it.
bool EndsLine(char c) { return c == ';' || c == '{'; }
size_t BehindComment(std::string_view line, size_t open) {
  const size_t close = line.find(')', open);
  return close == std::string_view::npos ? line.size() : close + 1;
}

// Where the words of a line start: blanks, control bytes and comments in
// parentheses before them passed over.
size_t FirstWord(std::string_view line) {
  size_t p = 0;
  while (p < line.size()) {
    if (line[p] == '(') p = BehindComment(line, p);
    else if (uint8_t(line[p]) <= 32 || uint8_t(line[p]) > 125) ++p;
    else break;
  }
  return p;
}

// The number of an M word (M02 is 2), -1 for an M without digits.
int MNumber(std::string_view line, size_t at) {
  size_t p = at + 1;
  int n = -1;
  for (; p < line.size() && IsDigit(line[p]); ++p) n = std::min(std::max(n, 0) * 10 + (line[p] - '0'), 100000);
  return n;
}
bool EndsProgram(int m) { return m == 2 || m == 30; }

// Where a block's own words start: behind its N word, if any.
size_t BlockStart(std::string_view line) {
  size_t p = FirstWord(line);
  if (p < line.size() && Upper(line[p]) == 'N') {
    for (++p; p < line.size() && IsDigit(line[p]); ++p) {}
    p += FirstWord(line.substr(p));
  }
  return p;
}

// An O-word starts its block. A lone program number ("O1000", "N5 O0200
// (NAME)") moves nothing and is no O-word.
bool StartsWithOWord(std::string_view line) {
  size_t p = BlockStart(line);
  if (p >= line.size() || Upper(line[p]) != 'O') return false;
  const size_t digits = ++p;
  while (p < line.size() && IsDigit(line[p])) ++p;
  if (p == digits) return true;
  p += FirstWord(line.substr(p));
  return p < line.size() && !EndsLine(line[p]);
}

// A parameter: "#" before its number, its name ("#<depth>") or an
// expression; a "#" alone (some controllers end a program with it) is none.
bool IsParameter(std::string_view line, size_t hash) {
  size_t p = hash + 1;
  while (p < line.size() && line[p] == ' ') ++p;
  return p < line.size() && (IsDigit(line[p]) || line[p] == '<' || line[p] == '[');
}

// A parameter, an expression ([...]) or an O-word (a subprogram, a loop, a
// condition): the reader does not evaluate them, and the digits behind
// them are no number of the program.
bool HoldsUnreadableWord(std::string_view line) {
  for (size_t p = 0; p < line.size() && !EndsLine(line[p]);) {
    if (line[p] == '(') {
      p = BehindComment(line, p);
      continue;
    }
    if (line[p] == '[' || (line[p] == '#' && IsParameter(line, p))) return true;
    ++p;
  }
  return StartsWithOWord(line);
}

// The angle 0 .. 2 pi of p around c: the direction of the point itself, so
// that an end point a little off the start's circle still ends the arc where
// the program puts it.
double AngleAround(double px, double py, double cx, double cy) {
  const double a = std::atan2(py - cy, px - cx);
  return a < 0 ? a + 2 * kPi : a;
}

// Start and end lie on one circle about the centre: their radii differ by
// no more than LinuxCNC's interpreter lets pass (0.028 mm, or 0.1 % of the
// radius), and neither is zero.
bool OnOneCircle(double sa, double sb, double ea, double eb, double ca, double cb) {
  const double r1 = std::hypot(sa - ca, sb - cb), r2 = std::hypot(ea - ca, eb - cb), d = std::fabs(r1 - r2);
  return r1 >= kLeastRadius && r2 >= kLeastRadius && (d <= kArcSlack || d <= kArcSlackShare * std::max(r1, r2));
}

// What a G word the drawing cannot follow does to the block: its axis words
// are no target (an offset, a trip home, the centre of a turn or a scaling),
// it is a motion of its own that is not drawn (cycles, probing, splines;
// modal), or it changes the frame the path is drawn in (drawn as programmed).
enum class TSkip { kTarget, kMotion, kFrame };
struct TSkippedCode {
  int code;  // the G number times ten
  TSkip skip;
};
constexpr TSkippedCode kSkippedCodes[] = {
    {50, TSkip::kMotion},  {51, TSkip::kMotion},  {52, TSkip::kMotion},  {53, TSkip::kMotion},
    {70, TSkip::kFrame},   {100, TSkip::kTarget}, {160, TSkip::kFrame},  {280, TSkip::kTarget},
    {300, TSkip::kTarget}, {310, TSkip::kMotion}, {330, TSkip::kMotion}, {331, TSkip::kMotion},
    {382, TSkip::kMotion}, {383, TSkip::kMotion}, {384, TSkip::kMotion}, {385, TSkip::kMotion},
    {410, TSkip::kFrame},  {411, TSkip::kFrame},  {420, TSkip::kFrame},  {421, TSkip::kFrame},
    {510, TSkip::kTarget}, {511, TSkip::kTarget},  {520, TSkip::kTarget}, {530, TSkip::kTarget},
    {550, TSkip::kFrame},  {560, TSkip::kFrame},  {570, TSkip::kFrame},  {580, TSkip::kFrame},
    {590, TSkip::kFrame},  {591, TSkip::kFrame},  {592, TSkip::kFrame},  {593, TSkip::kFrame},
    {680, TSkip::kTarget},  {730, TSkip::kMotion}, {760, TSkip::kMotion}, {810, TSkip::kMotion},
    {820, TSkip::kMotion}, {830, TSkip::kMotion}, {840, TSkip::kMotion}, {850, TSkip::kMotion},
    {860, TSkip::kMotion}, {870, TSkip::kMotion}, {880, TSkip::kMotion}, {890, TSkip::kMotion},
    {920, TSkip::kTarget}, {923, TSkip::kTarget},
};

// One block's words in the file's unit. They are applied once the whole
// block is read: a G20 behind an X still sets that X's unit.
struct TBlock {
  std::optional<double> axis[3];    // X Y Z
  std::optional<double> centre[3];  // I J K
  std::optional<double> radius;     // R
  double turns = 1;                 // P of an arc: the turns it makes
  bool noTarget = false;            // the axis words go to no place the path reaches
  bool ends = false;                // M2 or M30: the program ends with this block
};

class GcodeReader {
 public:
  GcodeReader(uint8_t options, std::string programName, drawing::TReplacingFile& out, const TGcodeRecordFn& observe)
      : options_(options), factor_((options & kGcodeInch) != 0 ? 25.4 : 1.0),
        threeD_((options & kGcode3D) != 0), program_(std::move(programName)), out_(out), observe_(observe) {}

  void Line(std::string_view line);
  void Finish();
  TGcodeResult& result() { return result_; }

 private:
  double Number(std::string_view line, size_t at);
  void Word(std::string_view line, size_t at, bool& endLine, TBlock& block);
  void GWord(std::string_view line, size_t at, bool& endLine, TBlock& block);
  void Skip(int code, TBlock& block);
  void NameSkipped(const std::string& word);
  void Apply(const TBlock& block);
  bool Moves(const TBlock& block) const;
  void RefuseLine(int error);
  double Scaled(double v) { return Checked(v * factor_); }
  double Checked(double mm);
  void Motion();
  void Put(const TPathRecord& r, double x, double y);
  void Point(uint8_t kind, double x, double y, double z);
  void ToolChange();
  void ArcByCentre(bool clockwise);
  void ArcByRadius(bool clockwise);
  void WriteArc(double ca, double cb, bool clockwise);
  void RefuseArc();
  void InPlane(double x, double y, double z, double& a, double& b) const;
  void ArcEnds(double& sa, double& sb, double& ea, double& eb) const;
  void AskAboutK(bool& endLine);
  bool Given() const { return x_ > kNotGiven && y_ > kNotGiven; }

  uint8_t options_;
  double factor_;  // mm per unit of the file: G20 and G21 set it
  bool threeD_;
  std::string program_;
  drawing::TReplacingFile& out_;
  const TGcodeRecordFn& observe_;
  TGcodeResult result_;

  int mode_ = 2;
  // X and Y are not known until the program names one (the other then
  // stands at LinuxCNC's start, the origin); Z starts there at 0, so that
  // a program without Z is read in the plane of the surface.
  double x_ = kNotGiven, y_ = kNotGiven, z_ = 0;
  double i_ = 0, j_ = 0, k_ = 0, r_ = 0, f_ = 0, s_ = 0, t_ = 0, turns_ = 1;
  bool byCentre_ = true, toolPending_ = false, objectOpen_ = false, kAsked_ = false, kGiven_ = false;
  bool incremental_ = false;  // G91: the axis words go from where the tool is
  int fileCentres_ = 0;       // G90.1 or G91.1 named the arc centres: kGcodeAbsolute or kGcodeIncremental
  // The arc plane (G17 XY, G18 ZX, G19 YZ) and the height the tool stands at.
  enum : int { kPlaneXY, kPlaneZX, kPlaneYZ };
  int plane_ = kPlaneXY;
  bool lineRefused_ = false;  // a coordinate of the line lies beyond the drawing's limit
  double posZ_ = 0;
  int32_t lineNumber_ = 0;
  std::string_view line_;  // the line being read
  TPathRecord last_{kMove, 0, 0, 0};
  // Where the tool stands, as the program put it: an arc starts here, at
  // the precision its end is read in, so that a full circle stays one.
  double lastX_ = 0, lastY_ = 0;
};

// The run of number characters after the word's letter (anything else
// before it skipped); a decimal comma reads as a point.
double GcodeReader::Number(std::string_view line, size_t at) {
  size_t p = at + 1;
  // A letter before the digits ("Xnan") or an exponent after them ("X1e300")
  // makes no number of a program.
  bool word = false;
  while (p < line.size() && !IsNumberChar(line[p])) word = word || IsLetter(line[p]), ++p;
  char text[kLineChars + 1];
  size_t n = 0;
  for (; p < line.size() && IsNumberChar(line[p]) && n < kLineChars; ++p) text[n++] = line[p] == ',' ? '.' : line[p];
  text[n] = '\0';
  const bool exponent = p + 1 < line.size() && Upper(line[p]) == 'E' && IsNumberChar(line[p + 1]);
  char* end = nullptr;
  const double v = n == 0 ? 0 : std::strtod(text, &end);
  if (n == 0 || end != text + n || !std::isfinite(v) || word || exponent) {
    result_.error = 1;
    return 0;
  }
  return v;
}

// The number of turns of a P word ("G2 ... P3"); P words of other blocks
// (dwell, path tolerance) do not matter here, so one that does not
// convert is left alone.
double Turns(std::string_view line, size_t at) {
  size_t p = at + 1, n = 0;
  char text[16];
  while (p < line.size() && line[p] == ' ') ++p;
  for (; p < line.size() && IsDigit(line[p]) && n + 1 < sizeof text; ++p) text[n++] = line[p];
  text[n] = '\0';
  const long turns = n == 0 ? 1 : std::strtol(text, nullptr, 10);
  return double(std::clamp(turns, 1L, kMostTurns));
}

// The G number as ten times its value (G92.3 is 923): motion, plane, unit
// and distance modes are followed; words that move the tool in ways the
// drawing cannot follow are skipped and named.
void GcodeReader::GWord(std::string_view line, size_t at, bool& endLine, TBlock& block) {
  size_t p = at + 1;
  if (p >= line.size()) {
    mode_ = 0;
    endLine = true;
    return;
  }
  if (!IsDigit(line[p])) return;
  int code = 0;
  for (; p < line.size() && IsDigit(line[p]); ++p) code = std::min(code * 10 + (line[p] - '0'), 100000);
  code *= 10;
  if (p + 1 < line.size() && line[p] == '.' && IsDigit(line[p + 1])) {
    code += line[p + 1] - '0';
    for (p += 2; p < line.size() && IsDigit(line[p]); ++p) {}
  }
  // A number running on ("G1-2") is no G word.
  if (p < line.size() && IsNumberChar(line[p])) return;
  switch (code) {
    case 0: mode_ = 1; break;
    case 10: mode_ = 2; break;
    case 20: mode_ = 3; break;
    case 30: mode_ = 4; break;
    case 170: case 180: case 190: plane_ = (code - 170) / 10; break;
    case 200: factor_ = 25.4; break;
    case 210: factor_ = 1.0; break;
    case 800: mode_ = 0; break;
    case 900: incremental_ = false; break;
    case 910: incremental_ = true; break;
    case 901: fileCentres_ = kGcodeAbsolute; break;
    case 911: fileCentres_ = kGcodeIncremental; break;
    case 980: endLine = true; break;
    default: Skip(code, block); break;
  }
}

void GcodeReader::Skip(int code, TBlock& block) {
  const auto* found = std::find_if(std::begin(kSkippedCodes), std::end(kSkippedCodes),
                                   [code](const TSkippedCode& s) { return s.code == code; });
  if (found == std::end(kSkippedCodes)) return;
  if (found->skip == TSkip::kTarget) block.noTarget = true;
  if (found->skip == TSkip::kMotion) mode_ = 0;
  char word[16];
  if (code % 10 != 0) std::snprintf(word, sizeof word, "G%d.%d", code / 10, code % 10);
  else std::snprintf(word, sizeof word, "G%d", code / 10);
  NameSkipped(word);
}

// A word the drawing cannot follow, named once with the first line it stands in.
void GcodeReader::NameSkipped(const std::string& word) {
  drawing::NameSkippedWord(result_.skippedWords, word, lineNumber_);
}

void GcodeReader::Line(std::string_view line) {
  ++lineNumber_;
  line_ = line;
  if (result_.ended) return;
  if (HoldsUnreadableWord(line)) return RefuseLine(6);
  size_t p = FirstWord(line);
  if (p >= line.size() || !IsLetter(line[p])) return;
  bool endLine = false;
  TBlock block;
  while (!endLine && result_.error == 0) {
    while (p < line.size() && !IsAddress(Upper(line[p])) && line[p] != '(' && !EndsLine(line[p])) ++p;
    if (p >= line.size() || EndsLine(line[p])) break;
    if (line[p] == '(') {
      p = BehindComment(line, p);
      continue;
    }
    Word(line, p, endLine, block);
    ++p;
  }
  // K belongs to arcs in the ZX and YZ planes; in XY it has no use.
  if (kGiven_ && plane_ == kPlaneXY) AskAboutK(endLine);
  kGiven_ = false;
  // A block in no motion we draw (after G80, a cycle, a bare G) moves the
  // tool nowhere we can follow: its axis words are left out too.
  if (result_.error == 0 && !block.noTarget && mode_ != 0) Apply(block);
  if (result_.error == 0 && !lineRefused_ && !block.noTarget && Moves(block)) Motion();
  lineRefused_ = false;
  if (block.ends) result_.ended = true;
}

void GcodeReader::Word(std::string_view line, size_t at, bool& endLine, TBlock& block) {
  const char address = Upper(line[at]);
  switch (address) {
    case 'A': case 'B': case 'C': Number(line, at); break;
    case 'F': f_ = Number(line, at); if (f_ > 30) f_ /= 1000; break;
    case 'G': GWord(line, at, endLine, block); break;
    case 'I': block.centre[0] = Number(line, at); break;
    case 'J': block.centre[1] = Number(line, at); break;
    case 'K':
      block.centre[2] = Number(line, at);
      kGiven_ = true;
      break;
    case 'M': block.ends = block.ends || EndsProgram(MNumber(line, at)); break;
    case 'P': block.turns = Turns(line, at); break;
    case 'R': block.radius = Number(line, at); break;
    case 'S': s_ = Number(line, at); break;
    case 'T': t_ = Number(line, at); if (t_ == 0) t_ = 1; toolPending_ = true; break;
    case 'X': block.axis[0] = Number(line, at); break;
    case 'Y': block.axis[1] = Number(line, at); break;
    case 'Z': block.axis[2] = Number(line, at); break;
    // LinuxCNC's polar distance and angle move the tool from where it stands.
    case '@': case '^': NameSkipped(std::string(1, address)); break;
    default: break;
  }
}

// Only a word that says where to go moves the tool, as in LinuxCNC's
// interpreter: an axis word, or in an arc mode a centre word of the arc's
// plane (its full circle about that centre). A block of F, S, T, M or any
// other word alone changes no place.
bool GcodeReader::Moves(const TBlock& block) const {
  if (block.axis[0] || block.axis[1] || block.axis[2]) return true;
  if (mode_ != 3 && mode_ != 4) return false;
  const int a = plane_ == kPlaneZX ? 2 : plane_ == kPlaneYZ ? 1 : 0;
  const int b = plane_ == kPlaneZX ? 0 : plane_ == kPlaneYZ ? 2 : 1;
  return block.centre[a].has_value() || block.centre[b].has_value();
}

// A length in mm; one beyond the drawing's limit is counted and keeps its
// line from moving.
double GcodeReader::Checked(double mm) {
  if (!result_.refusedPoints.Check(mm)) lineRefused_ = true;
  return mm;
}

void GcodeReader::Apply(const TBlock& block) {
  double* const axes[3] = {&x_, &y_, &z_};
  for (int k = 0; k < 3; ++k) {
    if (!block.axis[k]) continue;
    // G91: from where the tool stands (LinuxCNC's start is the origin).
    const double from = incremental_ && *axes[k] > kNotGiven ? *axes[k] : 0;
    *axes[k] = Checked(from + *block.axis[k] * factor_);
  }
  // The first X or Y named: the other axis stands at the origin.
  if ((x_ > kNotGiven) != (y_ > kNotGiven)) (x_ > kNotGiven ? y_ : x_) = 0;
  // I, J and K left out of an arc's block are 0; a block with none of them
  // (and no R) keeps the last arc's.
  if (block.radius) {
    r_ = Scaled(*block.radius);
    byCentre_ = false;
  } else if (block.centre[0] || block.centre[1] || block.centre[2]) {
    i_ = Scaled(block.centre[0].value_or(0));
    j_ = Scaled(block.centre[1].value_or(0));
    k_ = Scaled(block.centre[2].value_or(0));
    byCentre_ = true;
  }
  turns_ = block.turns;
}

void GcodeReader::AskAboutK(bool& endLine) {
  if (kAsked_) return;
  kAsked_ = true;
  if (!core::AskYesNo(core::LanguageText(kTextKWords, -core::kTextColumns) + "\r\n" +
                      core::LanguageText(kTextContinue, -core::kTextColumns))) {
    result_.error = 3;
    result_.refused = true;
    endLine = true;
  }
}

void GcodeReader::Motion() {
  switch (mode_) {
    case 1:
      if (toolPending_) ToolChange();
      if (Given()) Point(threeD_ ? kRapid3D : kMove, x_, y_, threeD_ ? -z_ : 0);
      break;
    case 2:
      if (!Given()) break;
      result_.highestZ = float(std::max(double(result_.highestZ), z_));
      if (toolPending_) ToolChange();
      Point(threeD_ ? kFeed3D : kLine, x_, y_, threeD_ ? -z_ : 0);
      result_.written = true;
      break;
    case 3: case 4:
      // An axis not named yet stands at LinuxCNC's start, the origin.
      if (x_ <= kNotGiven) x_ = 0;
      if (y_ <= kNotGiven) y_ = 0;
      if (toolPending_) ToolChange();
      if (byCentre_) ArcByCentre(mode_ == 3);
      else ArcByRadius(mode_ == 3);
      result_.written = result_.written || result_.error == 0;
      break;
    default: break;
  }
  if (mode_ >= 1 && mode_ <= 4) posZ_ = z_;
}

// A point's coordinates in the arc plane: (X, Y), (Z, X) or (Y, Z), each
// pair turning counter-clockwise as the plane's G3 does.
void GcodeReader::InPlane(double x, double y, double z, double& a, double& b) const {
  if (plane_ == kPlaneZX) a = z, b = x;
  else if (plane_ == kPlaneYZ) a = y, b = z;
  else a = x, b = y;
}

// An arc starts where the tool stands and ends at the block's point.
void GcodeReader::ArcEnds(double& sa, double& sb, double& ea, double& eb) const {
  InPlane(lastX_, lastY_, posZ_, sa, sb);
  InPlane(x_, y_, z_, ea, eb);
}

void GcodeReader::Put(const TPathRecord& r, double x, double y) {
  if (!out_.Put(r)) result_.error = 2;
  ++result_.records;
  if (observe_) observe_(r, x, y);
}

void GcodeReader::Point(uint8_t kind, double x, double y, double z) {
  const TPathRecord r = PathPoint(kind, x, y, z);
  lastX_ = x, lastY_ = y;
  if (r.kind == last_.kind && r.x == last_.x && r.y == last_.y && r.z == last_.z) return;
  Put(r, x, y);
  last_ = r;
}

void GcodeReader::ToolChange() {
  toolPending_ = false;
  const double rounded = std::nearbyint(std::clamp(t_, -32768.0, 32767.0));
  if (!threeD_) {
    const float pen = float(drawing::PenLayer(float(rounded)));
    Put({kPen, pen, 0, 0}, lastX_, lastY_);
    return;
  }
  core::TToolRecord tool{};
  std::string name = "DIN/ISO " + program_;
  if (name.size() > kToolNameChars) name.resize(kToolNameChars);
  tool.Name.Set(name);
  tool.TipWidth = kToolDiameter;
  tool.FeedXY = tool.FeedZ = PathCoordinate(f_);
  tool.SpindleSpeed = PathCoordinate(s_);
  tool.ToolNumber = int16_t(rounded);
  tool.ColorNumber = ui::LayerColor(int16_t(((int32_t(rounded) - 1) % 50 + 50) % 50));
  drawing::TObjectHeader header{};
  drawing::BuildObjectHeader(int16_t(rounded), tool, header, kHeaderValue);
  if (objectOpen_) Put({kObjectEnd, 0, 0, 0}, lastX_, lastY_);
  for (int k = 0; k < drawing::kObjectHeaderRecords - 1; ++k) Put(header[size_t(k)], lastX_, lastY_);
  objectOpen_ = true;
}

// The centre by I, J, K. Automatic: the incremental reading (LinuxCNC's)
// wherever start and end lie on one circle about it, the absolute one only
// where it alone fits; an arc neither fits is refused. G90.1 and G91.1 in
// the file name the reading, and an arc that does not fit it is refused
// as LinuxCNC refuses it.
void GcodeReader::ArcByCentre(bool clockwise) {
  double sa = 0, sb = 0, ea = 0, eb = 0;
  ArcEnds(sa, sb, ea, eb);
  // The centre's offsets in the plane: I J, K I, J K.
  const double i = plane_ == kPlaneZX ? k_ : plane_ == kPlaneYZ ? j_ : i_;
  const double j = plane_ == kPlaneZX ? i_ : plane_ == kPlaneYZ ? k_ : j_;
  const bool incrementalFits = OnOneCircle(sa, sb, ea, eb, sa + i, sb + j);
  int convention = fileCentres_ != 0 ? fileCentres_ : options_ & kGcodeConventionMask;
  if (convention == 0) convention = kGcodeAbsolute;
  if (convention == kGcodeAutomatic) {
    if (incrementalFits) convention = kGcodeIncremental, ++result_.incrementalVotes;
    else if (OnOneCircle(sa, sb, ea, eb, i, j)) convention = kGcodeAbsolute, ++result_.absoluteVotes;
    else return RefuseArc();
  }
  const double ca = convention == kGcodeIncremental ? sa + i : i, cb = convention == kGcodeIncremental ? sb + j : j;
  const bool fits = convention == kGcodeIncremental ? incrementalFits : OnOneCircle(sa, sb, ea, eb, ca, cb);
  // The form's own choice draws what it is told; only a centre on the start is no arc.
  const bool judged = fileCentres_ != 0 || (options_ & kGcodeConventionMask) == kGcodeAutomatic;
  if (judged ? !fits : !(std::hypot(sa - ca, sb - cb) >= kLeastRadius)) return RefuseArc();
  WriteArc(ca, cb, clockwise);
}

// The centre by R: on the side the turn and R's sign give (a negative R an
// arc over half a circle). A half chord longer than R by no more than the
// slack is a half circle; a longer one, or start on the end, is refused.
void GcodeReader::ArcByRadius(bool clockwise) {
  double sx = 0, sy = 0, ex = 0, ey = 0;
  ArcEnds(sx, sy, ex, ey);
  const double mx = (sx + ex) / 2, my = (sy + ey) / 2;
  const double dx = ex - mx, dy = ey - my, q = dx * dx + dy * dy, l = std::sqrt(q), r = std::fabs(r_);
  if (!(l > 0) || l - r > std::max(kArcSlack, kArcSlackShare * r) || !(r >= kLeastRadius)) return RefuseArc();
  double u = std::sqrt(std::max(0.0, r * r - q));
  if ((clockwise && r_ >= 0) || (!clockwise && r_ < 0)) u = -u;
  WriteArc(mx - u * dy / l, my + u * dx / l, clockwise);
}

void GcodeReader::RefuseArc() { RefuseLine(5); }

// The import is refused at this line, and the message names it.
void GcodeReader::RefuseLine(int error) {
  result_.error = error;
  result_.refusedLineNumber = lineNumber_;
  result_.refusedLine = std::string(line_.substr(0, 39));
}

// An arc in XY at one height and under one turn is one arc record; a helix
// (in 3D), several turns and the arcs of the other planes are points no
// farther than 0.001 mm from the arc, the axis across the plane going
// evenly from its start to its end, the last point the programmed end.
void GcodeReader::WriteArc(double ca, double cb, bool clockwise) {
  double sa = 0, sb = 0, ea = 0, eb = 0;
  ArcEnds(sa, sb, ea, eb);
  const double r = std::hypot(sa - ca, sb - cb);
  const double a0 = AngleAround(sa, sb, ca, cb), a1 = AngleAround(ea, eb, ca, cb);
  double sweep = clockwise ? a1 - a0 - 2 * kPi : a1 - a0 + 2 * kPi;
  // An end on the start is a full circle, whichever way the angles round.
  if (std::hypot(ea - sa, eb - sb) <= kSameEnd) sweep = clockwise ? -2 * kPi : 2 * kPi;
  sweep = FoldArcSweep(sweep) + (clockwise ? -2 : 2) * kPi * (turns_ - 1);
  const double sz = posZ_, ez = z_;
  if (plane_ == kPlaneXY && turns_ == 1 && (!threeD_ || sz == ez)) {
    const TPathRecord arc{kArc, PathCoordinate(r), float(a0), float(sweep)};
    last_ = {kArc, PathCoordinate(x_), PathCoordinate(y_), last_.z};
    lastX_ = x_, lastY_ = y_;
    Put(arc, lastX_, lastY_);
    return;
  }
  const int n = ArcChordCount(r, sweep);
  const double sx = lastX_, sy = lastY_, ex = x_, ey = y_;
  const uint8_t kind = threeD_ ? kFeed3D : kLine;
  for (int k = 1; k <= n && result_.error == 0; ++k) {
    const double t = double(k) / n, angle = a0 + sweep * t;
    const double a = ca + r * std::cos(angle), b = cb + r * std::sin(angle);
    double x = sx + (ex - sx) * t, y = sy + (ey - sy) * t, z = sz + (ez - sz) * t;
    if (plane_ == kPlaneZX) z = a, x = b;
    else if (plane_ == kPlaneYZ) y = a, z = b;
    else x = a, y = b;
    if (k == n) x = ex, y = ey, z = ez;
    result_.highestZ = float(std::max(double(result_.highestZ), z));
    Point(kind, x, y, threeD_ ? -z : 0);
  }
}

void GcodeReader::Finish() {
  if (result_.error == 0 && result_.refusedPoints.Any()) result_.error = 4;
  if (result_.error == 0 && objectOpen_) Put({kObjectEnd, 0, 0, 0}, lastX_, lastY_);
}

// ---- Post-processing ----------------------------------------------------------------

// The 2D clean-up: a move held until a drawing record follows (a move
// replaced by another is dropped), a first line that only repeats its move
// dropped, pen records left out (the layers come from the target).
bool CleanUp2D(const std::string& workFile) {
  std::vector<TPathRecord> in;
  if (!drawing::LoadPathRecords(workFile, in)) return false;
  std::vector<TPathRecord> out;
  out.reserve(in.size());
  int state = 0;
  TPathRecord move{}, line{};
  const auto releaseLine = [&] {
    if (!drawing::PointsCoincide(line, move)) out.push_back(line);
    state = 0;
  };
  for (const TPathRecord& r : in) {
    if (r.kind == kPen) continue;
    if (r.kind == kMove) {
      if (state == 2) releaseLine();
      move = r;
      state = 1;
      continue;
    }
    if (state == 1 && r.kind == kLine) {
      out.push_back(move);
      line = r;
      state = 2;
      continue;
    }
    if (state == 1) out.push_back(move), state = 0;
    if (state == 2) releaseLine();
    out.push_back(r);
  }
  if (state == 2) releaseLine();
  return drawing::SavePathRecords(workFile, out);
}

void ShowMixedConventions(const TGcodeResult& r) {
  const int32_t a = r.absoluteVotes, i = r.incrementalVotes;
  if (a <= 0 || i <= 0 || std::max(a, i) / double(std::min(a, i)) >= 1000) return;
  std::string text;
  for (const int16_t n : kTextMixed) text += (text.empty() ? "" : "\r\n") + core::LanguageText(n, -core::kTextColumns);
  core::ShowWarning(text);
}

// An arc whose start and end lie on no circle about its centre, or a
// parameter, expression or O-word: why, the line that holds it, and the
// layer as it was.
void ShowRefusedLine(std::span<const int16_t> why, const TGcodeResult& r) {
  std::string text;
  for (const int16_t n : why) text += core::LanguageText(n, -core::kTextColumns) + "\r\n";
  core::ShowWarning(text +
                    core::LanguageText(kTextLine, -core::kTextColumns) + " " + std::to_string(r.refusedLineNumber) +
                    ": " + r.refusedLine + "\r\n" + core::LanguageText(kTextLayerKept, -core::kTextColumns));
}

// The file's last byte is no line end: it was cut inside its last line
// (a program's closing "%" and the DOS end mark count as whole).
bool EndsInsideALine(const std::string& program) {
  platform::FileStream f;
  int err = 0;
  if (f.Open(program, platform::OpenMode::Read) != 0) return false;
  const int64_t size = f.Size(err);
  char last = '\n';
  if (err != 0 || size <= 0 || f.ReadAt(&last, 1, size - 1, err) != 1) return false;
  return last != '\n' && last != '\r' && last != '%' && last != '\x1A';
}

// A line that ends the program (M2, M30) or holds nothing to lose (blank or
// a comment) is whole without its line end.
bool WholeWithoutLineEnd(std::string_view line) {
  const size_t first = FirstWord(line);
  if (first >= line.size() || EndsLine(line[first]) || line[first] == '%') return true;
  for (size_t p = first; p < line.size() && !EndsLine(line[p]); ++p) {
    if (line[p] == '(') p = BehindComment(line, p) - 1;
    else if (Upper(line[p]) == 'M' && EndsProgram(MNumber(line, p))) return true;
  }
  return false;
}

}  // namespace

TGcodeResult ReadGcodeFile(const std::string& program, const std::string& workFile, uint8_t options,
                           const TGcodeRecordFn& observe) {
  drawing::TReplacingFile out(workFile);
  core::TTextFile text;
  core::TextFileAssign(text, program);
  if (!out.IsOpen() || !core::TextFileReset(text)) return {};
  GcodeReader reader(options, core::PathComponent(program, 'N') + core::PathComponent(program, 'E'), out,
                     observe);
  reader.result().opened = true;
  ui::WriteInfoLine(1, core::LanguageText(kTextReading, -core::kTextColumns), kInfoBackground, kInfoText);
  const int64_t size = core::FileByteSize(program);
  ui::ProgressStart(int32_t(std::clamp<int64_t>(size, 1, INT32_MAX)));
  int64_t done = 0;
  std::string line;
  const bool cutInsideALine = EndsInsideALine(program);
  while (!core::TextFileEof(text)) {
    core::TextReadLineLf(text, line, kLineChars);
    // A last line cut short may hold half a number ("X12" of "X125.5"). It
    // is read as LinuxCNC reads it; the import leaves it out.
    if (cutInsideALine && core::TextFileEof(text) && !WholeWithoutLineEnd(line)) {
      TGcodeResult& r = reader.result();
      r.cutShort = true;
      r.cutLine = line.substr(0, 39);
      r.wholeRecords = r.records;
      r.wholeWritten = r.written;
    }
    reader.Line(line);
    // An arc cut short may lie on no circle: the line is left out anyway.
    if (reader.result().cutShort && reader.result().error == 5) reader.result().error = 0;
    if (reader.result().ended) break;
    done += int64_t(line.size()) + 2;
    if ((done & 0x3FFF) < int64_t(line.size()) + 2) ui::ProgressStepPlain(int32_t(std::min<int64_t>(done, INT32_MAX)));
    if (reader.result().error == 0 && ui::CheckEscCancel()) reader.result().error = 3;
    if (reader.result().error != 0) break;
  }
  core::TextFileClose(text);
  reader.Finish();
  ui::ProgressEnd();
  // Esc keeps what was read; the other stops leave the work file as it was.
  if (reader.result().error == 0 || (reader.result().error == 3 && !reader.result().refused)) {
    if (!out.Commit() && reader.result().error == 0) reader.result().error = 2;
  }
  ui::ClearInfoArea();
  return reader.result();
}

bool ImportDinIso(const std::string& program, const std::string& targetPathFile, uint8_t options) {
  const std::string work = core::WorkFolder + core::kPathWorkFile2, flat = core::WorkFolder + core::kPathWorkFile3;
  core::DeleteFileIfPresent(work);
  const TGcodeResult r = ReadGcodeFile(program, work, options);
  if (!r.opened) {
    core::ShowErrorText(kTextReadError);
    return false;
  }
  if (r.error == 1) core::ShowErrorText(kTextBadData);
  if (r.error == 2) core::ShowErrorText(kTextWriteError);
  if (r.error == 4) drawing::ShowRefusedValues(r.refusedPoints);
  if (r.error == 5) ShowRefusedLine({&kTextNoCircle, 1}, r);
  if (r.error == 6) ShowRefusedLine(kTextUnreadable, r);
  // A refused K question ends the import without taking anything over.
  if ((r.error != 0 && r.error != 3) || r.refused) return false;
  ShowMixedConventions(r);
  drawing::ShowSkippedWords(r.skippedWords);
  if (r.cutShort) {
    // Only what came before the cut line is whole.
    drawing::ShowCutShort(r.cutLine, r.wholeWritten);
    platform::FileStream cut;
    const bool kept = cut.Open(work, platform::OpenMode::ReadWrite) == 0 &&
                      cut.Truncate(int64_t(r.wholeRecords) * int64_t(sizeof(TPathRecord))) == 0;
    if (!kept || !r.wholeWritten) return false;
  } else if (!r.written) {
    // Nothing drawn: the target keeps what it holds, and the message says so.
    core::ShowWarning(core::LanguageText(kTextNothing1, -core::kTextColumns) + "\r\n" +
                      core::LanguageText(kTextLayerKept, -core::kTextColumns));
    return false;
  }
  const bool threeD = (options & kGcode3D) != 0;
  if (r.highestZ > 0.01f) drawing::AskShiftVectorFileZ(work, int16_t(drawing::ActiveLayer), -r.highestZ);
  bool ok = threeD || CleanUp2D(work);
  if (ok) {
    drawing::FlattenVectorFileCurves(work, flat, drawing::CurrentLayerColor(), threeD ? drawing::kFlattenAs3D : 0);
    const bool keep = threeD && (options & kGcodeKeepObjects) != 0;
    // The target is appended to; a target not there yet is made.
    const uint8_t create = core::FileNameExists(targetPathFile) ? 0 : core::kCopyCreate;
    ok = core::CopyVectorFile(flat, targetPathFile, uint8_t(create | (keep ? 0 : core::kCopyNoObjects)),
                              drawing::CurrentLayerColor());
  }
  core::DeleteFileIfPresent(flat);
  drawing::CountLayerRecords();
  drawing::ZoomToExtents(targetPathFile, kDrawingMode);
  return ok;
}

bool AskGcodeOptions(uint8_t& options) {
  uint8_t block[kBlock0Size] = {};
  core::ReadParamBlock(0, block, kBlock0Size);
  const uint8_t stored = block[kOptionsByte];
  ui::TFormFields f;
  const auto label = [](int16_t n) { return core::LanguageText(n, -core::kTextColumns); };
  const auto padded = [&](int16_t n) {
    std::string s = label(n);
    s.resize(8, ' ');
    return s;
  };
  f[0].label = label(kTextCentre);
  f[0].type = 'A';
  f[0].width = 8;
  f[0].minimum = 1;
  f[0].maximum = 3;
  f[0].list = ui::NewDropDownList();
  f[0].list->entries[0].Set(padded(kTextAutomatic));
  f[0].list->entries[1].Set(padded(kTextRelative));
  f[0].list->entries[2].Set(padded(kTextAbsolute));
  const int convention = stored & kGcodeConventionMask;
  f[0].value = float(convention == 0 ? kGcodeAbsolute : convention);
  // The yes/no fields as wide as their words ("Nein", padded to 5), so
  // that no value spills over the form's frame.
  const auto yesNo = [&](ui::TFormField& field, int16_t text, bool on) { ui::SetYesNoField(field, label(text), on); };
  yesNo(f[1], kText3D, (stored & kGcode3D) != 0);
  yesNo(f[2], kTextKeepObjects, (stored & kGcodeKeepObjects) != 0);
  yesNo(f[3], kTextMillimetres, (stored & kGcodeInch) == 0);
  ui::RunInputForm(label(kTextTitle), f, 4);
  const int chosen = std::clamp(int(std::lround(f[0].value)), 1, 3);
  options = uint8_t(chosen | (f[1].value != 0 ? kGcode3D : 0) | (f[2].value != 0 ? kGcodeKeepObjects : 0) |
                    (f[3].value != 0 ? 0 : kGcodeInch));
  block[kOptionsByte] = options;
  core::WriteParamBlock(0, block, kBlock0Size);
  return f[ui::kFormRecords - 1].decimals != kFormEscape;
}

void ImportDinIsoFile(const std::string& targetPathFile) {
  const std::string name = ChooseExchangeFile("", kNcFileKind, false);
  if (name.empty()) return;
  uint8_t options = 0;
  if (!AskGcodeOptions(options)) return;
  core::HideCrosshair();
  ImportDinIso(name, targetPathFile, options);
}

}  // namespace exchange
