#pragma once
// Small computations on points in the plane that the path passes, the
// exporters and the tool pictures share: distances, coincidence at 0.001 mm,
// the circle through three points, angles on a circle, rotation, turns and
// descents of a path, and the width a cutter leaves at its engraving depth.
// Pure functions: no files, no screen. Coordinates are millimetres, angles
// radians unless a name says otherwise.
#include <cstdint>

#include "core/path_records.hpp"
#include "core/tool_record.hpp"

namespace drawing {

inline constexpr float kCoincideDistance = 0.001f;  // points closer than this are one point
inline constexpr float kCollinearRadius = 9999.999f;

float PointDistanceXY(const core::TPathRecord& a, const core::TPathRecord& b);
bool PointsCoincide(const core::TPathRecord& a, const core::TPathRecord& b);
// out: kind 10 at the midpoint; out.z is left as it was.
void MidpointRecord(const core::TPathRecord& a, const core::TPathRecord& b, core::TPathRecord& out);
// circle: centre in x, y, radius in z.
float DistanceToCircle(const core::TPathRecord& circle, const core::TPathRecord& point);
// The angle 0..2 pi of (px, py) about (cx, cy) on a circle of radius r.
void AngleOnCircle(float& angle, float px, float py, float cx, float r, float cy);
// out: kind 10, the centre in x, y and the radius in z; kind 0 at (0, 0)
// with radius 9999.999 for collinear points. A p1 on the height of p2 or p3
// is raised by 0.001 first (at most three times, in double precision, so
// that it terminates at any height).
void CircleThroughThreePoints(const core::TPathRecord& p1, const core::TPathRecord& p2, const core::TPathRecord& p3,
                              core::TPathRecord& out);
// The left normal (-dy, dx) of the segment scaled to length; (0, 0) for a
// segment of no length.
void SegmentNormal(float& nx, float& ny, float x1, float y1, float x2, float y2, float length);
// Turns (x, y) counter-clockwise by angle about the centre's x, y.
void RotatePointAbout(float& x, float& y, const core::TPathRecord& centre, float angle);
float TanOfAngle(float angle);  // exactly 0 for angle 0
float ArcSinSingle(float x);
// True where the path p0 -> p1 -> p2 turns back at p1: the squared length of
// the sum of the two unit directions is below limit, or one segment is more
// than ten times the other. False when a segment has no length.
bool IsSharpTurn(const core::TPathRecord& p0, const core::TPathRecord& p1, const core::TPathRecord& p2,
                 float limit);
// True when a (above z 0.001) drops to b more than 5 times steeper than the
// XY distance, by more than 0.001.
bool IsSteepDescent(const core::TPathRecord& a, const core::TPathRecord& b);
void SwapSingles(float& a, float& b);

// The end of a circular arc of radius r that begins at (x0, y0) at the start
// angle and turns by sweep.
void ArcEndPoint(float& x, float& y, float x0, float y0, float r, float startAngle, float sweep);
// (x0, y0) moved along a circle of radius r from one angle to another.
void CirclePointAtAngle(float& x, float& y, float x0, float y0, float r, float fromAngle, float toAngle);

// The half-width of the cut, measured from the tool axis, at the tool's
// engraving depth (a negative depth is set to 0 in the record). Sets the
// record's CutWidthCapped when the width had to be limited to the cutting
// radius.
float ToolCutWidth(core::TToolRecord& tool);

}  // namespace drawing
