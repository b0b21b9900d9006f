/*
 * Turns a path file's curve records into straight records and writes them to a replacing target,
 * drawing each written line or move on screen. The file is read a page at a time and each record
 * goes through one TFlattener. The flattener tracks the current point (where curves start), the
 * last written record (for merging repeats) and a held move. Control records (14, 15, 20, 25) and
 * an open spline window are kept until the record that uses them arrives. The target is committed
 * only when the read loop ends without a read or write failure.
 */
#include "drawing/curve_files.hpp"

#include <memory>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/path_records.hpp"
#include "core/record_channels.hpp"
#include "core/work_area.hpp"
#include "drawing/curves.hpp"
#include "drawing/plane_geometry.hpp"
#include "drawing/record_pages.hpp"
#include "drawing/vector_files.hpp"
#include "ui/info_lines.hpp"
#include "ui/view_transform.hpp"

namespace drawing {
namespace {

// Start coordinates for current_ and last_. They lie far from any usual drawing, so the first
// record is not merged as a repeat of them.
constexpr float kNowhere = -99999.0f;

// Kinds copied unchanged. Any kind not named here and not handled in Record is dropped.
bool IsPassedOn(uint8_t kind) {
  return kind == 1 || kind == 5 || kind == 6 || kind == 7 || kind == 9 || kind == 22 || (kind >= 150 && kind <= 157);
}

class TFlattener {
 public:
  TFlattener(TReplacingFile& out, uint8_t flags) : out_(out), as3D_((flags & kFlattenAs3D) != 0) {
    // EvaluateCurveSegment later sets its own order and step count, so these values only fill the
    // state until the first segment.
    InitBSpline(*curve_, 3, int16_t(core::CurveResolution));
  }

  void Record(const core::TPathRecord& r) {
    switch (r.kind) {
      case 10: case 12:
        FlushPendingMove(r.z);
        Emit(r);
        break;
      // A held move replaces any earlier held move, so a run of moves collapses to its last one.
      case 11: pending_ = r, hasPending_ = true; break;
      // Written without flushing the held move, which stays held.
      case 27: Emit(r); break;
      // A circular arc: r.x is used for both radii, with r.y as start angle and r.z as sweep.
      case 13: Arc(r.x, r.x, r.y, r.z); break;
      case 14: bezier1_ = r; break;
      case 15: bezier2_ = r; break;
      case 16: Bezier(r); break;
      case 17: SplineEnd(r); break;
      case 18: SplinePoint(r); break;
      case 20: radii_ = r; break;
      case 21:
        // Without two positive radii from a kind-20 record, the elliptic arc end is dropped.
        if (radii_.x > 0.0f && radii_.y > 0.0f) Arc(radii_.x, radii_.y, r.x, r.y);
        break;
      case 25: AddCurveControlPoint(*curve_, r); break;
      case 26: CurveSegment(r); break;
      case 128: {
        core::TPathRecord pen = r;
        pen.x = float(PenLayer(r.x));
        out_.Put(pen);
        break;
      }
      default:
        if (IsPassedOn(r.kind)) out_.Put(r);
        break;  // every other kind is left out
    }
  }

 private:
  // Written unless it repeats the last written record; drawn; the current point.
  void Emit(const core::TPathRecord& r) {
    // A repeat needs the same kind, an x/y gap below kCoincideDistance and an identical z. It only
    // moves the current point.
    if (r.kind == last_.kind && PointDistanceXY(r, last_) < kCoincideDistance && r.z == last_.z) {
      current_ = r;
      return;
    }
    out_.Put(r);
    if (r.kind == 10 || r.kind == 12) ui::WorldLineTo(r.x, r.y);
    if (r.kind == 11 || r.kind == 27) ui::WorldMoveTo(r.x, r.y);
    last_ = current_ = r;
  }

  // A held move is written before a drawing record at z unless the pen is
  // already there.
  void FlushPendingMove(float z) {
    if (!hasPending_) return;
    hasPending_ = false;
    // For example, a move held at (5,5,0) while the last record was at (5,5,0) is dropped before a
    // line at z 0, but written before a line at z 2.
    if (PointDistanceXY(pending_, last_) >= kCoincideDistance || pending_.z != z) Emit(pending_);
  }

  // Points made from a curve, as the curve routines give them or as 3D points.
  void EmitCurvePoint(core::TPathRecord p, float startZ) {
    if (as3D_) p.kind = 12, p.z = startZ;
    Emit(p);
  }

