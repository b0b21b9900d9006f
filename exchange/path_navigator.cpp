/*
 * Lets the user pick a position in a path file and cut the path to restart there, or keep a single
 * tool's object. BuildPathIndex scans the records once into objects, contours and their XY
 * lengths, and a tool count. SyncNavigatorPosition derives a position's object, contour, record
 * and length from whichever of these the user set last. TNavigator shows an XOR marker and a menu
 * to pick or step the position, and its last entry calls RewritePathFromPosition.
 * KeepSingleToolObject asks for a tool and calls CutPathToToolObject.
 */
#include "exchange/path_navigator.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/path_files.hpp"
#include "core/record_channels.hpp"
#include "core/string_helpers.hpp"
#include "core/tool_record.hpp"
#include "drawing/path_tools.hpp"
#include "drawing/record_pages.hpp"
#include "drawing/tool_dialog.hpp"
#include "drawing/vector_arrays.hpp"
#include "drawing/work_view.hpp"
#include "ui/choice_menu.hpp"
#include "ui/info_dialogs.hpp"
#include "ui/info_lines.hpp"
#include "ui/line_edit.hpp"
#include "ui/own_windows.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace exchange {

namespace {

using core::TPathRecord;
using Records = std::vector<TPathRecord>;

// CutPathToToolObject starts copying this many records before the tool's first record.
constexpr int32_t kHeaderRecords = 12, kToolHeadOffset = 4;
constexpr uint8_t kObjectStart = 1, kObjectEnd = 9, kLine = 10, kMove = 11, kPoint3D = 12, kArc = 13;
constexpr uint8_t kToolFirst = 150, kToolLast = 157, kSubStart = 27;
// Starting distance for picking: a segment farther away than this is never chosen.
constexpr double kNoDistance = 9999.0;
constexpr int16_t kMsgTitle = 854, kMsgPickContour = 2923, kMsgPickRecord = 2924, kMsgTool = 2438;
constexpr int16_t kMsgContour = 2925, kMsgRecord = 2926, kMsgLength = 5500, kMsgOk = 787;
constexpr int16_t kMsgConfirm = 1972, kMsgSure = 44, kMsgInfo = 2920, kMsgPromptContour = 45, kMsgPromptRecord = 32;
constexpr int16_t kMsgStepContour = 845, kMsgStepRecord = 846, kMsgStepLength = 2919, kMsgChooseTool = 2442;
constexpr int16_t kMsgNoTool = 42;
constexpr int16_t kMarkerColour = 12, kAheadColour = 13, kBackColour = 274;
constexpr int16_t kRopCopy = 13, kRopXor = 7;
constexpr uint8_t kPlanView = 1, kPointAccepted = 10;

bool IsContourStart(uint8_t k) { return k == kMove || k == kArc || k == kSubStart; }
bool IsDrawing(uint8_t k) { return k == kLine || k == kPoint3D; }

double DistanceXY(const TPathRecord& a, const TPathRecord& b) {
  const double dx = double(a.x) - double(b.x), dy = double(a.y) - double(b.y);
  return std::sqrt(dx * dx + dy * dy);
}

// The distance of (x, y) to the segment a-b: beyond either end the nearer
// end's distance, else the perpendicular one.
double SegmentDistance(double x, double y, const TPathRecord& a, const TPathRecord& b) {
  const double ax = a.x, ay = a.y, bx = b.x, by = b.y;
  const double len = std::hypot(bx - ax, by - ay), da = std::hypot(x - ax, y - ay), db = std::hypot(x - bx, y - by);
  // A point farther from either end than the segment's length lies past the ends and takes the
  // nearer end's distance. Example: a(0,0), b(10,0) and point (5,3) give distances of about 5.83
  // to each end, so the perpendicular distance 30/10 = 3 is used. The max guards a zero-length
  // segment.
  if (da > len || db > len) return std::min(da, db);
  return std::fabs((bx - ax) * (y - ay) - (by - ay) * (x - ax)) / std::max(len, 0.0001);
}

// The XY length of the contour from its first record up to the record.
double LengthUpToRecord(const Records& records, const TPathContour& c, int32_t record) {
  double length = 0;
  TPathRecord prev = records[size_t(c.first)];
  // Stops at the contour's last record, even when the record asked for lies beyond it.
  for (int32_t i = c.first + 1; i <= std::min(record, c.last); ++i) {
    const TPathRecord& r = records[size_t(i)];
    if (!IsDrawing(r.kind)) continue;
    length += DistanceXY(prev, r);
    prev = r;
  }
  return length;
}

// From the contour's first record forward while the length reached plus the
// next segment stays within the length asked for.
int32_t RecordAtLength(const Records& records, const TPathContour& c, double before, double length) {
  int32_t record = c.first;
  TPathRecord prev = records[size_t(c.first)];
  for (int32_t i = c.first + 1; i <= c.last; ++i) {
    const TPathRecord& r = records[size_t(i)];
    if (!IsDrawing(r.kind)) continue;
    const double step = DistanceXY(prev, r);
    // Example: segments of 3 and 4, nothing before, and 5 asked for. 3 fits, but 3+4 = 7 does not,
    // so the end of the first segment is returned: the record reached before the length, not past
    // it.
    if (before + step > length) break;
    before += step;
    record = i;
    prev = r;
  }
  return record;
}

// The first index whose item matches, else the last index, or 0 when there are none.
template <typename T>
int32_t FirstAtOrAfter(const std::vector<T>& items, int32_t count, auto key) {
  for (int32_t i = 0; i < count; ++i)
    if (key(items[size_t(i)])) return i;
  return std::max(count - 1, 0);
}

// Writes the records' raw bytes; an empty vector writes an empty file.
bool SaveRecords(const std::string& pathFile, const Records& out) {
  const std::string_view bytes =
      out.empty() ? std::string_view{}
                  : std::string_view(reinterpret_cast<const char*>(out.data()), out.size() * sizeof(TPathRecord));
  return core::WriteWholeFile(pathFile, bytes);
}

}  // namespace

