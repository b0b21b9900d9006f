#pragma once
// A profile is a polyline y(x) drawn by the user (the cross-section a raster
// method should follow). It is read from a path file and sampled into a
// table of 10,000 heights at equal steps, so that a height is looked up by
// position in constant time.
#include <array>
#include <cstdint>
#include <string>

#include "core/path_records.hpp"

namespace drawing {

inline constexpr int kProfileHeights = 10000;
inline constexpr int kMaxProfilePoints = 2000;
inline constexpr float kLeastEndHeight = 0.001f;

#pragma pack(push, 1)
// Aligned like its floats, so that the heights can be handled as an array.
struct alignas(4) TProfileTable {
  float length;     // the x of the last profile point
  float step;       // length / 9999: height k belongs to x = k * step
  float endHeight;  // the y of the last point, at least 0.001
  float heights[kProfileHeights];
};
#pragma pack(pop)
static_assert(sizeof(TProfileTable) == 40012);

using TProfileHeights = std::array<float, kProfileHeights>;

// Samples count points (x ascending) into the table: heights interpolated
// along the polyline, the end height past its last point; heights and the
// end height are multiplied by heightScale, length and step by lengthScale.
// No points give the empty table (length 0, step 1, end height 0.001).
void BuildProfileTable(const core::TPathRecord2D* points, int32_t count, TProfileTable& table, float lengthScale,
                       float heightScale);
void ProfileTableMax(const TProfileTable& table, float& max);
// Reads the profile points of the file by its extension, as written:
// ".LG1" and ".TMP" as 13-byte records (the first 2000; header kinds 135-139
// skipped), ".V2R" and ".PLI" as 9-byte records (the first 2000; header
// kinds 135-139 at the start dropped); any other extension gives no points.
// Builds the table with both scales 1.
void LoadProfileTable(const std::string& fileName, TProfileHeights& heights, float& length, float& step,
                      float& endHeight);

}  // namespace drawing
