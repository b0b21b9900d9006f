#pragma once
// Paths in space on the flat view: an oblique parallel projection. A point
// is turned about the vertical axis through the box centre, then tilted
// about the horizontal axis, and drawn with the view's world pen, so zoom
// and clipping work as for flat drawings. The caller starts a projection
// for a box, feeds moves, travel moves and cutting lines, and ends it.
// Depths come as positive z, so that with a positive tilt deeper cuts lie
// lower on the screen.
#include <cstdint>

#include "core/path_records.hpp"

namespace drawing {

inline constexpr float kNoZLevel = 10000.0f;
inline constexpr int16_t kProjectionBoxColor = 11;

struct TProjection3D {
  int16_t lineColor = 7, travelColor = 7, aboveLevelColor = 8;
  float rotation = 0, tilt = 0;  // radians
  core::TPathRecord centre{};    // x, y the box centre; z the Z level (kNoZLevel: none)
  float previousZ = 0;
  uint8_t travel = 0;            // travel moves are drawn
  float cosTilt = 1, sinTilt = 0;
  float cosRotation = 1, sinRotation = 0;
  uint8_t boxDrawn = 0;          // the box is redrawn over the paths at the end
  float corners[8][2]{};         // per plan corner (xmin,ymin), (xmax,ymin), (xmax,ymax), (xmin,ymax): bottom, top
};

// The screen-plane point (u, v) of a point in space.
void ProjectPoint3D(const TProjection3D& state, float x, float y, float z, float& u, float& v);

// Starts a projection of the box: colours by the work-area colour, angles in
// degrees, travel 'J' draws travel moves; fit sets the view to the
// projected box widened to the view's proportions. Draws the box in colour
// 11 and marks the origin. `ignored` is kept for the callers' sake. Writing
// the projected points to a file is not offered: write must be false.
void BeginProjection3D(const core::TBox3D& box, TProjection3D& state, uint8_t ignored, float rotationDegrees,
                       float tiltDegrees, char travel, bool fit, bool write);
void ProjectionMoveTo(TProjection3D& state, float x, float y, float z);
// Drawn in the travel colour while the travel flag is set, else a move.
void ProjectionTravelTo(TProjection3D& state, float x, float y, float z);
// Drawn in the colour above the Z level when either end lies above it, else
// in the line colour.
void ProjectionLineTo(TProjection3D& state, float x, float y, float z);
// Redraws the near box edges over the paths drawn in between.
void EndProjection3D(TProjection3D& state);

// Turns a point about the centre: by `turn` in the x-y plane, then by `tilt`
// in the y-z plane (radians). Both angles 0 leave the point untouched.
void RotatePoint3D(float& x, float& y, float& z, const core::TPathRecord& centre, float turn, float tilt);

}  // namespace drawing