TPathIndex BuildPathIndex(const Records& records) {
  TPathIndex index;
  index.recordCount = int32_t(records.size());
  // One object is open from record 0, so records before any object start still belong to one.
  index.objects.resize(1);
  TPathContour current;
  bool first = true;
  TPathRecord prev{0, 0, 0, 0};
  const auto closeContour = [&] {
    index.totalLength += current.length;
    index.objects.back().length += current.length;
    index.contours.push_back(current);
  };
  for (int32_t i = 0; i < index.recordCount; ++i) {
    const TPathRecord& r = records[size_t(i)];
    const uint8_t kind = r.kind;
    if (kind == kObjectStart) {
      index.objects.back().start = i;
    } else if (kind == kObjectEnd) {
      index.objects.back().end = i;
      ++index.objectCount;
      // An object end closes the current object and opens the next one at the following record.
      index.objects.push_back({i + 1, i + 1, 0});
    } else if (IsDrawing(kind)) {
      // Drawing records before the first contour start measure from the origin.
      current.length += float(DistanceXY(prev, r));
      prev = r;
      current.last = i;
    } else if (IsContourStart(kind)) {
      // The first contour start has no contour before it to close.
      if (!first) closeContour();
      first = false;
      current = {i, i, 0};
      prev = r;
    } else if (kind == kToolLast) {
      ++index.toolCount;
    }
  }
  // The last contour is always pushed, so contours is never empty; the navigator relies on this
  // with front().
  closeContour();
  // The trailing object runs to the last record, but never ends before its own start.
  index.objects.back().end = std::max(index.recordCount - 1, index.objects.back().start);
  return index;
}

