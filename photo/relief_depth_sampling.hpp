#pragma once
// The line hatch's depths: SampleReliefAlongPath walks the lines of a flat
// pattern in small steps, interpolates the relief's depth at every step
// (bilinear), keeps only the points the shape needs and writes the sampled
// path; WriteDepthPasses slices that path into depth bands and appends one
// pass per band to the tool-path file. Depths are positive downwards; moves
// are at depth 0.
//
// Cells without data (raw -32767, or -9999.999 mm and less in float rows)
// mean "no cut": a sample that touches one has depth 0 and does not count
// towards the largest depth. A relief that cannot be loaded stops the
// sampling before it reads any of the pattern.
#include <cstdint>
#include <string>
#include <vector>

#include "core/path_records.hpp"
#include "core/relief_header.hpp"
#include "core/work_file_names.hpp"
#include "relief/relief_grids.hpp"

namespace photo {

inline constexpr const char* kSampledPathFile = core::kPathWorkFile2;
inline constexpr const char* kDepthPassFile = core::kPathWorkFile3;

// The run's copy of the relief Z origin mode, taken by the line cut when it
// starts: 1 the heights include the relief's Z origin (absolute), 0 depths
// are measured from the relief's top.
extern uint8_t LineCutZOriginMode;

// ---- Depth at a point -------------------------------------------------------------
// The interpolation of one grid, prepared once per run.
struct TReliefDepthField {
  const relief::TReliefGrid* grid = nullptr;
  double originX = 0, originY = 0;
  double invStepX = 0, invStepY = 0;
  int32_t rows = 0, columns = 0;
  bool isFloat = false;
  bool absolute = false;
  // depth = base - scale * v (16-bit and float alike).
  double base = 0, scale = 1;
};
// Prepares the field for the grid (which must stay alive) in the mode.
TReliefDepthField MakeReliefDepthField(const relief::TReliefGrid& grid, uint8_t zOriginMode);
// The depth at (x, y): 0 outside the grid (the last column and the top row
// included) and where a cell without data takes part; `counted` tells
// whether the sample is one that may raise the largest depth.
float ReliefDepthAt(const TReliefDepthField& field, float x, float y, bool& counted);

// ---- Thinning -------------------------------------------------------------------------
// True when the point is to be written; it is then returned in x, y, z (the
// point before the run turned). Module state: up to 11 buffered points.
bool ThinSampledPoint(float& x, float& y, float& z, float tolerance);
// Starts a new run with the one point.
void StartThinningRun(float x, float y, float z);
void ClearThinningRun();

// ---- Sampling ---------------------------------------------------------------------------
// Reads the flat pattern (records 11 and 10), samples the relief file and
// writes the sampled path (records 11 at z 0 and 12 with the depth minus
// the offset) new. largestDepth: the largest depth sampled inside the grid
// (0 when none). Step: the smaller grid step, at least minimumStep / 8. A
// negative depth offset counts as 0 and draws nothing; otherwise the flat
// pattern is drawn while it is sampled. False (FileErrorState set) when the
// relief or a file could not be read or written, or Esc was confirmed (1).
//
// A pattern of many lines is sampled in pieces parted at line starts, on
// up to four threads (SamplingThreads when not 0, else one per core), into
// the very file one thread writes.
extern unsigned SamplingThreads;
bool SampleReliefAlongPath(const std::string& input, const std::string& output, const std::string& reliefFile,
                           float tolerance, float& largestDepth, float minimumStep, float depthOffset,
                           const core::TReliefHeader& header);
bool SampleFloatReliefAlongPath(const std::string& input, const std::string& output, const std::string& reliefFile,
                                float tolerance, float& largestDepth, float minimumStep, float depthOffset);
bool SampleInt16ReliefAlongPath(const std::string& input, const std::string& output, const std::string& reliefFile,
                                float tolerance, float& largestDepth, float minimumStep, float depthOffset);
// The same on a relief already in memory (its head as the loaders give
// it); a grid without cells, or FileErrorState already set, stops it as a
// failed load does.
bool SampleReliefGridAlongPath(const std::string& input, const std::string& output, const relief::TReliefGrid& grid,
                               float tolerance, float& largestDepth, float minimumStep, float depthOffset);

// The sampling of records already in memory (the work of the two above).
// `out` is appended to.
void SamplePathRecords(const core::TPathRecord* records, size_t count, const TReliefDepthField& field, float step,
                       float tolerance, float depthOffset, float& largestDepth, std::vector<core::TPathRecord>& out);

// ---- Passes ------------------------------------------------------------------------------
// The number of passes for a depth range: Trunc(range / depthPerPass) + 1,
// at most 99. A depth per pass that is not a positive number is refused
// (message text 5141, result 0).
int32_t DepthPassCount(float range, float depthPerPass);

// Appends the passes of the sampled path straight behind the records of
// the output file (which must exist): the depth range of the box (z minimum, maximum) cut into
// passCount bands (held to 1..100); with the first-pass flag the first band
// starts just below the surface (tolerance + 0.0002). Nothing when
// FileErrorState is above 0. False when a file failed or Esc was confirmed.
bool WriteDepthPasses(const std::string& input, const std::string& output, const core::TBox3D& depthBox,
                      int32_t passCount, uint8_t firstPassFlag, float tolerance);
// One band lower..upper of the sampled path into the pass file, rewritten.
bool WriteDepthPass(const std::string& input, const std::string& passFile, const core::TBox3D& depthBox, float lower,
                    float upper);
// The band of records in memory; `out` is appended to.
void DepthPassRecords(const core::TPathRecord* records, size_t count, float boxZMax, float lower, float upper,
                      std::vector<core::TPathRecord>& out);
// The band limits of pass k (1..n).
void DepthPassBand(float zmin, float zmax, int32_t passCount, int32_t k, uint8_t firstPassFlag, float tolerance,
                   float& lower, float& upper);

void ResetReliefDepthSamplingState();

}  // namespace photo
