#pragma once
// The curves of DXF files of later releases as points: a SPLINE by its
// control points (rational, any knot vector) or, without them, through its
// fit points the way CAD programs make the curve from them (cubic, chord
// parameters, end tangents given or estimated from five points).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace exchange {

struct TDxfSplineData {
  int32_t degree = 3;
  std::vector<double> controlX, controlY, knots, weights, fitX, fitY;
  bool hasStartTangent = false, hasEndTangent = false;
  double startTangent[2] = {}, endTangent[2] = {};
};

struct TDxfPoint {
  double x, y;
};

// Points along the spline, no point farther than tolerance from the curve
// between them (at most maxPoints). A spline that cannot be built (too few
// points, a singular system) gives the straight line through its control
// or fit points, so nothing drawn is lost.
std::vector<TDxfPoint> FlattenDxfSpline(const TDxfSplineData& spline, double tolerance, size_t maxPoints);

}  // namespace exchange