void SyncNavigatorPosition(const TPathIndex& index, const Records& records, TNavigatorMode mode,
                           TNavigatorPosition& p) {
  const int32_t contours = int32_t(index.contours.size());
  const int32_t objects = int32_t(index.objects.size());
  const auto lengthBeforeContour = [&](int32_t c) {
    double sum = 0;
    for (int32_t i = 0; i < c; ++i) sum += index.contours[size_t(i)].length;
    return sum;
  };
  switch (mode) {
    case TNavigatorMode::Object: {
      p.object = std::clamp(p.object, 0, objects - 1);
      p.record = index.objects[size_t(p.object)].start;
      // Object mode: the position moves to the object's start, to the first contour at or after
      // it, and to the length of all earlier objects.
      p.contour = FirstAtOrAfter(index.contours, contours, [&](const TPathContour& c) { return c.first >= p.record; });
      double sum = 0;
      for (int32_t i = 0; i < p.object; ++i) sum += index.objects[size_t(i)].length;
      p.length = float(sum);
      break;
    }
    case TNavigatorMode::Contour:
      p.contour = std::clamp(p.contour, 0, contours - 1);
      p.record = index.contours[size_t(p.contour)].first;
      p.object = FirstAtOrAfter(index.objects, objects, [&](const TPathObject& o) { return o.end >= p.record; });
      p.length = float(lengthBeforeContour(p.contour));
      break;
    case TNavigatorMode::Record:
      p.record = std::clamp(p.record, 0, std::max(index.recordCount - 1, 0));
      p.object = FirstAtOrAfter(index.objects, objects, [&](const TPathObject& o) { return o.end >= p.record; });
      // Record mode: the length is that of the earlier contours plus the part of this contour up
      // to the record.
      p.contour = FirstAtOrAfter(index.contours, contours, [&](const TPathContour& c) { return c.last >= p.record; });
      p.length = float(lengthBeforeContour(p.contour) +
                       (records.empty() ? 0 : LengthUpToRecord(records, index.contours[size_t(p.contour)], p.record)));
      break;
    case TNavigatorMode::Length: {
      const double length = std::clamp(double(p.length), 0.0, double(index.totalLength));
      double sum = 0;
      p.object = objects - 1;
      for (int32_t i = 0; i < objects; ++i)
        if ((sum += index.objects[size_t(i)].length) >= length) {
          p.object = i;
          break;
        }
      sum = 0;
      p.contour = contours - 1;
      for (int32_t i = 0; i < contours; ++i) {
        if (sum + index.contours[size_t(i)].length >= length) {
          p.contour = i;
          break;
        }
        sum += index.contours[size_t(i)].length;
      }
      // When no contour reached the length, sum holds every contour's length, so the length before
      // the last contour is computed anew. Example: contours 10 and 20 with 15 asked for give
      // contour 1, sum 10, and the record is searched from there.
      if (p.contour == contours - 1) sum = lengthBeforeContour(p.contour);
      const TPathContour& c = index.contours[size_t(p.contour)];
      p.record = records.empty() ? c.first : RecordAtLength(records, c, sum, length);
      p.length = float(length);
      break;
    }
  }
}

void PickPathPosition(const Records& records, TNavigatorMode mode, double x, double y, TNavigatorPosition& p) {
  double best = kNoDistance;
  int32_t contour = -1, contourFirst = 0, bestRecord = -1, bestContour = 0, bestFirst = 0;
  TPathRecord prev{0, 0, 0, 0};
  for (int32_t i = 0; i < int32_t(records.size()); ++i) {
    const TPathRecord& r = records[size_t(i)];
    if (IsContourStart(r.kind)) {
      ++contour;
      contourFirst = i;
      prev = r;
    } else if (IsDrawing(r.kind)) {
      const double d = SegmentDistance(x, y, prev, r);
      // A drawing record before any contour start is counted in contour 0.
      if (d < best) best = d, bestRecord = i, bestContour = std::max(contour, 0), bestFirst = contourFirst;
      prev = r;
    }
  }
  // Nothing within reach leaves the position unchanged.
  if (bestRecord < 0) return;
  p.contour = bestContour;
  // In contour mode the pick lands on the contour's first record. Object and length are left to
  // the Set call that follows.
  p.record = mode == TNavigatorMode::Contour ? bestFirst : bestRecord;
}

bool RewritePathFromPosition(const std::string& pathFile, int32_t objectStart, int32_t record) {
  Records in;
  if (!drawing::LoadPathRecords(pathFile, in)) return false;
  const int32_t n = int32_t(in.size());
  Records out;
  out.reserve(in.size());
  // A plain path has no object header: it starts at the record itself.
  const bool header = objectStart >= 0 && objectStart < n && in[size_t(objectStart)].kind == kObjectStart;
  if (header) {
    for (int32_t i = objectStart; i < std::min(objectStart + kHeaderRecords, n); ++i) out.push_back(in[size_t(i)]);
    // The restart never falls inside the copied header.
    record = std::max(record, objectStart + kHeaderRecords);
  }
  if (record >= 0 && record < n) {
    const TPathRecord r = in[size_t(record)];
    // A line or 3D point becomes a move to it first, so the rest of the path starts there. A 3D
    // point is also kept itself, and a contour start is copied as it is.
    if (r.kind == kLine || r.kind == kPoint3D) out.push_back({kMove, r.x, r.y, r.z});
    if (r.kind == kPoint3D || IsContourStart(r.kind)) out.push_back(r);
  }
  bool counted = !header;
  for (int32_t i = std::max(record + 1, 0); i < n; ++i) {
    out.push_back(in[size_t(i)]);
    if (!counted && in[size_t(i)].kind == kObjectEnd) {
      // The header's first record counts the records of its object.
      const int32_t count = int32_t(out.size());
      // Once the object's end has been copied, the number of output records so far is written into
      // bytes 5 to 8 of the first output record.
      std::memcpy(reinterpret_cast<uint8_t*>(&out[0]) + 5, &count, sizeof count);
      counted = true;
    }
  }
  return SaveRecords(pathFile, out);
}

