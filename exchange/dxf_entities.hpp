#pragma once
// The entities the DXF reader takes, as it holds them between reading and
// writing the records: one record kind for the entities of R12 (and the
// pieces later entities are made into), and what an entity of a later
// release gathers until it is complete. The pieces of an LWPOLYLINE,
// ELLIPSE, SPLINE and MTEXT are made here; the parser places each.
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace exchange {

enum : uint8_t {
  kDxfNone, kDxfPoint, kDxfLine, kDxfCircle, kDxfArc, kDxfInsert, kDxfText, kDxfSegment, kDxfSolid,
  // Entities of later releases: read whole, then made into the kinds above.
  kDxfLwPolyline, kDxfEllipse, kDxfSpline, kDxfMText
};
inline bool IsLaterDxfKind(uint8_t kind) { return kind >= kDxfLwPolyline; }
inline constexpr uint8_t kDxfNoLineType = 255;

// The fields by kind:
// - POINT, LINE (x1, y1, z1) to (x2, y2, z2); SOLID corners 1, 2, 3 (x3, y3) and 4 (x4, y4).
// - polyline segment (kDxfSegment): LINE's fields, bulge x4.
// - CIRCLE, ARC as read: centre (x1, y1), radius x2 (x2 and y2 once scaled
//   to an ellipse, its x axis turned by axis), angles x4 to y4 counter-
//   clockwise. Once placed (conic) a curve is the centre and two conjugate
//   half axes: c + u cos t + v sin t, t from x4 to y4 - the image of a
//   circle or ellipse under any affine map, shear included.
// - INSERT: point (x1, y1, z1), scales x3, y3, z3, turn x4, the block; a
//   MINSERT's columns and rows with their spacing (groups 70, 71, 44, 45).
// - TEXT: point (x1, y1), height x2, style y2, width factor x3, second point
//   (y3, z3), turn x4, slant y4, alignments z1 (horizontal), z2 (vertical).
struct TDxfEntity {
  uint8_t kind = kDxfNone;
  uint8_t layer = 0;
  std::string layerName;
  uint8_t lineType = kDxfNoLineType;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0, z1 = 0, z2 = 0, x3 = 1, y3 = 1, z3 = 1, x4 = 0, y4 = 0;
  int32_t block = -1;  // INSERT: the block
  int32_t columns = 1, rows = 1;
  double columnSpacing = 0, rowSpacing = 0;
  std::string text;    // TEXT: group 1
  bool hasSecond = false;  // polyline segment: its later vertex was read
  double axis = 0;         // CIRCLE or ARC scaled to an ellipse: the turn of its x axis
  double normalZ = 1;      // group 230: a negative z mirrors the entity's own x axis
  bool conic = false;      // a placed curve: the half axes below hold its shape
  double ux = 0, uy = 0, vx = 0, vy = 0;
  // A polyline's segments: the pen goes on from the segment before
  // (continues), an arc may run clockwise (reversed), and a mirror keeps
  // the way along the polyline (inPolyline).
  bool continues = false, reversed = false, inPolyline = false;
};

// What an entity of a later release holds until it is complete.
struct TDxfLaterEntity {
  std::vector<double> xs, ys, bulges;  // LWPOLYLINE vertices; SPLINE control points
  std::vector<double> fitX, fitY, knots, weights;
  int32_t flags = 0, degree = 3, attachment = 1;
  double elevation = 0, ratio = 1, majorX = 0, majorY = 0, startParam = 0, endParam = 2 * std::numbers::pi;
  double tangent[2][2] = {}, directionX = 0, directionY = 0;
  bool hasTangent[2] = {}, hasDirection = false;
  std::string text;
};

// Whether an entity of a later release reads this number group (67, paper
// space, and 230, the normal, included).
bool UsesLaterDxfGroup(uint8_t kind, int32_t code);
// The group's number into the entity (the groups UsesLaterDxfGroup names).
void TakeLaterDxfGroup(TDxfEntity& e, TDxfLaterEntity& m, int32_t code, double v);

// Each piece goes to place; false from it stops the making.
using TDxfPlace = std::function<bool(const TDxfEntity&)>;
// The pieces of a complete entity of a later release (base: its kind,
// layer and line type and the groups it read into the entity).
void MakeLaterDxfPieces(const TDxfEntity& base, TDxfLaterEntity& m, const TDxfPlace& place);

}  // namespace exchange
