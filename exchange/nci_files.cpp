/*
 * Reads and writes NCI tool-path text, where every entry is a code line followed by a parameter
 * line. On import, TextLines splits the file and TNciReader::Run pairs each code with the line
 * after it. Entry then either updates the reader's tool state or turns moves and arcs into path
 * records through Emit. In 3D, Emit opens a layer object with a tool header at the first point
 * after a tool change, and CloseObject completes that header. ConvertNciToPath saves the records
 * only when no point was refused, and ReadNciIntoLayer appends them to the layer. On export,
 * WriteNciProgram feeds the arc-fitted records in order to TNciWriter, which tracks tool position,
 * retract state and feed, and builds the whole text before one write.
 */
#include "exchange/nci_files.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string_view>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/nc_settings.hpp"
#include "core/param_store.hpp"
#include "core/path_files.hpp"
#include "core/string_helpers.hpp"
#include "core/tool_record.hpp"
#include "core/work_file_names.hpp"
#include "drawing/curves.hpp"
#include "drawing/import_limits.hpp"
#include "drawing/layers.hpp"
#include "drawing/lg1_objects.hpp"
#include "drawing/vector_arrays.hpp"
#include "exchange/arc_output.hpp"
#include "exchange/file_choice.hpp"
#include "exchange/number_runs.hpp"
#include "platform/files.hpp"
#include "ui/info_lines.hpp"
#include "ui/input_forms.hpp"
#include "ui/path_drawing.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace exchange {

namespace {

using core::TPathRecord;
constexpr double kPi = std::numbers::pi;
constexpr uint8_t kLine = 10, kMove = 11, kPoint3D = 12, kRapid3D = 27;
// Passed to FitExportArcs so arcs come back as centre records, which Record stores until the end
// record that follows.
constexpr int32_t kCentreArcs = 1;
constexpr uint8_t kArcCentre = 19, kZFeed = 155, kFeeds = 156, kToolEnd = 157;
// Caps on each read line, on the tool name gathered from up to three entries, and on an unknown
// code shown on the info line.
constexpr size_t kLineChars = 255, kToolNameChars = 40, kCodeShown = 10;
constexpr int16_t kInfoBackground = 261, kInfoText = 12, kInfoError = 13;
constexpr int16_t kTextUnreadable = 28;
// The reader's notes on the info line.
constexpr int16_t kTextCutterOffset = 6012, kTextTrackNotAtTip = 6013, kTextToolPlane = 6014, kTextUnknownFunction = 6011;
constexpr int16_t kTextFormTitle = 1301, kTextFirst = 220, kTextSecond = 221, kTextThird = 227;
constexpr int kNcSettingsBlock = 14;
constexpr uint8_t kAnyFileKind = 0, kFormEscape = 3;
// WriteNciProgram polls for Esc only once per this many records, not on every record.
constexpr size_t kEscCheckRecords = 5000;
constexpr const char* kWorkFile = core::kPathWorkFile2;
constexpr int16_t kCopyPen = 13;

// The lines of a text file: CR LF or LF ends a line, each is cut to 255
// characters as the reader's line buffer holds.
std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    size_t stop = end;
    // A CR just before the LF is dropped. A final LF yields no empty last line, because the loop
    // stops once pos reaches the size: "a\r\nb\n" gives "a" and "b".
    if (stop > pos && text[stop - 1] == '\r') --stop;
    lines.emplace_back(text, pos, std::min(stop - pos, kLineChars));
    pos = end + 1;
  }
  return lines;
}

std::string Said(int16_t text) { return core::LanguageText(text, -39); }

// Writes both info lines and also keeps the message for the caller. An empty first line stores
// only the second; otherwise both are joined by a newline.
void Inform(std::vector<std::string>& messages, const std::string& line0, const std::string& line1, int16_t colour) {
  ui::WriteInfoLine(0, line0, kInfoBackground, kInfoText);
  ui::WriteInfoLine(1, line1, kInfoBackground, colour);
  messages.push_back(line0.empty() ? line1 : line0 + "\n" + line1);
}

