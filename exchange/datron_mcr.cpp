/*
 * Writes a path file as ".MCR" milling program text. WriteDatronMcr fits arcs into a work file,
 * then the writer class appends the header, tool comments, workpiece line and body to its string,
 * in that order. The body replays each path record through the writer's state (current position,
 * pending move, feeds, speed, tool) and draws the path on screen as it goes. The text reaches the
 * target only after the body succeeds. The options dialog stores in a settings block whether tool
 * numbers are written.
 */
#include "exchange/datron_mcr.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "core/record_channels.hpp"
#include "core/tool_record.hpp"
#include "core/work_area.hpp"
#include "core/work_file_names.hpp"
#include "drawing/layers.hpp"
#include "drawing/path_tools.hpp"
#include "drawing/plane_geometry.hpp"
#include "drawing/record_pages.hpp"
#include "drawing/vector_files.hpp"
#include "exchange/arc_output.hpp"
#include "exchange/file_choice.hpp"
#include "ui/info_lines.hpp"
#include "ui/input_forms.hpp"
#include "ui/view_transform.hpp"

namespace exchange {

namespace {

// Date and time text used when no clock hook is set.
std::string ClockText() { return core::DateText() + core::TimeText(); }

using core::TPathRecord;
constexpr double kRadToDeg = 180.0 / std::numbers::pi;
constexpr uint8_t kLine = 10, kMove = 11, kPoint3D = 12, kArc = 13;
constexpr uint8_t kToolShape = 150, kZFeed = 155, kToolDepths = 156, kToolNumber = 157;
constexpr int kPortBlock = 2, kPortBytes = 818, kToolNumberByte = 50;
constexpr int16_t kTextOptions = 931, kTextToolChanger = 945;
constexpr uint8_t kAnyFileKind = 0, kFormCancelled = 3;
constexpr float kStartRetract = 15.0f;
// Caps for each output line and for the coordinate text built by Coordinates.
constexpr size_t kLineChars = 255, kCoordinateChars = 40;

std::string Num(double v) { return ui::FloatText(0, 3, float(v)); }
std::string Whole(double v) {
  // Rounded to a whole number: NaN or infinity gives 0, and large values are clamped to ±2e9
  // before the int32 cast.
  return std::to_string(int32_t(std::isfinite(v) ? std::clamp(std::nearbyint(v), -2.0e9, 2.0e9) : 0));
}

class DatronWriter {
 public:
  explicit DatronWriter(bool toolNumbers) : toolNumbers_(toolNumbers) {}
  std::string& text() { return out_; }
  void Line(std::string_view text);
  void Header();
  void ToolComments(const std::string& pathFile, float& thickness);
  void Workpiece(float thickness);
  // The body from the path file; false after a failed read or an Esc.
  bool Body(const std::string& pathFile);

 private:
  std::string Coordinates(const TPathRecord& r);
  void Travel(const TPathRecord& r) { Line("Axyz 1," + Coordinates(r) + ";"); }
  void Cut(const TPathRecord& r);
  void Approach(float depth);
  void ToolChange(double n);
  void Arc(const TPathRecord& r);
  void Record(TPathRecord r);

