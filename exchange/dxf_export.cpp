#include "exchange/dxf_export.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "core/work_file_names.hpp"
#include "drawing/layers.hpp"
#include "drawing/vector_arrays.hpp"
#include "exchange/arc_output.hpp"
#include "exchange/file_choice.hpp"
#include "ui/file_dialog.hpp"
#include "ui/info_lines.hpp"
#include "ui/input_forms.hpp"

namespace exchange {

namespace {

using core::TPathRecord;

constexpr int kExportFolderBlock = 11;
constexpr int kExportSettingsBlock = 21, kExportSettingsBytes = 560;
constexpr int kDecimalsByte = 281, kStyleByte = 282;
constexpr int16_t kMsgDecimals = 1890, kMsgStyle = 1891, kMsgTitle = 1892;
constexpr uint8_t kAnyFileKind = 0, kSaveMode = 1, kFormCancelled = 3;
constexpr int32_t kPage = 5000;
constexpr double kRadToDeg = 1 / 0.017453292519943295;

// The text of the file, built in memory and written in one go.
class TDxfWriter {
 public:
  TDxfWriter(int decimals, float scale, int16_t layer)
      : decimals_(decimals), arcDecimals_(std::max(decimals, 4)), scale_(scale), layer_(layer) {}

  void Pair(const char* code, const std::string& value) {
    text_ += code;
    text_ += "\r\n";
    text_ += value;
    text_ += "\r\n";
  }
  std::string Number(double v, int decimals) const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%15.*f", decimals, v * scale_);
    std::string s(buf);
    s.erase(0, s.find_first_not_of(' '));
    // A value that rounds to zero is written without a sign.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s.substr(0, 20);
  }
  std::string Layer() const { return std::to_string(((layer_ % 256) + 256) % 256); }
  void SetLayer(float v) {
    if (std::isfinite(v)) layer_ = int16_t(std::clamp(std::round(v), -32768.0f, 32767.0f));
  }

  void Record(const TPathRecord& r, int style) {
    if (r.kind == 128) SetLayer(r.x);
    else if (r.kind == 157) SetLayer(r.z);
    else if (style == kDxfPolylines) Polyline(r);
    else LineOrArc(r);
  }
  void Finish(int style) {
    if (style == kDxfPolylines && lastKind_ == 10) WritePolyline();
    if (style == kDxfLinesAndArcs) WriteLonePoint();
    Pair("  0", "ENDSEC");
    Pair("  0", "EOF");
  }
  const std::string& Text() const { return text_; }