// The angle of a point about the centre as the format's arcs measure it.
double NciAngle(double px, double py, double cx, double cy, double r) {
  const double f = (px - cx) / r;
  double a = std::fabs(f) < 1 ? kPi / 2 - std::atan(f / std::sqrt(1 - f * f)) : (f > 0 ? 0 : kPi);
  if (py < cy) a = 2 * kPi - a;
  return a;
}

// Holds the state of one import: the last move or arc end, the tool values gathered from tool
// entries, and in 3D the object open for the current tool with its header and bounding box. Run is
// called once, and records and refused are read after it.
class TNciReader {
 public:
  TNciReader(TNciMode mode, std::vector<std::string>& messages) : threeD_(mode == TNciMode::ThreeD), msgs_(messages) {
    core::InitBoundingBox2D(box_);
  }
  void Run(const std::vector<std::string>& lines);
  std::vector<TPathRecord> records;
  drawing::TRefusedValues refused;  // points beyond the drawing's limit: the file is refused

 private:
  bool Values(std::string& line, float* v, int n);
  void Entry(const std::string& code, std::string params);
  void Move(bool rapid, std::string& params);
  void Arc(bool clockwise, std::string& params);
  void Emit(TPathRecord r);
  void CloseObject();
  void BadRead() {
    Inform(msgs_, "", Said(kTextUnreadable), kInfoError);
    ui::BeepBySetting(0);
  }

  bool threeD_;
  std::vector<std::string>& msgs_;
  // Kind 0 until the first move, which lets Move write that first rapid; every arc starts from
  // this point.
  TPathRecord last_{0, 0, 0, 0};
  // Kept across entries: a tool entry with a short parameter line leaves the values it does not
  // reach as they were.
  float toolNumber_ = 0, speed_ = 0, feed_ = 0, toolType_ = 0, tipWidth_ = 0, diameter12_ = 0, corner_ = 0, cone_ = 0;
  std::string toolName_;
  // newObject_ is set by a tool change and used up by the next emitted point. objectOpen_ tells
  // CloseObject that a header still waits for its counts and box.
  bool newObject_ = false, objectOpen_ = false;
  // Index in records where the open object's header begins; CloseObject overwrites its first four
  // records there.
  size_t objectStart_ = 0;
  drawing::TObjectHeader header_{};
  core::TBox2D box_{};
  drawing::TCurvePoints arc_{};
};

void TNciReader::Run(const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view code = lines[i];
    // Leading blanks, control characters and anything above 'z' are stripped from the code. A line
    // left empty is skipped and does not take the next line as parameters.
    while (!code.empty() && (static_cast<unsigned char>(code.front()) < 33 || static_cast<unsigned char>(code.front()) > 122))
      code.remove_prefix(1);
    if (code.empty()) continue;
    // Every handler reads its parameter line; an unknown code shows it.
    const std::string params = i + 1 < lines.size() ? lines[i + 1] : std::string();
    // The parameter line is consumed even when the file ends after the code, in which case the
    // handler gets an empty string.
    ++i;
    Entry(std::string(code), params);
  }
  // The last tool's object is only closed here, after the whole file has been read.
  CloseObject();
}

// Reads up to n values; stops at the first that does not parse (the rest keep
// what they held). Numbers may carry an exponent; one beyond a float's range
// is held at the float's largest, where the drawing's limit refuses it.
bool TNciReader::Values(std::string& line, float* v, int n) {
  constexpr double kFloatMax = std::numeric_limits<float>::max();
  for (int k = 0; k < n; ++k) {
    double x = 0;
    // TakeFrontNumber removes each number and its separator from line, so successive calls walk
    // the parameter line left to right.
    if (TakeFrontNumber(line, x, true) != TNumberRun::Read) return false;
    // A value beyond float range, such as 1e300, is held at the float's largest so that the limit
    // check refuses it rather than it becoming infinity.
    v[k] = float(std::clamp(x, -kFloatMax, kFloatMax));
  }
  return true;
}

