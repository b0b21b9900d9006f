#pragma once
// The tool path in space: the selection and tool-path file "VekAR1.TMP" of
// the active layer drawn in the oblique 3D projection with its box, the
// plunges, retracts and travel moves, optionally the tool axis and a Z level
// whose upper part shows in a second colour; with both angles 0 a plan whose
// colours follow the depth. The export helper offers it fitted to the path
// (flags 8) and on a dragged rectangle (flags 9).
#include <cstdint>
#include <string>

#include "core/path_records.hpp"
#include "drawing/projection_3d.hpp"
#include "ui/projection_pad.hpp"

namespace photo {

inline constexpr uint8_t kProjectionByRectangle = 1;  // flag bit 0: the view by a dragged rectangle
inline constexpr uint8_t kProjectionToolPath = 8;     // data source: "VekAR1.TMP"
inline constexpr uint16_t kTextNoData = 42;

// The command; false on every road (the callers go on with their menu).
bool ProjectionView3D(uint8_t flags);
// The picture once the angles and the view are settled: the box (the view
// fitted to it when asked), then the paths in space, or with both angles 0
// the plan by depth; drawPaths false draws the box alone.
void DrawProjectionPicture(const std::string& file, int16_t layer, const ui::TProjectionViewSettings& settings,
                           bool fit, bool drawPaths);
// The file of the data source for the layer.
std::string ProjectionSourceFileName(int16_t layer, uint8_t flags);

// In display mode 0 asks the Z level (the box's z range in the title) and
// draws a grid of 11 x 11 lines at it; other modes, and Esc, give no level.
void AskProjectionZLevel(drawing::TProjection3D& state, const core::TBox3D& box, uint8_t displayMode);

// The plan coloured by depth: zmin in colour PaletteColorCount, zmax at the
// ramp's other end.
struct TDepthColourScale {
  float zmin = 0, scale = 1;
  int32_t top = 245;  // PaletteColorCount: the colour of zmin
};
TDepthColourScale SetDepthColourScale(float zmin, float zmax);
// The colour number of a depth, limited to 0 .. top (also for depths that
// are not numbers, so that a damaged file cannot make a segment of millions
// of pieces).
int32_t DepthColourNumber(const TDepthColourScale& scale, float z);
// p to q cut into |cp - cq| + 1 pieces, the pen colour stepping by one.
void DrawDepthRampSegment(const TDepthColourScale& scale, const core::TPathRecord& p, const core::TPathRecord& q);

}  // namespace photo