bool CutPathToToolObject(const std::string& pathFile, int32_t tool) {
  Records in;
  if (!drawing::LoadPathRecords(pathFile, in)) return false;
  int32_t seen = 0, position = -1;
  for (int32_t i = 0; i < int32_t(in.size()) && position < 0; ++i)
    if (in[size_t(i)].kind == kToolFirst && seen++ == tool) position = i;
  if (position < 0) return false;
  Records out;
  // Copies from four records before the tool through the first object end after it, dropping
  // everything else.
  for (size_t i = size_t(std::max(position - kToolHeadOffset, 0)); i < in.size(); ++i) {
    out.push_back(in[i]);
    if (in[i].kind == kObjectEnd) break;
  }
  return SaveRecords(pathFile, out);
}

// ---- The navigator on screen ------------------------------------------------------------

namespace {

class TNavigator {
 public:
  TNavigator(const std::string& pathFile, Records records)
      : file_(pathFile), records_(std::move(records)), index_(BuildPathIndex(records_)) {
    // Starts at the first contour's first record, then derives object, contour and length in
    // record mode.
    position_.record = index_.contours.front().first;
    SyncNavigatorPosition(index_, records_, TNavigatorMode::Record, position_);
    marker_ = position_.record;
    // The marker is drawn in XOR mode, so drawing it again at the same record erases it.
    ShowMarker(marker_);
  }
  void Run();

 private:
  void ShowMarker(int32_t record) const {
    if (record < 0 || record >= int32_t(records_.size())) return;
    const TPathRecord r = records_[size_t(record)];
    // Only line, move, point, arc and kind-27 records get a marker.
    if (!((r.kind >= kLine && r.kind <= kArc) || r.kind == kSubStart)) return;
    core::SetDrawMode(kRopXor, kMarkerColour);
    ui::DrawWorldMarker(12, r.x, r.y);
  }
  void DrawSection(int32_t from, int32_t to, int16_t colour) const {
    core::SetDrawMode(kRopCopy, colour);
    // Starts one record early, so the first segment has its starting point.
    from = std::max(from - 1, 0);
    for (int32_t i = from; i <= to && i < int32_t(records_.size()); ++i) {
      const TPathRecord r = records_[size_t(i)];
      if (i == from || IsContourStart(r.kind)) ui::WorldMoveTo(r.x, r.y);
      else if (IsDrawing(r.kind)) ui::WorldLineTo(r.x, r.y);
    }
  }
  // The old marker off, the stretch between old and new recoloured (ahead:
  // passed over; back: to be cut again), the marker at the new record.
  void MoveMarker() {
    ShowMarker(marker_);
    if (position_.record > marker_) DrawSection(marker_, position_.record, kAheadColour);
    else if (position_.record < marker_) DrawSection(position_.record, marker_, kBackColour);
    marker_ = position_.record;
    ShowMarker(marker_);
  }
  void Set(TNavigatorMode mode) {
    SyncNavigatorPosition(index_, records_, mode, position_);
    MoveMarker();
  }
  void Pick(TNavigatorMode mode);
  void Step(TNavigatorMode mode);
  bool Menu();

