/*
 * Writes a path file as a program text and reads such a program back into the drawing layers.
 * Export reads the whole path that FitExportArcs returns and rounds its coordinates to
 * thousandths. SorWriter then turns each record into lines: a 3D form with D3A depth lines, or a
 * 2D form with M, D, PIK and OB lines, all built in memory and written in one piece. Import runs
 * ImportSorProgram into the second path work file with the Esc check hooked in, refuses points
 * beyond the drawing's limit, splits the result into layers at each pen record and turns reader
 * error codes into message texts.
 */
#include "exchange/sor_exchange.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string_view>
#include <vector>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "core/work_file_names.hpp"
#include "drawing/import_limits.hpp"
#include "drawing/layers.hpp"
#include "drawing/record_pages.hpp"
#include "drawing/vector_files.hpp"
#include "drawing/view_zoom.hpp"
#include "exchange/arc_output.hpp"
#include "exchange/file_choice.hpp"
#include "exchange/sor_program.hpp"
#include "ui/info_lines.hpp"
#include "ui/input_forms.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_transform.hpp"

namespace exchange {

namespace {

using core::TPathRecord;
constexpr double kRadToDeg = 180.0 / std::numbers::pi;
constexpr uint8_t kLine = 10, kMove = 11, kPoint3D = 12, kArc = 13, kPen = 128;
constexpr uint8_t kToolDepths = 156, kToolNumber = 157;
constexpr int kSettingsBlock = 21, kSettingsBytes = 560, kDepthSignOffset = 4;
constexpr int16_t kTextReadError = 28, kTextDepthSign = 99, kTextNotEvaluated = 284;
constexpr int16_t kTextTitle = 555, kTextArcs = 556, kTextTooLong = 5530;
constexpr uint8_t kAnyFileKind = 0, kSorFileKind = 20, kFormCancelled = 3, kDrawingMode = 2;
constexpr int16_t kInfoBackground = 261, kInfoText = 274;
constexpr double kLargestRadius = 9999.999;

// Drops the trailing zeros of "x.ddd" and the point with them.
std::string TrimDecimals(std::string s) {
  // The leading blanks come from the %9.3f field. Zeros are stripped only when a point is present,
  // so "1200" stays whole, "12.500" becomes "12.5" and "3.000" becomes "3".
  s.erase(0, s.find_first_not_of(' '));
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  // A small negative value such as -0.0004 prints as "-0.000", trims to "-0" and is written as
  // "0".
  if (s == "-0") s = "0";
  return s;
}

// Rounds to the nearest thousandth in double; e.g. 1.23449 gives 1.234. The writer's distance
// tests then compare the values that are printed.
float Round3(float v) { return float(std::nearbyint(double(v) * 1000.0) / 1000.0); }

// Reads page after page, and a page shorter than kPageRecords is the last. A file whose record
// count is an exact multiple of the page size ends with one more read that returns 0 records. Any
// failed read gives false.
bool ReadWholePath(const std::string& pathFile, std::vector<TPathRecord>& records) {
  drawing::TChannel in;
  if (!in.Open(pathFile, core::kChannelPath)) return false;
  std::vector<TPathRecord> page(core::kPageRecords);
  for (;;) {
    uint16_t n = 0;
    if (!in.Read(page.data(), uint16_t(page.size()), n)) return false;
    records.insert(records.end(), page.begin(), page.begin() + n);
    if (n < page.size()) return true;
  }
}

// The distance in x and y only; z is ignored, so two points at different depths over the same spot
// are 0 apart.
double XyDistance(const TPathRecord& a, const TPathRecord& b) {
  return std::hypot(double(a.x) - double(b.x), double(a.y) - double(b.y));
}

// Turns path records into program lines one at a time. last_ holds the last written position and
// its kind, which decides whether a move or depth line must come first. noLift_ is true before the
// first move and after a tool change, when no lift is due. tool_ starts at 0 and every tool number
// is at least 1, so the first tool record always writes WZ.
class SorWriter {
 public:
  SorWriter(int16_t sign, bool threeD) : sign_(sign), threeD_(threeD) {}
  bool Write(std::vector<TPathRecord>& path, bool arcs, std::string& out);

