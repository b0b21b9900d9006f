#pragma once
// The outlines of the marked regions of the scan bitmap "Scan0.TMP" as
// closed contours: a Moore-neighbour walk around each region and each hole,
// the walked pixel centres moved out by half a pixel (so the vertices lie
// on the pixel edges), corners kept, and the runs between them simplified
// within the trace tolerance by the trace mode (A: modes 0 and above 5,
// B: 1-3, C: 4, D: 5).
//
// The bitmap is held whole in memory; pixels of its first and last row and
// column are ignored. Regions of six boundary points or fewer give nothing.
#include <cstdint>
#include <string>
#include <vector>

namespace relief {

// A point of the trace in pixel coordinates: pixel (x, y) has its centre
// at (x, y), rows counted from the top.
struct TTracePoint {
  float x = 0, y = 0;
  bool operator==(const TTracePoint&) const = default;
};

// Traces into the vector file (13-byte records: kind 11 a contour start,
// 10 a line; x = px x pixelSizeX + originX, y = (ScanBitmapHeight - py) x
// pixelSizeY + originY, z = 0), which is written whole or not at all. The
// preview draws each point in the view at (px, py - previewOffset) times
// previewScale (divided by it when previewDivide is set). IoErrorCode 0, or
// 1 when the user cancelled, a write failed or the disk lacked room
// (error text 59).
void TraceBitmapOutlines(int32_t previewScale, int32_t previewOffset, uint8_t previewDivide, float pixelSizeX,
                         float pixelSizeY, float originX, float originY, const std::string& vectorFileName);

// The same on a bitmap in memory (rows of width / 8 bytes, top first; its
// frame pixels are cleared here): each contour as its points, the first one
// the start. False when cancelled.
bool TraceBitmap(std::vector<uint8_t> bits, int32_t width, int32_t height, uint8_t tolerance, uint8_t mode,
                 std::vector<std::vector<TTracePoint>>& contours);

}  // namespace relief
