#pragma once
// The moves around a cut: the plunge to the cutting depth (with the retract
// and the rapid to the start when the tool is up, and cutter compensation
// for the dialects that use it), the lift to the retract height, and the
// small point adjustments single dialects need before a point is written.
#include <string>

#include "core/path_records.hpp"
#include "nc/nc_context.hpp"

namespace nc {

struct TNcDialect;

// The plunge to the target depth before a cut. When the tool is up: the
// retract, the rapid to CurrentPosition, then the plunge; after depth
// points: the plunge from where the last cut ended. No plunge when the
// target is not deeper than the current depth (unless depth points ran).
void WriteNcInfeed(TPostProcessorContext& c, float targetDepth);
// The lift to the retract height, written when the last written Z is not
// there yet; the current depth becomes the retract height in any case.
void WriteNcRetract(TPostProcessorContext& c);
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
// The infeed and retract forms of the controllers 0..count-1.
void FillInfeedProfiles(TNcDialect* profiles, int count);

}  // namespace nc