 private:
  void Line(std::string_view word, std::initializer_list<double> values);
  void ToolChange(double number);
  void Record3D(const TPathRecord& r);
  void Record2D(const std::vector<TPathRecord>& path, size_t i);
  void ArcRecord(const TPathRecord& r);

  int16_t sign_;
  bool threeD_;
  std::string* out_ = nullptr;
  TPathRecord last_{kMove, 0, 0, 0};
  bool noLift_ = true;
  double depth_ = 0;
  int32_t tool_ = 0;
};

// Each value goes through FormatSorNumber, after one blank, and the line ends with CR LF; e.g.
// ("D", {12.5, 3}) gives "D 12.5 3".
void SorWriter::Line(std::string_view word, std::initializer_list<double> values) {
  std::string& out = *out_;
  out += word;
  for (double v : values) out += ' ' + FormatSorNumber(v);
  out += "\r\n";
}

void SorWriter::ToolChange(double number) {
  // A non-finite number gives 0, and other numbers are rounded and clamped to the int16 range.
  // Anything below 1 becomes tool 1, and a repeat of the current tool writes nothing.
  const double n = std::isfinite(number) ? std::clamp(std::nearbyint(number), -32768.0, 32767.0) : 0;
  const int32_t tool = std::max(int32_t(n), int32_t(1));
  if (tool == tool_) return;
  tool_ = tool;
  *out_ += "WZ " + std::to_string(tool) + "\r\n";
}

// An arc from L: the written start angle and sweep in degrees, and L moved
// to its end (kind 13 in any case).
void SorWriter::ArcRecord(const TPathRecord& r) {
  // x holds the radius, y the start angle and z the sweep, both angles in radians. A radius above
  // kLargestRadius is written as kLargestRadius.
  const double radius = std::min(double(r.x), kLargestRadius), a0 = r.y, sweep = r.z;
  // A sweep of at most half a thousandth of a radian rounds to 0 and writes no line, but last_
  // still takes the arc kind.
  if (std::nearbyint(sweep * 1000.0) != 0) {
    std::string& out = *out_;
    out += "OB " + FormatSorAngle(a0 * kRadToDeg) + ' ' + FormatSorNumber(sweep * kRadToDeg) + ' ' +
           FormatSorNumber(radius) + "\r\n";
    // The centre lies one radius back from the current point along the start angle, and the end
    // point is taken from the centre at start plus sweep. E.g. at (10,0) with radius 10, start 0
    // and sweep pi/2, the centre is (0,0) and the end (0,10).
    const double cx = last_.x - radius * std::cos(a0), cy = last_.y - radius * std::sin(a0);
    last_.x = PathCoordinate(cx + radius * std::cos(a0 + sweep));
    last_.y = PathCoordinate(cy + radius * std::sin(a0 + sweep));
  }
  last_.kind = kArc;
}

// Depths are written from the surface, as the program's own reader takes
// them: "D3A" carries the depth times the sign, "D" stays at the depth of
// the point before it, and a lift returns to the surface (0), from where the
// machine's moves leave at its own height.
void SorWriter::Record3D(const TPathRecord& r) {
  const double s = sign_;
  switch (r.kind) {
    case kMove:
      // Every move except the first one after a start or a tool change first lifts to the surface
      // at the last point.
      if (!noLift_) Line("D3A", {last_.x, last_.y, 0});
      noLift_ = false;
      Line("M", {r.x, r.y});
      last_ = r;
      break;
    case kLine:
      // A line straight after a move or a 3D point first lowers to the tool depth of record 156;
      // depth_ is 0 until such a record is seen. A line shorter than 0.002 in xy writes no D but
      // still becomes last_.
      if (last_.kind == kMove || last_.kind == kPoint3D) Line("D3A", {last_.x, last_.y, depth_ * s});
      if (XyDistance(r, last_) >= 0.002) Line("D", {r.x, r.y});
      last_ = r;
      break;
    case kPoint3D:
      // A 3D point after a move, or at a new depth, writes D3A with its own z. At the same depth
      // it is a D line, skipped below 0.002.
      if (last_.kind == kMove || last_.z != r.z) {
        Line("D3A", {r.x, r.y, double(r.z) * s});
      } else if (XyDistance(r, last_) >= 0.002) {
        Line("D", {r.x, r.y});
      }
      last_ = r;
      break;
    case kArc:
      // Only an arc after a move lowers first; after a line or a 3D point the tool is already
      // down.
      if (last_.kind == kMove) Line("D3A", {last_.x, last_.y, depth_ * s});
      ArcRecord(r);
      break;
    case kToolDepths:
      depth_ = r.y;
      break;
    case kToolNumber:
      // A tool change lifts first, then sets noLift_ so the next move does not lift again.
      if (!noLift_) Line("D3A", {last_.x, last_.y, 0});
      ToolChange(r.z);
      noLift_ = true;
      break;
    default:
      break;
  }
}

// The 2D form needs the index to look at the following record.
void SorWriter::Record2D(const std::vector<TPathRecord>& path, size_t i) {
  const TPathRecord& r = path[i];
  switch (r.kind) {
    case kMove:
      // A move only records the position; its M line is written when something is drawn from it,
      // so a run of moves collapses into the last one.
      last_ = r;
      break;
    case kLine:
    case kPoint3D:
      if (last_.kind == kMove) {
        if (XyDistance(r, last_) < 0.001) {
          // A contour of one point is a plunge; a zero-length first line of
          // a longer contour is dropped and the move waits on.
          const uint8_t next = i + 1 < path.size() ? path[i + 1].kind : 0;
          if (next != kLine && next != kPoint3D && next != kArc) {
            Line("PIK", {r.x, r.y});
            last_ = r;
          }
        } else {
          // A first segment of real length writes the waiting move, then the line.
          Line("M", {last_.x, last_.y});
          Line("D", {r.x, r.y});
          last_ = r;
        }
      } else if (XyDistance(r, last_) >= 0.002) {
        Line("D", {r.x, r.y});
        last_ = r;
      }
      break;
    case kArc:
      // In 2D an arc whose sweep rounds to zero is skipped entirely, and any move before it keeps
      // waiting.
      if (std::nearbyint(double(r.z) * 1000.0) == 0) break;
      if (last_.kind == kMove) Line("M", {last_.x, last_.y});
      ArcRecord(r);
      break;
    case kPen:
      // Pen records become tool numbers (pen 0 is tool 1) only with a non-zero depth sign; with
      // sign 0 the 2D program has no WZ lines.
      if (sign_ != 0) ToolChange(double(r.x) + 1);
      break;
    default:
      break;
  }
}

// Rounds coordinates in place; for arcs only the radius is rounded, since y and z are angles. Then
// every record is written. With arcs on, an RE line follows the header and an RA line comes before
// END.
bool SorWriter::Write(std::vector<TPathRecord>& path, bool arcs, std::string& out) {
  out_ = &out;
  out += "PR MAIN\r\n";
  if (arcs) out += "RE\r\n";
  for (TPathRecord& r : path) {
    if (r.kind == kLine || r.kind == kMove || r.kind == kPoint3D) {
      r.x = Round3(r.x);
      r.y = Round3(r.y);
    } else if (r.kind == kArc) {
      r.x = Round3(r.x);
    }
  }
  for (size_t i = 0; i < path.size(); ++i) {
    if (threeD_) {
      Record3D(path[i]);
    } else {
      Record2D(path, i);
    }
    // Every kPageRecords records the user may cancel with Esc. A cancel returns false, and
    // WriteSorProgram then writes no file.
    if ((i + 1) % core::kPageRecords == 0 && ui::CheckEscCancel()) return false;
  }
  // A 3D program that is still lowered after its last line or point ends with a lift to the
  // surface.
  if (threeD_ && !noLift_ && (last_.kind == kLine || last_.kind == kPoint3D)) Line("D3A", {last_.x, last_.y, 0});
  if (arcs) out += "RA\r\n";
  out += "END\r\n";
  return true;
}

// Reads the whole settings block into the caller's buffer, which ExportSorProgram later writes
// back, and takes the int16 at the depth-sign offset. A stored value outside -1 to 1 is clamped;
// e.g. 5 reads as 1.
int16_t ReadDepthSign(std::vector<uint8_t>& block) {
  core::ReadParamBlock(kSettingsBlock, block.data(), kSettingsBytes);
  int16_t sign = 0;
  std::memcpy(&sign, block.data() + kDepthSignOffset, sizeof sign);
  return std::clamp<int16_t>(sign, -1, 1);
}

// Row 0 (the heading) goes to grid row 2, and the info rows follow below it.
void ShowSorInfo(const std::string& info) {
  const std::vector<std::string> rows = SorInfoRows(info);
  for (size_t row = 0; row < rows.size(); ++row)
    ui::GridText(1, int16_t(2 + row), rows[row], kInfoBackground, kInfoText, false);
}

// The reader's messages, in the session's language: text numbers by error
// code (a number that is missing or not one is the same fault to the user);
// 0 for the codes said otherwise or not at all.
int16_t SorErrorText(int16_t error) {
  switch (error) {
    case kSorOpenSubprogram: return 6015;
    case kSorTableFull: return 6016;
    case kSorNoMain: return 6017;
    case kSorWriteFailed: return 8;
    case kSorMissingNumber:
    case kSorBadNumber: return 4250;
    case kSorCornerFailed: return 6018;
    default: return 0;
  }
}

}  // namespace

// Non-finite values become 0 and huge values are clamped, so the text fits the buffer. E.g.
// 12345678.9 prints as "12345678.900", is cut to "12345678.9" and stays that way after trimming.
std::string FormatSorNumber(double value) {
  if (!std::isfinite(value)) value = 0;
  char text[64];
  std::snprintf(text, sizeof text, "%9.3f", std::clamp(value, -1.0e15, 1.0e15));
  std::string s(text);
  if (s.size() > 10) s.resize(10);
  return TrimDecimals(s);
}

// Only the exact text "360" is replaced; 359.9996 also formats as "360" and so becomes "0".
std::string FormatSorAngle(double degrees) {
  std::string s = FormatSorNumber(degrees);
  return s == "360" ? "0" : s;
}

// An empty info still gives the heading row. Info beyond four rows of 64 characters (256 in all)
// is not shown.
std::vector<std::string> SorInfoRows(const std::string& info) {
  std::vector<std::string> rows{core::LanguageText(kTextNotEvaluated, -39)};
  for (size_t row = 0; row < 4 && row * 64 < info.size(); ++row) rows.push_back(info.substr(row * 64, 64));
  return rows;
}

// A file that cannot be opened or read answers false, which makes ExportSorProgram offer the 2D
// form with arcs.
bool PathHasDepthOrToolData(const std::string& pathFile) {
  drawing::TChannel in;
  if (!in.Open(pathFile, core::kChannelPath)) return false;
  std::vector<TPathRecord> page(core::kPageRecords);
  for (;;) {
    uint16_t n = 0;
    if (!in.Read(page.data(), uint16_t(page.size()), n)) return false;
    for (uint16_t i = 0; i < n; ++i) {
      const TPathRecord r = page[i];
      if ((r.kind == kLine || r.kind == kPoint3D) && r.z > 0 && r.z != 1) return true;
      if (r.kind >= 150 && r.kind <= 157) return true;
    }
    if (n < page.size()) return false;
  }
}

// The program is built from the file FitExportArcs returns for the second path work file. The
// whole text is made in memory and handed to WriteWholeFile at once.
bool WriteSorProgram(const std::string& pathFile, const std::string& sorFile, bool arcs, int16_t depthSign,
                     bool withDepth) {
  const std::string source = FitExportArcs(pathFile, drawing::WorkFilePath(core::kPathWorkFile2), arcs);
  std::vector<TPathRecord> path;
  if (!ReadWholePath(source, path)) return false;
  std::string out;
  SorWriter writer(depthSign, withDepth && depthSign != 0);
  if (!writer.Write(path, arcs, out)) return false;
  return core::WriteWholeFile(sorFile, out);
}

// An empty or unreadable path file opens no file dialog.
void ExportSorProgram(const std::string& pathFile) {
  if (drawing::PathFileRecords(pathFile) <= 0) return;
  const std::string name = ChooseExchangeFile(".SOR", kAnyFileKind, true);
  if (name.empty()) return;
  std::vector<uint8_t> block(kSettingsBytes);
  const int16_t sign = ReadDepthSign(block);
  const bool withDepth = PathHasDepthOrToolData(pathFile);
  ui::TFormFields form;
  int signField = 0;
  // Without depth data, the form shows an arcs checkbox first (on by default) and the sign field
  // second. With depth data, only the sign field is shown and arcs stay off.
  if (!withDepth) {
    form[0].label = core::LanguageText(kTextArcs, 39), form[0].type = 'B', form[0].width = 5, form[0].value = 1;
    signField = 1;
  }
  ui::TFormField& f = form[size_t(signField)];
  f.label = core::LanguageText(kTextDepthSign, 39), f.type = 'I', f.width = 8;
  f.minimum = -1, f.maximum = 1, f.value = sign;
  ui::RunInputForm(core::LanguageText(kTextTitle, -39), form, uint8_t(signField + 1));
  // A cancel is read from the decimals of the form's last record; the settings block is then left
  // unwritten.
  if (form[ui::kFormRecords - 1].decimals == kFormCancelled) return;
  // The chosen sign is stored in block 21 before the export, so it is kept even when writing the
  // program fails.
  const int16_t chosen = int16_t(std::clamp(std::nearbyint(double(f.value)), -1.0, 1.0));
  std::memcpy(block.data() + kDepthSignOffset, &chosen, sizeof chosen);
  core::WriteParamBlock(kSettingsBlock, block.data(), kSettingsBytes);
  const bool arcs = !withDepth && form[0].value != 0;
  // IoErrorCode is cleared first, and a failure that leaves code 1 shows no export message.
  core::IoErrorCode = 0;
  if (!WriteSorProgram(pathFile, name, arcs, chosen, withDepth) && core::IoErrorCode != 1)
    ShowExportWriteError();
}

namespace {
// The points of the converted program beyond the drawing's limit (a program's
// scaling reaches them from small numbers; a record holds at most FLT_MAX).
drawing::TRefusedValues RefusedSorPoints(const std::string& vectorFile) {
  drawing::TRefusedValues refused;
  drawing::TChannel in;
  if (!in.Open(vectorFile, core::kChannelPath)) return refused;
  std::vector<TPathRecord> page(core::kPageRecords);
  for (uint16_t n = 0; in.Read(page.data(), uint16_t(page.size()), n) && n > 0;) {
    for (uint16_t i = 0; i < n; ++i) {
      const TPathRecord r = page[i];
      if (r.kind == kLine || r.kind == kMove || r.kind == kPoint3D) refused.Check(r.x, r.y, r.z);
    }
    if (n < page.size()) break;
  }
  return refused;
}
}  // namespace

// Only moves, lines and 3D points are copied. Each pen record closes the current layer file and
// opens the file of the pen's layer; other record kinds are dropped.
void MergeSorPathIntoLayers(const std::string& vectorFile, const std::string& layerFile, int16_t& errorCode) {
  drawing::TChannel in;
  if (!in.Open(vectorFile, core::kChannelPath)) {
    errorCode = kSorWriteFailed;
    return;
  }
  drawing::TPathAppend out;
  if (!out.Open(layerFile, drawing::CurrentLayerColor())) {
    errorCode = kSorWriteFailed;
    return;
  }
  std::vector<TPathRecord> page(core::kPageRecords);
  for (;;) {
    uint16_t n = 0;
    if (!in.Read(page.data(), uint16_t(page.size()), n)) {
      errorCode = kSorWriteFailed;
      break;
    }
    for (uint16_t i = 0; i < n && !out.failed(); ++i) {
      const TPathRecord r = page[i];
      if (r.kind == kLine || r.kind == kMove || r.kind == kPoint3D) {
        out.Put(r);
      } else if (r.kind == kPen) {
        if (!out.Close()) break;
        const int16_t layer = drawing::PenLayer(r.x);
        if (!out.Open(drawing::LayerFileName(layer), ui::LayerColor(layer))) {
          errorCode = kSorWriteFailed;
          return;
        }
      }
    }
    // Stops after a short page or a failed write. The final Close then decides whether the last
    // layer's write counts as failed.
    if (out.failed() || n < page.size()) break;
  }
  if (!out.Close()) errorCode = kSorWriteFailed;
}

// The Esc check is hooked in for the reader's run only, and the previous hook is restored right
// after it.
void ImportSorFile(const std::string& sorFile) {
  const std::string vector = drawing::WorkFilePath(core::kPathWorkFile2);
  std::string info;
  int16_t error = 0;
  core::FileErrorState = 0;
  bool (*const keptEsc)() = SorEscCheck;
  SorEscCheck = ui::CheckEscCancel;
  ImportSorProgram(sorFile, vector, info, error, 255, core::WorkFolder);
  SorEscCheck = keptEsc;
  // A program that could not be opened leaves the vector file as an earlier
  // command left it: nothing of it may reach the drawing.
  if (error == kSorOk && core::FileErrorState == 1001) {
    core::FileErrorState = 0;
    // ImportSorProgram created the line file before it failed to open the program, so the line
    // file is removed here.
    core::DeleteFileIfPresent(drawing::WorkFilePath(kSorLineFileName));
    core::ShowErrorText(kTextReadError);
    return;
  }
  // Refused points end the import before any layer is touched, and without a count or zoom.
  if (error == kSorOk) {
    const drawing::TRefusedValues refused = RefusedSorPoints(vector);
    if (refused.Any()) {
      drawing::ShowRefusedValues(refused);
      return;
    }
    MergeSorPathIntoLayers(vector, drawing::CurrentLayerFileName(), error);
  }
  // Unknown words are shown only after a merge without error.
  if (error == kSorOk && !info.empty()) ShowSorInfo(info);
  if (error == kSorTooLong) {
    core::ShowErrorText(kTextTooLong);
  } else if (error == kSorCutShort) {
    drawing::ShowCutShort(info, false);
  } else if (const int16_t message = SorErrorText(error); message != 0) {
    core::ShowErrorText(uint16_t(message));
  }
  // Layer counts and the zoom are refreshed after every run that gets past the early returns,
  // errors included.
  drawing::CountLayerRecords();
  drawing::ZoomToExtents("", kDrawingMode);
}

void ImportSorCommand() {
  // The info area is cleared only when a file was chosen, before the import writes its report
  // rows.
  const std::string name = ChooseExchangeFile("", kSorFileKind, false);
  if (name.empty()) return;
  ui::ClearInfoArea();
  ImportSorFile(name);
}

}  // namespace exchange
