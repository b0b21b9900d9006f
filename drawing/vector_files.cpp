/*
 * Whole-file streaming operations on path-record files: bounding boxes, a Z shift, splitting into
 * drawing layers, and copying. ForEachPage reads pages into a buffer owned by the caller and stops
 * after the first short page. The Z shift and the copy write into a TReplacingFile that is
 * committed only when reading ran to the end. The layer split carries its state across pages in a
 * TLayerAppend and a TToolNames.
 */
#include "drawing/vector_files.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/path_files.hpp"
#include "core/tool_record.hpp"
#include "drawing/layers.hpp"
#include "drawing/record_pages.hpp"
#include "ui/info_lines.hpp"
#include "ui/path_drawing.hpp"
#include "ui/progress_bar.hpp"
#include "ui/view_transform.hpp"

namespace drawing {
namespace {

constexpr float kZeroTolerance = 0.01f;
constexpr size_t kToolNameLength = 40;
constexpr size_t kRecordNameLength = 10;  // a name piece in a record: at most 10 characters
const char kCrLf[] = "\r\n";

using TPage = std::vector<core::TPathRecord>;

// Reads the file page by page; visit(records, count) for each page.
template <typename Visit>
bool ForEachPage(const TChannel& in, TPage& page, Visit visit) {
  uint16_t n = 0;
  do {
    if (!in.Read(page.data(), core::kPageRecords, n)) return false;
    visit(page.data(), n);
  } while (n == core::kPageRecords);
  return true;
}

// Kind 12 also widens z, then falls through to widen x and y. Kind 156 raises only the maximum z,
// by its y. All other kinds are ignored.
void WidenBy(core::TBox3D& box, const core::TPathRecord& r) {
  switch (r.kind) {
    case 12:
      if (r.z < box.min.z) box.min.z = r.z;
      if (r.z > box.max.z) box.max.z = r.z;
      [[fallthrough]];
    case 10: case 11: case 17: case 18:
      if (r.x < box.min.x) box.min.x = r.x;
      if (r.x > box.max.x) box.max.x = r.x;
      if (r.y < box.min.y) box.min.y = r.y;
      if (r.y > box.max.y) box.max.y = r.y;
      break;
    case 156:
      if (r.y > box.max.z) box.max.z = r.y;
      break;
    default:
      break;
  }
}

// skip: records at the start that take no part in the scan.
void ScanFrom(const TChannel& in, int32_t skip, core::TBox3D& box) {
  core::InitBoundingBox(box);
  core::SeekChannel(in.id(), skip);
  TPage page(core::kPageBufferRecords);
  ForEachPage(in, page, [&](const core::TPathRecord* recs, uint16_t n) {
    for (uint16_t i = 0; i < n; ++i) WidenBy(box, recs[i]);
  });
}

void Extents(const std::string& fileName, bool forceScan, bool ownBox, core::TBox3D& box) {
  // Cleared first, so a missing, unreadable or empty file yields the all-zero box.
  box = core::TBox3D{};
  // A missing file is an empty one, without a message.
  if (!core::FileNameExists(fileName)) return;
  TChannel in;
  if (!in.Open(fileName, core::kChannelPath)) return;
  core::TPathRecord head[2] = {};
  uint16_t n = 0;
  if (!in.Read(head, 2, n) || n == 0) return;
  const bool pair = n == 2 && head[0].kind == 1 && head[1].kind == 5;
  if (ownBox && pair && !forceScan) {
    box.min = head[0];
    box.max = head[1];
    return;
  }
  // With a forced scan, the two leading box records are skipped so that the stored box cannot
  // widen the scanned one.
  ScanFrom(in, ownBox && pair && forceScan ? 2 : 0, box);
}

// Reads the record's bytes as a length byte at offset 1 followed by characters from offset 2; a
// length byte of 14 gives 10 characters.
std::string ShortStringAt(const core::TPathRecord& r) {
  uint8_t bytes[sizeof r];
  std::memcpy(bytes, &r, sizeof r);
  const size_t length = std::min<size_t>(bytes[1], kRecordNameLength);
  return std::string(reinterpret_cast<const char*>(bytes + 2), length);
}

// Reads the whole tool table onto the heap; the tool number is clamped into the table, so -3 reads
// entry 0.
float ToolDepth(int16_t tool) {
  auto table = std::make_unique<core::TToolTable>();
  core::ReadParamBlock(core::kToolTableBlock, table->data(), int(sizeof(core::TToolTable)));
  const size_t entry = size_t(std::clamp<int16_t>(tool, 0, core::kToolTableEntries - 1));
  return (*table)[entry].EngravingDepth;
}

// The records of the Z shift, in order.
struct TZShift {
  float depth, shift;
  bool afterMove = true;
  bool moveSeen = false;
  core::TPathRecord lastMove{};

