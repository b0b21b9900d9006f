#include "exchange/eps_export.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/path_files.hpp"
#include "core/path_records.hpp"
#include "core/work_file_names.hpp"
#include "drawing/curve_passes.hpp"
#include "drawing/layers.hpp"
#include "drawing/path_finish.hpp"
#include "drawing/vector_arrays.hpp"
#include "exchange/file_choice.hpp"
#include "ui/info_lines.hpp"
#include "ui/input_forms.hpp"

namespace exchange {

namespace {

using core::TPathRecord;

constexpr double kPointsPerMm = 2.8346456692913385828;  // 72 / 25.4
constexpr double kMinWidthPoints = 0.215;
constexpr double kLargestWidthPoints = 32767.0;
// Beyond this a number no longer fits a PostScript real; paths of the
// program never reach it (1e15 points are 350 million km).
constexpr double kLargestPoints = 1e15;

double EpsPoints(double mm) {
  const double points = mm * kPointsPerMm;
  if (std::isnan(points)) return 0;
  return std::clamp(points, -kLargestPoints, kLargestPoints);
}
constexpr int kGeneralBlock = 0, kGeneralBytes = 152;
constexpr int kToleranceOffset = 27, kVariantByte = 146, kCurvesByte = 147;
constexpr uint8_t kAsDrawn = 1;
constexpr int16_t kMsgTitle = 2799, kMsgPaths = 2800, kMsgVersion = 2801, kMsgAsDrawn = 2802, kMsgCurves = 2803;
constexpr uint8_t kAnyFileKind = 0, kFormCancelled = 3;
constexpr int kSegmentsPerPath = 1000;
constexpr size_t kPage = 5000;
constexpr float kMaxSweep = 0.61086524f;  // 35 degrees: one Bezier piece per fitted arc step
constexpr float kMaxRadius = 10000.0f;

std::vector<uint8_t> GeneralSettings() {
  std::vector<uint8_t> block(kGeneralBytes);
  core::ReadParamBlock(kGeneralBlock, block.data(), kGeneralBytes);
  return block;
}

// The lines go into one text that replaces the target whole at the end, so
// a failed export never leaves half a file where a good one was.
class TEpsWriter {
 public:
  explicit TEpsWriter(int16_t variant) : corel8_(variant == kEpsCorel8) {}

  void Line(const std::string& line) {
    text_ += line;
    text_ += "\r\n";
  }
  void Record(const TPathRecord& r) {
    switch (r.kind) {
      case 10:
      case 12:
        StartPathIfPending();
        Line(Point(r) + " L");
        Advance(r);
        break;
      case 11:
        closed_ = open_ && SamePoint(last_, pathStart_);
        move_ = r;
        pending_ = true;
        break;
      case 14: c1_ = r; break;
      case 15: c2_ = r; break;
      case 16:
        StartPathIfPending();
        Line(Point(c1_) + " " + Point(c2_) + " " + Point(r) + " c");
        Advance(r);
        break;
      case 150: Line(EpsWidthLine(2.0 * double(r.y))); break;
      default: break;
    }
  }
  void Finish() {
    if (open_) {
      closed_ = SamePoint(last_, pathStart_);
      EndPath();
    }
    Line("U");
    Line("%%Trailer");
    Line("_E end");
    Line("%%EOF");
  }
  const std::string& Text() const { return text_; }

 private:
  static std::string Point(const TPathRecord& r) { return EpsNumberText(r.x) + " " + EpsNumberText(r.y); }
  static bool SamePoint(const TPathRecord& a, const TPathRecord& b) {
    const float ax = a.x, ay = a.y, bx = b.x, by = b.y;
    return ax == bx && ay == by;
  }
  void EndPath() { Line(closed_ ? (corel8_ ? "b" : "s") : (corel8_ ? "B" : "S")); }
  void StartPathIfPending() {
    if (!pending_) return;
    if (open_) EndPath();
    Line(Point(move_) + " m");
    pathStart_ = move_;
    pending_ = false;
    open_ = true;
    segments_ = 0;
  }
  // A path never holds more than 1001 segments: drawing programs of the
  // time refuse longer ones. The next segment starts a new path here.
  void Advance(const TPathRecord& r) {
    last_ = r;
    if (++segments_ > kSegmentsPerPath) {
      pending_ = true;
      move_ = r;
      closed_ = false;
    }
  }

