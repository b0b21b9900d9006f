#pragma once
// The part of an NC program between header and end: the tool path read
// record by record, the run state kept up to date with tool, position and
// depth, the path drawn in the view as it goes, each move handed to the
// writer that owns it. Esc, asked once per 5000 records, ends the body early.
#include <cstdint>
#include <string>

#include "core/work_file_names.hpp"
#include "nc/nc_context.hpp"

namespace nc {

inline constexpr const char* kArcFitFileName = core::kPathWorkFile2;    // the pre-pass's fitted path
inline constexpr const char* kScratchPathName = core::kPathWorkFile3;   // the pre-pass's snapped copy

// The two path passes of the arc-fitting pre-pass: the drawing's path
// passes, replaceable so that a test can watch what the pre-pass hands them.
// An empty slot leaves the path as it is.
void SnapScratchToGrid(const std::string& file, int16_t flags, float grid);
void FitArcsIntoTarget(const std::string& source, const std::string& target, int16_t flags, float largestSweep,
                       float tolerance, float largestRadius);
struct TArcFitPasses {
  // Rewrites the file with x and y of kinds 10, 11, 12, 27 rounded to the
  // grid, repeated points dropped.
  void (*SnapVectorFileToGrid)(const std::string& file, int16_t flags, float grid) = SnapScratchToGrid;
  // Writes the source into the target with runs of points replaced by arcs
  // (mode 1: kind-19 centre records, z 1.0 counter-clockwise, 0.0 clockwise).
  void (*FitArcsInVectorFile)(const std::string& source, const std::string& target, int16_t flags,
                              float largestSweep, float tolerance, float largestRadius) = FitArcsIntoTarget;
};
extern TArcFitPasses ArcFitPasses;

// With a positive arc tolerance in settings block 0 (byte 27): a copy of the
// path snapped to the grid, fitted with arcs into "VekAR2.TMP", which the
// body then reads. The caller's path file is never written.
void ArcFitPrepass(TPostProcessorContext& c);
// The body; sets Cancelled when the user stopped it with Esc, InvalidNumber
// when the path holds a number no program can carry, and returns false when
// the path file could not be read.
bool WriteNcBody(TPostProcessorContext& c);

}  // namespace nc