void TNciReader::Entry(const std::string& code, std::string params) {
  // Slots that no entry presets and the parameter line does not reach stay 0.
  float v[18] = {};
  // Codes 0 and 1 are moves, with 0 being the rapid; 2 and 3 are arcs, with 2 being clockwise.
  if (code == "0" || code == "1") return Move(code == "0", params);
  if (code == "2" || code == "3") return Arc(code == "2", params);
  // Slots 3, 7 and 8 carry the tool number, spindle speed and feed. Setting newObject_ makes the
  // next emitted point open a new object, which happens only in 3D.
  if (code == "1001" || code == "1002") {
    v[3] = toolNumber_, v[7] = speed_, v[8] = feed_;  // values not read keep their former meaning
    Values(params, v, 18);
    toolNumber_ = v[3], speed_ = v[7], feed_ = v[8];
    newObject_ = true;
    return;
  }
  // These entries are read and their values discarded.
  if (code == "1003") return void(Values(params, v, 3));
  if (code == "1011" || code == "1012") return void(Values(params, v, 10));
  if (code == "1013") {
    // The defaults are preset so that a line that stops early triggers none of the notes below.
    // Slot 1 is a full width that is halved into tipWidth_.
    v[1] = tipWidth_ * 2, v[2] = corner_, v[3] = 1, v[4] = 1;
    Values(params, v, 9);
    if (v[0] != 0) Inform(msgs_, "", Said(kTextCutterOffset), kInfoText), ui::AlertBeep();
    tipWidth_ = v[1] / 2, corner_ = v[2];
    if (v[3] != 1) Inform(msgs_, "", Said(kTextTrackNotAtTip), kInfoText), ui::AlertBeep();
    if (v[4] != 1) Inform(msgs_, "", Said(kTextToolPlane), kInfoText), ui::AlertBeep();
    return;
  }
  // Presetting 8 means a missing version number gives no warning; any other value warns.
  if (code == "1050") {
    v[0] = 8;
    Values(params, v, 1);
    if (v[0] != 8) Inform(msgs_, "", "Mastercam <> Ver.8!", kInfoText), ui::AlertBeep();
    return;
  }
  if (code == "20001") return void(toolName_ = params.substr(0, kToolNameChars));
  // The name is joined from up to three entries and cut to 40 characters after each one.
  if (code == "20002" || code == "20003") return void(toolName_ = (toolName_ + params).substr(0, kToolNameChars));
  if (code == "20004") {
    v[0] = toolNumber_, v[1] = toolType_, v[4] = diameter12_ * 2, v[5] = corner_, v[7] = cone_;
    Values(params, v, 8);
    toolNumber_ = v[0], toolType_ = v[1];
    // Diameter, corner and cone are taken only for tool type 12; other types keep the former
    // values.
    if (toolType_ == 12) diameter12_ = v[4] / 2, corner_ = v[5], cone_ = v[7];
    return;
  }
  if (code == "20006") {
    if (toolType_ != 12) return;
    v[5] = tipWidth_ * 2;
    Values(params, v, 6);
    tipWidth_ = v[5] / 2;
    return;
  }
  // Known codes that carry nothing the import uses.
  for (const char* skipped : {"1000", "1014", "1016", "1017", "1020", "1025", "20007"})
    if (code == skipped) return;
  // The unknown code, cut to 10 characters, is shown with its whole parameter line.
  Inform(msgs_, code.substr(0, kCodeShown) + " : " + params, Said(kTextUnknownFunction), kInfoText);
  ui::AlertBeep();
}

