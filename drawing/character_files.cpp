/*
 * Keeps one character set image in memory and moves between it and path records in both
 * directions. On reading, LoadCharacterFile fills the image and records how many bytes came.
 * SlotBytes bounds one glyph by the next slot's start and by those bytes. TZeiDecoder then walks
 * the glyph's records and tracks a pen in font units. It places each point through
 * TGlyphPlacement, gathers the results in the page buffer and flushes them to a channel;
 * ZeiGlyphBox reuses it without a channel to measure ink. On export, TZeiWriter turns path records
 * back into ZEI records inside the image's data area. Whenever more data would not fit, it writes
 * a numbered file and resets the image. Export replaces the loaded set and frees it at the end.
 */
#include "drawing/character_files.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/record_channels.hpp"
#include "core/work_area.hpp"
#include "drawing/curves.hpp"
#include "drawing/glyph_render.hpp"
#include "platform/files.hpp"
#include "ui/info_lines.hpp"
#include "ui/path_drawing.hpp"
#include "ui/view_transform.hpp"

namespace drawing {

std::unique_ptr<TZeiCharacterFile> CharacterImage;
int32_t CharacterImageBytes = 0;

namespace {

// The array holds 21 bytes counting the terminator, but only the first 20 are copied into the
// head.
constexpr char kZeiHead[] = "ubu 86            20";
static_assert(sizeof kZeiHead == 21);
constexpr float kPi = 3.14159265358979f;
constexpr float kRadiansPerDegree = kPi / 180.0f;
// An empty image counts the head, the table and one byte: 628.
constexpr int32_t kEmptyImageBytes = kZeiDataStart + 1;
// Output is written in blocks; what is pending never reaches the buffer's end.
constexpr uint16_t kFlushAt = 4900;
// A curve group with fewer than 5 or more than 100 points is not drawn at all.
constexpr int kMaxGroupPoints = 100;
constexpr int kMinGroupPoints = 5;
constexpr int32_t kMaxArcPoints = 1000;  // intermediate points of one arc record

// Copying avoids an unaligned read; the two bytes are taken in host byte order.
uint16_t ReadU16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// The hundredths byte is passed separately because its offset differs between record layouts.
float Number(const uint8_t* wholeAt, uint8_t hundredths) { return DecodeZeiNumber(ReadU16(wholeAt), hundredths); }

// ---- Rendering -------------------------------------------------------------------------

// Glyph units to millimetres: scale and width, slant, shear about the pivot,
// rotation about (pivot, 0), origin; z passes through.
struct TZeiPoint {
  // The decoder uses 10 for a drawn point, 11 for a move and 12 for a 3D step.
  uint8_t kind;
  float x, y, z;
};

// A record of a known opcode, as long as its layout at least.
bool ZeiRecordFits(const uint8_t* r, int32_t length) {
  // The minimum length of each opcode's record. Byte 0 of a record is its length and byte 1 is its
  // opcode.
  static constexpr std::array<std::pair<uint8_t, int32_t>, 8> kLayout{{{kZeiRelative, 10},
                                                                        {kZeiAbsolute, 10},
                                                                        {kZeiRelative3D, 12},
                                                                        {kZeiArc, 12},
                                                                        {kZeiTool, 2},
                                                                        {kZeiSkip, 2},
                                                                        {kZeiGroupStart, 2},
                                                                        {kZeiGroupEnd, 2}}};
  // Without both the length and the opcode byte, no layout can be checked.
  if (length < 2) return false;
  const auto it = std::find_if(kLayout.begin(), kLayout.end(), [&](auto& e) { return e.first == r[1]; });
  return it != kLayout.end() && length >= it->second;
}

// Decodes one glyph in a single pass: Run calls Start, then one Record per record, then Flush. The
// pen x_, y_, z_ is in font units; placed_ holds the last placed record.
class TZeiDecoder {
 public:
  // Steps below 1 become 1, so each spline span yields at least one point.
  TZeiDecoder(int16_t channel, const TGlyphPlacement& place, uint8_t steps, bool draw, core::TBox2D* box = nullptr)
      : place_(place), channel_(channel), steps_(int16_t(std::max<int>(steps, 1))), draw_(draw), box_(box) {}

