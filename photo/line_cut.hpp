#pragma once
// The line hatch: the relief work file engraved with one of ten flat line
// patterns whose depth follows the relief. The run offsets the relief by the
// flat tip and corner of the chosen tool (a scratch copy, mirrored in Z first
// when the picture is to be inverted), lays the pattern over the relief's
// area, samples the depth under every line, bends the depths by the tone
// curve of the point raster and appends the depth bands as step-down passes
// behind the tool's twelve head records in tool-path layer file 0.
//
// The relief work file and its undo copy are never written: an inverted run
// mirrors into a scratch relief. A run whose offset fails (no memory for the
// relief, an unreadable one) has written nothing and leaves the last result;
// a run that ends in an error later leaves layer file 0 empty, so that no
// old or partial result passes for a new one; Esc keeps what was written up
// to then.
#include <cstdint>
#include <string>

#include "core/param_records.hpp"
#include "core/path_records.hpp"
#include "core/relief_header.hpp"
#include "core/tool_record.hpp"

namespace photo {

inline constexpr uint16_t kCmdLineCut = 1790;
// The built-in tool of the line hatch.
inline constexpr int16_t kLineCutBuiltInTool = 1001;
// The most passes the run asks for.
inline constexpr int32_t kLineCutMostPasses = 99;

// The work files of a run (in the work folder).
inline constexpr const char* kOffsetReliefFile = "SRELAR1.TMR";
inline constexpr const char* kInvertedReliefFile = "SRELAR2.TMR";

enum class TLineCutStatus : uint8_t {
  Complete,   // every pass written
  Cancelled,  // Esc confirmed: what was written stays in layer file 0
  Refused,    // no relief, dialog cancelled, or the tool or a setting refused (message shown): nothing written
  Failed,     // a file, the offset, the pattern or the sampling failed: layer file 0 left empty
};

// The command of the line cut (1790), from the command loop, the method
// chooser and the wizard. previewDepth: at least 20.0 (the relief's depth
// range when larger), for the result preview. True when the run wrote its
// passes, or those up to an Esc; false for no relief, a cancelled page, a
// refused tool or setting and a failed run. mode is not read (every caller
// passes 0).
bool LineCutRun(float& previewDepth, int16_t mode);
TLineCutStatus LastLineCutStatus();

// The run on the settings of block 27 (the dialog has stored them).
TLineCutStatus ExecuteLineCut(float& previewDepth);

// The pipeline of one run: pattern, depths, tone curve, passes appended to
// the output (which holds the tool records). Nothing when FileErrorState is
// above 0 on entry. previewDepth := the relief's depth range.
TLineCutStatus BuildLineCutPath(const std::string& reliefFile, const std::string& outputFile, char code,
                                const core::TToolRecord& tool, float spacingPercent, int32_t passCount,
                                float hatchAngle, uint8_t firstPass, float tolerance, float gradation,
                                float& previewDepth);

// The pattern code of a pattern number; any number outside 0..9 is 'b'.
char LinePatternCode(int16_t pattern);

// The relief's box: the pattern's area by code (relief box, inner box 0.8
// grid steps inside, outer box 2 grid steps outside), clipped to the inner
// box where the pattern overshoots. False when the generator refused or
// failed ("VekAR1.TMP" then as it was).
bool GenerateHatchPattern(char code, const core::TBox3D& box, const core::TReliefHeader& header, float spacing,
                          float hatchAngle);

// index 0..199: the tool table's entry; 1001: the built-in tool (the other
// bytes of the record stay). Any other index: the record gets the built-in
// tool's values, the message of text 5160 is shown, false.
bool LoadLineCutTool(core::TToolRecord& tool, int16_t index);
// false after the tool check's own warning (checks 30) or text 3948 for a
// cone angle below 5 degrees.
bool CheckLineCutTool(const core::TToolRecord& tool);
// The cut width (ToolCutWidth) of the tool at that depth, times percent / 100.
float LineSpacingOfTool(const core::TToolRecord& tool, float percent, float depth);
// The spiral's angle step in radians (settings block 5, byte 82, degrees).
float SpiralAngleStep();
// The path tolerance (settings block 0, byte 89).
float PathTolerance();

// The depths of records 12 bent by the tone curve of c; nothing when |c| <
// 0.02 or the largest depth is not above 0. False when the file could not
// be read or written back.
bool ApplyDepthGradation(const std::string& fileName, float largestDepth, float gradation);
// The record's depth bent: the curve's entry at depth / largest (the index
// held to 0..9999) times the largest depth.
float GradedDepth(float depth, float largestDepth, const float* curve);
// Absolute mode (1): z becomes -max..-min; else 0..max - min.
void ConvertBoxToDepthRange(core::TBox3D& box, uint8_t zOriginMode);

void ResetLineCutState();

}  // namespace photo
