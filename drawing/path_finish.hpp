#pragma once
// The cleaning every generated tool path gets before it leaves the program:
// coordinates rounded to a fine grid with repeated points dropped, then runs
// of points fitted with arcs (drawing/arc_fitting.hpp); and a separate
// filter that removes or shortens very short segments of 3D paths before
// they are exported.
//
// Each pass reads the whole file first: a file that cannot be read whole is
// left as it was, with the code of the failed read in IoErrorCode (for
// ShowPathError). A rewritten file replaces the old one only when complete.
#include <cstdint>
#include <string>

namespace drawing {

struct TVectorArray;

inline constexpr int32_t kSnapDropPens = 0x40;  // flag: kind-128 pen records are removed
inline constexpr float kFinishGrid = 0.001f;

// Rounds x and y of points (kinds 10, 11, 12, 27) to the nearest multiple of
// grid (halves to even) and drops repeated points; a zero-length line
// directly after a contour start survives when the contour ends there (a
// single-point contour). A grid of 0 or less rounds nothing. True when the
// file was rewritten.
bool SnapVectorFileToGrid(const std::string& fileName, int32_t flags, float grid);
// The same on records in memory: the array's count shrinks by the dropped.
void SnapVectorArrayToGrid(TVectorArray& arr, int32_t flags, float grid);
// SnapVectorFileToGrid (source, flags, 0.001), then FitArcsInVectorFile
// (source, destination, ...): the source is changed by the first step. Stops
// after a failed first step.
bool FinishToolPathFile(const std::string& source, const std::string& destination, int32_t flags, float maxAngle,
                        float tolerance, float maxRadius);
// Drops middle points that lie closer than distance d (3D) to the next
// point, or moves them back by d when the segment before them is long, so
// that no segment shorter than d remains where it can be avoided. Lines
// (kind 10) take the current engraving depth (kind 156's y, 0 after an
// object end) as z.
bool ThinVectorFile3D(const std::string& fileName, float distance);

}  // namespace drawing