  bool Apply(core::TPathRecord r, TReplacingFile& out) {
    switch (r.kind) {
      case 10:
        // The first line after a move first emits a kind-12 point at the move's position and the
        // working depth, so the path descends there before the line. moveSeen suppresses this
        // before any move.
        if (afterMove && moveSeen && !out.Put(core::TPathRecord{12, lastMove.x, lastMove.y, depth - shift}))
          return false;
        r.kind = 12;
        r.z = depth - shift;
        afterMove = false;
        break;
      case 11:
        // A move whose z lies above 0 is set to 0.
        if (r.z > 0.0f) r.z = 0.0f;
        lastMove = r;
        moveSeen = afterMove = true;
        break;
      case 12:
        r.z = r.z - shift;
        afterMove = false;
        break;
      case 156:
        // The unshifted y becomes the depth for the lines that follow, while the record itself is
        // written with the shift applied.
        depth = r.y;
        r.y = r.y - shift;
        break;
      default:
        break;
    }
    return out.Put(r);
  }
};

// A drawing layer that the split appends to; a failed append is cut back.
class TLayerAppend {
 public:
  bool Open(int16_t layer) {
    layer_ = layer;
    return file_.Open(LayerFileName(layer), ui::LayerColor(layer));
  }
  int16_t layer() const { return layer_; }
  void Put(const core::TPathRecord& r) { file_.Put(r); }
  bool Close() { return file_.Close(); }

 private:
  TPathAppend file_;
  int16_t layer_ = 0;
};

// Tool names in the file: a kind-152 record starts a name, a kind-153 record
// ends it; the user is asked once whether to take them.
struct TToolNames {
  bool asked = false, take = false;
  std::string pending;

