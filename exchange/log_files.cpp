/*
 * Converts Nill & Ritz LOG text into path records and back. The import splits the file into lines
 * and lets TLogReader read the header block up to "}" for scale, offset and a mirrored Y. Every
 * later line then goes to Body, which turns each keyword into points, collected curve points or
 * flattened arcs, and gathers tool settings. The first point after a tool change opens a new
 * object header, and Finish closes the last object before the records are appended to the layer
 * file. The export loads a path file's records, lets TLogWriter turn each kind into LOG lines
 * grouped in OBJ blocks, and writes the whole text at once.
 */
#include "exchange/log_files.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/tool_record.hpp"
#include "core/work_area.hpp"
#include "core/work_file_names.hpp"
#include "drawing/curves.hpp"
#include "drawing/import_limits.hpp"
#include "drawing/layers.hpp"
#include "drawing/lg1_objects.hpp"
#include "drawing/plane_geometry.hpp"
#include "drawing/vector_arrays.hpp"
#include "drawing/vector_files.hpp"
#include "drawing/view_zoom.hpp"
#include "exchange/arc_output.hpp"
#include "exchange/file_choice.hpp"
#include "exchange/mcr_files.hpp"
#include "exchange/nci_files.hpp"
#include "exchange/number_runs.hpp"
#include "platform/files.hpp"
#include "ui/info_lines.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace exchange {

namespace {

using core::TPathRecord;
constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180;
constexpr uint8_t kLine = 10, kMove = 11, kPoint3D = 12, kArc = 13, kObjectEnd = 9, kPen = 128;
constexpr uint8_t kAnyFileKind = 0, kDrawingMode = 2;
constexpr int16_t kInfoBackground = 261, kInfoText = 12;
constexpr int16_t kTextUnknownFunction = 6011;
// Lines are cut at 255 characters, and Esc is polled once every 1000 body lines.
constexpr size_t kLineChars = 255, kEscCheckLines = 1000;
constexpr float kHeaderValue = 80.0f;
constexpr int kMaxCurve = 7;

// Word characters run from '!' to '}' but exclude '=', so "SCALE=1000" splits into "SCALE" and
// "1000", while tabs and spaces separate words.
bool IsWordChar(char c) { return c >= '!' && c <= '}' && c != '='; }

// The keyword of a line, removed with the character after it.
std::string NextWord(std::string& line) {
  size_t pos = 0;
  while (pos < line.size() && !IsWordChar(line[pos])) ++pos;
  size_t end = pos;
  while (end < line.size() && IsWordChar(line[end])) ++end;
  std::string word = line.substr(pos, end - pos);
  // Erasing end + 1 also drops the separator after the word: "GE\t5\t6" returns "GE" and leaves
  // "5\t6". The min keeps the erase inside the string when the word ends the line.
  line.erase(0, std::min(line.size(), end + 1));
  return word;
}

float Number(std::string& line) {
  // The value starts at 0 and keeps whatever ReadFrontNumber leaves in it; the number read is
  // removed from the line.
  float v = 0;
  ReadFrontNumber(line, v);
  return v;
}

// Builds the records of one LOG import. cur_ is the base for relative, polar and arc keywords.
// tool_ collects tool settings, and toolChanged_ makes the next emitted point open a new object,
// whose last header record waits in header_ until Finish or the next header.
class TLogReader {
 public:
  explicit TLogReader(TLogImportResult& result) : result_(result) {
    // The tool starts with the current layer colour and the name "Nill&Ritz"; tool keywords change
    // the other fields later.
    core::InitToolRecord(tool_, drawing::CurrentLayerColor());
    tool_.Name.Set("Nill&Ritz");
  }
  // false: the header took the whole file.
  bool Header(const std::vector<std::string>& lines, size_t& i);
  void Body(const std::string& text);
  void Finish() {
    // This appends the header record that Emit held back, ending the open object. pendingEnd_
    // keeps it from being added twice, or when no object was ever opened.
    if (pendingEnd_) records.push_back(header_[drawing::kObjectHeaderRecords - 1]);
    pendingEnd_ = false;
  }
  std::vector<TPathRecord> records;

