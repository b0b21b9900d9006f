#pragma once
// Path transforms a dialect needs before the run reads the path: a quarter
// turn of the whole path onto the machine's other axis, and rotary
// contours framed by marker records (132 approach, 134 start, 130 end)
// that the body turns into the rotary approach, the include files and a Y
// origin per contour. Both write a scratch file of the work folder, which
// the run then reads; the caller's path file is never written.
#include <cstdint>
#include <string>
#include <vector>

#include "core/path_records.hpp"
#include "core/work_file_names.hpp"
#include "nc/nc_context.hpp"

namespace nc {

inline constexpr const char* kTurnedPathName = core::kPathWorkFile3;  // the quarter turn's copy
inline constexpr const char* kMarkedPathName = core::kPathWorkFile4;  // the contours with their markers

// Every record whose x, y is a point (line and depth points, contour and
// polyline starts, arc centres, rotary start markers) turned by a quarter
// turn: (x, y) becomes (-y, x); all others copied unchanged. False when a
// file failed (reported by the file operations).
bool RotatePathQuarterTurn(const std::string& source, const std::string& target);
// The records with each contour (a contour start and the drawing records
// after it) framed by an approach marker, a start marker at the contour's
// centre and an end marker. Every record appears exactly once: a contour
// start without drawing records passes unframed, any other record stays
// outside the frames.
std::vector<core::TPathRecord> WithRotaryContourMarkers(const std::vector<core::TPathRecord>& records,
                                                        float factor);
// The file form of the above, source into target; false when a file failed.
bool AddRotaryContourMarkers(const std::string& source, const std::string& target, float factor);
// The run's transform, when its dialect has one: PathFileName becomes the
// transformed scratch copy. False when it could not be made: the run must
// not go on with the untransformed path.
bool TransformPathForDialect(TPostProcessorContext& c);

}  // namespace nc
