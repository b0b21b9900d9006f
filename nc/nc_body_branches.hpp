#pragma once
// The per-controller steps the body loop takes on a record: depth offsets,
// station offsets of multi-station tools, the Y origin and include files of
// rotary contours, drilling points. Each is a no-op for the dialects whose
// profile does not ask for it, so the body calls them unconditionally.
#include <string>

#include "core/path_records.hpp"
#include "nc/nc_context.hpp"

namespace nc {

struct TNcDialect;

// The body steps, path transforms and tool-list forms of the controllers
// 0..count-1.
void FillBodyProfiles(TNcDialect* profiles, int count);
// Depth less the run's DepthOffset, not below 0.
void ApplyDepthOffset(const TPostProcessorContext& c, float& depth);
// Tools above 1000 cut at their station: the lowest set bit of the number
// less 1000 (bits 0-8) picks the station's offset in x and y.
void MultiCamStationOffset(const TPostProcessorContext& c, core::TPathRecord& r);
// Whether the run frames rotary contours (C-axis contours on).
bool RotaryContoursOn(const TPostProcessorContext& c);
// y less the Y origin of the current rotary contour.
void ApplyRotaryYOrigin(const TPostProcessorContext& c, core::TPathRecord& r);
// The rotary contour's start or end include file ("ErgaenzStart.DIN",
// "ErgaenzEnde.DIN").
void IncludeDinFile(TPostProcessorContext& c, bool start);
// The record's x, y equal those of the reference brought to the output
// resolution.
bool SameXyPoint(const TPostProcessorContext& c, const core::TPathRecord& r, const core::TPathRecord& reference);

}  // namespace nc