  void Arc(float rx, float ry, float start, float sweep) {
    // Flushing first matters: writing the held move updates current_, so the arc starts from the
    // move's point and not the previous one.
    FlushPendingMove(current_.z);
    const core::TPathRecord from = current_;
    uint16_t n = 0;
    FlattenArc(*points_, n, from.x, from.y, from.z, rx, ry, start, sweep);
    // FlattenArc ends at the arc's end angle; z comes from the start point.
    for (uint16_t i = 0; i < n; ++i) EmitCurvePoint((*points_)[i], from.z);
  }

  void Bezier(const core::TPathRecord& end) {
    FlushPendingMove(current_.z);
    const core::TPathRecord from = current_;
    uint16_t n = 0;
    // The Bezier points come back at z 0 and kind 10 unless as3D_ rewrites them.
    FlattenCubicBezier(from, bezier1_, bezier2_, end, int16_t(core::CurveResolution), *points_, n);
    for (uint16_t i = 0; i < n; ++i) EmitCurvePoint((*points_)[i], from.z);
  }

  void CurveSegment(const core::TPathRecord& end) {
    FlushPendingMove(current_.z);
    const core::TPathRecord from = current_;
    // This consumes the kind-25 control points gathered since the last segment and clears them.
    EvaluateCurveSegment(*curve_, from, end);
    for (int16_t i = 0; i < curve_->outputCount; ++i) EmitCurvePoint(curve_->output[size_t(i)], from.z);
  }

  // A kind-17 record opens a spline at the current point (its own point
  // only gives the start direction) or closes the open one (its point gives
  // the end direction).
  void SplineEnd(const core::TPathRecord& r) {
    if (!inSpline_) {
      FlushPendingMove(current_.z);
      splineStart_ = current_;
      StartSplineWindow(window_, false, int16_t(core::CurveResolution), current_.z);
      const core::TPathRecord c = current_;
      // The first point is mirrored about the current point, so the first chord runs from the
      // current point towards r. For example, with the current point at (10,0) and r at (12,0),
      // the first point is (8,0).
      const core::TPathRecord phantom{10, 2 * c.x - r.x, 2 * c.y - r.y, c.z};
      AddSplinePoint(window_, phantom, spline_);
      AddSplinePoint(window_, c, spline_);
      inSpline_ = true;
      return;
    }
    // r enters as the direction point and the spans still in the window are written.
    CloseSplineWindow(window_, r, spline_);
    EmitSpline();
    inSpline_ = false;
  }

  void SplinePoint(const core::TPathRecord& r) {
    if (!inSpline_) return;  // a spline point outside a spline is left out
    AddSplinePoint(window_, r, spline_);
    // A span only becomes ready two points after its end point arrives, so a point may produce
    // nothing yet.
    EmitSpline();
  }

  void EmitSpline() {
    for (const core::TPathRecord& p : spline_) EmitCurvePoint(p, splineStart_.z);
    // Cleared so that a later batch does not write these points again.
    spline_.clear();
  }

  TReplacingFile& out_;
  bool as3D_;
  core::TPathRecord current_{0, kNowhere, kNowhere, 0.0f};
  core::TPathRecord last_{0, kNowhere, kNowhere, 0.0f};
  core::TPathRecord pending_{};
  bool hasPending_ = false;
  core::TPathRecord bezier1_{}, bezier2_{}, radii_{};
  std::unique_ptr<TCurvePoints> points_ = std::make_unique<TCurvePoints>();
  std::unique_ptr<TCurveState> curve_ = std::make_unique<TCurveState>();
  TSplineWindow window_;
  std::vector<core::TPathRecord> spline_;
  core::TPathRecord splineStart_{};
  bool inSpline_ = false;
};

}  // namespace

void FlattenVectorFileCurves(const std::string& source, const std::string& target, int16_t colour, uint8_t flags) {
  TChannel in;
  if (!in.Open(source, core::kChannelPath)) return;
  TReplacingFile out(target);
  if (!out.IsOpen()) return;
  core::SetDrawMode(13, colour);
  ui::WorldMoveTo(0.0f, 0.0f);
  TFlattener flattener(out, flags);
  std::vector<core::TPathRecord> page(core::kPageBufferRecords);
  uint16_t n = 0;
  do {
    // A read failure returns before Commit, leaving the old target.
    if (!in.Read(page.data(), core::kPageRecords, n)) return;
    for (uint16_t i = 0; i < n; ++i) flattener.Record(page[i]);
    if (out.failed()) return;
    if (ui::CheckEscCancel()) break;  // what was written so far stays
  } while (n == core::kPageRecords);
  in.Close();
  // Only here does the new content replace the target, including after an Esc break.
  out.Commit();
  core::SetCopyMode();
}

}  // namespace drawing