 private:
  void Report(const std::string& word, const std::string& rest);
  void Point(const TPathRecord& p);
  void Emit(uint8_t kind, float x, float y, float z);
  void EmitArc(float r, double start, double sweep);
  void FinishCurve();

  TLogImportResult& result_;
  // Points are offset first and then scaled, while Z is only offset.
  float scaleX_ = 1, scaleY_ = 1, offX_ = 0, offY_ = 0, offZ_ = 0;
  TPathRecord cur_{0, 0, 0, 0};
  // While curveCounter_ is below 0, no curve is being collected. Otherwise it is the slot of
  // curve_ that the next point fills, counting down to 0.
  int curveCounter_ = -1, curveLength_ = 0;
  TPathRecord curve_[kMaxCurve + 1]{};
  core::TToolRecord tool_{};
  bool toolChanged_ = false, pendingEnd_ = false;
  drawing::TObjectHeader header_{};
  drawing::TCurvePoints arc_{};
};

void TLogReader::Report(const std::string& word, const std::string& rest) {
  const std::string line = word + " " + rest;
  ui::WriteInfoLine(0, line, kInfoBackground, kInfoText);
  ui::WriteInfoLine(1, core::LanguageText(kTextUnknownFunction, -39), kInfoBackground, kInfoText);
  ui::BeepBySetting(0);
  result_.reported.push_back(line);
}

// Reads from line i up to a line whose word is "}", and leaves i on the line after it. Unknown
// header words are passed over without a report.
bool TLogReader::Header(const std::vector<std::string>& lines, size_t& i) {
  for (; i < lines.size(); ++i) {
    std::string line = lines[i];
    const std::string word = NextWord(line);
    if (word == "}") {
      ++i;
      return true;
    }
    if (word == "SCALE") {
      const std::string rest = line;
      const float n = Number(line);
      // A scale of 0 has no meaning: the former one stays.
      if (n == 0 || !std::isfinite(1000 / n)) {
        Report(word, rest);
        continue;
      }
      // SCALE=1000 gives scale 1 and SCALE=500 gives 2. scaleY_ keeps its sign, so an earlier INFO
      // MGCAD still mirrors Y: with -1 already set, SCALE=500 gives -2.
      scaleX_ = 1000 / n;
      scaleY_ = std::copysign(std::fabs(1000 / n), scaleY_);
    } else if (word == "OFFSET") {
      offX_ = Number(line), offY_ = Number(line), offZ_ = Number(line);
    } else if (word == "INFO") {
      // Each INFO MGCAD line flips the Y sign, so two of them cancel out.
      if (NextWord(line) == "MGCAD") scaleY_ = -scaleY_;
    }
  }
  return false;
}

void TLogReader::Emit(uint8_t kind, float x, float y, float z) {
  // On the first point after a tool change, the previous object is closed. A header is then built
  // from tool_ and written without its last record, which later ends the object. Points that come
  // before any tool keyword are written without a header.
  if (toolChanged_) {
    Finish();
    drawing::BuildObjectHeader(tool_.ToolNumber, tool_, header_, kHeaderValue);
    records.insert(records.end(), header_.begin(), header_.end() - 1);
    pendingEnd_ = true;
    toolChanged_ = false;
  }
  // Example: OFFSET=5,0,0 with SCALE=500 turns x 1 into (1 + 5) * 2 = 12.
  records.push_back(PathPoint(kind, (double(x) + offX_) * scaleX_, (double(y) + offY_) * scaleY_, double(z) + offZ_));
}

void TLogReader::Point(const TPathRecord& p) {
  cur_ = p;
  // Outside a curve the point goes straight out. Inside one, cur_ still moves to each collected
  // point, so relative and polar keywords build on the collected points.
  if (curveCounter_ < 0) return Emit(p.kind, p.x, p.y, p.z);
  curve_[curveCounter_--] = p;
  if (curveCounter_ < 0) FinishCurve();
}

// After EB n the curve holds n + 1 points. curve_[n] is where EB stood, and the following points
// fill curve_[n-1] down to curve_[0]. The inner points become control points, and one segment runs
// from curve_[n] to curve_[0]. For EB 3, the control points are curve_[2] and curve_[1].
void TLogReader::FinishCurve() {
  drawing::TCurveState state;
  drawing::InitBSpline(state, 3, int16_t(core::CurveResolution));
  for (int k = curveLength_ - 1; k >= 1; --k) drawing::AddCurveControlPoint(state, curve_[k]);
  drawing::EvaluateCurveSegment(state, curve_[curveLength_], curve_[0]);
  for (int16_t k = 0; k < state.outputCount; ++k) {
    const TPathRecord p = state.output[size_t(k)];
    // The evaluated points are emitted directly rather than through Point, and cur_ ends on the
    // last of them.
    Emit(p.kind, p.x, p.y, p.z);
    cur_ = p;
  }
}

void TLogReader::EmitArc(float r, double start, double sweep) {
  uint16_t count = 0;
  // The arc starts at cur_ with equal radii. Each flattened point becomes cur_, so the next
  // keyword continues from the arc's end.
  drawing::FlattenArc(arc_, count, cur_.x, cur_.y, cur_.z, r, r, float(start), float(sweep));
  for (uint16_t k = 0; k < count; ++k) {
    const TPathRecord p = arc_[k];
    Emit(p.kind, p.x, p.y, p.z);
    cur_ = p;
  }
}

void TLogReader::Body(const std::string& text) {
  std::string line = text;
  const std::string word = NextWord(line);
  const std::string rest = line;
  const auto is = [&word](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (word == n) return true;
    return false;
  };
  const auto limit = [](float v, float lo, float hi) { return std::clamp(v, lo, hi); };
  // Object lines such as ">\tOBJ=0" and ENDOBJ are skipped because tool changes open objects here.
  if (word.empty() || is({">", "ENDOBJ"})) return;  // an empty line says nothing
  if (is({"GE", "GEU", "GEO"})) {
    const float x = Number(line), y = Number(line);
    // The O form gives a move; the other two give a line point. All of them lie at Z 0.
    return Point({word == "GEO" ? kMove : kLine, x, y, 0});
  }
  if (is({"GR", "GRU", "GRO"})) {
    const float dx = Number(line), dy = Number(line);
    // Relative: GR 5 0 after a point at (10, 2) gives (15, 2).
    return Point({word == "GRO" ? kMove : kLine, cur_.x + dx, cur_.y + dy, 0});
  }
  if (is({"GW", "GWU", "GWO"})) {
    // Polar: a radius, then an angle in degrees from cur_. GW 10 90 after (0, 0) gives about (0,
    // 10).
    const float r = Number(line), a = float(Number(line) * kDegree);
    return Point({word == "GWO" ? kMove : kLine, cur_.x + r * std::cos(a), cur_.y + r * std::sin(a), 0});
  }
  if (is({"GD", "GDU", "GDO"})) {
    const float x = Number(line), y = Number(line), z = Number(line);
    return Point({word == "GDO" ? kMove : kPoint3D, x, y, z});
  }
  if (word == "EB") {
    const float n = Number(line);
    // Only 8 curve points are held: another count is refused and the points
    // that follow stay plain points.
    if (!(n >= 0 && n <= kMaxCurve) || n != std::floor(n)) return Report(word, rest);
    // EB 3 sets both the counter and the length to 3. Passing cur_ through Point files it as the
    // start in curve_[3], which leaves 3 points to collect.
    curveLength_ = curveCounter_ = int(n);
    return Point(cur_);
  }
  if (is({"KW", "KWP", "KWU", "KWN"})) {
    const float r = Number(line), d = Number(line), s = Number(line);
    // Tangent arcs take a radius, a direction and a sweep in degrees. KWN starts at direction + 90
    // with a negative sweep; the others start at direction - 90 with a positive one.
    // TLogWriter::ArcLine writes the inverse, so KWP 10 90 90 reads back as start 0 and sweep +90.
    if (word == "KWN") return EmitArc(r, (d + 90) * kDegree, -s * kDegree);
    return EmitArc(r, (d - 90) * kDegree, s * kDegree);
  }
  if (is({"KE", "KEP", "KEN"})) {
    const float cx = Number(line), cy = Number(line), ex = Number(line), ey = Number(line);
    const float r = std::hypot(ex - cx, ey - cy);
    // The negated test also catches a NaN radius. The point bypasses Point, so an open curve does
    // not collect it.
    if (!(r >= 0.001f)) return Emit(kLine, cur_.x, cur_.y, cur_.z);  // the arc shrinks to its start
    float a0 = 0, a1 = 0;
    drawing::AngleOnCircle(a0, cur_.x, cur_.y, cx, r, cy);
    drawing::AngleOnCircle(a1, ex, ey, cx, r, cy);
    // KEN adds 2π and the other forms subtract it, then the loops bring the sweep into [-2π, 2π].
    // With a0 0 and a1 π/2, KEN gives 2.5π and then 0.5π, while KEP keeps -1.5π. Equal angles give
    // a full turn: +2π for KEN, -2π for the others.
    double sweep = word == "KEN" ? a1 - a0 + 2 * kPi : a1 - a0 - 2 * kPi;
    while (sweep > 2 * kPi) sweep -= 2 * kPi;
    while (sweep < -2 * kPi) sweep += 2 * kPi;
    return EmitArc(r, a0, sweep);
  }
  if (is({"KV", "KVP", "KVN"})) {
    const float r = Number(line), cx = Number(line), cy = Number(line);
    // The current point jumps to the circle's point at angle 0 without a record of its own, and
    // the full turn starts there.
    cur_.x = cx + r, cur_.y = cy;
    return EmitArc(r, 0, 6.2831855f);
  }
  if (word == "DF") {
    // DF does not mark a tool change, so the new colour first appears in the header of the next
    // object.
    tool_.ColorNumber = ui::LayerColor(int16_t(std::nearbyint(limit(Number(line), 0, 50))));
    return;
  }
  // MAF, MAS and MVS start a new object. MP, MV and MVZ only alter tool_ for the next header.
  if (word == "MAF") return void((tool_.EngravingDepth = limit(Number(line), 0, 1000), toolChanged_ = true));
  if (word == "MAS") return void((tool_.RetractHeight = limit(Number(line), 0, 1000), toolChanged_ = true));
  if (word == "MP") return void(tool_.EngravingDepth = 0.001f);
  // Feeds are multiplied by 0.06 and held to 0..20, so MV 100 gives 6 and MV 500 gives 20. The
  // export divides by 0.06 again.
  if (word == "MV") return void(tool_.FeedXY = limit(Number(line) * 0.06f, 0, 20));
  if (word == "MVZ") return void(tool_.FeedZ = limit(Number(line) * 0.06f, 0, 20));
  if (word == "MVS") return void((tool_.SpindleSpeed = limit(Number(line), 0, 100000), toolChanged_ = true));
  // The first number is the tool number, rounded and held to 0..999. WD's cone angle is clamped
  // and then halved, so WD 3 0.2 90 gives tool 3, tip 0.2 and cone 45.
  if (word == "WZ" || word == "WV" || word == "WD") {
    tool_.ToolNumber = int16_t(std::nearbyint(limit(Number(line), 0, 999)));
    if (word == "WV") {
      tool_.FeedXY = limit(Number(line) * 0.06f, 0, 20);
      tool_.FeedZ = limit(Number(line) * 0.06f, 0, 20);
      tool_.SpindleSpeed = limit(Number(line), 0, 100000);
    } else if (word == "WD") {
      tool_.TipWidth = limit(Number(line), 0, 100);
      tool_.ConeAngle = limit(Number(line), 0, 179) / 2;
    }
    toolChanged_ = true;
    return;
  }
  // Any other word is shown, beeped and listed in result_.reported, and its line adds nothing.
  Report(word, rest);
}

// Splits at LF and drops a CR just before it. A trailing LF adds no empty line, while a last line
// without LF is kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    size_t stop = end;
    if (stop > pos && text[stop - 1] == '\r') --stop;
    lines.emplace_back(text, pos, std::min(stop - pos, kLineChars));
    pos = end + 1;
  }
  return lines;
}

