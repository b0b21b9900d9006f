#include "drawing/contour_fill.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/record_channels.hpp"
#include "core/work_backup.hpp"
#include "drawing/layers.hpp"
#include "drawing/plane_geometry.hpp"
#include "ui/info_lines.hpp"
#include "ui/view_transform.hpp"

namespace drawing {

uint8_t ContourFillErrorCode = kFillDone;

namespace {

using core::TPathRecord;

constexpr int16_t kRopCopy = 13;
constexpr uint16_t kTextWriteFailed = 8;
constexpr int kBlock0Size = 152, kFillOptionsByte = 100;
constexpr uint8_t kFillContoursBit = 0x10;
constexpr uint8_t kPointsOrTools = 0x03;  // VectorFileContentFlags: 3D points, tool records
constexpr int32_t kStageRecords = 1000;   // a contour longer than this waits in the scratch file
constexpr int32_t kWholeBandBelow = 2500;  // fewer records are scanned as one band
constexpr int32_t kBandLimit = 5000;       // a band must hold fewer records
constexpr int32_t kFirstBandTarget = 1000, kSmallestBandTarget = 250;
constexpr int16_t kRamPage = 1000;
constexpr float kRangeStart = 10000.0f;

bool IsPoint(const TPathRecord& r) { return r.kind == 10 || r.kind == 12; }

// Every scan line of a fill goes through here: crossings found, strokes
// drawn in pairs; false when the line gave up.
void DrawScanLine(std::span<const TPathRecord> records, float& y, float nudge, std::vector<float>& xs) {
  if (!FindScanLineCrossings(records, y, nudge, xs)) return;
  for (size_t i = 0; i + 1 < xs.size(); i += 2) {
    ui::WorldMoveTo(xs[i], y);
    ui::WorldLineTo(xs[i + 1], y);
  }
}

// The lines of one band, from y down while y stays at or above low; y ends
// at the next line below the band.
bool ScanDownTo(std::span<const TPathRecord> records, float& y, float low, float spacing, std::vector<float>& xs) {
  const float nudge = spacing / 20.0f;
  while (y >= low) {
    DrawScanLine(records, y, nudge, xs);
    if (ui::CheckEscCancel()) return false;
    const float next = y - spacing;
    if (!(next < y)) return true;  // a spacing lost against y's size could never move the line on
    y = next;
  }
  return true;
}

// ---- Gathering the closed contours ------------------------------------------------

// One pass over a path file: the current contour staged in memory (and in
// the scratch file when longer), finished at the next move.
class TContourCollector {
 public:
  TContourCollector(uint8_t& error, core::TRamFile& ram, int16_t stage) : error_(error), ram_(ram), stage_(stage) {
    buffer_.reserve(size_t(kStageRecords));
  }

  void Take(const TPathRecord& r) {
    if (r.kind == 11) {
      pending_ = r;
      hasPending_ = true;
      return;
    }
    if (!IsPoint(r)) return;
    if (hasPending_) {
      Finish();
      Store(pending_);
      start_ = pending_;
      hasPending_ = false;
    } else if (count_ == 0) {
      start_ = r;  // a path that begins without a move starts at its first point
    }
    Store(r);
    last_ = r;
  }

  // The contour at hand, passed on and forgotten.
  void Finish() {
    if (count_ >= 2) {
      const bool closed = PointDistanceXY(start_, last_) <= kClosedContourGap;
      PassOn(closed);
      if (closed && (start_.x != last_.x || start_.y != last_.y)) Emit(TPathRecord{10, start_.x, start_.y, start_.z}, true);
    }
    buffer_.clear();
    count_ = 0;
    if (staged_ > 0) {
      core::SeekChannel(stage_, 0);
      core::FileTruncate(core::ChannelFiles[stage_]);
    }
    staged_ = 0;
  }

 private:
  void Store(const TPathRecord& r) {
    if (int32_t(buffer_.size()) == kStageRecords) Spill();
    buffer_.push_back(r);
    ++count_;
  }