  bool toolNumbers_;
  std::string out_;
  TPathRecord cur_{kMove, 0, 0, 0}, start_{kMove, 0, 0, 0}, shape_{kToolShape, 0, 0, 0};
  bool pending_ = false, afterArc_ = false;
  // z in the output is measured down from retract_; these starting values hold until tool records
  // set them.
  float xyFeed_ = 1, zFeed_ = 1, speed_ = 30000, tool_ = 0, plunge_ = 0, retract_ = kStartRetract;
  // Both start true so that the first cut writes feed and speed lines.
  bool feedChanged_ = true, speedChanged_ = true;
};

void DatronWriter::Line(std::string_view text) {
  if (text.empty()) return;
  // Lines over 255 characters are cut, and a text containing "\r\n" gives two output lines.
  out_.append(text.substr(0, kLineChars));
  out_ += "\r\n";
}

void DatronWriter::Header() {
  Line("!Quorvel  " + (DatronClockText ? DatronClockText() : ClockText()) + "!");
  Line("!Bearbeitungsnullpunkt (Z=0) = Materialoberfl\xE4" "che!");
  Line(" ");
  Line("_sprache 0;");
  Line("Dimension 1;");
  Line(" ");
}

void DatronWriter::ToolComments(const std::string& pathFile, float& thickness) {
  std::vector<core::TToolRecord> tools;
  std::vector<int32_t> positions;
  {
    drawing::TChannel in;
    if (in.Open(pathFile, core::kChannelPath)) drawing::ReadToolsFromVectorFile(tools, positions, in.id());
  }
  for (core::TToolRecord& tool : tools) {
    std::string text = core::ToolDescriptionText(tool);
    // Trailing spaces are trimmed; an all-space text becomes empty because npos + 1 wraps to 0.
    text.erase(text.find_last_not_of(' ') + 1);
    Line(";!(" + text + ")!");
    const float depth = tool.EngravingDepth;
    // thickness ends as the largest of its starting value and each tool's engraving depth.
    if (depth > thickness) thickness = depth;
  }
  if (!tools.empty()) Line(" ");
}

void DatronWriter::Workpiece(float thickness) {
  const core::TBox2D box = core::WorkAreaBox;
  const double x0 = box.min.x, y0 = box.min.y, x1 = box.max.x, y1 = box.max.y;
  // Example: a box of 0..100 by 0..50 with thickness 2 gives 100, 50, 2.02 and origin 0, 0.
  Line("wdef " + Num(x1 - x0) + ", " + Num(y1 - y0) + ", " + Num(double(thickness) * 1.01) + ", " + Num(x0) +
       ", " + Num(y0) + ", 1, 0");
}

// Building the text makes the record the current position; each step is
// cut to 40 characters as the program's short strings were.
std::string DatronWriter::Coordinates(const TPathRecord& r) {
  cur_ = r;
  std::string s = Num(r.x) + ",";
  s.resize(std::min(s.size(), kCoordinateChars));
  s += Num(r.y) + ",";
  s.resize(std::min(s.size(), kCoordinateChars));
  // Example: retract 15 and r.z 0 give 15, while retract 3 and r.z 4.5 give -1.5.
  s += Num(double(retract_) - double(r.z)) + ",0,0";
  s.resize(std::min(s.size(), kCoordinateChars));
  return s;
}

// The feed and speed lines stand directly before the first cut that needs them.
void DatronWriter::Cut(const TPathRecord& r) {
  // Built first so that cur_ is updated, although the line is written after the feed and speed
  // lines.
  const std::string move = "Axyz 0," + Coordinates(r) + ";";
  if (feedChanged_) {
    const std::string f = Num(xyFeed_);
    Line("Vorschub " + f + ", " + Num(zFeed_) + ", " + f + ", " + f + ";");
    feedChanged_ = false;
  }
  if (speedChanged_) {
    // Example: a speed of 30000 is written as 30.
    Line("Drehzahl 3, " + Whole(double(speed_) / 1000.0) + ", 0, 0;");
    speedChanged_ = false;
  }
  Line(move);
}

void DatronWriter::Approach(float depth) {
  if (!pending_) return;
  // Lifts to z 0 only if not already there, then travels to the held move and plunges only when
  // depth is above 0.
  if (cur_.z != 0) {
    cur_.z = 0;
    Travel(cur_);
  }
  start_.z = 0;
  Travel(start_);
  if (depth > 0) {
    start_.z = depth;
    Cut(start_);
  }
  pending_ = false;
}

void DatronWriter::ToolChange(double n) {
  if (cur_.z != 0) {
    cur_.z = 0;
    Travel(cur_);
  }
  const double shapeY = shape_.y;
  // Without tool numbers the tool is written as 0, and Fdurch gets twice the shape record's y.
  Line("Werkzeug " + Whole(toolNumbers_ ? n : 0) + ", 0, 0, 1;\r\nFdurch " + Num(2 * shapeY) + ", 0.2, 1;");
}

void DatronWriter::Arc(const TPathRecord& r) {
  afterArc_ = true;
  // The arc record holds the radius in x, the start angle in y and the sweep in z, with angles in
  // radians.
  const float radius = r.x, a0 = r.y, sweep = r.z;
  float ex = 0, ey = 0;
  drawing::ArcEndPoint(ex, ey, cur_.x, cur_.y, radius, a0, sweep);
  cur_.x = ex, cur_.y = ey;
  ui::DrawWorldSquare(1, ex, ey);
  ui::WorldMoveTo(ex, ey);
  // Example: start 0 and sweep π/2 give 0 and 90 degrees; a negative sweep writes -360 in place of
  // 0.
  const double start = double(a0) * kRadToDeg, end = (double(a0) + double(sweep)) * kRadToDeg;
  Line("Kreis " + Num(2.0 * double(radius)) + ",0,0," + (sweep > 0 ? "0," : "-360,") + Num(start) + "," + Num(end) +
       ",0,0,2,1,0;");
}

void DatronWriter::Record(TPathRecord r) {
  switch (r.kind) {
    case kLine:
      // A line that only repeats the end of the arc just written, to within 0.001, is skipped.
      if (!(afterArc_ && std::fabs(r.x - cur_.x) < 0.001f && std::fabs(r.y - cur_.y) < 0.001f)) {
        Approach(plunge_);
        ui::WorldLineTo(r.x, r.y);
        // Lines are cut at the plunge depth, not at their own z.
        r.z = plunge_;
        Cut(r);
      }
      afterArc_ = false;
      break;
    case kMove:
      ui::WorldMoveTo(r.x, r.y);
      start_ = r;
      pending_ = true;
      afterArc_ = false;
      break;
    case kPoint3D:
      Approach(0);
      ui::WorldLineTo(r.x, r.y);
      // Adding retract here cancels it in Coordinates, so the point's z is written negated: z 2
      // gives -2.
      r.z = r.z + retract_;
      Cut(r);
      afterArc_ = false;
      break;
    case kArc:
      Approach(plunge_);
      Arc(r);
      break;
    case kToolShape:
      shape_ = r;
      break;
    case kZFeed:
      if (r.z > 0) zFeed_ = r.z;
      break;
    case kToolDepths:
      xyFeed_ = r.x;
      feedChanged_ = true;
      // Example: y 1.5 and z 3 give plunge 4.5 and retract 3, so cuts are written at z -1.5.
      plunge_ = r.y + r.z;
      retract_ = r.z;
      break;
    case kToolNumber:
      speedChanged_ = r.x != speed_;
      speed_ = r.x;
      // A change is written only for a new tool number, so tool 0 at the start never writes one.
      if (r.z != tool_) {
        tool_ = r.z;
        ToolChange(double(r.z));
      }
      break;
    default:
      break;
  }
}

bool DatronWriter::Body(const std::string& pathFile) {
  drawing::TChannel in;
  if (!in.Open(pathFile, core::kChannelPath)) return false;
  core::HideCrosshair();
  core::SetDrawMode(13, 13);
  retract_ = kStartRetract;
  // The program opens with a rapid move to 0, 0 at the starting retract height.
  Travel(cur_);
  std::vector<TPathRecord> page(core::kPageRecords);
  for (;;) {
    uint16_t n = 0;
    if (!in.Read(page.data(), uint16_t(page.size()), n)) return false;
    for (uint16_t i = 0; i < n; ++i) Record(page[i]);
    // Esc is checked after each non-empty page; cancelling returns false, and no file is written.
    if (n > 0 && ui::CheckEscCancel()) return false;
    if (n < page.size()) break;
  }
  // The end lifts to z 0, then returns to 0, 0 at the starting retract height.
  cur_.z = 0;
  Travel(cur_);
  cur_.x = cur_.y = 0;
  retract_ = kStartRetract;
  Travel(cur_);
  Line(" ; !Programmende!");
  return true;
}

}  // namespace

std::string (*DatronClockText)() = nullptr;

bool WriteDatronMcr(const std::string& pathFile, const std::string& target, bool toolNumbers) {
  core::TBox3D box{};
  drawing::ToolPathFileExtents(pathFile, box);
  // thickness starts at the path's largest z, at least 0.
  float thickness = std::max(+box.max.z, 0.0f);
  // Tool comments and the body are read from the arc-fitted copy, not from the path itself.
  const std::string source = FitExportArcs(pathFile, drawing::WorkFilePath(core::kPathWorkFile2), false);
  DatronWriter writer(toolNumbers);
  writer.Header();
  writer.ToolComments(source, thickness);
  writer.Workpiece(thickness);
  if (!writer.Body(source)) return false;
  return core::WriteWholeFile(target, writer.text());
}

bool DatronExportOptionsDialog(bool& toolNumbers) {
  std::vector<uint8_t> block(kPortBytes);
  core::ReadParamBlock(kPortBlock, block.data(), kPortBytes);
  ui::TFormFields form;
  form[0].label = core::LanguageText(kTextToolChanger, 29), form[0].type = 'B', form[0].width = 5;
  // Byte 50 of block 2 holds 'J' for tool numbers; any other value reads as off.
  form[0].minimum = 0, form[0].maximum = 1, form[0].value = block[kToolNumberByte] == 'J' ? 1 : 0;
  ui::RunInputForm(core::LanguageText(kTextOptions, -39), form, 1);
  // On cancel the stored choice is returned, but the caller does not export.
  if (form[ui::kFormRecords - 1].decimals == kFormCancelled) {
    toolNumbers = block[kToolNumberByte] == 'J';
    return false;
  }
  // Only this byte changes; the rest of the block is written back as it was read.
  block[kToolNumberByte] = form[0].value != 0 ? 'J' : 'N';
  core::WriteParamBlock(kPortBlock, block.data(), kPortBytes);
  toolNumbers = block[kToolNumberByte] == 'J';
  return true;
}

void WriteDatronMcrFile(const std::string& pathFile, const std::string& target) {
  bool toolNumbers = false;
  if (!DatronExportOptionsDialog(toolNumbers)) return;
  core::IoErrorCode = 0;
  // Failures already reported set code 1, and others show the generic write error.
  if (!WriteDatronMcr(pathFile, target, toolNumbers) && core::IoErrorCode != 1) ShowExportWriteError();
}

void ExportDatronMcr(const std::string& pathFile) {
  // Empty paths are not exported.
  if (drawing::PathFileRecords(pathFile) <= 0) return;
  const std::string name = ChooseExchangeFile(".MCR", kAnyFileKind, true);
  if (name.empty()) return;
  WriteDatronMcrFile(pathFile, name);
}

}  // namespace exchange
