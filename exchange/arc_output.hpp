#pragma once
// The arcs of the text exchange formats (HP-GL, Generic CADD macros, SOR
// programs) flattened into lines the one way these formats share: the angle
// of a point on its circle, the sweep of a three-point arc and the points of
// an arc at a density given in points per radian.
#include <cstdint>
#include <string>

#include "core/path_records.hpp"

namespace exchange {

// Hostile files ask for huge sweeps or densities: no arc writes more points.
inline constexpr double kMaxArcPoints = 100000;

// The angle 0 .. 2 pi of (px, py) on the circle of radius r about (cx, cy):
// pi/2 - arctan(t / sqrt(|1.00001 - t^2|)) with t = (px - cx) / r, mirrored
// to 2 pi minus it below the centre. The 1.00001 keeps the root above 0 at
// the ends of the diameter; it costs up to a few tenths of a degree there.
double ArcPointAngle(double px, double py, double cx, double cy, double r);
// A sweep above 2 pi lowered by 2 pi, one below -2 pi raised by 2 pi.
double FoldArcSweep(double sweep);

struct TArc {
  double cx = 0, cy = 0, r = 0;
  double start = 0, sweep = 0;  // radians
  double density = 1;           // points per radian of sweep
};

// The arc through p1, p2 and p3, from p1 to p3: its centre is the circle's
// through the three points (drawing::CircleThroughThreePoints), the turn of
// p1 -> p2 -> p3 gives the direction. False (arc untouched) for collinear
// points. The density is left to the caller.
bool ArcThroughThreePoints(double x1, double y1, double x2, double y2, double x3, double y3, TArc& arc);

// Receives the points of an arc: kind 11 for the leading move, else 10.
using TArcPointFn = void (*)(void* context, uint8_t kind, double x, double y);

// The arc as points: with a leading move a kind 11 point at the start; when
// |sweep x density| > 2 the points at start + k / density (with the sign of
// the sweep) for k = 1 .. round(|sweep x density|) - 1, else one point at
// the middle of the sweep; then the end at start + sweep. A density that is
// 0 or not finite counts as one point per radian, and at most kMaxArcPoints
// points are written. stop, when given, ends the points early once it is set.
void TraceArc(const TArc& arc, bool leadingMove, TArcPointFn point, void* context, const bool* stop = nullptr);

template <typename F>
void TraceArc(const TArc& arc, bool leadingMove, F&& point, const bool* stop = nullptr) {
  TraceArc(
      arc, leadingMove,
      [](void* c, uint8_t kind, double x, double y) { (*static_cast<F*>(c))(kind, x, y); }, &point, stop);
}

// The chords an arc of the radius and sweep (radians) is drawn with, none
// farther than 0.001 mm from it: 1 to kMaxArcPoints.
int ArcChordCount(double radius, double sweep);

// A path coordinate from a double: NaN becomes 0, the rest is kept within
// the float range (a float conversion outside it is undefined).
float PathCoordinate(double v);
core::TPathRecord PathPoint(uint8_t kind, double x, double y, double z = 0);

// The arcs of the exports: when the arc tolerance of the general settings
// is above 0, a copy of the path is snapped to the 0.001 grid and fitted
// with arcs into the work file `fitted` (with circles: runs that close on a
// circle become full circles too); the path handed over stays as it is.
// Returns the file to write from: `fitted`, or the path file when there is
// no tolerance or the fitting failed. `arcForm` is the arc form of the
// fitting (drawing::kArcModeMask): 0 kind-13 arc records for the formats
// that write radius and angles, 1 kind-19 centre records before the arc's
// end point for the formats that write centre and end.
std::string FitExportArcs(const std::string& pathFile, const std::string& fitted, bool circles, int32_t arcForm = 0);

}  // namespace exchange
