/*
 * Reads a path file into drawing layer files after checking the whole file first. The file is read
 * whole, then checked for whole records of known kinds, matching object lengths in ".LG1" object
 * files, and finite points within limits; only then may a new drawing delete the work files. A
 * TLayerImport then takes the records one by one from the start StartOf finds: it converts or
 * drops each by kind, buffers up to 1000 records and appends them to the current layer file. A pen
 * record closes that file and opens another layer's. At the end the extents of a new drawing can
 * become the work area, and warnings and the object-file message follow.
 */
#include "drawing/layer_import.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/language_texts.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/path_files.hpp"
#include "core/work_area.hpp"
#include "drawing/curves.hpp"
#include "drawing/import_limits.hpp"
#include "drawing/layer_count.hpp"
#include "drawing/layers.hpp"
#include "drawing/lg1_objects.hpp"
#include "drawing/record_pages.hpp"
#include "drawing/work_files.hpp"
#include "drawing/work_view.hpp"
#include "platform/file_stream.hpp"
#include "ui/info_lines.hpp"
#include "ui/path_drawing.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace drawing {

namespace {

constexpr uint16_t kMsgWriteError = 8;
constexpr int16_t kMsgObjectFile = 1081, kMsgDrawing = 200;
constexpr int16_t kMsgLayersRaised1 = 1513, kMsgLayersRaised2 = 1514;
constexpr int16_t kMsgNoDepth1 = 3278, kMsgNoDepth2 = 3279;
constexpr int16_t kMsgRefusedStructure = 6212, kMsgUnknownKinds = 6213, kMsgWrongObjects = 6214, kMsgLayerKept = 6202;
constexpr int16_t kInfoBackground = 261, kInfoText = 12;
// Records buffered before one write; the reader checks for Esc once every 5000 records.
constexpr size_t kLayerBufferRecords = 1000;
constexpr size_t kReadBlock = 5000;
// The minima start above the maxima, so HasExtents stays false until a point widens them.
constexpr float kNoExtentMin = 10000.0f, kNoExtentMax = -10000.0f;
// Pen numbers are capped at 49, so a pen raises LayerCount to at most 49.
constexpr uint16_t kHighestPen = 49;

// Where the records of a file begin.
struct TStart {
  size_t record = 0;
  bool fileBox = false;  // the file-box variant of an object file
};

// Kind 1 files hold full records, the other kinds the shorter 2D records.
size_t RecordSizeOf(uint8_t kind) { return kind == 1 ? sizeof(core::TPathRecord) : sizeof(core::TPathRecord2D); }

core::TPathRecord RecordAt(const std::string& bytes, size_t i, size_t size) {
  core::TPathRecord r{};
  std::memcpy(&r, bytes.data() + i * size, size);  // a 9-byte record leaves z at 0
  return r;
}

// One import: the current layer file, its buffer and what the records met.
class TLayerImport {
 public:
  // Option 1 of the work-area settings makes every kind 13 record a move instead of an arc.
  TLayerImport(uint8_t mode, int16_t layer) : draw_((mode & kReadDrawing) != 0), layer_(layer) {
    core::TWorkAreaParams w{};
    core::ReadParamBlock(core::kWorkAreaBlock, &w, int(sizeof w));
    kind13Moves_ = w.OpenDrawingOption == 1;
    minX_ = minY_ = kNoExtentMin, maxX_ = maxY_ = kNoExtentMax;
  }
  // Creates the layer file if missing and seeks its end, so records follow what the layer holds; a
  // failed open sets failed_.
  bool Open() {
    const std::string name = LayerFileName(layer_);
    core::CreateFileIfMissing(name);
    if (!out_.Open(name, core::kChannelPath, core::kAccessReadWrite)) return failed_ = true, false;
    core::SeekChannelEnd(out_.id());
    if (draw_) core::SetDrawMode(13, ui::LayerColor(layer_));
    return true;
  }
  // Flushes what is left; the result reports any write failure over the whole import, not only for
  // this file.
  bool Close() {
    Flush();
    out_.Close();
    if (draw_) ui::FlushPathPolyline();
    return !failed_;
  }
  void Take(core::TPathRecord r);
  // Non-finite coordinates are skipped, so a NaN cannot spoil the minima and maxima.
  void GrowBy(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    minX_ = std::min(minX_, x), minY_ = std::min(minY_, y), maxX_ = std::max(maxX_, x), maxY_ = std::max(maxY_, y);
  }
  void SetExtentsFrom(const core::TPathRecord& a, const core::TPathRecord& b) { GrowBy(a.x, a.y), GrowBy(b.x, b.y); }
  bool failed() const { return failed_; }
  bool drawingMet() const { return drawingMet_; }
  bool depthMissing() const { return depthMissing_; }
  bool HasExtents() const { return minX_ <= maxX_ && minY_ <= maxY_; }
  core::TBox2D Extents() const { return {{0, minX_, minY_}, {5, maxX_, maxY_}}; }

