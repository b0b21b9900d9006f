#pragma once
// The point adjustments of single dialects that the body applies to the
// records it reads: the depth offset, the station offsets of multi-station
// tools, the Y origin and include files of C-axis contours, and the test
// for a drilling point. The body decides by the dialect's profile whether a
// step applies; these only compute it.
#include "core/path_records.hpp"
#include "nc/nc_context.hpp"

namespace nc {

// Kuhlmann: the depth less the settings' depth offset, never above the surface.
void ApplyDepthOffset(TPostProcessorContext& c, float& depth);
// MultiCam: a tool above 1000 is a station of the changer; the lowest set
// bit of its number past 1000 selects the station's offset from the spindle.
void MultiCamStationOffset(const TPostProcessorContext& c, float& x, float& y);
// Eckelmann NCMind with C-axis contours: y counted from the contour's origin.
void ApplyRotaryYOrigin(const TPostProcessorContext& c, core::TPathRecord& r);
// Eckelmann NCMind with C-axis contours: the user's include file at the
// start (true) or end of a contour.
void IncludeDinFile(TPostProcessorContext& c, bool start);
// Whether the record lies on the reference point at the output resolution.
bool SameXyPoint(const TPostProcessorContext& c, const core::TPathRecord& r, const core::TPathRecord& reference);

}  // namespace nc