  void Run(const uint8_t* data, int32_t size) {
    Start();
    for (int32_t at = 0; at < size;) {
      // Each record starts with its own length, which is also the stride to the next record.
      const int32_t length = data[at];
      // A record that claims no length, or more than the glyph holds, ends it.
      if (length == 0 || length > size - at || !Record(data + at, length)) break;
      at += length;
    }
    Flush();
  }

 private:
  void Start() {
    // The opening move goes to the placement origin as it stands, without passing through Place.
    const core::TPathRecord origin{11, place_.x0, place_.y0, 0.0f};
    if (draw_) ui::WorldMoveTo(origin.x, origin.y);
    placed_ = origin;
    Store(origin);
    // last_ becomes a move at (0,0), so a first absolute move to (0,0) is dropped as a repeat.
    last_ = TZeiPoint{11, 0.0f, 0.0f, 0.0f};
    lastWasMove_ = true;
  }

  // False ends the glyph: an unknown opcode, or a record shorter than its layout.
  bool Record(const uint8_t* r, int32_t length) {
    if (!ZeiRecordFits(r, length)) return false;
    switch (r[1]) {
      case kZeiAbsolute: Absolute(r); break;
      case kZeiRelative: Relative(r); break;
      case kZeiRelative3D: Relative3D(r); break;
      case kZeiArc: Arc(r); break;
      case kZeiGroupStart: GroupStart(); break;
      case kZeiGroupEnd: GroupEnd(); break;
      default: break;  // tool changes and skipped records
    }
    return true;
  }

  void Absolute(const uint8_t* r) {
    // Absolute layout: x whole part at bytes 2–3 and its hundredths at 4, the pen byte at 5, y at
    // bytes 6–7 and 8. Inside a group the point only joins the curve.
    const float x = Number(r + 2, r[4]), y = Number(r + 6, r[8]);
    if (inGroup_) return GroupPoint(x, y);
    const bool draws = r[5] == 'E';
    // A move resets the depth to 0; a drawn absolute point keeps the current depth.
    if (!draws) z_ = 0.0f;
    x_ = x, y_ = y;
    Point(TZeiPoint{uint8_t(draws ? 10 : 11), x_, y_, z_});
  }

  void Relative(const uint8_t* r) {
    x_ += Number(r + 2, r[4]);
    y_ += Number(r + 6, r[8]);
    Point(TZeiPoint{uint8_t(r[5] == 'E' ? 10 : 11), x_, y_, z_});
  }

  void Relative3D(const uint8_t* r) {
    x_ += Number(r + 2, r[4]);
    // In this layout the y hundredths sit at byte 5, and z takes bytes 8–9 with its hundredths at
    // 10.
    y_ += Number(r + 6, r[5]);
    z_ += Number(r + 8, r[10]);
    Point(TZeiPoint{12, x_, y_, z_});
  }

  // Repeated points are dropped, and of two moves in a row the second stands.
  void Point(const TZeiPoint& p) {
    // 3D steps are never dropped as repeats.
    if (p.kind != 12 && p.kind == last_.kind && p.x == last_.x && p.y == last_.y) return;
    // The earlier move is still in the buffer, so stepping pending_ back lets this move overwrite
    // it.
    if (p.kind == 11 && lastWasMove_ && pending_ > 0) --pending_;
    last_ = p;
    lastWasMove_ = p.kind == 11;
    Emit(p);
  }