 private:
  // last_ is what the kind 9 check and the arc start use; a full buffer is written at once.
  void Store(const core::TPathRecord& r) {
    buffer_.push_back(r);
    last_ = r;
    if (buffer_.size() >= kLayerBufferRecords) Flush();
  }
  void Flush() {
    // With no open file the buffer is dropped unwritten.
    if (buffer_.empty() || !out_.IsOpen()) return buffer_.clear();
    if (!out_.Write(buffer_.data(), uint16_t(buffer_.size()))) failed_ = true;
    buffer_.clear();
  }
  void Draw(const core::TPathRecord& r) const {
    if (draw_) ui::DrawVectorRecord(r);
  }
  // Runs once per import; the info line is written only when no pen record came first.
  void FirstDrawingRecord() {
    if (drawingMet_) return;
    drawingMet_ = true;
    if (penMet_) return;
    ui::ClearInfoArea();
    ui::WriteInfoLine(1, core::LanguageText(kMsgDrawing, -39), kInfoBackground, kInfoText);
  }
  void Point(core::TPathRecord r) {
    Store(r), GrowBy(r.x, r.y), Draw(r);
  }
  void Arc(const core::TPathRecord& r);
  void Pen(float x);

  bool draw_;
  int16_t layer_;
  bool kind13Moves_ = true;
  TChannel out_;
  std::vector<core::TPathRecord> buffer_;
  core::TPathRecord last_{};
  float minX_, minY_, maxX_, maxY_;
  bool failed_ = false, drawingMet_ = false, penMet_ = false, contourOpen_ = false;
  bool depthMissing_ = false, raisedWarned_ = false;
};

void TLayerImport::Arc(const core::TPathRecord& r) {
  // The point buffer is static and reused across calls.
  static TCurvePoints points;
  uint16_t n = 0;
  FlattenArc(points, n, last_.x, last_.y, last_.z, r.x, r.x, r.y, r.z);
  // Flattened points take kind 12 after a kind 12 record, else kind 10; each passes through Point,
  // so it is stored, widens the extents and is drawn.
  const uint8_t kind = last_.kind == 12 ? 12 : 10;
  for (uint16_t i = 0; i < n; ++i) {
    core::TPathRecord p = points[i];
    p.kind = kind;
    Point(p);
  }
}

void TLayerImport::Pen(float x) {
  if (!std::isfinite(x)) return;  // a pen that names no number selects nothing
  // Clamping before the cast keeps the conversion defined; e.g. 3.6 rounds to 4, while -1 keeps
  // its low 16 bits, 65535, and is capped to 49.
  const double rounded = std::clamp(std::round(double(x)), -1.0e9, 1.0e9);
  const uint16_t number = std::min<uint16_t>(uint16_t(int64_t(rounded) & 0xFFFF), kHighestPen);
  penMet_ = true;
  if (LayerCount < number) {
    RaiseLayerCount(int16_t(number + 1));
    // The warning about added layers comes only once per import.
    if (!raisedWarned_) {
      raisedWarned_ = true;
      core::ShowWarning(core::LanguageText(kMsgLayersRaised1, -39) + "\r\n" + core::LanguageText(kMsgLayersRaised2, -39));
    }
  }
  // A pen naming the current layer changes nothing; another closes this file, flushing its buffer,
  // and opens that layer's.
  if (number == layer_) return;
  Close();
  layer_ = int16_t(number);
  Open();
}

void TLayerImport::Take(core::TPathRecord r) {
  // Kinds 10 to 18 except 15 and 16 count as drawing; 1 and 5 widen the extents without drawing.
  if (r.kind >= 10 && r.kind <= 18 && r.kind != 15 && r.kind != 16) FirstDrawingRecord();
  switch (r.kind) {
    case 1: case 5: GrowBy(r.x, r.y), Store(r); break;
    case 6: case 7: case 150: case 151: case 154: case 156: case 157: case 158: Store(r); break;
    // Only a kind 9 that follows a stored record of another kind is kept, so runs of end marks
    // shrink to one.
    case 9: if (last_.kind != 9) Store(r); break;
    case 10: case 12: case 17: case 18: Point(r); break;
    case 11: Store(r), contourOpen_ = true, Draw(r); break;
    case 13:
      // Without an open contour, or with the option set, a kind 13 is stored as kind 27 and drawn
      // as a kind 11 move.
      if (!contourOpen_ || kind13Moves_) {
        r.kind = 27;
        Store(r), Draw(core::TPathRecord{11, r.x, r.y, r.z});
      } else {
        Arc(r);
      }
      break;
    case 14: r.kind = 10, Point(r); break;
    case 128: Pen(r.x); break;
    case 152: case 153: {
      // The name stops at its first zero byte: blank the rest of it.
      uint8_t bytes[sizeof r];
      std::memcpy(bytes, &r, sizeof r);
      // The length byte is capped at 11; a zero among that many name bytes shortens it to the
      // zero's place, e.g. a length of 8 with the zero third becomes 2.
      const uint8_t length = std::min<uint8_t>(bytes[1], 11);
      const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(bytes + 2, 0, length));
      if (zero != nullptr) bytes[1] = uint8_t(zero - (bytes + 2));
      std::memcpy(&r, bytes, sizeof r);
      Store(r);
      break;
    }
    case 155:
      // A depth of 0 becomes 0.5, and a warning follows after reading.
      if (r.z == 0.0f) r.z = 0.5f, depthMissing_ = true;
      Store(r);
      break;
    // Any kind not listed is dropped.
    default: break;
  }
}

