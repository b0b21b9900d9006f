#pragma once
// The arc-run collector of the vhf cnc750 and Kuhlmann drivers. Consecutive
// linear moves at one height are collected into a run; while the run stays
// on a circle within the tolerance the collector keeps collecting, and when a
// point breaks the circle the run goes out as one arc (or, almost straight,
// as one line). Dense engraving polylines become few arc commands.
//
// The driver supplies the two sends and the fit variant: vhf widens the
// segment-midpoint tolerance with the radius, Kuhlmann compares it plainly
// and refines the trial circle's third point.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/path_records.hpp"

namespace machine {

inline constexpr int kArcRunPoints = 1000;
inline constexpr float kNoRunZ = -99999.0f;
// 2 + 2 cos 50 degrees: a turn of more than 50 degrees is sharp.
inline constexpr float kRunSharpTurnLimit = 3.2855752f;
inline constexpr double kRunMinRadius = 0.017;      // mm; below it the points go out one by one
inline constexpr double kRunMaxRadius = 10000.0;    // mm; from it on one line
inline constexpr double kCollinearRunRadius = 9999.99;

enum class ArcFitVariant : uint8_t { Vhf, Kuhlmann };

// An arc of a run: angles in radians, direction 1 counter-clockwise, 0 clockwise.
struct TRunArc {
  double cx = 0, cy = 0, radius = kCollinearRunRadius;
  double startAngle = 0, sweep = 0;
  float direction = 0;
};

// Every run that lives drops the points it holds (DropHeld): a stopped job's
// moves that were still collected never follow the closing commands.
void DropHeldRunPoints();

// The arc from p1 through p2 to p3 (double precision). Collinear points give
// radius 9999.99 and no sweep.
TRunArc ArcThroughRunPoints(const core::TPathRecord& p1, const core::TPathRecord& p2, const core::TPathRecord& p3);

// The driver's side.
class TArcRunSink {
 public:
  virtual ~TArcRunSink() = default;
  // The point as a move: rapid when its kind is 11.
  virtual void SendRunMove(const core::TPathRecord& point) = 0;
  virtual void SendRunArc(const TRunArc& arc, const core::TPathRecord& end) = 0;
};

class TArcRun {
 public:
  TArcRun(TArcRunSink& sink, ArcFitVariant variant, float tolerance);
  ~TArcRun();
  TArcRun(const TArcRun&) = delete;
  TArcRun& operator=(const TArcRun&) = delete;

  float Tolerance() const { return tolerance_; }
  // One move of the job (kind 11 rapid, 12 linear); any other kind sends the
  // pending run out and ends it.
  void AddRunPoint(const core::TPathRecord& r);
  // Before anything that must not overtake pending moves; nothing while
  // MachineErrorCode is set.
  void FlushRun();
  // The points held are dropped, never sent: the job they belong to stopped.
  void DropHeld();

  size_t Count() const { return points_.size(); }
  float RunZ() const { return runZ_; }

 private:
  void EmitPending();
  void EmitRun(size_t n);
  void KeepLastTwo(size_t end);
  bool RunStillFits();
  core::TPathRecord FindRunApex(size_t n) const;
  bool CheckRunFit(const core::TPathRecord& apex, float& largest) const;
  bool RefineRunApex(core::TPathRecord& apex) const;

  TArcRunSink& sink_;
  ArcFitVariant variant_;
  float tolerance_;
  std::vector<core::TPathRecord> points_;
  float runZ_ = kNoRunZ;
  float lastChord_ = 0;
};

}  // namespace machine
