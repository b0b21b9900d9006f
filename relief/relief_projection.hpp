#pragma once
// The 3D line projection of the relief: the work relief turned about its
// centre by the rotation, tilted towards the viewer by the tilt and drawn as
// profile lines of its rows, as points in their height colours, as a
// hidden-line wireframe of quads or as a surface of triangles coloured by
// height. The picture is built in an off-screen 8-bit image (colour-table
// indices: 0 black, 240 background, height colours from the height table)
// and copied into the view row by row. Rows are streamed from the file; at
// most two are in memory.
#include <cstdint>
#include <string>
#include <vector>

#include "core/relief_header.hpp"

namespace relief {

// Kinds of the projection (settings block 5, byte 125).
enum : int16_t { kProjectionHiddenLines = 1, kProjectionRowLines = 2, kProjectionRowPoints = 3, kProjectionSurface = 4 };

// The off-screen picture: one contiguous buffer, `width` bytes a row, row 0
// at the top. Pixels outside it are ignored.
struct TProjectionImage {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;
  void Reset(int32_t w, int32_t h);  // every pixel 240
  uint8_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
inline constexpr uint8_t kProjectionBackground = 240, kProjectionLine = 0, kProjectionFace = 255;

// The view's angles, in degrees.
struct TProjectionAngles {
  float rotation = 0, tilt = 0;
};

// The coloured surface samples the relief where its cells project smaller
// than a pixel: every how many cells makes drawn quads at least this many
// pixels across (at most 6 cells apart); 0 draws every cell.
inline constexpr double kSurfaceLeastQuadPixels = 1.5;
extern double SurfaceLeastQuadPixels;

// Draws the relief into the image at the current view (ViewOriginX/Y,
// ViewScaleX/Y): the rows firstRow < i <= lastRow (firstRow <= i for the
// surface). False when the relief could not be opened or Esc was
// confirmed (what was drawn stays in the image).
bool RenderReliefProjection(const std::string& reliefName, int16_t mode, TProjectionAngles angles, int32_t firstRow,
                            int32_t lastRow, TProjectionImage& image);

// Fits the view to the eight corners of the turned relief at its lowest
// and highest height, widened to the view's proportions.
void FitProjectionToView(const core::TReliefHeader& h, TProjectionAngles angles);
// The rows a zoomed view can show (each clamped to 0..rows - 1).
void ProjectionRowRange(const core::TReliefHeader& h, TProjectionAngles angles, int32_t& first, int32_t& last);
// The thinning of the rows by the tilt: 0.6 .. 1.0.
float ProjectionRowStepFactor(float tiltDegrees);

// The image into the view: row r at (ViewWindow left + 2, top + 2 + r).
void ShowProjectionImage(const TProjectionImage& image);

// The work relief into the view with the angles of settings block 5. Fit:
// the whole relief; otherwise the user drags a rectangle and the view zooms
// to it (no rectangle: the view stays and nothing is drawn). Kinds other
// than 1..4 draw nothing. False when nothing was drawn.
bool DrawReliefProjection(bool fit, int16_t mode);

// The interactive view: the projection control pad turns and tilts the
// work relief (angles, layout and kind in settings block 5) and the picture
// is drawn again after every change; the zoom result lets the user drag a
// rectangle. Without a relief the warning of RequireReliefData.
void RunReliefProjectionView();

}  // namespace relief