// kindAt gives 0 past the end, so a short file matches no pattern; an object file starting
// 1,5,6,7,1 is the file-box variant read from record 4, one starting 1,5,128,1,5 is read from 2,
// any other from 0.
TStart StartOf(const std::string& bytes, uint8_t kind, bool objectFile, TLayerImport& import) {
  const size_t size = RecordSizeOf(kind), count = bytes.size() / size;
  auto kindAt = [&](size_t i) { return i < count ? uint8_t(bytes[i * size]) : uint8_t(0); };
  auto is = [&](std::initializer_list<uint8_t> kinds) {
    size_t i = 0;
    for (const uint8_t k : kinds)
      if (kindAt(i++) != k) return false;
    return true;
  };
  if (objectFile) {
    if (is({1, 5, 6, 7, 1})) return {4, true};
    if (is({1, 5, 128, 1, 5})) return {2, false};
    return {};
  }
  if (!is({1, 5})) return {};
  import.SetExtentsFrom(RecordAt(bytes, 0, size), RecordAt(bytes, 1, size));
  if (kind == 1 && kindAt(2) == 6) return {};
  return {2, false};
}

void ShowClosingMessages(const TLayerImport& import, bool objectFile, const TStart& start, uint8_t mode) {
  if (import.depthMissing()) {
    std::string text = core::LanguageText(kMsgNoDepth2, -39);
    if (start.fileBox) text = core::LanguageText(kMsgNoDepth1, -39) + "\r\n" + text;
    core::ShowWarning(text);
  }
  ui::RefreshInfoArea();
  // The object-file message shows only when not quiet, for an object file in which a drawing
  // record was met, and stays up to 4000 ms or until input.
  if ((mode & kReadQuiet) != 0 || !objectFile || !import.drawingMet()) return;
  ui::WriteInfoLine(0, core::LanguageText(kMsgObjectFile, -39), kInfoBackground, kInfoText);
  ui::WriteInfoLine(1, core::LanguageText(kMsgDrawing, -39), kInfoBackground, kInfoText);
  ui::WaitMsOrInput(4000);
}

