#pragma once
// The order and running direction of the points of a path file, without
// moving them: a whole file run backwards as one polyline, every contour run
// backwards, and closed contours oriented as outer contours (counter-
// clockwise, x right and y up) and holes (clockwise) by counting ray
// crossings with all other contours.
//
// A contour is a kind-11 record with the kind-10 and kind-12 records up to
// the next kind 11 (points before the first kind 11 form a contour too).
// A file that cannot be read whole is left as it was: the quiet code is in
// FileErrorState and, for ShowPathError, in IoErrorCode.
#include <cstdint>
#include <string>

namespace drawing {

inline constexpr float kOuterMark = -4.0f, kHoleMark = -5.0f;

// All records in reverse order: the first written becomes kind 11, every
// other kind 10; x, y and z kept. An empty file stays empty.
void ReverseVectorFilePath(const std::string& fileName);
// Every contour backwards: its old last point becomes the start (kind 11)
// with the z of the old start, the others become kind 10 with their z.
// Records of other kinds are dropped. colour >= 0 draws each contour.
void ReverseContourDirections(const std::string& fileName, int16_t colour);
// Appends the closed contours of the source (kinds 10-12, contours of more
// than 3 records) to the destination, outer contours counter-clockwise and
// holes clockwise. mark = 1 sets the start's z to -4 (outer) or -5 (hole);
// show = 1 runs a progress bar and draws outer contours in colour 10, holes
// in colour 9; strict = 1 counts only crossings clearly left of the
// contour. FileErrorState 1 when cancelled with Esc (after a contour).
void OrientContours(const std::string& source, const std::string& destination, uint8_t mark, uint8_t show,
                    uint8_t strict);

}  // namespace drawing
