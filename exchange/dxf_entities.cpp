#include "exchange/dxf_entities.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "exchange/dxf_curves.hpp"
#include "exchange/dxf_text.hpp"

namespace exchange {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kDegToRad = std::numbers::pi / 180;
// Curves are made into points no farther than this from the curve.
constexpr double kCurveTolerance = 0.0005;
constexpr size_t kMaxCurvePoints = 1000000;
// More points than any drawing needs are not kept (a damaged count).
constexpr size_t kMaxLaterPoints = 4000000;

// The number groups each entity of a later release uses.
struct TLaterGroups {
  uint8_t kind;
  std::initializer_list<int16_t> codes;
};
const TLaterGroups kLaterGroups[] = {
    {kDxfLwPolyline, {10, 20, 38, 42, 67, 70, 230}},
    {kDxfEllipse, {10, 20, 11, 21, 40, 41, 42, 67, 230}},
    {kDxfSpline, {10, 20, 11, 21, 12, 22, 13, 23, 40, 41, 67, 70, 71}},
    {kDxfMText, {10, 20, 11, 21, 40, 50, 67, 71}},
};

void PushPoint(std::vector<double>& xs, std::vector<double>& ys, double x) {
  if (xs.size() >= kMaxLaterPoints) return;
  xs.push_back(x);
  ys.push_back(0);
}

double NormalAngle(double a) {
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

// A piece of an entity: its layer and line type.
TDxfEntity PieceOf(const TDxfEntity& base, uint8_t kind) {
  TDxfEntity e;
  e.kind = kind;
  e.layer = base.layer;
  e.layerName = base.layerName;
  e.lineType = base.lineType;
  return e;
}

// Each line of an MTEXT as a text line: its column's alignment, on its
// baseline below the one before (line spacing 5/3 of the height), the
// block of lines hung from the attachment point's row.
void MTextPieces(const TDxfEntity& base, const TDxfLaterEntity& m, const TDxfPlace& place) {
  const std::vector<std::string> lines = MTextLines(m.text);
  const int32_t attachment = std::clamp(m.attachment, 1, 9) - 1;
  const int32_t column = attachment % 3, row = attachment / 3;
  const double h = base.x2, spacing = h * 5 / 3;
  const double height = h + spacing * double(lines.size() - 1);
  const double top = row == 0 ? 0 : row == 1 ? height / 2 : height;
  const double angle = m.hasDirection ? std::atan2(m.directionY, m.directionX) : base.x4;
  const double c = std::cos(angle), s = std::sin(angle);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    TDxfEntity t = PieceOf(base, kDxfText);
    const double dy = top - h - spacing * double(i);
    t.x1 = base.x1 - s * dy, t.y1 = base.y1 + c * dy;
    t.y3 = t.x1, t.z3 = t.y1;
    t.x2 = h, t.y2 = base.y2;
    t.x3 = 0, t.x4 = angle, t.y4 = 0;
    t.z1 = column, t.z2 = 0;
    t.text = lines[i].substr(0, 1000);
    if (!place(t)) return;
  }
}

// Bulged segments as arcs, widths left aside, the elevation as z; seen
// from below (normal -Z) the polyline's x and z run along -X and -Z.
void LwPolylinePieces(const TDxfEntity& base, const TDxfLaterEntity& m, const TDxfPlace& place) {
  const size_t n = m.xs.size();
  if (n < 2) return;
  const double mirror = base.normalZ < 0 ? -1.0 : 1.0;
  const size_t segments = (m.flags & 1) != 0 ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    const size_t j = (i + 1) % n;
    TDxfEntity s = PieceOf(base, kDxfSegment);
    s.x1 = mirror * m.xs[i], s.y1 = m.ys[i];
    s.x2 = mirror * m.xs[j], s.y2 = m.ys[j];
    s.z1 = s.z2 = mirror * m.elevation;
    s.x4 = mirror * m.bulges[i];
    s.hasSecond = true;
    s.continues = i > 0;
    s.inPolyline = true;
    if (!place(s)) return;
  }
}

// An ellipse is an arc of two radii turned by its major axis; seen from
// below its parameter runs the other way.
void EllipsePiece(const TDxfEntity& base, const TDxfLaterEntity& m, const TDxfPlace& place) {
  const double a = std::hypot(m.majorX, m.majorY);
  if (!(a > 0) || !(m.ratio > 0) || !std::isfinite(a * m.ratio)) return;
  double start = m.startParam, end = m.endParam;
  if (base.normalZ < 0) start = -m.endParam, end = -m.startParam;
  TDxfEntity e = PieceOf(base, kDxfArc);
  e.x1 = base.x1, e.y1 = base.y1;
  e.x2 = a, e.y2 = a * m.ratio;
  e.axis = std::atan2(m.majorY, m.majorX);
  const double sweep = NormalAngle(end - start);
  if (std::fabs(end - start) >= kTwoPi - 1e-9 || sweep < 1e-9) e.kind = kDxfCircle;
  if (e.x2 == e.y2) start += e.axis, end += e.axis, e.axis = 0;  // a circle: its angles carry the turn
  e.x4 = NormalAngle(start), e.y4 = NormalAngle(end);
  place(e);
}