 private:
  void Line(double x, double y) {
    Pair("  0", "LINE");
    Pair("  8", Layer());
    Pair(" 10", Number(x_, decimals_));
    Pair(" 20", Number(y_, decimals_));
    Pair(" 11", Number(x, decimals_));
    Pair(" 21", Number(y, decimals_));
    x_ = x, y_ = y;
    drawn_ = true;
  }
  void Arc(const TPathRecord& r) {
    const double radius = r.x, a = r.y, sweep = r.z;
    const double cx = x_ - radius * std::cos(a), cy = y_ - radius * std::sin(a);
    double start = a * kRadToDeg, end = (a + sweep) * kRadToDeg;
    if (start > end) std::swap(start, end);  // a clockwise arc is the same arc counter-clockwise
    Pair("  0", "ARC");
    Pair("  8", Layer());
    Pair(" 10", Number(cx, arcDecimals_));
    Pair(" 20", Number(cy, arcDecimals_));
    Pair(" 30", "0.0");
    Pair(" 40", Number(radius, arcDecimals_));
    Pair(" 50", Number(start / scale_, arcDecimals_));  // angles are not scaled
    Pair(" 51", Number(end / scale_, arcDecimals_));
    x_ = cx + radius * std::cos(a + sweep), y_ = cy + radius * std::sin(a + sweep);
    afterArc_ = true;
    drawn_ = true;
  }
  // A line that starts and ends on the same written point is a plunge (or
  // a lift) of the tool path: no LINE. A contour of nothing else is a drill
  // point and leaves one POINT when it ends. A contour starts at a move and
  // at a rapid to a depth (the G-code, NCI and LG1 imports write those).
  void LineOrArc(const TPathRecord& r) {
    switch (r.kind) {
      case 11:
      case 27:
        WriteLonePoint();
        x_ = r.x, y_ = r.y;
        drawn_ = false;
        break;
      case 10:
      case 12:
        if (afterArc_) {
          afterArc_ = false;
          if (std::fabs(r.x - x_) > 0.001 || std::fabs(r.y - y_) > 0.001) Line(r.x, r.y);
        } else if (Number(r.x, decimals_) == Number(x_, decimals_) && Number(r.y, decimals_) == Number(y_, decimals_)) {
          if (!drawn_ && !lonePoint_) lonePoint_ = true, pointLayer_ = Layer();
        } else {
          Line(r.x, r.y);
        }
        break;
      case 13: Arc(r); break;
      default: break;
    }
  }
  void WriteLonePoint() {
    if (lonePoint_ && !drawn_) {
      Pair("  0", "POINT");
      Pair("  8", pointLayer_);
      Pair(" 10", Number(x_, decimals_));
      Pair(" 20", Number(y_, decimals_));
      Pair(" 30", "0.0");
    }
    lonePoint_ = false;
  }
  // A contour's vertices are held until it ends: only then is it known
  // whether the polyline is flat or needs the 3D flag.
  struct TVertex {
    std::string layer, x, y, z;
  };
  void HoldVertex(double x, double y, const std::string& z) {
    vertices_.push_back({Layer(), Number(x, decimals_), Number(y, decimals_), z});
  }
  void WritePolyline() {
    if (vertices_.empty()) return;
    bool threeD = false;
    for (const TVertex& v : vertices_) threeD = threeD || v.z.find_first_not_of("0.") != std::string::npos;
    Pair("  0", "POLYLINE");
    Pair("  8", vertices_.front().layer);
    Pair(" 66", "1");
    Pair(" 10", "0.0");
    Pair(" 20", "0.0");
    Pair(" 30", "0.0");
    if (threeD) Pair(" 70", "8");  // a 3D polyline: readers take the vertices' z
    for (const TVertex& v : vertices_) {
      Pair("  0", "VERTEX");
      Pair("  8", v.layer);
      Pair(" 10", v.x);
      Pair(" 20", v.y);
      Pair(" 30", v.z);
      if (threeD) Pair(" 70", "32");
    }
    vertices_.clear();
    Pair("  0", "SEQEND");
    Pair("  8", Layer());
  }
  // The z of a vertex is the height above the surface: a 3D point's depth
  // lies below it, so it is written negated. A line (kind 10) has no
  // height; its z carries marks of the drawing, not a coordinate.
  // A contour starts at a move or at a rapid: a rapid's point, at its
  // height, is the polyline's first vertex, and the rapid itself no part of
  // any polyline.
  void Polyline(const TPathRecord& r) {
    if (r.kind == 10 || r.kind == 12) {
      if (lastKind_ == 11) HoldVertex(x_, y_, startZ_);
      Vertex3D(r);
      lastKind_ = 10;
    } else if (r.kind == 11 || r.kind == 27) {
      if (lastKind_ == 10) WritePolyline();
      lastKind_ = 11;
      x_ = r.x, y_ = r.y;
      startZ_ = r.kind == 27 ? Number(-double(r.z), decimals_) : "0.0";
    }
  }
  void Vertex3D(const TPathRecord& r) { HoldVertex(r.x, r.y, Number(r.kind == 12 ? -double(r.z) : 0.0, decimals_)); }

