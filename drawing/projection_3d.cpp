/*
 * Draws paths as a turned and tilted view. BeginProjection3D resets the TProjection3D, takes sine
 * and cosine of rotation and tilt once, projects the eight box corners, optionally fits the view
 * to them, draws the box and marks the origin; the Move, Travel and Line calls then project each
 * point and take their colours from that state, and EndProjection3D draws some box edges again
 * over the path. RotatePoint3D turns a single point in double precision.
 */
#include "drawing/projection_3d.hpp"

#include <cmath>
#include <numbers>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/path_files.hpp"
#include "ui/view_transform.hpp"

namespace drawing {
namespace {

constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;
constexpr int16_t kOriginColor = 14;

// Both ends of the plane's angle: x = 0 points straight up or down.
double PlaneAngle(double a, double b) {
  // The angle of (a, b) lies in -pi/2..3 pi/2; the origin gives -pi/2, harmless since its radius
  // is 0.
  if (a == 0) return b > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
  return std::atan(b / a) + (a < 0 ? std::numbers::pi : 0.0);
}

void ProjectCorners(TProjection3D& s, const core::TBox3D& box) {
  // Corner 2i is the bottom (min z), 2i + 1 the top, with i going round the box from (min x, min
  // y) through (max x, min y).
  const float xs[4] = {box.min.x, box.max.x, box.max.x, box.min.x};
  const float ys[4] = {box.min.y, box.min.y, box.max.y, box.max.y};
  for (int i = 0; i < 4; ++i) {
    ProjectPoint3D(s, xs[i], ys[i], box.min.z, s.corners[2 * i][0], s.corners[2 * i][1]);
    ProjectPoint3D(s, xs[i], ys[i], box.max.z, s.corners[2 * i + 1][0], s.corners[2 * i + 1][1]);
  }
}

// The projected box widened to the proportions of the view window.
void FitToCorners(const TProjection3D& s) {
  core::TBox2D r;
  core::InitBoundingBox2D(r);
  for (const auto& c : s.corners) {
    r.min.x = std::fmin(r.min.x, c[0]), r.max.x = std::fmax(r.max.x, c[0]);
    r.min.y = std::fmin(r.min.y, c[1]), r.max.y = std::fmax(r.max.y, c[1]);
  }
  const float w = float(core::ViewWindow.right - core::ViewWindow.left);
  const float h = float(core::ViewWindow.bottom - core::ViewWindow.top);
  if (w > 0 && h > 0) {
    // Window 200 by 100 and a projected box 10 by 2: need 5 exceeds 2, so y grows by 1.5 on each
    // side.
    const float need = (r.max.x - r.min.x) * h / w;
    if (need > r.max.y - r.min.y) {
      const float grow = (need - (r.max.y - r.min.y)) / 2;
      r.min.y -= grow, r.max.y += grow;
    } else {
      const float grow = ((r.max.y - r.min.y) / h * w - (r.max.x - r.min.x)) / 2;
      r.min.x -= grow, r.max.x += grow;
    }
  }
  ui::FitViewToRect(r);
}

void CornerLine(const TProjection3D& s, int from, int to) {
  ui::WorldMoveTo(s.corners[from][0], s.corners[from][1]);
  ui::WorldLineTo(s.corners[to][0], s.corners[to][1]);
}

void DrawBox(const TProjection3D& s) {
  core::SetCopyMode();
  core::SetDrawColor(kProjectionBoxColor);
  for (int level = 0; level < 2; ++level)
    for (int i = 0; i < 4; ++i) CornerLine(s, 2 * i + level, 2 * ((i + 1) % 4) + level);
  for (int i = 0; i < 4; ++i) CornerLine(s, 2 * i, 2 * i + 1);
}

void MarkOrigin(const TProjection3D& s) {
  float u = 0, v = 0;
  ProjectPoint3D(s, 0, 0, 0, u, v);
  int16_t sx = 0, sy = 0;
  ui::WorldToScreen(u, v, sx, sy);
  ui::DrawFlagCross(sx, sy, kOriginColor);
}

}  // namespace

// The turn about the centre is the plane rotation of RotatePointAbout, with
// its sine and cosine taken once per projection instead of per point. It is
// written as a change of the point so that rotation 0 leaves it bit for bit.
void ProjectPoint3D(const TProjection3D& s, float x, float y, float z, float& u, float& v) {
  const float dx = x - s.centre.x, dy = y - s.centre.y;
  const float c1 = s.cosRotation - 1.0f;
  // With rotation 0 and tilt 0 this gives u = x and v = y, a plain top view; the tilt mixes z into
  // v alone.
  u = x + (dx * c1 - dy * s.sinRotation);
  const float yTurned = y + (dx * s.sinRotation + dy * c1);
  v = yTurned * s.cosTilt - z * s.sinTilt;
}

void BeginProjection3D(const core::TBox3D& box, TProjection3D& s, uint8_t /*ignored*/, float rotationDegrees,
                       float tiltDegrees, char travel, bool fit, bool /*write*/) {
  s = TProjection3D{};
  s.travelColor = 7;
  // The three listed work-area colours swap the line and above-level colours.
  const bool darkOnLight = ui::WorkAreaColor == 257 || ui::WorkAreaColor == 260 || ui::WorkAreaColor == 261;
  s.lineColor = darkOnLight ? 8 : 7;
  s.aboveLevelColor = darkOnLight ? 7 : 8;
  // ProjectionLineTo uses the above-level colour when an end of a line lies above this z.
  s.centre.z = kNoZLevel;
  s.travel = travel == 'J' ? 1 : 0;
  s.rotation = rotationDegrees * kDegree, s.tilt = tiltDegrees * kDegree;
  s.cosTilt = std::cos(s.tilt), s.sinTilt = std::sin(s.tilt);
  s.cosRotation = std::cos(s.rotation), s.sinRotation = std::sin(s.rotation);
  s.centre.x = (box.min.x + box.max.x) / 2, s.centre.y = (box.min.y + box.max.y) / 2;
  s.boxDrawn = 1;
  ProjectCorners(s, box);
  if (fit) FitToCorners(s);
  DrawBox(s);
  MarkOrigin(s);
}

void ProjectionMoveTo(TProjection3D& s, float x, float y, float z) {
  // Kept so that the next ProjectionLineTo knows the height its segment starts at.
  s.previousZ = z;
  float u, v;
  ProjectPoint3D(s, x, y, z, u, v);
  ui::WorldMoveTo(u, v);
}

void ProjectionTravelTo(TProjection3D& s, float x, float y, float z) {
  s.previousZ = z;
  float u, v;
  ProjectPoint3D(s, x, y, z, u, v);
  if (s.travel == 0) {
    ui::WorldMoveTo(u, v);
    return;
  }
  core::SetCopyMode();
  core::SetDrawColor(s.travelColor);
  ui::WorldLineTo(u, v);
}

void ProjectionLineTo(TProjection3D& s, float x, float y, float z) {
  core::SetCopyMode();
  // The colour is chosen before previousZ is updated, so a segment counts as above when either end
  // is.
  core::SetDrawColor(s.previousZ > s.centre.z || z > s.centre.z ? s.aboveLevelColor : s.lineColor);
  s.previousZ = z;
  float u, v;
  ProjectPoint3D(s, x, y, z, u, v);
  ui::WorldLineTo(u, v);
}

void EndProjection3D(TProjection3D& s) {
  // Without boxDrawn set, as BeginProjection3D sets it, nothing is drawn.
  if (s.boxDrawn == 0) return;
  core::SetCopyMode();
  core::SetDrawColor(kProjectionBoxColor);
  // Bottom edges from corner 4 through 1 and 2 to 3, and the uprights at 1 and 2.
  CornerLine(s, 6, 0), CornerLine(s, 0, 2), CornerLine(s, 2, 4);
  CornerLine(s, 0, 1), CornerLine(s, 2, 3);
}

void RotatePoint3D(float& x, float& y, float& z, const core::TPathRecord& centre, float turn, float tilt) {
  if (turn == 0 && tilt == 0) return;
  double px = double(x) - centre.x, py = double(y) - centre.y, pz = double(z) - centre.z;
  const double r = std::hypot(px, py), a = PlaneAngle(px, py) + turn;
  px = r * std::cos(a), py = r * std::sin(a);
  // The tilt step gives (y - cy) cos tilt - (z - cz) sin tilt before the centre is added back; the
  // early return leaves the point bit for bit.
  const double q = std::hypot(py, pz), b = PlaneAngle(py, pz) + tilt;
  py = q * std::cos(b), pz = q * std::sin(b);
  x = float(px + centre.x), y = float(py + centre.y), z = float(pz + centre.z);
}

}  // namespace drawing