void TNciReader::Move(bool rapid, std::string& params) {
  float v[5];
  // A parameter line with fewer than five numbers drops the move with a note, and last_ stays
  // where it was.
  if (!Values(params, v, 5)) return BadRead();
  // The file's Z is negated into the record's depth.
  const float x = v[1], y = v[2], depth = -v[3];
  TPathRecord r{};
  // In 3D both kinds of move keep their depth. In 2D a rapid becomes a move at depth 0 and a feed
  // becomes a line at its depth.
  if (threeD_) r = {rapid ? kRapid3D : kPoint3D, x, y, depth};
  else r = rapid ? TPathRecord{kMove, x, y, 0} : TPathRecord{kLine, x, y, depth};
  // The first rapid is written even at the origin: the lines after it are
  // not to start from wherever the layer ended.
  const float lx = last_.x, ly = last_.y;
  // In 2D a move to the same XY, which is a pure Z move, writes no record; in 3D every move is
  // written.
  if (threeD_ || x != lx || y != ly || (rapid && last_.kind == 0)) Emit(r);
  // last_ follows the file even when the record was not emitted, so the next arc starts from the
  // true position.
  last_ = r;
}

void TNciReader::Arc(bool clockwise, std::string& params) {
  float v[8];
  if (!Values(params, v, 8)) return BadRead();
  // Slots 2 to 5 hold the end and centre; slot 6 is the Z, negated like the moves.
  const double x = v[2], y = v[3], cx = v[4], cy = v[5];
  const float z = -v[6];
  const uint8_t kind = threeD_ ? kPoint3D : kLine;
  // An end or centre beyond the limit refuses the file: no arc is traced to it.
  if (!refused.Check(x, y, z) || !refused.Check(cx, cy)) return;
  // The radius is measured to the end point, and the start angle at last_ is computed with that
  // same radius.
  const double r = std::hypot(x - cx, y - cy);
  // An arc without radius has no angles: the cut goes straight to its end.
  if (r > 0 && std::isfinite(r)) {
    const double a0 = NciAngle(last_.x, last_.y, cx, cy, r), a1 = NciAngle(x, y, cx, cy, r);
    // The sweep is first pushed a full turn in the arc's direction and then folded back. Example:
    // counter-clockwise from 0 to pi/2 gives 5pi/2, folded to pi/2; clockwise gives -3pi/2 and
    // stays. Equal start and end angles keep ±2pi, a full circle.
    double sweep = clockwise ? a1 - a0 - 2 * kPi : a1 - a0 + 2 * kPi;
    while (sweep > 2 * kPi) sweep -= 2 * kPi;
    while (sweep < -2 * kPi) sweep += 2 * kPi;
    int32_t count = 0;
    drawing::FlattenArcDouble(arc_, count, last_.x, last_.y, z, r, r, a0, sweep);
    // The last flattened point is skipped, because the end is emitted below with the file's own
    // coordinates.
    for (int32_t k = 0; k + 1 < count; ++k) {
      TPathRecord p = arc_[size_t(k)];
      p.kind = kind;
      Emit(p);
    }
  }
  last_ = {kind, float(x), float(y), z};
  Emit(last_);
}

void TNciReader::Emit(TPathRecord r) {
  // A point beyond the limit is counted in refused and not recorded, and ConvertNciToPath then
  // writes nothing.
  if (!refused.Check(r.x, r.y, r.z)) return;
  // Only in 3D: the first point after a tool change closes the former object and opens one for the
  // tool. The header goes in without its last record, which CloseObject appends after the object's
  // points.
  if (threeD_ && newObject_) {
    CloseObject();
    newObject_ = false;
    core::TToolRecord tool{};
    core::InitToolRecord(tool, core::ToolLayerColor(0));
    tool.Name.Set(toolName_);
    tool.EngravingDepth = 0, tool.RetractHeight = 1.0f;
    tool.TipWidth = tipWidth_, tool.ConeAngle = cone_, tool.CornerRadius = corner_;
    tool.CuttingRadius = toolType_ == 12 ? diameter12_ : tipWidth_;
    tool.FeedXY = tool.FeedZ = feed_;
    tool.SpindleSpeed = speed_;
    // Rounded and held within int16 range, for example 3.6 becomes 4; a non-finite number becomes
    // tool 0.
    const float number = std::isfinite(toolNumber_) ? std::clamp(std::nearbyint(toolNumber_), -32768.0f, 32767.0f) : 0;
    tool.ToolNumber = int16_t(number);
    tool.ColorNumber = ui::LayerColor(tool.ToolNumber);
    drawing::BuildObjectHeader(tool.ToolNumber, tool, header_, 0.0f);
    objectStart_ = records.size();
    records.insert(records.end(), header_.begin(), header_.end() - 1);
    objectOpen_ = true;
  }
  records.push_back(r);
  const uint8_t k = r.kind;
  // Only these kinds widen the box that CloseObject writes into the header.
  if (k == 10 || k == 11 || k == 12 || k == 17 || k == 18 || k == 27) {
    const float x = r.x, y = r.y;
    box_.min.x = std::min(+box_.min.x, x), box_.min.y = std::min(+box_.min.y, y);
    box_.max.x = std::max(+box_.max.x, x), box_.max.y = std::max(+box_.max.y, y);
  }
}