  int decimals_, arcDecimals_;
  double scale_;
  int16_t layer_;
  double x_ = 0, y_ = 0;
  bool afterArc_ = false, drawn_ = false, lonePoint_ = false;
  std::string pointLayer_, startZ_ = "0.0";
  uint8_t lastKind_ = 0;
  std::vector<TVertex> vertices_;
  std::string text_;
};

// The "LINE/CIR" style first fits arcs to runs of points, on a copy: the
// path handed over stays as it is.
std::string FitArcsForDxfExport(const std::string& pathFile) {
  return FitExportArcs(pathFile, drawing::WorkFilePath(core::kPathWorkFile2), false);
}

std::string AskDxfExportFile() {
  core::PathString<255> folder{};
  core::ReadParamBlock(kExportFolderBlock, &folder, int(sizeof folder));
  std::string name;
  ui::RunFileDialog(ui::UserFilesStartFolder(folder.Get()), ".DXF", kAnyFileKind, kSaveMode, name);
  if (name.empty()) return name;
  if (core::SetPathField(folder, core::FolderOfPath(name), "TRUV.PAR, Block " + std::to_string(kExportFolderBlock)))
    core::WriteParamBlock(kExportFolderBlock, &folder, int(sizeof folder));
  return name;
}

}  // namespace

bool DxfExportOptionsDialog(int& decimals, int& style) {
  std::vector<uint8_t> block(kExportSettingsBytes);
  core::ReadParamBlock(kExportSettingsBlock, block.data(), kExportSettingsBytes);
  const uint8_t storedDecimals = block[kDecimalsByte], storedStyle = block[kStyleByte];
  ui::TFormFields form;
  form[0].label = core::LanguageText(kMsgDecimals, 39), form[0].type = 'I';
  form[0].value = storedDecimals >= 3 && storedDecimals <= 8 ? storedDecimals : 4;
  form[0].minimum = 3, form[0].maximum = 8, form[0].width = 2, form[0].decimals = 0;
  form[1].label = core::LanguageText(kMsgStyle, 39), form[1].type = 'A';
  form[1].value = storedStyle == kDxfPolylines ? 2 : 1;
  form[1].minimum = 1, form[1].maximum = 2, form[1].width = 8;
  form[1].list = ui::NewDropDownList();
  form[1].list->entries[0].Set("LINE/CIR");
  form[1].list->entries[1].Set("POLYLINE");
  ui::RunPicturedInputForm(core::LanguageText(kMsgTitle, 39), form, 2, "", 0, 0);
  if (form[ui::kFormRecords - 1].decimals == kFormCancelled) return false;
  decimals = std::clamp(int(std::lround(form[0].value)), 3, 8);
  style = std::clamp(int(std::lround(form[1].value)), 1, 2);
  block[kDecimalsByte] = uint8_t(decimals);
  block[kStyleByte] = uint8_t(style);
  core::WriteParamBlock(kExportSettingsBlock, block.data(), kExportSettingsBytes);
  return true;
}

bool WriteDxfFile(const std::string& pathFile, const std::string& target, int decimals, int style, float scale) {
  if (target.empty()) return false;
  decimals = std::clamp(decimals, 0, 8);
  const std::string source = style == kDxfLinesAndArcs ? FitArcsForDxfExport(pathFile) : pathFile;
  std::vector<TPathRecord> records;
  if (!drawing::LoadPathRecords(source, records)) return false;
  TDxfWriter w(decimals, scale, drawing::ActiveLayer);
  w.Pair("  0", "SECTION");
  w.Pair("  2", "ENTITIES");
  bool cancelled = false;
  for (size_t i = 0; i < records.size() && !cancelled; ++i) {
    if (i % kPage == 0 && i > 0 && ui::CheckEscCancel()) cancelled = true;
    else w.Record(records[i], style);
  }
  // A cancelled export keeps the old file: half a drawing is no export.
  if (cancelled) return false;
  w.Finish(style);
  if (!core::WriteWholeFile(target, w.Text())) {
    ShowExportWriteError();
    return false;
  }
  return true;
}

void ExportDxf(const std::string& pathFile) {
  const std::string target = AskDxfExportFile();
  if (target.empty()) return;
  int decimals = 4, style = kDxfLinesAndArcs;
  if (!DxfExportOptionsDialog(decimals, style)) return;
  WriteDxfFile(pathFile, target, decimals, style, 1.0f);
}

}  // namespace exchange