  void Arc(const uint8_t* r) {
    // The radius hundredths are read unsigned, so the radius is never negative.
    const float radius = float(ReadU16(r + 2)) + float(r[4]) / 100.0f;
    const float start = Number(r + 6, r[5]) * kRadiansPerDegree;
    const float sweep = Number(r + 8, r[10]) * kRadiansPerDegree;
    // The pen lies on the circle at the start angle, so the centre is found by stepping back along
    // that angle.
    const float cx = x_ - radius * std::cos(start), cy = y_ - radius * std::sin(start);
    // k is points per radian. With radius 10 and ArcResolution 3 (inside the clamp), k is 6. A
    // quarter turn then gives n ≈ 9.42: eight inner points 1/6 radian apart, then the end point.
    const float k =
        std::clamp(std::abs(radius) / 5.0f * float(core::ArcResolution), core::ArcMinDensity, core::ArcMaxDensity);
    const float n = std::abs(sweep) * k;
    if (n > 2.0f) {
      const int32_t inner = std::min<int32_t>(int32_t(std::nearbyint(n)) - 1, kMaxArcPoints);
      const float step = (sweep < 0.0f ? -1.0f : 1.0f) / k;
      for (int32_t i = 1; i <= inner; ++i) {
        const float a = start + float(i) * step;
        Emit(TZeiPoint{10, cx + radius * std::cos(a), cy + radius * std::sin(a), z_});
      }
    }
    // The end is computed from the centre rather than the last inner point. It is emitted
    // directly, bypassing Point's repeat check.
    x_ = cx + radius * std::cos(start + sweep);
    y_ = cy + radius * std::sin(start + sweep);
    last_ = TZeiPoint{10, x_, y_, z_};
    lastWasMove_ = false;
    Emit(last_);
  }

  void GroupStart() {
    inGroup_ = true;
    groupCount_ = 0;
    // The group begins at the current pen position.
    AddToGroup(TZeiPoint{10, last_.x, last_.y, z_});
  }

  void GroupPoint(float x, float y) {
    x_ = x, y_ = y;
    // A repeated point is not added, but the pen still moves to it.
    if (x == last_.x && y == last_.y) return;
    last_ = TZeiPoint{10, x, y, z_};
    AddToGroup(last_);
  }

  // Only the first hundred points are kept; the count goes on, so that a
  // longer group is known to be one.
  void AddToGroup(const TZeiPoint& p) {
    if (groupCount_ < kMaxGroupPoints) group_[size_t(groupCount_)] = p;
    ++groupCount_;
  }

  // The spline leaves the start towards the second point, runs through the
  // third to the second-to-last and arrives there heading for the last.
  void GroupEnd() {
    if (!inGroup_) return;
    inGroup_ = false;
    const int n = groupCount_;
    // A rejected group emits nothing. last_ takes the last point kept, which is index 99 when more
    // than 100 came.
    if (n < kMinGroupPoints || n > kMaxGroupPoints) {
      last_ = group_[size_t(std::min(n, kMaxGroupPoints) - 1)];
      return;
    }
    auto rec = [](const TZeiPoint& p) { return core::TPathRecord{10, p.x, p.y, p.z}; };
    const TZeiPoint& s = group_[0];
    const TZeiPoint& handle = group_[1];
    TSplineWindow window;
    StartSplineWindow(window, false, steps_, z_);
    spline_.clear();
    // The start is mirrored through the second point. For s = (0,0) and a second point at (1,2),
    // the phantom point is (−1,−2). The second point shapes the start only and is not passed
    // through itself.
    AddSplinePoint(window, core::TPathRecord{10, 2 * s.x - handle.x, 2 * s.y - handle.y, z_}, spline_);
    AddSplinePoint(window, rec(s), spline_);
    for (int i = 2; i < n - 1; ++i) AddSplinePoint(window, rec(group_[size_t(i)]), spline_);
    CloseSplineWindow(window, rec(group_[size_t(n - 1)]), spline_);
    for (const core::TPathRecord& p : spline_) Emit(TZeiPoint{10, p.x, p.y, z_});
    // last_ is the second-to-last point, where the curve ends; x_ and y_ keep the last point read.
    last_ = group_[size_t(n - 2)];
    lastWasMove_ = false;
  }