// ---- Export ----------------------------------------------------------------------

std::string Num(double v) { return McrNumber(v); }

// Collects the LOG text of an export. last_ is the last geometry written and is used to skip
// repeats; records other than points reset its kind. Open and Close keep at most one OBJ block
// open, and objects are numbered from 0. tip_ and cone_ carry kind-150 values to the WD line.
class TLogWriter {
 public:
  void Header(const core::TBox3D& size);
  void Record(const TPathRecord& r);
  void Close() {
    if (open_) Line("ENDOBJ"), ++object_, open_ = false;
  }
  std::string text;

 private:
  void Line(const std::string& l) { text += l + "\r\n"; }
  void Open() {
    if (!open_) Line(">\tOBJ=" + std::to_string(object_)), open_ = true;
  }
  void ArcLine(const TPathRecord& r);
  TPathRecord last_{0, 0, 0, 0};
  int16_t object_ = 0;
  bool open_ = false;
  float tip_ = 0, cone_ = 0;
};

void TLogWriter::Header(const core::TBox3D& size) {
  const float x0 = size.min.x, y0 = size.min.y, x1 = size.max.x, y1 = size.max.y;
  for (const char* l : {">\tKOPF", "{", "Copyright Nill & Ritz", "NR-LOGO", "V=3.0", "INFO=TRUV"}) Line(l);
  // The SIZE line lists the minimum x and y, the maximum x and y, and then the width. SCALE=1000
  // and a zero OFFSET make the import read the values back unchanged.
  Line("SIZE=" + Num(x0) + "\t" + Num(y0) + "\t" + Num(x1) + "\t" + Num(y1) + "\t" + Num(double(x1) - x0));
  Line("SCALE=1000");
  Line("OFFSET=0,0,0");
  Line("}");
}

