#include "exchange/hpgl_export.hpp"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "core/record_channels.hpp"
#include "drawing/layers.hpp"
#include "drawing/record_pages.hpp"
#include "exchange/file_choice.hpp"
#include "ui/info_lines.hpp"
#include "ui/path_drawing.hpp"
#include "ui/progress_bar.hpp"

namespace exchange {

namespace {

using core::TPathRecord;
constexpr uint8_t kLine = 10, kMove = 11, kPoint = 12, kPen = 128, kToolEnd = 157;
constexpr int16_t kTextWriteError = 8, kExportColour = 13, kCopyMode = 13;
constexpr uint8_t kAnyFileKind = 0;
constexpr size_t kExtensionChars = 3;

// What one run keeps between records.
class HpglWriter {
 public:
  HpglWriter(const THpglSettings& s, std::string& out) : s_(s), out_(out) {}

  // The parts of one line, appended in place (no temporaries joined).
  void Line(std::initializer_list<std::string_view> parts) {
    for (const std::string_view part : parts) out_.append(part);
    out_.append("\r\n");
  }

  void Record(const TPathRecord& r) {
    switch (r.kind) {
      case kMove: ContourStart(r); break;
      case kLine:
      case kPoint: DrawTo(r); break;
      case kPen: SelectPen(Rounded(r.x) + 1); break;
      case kToolEnd: SelectPen(Rounded(r.z)); break;
      default: break;  // an arc thus becomes a stroke to its end record
    }
  }

 private:
  enum : uint8_t { kNothingPending, kContourStarted, kSinglePoint };

  static int32_t Rounded(float v) { return HpglStep(v, 1.0, 0); }

  void Command(std::string_view command, int32_t x, int32_t y) {
    const std::string sx = std::to_string(x), sy = std::to_string(y);
    Line({command, sx, std::string_view(&s_.separator, 1), sy, ";"});
  }
  int32_t X(float x) const { return HpglStep(x, s_.unit, s_.offsetX); }
  int32_t Y(float y) const { return HpglStep(y, s_.unit, s_.offsetY); }

  void SelectPen(int32_t pen) {
    if (pen == pen_) return;
    pen_ = pen;
    const std::string n = std::to_string(pen);
    Line({"SP", n, ";"});
  }

  void ContourStart(const TPathRecord& r) {
    // A contour that never left its start is a dot: a plotter draws nothing
    // for a stroke of no length, so it gets one step to the left.
    if (state_ == kSinglePoint) Command("PD", X(start_.x) - 1, Y(start_.y));
    state_ = kContourStarted;
    start_ = r;
    if (pen_ == 0) SelectPen(1);
    Command("PU", X(r.x), Y(r.y));
    ui::DrawVectorRecord({kMove, r.x, r.y, 0});
  }

  void DrawTo(const TPathRecord& r) {
    Command("PD", X(r.x), Y(r.y));
    ui::DrawVectorRecord({kLine, r.x, r.y, 0});
    const float x = r.x, y = r.y, sx = start_.x, sy = start_.y;
    state_ = state_ == kContourStarted && x == sx && y == sy ? kSinglePoint : kNothingPending;
  }

  const THpglSettings& s_;
  std::string& out_;
  int32_t pen_ = 0;  // none selected yet
  uint8_t state_ = kNothingPending;
  TPathRecord start_{};
};

// The save dialog's filter: the dot and at most three characters.
std::string DottedExtension(const core::TPortSettings& p) {
  std::string filter(1, '.');
  filter.append(p.PlotExtension.Get(), 0, kExtensionChars);
  return filter;
}

}  // namespace

THpglSettings ReadHpglSettings() {
  core::TPortSettings p{};
  core::ReadParamBlock(core::kPortBlock, &p, int(sizeof p));
  THpglSettings s;
  s.unit = p.PlotterUnit;
  s.penSpeed = p.PenSpeed;
  s.offsetX = p.PlotOffsetX;
  s.offsetY = p.PlotOffsetY;
  // A lost separator byte would end the number pair in the middle of a line.
  s.separator = p.CoordSeparator >= ' ' ? char(p.CoordSeparator) : ' ';
  return s;
}

bool WalkExportPages(drawing::TChannel& in, int32_t total, const std::function<void(const TPathRecord&)>& record) {
  ui::ProgressStart(total);
  core::SetDrawMode(kCopyMode, kExportColour);
  std::vector<TPathRecord> page(core::kPageRecords);
  int32_t done = 0;
  for (;;) {
    uint16_t n = 0;
    if (!in.Read(page.data(), uint16_t(page.size()), n)) {
      if (core::IoErrorCode == 0) core::IoErrorCode = 1011;
      return false;
    }
    for (uint16_t i = 0; i < n; ++i) record(page[i]);
    done += n;
    ui::FlushPathPolyline();
    ui::ProgressStep(done);
    // The bar draws in its own colours; the path goes on in the export's.
    core::SetDrawMode(kCopyMode, kExportColour);
    if (n < page.size() || done >= total) break;
    if (ui::CheckEscCancel()) {
      ui::FlushPathPolyline();
      return false;
    }
  }
  ui::FlushPathPolyline();
  return true;
}

int32_t HpglStep(double mm, double unit, int32_t offset) {
  const double v = mm / unit + offset;
  if (std::isnan(v)) return 0;
  const double limit = kHpglLargestStep;
  if (v >= limit) return kHpglLargestStep;
  if (v <= -limit) return -kHpglLargestStep;
  return int32_t(std::nearbyint(v));
}

bool BuildHpglText(const std::string& pathFile, const THpglSettings& settings, std::string& text) {
  text.clear();
  HpglWriter writer(settings, text);
  writer.Line({"IN;"});
  const std::string speed = std::to_string(HpglStep(settings.penSpeed, 1.0, 0));
  writer.Line({"VS", speed, ";"});
  const int32_t total = drawing::PathFileRecords(pathFile);
  if (total <= 1) return true;

  drawing::TChannel in;
  if (!in.Open(pathFile, core::kChannelPath)) {
    if (core::IoErrorCode == 0) core::IoErrorCode = 1;
    return false;
  }
  text.reserve(text.size() + size_t(total) * 16);
  if (!WalkExportPages(in, total, [&](const TPathRecord& r) { writer.Record(r); })) return false;
  writer.Line({"PU0", std::string_view(&settings.separator, 1), "0;"});
  writer.Line({"SP0;"});
  return true;
}

bool WriteHpglFile(const std::string& pathFile, const std::string& target) {
  std::string text;
  if (!BuildHpglText(pathFile, ReadHpglSettings(), text)) return false;
  return core::WriteWholeFile(target, text);
}

void ExportHpgl(const std::string& pathFile, int16_t) {
  core::TPortSettings p{};
  core::ReadParamBlock(core::kPortBlock, &p, int(sizeof p));
  const std::string name = ChooseExchangeFile(DottedExtension(p), kAnyFileKind, true);
  if (name.empty()) return;
  core::IoErrorCode = 0;
  if (WriteHpglFile(pathFile, name)) return;
  // An Esc leaves 1, which the dispatcher only journals; a failure with no
  // code left would go unreported.
  if (core::IoErrorCode <= 1) {
    core::ShowErrorText(kTextWriteError);
    if (core::IoErrorCode == 0) core::IoErrorCode = 1;
  }
}

}  // namespace exchange