void TNciReader::CloseObject() {
  if (!objectOpen_) return;
  const size_t end = records.size();
  // The header gets its record span, running from objectStart_ to the current size, and the box of
  // the points emitted since it opened.
  drawing::CompleteObjectHeader(box_, header_, int32_t(end), int32_t(objectStart_));
  // The first four completed header records replace the placeholders inserted when the object
  // opened.
  std::copy(header_.begin(), header_.begin() + 4, records.begin() + ptrdiff_t(objectStart_));
  records.push_back(header_[drawing::kObjectHeaderRecords - 1]);
  objectOpen_ = false;
  // The box is reset so the next tool's object measures only its own points.
  core::InitBoundingBox2D(box_);
}

// ---- Export ----------------------------------------------------------------------

class TNciWriter {
 public:
  // Turns path records into NCI entries appended to text: Header first, then Record for each
  // record in file order, then End. It tracks where the tool stands (last_), the next contour's
  // start, the tool and feeds in force, and an arc centre waiting for its end record.
  explicit TNciWriter(const TNciReturnPosition& ret) : ret_(ret) {}
  void Header();
  void Record(TPathRecord r);
  void End() { Entry("1003", Num(ret_.a) + " " + Num(ret_.b) + " " + Num(ret_.c)); }
  std::string text;

 private:
  static std::string Num(float x) { return FormatNciNumber(x); }
  static std::string Int(float x) { return FormatNciInteger(x); }
  // Each entry is two CR LF lines: the code, then its parameters.
  void Entry(const std::string& code, const std::string& params) { text += code + "\r\n" + params + "\r\n"; }
  void StartContour(float target);
  void Rapid(const TPathRecord& p);
  void Linear(const TPathRecord& p, float feed);
  std::string FeedValue(float feed);
  void ArcTo(const TPathRecord& e);

  TNciReturnPosition ret_;
  TPathRecord last_{kMove, 0, 0, 0}, start_{kMove, 0, 0, 0}, centre_{};
  // tool_ is the tool written last and newTool_ the one named by the latest tool-end record. When
  // they differ, the next rapid writes a tool change.
  int32_t tool_ = 0, newTool_ = 0;
  float speed_ = 1000.0f, newSpeed_ = 1000.0f, lastFeed_ = 0, zFeed_ = 1.0f, xyFeed_ = 1.0f, depth_ = 0, retract_ = 0;
  bool firstTool_ = true, contourStart_ = true, arcPending_ = false;
};

void TNciWriter::Header() {
  std::string zeros;
  for (int k = 0; k < 10; ++k) {
    if (k > 0) zeros += ' ';
    zeros += Num(0);
  }
  Entry("1011", zeros);
  Entry("1012", "0 0 1 0 0 0 0 0 0 0");
  Entry("1013", "0 " + Num(10) + " " + Num(0) + " 1 0 0 0 0 2 C:\\");
}

