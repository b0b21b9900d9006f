#pragma once
// A tool path drawn as the track its cutter leaves: every segment as wide as
// the cut at its depth (ToolCutWidth at the tool's engraving depth, in
// pixels of the view), widening and narrowing where the depth changes, with
// round ends. The tool records of the path (kinds 150, 151, 156) change the
// cutter and the depth on the way; pen and colour records the colour. In
// point mode a track narrower than a pixel shows as a point in a shade of
// blue, the lighter the narrower.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/path_records.hpp"
#include "core/tool_record.hpp"
#include "drawing/vector_arrays.hpp"
#include "platform/surface.hpp"

namespace drawing {

// Mode flags of the track drawing.
enum : uint8_t {
  kTrackModeMask = 0x03,           // 0: width from the depth of each point; else the tip radius throughout
  kTrackColorTwelve = 0x08,        // colour 12 whatever the pens say
  kTrackActiveLayerTool = 0x10,    // DrawVectorFileWithTool: the active layer's tool
  kTrackNoToolRecords = 0x20,      // the tool records of the path are ignored
};

// Bit 0: tracks drawn as points, sub-pixel widths as shades.
extern int16_t TrackPointMode;

// Draws the records as a track in the raster op. colour > 0 follows the
// pen and colour records of the path; a negative colour is used as its
// absolute value throughout. False when cancelled with Esc.
bool DrawToolTrack(std::span<const core::TPathRecord> records, uint8_t modeFlags, int16_t rop,
                   const core::TToolRecord& tool, int16_t colour);
bool DrawToolTrack(const TVectorArray& arr, uint8_t modeFlags, int16_t rop, const core::TToolRecord& tool,
                   int16_t colour);
// A whole path file as a track, copied onto the view. False when cancelled.
bool DrawVectorFileToolTrack(const std::string& fileName, uint8_t modeFlags, int16_t colour,
                             core::TToolRecord& tool);
// A path file as the track of the active layer's tool (flag 0x10) or of a
// plain 0.2 mm cutter of 4 mm diameter; IoErrorCode 0 first. Nothing when
// the file does not exist. False when cancelled.
bool DrawVectorFileWithTool(const std::string& fileName, uint8_t modeFlags, int16_t colour);

// The round ends of a track: a polygon through the circle of radius r
// pixels, in steps of TrackCircleStep degrees (coarser for small circles,
// where more corners would not show).
int16_t TrackCircleStep(int32_t r);
void TrackCirclePolygon(int32_t cx, int32_t cy, int32_t r, std::vector<platform::Point>& points);

void ResetToolTracksState();

}  // namespace drawing
