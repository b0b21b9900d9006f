#include "drawing/layer_passes.hpp"

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/path_files.hpp"
#include "drawing/layers.hpp"
#include "drawing/record_pages.hpp"
#include "ui/info_lines.hpp"
#include "ui/path_drawing.hpp"
#include "ui/view_background.hpp"
#include "ui/view_transform.hpp"

namespace drawing {
namespace {

// ---- Gathering the tool-path layers ---------------------------------------------------

constexpr int32_t kToolBlockRecords = 12;  // a layer of no more than its tool block has no paths

struct TLayerBox {
  float minX = 10000.0f, minY = 10000.0f, maxX = -10000.0f, maxY = -10000.0f;
  void Widen(const core::TPathRecord& r) {
    if (r.x < minX) minX = r.x;
    if (r.x > maxX) maxX = r.x;
    if (r.y < minY) minY = r.y;
    if (r.y > maxY) maxY = r.y;
  }
};

bool IsDrawnKind(uint8_t kind) { return kind == 10 || kind == 11 || kind == 12 || kind == 28; }

std::vector<int16_t> WalkOrder(uint16_t flags) {
  std::vector<int16_t> order;
  const bool tenLast = (flags & kCollectLayer10Last) != 0;
  for (int16_t i = 0; i <= kHighestToolPathLayer; ++i) {
    const int16_t n = (flags & kCollectAscending) != 0 ? i : int16_t(kHighestToolPathLayer - i);
    if (!(tenLast && n == 10)) order.push_back(n);
  }
  if (tenLast) order.push_back(10);
  return order;
}

// The output of the gathering: the target itself when appending, else a
// temporary file that replaces it at the end.
struct TCollectOutput {
  TChannel appended;
  std::unique_ptr<TReplacingFile> rewritten;
  int32_t position = 0;  // records in the output so far
  const TChannel& channel() const { return rewritten ? rewritten->channel() : appended; }
};

// Copies one layer to the output, drawing its records; false on a failed
// read or write.
bool CopyLayer(const std::string& name, int16_t layer, TCollectOutput& out, TLayerBox& box,
               core::TPathRecord& lastWritten) {
  TChannel in;
  if (!in.Open(name, core::kChannelPath)) return false;
  core::SetDrawMode(13, ui::LayerColor(layer));
  std::vector<core::TPathRecord> page(core::kPageBufferRecords);
  uint16_t n = 0;
  do {
    if (!in.Read(page.data(), core::kPageRecords, n)) return false;
    // Runs of drawn records go to the view in one call each (most lines
    // are a pixel or two long: the call per record would cost more than
    // its pixels).
    for (uint16_t i = 0; i < n;) {
      uint16_t end = i;
      while (end < n && IsDrawnKind(page[end].kind)) box.Widen(page[end++]);
      if (end > i) {
        ui::DrawVectorRecords(page.data() + i, size_t(end - i));
        i = end;
        continue;
      }
      if (page[i].kind == 151) core::SetDrawColor(ui::RecordColorNumber(page[i]));
      ++i;
    }
    if (!out.channel().Write(page.data(), n)) return false;
    out.position += n;
    if (n > 0) lastWritten = page[n - 1];
  } while (n == core::kPageRecords);
  ui::FlushPathPolyline();
  return true;
}

// Rewrites the four header records at start and closes the object at end.
bool CloseLayerObject(const TCollectOutput& out, int32_t start, int32_t end, const TLayerBox& box) {
  const TChannel& ch = out.channel();
  core::TPathRecord head[4];
  core::SeekChannel(ch.id(), start);
  uint16_t n = 0;
  if (!ch.Read(head, 4, n) || n != 4) return false;
  const int32_t count = end - start + 1;  // header to closing record, both included
  head[0].kind = 1, head[0].x = box.minX, head[0].y = box.minY;
  std::memcpy(&head[0].z, &count, sizeof count);
  head[1].kind = 5, head[1].x = box.maxX, head[1].y = box.maxY, head[1].z = box.minX;
  head[3].kind = 7, head[3].y = box.minY;
  core::SeekChannel(ch.id(), start);
  if (!ch.Write(head, 4)) return false;
  const core::TPathRecord close{9, 0.0f, 0.0f, 0.0f};
  core::SeekChannel(ch.id(), end);
  return ch.Write(&close, 1);
}

bool CollectLayer(const std::string& name, int16_t layer, TCollectOutput& out) {
  const int32_t start = out.position;
  TLayerBox box;
  core::TPathRecord last{};
  if (!CopyLayer(name, layer, out, box, last)) return false;
  int32_t end = out.position;
  if (end > 0 && last.kind == 9) --end;  // its own end record is replaced, not doubled
  if (!CloseLayerObject(out, start, end, box)) return false;
  out.position = end + 1;
  core::SeekChannel(out.channel().id(), out.position);
  return true;
}

// ---- Repair -----------------------------------------------------------------------

constexpr float kCoordinateLimit = 100000.0f;
constexpr float kLargeLimit = 999999.0f;
// The limits compare in single precision, as the values are stored; the
// reduction is computed in double.
constexpr float kTurnLimit = 2.0f * std::numbers::pi_v<float>;
constexpr double kTurn = 2.0 * std::numbers::pi;

// Infinite, NaN, or beyond 2^127: every exponent bit but possibly the lowest set.
bool WildFloat(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return ((bits >> 23) & 0xFF) >= 0xFE;
}

struct TRepair {
  int32_t count = 0;
  void Coordinate(float& v) {
    if (WildFloat(v) || std::fabs(v) > kCoordinateLimit) Set(v, 0.0f);
  }
  void Large(float& v) {
    if (WildFloat(v) || std::fabs(v) > kLargeLimit) Set(v, 0.0f);
  }
  // An angle is reduced into one turn; one without a value becomes 0.
  void Angle(float& v, float limit, double turn) {
    if (WildFloat(v)) Set(v, 0.0f);
    else if (std::fabs(v) > limit) Set(v, float(std::fmod(double(v), turn)));
  }
  // The range test also catches NaN.
  void Range(float& v, float lo, float hi) {
    if (!(v >= lo && v <= hi)) Set(v, 0.0f);
  }
  void Set(float& v, float to) {
    v = to;
    ++count;
  }
};

void RepairRecord(core::TPathRecord& rec, TRepair& fix) {
  // Fields of a packed record are repaired through copies.
  float x = rec.x, y = rec.y, z = rec.z;
  const uint8_t k = rec.kind;
  switch (k) {
    case 1: case 7: {
      fix.Coordinate(x), fix.Coordinate(y);
      int32_t n;
      std::memcpy(&n, &z, sizeof n);
      if (n < 0) fix.Set(z, 0.0f);  // +0.0 has the bytes of the integer 0
      break;
    }
    case 5: case 10: case 11: case 12: case 14: case 15: case 16: case 17: case 18:
    case 25: case 26: case 27: case 129: case 150: case 154: case 155: case 156: case 158:
      fix.Coordinate(x), fix.Coordinate(y), fix.Coordinate(z);
      break;
    case 6:
      if (WildFloat(x) || std::fabs(x) > kCoordinateLimit) fix.Set(x, 1.0f);
      fix.Coordinate(y), fix.Coordinate(z);
      break;
    case 151: fix.Coordinate(x), fix.Coordinate(y); break;
    case 13: fix.Coordinate(x), fix.Angle(y, kTurnLimit, kTurn), fix.Angle(z, kTurnLimit, kTurn); break;
    case 128: fix.Range(x, -1.0f, 50.0f); break;
    case 132: fix.Angle(x, 360.0f, 360.0), fix.Coordinate(y), fix.Coordinate(z); break;
    case 133: fix.Range(x, 0.0f, 3.0f), fix.Range(y, 0.0f, 100.0f), fix.Coordinate(z); break;
    case 157: fix.Range(x, 0.0f, 100000.0f), fix.Large(y), fix.Range(z, 0.0f, 9999.0f); break;
    default: return;
  }
  rec.x = x, rec.y = y, rec.z = z;
}

}  // namespace

bool CollectToolPathLayers(const std::string& fileName, uint16_t flags) {
  const uint8_t family = uint8_t(flags & 7);
  TCollectOutput out;
  if ((flags & kCollectAppend) != 0) {
    core::CreateFileIfMissing(fileName);
    if (!out.appended.Open(fileName, core::kChannelPath, core::kAccessReadWrite)) return false;
    out.position = out.appended.RecordCount();
    core::SeekChannel(out.appended.id(), out.position);
  } else {
    out.rewritten = std::make_unique<TReplacingFile>(fileName);
    if (!out.rewritten->IsOpen()) return false;
  }
  const int32_t before = out.position;
  if ((flags & kCollectKeepScreen) == 0) ui::ClearView();
  bool complete = true;
  if (family == kCollectToolPaths || family == kCollectLayerTools) {
    for (int16_t n : WalkOrder(flags)) {
      const std::string name = family == kCollectToolPaths ? ToolPathLayerFileName(n) : LayerToolFileName(n);
      if (PathFileRecords(name) <= kToolBlockRecords) continue;
      if (!CollectLayer(name, n, out)) {
        complete = false;
        break;
      }
    }
  }
  core::SetCopyMode();
  // An incomplete gather must not take the target's place: a cut copy would
  // leave as a program that looks whole.
  if (out.rewritten) return complete && out.rewritten->Commit();
  if (!complete) {
    core::SeekChannel(out.appended.id(), before);
    core::FileTruncate(out.appended.file());
  }
  return complete;
}

void RepairVectorFile(const std::string& fileName, int32_t& count) {
  // Until the end, any way out is a failure: "0 repaired" would tell the
  // user that a file nothing could be written to is sound.
  count = kRepairFailed;
  TChannel in;
  if (!in.Open(fileName, core::kChannelPath)) return;
  TReplacingFile out(fileName);
  if (!out.IsOpen()) return;
  std::vector<core::TPathRecord> page(core::kPageBufferRecords);
  TRepair fix;
  uint16_t n = 0;
  do {
    if (!in.Read(page.data(), core::kPageRecords, n)) return;
    for (uint16_t i = 0; i < n; ++i) {
      RepairRecord(page[i], fix);
      if (!out.Put(page[i])) return;
    }
    if (ui::CheckEscCancel()) {
      count = -1;
      return;
    }
  } while (n == core::kPageRecords);
  in.Close();
  // A sound file is left untouched; a repaired one is replaced as a whole.
  if (fix.count > 0 && !out.Commit()) return;
  count = fix.count;
}

void RepairLayerFiles(int32_t& total) {
  total = 0;
  for (int16_t n = 0; n <= LayerCount; ++n) {
    const std::string name = LayerFileName(n);
    if (!core::FileNameExists(name)) continue;  // a missing layer is an empty one
    int32_t count = 0;
    RepairVectorFile(name, count);
    if (count == kRepairFailed) total = kRepairFailed;
    if (count < 0) return;
    total += count;
  }
}

}  // namespace drawing