  void Spill() {
    uint16_t written = 0;
    if (!core::WriteRecordsFrom(stage_, buffer_.data(), uint16_t(buffer_.size()), written) ||
        written != buffer_.size())
      error_ = 1;
    staged_ += int32_t(buffer_.size());
    buffer_.clear();
  }

  // The records of the contour in order, from the scratch file first.
  void PassOn(bool closed) {
    if (staged_ > 0) {
      Spill();
      core::SeekChannel(stage_, 0);
      std::vector<TPathRecord> block(static_cast<size_t>(kStageRecords));
      for (uint16_t read = 1; read > 0 && error_ == 0;) {
        if (!core::ReadRecordsInto(stage_, block.data(), uint16_t(kStageRecords), read)) error_ = 1;
        for (uint16_t i = 0; i < read; ++i) Emit(block[i], closed);
      }
      return;
    }
    for (const TPathRecord& r : buffer_) Emit(r, closed);
  }

  void Emit(const TPathRecord& r, bool closed) {
    if (r.kind == 11)
      ui::WorldMoveTo(r.x, r.y);
    else
      ui::WorldLineTo(r.x, r.y);
    if (!closed) return;
    int16_t written = 0;
    core::WriteRamFile(ram_, &r, 1, written);
    if (written != 1) error_ = 1;
  }

