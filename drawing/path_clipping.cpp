/*
 * Reads a whole path file and feeds each record to TClipper, then saves the kept records and runs
 * RemoveEmptyObjects on the result. TClipper passes object and tool records on and clips each line
 * piece, from the previous point to the new one, against the rectangle using outcodes and
 * Crossing. The kept drawing records are shifted as they are emitted. TClipper carries the
 * previous point and a pending contour-start flag from record to record, so records must arrive in
 * file order.
 */
#include "drawing/path_clipping.hpp"

#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/path_records.hpp"
#include "drawing/vector_arrays.hpp"
#include "ui/path_drawing.hpp"

namespace drawing {
namespace {

using core::TPathRecord;
using Records = std::vector<TPathRecord>;

constexpr int16_t kCopyMode = 13, kClipColour = 12;
constexpr int kMaxClipSteps = 8;  // each step settles one edge; four would do
constexpr int32_t kLineEndBytes = 255;

// Only FreeClipUnitBuffer touches this vector here.
std::vector<uint8_t> ClipUnitBuffer;

// Object, box and tool records.
bool IsPassedOn(uint8_t kind) {
  return kind == 1 || (kind >= 5 && kind <= 7) || kind == 9 || (kind >= 150 && kind <= 157);
}
bool IsDrawing(uint8_t kind) { return kind == 10 || kind == 11 || kind == 12; }

struct TPoint {
  double x, y, z;
};

class TClipper {
 public:
  TClipper(bool draw, float xmin, float ymin, float xmax, float ymax, float dx, float dy, Records& out)
      : draw_(draw), xmin_(xmin), ymin_(ymin), xmax_(xmax), ymax_(ymax), dx_(dx), dy_(dy), out_(out) {}

  void Record(const TPathRecord& r) {
    if (IsPassedOn(r.kind)) {
      Emit(r);
    } else if (r.kind == 11) {
      previous_ = {r.x, r.y, 0.0};
      pending_ = true;
    } else if (r.kind == 10 || r.kind == 12) {
      Piece(r);
      previous_ = {r.x, r.y, r.z};
    }
  }

 private:
  // Bits: 1 left of xmin, 2 right of xmax, 4 below ymin, 8 above ymax, and 0 inside. Example: with
  // a box of 0..10 the point (-1, 12) gives 1|8 = 9.
  int Code(const TPoint& p) const {
    int code = p.x < xmin_ ? 1 : p.x > xmax_ ? 2 : 0;
    code |= p.y < ymin_ ? 4 : p.y > ymax_ ? 8 : 0;
    return code;
  }

  // The crossing of p -> q with the edge of the code's first bit; the edge
  // coordinate is set exactly, so the bit is settled.
  TPoint Crossing(const TPoint& p, const TPoint& q, int code) const {
    if (code & 3) {
      const double edge = code & 1 ? xmin_ : xmax_, t = (edge - p.x) / (q.x - p.x);
      return {edge, p.y + t * (q.y - p.y), p.z + t * (q.z - p.z)};
    }
    const double edge = code & 4 ? ymin_ : ymax_, t = (edge - p.y) / (q.y - p.y);
    return {p.x + t * (q.x - p.x), edge, p.z + t * (q.z - p.z)};
  }

  void Piece(const TPathRecord& r) {
    TPoint p = previous_, q{r.x, r.y, r.z};
    int cp = Code(p), cq = Code(q);
    if (cp != 0) pending_ = true;  // the piece comes in from outside
    for (int step = 0; cp != 0 || cq != 0; ++step) {
      // A shared bit means both ends lie beyond the same edge, so the piece misses the box and is
      // dropped, as it is at the step limit. Record still updates the previous point, so the next
      // piece starts from this record's point.
      if ((cp & cq) != 0 || step == kMaxClipSteps) return;
      if (cp != 0) p = Crossing(p, q, cp), cp = Code(p);
      else q = Crossing(p, q, cq), cq = Code(q);
    }
    // A piece that enters from outside, or the first piece after a contour start, needs a contour
    // start at its clipped first point. For a kind-12 piece a 3D point at the same place follows
    // it.
    if (pending_) {
      Emit(TPathRecord{11, float(p.x), float(p.y), 0.0f});
      if (r.kind == 12) Emit(TPathRecord{12, float(p.x), float(p.y), float(p.z)});
      pending_ = false;
    }
    Emit(TPathRecord{r.kind, float(q.x), float(q.y), float(q.z)});
  }

