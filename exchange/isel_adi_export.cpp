/*
 * Turns a path file into ISEL ADI text lines and writes them to a chosen .OUT file. The header
 * line comes first, then one line per record through AdiWriter as WalkExportPages reads the pages,
 * then a closing line. Coordinates are whole hundredths of a millimetre, and a pen line is written
 * only when the pen changes. The text is built completely in memory before WriteWholeFile replaces
 * the target.
 */
#include "exchange/isel_adi_export.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/path_records.hpp"
#include "core/record_channels.hpp"
#include "drawing/layers.hpp"
#include "drawing/record_pages.hpp"
#include "exchange/file_choice.hpp"
#include "exchange/hpgl_export.hpp"
#include "ui/info_lines.hpp"
#include "ui/path_drawing.hpp"
#include "ui/progress_bar.hpp"

namespace exchange {

namespace {

using core::TPathRecord;
constexpr uint8_t kLine = 10, kMove = 11, kPoint = 12, kPen = 128, kToolEnd = 157;
constexpr int16_t kTextWriteError = 8;
constexpr uint8_t kAnyFileKind = 0;
// The tool field of the format holds five characters.
constexpr int32_t kLeastPen = -9999, kLargestPen = 99999;

// State kept across records: out_ is the caller's growing text, and pen_ is the last pen written,
// with -1 meaning none yet.
class AdiWriter {
 public:
  explicit AdiWriter(std::string& out) : out_(out) {}

  // The parts of one line, appended in place (no temporaries joined).
  void Line(std::initializer_list<std::string_view> parts) {
    for (const std::string_view part : parts) out_.append(part);
    out_.append("\r\n");
  }

  void Record(const TPathRecord& r) {
    switch (r.kind) {
      case kLine:
      case kPoint: Position("4,", r, kLine); break;
      case kMove: Position("3,", r, kMove); break;
      // A pen record holds the zero-based pen in x, hence the +1; a tool-end record holds the pen
      // itself in z.
      case kPen: SelectPen(RoundedPen(r.x) + 1); break;
      case kToolEnd: SelectPen(RoundedPen(r.z)); break;
      default: break;  // z values and the other kinds have no command
    }
  }

 private:
  // Clamps before converting so that a huge value cannot overflow int32; NaN fails the first test
  // and gives -9999. The upper bound 99998 leaves room for the +1 of a pen record.
  static int32_t RoundedPen(float v) {
    const double d = v;
    if (!(d > kLeastPen)) return kLeastPen;
    if (!(d < kLargestPen - 1)) return kLargestPen - 1;
    return int32_t(std::nearbyint(d));
  }

  void SelectPen(int32_t pen) {
    if (pen == pen_) return;
    pen_ = pen;
    const std::string n = std::to_string(pen);
    Line({"5,", n, ",0"});
  }

  void Position(const char* command, const TPathRecord& r, uint8_t drawKind) {
    // The first position with no pen chosen selects pen 1 first.
    if (pen_ == -1) SelectPen(1);
    const std::string x = std::to_string(AdiStep(r.x)), y = std::to_string(AdiStep(r.y));
    Line({command, x, ",", y});
    ui::DrawVectorRecord({drawKind, r.x, r.y, 0});
  }

  std::string& out_;
  int32_t pen_ = -1;
};

}  // namespace

// Example: 2.5 mm gives 250 steps, and -0.004 mm gives -0.4, which rounds to 0.
int32_t AdiStep(double mm) {
  const double v = mm / 0.01;
  if (std::isnan(v)) return 0;
  const double limit = kAdiLargestStep;
  if (v >= limit) return kAdiLargestStep;
  if (v <= -limit) return -kAdiLargestStep;
  return int32_t(std::nearbyint(v));
}

bool BuildIselAdiText(const std::string& pathFile, std::string& text) {
  text.clear();
  AdiWriter writer(text);
  writer.Line({"3072,0,0"});
  drawing::TChannel in;
  if (!in.Open(pathFile, core::kChannelPath)) {
    if (core::IoErrorCode == 0) core::IoErrorCode = 1;
    return false;
  }
  const int32_t total = in.RecordCount();
  // max keeps a negative count from wrapping the size; the estimate is about 14 characters per
  // line.
  text.reserve(text.size() + size_t(std::max(total, 0)) * 14);
  if (!WalkExportPages(in, total, [&](const TPathRecord& r) { writer.Record(r); })) return false;
  writer.Line({"2,0,0"});
  return true;
}

bool WriteIselAdiFile(const std::string& pathFile, const std::string& target) {
  std::string text;
  if (!BuildIselAdiText(pathFile, text)) return false;
  return core::WriteWholeFile(target, text);
}

void ExportIselAdi(const std::string& pathFile) {
  const std::string name = ChooseExchangeFile(".OUT", kAnyFileKind, true);
  if (name.empty()) return;
  core::IoErrorCode = 0;
  if (WriteIselAdiFile(pathFile, name)) return;
  // Codes above 1 are left to the caller's report; 0 or 1 shows write error 8 and leaves at least
  // 1.
  if (core::IoErrorCode <= 1) {
    core::ShowErrorText(kTextWriteError);
    if (core::IoErrorCode == 0) core::IoErrorCode = 1;
  }
}

}  // namespace exchange
