#pragma once
// Passes that reshape curved geometry for the exchange formats: sharp
// polyline corners rounded by short quadratic Bezier runs, contours of two
// to seven arcs and lines that form one circle replaced by a full-circle
// arc, and arcs turned into cubic Bezier pieces of at most 35 degrees for
// formats that know Beziers but no arcs.
//
// Each pass reads its input whole first; a file that cannot be read is
// left as it was, with the code in IoErrorCode. Rewritten files replace the
// old ones only when complete.
#include <cstdint>
#include <string>

namespace drawing {

inline constexpr int16_t kMostCornerPoints = 8;

// Rounds every corner of the source's polylines into the destination:
// points d before and after the corner (or the segment midpoints when a
// segment is shorter than 2 d) joined by a quadratic Bezier run with the
// corner as control point. n: points per corner, 0 or 1 automatic, above 8
// taken as 8, negative one middle point. The first corner of each contour
// (at the first point after its start) and the last point stay sharp.
// False when the source could not be read or the destination not written
// whole (the destination is then as it was).
bool RoundVectorFileCorners(const std::string& source, const std::string& destination, int16_t n, float d);
// Replaces each contour of 2 to 8 records (arcs, kind 13, and lines) that
// closes on itself and whose arcs and lines lie on one circle within t by a
// move, one full-circle arc (its sweep signed like the arcs') and the end
// point. Files of fewer than 4 records are left alone.
void RecogniseCirclesInVectorFile(const std::string& fileName, float tolerance);
// Replaces every arc record by cubic Bezier pieces (kinds 14, 15, 16) of at
// most 35 degrees, or an arc no longer than 0.1 by two lines; the arc's end
// point record after it is dropped.
void ArcsToBezierInVectorFile(const std::string& fileName);

}  // namespace drawing
