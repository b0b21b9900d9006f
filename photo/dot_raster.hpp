#pragma once
// The dot raster for blasting stencils: a two-colour relief becomes one
// short plunge per picture point. Every cell darker than the middle of the
// raw range (below it: heights are greys, white high; the threshold
// truncated towards zero on the mirrored heights), or lighter when
// inverted, gives a move (kind 11) and a plunge of 0.1 mm (kind 10); the
// grid is walked in serpentine order by
// rows or by columns, and the walk ends with a kind-28 record at the last
// cell visited. The records follow the tool's twelve records in tool-path
// layer file 0 and leave in blocks of 5000.
#include <cstdint>
#include <string>

#include "core/param_records.hpp"
#include "core/tool_record.hpp"
#include "relief/relief_grids.hpp"

namespace photo {

inline constexpr int16_t kBlastingToolIndex = 1002;
inline constexpr uint16_t kCmdDotRaster = 1793;

// The built-in blasting tool over the caller's record (the bytes it does
// not name stay as they were).
void SetBlastingTool(core::TToolRecord& tool);

// The tool of an index: 0..199 the tool table's entry, 1002 the blasting
// tool, each over the factory record. Any other index is refused with a
// message (false) and leaves the factory record.
bool LoadDotRasterTool(int16_t index, core::TToolRecord& tool);

// The raster of a loaded int16 grid (row 0 the top row) into the output
// file, written new: the tool of the settings' ToolIndex, checked first (a
// tool without depth, width, feeds or station is refused with the message
// naming the first missing value and writes nothing), then the walk by the settings'
// direction and inversion. False when nothing was written or a write
// failed (IoErrorCode tells which). dots, when given: the dots written.
bool DotRasterGenerate(const std::string& outputName, const relief::TReliefGrid& grid,
                       const core::TPhotoEngravingParams& params, int64_t* dots = nullptr);

// More than two distinct values among the grid's cells (the walk stops at
// the third).
bool HasMoreThanTwoValues(const relief::TReliefGrid& grid);

// The settings page ("DitherBild"): tool, direction, inversion, help, OK.
// 2 when confirmed (block 27 stored), 3 when left without a choice.
uint8_t PointRasterDialog();

// Command 1793: refuses a picture of one grey, warns on more than two grey
// values, runs the dialog and the raster. True only when the records were
// written; a raster without a dot is said and leaves layer file 0 empty.
bool PointRasterRun();

// ---- Seams for tests and benchmarks --------------------------------------------------
// Records a block holds before it is written (5000).
extern int32_t DotRasterBatchCapacity;
void ResetDotRasterState();

}  // namespace photo