// The points of a file before anything is deleted or appended: each
// finite and within the drawing's limit (a file of other bytes read as
// records has points far beyond it).
bool PointsUsable(const std::string& bytes, uint8_t kind, TRefusedValues& refused) {
  // Only point kinds are checked; refused gathers the values that fail.
  const size_t size = RecordSizeOf(kind), count = bytes.size() / size;
  for (size_t i = 0; i < count; ++i) {
    const core::TPathRecord r = RecordAt(bytes, i, size);
    const bool point = r.kind == 1 || r.kind == 5 || (r.kind >= 10 && r.kind <= 14) || r.kind == 17 || r.kind == 18;
    if (point) refused.Check(r.x, r.y, r.z);
  }
  return !refused.Any();
}

// The kinds a path file holds: drawing and curve records, object heads and
// tools, pens and the end mark. Other bytes read as records have others.
bool KnownKind(uint8_t k) { return k <= 31 || (k >= 128 && k <= 160) || k == 255; }

struct TStructureFaults {
  int32_t unknownKinds = 0, wrongObjects = 0;
  bool cutShort = false;
  bool Any() const { return unknownKinds > 0 || wrongObjects > 0 || cutShort; }
};

// The file's structure before anything is deleted or appended: whole
// records of known kinds and, in an object file, every object's head
// naming the length up to its closing kind 9 (as the export writes it: a
// kind 1 pairs with the next kind 9, a later kind 1 taking its place).
// objectFile: an ".LG1" object file, whose heads the export completed.
TStructureFaults StructureFaults(const std::string& bytes, uint8_t kind, bool objectFile) {
  TStructureFaults faults;
  const size_t size = RecordSizeOf(kind), count = bytes.size() / size;
  // Trailing bytes that make no whole record mark the file cut short.
  faults.cutShort = bytes.size() % size != 0;
  ptrdiff_t open = -1;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t k = uint8_t(bytes[i * size]);
    if (!KnownKind(k)) ++faults.unknownKinds;
    if (!objectFile) continue;
    // A kind 1 opens an object and a later kind 1 replaces it; a kind 9 with none open is not
    // checked.
    if (k == 1) open = ptrdiff_t(i);
    if (k != 9 || open < 0) continue;
    int32_t length = 0;
    // The length is the 4 bytes from offset 9 of the head; e.g. a head at 4 closed at 10 must read
    // 7.
    std::memcpy(&length, bytes.data() + size_t(open) * size + 9, sizeof length);
    // A head without a length (0) is one an import wrote; the export fills it in.
    if (length != 0 && int64_t(length) != int64_t(i) - open + 1) ++faults.wrongObjects;
    open = -1;
  }
  if (open >= 0) faults.cutShort = true;  // the last object has no end
  return faults;
}

void ShowStructureFaults(const TStructureFaults& faults) {
  // Only cut short is left here, since Any was true.
  if (faults.unknownKinds == 0 && faults.wrongObjects == 0) return ShowCutShort("", false);
  std::string text = core::LanguageText(kMsgRefusedStructure, -39);
  if (faults.unknownKinds > 0)
    text += "\r\n" + core::LanguageText(kMsgUnknownKinds, -39) + " " + std::to_string(faults.unknownKinds);
  if (faults.wrongObjects > 0)
    text += "\r\n" + core::LanguageText(kMsgWrongObjects, -39) + " " + std::to_string(faults.wrongObjects);
  core::ShowWarning(text + "\r\n" + core::LanguageText(kMsgLayerKept, -39));
}

