/*
 * Converts curves into straight TPathRecord points. Circular and elliptic arcs are stepped by an
 * angle density derived from their radii. Cubic and quadratic Beziers are sampled at even
 * parameter steps. Akima splines pass through a sliding five-point window that emits a Hermite
 * span whenever the tangent at its middle point becomes known. B-spline segments are evaluated by
 * de Boor's scheme over clamped uniform knots. Arc, Bezier and B-spline output goes into fixed
 * TCurvePoints arrays capped at kMaxCurvePoints, while spline spans are appended to a vector. A
 * spline needs StartSplineWindow, then AddSplinePoint calls, then CloseSplineWindow. A B-spline
 * needs InitBSpline, then AddCurveControlPoint calls, then EvaluateCurveSegment, which clears the
 * control points.
 */
#include "drawing/curves.hpp"

#include <algorithm>
#include <cmath>

#include "core/work_area.hpp"

namespace drawing {
namespace {

// Upper bound on the points per Akima span.
constexpr int16_t kMaxSplineSteps = 80;
// Lower bound on a 3D span's chord length, so the span coefficients never divide by zero.
constexpr float kMinChord3D = 0.00001f;
// Below this combined Akima weight, the tangent is the plain average of the two middle chords.
constexpr float kFlatTangents = 0.00001f;

// ---- Arcs ------------------------------------------------------------------------

// Points per radian wanted for an arc of these radii.
template <typename Real>
Real ArcDensity(Real rx, Real ry) {
  const Real s = std::abs(rx) + std::abs(ry);
  // The density grows with the summed radii. For example, rx = ry = 4 gives s = 8 and h =
  // ArcResolution points per radian.
  const Real h = s / Real(8) * Real(core::ArcResolution);
  if (h > Real(core::ArcMaxDensity)) return s > Real(500) ? Real(kLargeArcDensity) : Real(core::ArcMaxDensity);
  return std::max(h, Real(core::ArcMinDensity));
}

template <typename Real, typename Count>
void FlattenArcIn(TCurvePoints& out, Count& count, float x, float y, float z, Real rx, Real ry, Real start,
                  Real sweep) {
  count = 0;
  const Real density = ArcDensity(rx, ry);
  // The centre is found by taking the given point to lie on the ellipse at the start angle.
  const Real cx = Real(x) - rx * std::cos(start), cy = Real(y) - ry * std::sin(start);
  auto put = [&](Real angle) {
    // Points beyond the array are silently dropped.
    if (count >= Count(kMaxCurvePoints)) return;
    out[size_t(count)] = core::TPathRecord{10, float(cx + rx * std::cos(angle)), float(cy + ry * std::sin(angle)), z};
    ++count;
  };
  // n is the number of 1/density steps that fit in the sweep.
  const Real n = std::abs(sweep * density);
  if (n > Real(2)) {
    // round(|N|) - 1 points a 1/D apart; never more than the array holds.
    const double inner = std::nearbyint(double(n)) - 1.0;
    const int32_t points = inner > double(kMaxCurvePoints) ? int32_t(kMaxCurvePoints) : int32_t(inner);
    const Real step = (sweep < Real(0) ? Real(-1) : Real(1)) / density;
    // For example, density 10 and sweep 1 rad give n = 10 and nine inner points at start+0.1
    // through start+0.9, followed by the end point, for 10 points in all.
    for (int32_t i = 1; i <= points; ++i) put(start + Real(i) * step);
  } else if (n > Real(1.5)) {
    put(start + sweep / Real(2));
  }
  put(start + sweep);
}

// ---- Akima splines -----------------------------------------------------------------

using Vec = std::array<float, 3>;

Vec Chord(const core::TPathRecord& a, const core::TPathRecord& b, bool threeD) {
  // In 2D the z difference is ignored, so chords, tangents and lengths stay in the plane.
  return {b.x - a.x, b.y - a.y, threeD ? b.z - a.z : 0.0f};
}

float Norm(const Vec& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

Vec Unit(const Vec& v) {
  const float l = Norm(v);
  // A zero-length chord yields a zero vector rather than a division by zero.
  if (!(l > 0.0f)) return {0.0f, 0.0f, 0.0f};
  return {v[0] / l, v[1] / l, v[2] / l};
}

Vec Minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Akima's tangent at the middle of five points from the unit chords around it.
Vec AkimaTangent(const std::array<core::TPathRecord, 5>& p, bool threeD) {
  const Vec d1 = Unit(Chord(p[0], p[1], threeD)), d2 = Unit(Chord(p[1], p[2], threeD));
  const Vec d3 = Unit(Chord(p[2], p[3], threeD)), d4 = Unit(Chord(p[3], p[4], threeD));
  // Each weight measures how much the direction turns on one side. The tangent leans towards the
  // chord on the steadier side: with d1 = d2, w2 is 0 and the tangent equals d2.
  const float w1 = Norm(Minus(d4, d3)), w2 = Norm(Minus(d2, d1));
  Vec t;
  if (w1 + w2 < kFlatTangents) {
    for (int k = 0; k < 3; ++k) t[size_t(k)] = (d2[size_t(k)] + d3[size_t(k)]) / 2.0f;
  } else {
    for (int k = 0; k < 3; ++k) t[size_t(k)] = (w1 * d2[size_t(k)] + w2 * d3[size_t(k)]) / (w1 + w2);
  }
  return t;
}

// The Hermite span a -> b with unit tangents ta, tb over the chord length.
void EmitSpan(const TSplineWindow& w, const core::TPathRecord& a, const core::TPathRecord& b, const Vec& ta,
              const Vec& tb, std::vector<core::TPathRecord>& out) {
  const Vec d = Chord(a, b, w.threeD);
  float len = Norm(d);
  if (w.threeD) len = std::max(len, kMinChord3D);
  if (!(len > 0.0f)) return;  // equal points are dropped on entry; nothing to draw between them
  const float start[3] = {a.x, a.y, a.z};
  float c2[3], c3[3];
  for (size_t k = 0; k < 3; ++k) {
    // The cubic runs in arc-length u over 0..len with value a and slope ta at u = 0. c2 and c3 are
    // chosen so that it reaches b with slope tb at u = len.
    const float slope = d[k] / len;
    c2[k] = (3.0f * slope - 2.0f * ta[k] - tb[k]) / len;
    c3[k] = (ta[k] + tb[k] - 2.0f * slope) / (len * len);
  }
  // The span's start point is not emitted. It came from the previous span or from the caller.
  for (int16_t j = 1; j <= w.steps; ++j) {
    const float u = float(j) * len / float(w.steps);
    float v[3];
    for (size_t k = 0; k < 3; ++k) v[k] = start[k] + u * (ta[k] + u * (c2[k] + u * c3[k]));
    if (j == w.steps) v[0] = b.x, v[1] = b.y, v[2] = b.z;  // the span ends exactly on its point
    // 2D output carries the window's fixed z and kind 10; 3D output carries kind 12 with its
    // interpolated z.
    out.push_back(core::TPathRecord{uint8_t(w.threeD ? 12 : 10), v[0], v[1], w.threeD ? v[2] : w.z});
  }
}

bool SamePoint(const TSplineWindow& w, const core::TPathRecord& a, const core::TPathRecord& b) {
  // Exact equality only; z counts only in 3D.
  return a.x == b.x && a.y == b.y && (!w.threeD || a.z == b.z);
}

void Push(TSplineWindow& w, const core::TPathRecord& p) {
  // The window keeps the five newest points: a sixth point rotates out the oldest. added counts
  // every point ever pushed.
  if (w.count == 5) {
    std::rotate(w.points.begin(), w.points.begin() + 1, w.points.end());
    w.count = 4;
  }
  w.points[size_t(w.count++)] = p;
  ++w.added;
}

// ---- B-splines -----------------------------------------------------------------------

// Clamped uniform knots of a polygon P0..Pn of order k: k zeros, 1, 2, ...,
// then k times n - k + 2.
float Knot(int i, int n, int k) {
  // For example, n = 4 and k = 3 give the knots 0,0,0,1,2,3,3,3, so the parameter runs from 0 to
  // 3.
  if (i < k) return 0.0f;
  if (i > n) return float(n - k + 2);
  return float(i - k + 1);
}

// The curve point at x by de Boor's scheme (the same sums as the Cox-de Boor
// basis, a 0/0 ratio counting as 0).
core::TPathRecord BSplinePoint(const core::TPathRecord* p, int n, int k, float x) {
  const float last = Knot(n + 1, n, k);
  // The parameter is clamped to the knot range. At the last knot the span search stops at s = n,
  // so the curve ends on the last polygon point.
  x = std::clamp(x, 0.0f, last);
  int s = k - 1;
  while (s < n && x >= Knot(s + 1, n, k)) ++s;
  // Six slots are enough because EvaluateCurveSegment never sets an order above 6.
  float dx[6], dy[6];
  for (int j = 0; j < k; ++j) dx[j] = p[j + s - k + 1].x, dy[j] = p[j + s - k + 1].y;
  for (int r = 1; r < k; ++r) {
    // Running j downwards lets each level overwrite dx[j] while dx[j-1] still holds the previous
    // level's value.
    for (int j = k - 1; j >= r; --j) {
      const float lo = Knot(j + s - k + 1, n, k), hi = Knot(j + 1 + s - r, n, k);
      const float alpha = hi == lo ? 0.0f : (x - lo) / (hi - lo);
      dx[j] = (1.0f - alpha) * dx[j - 1] + alpha * dx[j];
      dy[j] = (1.0f - alpha) * dy[j - 1] + alpha * dy[j];
    }
  }
  return core::TPathRecord{10, dx[k - 1], dy[k - 1], 0.0f};
}

// count points at x0 + j * step, the parameter summed in single precision;
// the last one exactly at the end of the range, so that a segment ends on
// its end point however many steps were summed.
void EvaluateBSpline(TCurveState& st, int n, float x0, int count) {
  float x = x0;
  for (int j = 1; j <= count; ++j) {
    x += st.step;
    // For example, x0 = 2, count = 10 and steps = 10 end at exactly 3.0, whatever rounding the
    // summed steps carried.
    if (j == count) x = x0 + float(count) / float(st.steps);
    // Evaluation stops once the output array is full, so later points are lost.
    if (st.outputCount >= int16_t(kMaxCurvePoints)) return;
    st.output[size_t(st.outputCount++)] = BSplinePoint(st.polygon.data(), n, st.order, x);
    ++st.evaluatedCount;
  }
}

// Curve segments are worked out in the plane: z is dropped and the kind is set to 10.
core::TPathRecord PlanePoint(const core::TPathRecord& r) { return core::TPathRecord{10, r.x, r.y, 0.0f}; }

// At least one step, so the parameter step is never a division by zero.
int16_t SpanSteps() { return int16_t(std::max<int>(core::CurveResolution, 1)); }

}  // namespace

// ---- Arcs -------------------------------------------------------------------------------

void FlattenArc(TCurvePoints& out, uint16_t& count, float x, float y, float z, float rx, float ry, float startAngle,
                float sweep) {
  FlattenArcIn<float>(out, count, x, y, z, rx, ry, startAngle, sweep);
}

void FlattenArcDouble(TCurvePoints& out, int32_t& count, float x, float y, float z, double rx, double ry,
                      double startAngle, double sweep) {
  // Same arc stepping with double-precision radii and angles and a 32-bit count.
  FlattenArcIn<double>(out, count, x, y, z, rx, ry, startAngle, sweep);
}

// ---- Bezier curves ------------------------------------------------------------------------

void FlattenCubicBezier(const core::TPathRecord& p0, const core::TPathRecord& p1, const core::TPathRecord& p2,
                        const core::TPathRecord& p3, int16_t steps, TCurvePoints& out, uint16_t& count) {
  count = 0;
  // Samples start at t = 1/steps, so p0 is not emitted and the last sample lands on p3. Zero or
  // negative steps yield no points.
  for (int i = 1; i <= steps && count < kMaxCurvePoints; ++i) {
    const float t = float(i) / float(steps), s = 1.0f - t;
    const float a = s * s * s, b = 3.0f * t * s * s, c = 3.0f * t * t * s, d = t * t * t;
    out[count++] = core::TPathRecord{10, a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                                     a * p0.y + b * p1.y + c * p2.y + d * p3.y, 0.0f};
  }
}

void FlattenCubicBezier2D(const core::TPathRecord2D& p0, const core::TPathRecord2D& p1,
                          const core::TPathRecord2D& p2, const core::TPathRecord2D& p3, int16_t steps,
                          TCurvePoints2D& out, int32_t& count) {
  count = 0;
  // Same sampling as FlattenCubicBezier, for 2D records with a 32-bit count.
  for (int i = 1; i <= steps && count < int32_t(kMaxCurvePoints); ++i) {
    const float t = float(i) / float(steps), s = 1.0f - t;
    const float a = s * s * s, b = 3.0f * t * s * s, c = 3.0f * t * t * s, d = t * t * t;
    out[size_t(count++)] = core::TPathRecord2D{10, a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                                               a * p0.y + b * p1.y + c * p2.y + d * p3.y};
  }
}

void FlattenQuadraticBezier(const core::TPathRecord& p0, const core::TPathRecord& p1, const core::TPathRecord& p2,
                            int16_t steps, TCurvePoints& out, uint16_t& count) {
  count = 0;
  for (int i = 1; i <= steps && count < kMaxCurvePoints; ++i) {
    const float t = float(i) / float(steps), s = 1.0f - t;
    // Quadratic Bernstein weights. Like the cubic, the first control point is not emitted.
    const float a = s * s, b = 2.0f * t * s, c = t * t;
    out[count++] = core::TPathRecord{10, a * p0.x + b * p1.x + c * p2.x, a * p0.y + b * p1.y + c * p2.y, 0.0f};
  }
}

// ---- Akima splines ------------------------------------------------------------------------

void StartSplineWindow(TSplineWindow& window, bool threeD, int16_t steps, float z) {
  // The whole window is reset, so no points or tangent carry over from a previous spline.
  window = TSplineWindow{};
  window.threeD = threeD;
  window.steps = std::clamp<int16_t>(steps, 1, kMaxSplineSteps);
  window.z = z;
}

void AddSplinePoint(TSplineWindow& w, const core::TPathRecord& point, std::vector<core::TPathRecord>& out) {
  // An exact repeat of the newest point is ignored, so no zero-length chord enters the window.
  if (w.count > 0 && SamePoint(w, w.points[size_t(w.count - 1)], point)) return;
  Push(w, point);
  // The first chord gives the tangent at W1.
  if (w.added == 2) w.tangent = Unit(Chord(w.points[0], w.points[1], w.threeD));
  if (w.count < 5) return;
  // Five points: the tangent at the middle one is known, so the span that
  // ends there is finished.
  const Vec next = AkimaTangent(w.points, w.threeD);
  // With the window W0..W4, the span W1→W2 is emitted; the tangent at W1 was stored by the
  // previous call.
  EmitSpan(w, w.points[1], w.points[2], w.tangent, next, out);
  w.tangent = next;
}

void CloseSplineWindow(TSplineWindow& w, const core::TPathRecord& last, std::vector<core::TPathRecord>& out) {
  if (w.added < 2) return;  // no point to run through
  // The last point enters without the repeat test: it only gives a direction.
  Push(w, last);
  if (w.count == 5) {
    const Vec next = AkimaTangent(w.points, w.threeD);
    EmitSpan(w, w.points[1], w.points[2], w.tangent, next, out);
    w.tangent = next;
  }
  // For example, with W0, W1, W2 and direction D, the final span is W1→W2, ending along W2→D.
  if (w.added < 4) return;  // W0, W1 and the direction point: no span
  const size_t m = size_t(w.count - 1);
  const Vec end = Unit(Chord(w.points[m - 1], w.points[m], w.threeD));
  EmitSpan(w, w.points[m - 2], w.points[m - 1], w.tangent, end, out);
}

void InterpolateAkimaSpline(const core::TPathRecord* points, int16_t count, int16_t steps,
                            std::vector<core::TPathRecord>& out) {
  out.clear();
  if (count <= 0) return;
  // The first point is written directly because spans never emit their start point.
  out.push_back(points[0]);
  if (count == 1) return;
  // Phantom ends: the point at t = 0.1 (0.9) of the Bezier through the first
  // (last) three points, mirrored about the end point.
  auto phantom = [](const core::TPathRecord& q0, const core::TPathRecord& q1, const core::TPathRecord& q2,
                    float t, const core::TPathRecord& about) {
    // A Bezier from q0 to q2 is built with both controls offset from q1 by a quarter of q0-q2. Its
    // point near the end being extended is mirrored about that end point.
    const float c1[3] = {q1.x + (q0.x - q2.x) / 4, q1.y + (q0.y - q2.y) / 4, q1.z + (q0.z - q2.z) / 4};
    const float c2[3] = {q1.x + (q2.x - q0.x) / 4, q1.y + (q2.y - q0.y) / 4, q1.z + (q2.z - q0.z) / 4};
    const float s = 1 - t, a = s * s * s, b = 3 * t * s * s, c = 3 * t * t * s, d = t * t * t;
    const float px = a * q0.x + b * c1[0] + c * c2[0] + d * q2.x;
    const float py = a * q0.y + b * c1[1] + c * c2[1] + d * q2.y;
    const float pz = a * q0.z + b * c1[2] + c * c2[2] + d * q2.z;
    return core::TPathRecord{12, 2 * about.x - px, 2 * about.y - py, 2 * about.z - pz};
  };
  const int n = count;
  core::TPathRecord head, tail;
  if (n >= 3) {
    head = phantom(points[0], points[1], points[2], 0.1f, points[0]);
    tail = phantom(points[n - 3], points[n - 2], points[n - 1], 0.9f, points[n - 1]);
  } else {  // two points: the chord continued
    // With two points the other point is mirrored. For example, (0,0) and (1,0) give head (-1,0)
    // and tail (2,0).
    head = core::TPathRecord{12, 2 * points[0].x - points[1].x, 2 * points[0].y - points[1].y,
                             2 * points[0].z - points[1].z};
    tail = core::TPathRecord{12, 2 * points[1].x - points[0].x, 2 * points[1].y - points[0].y,
                             2 * points[1].z - points[0].z};
  }
  TSplineWindow w;
  StartSplineWindow(w, true, steps, 0.0f);
  AddSplinePoint(w, head, out);
  for (int i = 0; i < n; ++i) AddSplinePoint(w, points[i], out);
  CloseSplineWindow(w, tail, out);
}

// ---- B-splines ----------------------------------------------------------------------------

void InitBSpline(TCurveState& state, int16_t order, int16_t steps) {
  state.type = 1;
  state.order = order;
  state.evaluatedCount = 0;
  state.outputCount = 0;
  state.controlCount = 0;
  state.skippedLast = false;
  // At least one step, so the parameter step stays finite.
  state.steps = std::max<int16_t>(steps, 1);
  state.step = 1.0f / float(state.steps);
  state.polygon.fill(core::TPathRecord{});
}

void AddCurveControlPoint(TCurveState& state, const core::TPathRecord& record) {
  // Once the array is full, each further point alternates between being skipped and overwriting
  // the last slot.
  if (state.controlCount < kMaxCurveControls) {
    state.controls[size_t(state.controlCount++)] = PlanePoint(record);
  } else if (!state.skippedLast) {
    state.skippedLast = true;
  } else {
    state.controls[kMaxCurveControls - 1] = PlanePoint(record);
    state.skippedLast = false;
  }
}

void EvaluateCurveSegment(TCurveState& st, const core::TPathRecord& start, const core::TPathRecord& end) {
  st.evaluatedCount = 0;
  st.outputCount = 0;
  const int k = st.controlCount;
  const core::TPathRecord s = PlanePoint(start), e = PlanePoint(end);
  // The step count comes from the current CurveResolution each time, not from InitBSpline.
  const int16_t steps = SpanSteps();
  st.steps = steps;
  st.step = 1.0f / float(steps);
  // Without control points the segment is straight and only its end point is written.
  if (k == 0) {
    st.output[0] = e;
    st.outputCount = 1;
  } else if (k == 1) {
    TCurvePoints pts;
    uint16_t n = 0;
    FlattenQuadraticBezier(s, st.controls[0], e, steps, pts, n);
    std::copy_n(pts.begin(), n, st.output.begin());
    st.outputCount = int16_t(n);
  } else if (k == 2) {
    st.order = 3;
    st.polygon = {};
    st.polygon[0] = s, st.polygon[1] = st.controls[0], st.polygon[2] = st.controls[1];
    st.polygon[3] = e, st.polygon[4] = e;
    st.type = 1;
    // Both passes use five-point polygons with knots 0,0,0,1,2,3,3,3. The first covers the
    // parameter range 0..1 and the second covers 2..3, giving 2 × steps points.
    EvaluateBSpline(st, 4, 0.0f, steps);
    st.polygon[0] = s, st.polygon[1] = s, st.polygon[2] = st.controls[0];
    st.polygon[3] = st.controls[1], st.polygon[4] = e;
    st.type = 3;
    EvaluateBSpline(st, 4, 2.0f, steps);
  } else {
    // Order k up to 6 over the k + 2 points, whose knots span 0..3; with more
    // control points order 6, whose knots span 0..k - 3.
    st.order = int16_t(std::min(k, 6));
    st.polygon[0] = s;
    for (int i = 0; i < k; ++i) st.polygon[size_t(i + 1)] = st.controls[size_t(i)];
    st.polygon[size_t(k + 1)] = e;
    st.type = 4;
    const int n = k + 1;
    // The count covers the whole knot range. For example, 3 control points give order 3, n = 4 and
    // the range 0..3, so 3 × steps points are produced.
    EvaluateBSpline(st, n, 0.0f, (n - st.order + 2) * steps);
  }
  // Controls are cleared so that the next segment gathers its own.
  st.controlCount = 0;
  st.skippedLast = false;
}

}  // namespace drawing