  void Start(const core::TPathRecord& r) {
    if (!asked) {
      asked = true;
      take = core::AskYesNo(core::LanguageText(1637, -39) + kCrLf + core::LanguageText(44, -39));
    }
    if (take) pending = ShortStringAt(r);
  }
  void End(const core::TPathRecord& r, core::TToolTable& table, int16_t layer) {
    if (!take || pending.empty()) return;
    std::string name = pending.substr(0, pending.size() - 1) + ShortStringAt(r);
    if (!name.empty() && name.back() == '\0') name.pop_back();
    table[size_t(layer)].Name.Set(name.substr(0, kToolNameLength));
    pending.clear();
  }
};

}  // namespace

// ---- Extents ------------------------------------------------------------------------

void ScanVectorFileExtents(const std::string& fileName, bool forceScan, core::TBox3D& box) {
  Extents(fileName, forceScan, true, box);
}

void ToolPathFileExtents(const std::string& fileName, core::TBox3D& box) { Extents(fileName, true, false, box); }

void VectorFileExtents(const std::string& fileName, bool forceScan, core::TBox3D& box) {
  ScanVectorFileExtents(fileName, forceScan, box);
}

void VectorFileBox2D(const std::string& fileName, bool forceScan, core::TBox2D& box) {
  core::TBox3D b;
  ScanVectorFileExtents(fileName, forceScan, b);
  // Keeps the kind and x, y of each corner and drops z.
  box.min = core::TPathRecord2D{b.min.kind, b.min.x, b.min.y};
  box.max = core::TPathRecord2D{b.max.kind, b.max.x, b.max.y};
}

void VectorFileBox2DBuffered(const std::string& fileName, bool forceScan, core::TBox2D& box) {
  VectorFileBox2D(fileName, forceScan, box);
}

// The fields are packed: copies, never references, go into std::min/max.
void MergeBoxes2D(const core::TBox2D& a, const core::TBox2D& b, core::TBox2D& out) {
  const core::TBox2D r{{a.min.kind, std::min(+a.min.x, +b.min.x), std::min(+a.min.y, +b.min.y)},
                       {a.max.kind, std::max(+a.max.x, +b.max.x), std::max(+a.max.y, +b.max.y)}};
  out = r;
}

// out takes a's kind bytes, the smaller minima and the larger maxima in x, y and z.
void UnionExtents(const core::TBox3D& a, const core::TBox3D& b, core::TBox3D& out) {
  const core::TBox3D r{
      {a.min.kind, std::min(+a.min.x, +b.min.x), std::min(+a.min.y, +b.min.y), std::min(+a.min.z, +b.min.z)},
      {a.max.kind, std::max(+a.max.x, +b.max.x), std::max(+a.max.y, +b.max.y), std::max(+a.max.z, +b.max.z)}};
  out = r;
}

// ---- Z shift ---------------------------------------------------------------------------

void ShiftVectorFileZ(const std::string& fileName, int16_t tool, float shift) {
  // The tool's engraving depth is the working depth until the first kind-156 record changes it.
  TZShift z{ToolDepth(tool), shift};
  // The old file stays in place, read, until the new one is complete.
  TChannel in;
  if (!in.Open(fileName, core::kChannelPath)) return;
  TReplacingFile out(fileName);
  if (!out.IsOpen()) return;
  ui::ProgressStart(in.RecordCount());
  TPage page(core::kPageBufferRecords);
  int32_t done = 0;
  // Progress counts records done against the record count of the input.
  bool ok = ForEachPage(in, page, [&](const core::TPathRecord* recs, uint16_t n) {
    for (uint16_t i = 0; i < n; ++i) z.Apply(recs[i], out);
    done += n;
    ui::ProgressStep(done);
  });
  in.Close();
  if (ok) out.Commit();
}

void AskShiftVectorFileZ(const std::string& fileName, int16_t tool, float shift) {
  const std::string question = core::LanguageText(1673, -39) + kCrLf + ui::FloatText(8, 3, shift) + "mm" + kCrLf +
                               core::LanguageText(1674, -39);
  if (core::AskYesNo(question)) ShiftVectorFileZ(fileName, tool, shift);
}

// The scan is forced so that a stored box is not trusted. Example: a lowest z of -0.5 asks for a
// shift of -0.5, and z - (-0.5) puts that point at 0; a lowest z of -0.005 asks nothing.
void OfferZeroVectorFileZ(const std::string& fileName, int16_t tool) {
  core::TBox3D box;
  VectorFileExtents(fileName, true, box);
  if (std::fabs(box.min.z) > kZeroTolerance) AskShiftVectorFileZ(fileName, tool, box.min.z);
}

// ---- Layers and copies ---------------------------------------------------------------

int16_t PenLayer(float x) {
  // Example: with 5 layers, x 7.6 rounds to 8 and 8 % 5 = 3; x -2 gives 0. With no layers, or for
  // NaN or infinity, the result is 0.
  if (LayerCount == 0 || !std::isfinite(x)) return 0;
  // Pens beyond any layer number wrap like the others; the limit only keeps
  // the conversion defined.
  const float limited = std::clamp(x, -1.0e6f, 1.0e6f);
  // A negative pen goes to layer 0, as a negative layer number does
  // (the remainder of a negative number is negative and names no layer).
  const int32_t layer = int32_t(std::nearbyint(limited)) % int32_t(LayerCount);
  return int16_t(layer < 0 ? 0 : layer);
}

// The tool table is read before the split and written back afterwards, including when the file
// cannot be opened.
void SplitVectorFileToLayers(const std::string& fileName) {
  auto table = std::make_unique<core::TToolTable>();
  core::ReadParamBlock(core::kToolTableBlock, table->data(), int(sizeof(core::TToolTable)));
  TChannel in;
  if (in.Open(fileName, core::kChannelPath)) {
    auto layer = std::make_unique<TLayerAppend>();
    if (layer->Open(ActiveLayer)) {
      TToolNames names;
      TPage page(core::kPageBufferRecords);
      ForEachPage(in, page, [&](const core::TPathRecord* recs, uint16_t n) {
        for (uint16_t i = 0; i < n; ++i) {
          const core::TPathRecord& r = recs[i];
          // Only kinds 10-12 are appended and kind 128 switches layers; every other kind is
          // dropped, apart from the name records.
          if (r.kind == 10 || r.kind == 11 || r.kind == 12) {
            layer->Put(r);
          } else if (r.kind == 128) {
            const int16_t to = PenLayer(r.x);
            // A pen record for the current layer keeps that file open instead of closing and
            // reopening it.
            if (to == layer->layer()) continue;
            layer->Close();
            layer = std::make_unique<TLayerAppend>();
            layer->Open(to);
          } else if (r.kind == 152) {
            names.Start(r);
          } else if (r.kind == 153) {
            names.End(r, *table, layer->layer());
          }
        }
      });
      layer->Close();
    }
  }
  core::SetCopyMode();
  core::WriteParamBlock(core::kToolTableBlock, table->data(), int(sizeof(core::TToolTable)));
}

// The target is replaced only after the source has been read to its end.
void DuplicateVectorFile(const std::string& source, const std::string& target) {
  TChannel in;
  if (!in.Open(source, core::kChannelPath)) return;
  TReplacingFile out(target);
  if (!out.IsOpen()) return;
  TPage page(core::kPageBufferRecords);
  const bool ok = ForEachPage(in, page, [&](const core::TPathRecord* recs, uint16_t n) {
    for (uint16_t i = 0; i < n; ++i) out.Put(recs[i]);
  });
  in.Close();
  if (ok) out.Commit();
}

}  // namespace drawing