  std::string file_;
  Records records_;
  TPathIndex index_;
  TNavigatorPosition position_;
  // The record where the marker is currently drawn; MoveMarker erases it there before moving.
  int32_t marker_ = 0;
  ui::TChoiceMenu menu_;
  ui::TChoiceNoteLines notes_{};
};

std::string Trimmed(int16_t n, int16_t len) { return core::LanguageText(n, int16_t(-len)); }

std::string WithoutLeadingBlanks(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

void TNavigator::Pick(TNavigatorMode mode) {
  core::TPathRecord2D point{0, 0, 0};
  ui::InputPointInInfoLine(Trimmed(mode == TNavigatorMode::Contour ? kMsgPromptContour : kMsgPromptRecord, 39), point);
  // A cancelled point input changes nothing.
  if (point.kind != kPointAccepted) return;
  PickPathPosition(records_, mode, point.x, point.y, position_);
  Set(mode);
}

void TNavigator::Step(TNavigatorMode mode) {
  ui::TStepValueDialog d;
  // Kept so that Esc can restore the position held before the dialog opened.
  const TNavigatorPosition start = position_;
  std::string caption;
  // The dialog counts from 1; apply converts its value back to an index.
  d.decimals = 0, d.step = 1, d.minValue = 1;
  switch (mode) {
    case TNavigatorMode::Object:
      caption = Trimmed(kMsgTool, 20), d.value = float(position_.object + 1), d.maxValue = float(index_.toolCount);
      break;
    case TNavigatorMode::Contour:
      caption = Trimmed(kMsgStepContour, 15), d.value = float(position_.contour + 1);
      d.maxValue = float(index_.contours.size());
      break;
    case TNavigatorMode::Record:
      caption = Trimmed(kMsgStepRecord, 15), d.value = float(position_.record + 1);
      d.minValue = float(index_.contours.front().first + 1);
      // The upper bound leaves out the last record, and one more when the path holds tools.
      d.maxValue = float(index_.recordCount - 1 - (index_.toolCount > 0 ? 1 : 0));
      break;
    case TNavigatorMode::Length: {
      const float total = index_.totalLength;
      caption = Trimmed(kMsgStepLength, 19), d.value = position_.length, d.minValue = 0, d.maxValue = total;
      // Longer paths get fewer decimals and bigger steps: a total of 50000 shows 2 decimals and
      // steps by 10.
      if (total < 10000) d.decimals = 3, d.step = 1;
      else if (total < 100000) d.decimals = 2, d.step = 10;
      else if (total < 1000000) d.decimals = 1, d.step = 100;
      else d.decimals = 0, d.step = 500;
      break;
    }
  }
  // The maximum is never below the minimum, for example with no tools counted.
  d.maxValue = std::max(d.maxValue, d.minValue);
  d.value = std::clamp(d.value, d.minValue, d.maxValue);
  const auto apply = [&](float value) {
    if (mode == TNavigatorMode::Length) position_.length = value;
    else {
      const int32_t v = int32_t(std::lround(value)) - 1;
      if (mode == TNavigatorMode::Object) position_.object = v;
      else if (mode == TNavigatorMode::Contour) position_.contour = v;
      else position_.record = v;
    }
    Set(mode);
  };
  d.repeatClock = ui::StepClockReading();
  ui::OpenStepValueDialog(int16_t(std::max(core::ScreenMaxX / 8, 1)), 10, caption, d);
  ui::WaitMouseRelease();
  core::ClearKeyBuffer();
  float shown = d.value;
  do {
    ui::PollStepValueDialog(d, true);
    // Each change is applied as soon as it is seen, so the marker follows the dialog.
    if (d.exitCode == 0 && d.value != shown) apply(shown = d.value);
  } while (d.exitCode == 0);
  ui::CloseWindow(d.window);
  // Exit code 3 restores the starting position, synchronised in record mode.
  if (d.exitCode == 3) {
    position_ = start;
    Set(TNavigatorMode::Record);
  } else {
    // Any other exit applies the final value within the dialog's bounds.
    apply(std::clamp(d.value, d.minValue, d.maxValue));
  }
}

bool TNavigator::Menu() {
  const auto count = [](int32_t v) { return WithoutLeadingBlanks(ui::LongIntText(v, 1)); };
  const auto length = [](float v) { return WithoutLeadingBlanks(ui::FloatText(1, 0, v)); };
  const std::string plus = "+/- ";
  menu_.entries[0] = Trimmed(kMsgPickContour, 19), menu_.pictureKeys[0] = "PaintObjekt";
  menu_.entries[1] = Trimmed(kMsgPickRecord, 19), menu_.pictureKeys[1] = "AbPosition";
  menu_.entries[2] = plus + Trimmed(kMsgTool, 20) + " " + count(position_.object + 1) + " / " + count(index_.toolCount);
  menu_.pictureKeys[2] = "Werkzeug";
  menu_.entries[3] = plus + Trimmed(kMsgContour, 19) + " " + count(position_.contour + 1) + " / " +
                     count(int32_t(index_.contours.size()));
  menu_.pictureKeys[3] = "PaintObjekt";
  menu_.entries[4] =
      plus + Trimmed(kMsgRecord, 19) + " " + count(position_.record + 1) + " / " + count(index_.recordCount);
  menu_.pictureKeys[4] = "AbPosition";
  menu_.entries[5] = plus + Trimmed(kMsgLength, 16) + " " + length(position_.length) + " / " + length(index_.totalLength);
  menu_.pictureKeys[5] = "AbStartweg";
  menu_.entries[6] = Trimmed(kMsgOk, 20), menu_.pictureKeys[6] = "OK";
  ui::RunChoiceMenu(menu_);
  switch (menu_.selection) {
    case 1: Pick(TNavigatorMode::Contour); break;
    case 2: Pick(TNavigatorMode::Record); break;
    // Stepping opens only when there is more than one of the thing to step through, or any length
    // at all.
    case 3: if (index_.toolCount > 1) Step(TNavigatorMode::Object); break;
    case 4: if (index_.contours.size() > 1) Step(TNavigatorMode::Contour); break;
    case 5: if (index_.recordCount > 1) Step(TNavigatorMode::Record); break;
    case 6: if (index_.totalLength > 0) Step(TNavigatorMode::Length); break;
    case 7:
      if (!core::AskYesNo(Trimmed(kMsgConfirm, 20) + "\r\n" + Trimmed(kMsgSure, 39))) break;
      // The rewrite keeps the old path whole when it fails.
      if (RewritePathFromPosition(file_, index_.objects[size_t(position_.object)].start, position_.record))
        drawing::RedrawCurrentView(file_, kPlanView);
      return false;
    default: return false;
  }
  // The next round opens the menu on its first entry.
  menu_.selection = 1;
  return true;
}

void TNavigator::Run() {
  menu_.x = core::MouseX, menu_.y = core::MouseY;
  menu_.title = Trimmed(kMsgTitle, 17);
  menu_.pictureName = "MASCHINEHPGL", menu_.pictureWidth = 170, menu_.pictureHeight = 100;
  for (int i = 0; i < 3; ++i) notes_[size_t(i)] = Trimmed(int16_t(kMsgInfo + i), 29);
  menu_.noteLines = &notes_;
  menu_.selection = 1;
  while (Menu()) {
  }
  // Drawing the marker once more erases it before the navigator closes.
  ShowMarker(marker_);
}

}  // namespace

void StartPositionNavigator(const std::string& pathFile) {
  core::HideCrosshair();
  ui::EnterArrowCursorMode();
  Records records;
  if (!drawing::LoadPathRecords(pathFile, records) || records.empty()) return;  // no path, no position
  drawing::RedrawCurrentView(pathFile, kPlanView);
  TNavigator navigator(pathFile, std::move(records));
  navigator.Run();
}

void KeepSingleToolObject(const std::string& pathFile) {
  std::vector<core::TToolRecord> tools;
  std::vector<int32_t> positions;
  {
    // The block ends the channel's lifetime before the path file is rewritten.
    drawing::TChannel channel;
    if (channel.Open(pathFile, core::kChannelPath)) drawing::ReadToolsFromVectorFile(tools, positions, channel.id());
  }
  if (tools.empty()) {
    core::ShowErrorText(kMsgNoTool);
    core::ClearKeyBuffer();
    return;
  }
  const int32_t count = int32_t(tools.size());
  // The dialog shows at least the 200 entries of the tool table, each in its layer's colour.
  std::vector<core::TToolRecord> table(std::max<size_t>(tools.size(), core::kToolTableEntries));
  for (size_t i = 0; i < table.size(); ++i) {
    if (i < tools.size()) table[i] = tools[i];
    else core::InitToolRecord(table[i], ui::LayerColor(int16_t(std::min<size_t>(i, 32767))));
  }
  int16_t index = 0;
  const int16_t last = int16_t(std::min<int32_t>(count - 1, 32767));
  // Only an index among the path's own tools cuts the path; a padding entry does nothing.
  if (drawing::ChooseTool(Trimmed(kMsgChooseTool, 20), table, index, 0, last) && index >= 0 && index < count &&
      CutPathToToolObject(pathFile, index))
    drawing::RedrawCurrentView(pathFile, kPlanView);
  core::ClearKeyBuffer();
}

}  // namespace exchange