  uint8_t& error_;
  core::TRamFile& ram_;
  int16_t stage_;
  std::vector<TPathRecord> buffer_;
  int32_t count_ = 0, staged_ = 0;
  TPathRecord pending_{}, start_{}, last_{};
  bool hasPending_ = false;
};

// A leading box (a kind-1 record and a kind-5 record) is not part of the path.
int32_t FirstPathRecord(int16_t channel) {
  TPathRecord head[2] = {};
  uint16_t read = 0;
  core::ReadRecordsInto(channel, head, 2, read);
  core::SeekChannel(channel, 0);
  return read == 2 && head[0].kind == 1 && head[1].kind == 5 ? 2 : 0;
}

// False when the user cancelled with Esc.
bool ReadAllContours(uint8_t& error, int16_t input, TContourCollector& collector) {
  core::SeekChannel(input, FirstPathRecord(input));
  std::vector<TPathRecord> page(core::kPageRecords);
  for (uint16_t read = 1; read > 0 && error == 0;) {
    if (!core::ReadRecordsInto(input, page.data(), core::kPageRecords, read)) error = 1;
    for (uint16_t i = 0; i < read; ++i) collector.Take(page[i]);
    if (read > 0 && ui::CheckEscCancel()) return false;
  }
  collector.Finish();
  return true;
}

// ---- Bands --------------------------------------------------------------------------

struct TYRange {
  float low = kRangeStart, high = -kRangeStart;
  int32_t count = 0;
};

TYRange RamFileRange(core::TRamFile& ram, std::vector<TPathRecord>& page) {
  TYRange range;
  core::SeekRamFile(ram, 0);
  for (int16_t read = 1; read > 0;) {
    core::ReadRamFile(ram, page.data(), kRamPage, read);
    for (int16_t i = 0; i < read; ++i) {
      const TPathRecord& r = page[size_t(i)];
      const float y = r.y;  // a copy: the record is packed
      if (IsPoint(r)) range.low = std::min(range.low, y), range.high = std::max(range.high, y);
    }
    range.count += read;
  }
  return range;
}

// The records whose segments reach into low..high, in file order. A segment
// reaching in from outside brings its first point along as a move, so that
// it starts no segment with whatever was kept before it. Stops at limit.
void CollectBand(core::TRamFile& ram, float low, float high, int32_t limit, std::vector<TPathRecord>& page,
                 std::vector<TPathRecord>& band) {
  band.clear();
  TPathRecord previous{};
  bool previousKept = false, havePrevious = false;
  core::SeekRamFile(ram, 0);
  for (int16_t read = 1; read > 0 && int32_t(band.size()) < limit;) {
    core::ReadRamFile(ram, page.data(), kRamPage, read);
    for (int16_t i = 0; i < read; ++i) {
      const TPathRecord& r = page[size_t(i)];
      const float y = r.y, before = previous.y;  // copies: the records are packed
      const bool inside = IsPoint(r) && y >= low && y <= high;
      const bool reaches = r.kind == 10 && havePrevious && std::min(before, y) <= high && std::max(before, y) >= low;
      const bool keep = inside || reaches;
      if (keep && reaches && !previousKept) band.push_back(TPathRecord{11, previous.x, previous.y, previous.z});
      if (keep) band.push_back(r);
      previous = r, previousKept = keep, havePrevious = true;
    }
  }
}

float BandHeight(const TYRange& range, int32_t target, float spacing) {
  const int32_t bands = range.count / target;
  const float height = bands > 0 ? (range.high - range.low) / float(bands) : range.high - range.low;
  // Records all on one height give a band of no height, which would never
  // move on: a band is at least one line high.
  return std::max(height, spacing);
}

uint8_t FillBands(core::TRamFile& ram, const TYRange& range, float bottom, float top, float spacing) {
  std::vector<TPathRecord> page(static_cast<size_t>(kRamPage)), band;
  std::vector<float> xs;
  float y = top;
  if (range.count < kWholeBandBelow) {
    CollectBand(ram, -INFINITY, INFINITY, INT32_MAX, page, band);
    return ScanDownTo(band, y, bottom, spacing, xs) ? kFillDone : kFillCancelled;
  }
  int32_t target = kFirstBandTarget;
  float height = BandHeight(range, target, spacing);
  // A line moved up through a point may rise above its band's top.
  const float rise = float(kScanLineTries + 1) * spacing / 20.0f;
  while (y >= bottom) {
    CollectBand(ram, y - height, y + rise, kBandLimit, page, band);
    if (int32_t(band.size()) >= kBandLimit) {
      if (target < kSmallestBandTarget) return kFillTooDense;
      target /= 2;
      height = BandHeight(range, target, spacing);
      continue;
    }
    const float low = std::max(y - height, bottom);
    const float before = y;
    if (!ScanDownTo(band, y, low, spacing, xs)) return kFillCancelled;
    if (!(y < before)) break;
  }
  return kFillDone;
}

}  // namespace

bool FindScanLineCrossings(std::span<const TPathRecord> records, float& y, float nudge, std::vector<float>& xs) {
  for (int tries = 0; tries < kScanLineTries; ++tries) {
    xs.clear();
    bool throughPoint = false;
    for (size_t i = 1; i < records.size() && !throughPoint; ++i) {
      const TPathRecord& b = records[i];
      if (b.kind != 10) continue;
      const float x0 = records[i - 1].x, y0 = records[i - 1].y, x1 = b.x, y1 = b.y;
      throughPoint = y0 == y || y1 == y;
      const float dy = y1 - y0;
      if (dy == 0.0f || throughPoint) continue;
      const float t = (y - y0) / dy;
      if (t > 0.0f && t < 1.0f) xs.push_back(x0 + t * (x1 - x0));
    }
    if (!throughPoint && xs.size() % 2 == 0) {
      std::sort(xs.begin(), xs.end());
      return true;
    }
    y += nudge;
  }
  xs.clear();
  return false;
}

bool DrawScanLineFill(std::span<const TPathRecord> records, int16_t colour, float spacing) {
  float low = kRangeStart, high = -kRangeStart;
  for (const TPathRecord& r : records) {
    const float y = r.y;  // a copy: the record is packed
    if (IsPoint(r)) low = std::min(low, y), high = std::max(high, y);
  }
  if (!(spacing > 0.0f) || !std::isfinite(spacing)) return true;
  core::SetDrawColor(colour);
  const float nudge = spacing / 20.0f;
  std::vector<float> xs;
  float y = high - nudge;
  // Lines above the view draw nothing: skipped in whole spacings, so that
  // the lines in view keep their heights. A deep zoom would otherwise scan
  // billions of lines off the screen.
  if (y > ui::ViewEndY) y -= std::floor((y - ui::ViewEndY) / spacing) * spacing;
  low = std::max(low, ui::ViewOriginY - spacing);
  for (; y > low;) {
    DrawScanLine(records, y, nudge, xs);
    if (ui::CheckEscCancel()) return false;
    const float next = y - spacing;
    if (!(next < y)) break;
    y = next;
  }
  return true;
}

bool DrawScanLineFill(const TVectorArray& arr, int16_t colour, float spacing) {
  const size_t n = size_t(std::clamp<int32_t>(arr.count, 0, int32_t(arr.items.size())));
  return DrawScanLineFill(std::span<const TPathRecord>(arr.items.data(), n), colour, spacing);
}

void CollectClosedContours(uint8_t& error, const std::string& fileName, core::TRamFile& ram, int16_t colour) {
  int16_t input = 0, stage = 0;
  bool cancelled = false;
  core::OpenChannel(fileName, core::kChannelPath, input, core::kAccessRead);
  if (input != 0) core::OpenChannel(WorkFilePath(kContourStageFile), core::kChannelPathNew, stage, core::kAccessReadWrite);
  if (input == 0 || stage == 0) {
    error = 1;
  } else {
    core::SetDrawColor(colour);
    TContourCollector collector(error, ram, stage);
    cancelled = !ReadAllContours(error, input, collector);
  }
  if (input != 0) core::CloseChannel(input);
  if (stage != 0) core::CloseChannel(stage);
  if (error != 0) core::ShowErrorText(kTextWriteFailed);
  // What was gathered before an Esc is no fill the user still wants.
  if (cancelled) error = 1;
}

void FillContoursInBands(uint8_t& error, core::TRamFile& ram, int16_t colour, float spacing) {
  ContourFillErrorCode = kFillDone;
  if (ram.recordCount == 0 || !(spacing > 0.0f) || !std::isfinite(spacing)) return;
  std::vector<TPathRecord> page(static_cast<size_t>(kRamPage));
  const TYRange range = RamFileRange(ram, page);
  const float bottom = std::max(ui::ViewOriginY, range.low), top = std::min(range.high, ui::ViewEndY);
  core::SetDrawMode(kRopCopy, colour);
  if (top >= bottom) ContourFillErrorCode = FillBands(ram, range, bottom, top, spacing);
  if (ContourFillErrorCode != kFillDone) error = 1;
}

void FillActiveLayerContours() {
  const int16_t layer = ActiveLayer;
  if (layer >= kLayerSlots || LayerRecordCounts[size_t(layer)] <= 0) return;
  uint8_t block[kBlock0Size] = {};
  core::ReadParamBlock(0, block, kBlock0Size);
  if ((block[kFillOptionsByte] & kFillContoursBit) == 0) return;
  const std::string name = LayerFileName(layer);
  if ((core::VectorFileContentFlags(name) & kPointsOrTools) != 0) return;
  core::TRamFile ram;
  core::InitRamFile(ram);
  uint8_t error = 0;
  const int16_t colour = CurrentLayerColor();
  CollectClosedContours(error, name, ram, colour);
  if (ram.recordCount > 0 && error == 0) FillContoursInBands(error, ram, colour, 1.0f / ui::ViewScaleY);
  core::FreeRamFile(ram);
}

void FillRectByLines(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const int16_t end = int16_t(std::min<int32_t>(int32_t(x2) + 1, INT16_MAX));
  for (int32_t y = y1; y <= y2; ++y) core::DrawLine(x1, int16_t(y), end, int16_t(y));
}

void ResetContourFillState() { ContourFillErrorCode = kFillDone; }

}  // namespace drawing
