/*
 * Reads and writes relief file heads along two routes: a channel read followed by
 * CheckReliefHeader, and the checked file operations that set FileErrorState, followed by
 * RepairReliefHeader. Both repairs share RepairOriginAndSteps. The extent functions share
 * XYExtents and FinishExtents, which widen spans that are too narrow and mark such a box through
 * min.kind. New heads are built by InitReliefHeader, and ReliefZScaleForRange picks a stepped z
 * scale for a height range.
 */
#include "relief/relief_header.hpp"

#include <cmath>
#include <cstring>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_stream.hpp"

namespace relief {

namespace {

constexpr uint16_t kTextRelief = 697;
constexpr uint16_t kTextInvalidData = 58;
// ResetChecked opens with a record size of 4, so the head is read and written as this many 4-byte
// records, and a full read returns exactly this count.
constexpr int32_t kHeaderLongRecords = core::kReliefHeaderBytes / 4;
constexpr float kFloatRangeSpan = 0.01f;  // mm: the span of a flat float relief

bool Within(float v, float limit) { return v >= -limit && v <= limit; }  // false for NaN

// Rules 1 and 2 of both repairs.
void RepairOriginAndSteps(core::TReliefHeader& h) {
  // A single coordinate out of range resets all three, so a bad OriginX also clears a good
  // ZOffset.
  if (!Within(h.OriginX, 10000) || !Within(h.OriginY, 10000) || !Within(h.ZOffset, 5000))
    h.OriginX = h.OriginY = h.ZOffset = 0;
  // The unusable-value pass runs first and turns negative, NaN or infinite steps and scale into 0;
  // the lines below then turn every 0 into 1.
  core::ClearUnusableReliefSteps(h);
  if (h.StepX == 0) h.StepX = 1;
  if (h.StepY == 0) h.StepY = 1;
  if (h.ZScale == 0) h.ZScale = 1;
}

// A span below the minimum is widened from the minimum corner; false when it
// was. (The box's fields are packed: they go by value.)
bool WidenSpan(float low, float high, float minimum, float& widened) {
  widened = high;
  // The difference is taken in double, and a NaN bound fails the test. Example: low 2, high 2.3,
  // minimum 0.5 gives widened 2.5 and false.
  if (double(high) - double(low) >= double(minimum)) return true;
  widened = low + minimum;
  return false;
}

void XYExtents(const core::TReliefHeader& h, core::TBox3D& box) {
  // With zero columns or rows the maximum equals the origin, not one step below it.
  const int32_t columns = h.Columns == 0 ? 1 : h.Columns, rows = h.Rows == 0 ? 1 : h.Rows;
  box.min.kind = 10, box.max.kind = 5;
  box.min.x = h.OriginX, box.min.y = h.OriginY;
  box.max.x = h.OriginX + h.StepX * float(columns - 1);
  box.max.y = h.OriginY + h.StepY * float(rows - 1);
}

void FinishExtents(core::TBox3D& box, float minimumXY) {
  float x, y, z;
  const bool validX = WidenSpan(box.min.x, box.max.x, minimumXY, x);
  const bool validY = WidenSpan(box.min.y, box.max.y, minimumXY, y);
  // The z minimum is fixed at 0.005 whatever minimumXY the caller gives.
  const bool validZ = WidenSpan(box.min.z, box.max.z, 0.005f, z);
  const bool valid = validX && validY && validZ;
  // All three maxima are written only after every span is checked; the minima never move.
  box.max.x = x, box.max.y = y, box.max.z = z;
  if (!valid) box.min.kind = 0;
}

}  // namespace

// ---- Input and output ------------------------------------------------------------------

void ReadReliefFileHeader(const std::string& name, core::TReliefHeader& header) {
  // Every early return leaves this zero head. The read goes into a separate record, so a failed
  // read never leaves half a head.
  std::memset(&header, 0, sizeof header);
  TReliefChannel file;
  if (!file.Open(name, core::kAccessRead)) return;
  core::TReliefHeader read{};
  if (!file.ReadHeader(read)) return;
  header = read;
  // The check runs only after a complete read, so failing paths return the zero head unchecked.
  CheckReliefHeader(header);
}

void ReadReliefWorkHeader(core::TReliefHeader& header) { ReadReliefFileHeader(ReliefWorkFileName(), header); }

void WriteReliefFileHeader(const std::string& name, const core::TReliefHeader& header) {
  TReliefChannel file;
  if (file.Open(name, core::kAccessReadWrite)) file.WriteHeader(header);
}

void ReadRepairedReliefHeader(const std::string& name, core::TReliefHeader& header) {
  std::memset(&header, 0, sizeof header);
  core::TFile f;
  core::FileAssign(f, ReliefFilePath(name));
  core::ResetChecked(f, 4, core::kAccessRead);
  if (!f.stream.IsOpen()) return;
  core::TReliefHeader read{};
  int32_t n = 0;
  core::BlockReadChecked(f, &read, kHeaderLongRecords, n);
  core::CloseChecked(f);
  // A short read keeps the zero head, but unlike a failed open it still goes through the repair
  // below, so it comes back with steps and z scale of 1.
  if (n == kHeaderLongRecords) header = read;
  RepairReliefHeader(header);
}

void RewriteReliefHeader(const std::string& name, const core::TReliefHeader& header) {
  core::TFile f;
  core::FileAssign(f, ReliefFilePath(name));
  core::ResetChecked(f, 4, core::kAccessReadWrite);
  if (!f.stream.IsOpen()) return;
  int32_t n = 0;
  core::BlockWriteChecked(f, &header, kHeaderLongRecords, n);
  core::CloseChecked(f);
}

bool ReliefFileFits(const std::string& name, const core::TReliefHeader& header) {
  const int64_t size = core::FileByteSize(ReliefFilePath(name));
  if (core::ReliefSizeFits(header, size)) return true;
  core::FileErrorState = kReliefFileRefused;
  return false;
}

// ---- Repair --------------------------------------------------------------------------

void RepairReliefHeader(core::TReliefHeader& h) {
  RepairOriginAndSteps(h);
  // Written as a negated comparison so that a NaN range counts as empty too.
  if (!(double(h.ZMax) - double(h.ZMin) > 0)) {
    if (core::HasFloatRows(h)) {
      // A non-finite ZMin would leave ZMax non-finite as well, so it becomes 0 and the range
      // becomes 0..0.01.
      if (!std::isfinite(h.ZMin)) h.ZMin = 0;
      h.ZMax = h.ZMin + kFloatRangeSpan;
    } else {
      h.ZMin = -1000, h.ZMax = 1000;
      h.RowType = core::kRepairedRowType;
    }
  }
  // The column limit is tested after the repairs and only reports; the column count stays as read.
  if (h.Columns > core::kMaxReliefColumns) core::FileErrorState = 1;
}

void CheckReliefHeader(core::TReliefHeader& h) {
  RepairOriginAndSteps(h);
  // Equal bounds pass here, while the silent repair wants a strictly positive height range.
  if (h.RawMax >= h.RawMin) return;
  h.RawMin = core::kReliefHoleRaw, h.RawMax = core::kReliefRawHigh;
  // The warning appears each time such a head is checked, that is, on every ReadReliefFileHeader
  // of that file.
  core::ShowWarning(core::LanguageText(kTextRelief, -19) + " - " + core::LanguageText(kTextInvalidData, -39));
  if (!core::HasFloatRows(h)) h.RowType = core::kRepairedRowType;
}

// ---- Geometry ------------------------------------------------------------------------

void ReliefHeaderExtents(const core::TReliefHeader& h, core::TBox3D& box) {
  XYExtents(h, box);
  if (core::HasFloatRows(h)) {
    box.min.z = h.ZMin, box.max.z = h.ZMax;
  } else {
    // For int16 rows the heights come from the raw bounds, scaled and shifted by ZOffset.
    box.min.z = float(h.RawMin) * h.ZScale + h.ZOffset;
    box.max.z = float(h.RawMax) * h.ZScale + h.ZOffset;
  }
  FinishExtents(box, 0.5f);
}

void ScaledReliefHeaderExtents(const core::TReliefHeader& h, core::TBox3D& box, bool addZOffset) {
  XYExtents(h, box);
  const float offset = addZOffset ? h.ZOffset : 0.0f;
  // Float reliefs are also taken from the raw range here. Without addZOffset the heights are
  // relative to a zero offset.
  box.min.z = float(h.RawMin) * h.ZScale + offset;
  box.max.z = float(h.RawMax) * h.ZScale + offset;
  FinishExtents(box, 0.1f);
}

void ReliefWorkFileExtents(core::TBox3D& box, bool addZOffset) {
  core::TReliefHeader h;
  ReadReliefWorkHeader(h);
  ScaledReliefHeaderExtents(h, box, addZOffset);
}

// ---- New heads -----------------------------------------------------------------------

bool InitReliefHeader(core::TReliefHeader& h, int32_t rows, int32_t columns, int16_t rawMin, int16_t rawMax,
                      float stepX, float stepY, float zScale, float originX, float originY, float zOffset,
                      const std::string& name) {
  // The limits are tested before the memset, so a refused head is left untouched. Within them both
  // counts fit the uint16 fields.
  if (columns < 0 || columns > core::kMaxReliefColumns || rows < 0 || rows > core::kMaxReliefRows) return false;
  const uint32_t rowTable = h.RowTable;  // left as the caller's buffer held it
  std::memset(&h, 0, sizeof h);
  h.RowTable = rowTable;
  h.FileKind = 2;
  h.RowType = 0;
  h.Rows = uint16_t(rows), h.Columns = uint16_t(columns);
  h.RawMin = rawMin, h.RawMax = rawMax;
  h.StepX = stepX, h.StepY = stepY, h.ZScale = zScale;
  h.OriginX = originX, h.OriginY = originY, h.ZOffset = zOffset;
  // ZMin and ZMax leave out zOffset: raw -100..100 with scale 0.01 gives -1..1 whatever the
  // offset.
  h.ZMin = float(rawMin) * zScale;
  h.ZMax = float(rawMax) * zScale;
  core::SetReliefHeaderName(h, name);
  return true;
}

float ReliefZScaleForRange(float v) {
  static constexpr struct {
    float upTo, scale;
  } kSteps[] = {{3, 0.0001f},  {6, 0.0002f},  {9, 0.0003f},   {12, 0.0004f}, {15, 0.0005f}, {18, 0.0006f},
                {21, 0.0007f}, {24, 0.0008f}, {27, 0.0009f},  {30, 0.001f},  {45, 0.0015f}, {60, 0.002f},
                {90, 0.003f},  {120, 0.004f}, {150, 0.005f},  {180, 0.006f}, {210, 0.007f}, {240, 0.008f},
                {270, 0.009f}, {300, 0.01f},  {450, 0.015f},  {600, 0.02f},  {900, 0.03f},  {1500, 0.05f},
                {3000, 0.1f}};
  // The table rises, so the first limit at or above v wins: v = 10 gives 0.0004 and a negative v
  // gives 0.0001.
  for (const auto& s : kSteps)
    if (v <= s.upTo) return s.scale;
  // NaN passes no limit and gets the smallest scale. Beyond 3000 the scale grows linearly: 6000
  // gives 0.2.
  return std::isnan(v) ? kSteps[0].scale : v / 30000.0f;
}

}  // namespace relief