  void Emit(const TZeiPoint& p) {
    const core::TPathRecord r = place_.Place(p.kind, p.x, p.y, p.z);
    // A drawn record widens the box with both its start and its end. A move's end counts only once
    // a stroke leaves it.
    if (box_ != nullptr && r.kind == 10) Widen(placed_), Widen(r);
    placed_ = r;
    Store(r);
    if (draw_) ui::DrawVectorRecord(r);
  }

  // Only drawn strokes count: a closing move to the next glyph's start is no ink.
  void Widen(const core::TPathRecord& r) {
    const float x = r.x, y = r.y;
    if (x < box_->min.x) box_->min.x = x;
    if (y < box_->min.y) box_->min.y = y;
    if (x > box_->max.x) box_->max.x = x;
    if (y > box_->max.y) box_->max.y = y;
  }

  void Store(const core::TPathRecord& r) {
    // Without a page buffer nothing is kept and pending_ stays 0.
    if (core::PathPageBuffer == nullptr) return;
    core::PathPageBuffer[pending_++] = r;
    if (pending_ >= kFlushAt) Flush();
  }

  void Flush() {
    // With channel 0 the pending records are simply dropped; that is how ZeiGlyphBox measures
    // without output.
    if (channel_ != 0 && pending_ > 0) {
      uint16_t written = 0;
      core::WriteRecords(channel_, pending_, written);
    }
    pending_ = 0;
    lastWasMove_ = false;  // a move already written is not taken back
  }

  const TGlyphPlacement& place_;
  const int16_t channel_;
  const int16_t steps_;
  const bool draw_;
  core::TBox2D* const box_;
  core::TPathRecord placed_{11, 0.0f, 0.0f, 0.0f};
  uint16_t pending_ = 0;
  float x_ = 0.0f, y_ = 0.0f, z_ = 0.0f;
  TZeiPoint last_{11, 0.0f, 0.0f, 0.0f};
  bool lastWasMove_ = false;
  bool inGroup_ = false;
  int groupCount_ = 0;
  std::array<TZeiPoint, kMaxGroupPoints> group_{};
  std::vector<core::TPathRecord> spline_;
};

// The bytes of a slot that lie inside what was read.
bool SlotBytes(int slot, const uint8_t*& data, int32_t& size) {
  // A slot runs from its start to the next entry's start, cut at the data bytes read. With 1000
  // bytes read there are 373 data bytes: a slot from 300 to 500 gives 73 bytes. Slot 99 ends at
  // entry 100.
  data = nullptr;
  size = 0;
  if (!CharacterImage || slot < 0 || slot >= kZeiSlots) return false;
  const int32_t start = CharacterImage->slots[slot].start;
  const int32_t end = std::min<int32_t>(CharacterImage->slots[slot + 1].start, CharacterImageBytes - kZeiDataStart);
  // An empty or reversed range means no glyph.
  if (end <= start) return false;
  data = CharacterImage->data + start;
  size = end - start;
  return true;
}

// ---- Export ------------------------------------------------------------------------------

// Room for the data of one file: what a reader takes, less a move record
// that may have to open the next file.
constexpr int32_t kZeiDataRoom = kZeiMaxReadBytes - (kZeiDataStart + 1) - 13;
// A move after 39999 data bytes starts a new file first. A line ending past 45000 opens the next
// file behind it.
constexpr int32_t kMoveSplitAt = 39999;
constexpr int32_t kLineSplitAt = 45000;
constexpr uint8_t kMaxZeiFiles = 99;
constexpr int16_t kTextContinue = 15, kTextNoRoom = 59;

// Appends ZEI records to the image's data at data_. It tracks the pen so that 3D steps can be
// written relative to it. number_ and error_ are the caller's variables.
class TZeiWriter {
 public:
  TZeiWriter(const std::string& stem, uint8_t& number, bool& error) : stem_(stem), number_(number), error_(error) {}