  void Emit(TPathRecord r) {
    if (draw_) {
      core::SetDrawMode(kCopyMode, kClipColour);
      ui::DrawVectorRecordPlain(r);
    }
    // The record is drawn at its clipped position before the shift, and only kinds 10-12 are
    // shifted.
    if (IsDrawing(r.kind)) r.x -= dx_, r.y -= dy_;
    out_.push_back(r);
  }

  const bool draw_;
  const double xmin_, ymin_, xmax_, ymax_;
  const float dx_, dy_;
  Records& out_;
  TPoint previous_{0.0, 0.0, 0.0};
  bool pending_ = false;
};

}  // namespace

void ClipVectorFile(const std::string& source, const std::string& destination, uint8_t draw, float xmin, float ymin,
                    float xmax, float ymax, float dx, float dy) {
  Records in;
  if (!LoadPathRecords(source, in)) return;
  Records out;
  out.reserve(in.size());
  TClipper clipper(draw != 0, xmin, ymin, xmax, ymax, dx, dy, out);
  for (const TPathRecord& r : in) clipper.Record(r);
  if (draw != 0) ui::FlushPathPolyline();
  if (SavePathRecords(destination, out)) RemoveEmptyObjects(destination);
}

void RemoveEmptyObjects(const std::string& fileName) {
  Records in;
  if (!LoadPathRecords(fileName, in)) return;
  Records out;
  out.reserve(in.size());
  int64_t objectStart = -1;  // where this object's kind 1 was written; -1 before one
  bool drawn = false;        // a drawing record since the last kind 9
  for (const TPathRecord& r : in) {
    // Example: records 1, 5, 9 with no drawing between them are cut back to objectStart, so none
    // of the three is kept. Records before any kind 1 stay.
    if (r.kind == 1) objectStart = int64_t(out.size());
    out.push_back(r);
    drawn |= IsDrawing(r.kind);
    if (r.kind != 9) continue;
    if (!drawn && objectStart >= 0) out.resize(size_t(objectStart));
    objectStart = -1;
    drawn = false;
  }
  // The file is rewritten only when something was dropped.
  if (out.size() != in.size()) SavePathRecords(fileName, out);
}

int32_t TextFileLineEnds(const std::string& fileName) {
  const int32_t before = core::IoErrorCode;
  core::IoErrorCode = 0;
  core::TFile f;
  core::FileAssign(f, fileName);
  core::FileReset(f, 1, core::kAccessRead);
  char bytes[kLineEndBytes] = {};
  int32_t read = 0;
  if (core::IoErrorCode == 0) {
    core::FileBlockReadLong(f, bytes, kLineEndBytes, read);
    core::FileClose(f);
  }
  // The caller's earlier code comes back only when the read went through. A failed open leaves its
  // own code and gives a result of 0.
  if (core::IoErrorCode == 0) core::IoErrorCode = before;
  int32_t ends = 0;
  // Example: bytes "ab\r\n" give 1|2 = 3.
  for (int32_t i = 0; i < read; ++i) ends |= bytes[i] == '\r' ? 1 : bytes[i] == '\n' ? 2 : 0;
  return ends;
}

void FreeClipUnitBuffer() {
  ClipUnitBuffer.clear();
  // shrink_to_fit asks the vector to give back its capacity after the clear.
  ClipUnitBuffer.shrink_to_fit();
}

}  // namespace drawing