void SplinePieces(const TDxfEntity& base, TDxfLaterEntity& m, const TDxfPlace& place) {
  TDxfSplineData d;
  d.degree = m.degree;
  d.controlX = std::move(m.xs), d.controlY = std::move(m.ys);
  d.knots = std::move(m.knots), d.weights = std::move(m.weights);
  d.fitX = std::move(m.fitX), d.fitY = std::move(m.fitY);
  d.hasStartTangent = m.hasTangent[0], d.hasEndTangent = m.hasTangent[1];
  std::copy(m.tangent[0], m.tangent[0] + 2, d.startTangent);
  std::copy(m.tangent[1], m.tangent[1] + 2, d.endTangent);
  const std::vector<TDxfPoint> points = FlattenDxfSpline(d, kCurveTolerance, kMaxCurvePoints);
  for (size_t i = 1; i < points.size(); ++i) {
    TDxfEntity s = PieceOf(base, kDxfLine);
    s.x1 = points[i - 1].x, s.y1 = points[i - 1].y;
    s.x2 = points[i].x, s.y2 = points[i].y;
    s.continues = i > 1;
    s.inPolyline = true;
    if (!place(s)) return;
  }
}

}  // namespace

bool UsesLaterDxfGroup(uint8_t kind, int32_t code) {
  for (const TLaterGroups& g : kLaterGroups)
    if (g.kind == kind) return std::find(g.codes.begin(), g.codes.end(), code) != g.codes.end();
  return false;
}

void TakeLaterDxfGroup(TDxfEntity& e, TDxfLaterEntity& m, int32_t code, double v) {
  if (code == 230) {
    e.normalZ = v;
    return;
  }
  const int32_t whole = int32_t(std::clamp(std::round(v), -1e9, 1e9));
  switch (e.kind) {
    case kDxfLwPolyline:
      if (code == 10) {
        PushPoint(m.xs, m.ys, v);
        m.bulges.resize(m.xs.size());
      }
      if (code == 20 && !m.ys.empty()) m.ys.back() = v;
      if (code == 42 && !m.bulges.empty()) m.bulges.back() = v;
      if (code == 38) m.elevation = v;
      if (code == 70) m.flags = whole;
      break;
    case kDxfEllipse:
      if (code == 10) e.x1 = v;
      if (code == 20) e.y1 = v;
      if (code == 11) m.majorX = v;
      if (code == 21) m.majorY = v;
      if (code == 40) m.ratio = v;
      if (code == 41) m.startParam = v;
      if (code == 42) m.endParam = v;
      break;
    case kDxfSpline:
      if (code == 10) PushPoint(m.xs, m.ys, v);
      if (code == 20 && !m.ys.empty()) m.ys.back() = v;
      if (code == 11) PushPoint(m.fitX, m.fitY, v);
      if (code == 21 && !m.fitY.empty()) m.fitY.back() = v;
      if (code == 12 || code == 13) m.tangent[code - 12][0] = v, m.hasTangent[code - 12] = true;
      if (code == 22 || code == 23) m.tangent[code - 22][1] = v;
      if (code == 40 && m.knots.size() < kMaxLaterPoints) m.knots.push_back(v);
      if (code == 41 && m.weights.size() < kMaxLaterPoints) m.weights.push_back(v);
      if (code == 70) m.flags = whole;
      if (code == 71) m.degree = whole;
      break;
    case kDxfMText:
      if (code == 10) e.x1 = v;
      if (code == 20) e.y1 = v;
      if (code == 40) e.x2 = v;
      if (code == 50) e.x4 = v * kDegToRad;
      if (code == 11) m.directionX = v, m.hasDirection = true;
      if (code == 21) m.directionY = v, m.hasDirection = true;
      if (code == 71) m.attachment = whole;
      break;
    default: break;
  }
}

void MakeLaterDxfPieces(const TDxfEntity& base, TDxfLaterEntity& m, const TDxfPlace& place) {
  switch (base.kind) {
    case kDxfLwPolyline: LwPolylinePieces(base, m, place); break;
    case kDxfEllipse: EllipsePiece(base, m, place); break;
    case kDxfSpline: SplinePieces(base, m, place); break;
    case kDxfMText: MTextPieces(base, m, place); break;
    default: break;
  }
}

}  // namespace exchange
