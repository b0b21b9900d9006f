/*
 * Post-passes over a vector array that is loaded whole and rewritten in place. TGridSnap rounds
 * points to a grid and drops repeats. TThinning removes or moves points that would leave segments
 * shorter than a distance. Both passes read and write the same array, with written_ at or behind
 * the read index, and then set count to what was written. The file entry points load, run one pass
 * and save through SaveInPlace.
 */
#include "drawing/path_finish.hpp"

#include <cmath>

#include "core/path_records.hpp"
#include "drawing/arc_fitting.hpp"
#include "drawing/vector_arrays.hpp"

namespace drawing {
namespace {

using core::TPathRecord;

// Example: grid 0.5 and v 1.25 give 2.5, which rounds to 2 under the default rounding mode, so the
// result is 1.0.
float SnapToGrid(float v, double grid) { return float(grid * std::nearbyint(double(v) / grid)); }

// The records kept are written over the array from its start: the write
// position never passes the read position.
class TGridSnap {
 public:
  TGridSnap(TVectorArray& arr, int32_t flags, float grid)
      : arr_(arr), dropPens_((flags & kSnapDropPens) != 0), grid_(grid), rounds_(grid > 0.0f && std::isfinite(grid)) {}

  void Run() {
    for (int32_t i = 0; i < arr_.count; ++i) Record(arr_.items[size_t(i)]);
    WriteHeldLine();
    arr_.count = written_;
  }

 private:
  void Record(TPathRecord r) {
    switch (r.kind) {
      case 10: case 11: Snap(r), PlanePoint(r); break;
      case 12: case 27: Snap(r), SpacePoint(r); break;
      case 128:
        if (dropPens_) break;
        [[fallthrough]];
      default:
        WriteHeldLine();
        Put(r);
        // Kind 0 marks that no point precedes, so the next plane point counts as new.
        previous_.kind = 0;
        break;
    }
  }

  void Snap(TPathRecord& r) const {
    if (!rounds_) return;
    r.x = SnapToGrid(r.x, grid_);
    r.y = SnapToGrid(r.y, grid_);
  }

  void PlanePoint(const TPathRecord& r) {
    // A plane point is new after a non-point record, after a 3D point, or when x or y changed; z
    // is not compared.
    const bool isNew = previous_.kind == 0 || previous_.kind == 12 || previous_.x != r.x || previous_.y != r.y;
    if (isNew) {
      // A new contour start first writes a held zero-length line, since the previous contour ended
      // at that point.
      if (r.kind == 11) WriteHeldLine();
      hasHeld_ = false;
      Put(r);
    } else if (previous_.kind == 11) {
      // Kept back: it survives only when the contour ends here.
      held_ = r;
      hasHeld_ = true;
    } else {
      // A repeat after a line or after an earlier dropped repeat is dropped.
      hasHeld_ = false;
    }
    previous_ = r;
  }

  void SpacePoint(const TPathRecord& r) {
    // After a contour start the 3D point is always written; otherwise it is written only when x, y
    // or z changed.
    if (previous_.kind == 11 || previous_.x != r.x || previous_.y != r.y || previous_.z != r.z) Put(r);
    hasHeld_ = false;
    previous_ = r;
  }

  void WriteHeldLine() {
    // Only a held line is written. A repeated contour start that was held is dropped here.
    if (hasHeld_ && held_.kind == 10) Put(held_);
    hasHeld_ = false;
  }

  void Put(const TPathRecord& r) { arr_.items[size_t(written_++)] = r; }

