#pragma once
// The one hatch engine: the closed contours of a 2D path file are filled
// with parallel lines of a spacing and an angle (even-odd rule), written
// piece by piece or joined into zig-zag paths. Cross hatching is two calls,
// the second at the angle plus 90 degrees. The line-hatch and photo-cut
// methods and frames use it through the files "VekV2R0.V2R" (input) and
// "VekV2R1.V2R" (output).
#include <cstdint>
#include <string>

namespace drawing {

#pragma pack(push, 1)
struct THatchParams {
  float xmin, xmax, ymax, ymin;  // the hatch box; on return the box used (in the turned frame)
  float spacing;                 // mm between neighbouring lines
  float inset;                   // mm kept between a line's end and the contour it meets; < 0 counts as 0
  float angle;                   // radians, counter-clockwise from the x axis; |angle| < 2 pi
  uint8_t boxFromData;           // 1: the box is the data's extent, the contours' inside is hatched;
                                 // 0: the box above, the area between box and contours is hatched
  uint8_t connect;               // 1: lines joined into zig-zag paths; 0: each piece by itself
  uint8_t spare;
  uint8_t fixedDirection;        // pieces by themselves: 1 every line the same way, 0 alternating
};
#pragma pack(pop)
static_assert(sizeof(THatchParams) == 32);

// The error codes of HatchArea (the photo-cut method shows them + 20).
enum : uint8_t {
  kHatchDone = 0,
  kHatchCancelled = 3,      // Esc; the destination holds what was hatched so far
  kHatchOutsideBox = 20,    // a point lies outside the given box
  kHatchNoData = 21,        // the source is empty or cannot be read, or has no points with a place
  kHatchTooDense = 23,      // a strip still held 30,000 records at the smallest strip height
  kHatchTooManyPieces = 24, // more than 45,000 line pieces in one strip (joined mode)
  kHatchBadParams = 25,     // |angle| >= 2 pi, a spacing that cannot advance the lines, or a given
                            // box beyond 1e37
};

inline constexpr const char* kHatchSourceFile = "VekV2R0.V2R";
inline constexpr const char* kHatchResultFile = "VekV2R1.V2R";

// Hatches the contours of the source (9-byte records) into the destination
// (9-byte records, kinds 11 and 10), rewritten. With an angle the source is
// turned by -angle in place, and in box mode first gets the box outline
// appended (five records) as a contour of its own; params return the box
// used and boxFromData may turn from 0 to 1. colour >= 0 draws the written
// lines in that colour; pieces by themselves are drawn with the current pen
// in any case. With errors 20, 21 and 25 no file is written.
void HatchArea(const std::string& source, const std::string& destination, int16_t colour, THatchParams& params,
               uint8_t& error);

// The 9-byte records of the source as 13-byte records (z = 0), in place of
// the destination or added after its end. File errors are left in
// IoErrorCode and FileErrorState; the destination is changed only when the
// source was read whole and every record was written.
void Expand2DRecordFile(const std::string& source, const std::string& destination, bool append);

}  // namespace drawing