  void Handle(const core::TPathRecord& r) {
    // After an error every further record is ignored.
    if (error_) return;
    switch (r.kind) {
      case 11: Move(r); break;
      case 10: Line(r); break;
      case 12: Line3D(r); break;
      case 13: Arc(r); break;
      case 17: SplineMark(r); break;
      case 18: Point(r.x, r.y, 'E'); break;
      case 156:
        // Kind 156 sets the offset added to 3D depths and the reference depth given to plain
        // lines. It is also written as a tool record.
        depthOffset_ = r.z;
        referenceDepth_ = r.y + r.z;
        Tool(r);
        break;
      case 129: Tool(r); break;
      default: break;
    }
  }

  void Finish() {
    if (!error_ && data_ > 0) WriteFile();
    // number_ ends at the last file actually written, 0 when none was.
    number_ = written_;
  }

 private:
  void Move(const core::TPathRecord& r) {
    if (data_ > kMoveSplitAt) NextFile();
    Point(r.x, r.y, 'A');
    ui::WorldMoveTo(r.x, r.y);
    // A move sets the pen's depth to 0, and a line sets it to the reference depth.
    x_ = r.x, y_ = r.y, z_ = 0.0f;
  }

  void Line(const core::TPathRecord& r) {
    ui::WorldLineToOrPoint(r.x, r.y);
    Point(r.x, r.y, 'E');
    x_ = r.x, y_ = r.y, z_ = referenceDepth_;
    // The next file opens with a move to where the line ended, so drawing resumes there.
    if (data_ > kLineSplitAt) NextFileAt(x_, y_);
  }

  void Line3D(const core::TPathRecord& r) {
    ui::WorldLineToOrPoint(r.x, r.y);
    // If this step crosses the split, the new file starts at the step's origin and repeats the
    // same step, so it is not lost.
    const float fromX = x_, fromY = y_;
    uint8_t rec[12];
    rec[0] = 12, rec[1] = kZeiRelative3D, rec[11] = 12;
    uint16_t w;
    uint8_t h;
    // Deltas are rounded to hundredths and the pen advances by the rounded amounts, so rounding
    // never accumulates. Steps to 0.333, 0.666 and 1.0 become 0.33, 0.34 and 0.33, which sum to
    // 1.00.
    const float dx = Hundredths(r.x - x_), dy = Hundredths(r.y - y_), dz = Hundredths(r.z + depthOffset_ - z_);
    EncodeZeiNumber(dx, w, h), std::memcpy(rec + 2, &w, 2), rec[4] = h;
    EncodeZeiNumber(dy, w, h), std::memcpy(rec + 6, &w, 2), rec[5] = h;
    EncodeZeiNumber(dz, w, h), std::memcpy(rec + 8, &w, 2), rec[10] = h;
    Append(rec, 12);
    x_ += dx, y_ += dy, z_ += dz;
    if (data_ > kLineSplitAt) {
      NextFileAt(fromX, fromY);
      Append(rec, 12);
    }
  }

  void Arc(const core::TPathRecord& r) {
    // The record holds radius, start angle and sweep (radians) in x, y, z.
    uint8_t rec[13];
    // Like every record here, it ends with its length repeated. Byte 11 is always 101.
    rec[0] = 13, rec[1] = kZeiArc, rec[11] = 101, rec[12] = 13;
    uint16_t w;
    uint8_t h;
    // The hundredths are kept below 100, because the decoder reads this byte unsigned.
    EncodeZeiNumber(std::abs(r.x), w, h), std::memcpy(rec + 2, &w, 2), rec[4] = uint8_t(h % 100);
    EncodeZeiNumber(r.y / kRadiansPerDegree, w, h), std::memcpy(rec + 6, &w, 2), rec[5] = h;
    EncodeZeiNumber(r.z / kRadiansPerDegree, w, h), std::memcpy(rec + 8, &w, 2), rec[10] = h;
    Append(rec, 13);
    const float radius = std::abs(r.x);
    // The pen moves along the chord from start angle to end angle, as the decoder computes it. The
    // screen pen only moves there.
    x_ += radius * (std::cos(r.y + r.z) - std::cos(r.y));
    y_ += radius * (std::sin(r.y + r.z) - std::sin(r.y));
    ui::WorldMoveTo(x_, y_);
  }