void TLogWriter::ArcLine(const TPathRecord& r) {
  // An arc record holds the radius in x, the start angle in y and the sweep in z. The direction is
  // the start ± 90°, wrapped to 0..360. For example, start 0 with sweep -90° writes KWN r 270 90,
  // which the import reads back as start 360° and sweep -90°.
  const double radius = r.x, sweep = r.z;
  double a0 = r.y;
  while (a0 < 0) a0 += 2 * kPi;
  double d = 0;
  if (sweep > 0) {
    d = a0 + kPi / 2;
    while (d > 2 * kPi) d -= 2 * kPi;
  } else {
    d = a0 - kPi / 2;
    while (d < 0) d += 2 * kPi;
  }
  Line(std::string(sweep > 0 ? "KWP" : "KWN") + "\t" + Num(radius) + "\t" + Num(d / kDegree) + "\t" +
       Num(std::fabs(sweep) / kDegree));
  float x = 0, y = 0;
  // The end is stored as a line point, so a line record that follows at the arc's end is skipped
  // as a repeat.
  drawing::ArcEndPoint(x, y, last_.x, last_.y, float(radius), float(a0), float(sweep));
  last_ = {kLine, x, y, 0};
}

void TLogWriter::Record(const TPathRecord& r) {
  const float x = r.x, y = r.y, z = r.z;
  const float lx = last_.x, ly = last_.y, lz = last_.z;
  switch (r.kind) {
    case kObjectEnd:
    case kPen: Close(), last_.kind = 0; return;
    case kLine:
      // Consecutive line points within 0.001 in x and y are written once.
      if (last_.kind == kLine && std::fabs(x - lx) <= 0.001f && std::fabs(y - ly) <= 0.001f) return;
      Line("GE\t" + Num(x) + "\t" + Num(y)), last_ = r;
      return;
    case kMove: Open(), Line("GEO\t" + Num(x) + "\t" + Num(y)), last_ = r; return;
    case kPoint3D:
      if (last_.kind == kPoint3D && std::fabs(x - lx) <= 0.001f && std::fabs(y - ly) <= 0.001f &&
          std::fabs(z - lz) <= 0.001f)
        return;
      Line("GD\t" + Num(x) + "\t" + Num(y) + "\t" + Num(z)), last_ = r;
      return;
    case kArc: ArcLine(r); return;
    case 132: last_.kind = 0; return;
    // Opens a block and keeps y and z for the later WD line.
    case 150: Open(), tip_ = y, cone_ = z, last_.kind = 0; return;
    case 151: {
      int32_t rgb = 0;
      // z carries an RGB value in its bits; the bits are copied out and turned into a colour
      // number for DF.
      std::memcpy(&rgb, &z, sizeof rgb);
      Line("DF\t" + std::to_string(ui::ColorNumberOfRgb(rgb))), last_.kind = 0;
      return;
    }
    case 155: Line("MVZ\t" + Num(z / 0.06)), last_.kind = 0; return;
    case 156:
      Line("MV\t" + Num(x / 0.06)), Line("MAF\t" + Num(y)), Line("MAS\t" + Num(z)), last_.kind = 0;
      return;
    case 157:
      // WD writes z first, which the import reads as the tool number. Then come the kept tip width
      // and the cone, doubled back to a full angle.
      Line("MVS\t" + Num(x)), Line("WD\t" + Num(z) + "\t" + Num(tip_) + "\t" + Num(double(cone_) * 2));
      last_.kind = 0;
      return;
    default: return;
  }
}

}  // namespace