// Rounds to the three decimals that FormatNciNumber prints, so a repeated point is recognised by
// its printed value. For example, 1.2344 becomes 1.234.
float Round3(float v) { return float(std::nearbyint(double(v) * 1000) / 1000); }

void TNciWriter::Record(TPathRecord r) {
  switch (r.kind) {
    case kArcCentre:
      // The centre waits here; the next line or 3D point is the arc's end.
      centre_ = r, arcPending_ = true;
      return;
    case kLine:
      if (arcPending_) {
        StartContour(depth_), ArcTo(r), arcPending_ = false;
        return;
      }
      // A contour starts before its first line is compared with where the
      // tool stands: a line ending where the contour before ended is cut.
      r.x = Round3(r.x), r.y = Round3(r.y);
      StartContour(depth_);
      if (r.x == last_.x && r.y == last_.y && last_.z == depth_) return;
      // A 2D line takes the cut depth from the latest feeds record, not its own Z.
      r.z = depth_;
      Linear(r, xyFeed_);
      return;
    case kPoint3D: {
      if (arcPending_) {
        // In 3D the contour starts at retract height with no plunge, because the target equals
        // start_.z; the points' own Z values then descend.
        StartContour(start_.z), ArcTo(r), arcPending_ = false;
        return;
      }
      r.x = Round3(r.x), r.y = Round3(r.y);
      StartContour(start_.z);
      const bool sameXY = r.x == last_.x && r.y == last_.y;
      if (sameXY && r.z == last_.z) return;
      // A point at the same XY is a pure Z move and uses the Z feed.
      Linear(r, sameXY ? zFeed_ : xyFeed_);
      return;
    }
    case kMove:
      // The contour's start is placed at retract height, and contourStart_ makes the next drawing
      // record lift, rapid and plunge there.
      start_ = r, start_.z = -retract_, contourStart_ = true;
      return;
    case kZFeed:
      // A negative Z feed is ignored and the former one stays.
      if (r.z >= 0) zFeed_ = r.z;
      return;
    case kFeeds:
      // Feeds record layout: XY feed in x, cut depth in y, retract height in z.
      xyFeed_ = r.x, depth_ = r.y, retract_ = r.z;
      return;
    case kToolEnd: {
      newSpeed_ = r.x;
      const float z = r.z;
      // The next tool number is rounded and held within ±1e9; a non-finite value becomes tool 0.
      newTool_ = std::isfinite(z) ? int32_t(std::clamp(std::nearbyint(z), -1e9f, 1e9f)) : 0;
      return;
    }
    default: return;
  }
}

void TNciWriter::StartContour(float target) {
  if (!contourStart_) return;
  // The tool first lifts to retract height at its current XY, unless it is already there.
  if (-retract_ != last_.z) {
    last_.z = -retract_;
    Rapid(last_);
  }
  start_.z = -retract_;
  Rapid(start_);
  // Record Z grows downward and the output negates it. Example: retract 5 and depth 2 give a rapid
  // at Z 5, then a Z-feed plunge to Z -2.
  if (target > start_.z) {
    start_.z = target;
    Linear(start_, zFeed_);
  }
  contourStart_ = false;
}

void TNciWriter::Rapid(const TPathRecord& p) {
  const std::string rapid = "0 " + Num(p.x) + " " + Num(p.y) + " " + Num(-p.z) + " " + Num(-2);
  // No tool change pending: a plain rapid.
  if (newTool_ == tool_) {
    Entry("0", rapid);
  } else {
    // For the first tool, only the 1001 code and the tool line are written. For later tools, the
    // rapid comes first and then 1002.
    if (firstTool_) {
      text += "1001\r\n";
      firstTool_ = false;
    } else {
      Entry("0", rapid);
      text += "1002\r\n";
    }
    tool_ = newTool_, speed_ = newSpeed_;
    const std::string t = Int(float(tool_));
    // The tool line repeats the tool number three times and carries the spindle speed, the XY feed
    // and the return position.
    text += "0 1 1 " + t + " " + t + " " + t + " 0 " + Int(speed_) + " " + Num(xyFeed_) + " 0 " + Num(0) + " " +
            Num(0) + " " + Num(0) + " " + Num(ret_.a) + " " + Num(ret_.b) + " " + Num(ret_.c) + " 0 " + Num(1) +
            "\r\n";
  }
  last_ = p;
}