  // Kind 17 alternately opens and closes a group. Opening writes the start record then the point;
  // closing writes the point then the end record.
  void SplineMark(const core::TPathRecord& r) {
    if (!groupOpen_) {
      const uint8_t rec[6] = {6, kZeiGroupStart, 10, 0, 2, 6};
      Append(rec, 6);
      Point(r.x, r.y, 'E');
    } else {
      Point(r.x, r.y, 'E');
      const uint8_t rec[3] = {3, kZeiGroupEnd, 3};
      Append(rec, 3);
    }
    groupOpen_ = !groupOpen_;
  }

  void Tool(const core::TPathRecord& r) {
    // The tool number is x, rounded and held between 0 and 255.
    const uint8_t rec[4] = {4, kZeiTool, uint8_t(std::clamp<long>(std::lround(r.x), 0, 255)), 4};
    Append(rec, 4);
  }

  void Point(float x, float y, char pen) {
    uint8_t rec[10];
    // The decoder draws only for 'E' at byte 5; any other pen byte is a move.
    rec[0] = 10, rec[1] = kZeiAbsolute, rec[5] = uint8_t(pen), rec[9] = 10;
    uint16_t w;
    uint8_t h;
    EncodeZeiNumber(x, w, h), std::memcpy(rec + 2, &w, 2), rec[4] = h;
    EncodeZeiNumber(y, w, h), std::memcpy(rec + 6, &w, 2), rec[8] = h;
    Append(rec, 10);
  }

  static float Hundredths(float v) { return float(std::nearbyint(double(v) * 100.0) / 100.0); }

  // Every record is checked for room, so no run of records can outgrow
  // what a reader of the file takes.
  void Append(const uint8_t* rec, int32_t length) {
    if (error_) return;
    // The next file is opened before the record is placed, and its opening move comes through here
    // too.
    if (data_ + length > kZeiDataRoom) NextFileAt(x_, y_);
    if (error_) return;
    std::memcpy(CharacterImage->data + data_, rec, size_t(length));
    data_ += length;
  }

  void NextFileAt(float x, float y) {
    NextFile();
    Point(x, y, 'A');
  }

  void NextFile() {
    WriteFile();
    // The reset empties the table and data for the next file.
    ResetCharacterImage();
    data_ = 0;
    ++number_;
  }

  void WriteFile() {
    if (error_) return;
    // A number outside 1 to 99 stops the export: a 100th file is an error.
    if (number_ == 0 || number_ > kMaxZeiFiles) {
      error_ = true;
      return;
    }
    // The reset set every start to 0. Moving the later entries to data_ makes slot 33 span all the
    // data and leaves the later slots empty.
    for (int s = kZeiExportSlot + 1; s <= kZeiSlots; ++s) CharacterImage->slots[s].start = uint16_t(data_);
    // File 7 of stem "X" becomes "X07.ZEI".
    const std::string name = stem_ + (number_ < 10 ? "0" : "") + std::to_string(number_) + ".ZEI";
    ui::WriteInfoLine(1, name, 261, 274);
    // The file is 628 bytes of head and table plus the data.
    const int32_t size = kZeiDataStart + 1 + data_;
    if (!RoomFor(name, size)) {
      error_ = true;
      return;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(CharacterImage.get()), size_t(size));
    if (!core::WriteWholeFile(name, bytes)) {
      error_ = true;
      return;
    }
    // written_ advances only on a successful write.
    written_ = number_;
  }

