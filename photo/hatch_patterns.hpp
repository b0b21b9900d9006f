#pragma once

#include "core/work_file_names.hpp"
// The flat line patterns of the line hatch: parallel lines (also crossed
// and joined into meanders), concentric rectangles and circles, an elliptic
// spiral, rays, a fan and a rectangular spiral with rounded corners. Each
// generator writes its pattern new into a 13-byte path file (the line
// hatch's "VekAR1.TMP") as kind 11 (move, starting a line) and kind 10
// (line to) records with z = 0; the first record is always a move. The
// depth sampling gives the lines their depths afterwards.
//
// Every generator refuses a spacing that is not a positive number and an
// area without width or height (the patterns divide by both, and a spacing
// of 0 never ends), and a spacing that would lay more than kMaxPatternLines
// lines across the area: the message of text 5140 (5144 for the last) is
// shown, FileErrorState becomes 1 (so the rest of the run writes no
// passes), the output file stays as it was and the result is false.
#include <cstdint>
#include <string>

namespace photo {

// A rectangle x0..x1, y0..y1 in mm.
struct THatchArea {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The names of the pattern work files.
inline constexpr const char* kHatchPatternFile = core::kSelectionWorkFile;
inline constexpr const char* kHatchClipFile = core::kPathWorkFile2;

// The most lines (rows, rings, turns) a pattern may lay across its area.
inline constexpr double kMaxPatternLines = 100000;

// True when the spacing and area can make a pattern; else false after the
// message (text 5140) and FileErrorState := 1.
bool CheckHatchPatternInput(const THatchArea& area, float spacing);

// Codes 'b', 'y', 'B', 'Y': the area inset by half a grid step (sx, sy)
// hatched through drawing::HatchArea at the angle (degrees); 'y' and 'Y'
// add the lines at angle + 90. 'B' and 'Y' join the lines into meanders,
// 'b' and 'y' keep them separate and all the same way. A hatch error sets
// FileErrorState := 1 and leaves the output as it was (false). The work
// files "VekV2R0.V2R" and "VekV2R1.V2R" are deleted afterwards.
bool HatchParallelLines(const std::string& output, char code, const THatchArea& area, float sx, float sy,
                        float spacing, float angleDegrees);

// Code 't': concentric rectangles s apart, from the middle outwards; the
// last one lies up to s outside the area. An area narrower or lower than s
// gives an empty file.
bool ConcentricRectangles(const std::string& output, const THatchArea& area, float spacing);

// Code 'k': circles of radius s, 2s, ... about the centre up to the corners
// (1.415 times the larger half size), clipped to the area.
bool ConcentricCircles(const std::string& output, const THatchArea& area, float spacing);

// Code 'L': an elliptic spiral from the centre, s per turn along the longer
// axis; angleStep (radians) per point, or at 0.105 degrees and below a
// chord step of its own. Pieces outside the area are clamped to its border.
bool EllipticSpiral(const std::string& output, const THatchArea& area, float spacing, float angleStep);

// Code 'P': separate rays from the centre to the border, about s apart
// where they meet the border of the longer side.
bool RadialRays(const std::string& output, const THatchArea& area, float spacing);

// Code 'O': the rays of 'P' joined into one line (out, along the border,
// back to the centre, out again).
bool RadialFan(const std::string& output, const THatchArea& area, float spacing);

// Code 'C': a rectangular spiral from the centre, counter-clockwise starting
// downwards, s per turn along the longer side; its corners are rounded
// (quadratic Bezier) while they are at least s/2 from the border, and sharp
// closer to it.
bool RoundedRectSpiral(const std::string& output, const THatchArea& area, float spacing);

// The spiral's angle step at which the chord step takes over (0.105 degrees).
inline constexpr double kSpiralAutoStepLimit = 0.001832595714594046;

}  // namespace photo