bool ReadRecords(const std::string& bytes, uint8_t kind, size_t first, TLayerImport& import) {
  const size_t size = RecordSizeOf(kind), count = bytes.size() / size;
  for (size_t i = first; i < count && !import.failed(); ++i) {
    import.Take(RecordAt(bytes, i, size));
    // An Esc ends the loop but keeps what was read, and Close still decides the result.
    if ((i - first + 1) % kReadBlock == 0 && ui::CheckEscCancel()) break;
  }
  return import.Close();
}

}  // namespace

namespace {
// The record kind a path file's extension names; 0 for any other file.
uint8_t PathFileKind(const std::string& name) {
  const std::string ext = core::UpperFileExtension(name);
  // ".LG1" and ".TMP" name kind 1, ".V2R" and ".PLI" kind 3.
  if (ext == ".LG1" || ext == ".TMP") return 1;
  return ext == ".V2R" || ext == ".PLI" ? 3 : 0;
}
}  // namespace

bool VectorFileReadable(const std::string& name) {
  const uint8_t kind = PathFileKind(name);
  if (kind == 0 || !platform::FileExists(name)) return false;
  return core::FileByteSize(name) >= int64_t(RecordSizeOf(kind));
}

bool ReadVectorFileIntoLayers(const std::string& name, uint8_t mode) {
  if (!VectorFileReadable(name)) {
    // A path file without one whole record: nothing to read, and the user is told.
    if (PathFileKind(name) != 0 && platform::FileExists(name)) ShowNothingTaken();
    return false;
  }
  // The kind comes from the file itself, not its extension; any kind but 1 or 3, or a failed read,
  // returns false with no message.
  const uint8_t kind = core::RecordKindOfFile(name);
  std::string bytes;
  if ((kind != 1 && kind != 3) || platform::ReadWholeFile(name, bytes) != 0) return false;
  const bool objectFile = kind == 1 && IsLg1ObjectFile(name);
  // Object lengths are checked only for a ".LG1" extension, even when IsLg1ObjectFile accepts a
  // file with another.
  const TStructureFaults faults = StructureFaults(bytes, kind, objectFile && core::UpperFileExtension(name) == ".LG1");
  if (faults.Any()) {
    ShowStructureFaults(faults);
    return false;
  }
  TRefusedValues refused;
  if (!PointsUsable(bytes, kind, refused)) {
    ShowRefusedValues(refused);
    return false;
  }
  core::HideCrosshair();
  const bool newDrawing = (mode & kReadNewDrawing) != 0;
  // Work files are deleted only here, after every check has passed.
  if (newDrawing) DeleteWorkFiles(kWorkEverything);
  // A new drawing starts at layer 0, any other read at the active layer.
  TLayerImport import(mode, newDrawing ? 0 : ActiveLayer);
  if (objectFile) ui::WriteInfoLine(0, core::LanguageText(kMsgObjectFile, -39), kInfoBackground, kInfoText);
  if (!import.Open()) return core::ShowErrorText(kMsgWriteError), false;
  const TStart start = StartOf(bytes, kind, objectFile, import);
  if (!ReadRecords(bytes, kind, start.record, import)) {
    core::ShowErrorText(kMsgWriteError);
    return false;
  }
  // The work area changes only for a new drawing and only when a point widened the extents.
  if (newDrawing && import.HasExtents()) {
    core::WorkAreaBox = import.Extents();
    core::WorkAreaBox.min.kind = 0;
    SaveWorkAreaSettings();
  }
  ShowClosingMessages(import, objectFile, start, mode);
  return true;
}

}  // namespace drawing
