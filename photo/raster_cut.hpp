#pragma once
// The point-matrix raster: the relief work file (a grey picture read as
// heights) cut into horizontal bands and square cells; the mean brightness
// of each cell becomes a depth, and each cell one of ten point patterns
// (1 plunge, 2 V-groove, 3 depth-modulated line, 4 short line, 5 and 6
// clusters of up to three or six dots, 7 error diffusion along the band,
// 8-10 dither dots on 3 x 3, 4 x 4 and 5 x 5 sub-positions). Bands run in
// alternating directions. The records go into a path file (tool-path layer
// file 0), after twelve head records that give the box and the tool.
//
// The relief is streamed a row at a time into column sums, so memory does
// not grow with the picture; records leave in batches of up to 5000.
// Rows after the last closed band and columns after the last closed cell
// of a band are not engraved (a band closes only when a further row is
// read, a cell only when a further column is reached).
#include <cstdint>
#include <string>
#include <vector>

#include "core/param_records.hpp"
#include "drawing/profile_table.hpp"

namespace photo {

enum class TRasterStatus : uint8_t {
  Complete,   // every band worked, the records written
  Cancelled,  // Esc confirmed: the records made so far are written and kept
  Refused,    // tool values, pattern geometry or the relief unusable (for a command also a depth that
              // cuts nothing, a picture of one grey): message shown, nothing changed
  Failed,     // the output could not be opened or written (reported by the file operations)
  Empty,      // a command's raster without a point (RasterForCommand): said why, the output emptied
};

// Creates WLayer0.TMP .. WLayer15.TMP empty.
void ClearToolPathLayers();

// The tone curve of the dither patterns (also the line hatch's): a cubic
// Bezier from (0, 0) to (1, 1), inner control points (g, 0), (1 - g, 1)
// for g >= 0, else (0, -g), (1, 1 + g), flattened into 20 segments and
// sampled into the table (entry i is the curve's height at i / 9999).
void BuildToneCurve(drawing::TProfileTable& table, float gradation);

// Generates into the path file (appended; the tool-path layers are emptied
// first, so the callers' file 0 starts empty). Refusals come before
// anything is emptied: a tip width or pitch of 0 or less, a tool angle
// outside 0..90 (exclusive), values that are no numbers, a relief that is
// missing, has float rows, no tone range (raw maximum <= raw minimum), or
// so many cells or bands for the pitch that the run would not end.
// Cells without data (holes) are left out of the means; a cell with no
// data at all gives no point. cuts, when given: the plunges and cuts
// written (the head's records and the moves aside).
TRasterStatus RasterCutGenerate(const std::string& outputName, const core::TPhotoEngravingParams& params,
                                int64_t* cuts = nullptr);

// The cell pitch the generator rasters with (the band height), and the
// depth of its deepest cut: for patterns 1-4 the depth of a black cell
// (half a cell times the flank factor and the depth correction), for the
// dot patterns the tool's engraving depth, to which every dot goes. 0 for
// values the generator refuses. The dialogs and the tool's records show
// these, so that what the user reads is what the program cuts.
float RasterCellPitch(const core::TPhotoEngravingParams& params);
float RasterCutDepth(const core::TPhotoEngravingParams& params);

// ---- Seams for tests and benchmarks --------------------------------------------------
// The random numbers of the dither scatter, uniform in [0, 1). Null: a
// generator seeded from the clock at the start of each dither run.
extern float (*RasterRandomSource)();
// Records a batch holds before it is written (5000; a larger value writes
// everything at the end).
extern int32_t RasterBatchCapacity;
void ResetRasterCutState();

}  // namespace photo