// An unreadable file returns with opened false, and a file without "}" returns opened with no
// records. After an Esc cancel, Finish still closes the object and the lines read so far are
// appended.
TLogImportResult ConvertLogToLayer(const std::string& logFile, const std::string& layerFile) {
  TLogImportResult result;
  std::string text;
  if (platform::ReadWholeFile(logFile, text) != 0) return result;
  result.opened = true;
  const std::vector<std::string> lines = Lines(text);
  TLogReader reader(result);
  size_t i = 0;
  if (!reader.Header(lines, i)) return result;
  for (; i < lines.size(); ++i) {
    if (i % kEscCheckLines == 0 && ui::CheckEscCancel()) break;
    reader.Body(lines[i]);
  }
  reader.Finish();
  result.records = int32_t(reader.records.size());
  // A failed append reports 0 records.
  if (!reader.records.empty() && !AppendImportedRecords(reader.records, layerFile)) result.records = 0;
  return result;
}

void ImportLogFile(const std::string& layerFile) {
  const std::string name = ChooseExchangeFile(".LOG", kAnyFileKind, false);
  if (name.empty()) return;
  const int32_t before = drawing::PathFileRecords(layerFile);
  if (ConvertLogToLayer(name, layerFile).opened && drawing::PathFileRecords(layerFile) == before)
    drawing::ShowNothingTaken();
  // Counts and view are refreshed whatever the outcome.
  drawing::CountLayerRecords();
  drawing::ZoomToExtents(layerFile, kDrawingMode);
}

bool WriteLogFile(const std::string& sourceFile, const std::string& logFile, const core::TBox3D& size) {
  std::vector<TPathRecord> records;
  // Nothing is written when the source cannot be loaded. The text is built in memory and written
  // in one call.
  if (!drawing::LoadPathRecords(sourceFile, records)) return false;
  TLogWriter writer;
  writer.Header(size);
  for (const TPathRecord& r : records) writer.Record(r);
  writer.Close();
  if (!core::WriteWholeFile(logFile, writer.text)) {
    ShowExportWriteError();
    return false;
  }
  return true;
}

void ExportLogFile(const std::string& pathFile) {
  const std::string name = ChooseExchangeFile(".LOG", kAnyFileKind, true);
  if (name.empty()) return;
  core::TBox3D size{};
  drawing::VectorFileExtents(pathFile, true, size);
  // Extents come from the path file itself. The records come from the file name that FitExportArcs
  // returns, made with work file 2 as its target.
  WriteLogFile(FitExportArcs(pathFile, drawing::WorkFilePath(core::kPathWorkFile2), false), name, size);
}

}  // namespace exchange