std::string TNciWriter::FeedValue(float feed) {
  // An unchanged feed is written as -1. lastFeed_ starts at 0, so a zero feed also prints -1 at
  // first.
  if (feed == lastFeed_) return Num(-1);
  lastFeed_ = feed;
  // The feed is scaled by 1000: 0.5 prints "500.".
  return Num(feed * 1000);
}

void TNciWriter::Linear(const TPathRecord& p, float feed) {
  Entry("1", "0 " + Num(p.x) + " " + Num(p.y) + " " + Num(-p.z) + " " + FeedValue(feed));
  last_ = p;
}

void TNciWriter::ArcTo(const TPathRecord& e) {
  const std::string feed = FeedValue(xyFeed_);
  const float cz = centre_.z;
  // The centre record's Z chooses between codes 3 and 2. The arc stays at the current depth, so
  // only XY moves on.
  Entry(cz != 0 ? "3" : "2", "0 0 " + Num(e.x) + " " + Num(e.y) + " " + Num(centre_.x) + " " + Num(centre_.y) + " " +
                                 Num(-last_.z) + " " + feed);
  last_.x = e.x, last_.y = e.y;
}

}  // namespace

TNciImportResult ConvertNciToPath(const std::string& nciFile, const std::string& vectorFile, TNciMode mode) {
  TNciImportResult result;
  std::string text;
  // An unreadable file returns with opened false and no messages.
  if (platform::ReadWholeFile(nciFile, text) != 0) return result;
  result.opened = true;
  TNciReader reader(mode, result.messages);
  reader.Run(TextLines(text));
  result.records = int32_t(reader.records.size());
  result.refused = reader.refused;
  // Kinds 10 to 18, apart from the move kind 11, count as drawing.
  result.draws = std::any_of(reader.records.begin(), reader.records.end(),
                             [](const TPathRecord& r) { return r.kind >= 10 && r.kind <= 18 && r.kind != 11; });
  // A refused file is left unwritten, with opened still true, so the caller can tell it apart from
  // an unreadable one.
  if (result.refused.Any()) return result;
  // A failed save is reported as not opened, so the caller does not append the work file.
  if (!drawing::SavePathRecords(vectorFile, reader.records)) result.opened = false;
  ui::RefreshInfoArea();
  return result;
}

namespace {
// The work file appended to the layer and drawn in the layer's colour.
bool AppendWorkFile(const std::string& work, const std::string& layerFile) {
  // The layer file is created first when missing, so a new layer can receive the copy.
  core::CreateFileIfMissing(layerFile);
  if (!core::CopyVectorFile(work, layerFile, 0, 0)) return false;
  ui::DrawVectorFile(work, kCopyPen, drawing::CurrentLayerColor(), 0);
  return true;
}
}  // namespace

bool AppendImportedRecords(std::vector<TPathRecord>& records, const std::string& layerFile) {
  const std::string work = drawing::WorkFilePath(kWorkFile);
  return drawing::SavePathRecords(work, records) && AppendWorkFile(work, layerFile);
}

bool ReadNciIntoLayer(const std::string& nciFile, const std::string& layerFile, TNciMode mode) {
  const std::string work = drawing::WorkFilePath(kWorkFile);
  // Converts into the shared work file, which AppendWorkFile then copies into the layer.
  const TNciImportResult converted = ConvertNciToPath(nciFile, work, mode);
  if (!converted.opened) {
    // Whatever the work file holds from an earlier command is not ours to append.
    core::ShowErrorText(kTextUnreadable);
    return false;
  }
  if (converted.refused.Any()) {
    drawing::ShowRefusedValues(converted.refused);
    return false;
  }
  if (!converted.draws) {
    drawing::ShowNothingTaken();
    return false;
  }
  return AppendWorkFile(work, layerFile);
}