  static bool RoomFor(const std::string& name, int64_t size) {
    std::string folder, base, ext;
    core::SplitPathComponents(name, folder, base, ext);
    while (true) {
      // A negative free-space figure is not checked, and writing proceeds. Otherwise the user is
      // asked, and a yes checks the space again.
      const int64_t free = platform::FreeBytes(folder.empty() ? std::string(".") : folder);
      if (free < 0 || free >= size) return true;
      bool again = false;
      if (!core::AskYesNoTwoLines(core::LanguageText(kTextNoRoom, -39), core::LanguageText(kTextContinue, -39), again) ||
          !again)
        return false;
    }
  }

  const std::string& stem_;
  uint8_t& number_;
  bool& error_;
  int32_t data_ = 0;
  uint8_t written_ = 0;
  float x_ = 0.0f, y_ = 0.0f, z_ = 0.0f;
  float depthOffset_ = 0.0f, referenceDepth_ = 0.0f;
  bool groupOpen_ = false;
};

}  // namespace

float DecodeZeiNumber(uint16_t whole, uint8_t hundredths) {
  // (2, 150) decodes to −2.5.
  if (hundredths >= 100) return -(float(whole) + float(hundredths - 100) / 100.0f);
  return float(whole) + float(hundredths) / 100.0f;
}

void EncodeZeiNumber(float value, uint16_t& whole, uint8_t& hundredths) {
  if (!std::isfinite(value)) value = 0.0f;
  // Non-finite values become 0, and magnitudes are held at 65535.99.
  const double a = std::min(std::abs(double(value)), 65535.99);
  // A hair above the hundredth, so that 2.3 (2.2999999 as a float) keeps its 30.
  const double cents = std::floor(a * 100.0 + 1e-3);
  // 2.3 gives 230 cents, so (2, 30). −2.5 gives 250 cents, so (2, 50 + 100) = (2, 150).
  whole = uint16_t(cents / 100.0);
  hundredths = uint8_t(cents - double(whole) * 100.0);
  if (value < 0.0f) hundredths = uint8_t(hundredths + 100);
}

void ResetCharacterImage() {
  if (!CharacterImage) return;
  // The '0' is byte 20 and the table starts at byte 21.
  std::memcpy(CharacterImage->head, kZeiHead, 20);
  CharacterImage->zero = '0';
  // Everything from the table on is zeroed. Every slot starts at 0, so every slot is empty.
  std::memset(reinterpret_cast<uint8_t*>(CharacterImage.get()) + 21, 0, size_t(kZeiImageBytes - 21));
  CharacterImageBytes = kEmptyImageBytes;
}

void LoadCharacterFile(const std::string& name) {
  if (!CharacterImage) CharacterImage = std::make_unique<TZeiCharacterFile>();
  ResetCharacterImage();
  if (name.empty() || !core::FileNameExists(name)) return;
  // The earlier error code is restored only when this load caused no error, so a new error is not
  // hidden.
  const int32_t before = core::IoErrorCode;
  core::IoErrorCode = 0;
  core::TFile f;
  core::FileAssign(f, name);
  core::FileReset(f, 1, core::kAccessRead);
  if (core::IoErrorCode == 0) {
    int32_t read = 0;
    core::FileBlockReadLong(f, CharacterImage.get(), std::min(kZeiMaxReadBytes, core::FileRecordCount(f)), read);
    core::FileClose(f);
    // Slots reach only as far as the bytes that came; a failed read leaves an empty set.
    if (core::IoErrorCode != 0 || read < kZeiDataStart) {
      ResetCharacterImage();
    } else {
      CharacterImageBytes = read;
    }
  }
  if (core::IoErrorCode == 0) core::IoErrorCode = before;
}

void FreeCharacterFile() {
  CharacterImage.reset();
  CharacterImageBytes = 0;
}

bool ZeiGlyphDefined(int slot) {
  const uint8_t* data;
  int32_t size;
  return SlotBytes(slot, data, size);
}

bool ZeiGlyphWhole(int slot) {
  const uint8_t* data;
  int32_t size;
  if (!SlotBytes(slot, data, size)) return true;
  // A glyph the read limit cut may end inside a record.
  const bool cutByRead =
      CharacterImageBytes >= kZeiMaxReadBytes && data + size == CharacterImage->data + (CharacterImageBytes - kZeiDataStart);
  for (int32_t at = 0; at < size;) {
    const int32_t length = data[at];
    // A zero length ends the glyph, as it does in Run.
    if (length == 0) return true;  // the end mark
    if (length > size - at) return cutByRead;
    if (!ZeiRecordFits(data + at, length)) return false;
    at += length;
  }
  return true;
}

float ZeiGlyphWidth(int slot) {
  if (!CharacterImage || slot < 0 || slot >= kZeiSlots) return 0.0f;
  const TZeiSlotEntry& e = CharacterImage->slots[slot];
  return float(e.widthWhole) + float(e.widthHundredths) / 100.0f;
}

void RenderCharacterGlyph(int16_t channel, int slot, bool centre, float x0, float y0, float scale, float widthFactor,
                          float slant, float shear, float rotation, uint8_t steps, uint8_t draw) {
  const uint8_t* data;
  int32_t size;
  if (!SlotBytes(slot, data, size)) return;
  // Pivot starts at 0. The rotate flag is set only for a nonzero rotation, with its cosine and
  // sine computed once.
  TGlyphPlacement place{scale, widthFactor, slant, shear, 0.0f, x0, y0, rotation != 0.0f, std::cos(rotation),
                        std::sin(rotation)};
  if (centre) {
    place.pivot = ZeiGlyphWidth(slot) / 2.0f;
    if (place.rotate) {
      // With width 10 and a quarter turn, the pivot is 5 and the origin moves by (−5, +5).
      place.x0 -= place.pivot - place.pivot * place.cosR;
      place.y0 += place.pivot * place.sinR;
    }
  }
  TZeiDecoder(channel, place, steps, draw != 0).Run(data, size);
}

bool ZeiGlyphBox(int slot, core::TBox2D& box) {
  // The box starts inverted, so the first widening sets it. left ≤ right then means ink was found.
  box = core::TBox2D{{1, 1e30f, 1e30f}, {5, -1e30f, -1e30f}};
  const uint8_t* data;
  int32_t size;
  if (!SlotBytes(slot, data, size)) return false;
  // Identity placement: the box stays in font units.
  const TGlyphPlacement place{1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false, 1.0f, 0.0f};
  TZeiDecoder(0, place, 4, false, &box).Run(data, size);
  const float left = box.min.x, right = box.max.x;
  return left <= right;
}

void ExportVectorFileToZei(const std::string& vectorFile, const std::string& stem, uint8_t& number, bool& error) {
  // Any loaded set is replaced; the image now serves as the output buffer.
  CharacterImage = std::make_unique<TZeiCharacterFile>();
  ResetCharacterImage();
  number = 1;
  error = false;
  int16_t channel = 0;
  core::OpenChannel(vectorFile, core::kChannelPath, channel, core::kAccessRead);
  if (channel == 0) {
    error = true;
    FreeCharacterFile();
    return;
  }
  core::SetDrawMode(13, 12);
  TZeiWriter writer(stem, number, error);
  std::vector<core::TPathRecord> page(300);
  // read starts at 1 only to enter the loop. A read of no records, or an error, ends it.
  for (uint16_t read = 1; read > 0 && !error;) {
    // After a failed read the writer ignores the page, since it shares the error flag.
    if (!core::ReadRecordsInto(channel, page.data(), uint16_t(page.size()), read)) error = true;
    for (uint16_t i = 0; i < read; ++i) writer.Handle(page[i]);
  }
  writer.Finish();
  core::CloseChannel(channel);
  // The image is freed and CharacterImageBytes set to 0, so no set stays loaded.
  FreeCharacterFile();
}

void ResetCharacterFilesState() { FreeCharacterFile(); }

}  // namespace drawing