  TVectorArray& arr_;
  const bool dropPens_;
  const double grid_;
  const bool rounds_;
  TPathRecord previous_{};
  TPathRecord held_{};
  bool hasHeld_ = false;
  int32_t written_ = 0;
};

struct TPoint3 {
  double x = 0.0, y = 0.0, z = 0.0;
};

TPoint3 PointOf(const TPathRecord& r) { return {r.x, r.y, r.z}; }

double Distance3(const TPoint3& a, const TPoint3& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A window of the reference point P0 (written), the middle point P1 (not yet
// written) and the arriving point P2.
class TThinning {
 public:
  TThinning(TVectorArray& arr, float distance) : arr_(arr), d_(distance) {}

  void Run() {
    for (int32_t i = 0; i < arr_.count; ++i) Record(arr_.items[size_t(i)]);
    WriteMiddle();
    arr_.count = written_;
  }

 private:
  void Record(TPathRecord r) {
    switch (r.kind) {
      // Kind 156 sets the depth that later kind-10 lines take as z, and kind 9 resets it to 0.
      case 156: depth_ = r.y, Other(r); break;
      case 9: depth_ = 0.0f, Other(r); break;
      case 11:
        WriteMiddle();
        Put(r);
        p0_ = PointOf(r);
        // The contour start becomes the reference with z 0, whatever z it carries.
        p0_.z = 0.0;
        points_ = 1;
        break;
      case 10: case 12: case 27:
        if (r.kind == 10) r.z = depth_;
        Point(r);
        break;
      default: Other(r); break;
    }
  }

  void Other(const TPathRecord& r) {
    WriteMiddle();
    Put(r);
    points_ = 0;
  }

  void Point(const TPathRecord& r) {
    if (points_ == 0) {
      // The first point after another record is where the path goes on:
      // it is written and becomes the reference.
      Put(r);
      p0_ = PointOf(r);
      points_ = 1;
      return;
    }
    if (points_ == 1) {
      p1_ = r;
      points_ = 2;
      return;
    }
    const TPoint3 p1 = PointOf(p1_), p2 = PointOf(r);
    // Example with d 1, P0 (0,0,0), P1 (5,0,0) and P2 (5.5,0,0): P2 is 0.5 from P1 and the segment
    // back is 5 > 3. Then f is 0.2, so P1 moves to (4,0,0) and is written. Had P1 been (2,0,0),
    // the back distance of 2 <= 3 would drop it and P2 would become the middle.
    if (Distance3(p2, p1) < d_) {
      const double back = Distance3(p1, p0_);
      if (back <= 3.0 * d_) {
        p1_ = r;  // the middle point is dropped
        return;
      }
      // The joint moves back by d along the long segment before it.
      const double f = d_ / back;
      p1_.x = float(p1.x + (p0_.x - p1.x) * f);
      p1_.y = float(p1.y + (p0_.y - p1.y) * f);
      p1_.z = float(p1.z + (p0_.z - p1.z) * f);
    }
    // The written middle becomes the new reference and P2 the new middle.
    Put(p1_);
    p0_ = PointOf(p1_);
    p1_ = r;
  }

  void WriteMiddle() {
    // At a break or at the end the held middle is written. When points_ is below 2 nothing is
    // held.
    if (points_ == 2) Put(p1_);
  }

  void Put(const TPathRecord& r) { arr_.items[size_t(written_++)] = r; }

  TVectorArray& arr_;
  const double d_;
  float depth_ = 0.0f;
  int points_ = 0;
  TPoint3 p0_;
  TPathRecord p1_{};
  int32_t written_ = 0;
};

bool SaveInPlace(const std::string& fileName, TVectorArray& arr) {
  int32_t written = 0;
  const bool saved = SaveVectorArray(fileName, arr, written);
  // The array is freed even when the save fails.
  FreeVectorArray(arr);
  return saved;
}

}  // namespace

void SnapVectorArrayToGrid(TVectorArray& arr, int32_t flags, float grid) { TGridSnap(arr, flags, grid).Run(); }

bool SnapVectorFileToGrid(const std::string& fileName, int32_t flags, float grid) {
  TVectorArray arr;
  if (!LoadVectorArray(fileName, arr)) return false;
  SnapVectorArrayToGrid(arr, flags, grid);
  return SaveInPlace(fileName, arr);
}

bool FinishToolPathFile(const std::string& source, const std::string& destination, int32_t flags, float maxAngle,
                        float tolerance, float maxRadius) {
  // The grid is fixed at kFinishGrid, and the source file itself is rewritten before the arc fit
  // reads it.
  if (!SnapVectorFileToGrid(source, flags, kFinishGrid)) return false;
  return FitArcsInVectorFile(source, destination, flags, maxAngle, tolerance, maxRadius);
}

bool ThinVectorFile3D(const std::string& fileName, float distance) {
  TVectorArray arr;
  if (!LoadVectorArray(fileName, arr)) return false;
  TThinning(arr, distance).Run();
  return SaveInPlace(fileName, arr);
}

}  // namespace drawing