void ImportNciFile(const std::string& layerFile, TNciMode mode) {
  const std::string name = ChooseExchangeFile(".NCI", kAnyFileKind, false);
  if (name.empty()) return;
  ReadNciIntoLayer(name, layerFile, mode);
  // Runs after every read attempt, even a failed one, once a file was chosen.
  drawing::UpdateCurrentLayerCount();
}

std::string FormatNciNumber(float x) {
  char buf[64];
  // Nine wide with three decimals; wider output is cut to 10 characters below, and the
  // trailing-zero strip only runs when all three decimals survived.
  std::snprintf(buf, sizeof buf, "%9.3f", double(x));
  std::string s(buf);
  if (s.size() > 10) s.resize(10);
  const size_t point = s.find('.');
  // Example: 12.5 prints "   12.500", is stripped to "   12.5" and trimmed to "12.5". 12 loses its
  // zeros and its point, then gets the point back as "12.".
  if (point != std::string::npos && s.size() == point + 4) {
    for (int k = 0; k < 3 && s.back() == '0'; ++k) s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
  if (s.find('.') == std::string::npos) s += '.';
  return s;
}

std::string FormatNciInteger(float x) {
  // Rounded to the nearest whole number and held within ±1e14; a non-finite value prints 0.
  const double v = std::isfinite(x) ? std::clamp(std::nearbyint(double(x)), -1e14, 1e14) : 0;
  return std::to_string(int64_t(v));
}

bool WriteNciProgram(const std::string& pathFile, const std::string& nciFile, const TNciReturnPosition& ret) {
  std::vector<TPathRecord> records;
  // The format's arcs are centre and end: the fitting writes centre records.
  const std::string source = FitExportArcs(pathFile, drawing::WorkFilePath(core::kPathWorkFile2), false, kCentreArcs);
  if (!drawing::LoadPathRecords(source, records)) return false;
  TNciWriter writer(ret);
  writer.Header();
  for (size_t i = 0; i < records.size(); ++i) {
    // A cancel ends the body; the end entry still closes the program.
    if (i > 0 && i % kEscCheckRecords == 0 && ui::CheckEscCancel()) break;
    writer.Record(records[i]);
  }
  writer.End();
  if (!core::WriteWholeFile(nciFile, writer.text)) {
    ShowExportWriteError();
    return false;
  }
  return true;
}

void ExportNciFile(const std::string& pathFile) {
  // A path file without records offers no dialog at all.
  if (drawing::PathFileRecords(pathFile) < 1) return;
  const std::string name = ChooseExchangeFile(".NCI", kAnyFileKind, true);
  if (name.empty()) return;
  core::TNcSettings settings{};
  core::ReadParamBlock(kNcSettingsBlock, &settings, int(sizeof settings));
  // The form starts from the end X, end Y and safe Z kept in the NC settings.
  TNciReturnPosition ret{settings.EndX, settings.EndY, settings.SafeZ};
  float unused = 0;
  uint8_t exitCode = 0;
  ui::RunFourValueForm(core::LanguageText(kTextFormTitle, -39), core::LanguageText(kTextFirst, -39), ret.a,
                       core::LanguageText(kTextSecond, -39), ret.b, core::LanguageText(kTextThird, -39), ret.c, "",
                       unused, 3, exitCode);
  // Esc leaves both the settings and the target file untouched.
  if (exitCode == kFormEscape) return;
  settings.EndX = ret.a, settings.EndY = ret.b, settings.SafeZ = ret.c;
  // The entered values are stored before writing, so the next export offers them again.
  core::WriteParamBlock(kNcSettingsBlock, &settings, int(sizeof settings));
  WriteNciProgram(pathFile, name, ret);
}

}  // namespace exchange