  bool corel8_;
  // The closed test compares with the start of the open path, not with the
  // last move: a move that starts no path must not decide how the path
  // before it ends.
  TPathRecord move_{11, 0, 0, 0}, pathStart_{11, 0, 0, 0}, last_{10, 0, 0, 0};
  TPathRecord c1_{14, 0, 0, 0}, c2_{15, 0, 0, 0};
  bool pending_ = true, open_ = false, closed_ = false;
  int segments_ = 0;
  std::string text_;
};

// The box of the marks in points: the path's extents and half the widest
// line beyond them (round caps and joins reach that far).
struct TEpsBox {
  double lx = 0, ly = 0, hx = 0, hy = 0;
};

TEpsBox InkBox(const core::TBox3D& box, const std::vector<TPathRecord>& records) {
  double width = kMinWidthPoints;
  for (const TPathRecord& r : records)
    if (r.kind == 150) width = std::max(width, std::min(2.0 * double(r.y) * kPointsPerMm, kLargestWidthPoints));
  const TPathRecord lo = box.min, hi = box.max;
  const double half = width / 2;
  return {EpsPoints(lo.x) - half, EpsPoints(lo.y) - half, EpsPoints(hi.x) + half, EpsPoints(hi.y) + half};
}

std::string PointsText(double points) {
  char text[48];
  std::snprintf(text, sizeof text, "%.3f", points);
  return text;
}

std::string WholeText(double points) {
  char text[48];
  std::snprintf(text, sizeof text, "%.0f", points);
  return text;
}

std::string BoxText(const core::TBox3D& box) {
  const TPathRecord lo = box.min, hi = box.max;
  return EpsNumberText(lo.x) + " " + EpsNumberText(lo.y) + " " + EpsNumberText(hi.x) + " " + EpsNumberText(hi.y);
}

// The operators of the Illustrator form the body uses, so that the file
// runs on any PostScript interpreter as it stands: one dictionary, opened
// in the setup and closed by the trailer's "_E end". "b"/"B" stroke like
// "s"/"S": the paths are tool lines, never filled areas.
constexpr const char* kProlog[] = {
    "%%BeginProlog",
    "%%BeginProcSet: Adobe_Streamline_1.0 0 0",
    "/Adobe_Streamline_1.0 20 dict dup begin",
    "/u {} bind def",
    "/U {} bind def",
    "/K {setcmykcolor} bind def",
    "/w {setlinewidth} bind def",
    "/m {moveto} bind def",
    "/L {lineto} bind def",
    "/c {curveto} bind def",
    "/S {stroke} bind def",
    "/s {closepath stroke} bind def",
    "/B {stroke} bind def",
    "/b {closepath stroke} bind def",
    "/_E {} bind def",
    "end def",
    "%%EndProcSet",
    "%%EndProlog",
    "%%BeginSetup",
    "Adobe_Streamline_1.0 begin",
    "1 setlinejoin 1 setlinecap",
    "%%EndSetup",
};

}  // namespace

std::string EpsNumberText(double mm) { return PointsText(EpsPoints(mm)); }

std::string EpsWidthLine(double mm) {
  double points = mm * kPointsPerMm;
  if (!(points >= kMinWidthPoints)) points = kMinWidthPoints;  // NaN too
  points = std::min(points, kLargestWidthPoints);
  char text[32];
  std::snprintf(text, sizeof text, "%.3f w", points);
  return text;
}

bool WriteEpsFile(const std::string& pathFile, const std::string& target, int16_t variant) {
  if (drawing::PathFileRecords(pathFile) <= 0) return false;
  std::vector<TPathRecord> records;
  if (!drawing::LoadPathRecords(pathFile, records) || records.empty()) return false;
  core::TBox3D box{};
  core::RecordFileExtents(pathFile, box);
  TEpsWriter w(variant);
  const std::string boxText = BoxText(box);
  const TEpsBox ink = InkBox(box, records);
  w.Line("%!PS-Adobe-3.0 EPSF-3.0");
  w.Line("%%Creator: Adobe Illustrator compatible");
  w.Line("%%Title:         Quorvel  EPS-Export aus LG1");
  w.Line("%%BoundingBox: " + WholeText(std::floor(ink.lx)) + " " + WholeText(std::floor(ink.ly)) + " " +
         WholeText(std::ceil(ink.hx)) + " " + WholeText(std::ceil(ink.hy)));
  w.Line("%%HiResBoundingBox: " + PointsText(ink.lx) + " " + PointsText(ink.ly) + " " + PointsText(ink.hx) + " " +
         PointsText(ink.hy));
  w.Line("%%CreationDate:  0");
  w.Line("%%TileBox:       " + boxText);
  w.Line("%%EndComments");
  for (const char* line : kProlog) w.Line(line);
  for (const char* line : {"u", "0.000 0.000 0.000 1.000 K"}) w.Line(line);
  w.Line(EpsWidthLine(0));
  for (size_t i = 0; i < records.size(); ++i) {
    // Esc after a page keeps what was written and finishes the file.
    if (i > 0 && i % kPage == 0 && ui::CheckEscCancel()) break;
    w.Record(records[i]);
  }
  w.Finish();
  if (!core::WriteWholeFile(target, w.Text())) {
    ShowExportWriteError();
    return false;
  }
  return true;
}

bool EpsExportOptionsDialog() {
  std::vector<uint8_t> block = GeneralSettings();
  const auto choice = [](uint8_t v) { return v == kAsDrawn ? 1.0f : 2.0f; };
  ui::TFormFields form;
  form[0].label = core::LanguageText(kMsgPaths, 39), form[0].type = 'A';
  form[0].value = choice(block[kCurvesByte]);
  form[0].minimum = 1, form[0].maximum = 2, form[0].width = 8;
  form[0].list = ui::NewDropDownList();
  form[0].list->entries[0].Set(core::LanguageText(kMsgAsDrawn, 8));
  form[0].list->entries[1].Set(core::LanguageText(kMsgCurves, 8));
  form[1].label = core::LanguageText(kMsgVersion, 39), form[1].type = 'A';
  form[1].value = choice(block[kVariantByte]);
  form[1].minimum = 1, form[1].maximum = 2, form[1].width = 8;
  form[1].list = ui::NewDropDownList();
  form[1].list->entries[0].Set("  Corel5");
  form[1].list->entries[1].Set("  Corel8");
  ui::RunInputForm(core::LanguageText(kMsgTitle, 39), form, uint8_t(2 | ui::kFormClickOutside));
  if (form[ui::kFormRecords - 1].decimals == kFormCancelled) return false;
  block[kCurvesByte] = uint8_t(std::clamp(std::lround(form[0].value), 1L, 2L));
  block[kVariantByte] = uint8_t(std::clamp(std::lround(form[1].value), 1L, 2L));
  core::WriteParamBlock(kGeneralBlock, block.data(), kGeneralBytes);
  return true;
}

bool PrepareEpsExport(const std::string& pathFile, const std::string& target) {
  const std::vector<uint8_t> block = GeneralSettings();
  float tolerance = 0;
  std::memcpy(&tolerance, block.data() + kToleranceOffset, sizeof tolerance);
  const int16_t variant = block[kVariantByte] == kEpsCorel5 ? kEpsCorel5 : kEpsCorel8;
  if (block[kCurvesByte] == kAsDrawn || !(tolerance > 0)) return WriteEpsFile(pathFile, target, variant);
  // The arc fitting snaps its source to the grid first: it works on a copy,
  // so the path handed over stays as it is.
  const std::string fitted = drawing::WorkFilePath(core::kPathWorkFile2);
  const std::string copy = drawing::WorkFilePath(core::kPathWorkFile4);
  if (!core::CopyWholeFile(pathFile, copy)) return WriteEpsFile(pathFile, target, variant);
  const bool fittedOk = drawing::FinishToolPathFile(copy, fitted, 0, kMaxSweep, tolerance, kMaxRadius);
  core::DeleteFileIfPresent(copy);
  if (!fittedOk) return WriteEpsFile(pathFile, target, variant);
  drawing::ArcsToBezierInVectorFile(fitted);
  return WriteEpsFile(fitted, target, variant);
}

void ExportEps(const std::string& pathFile) {
  if (!EpsExportOptionsDialog()) return;
  const std::string target = ChooseExchangeFile(".EPS", kAnyFileKind, true);
  if (target.empty()) return;
  PrepareEpsExport(pathFile, target);
}

}  // namespace exchange
