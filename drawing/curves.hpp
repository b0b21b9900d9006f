#pragma once
// Curves turned into straight records before they are drawn, hatched,
// exported or cut: circular and elliptic arcs, quadratic and cubic Bezier
// curves, Akima splines through points and B-splines over control polygons.
// How fine they come out is set program-wide (core/work_area.hpp:
// ArcResolution, ArcMinDensity, ArcMaxDensity, and CurveResolution, the
// points per curve span).
//
// Every routine fills the caller's array from index 0 with kind-10 records
// (the Akima spline in 3D: kind 12) and writes at most kMaxCurvePoints of
// them per call: a curve that would need more is cut short.
#include <array>
#include <cstdint>
#include <vector>

#include "core/path_records.hpp"

namespace drawing {

inline constexpr uint16_t kMaxCurvePoints = 1000;
inline constexpr uint16_t kLargeArcDensity = 159;  // points per radian of arcs with rx + ry above 500
inline constexpr int kMaxCurveControls = 10;

using TCurvePoints = std::array<core::TPathRecord, kMaxCurvePoints>;
using TCurvePoints2D = std::array<core::TPathRecord2D, kMaxCurvePoints>;

// ---- Arcs -----------------------------------------------------------------------
// An elliptic (or, with rx = ry, circular) arc that starts at (x, y) at the
// start angle and turns by the signed sweep (positive counter-clockwise).
// The start point is not written, the end point always is (within the cap);
// every point keeps z.
void FlattenArc(TCurvePoints& out, uint16_t& count, float x, float y, float z, float rx, float ry, float startAngle,
                float sweep);
// The same computed in double precision.
void FlattenArcDouble(TCurvePoints& out, int32_t& count, float x, float y, float z, double rx, double ry,
                      double startAngle, double sweep);

// ---- Bezier curves ----------------------------------------------------------------
// Points at t = i / steps, i = 1..steps, z 0; nothing for steps <= 0.
void FlattenCubicBezier(const core::TPathRecord& p0, const core::TPathRecord& p1, const core::TPathRecord& p2,
                        const core::TPathRecord& p3, int16_t steps, TCurvePoints& out, uint16_t& count);
void FlattenCubicBezier2D(const core::TPathRecord2D& p0, const core::TPathRecord2D& p1,
                          const core::TPathRecord2D& p2, const core::TPathRecord2D& p3, int16_t steps,
                          TCurvePoints2D& out, int32_t& count);
void FlattenQuadraticBezier(const core::TPathRecord& p0, const core::TPathRecord& p1, const core::TPathRecord& p2,
                            int16_t steps, TCurvePoints& out, uint16_t& count);

// ---- Akima splines through points -------------------------------------------------
// The sliding window of a spline: a stream of points W0, W1, ..., Wm whose
// first and last points only give the directions at W1 and at W(m-1) (the
// chords W0 -> W1 and W(m-1) -> Wm); the spline runs through W1 .. W(m-1).
// Each span is a cubic Hermite curve per axis over its chord length with
// Akima's tangents, sampled at `steps` points (its start not repeated).
// A point equal to the one before it is dropped (a chord of no length has no
// direction).
struct TSplineWindow {
  std::array<core::TPathRecord, 5> points{};  // the last five points of the stream
  int16_t count = 0;                          // points held (up to 5)
  int32_t added = 0;                          // points of the stream so far
  std::array<float, 3> tangent{};             // at the start of the next span
  bool threeD = false;  // false: XY chords, points kind 10 at z; true: XYZ, kind 12
  float z = 0.0f;
  int16_t steps = 1;
};
void StartSplineWindow(TSplineWindow& window, bool threeD, int16_t steps, float z);
// Adds the next point; appends the points of a span that it finished.
void AddSplinePoint(TSplineWindow& window, const core::TPathRecord& point, std::vector<core::TPathRecord>& out);
// Adds the last (direction) point and appends the spans still open.
void CloseSplineWindow(TSplineWindow& window, const core::TPathRecord& last, std::vector<core::TPathRecord>& out);

// A 3D spline through the points (kind 12): the first point unchanged, then
// `steps` points (at most 80) per span. The ends get phantom points
// mirrored from the Bezier through the first and the last three points.
void InterpolateAkimaSpline(const core::TPathRecord* points, int16_t count, int16_t steps,
                            std::vector<core::TPathRecord>& out);

// ---- B-splines over control points ----------------------------------------------
// The state of one curve being drawn: control points are added one by one
// and each segment is closed by its end point.
struct TCurveState {
  int16_t order = 3;
  int16_t type = 1;            // 1: parameters (0, 1]; 3: (2, 3]; 4: the whole range
  int16_t evaluatedCount = 0;
  int16_t steps = 1;
  float step = 1.0f;
  std::array<core::TPathRecord, 12> polygon{};
  std::array<core::TPathRecord, kMaxCurveControls> controls{};
  int16_t controlCount = 0;
  bool skippedLast = false;    // the point after the tenth was dropped
  std::array<core::TPathRecord, kMaxCurvePoints + 1> output{};
  int16_t outputCount = 0;     // points of the last segment in output
};
void InitBSpline(TCurveState& state, int16_t order, int16_t steps);
// Stores a control point (kind 10, z 0). At most ten are held: with ten, the
// next point is dropped and the one after it replaces the tenth.
void AddCurveControlPoint(TCurveState& state, const core::TPathRecord& record);
// The segment from start through the held control points to end, into
// state.output (CurveResolution points per span): no control point gives
// the end point alone; one a quadratic Bezier; two an order-3 B-spline in
// two parts; k = 3..6 a B-spline of order k, 7..10 one of order 6, over
// [start, controls, end]. The control points are used up.
void EvaluateCurveSegment(TCurveState& state, const core::TPathRecord& start, const core::TPathRecord& end);

}  // namespace drawing
