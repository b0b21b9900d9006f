#pragma once
// The line types of a DXF file: the LTYPE table as the reader keeps it
// ("Linetype.TMP") and the dashing of the imported contours by it.
#include <cstdint>
#include <vector>

#include "core/path_records.hpp"

namespace exchange {

// The 54-byte record of "Linetype.TMP".
#pragma pack(push, 1)
struct TDxfLineTypeRecord {
  uint8_t index;
  uint8_t count;        // the LTYPE's element count (group 73)
  float patternLength;  // x $LTSCALE
  float elements[12];   // x $LTSCALE; positive dash, negative gap
};
#pragma pack(pop)
static_assert(sizeof(TDxfLineTypeRecord) == 54);

// The contours dashed by the line type each record 22 selects: dashes and
// gaps run on along a contour, a point is kept whatever the dash, and a
// pattern of no length draws solid. Past DxfRecordLimit records the rest
// runs solid.
std::vector<core::TPathRecord> DashDxfContours(std::vector<TDxfLineTypeRecord> types,
                                               const std::vector<core::TPathRecord>& records);

}  // namespace exchange
