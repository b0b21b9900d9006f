#pragma once
// The per-controller steps the body loop takes on a record, each a no-op
// for the dialects whose profile does not ask for it, so that the body
// calls them unconditionally: depth offsets, station offsets of
// multi-station tools, the Y origin and include files of C-axis contours.
#include "core/path_records.hpp"
#include "nc/nc_context.hpp"

namespace nc {

struct TNcDialect;

// The body steps, path transforms and tool-list forms of the controllers
// 0..count-1.
void FillBodyProfiles(TNcDialect* profiles, int count);
// Whether the run frames C-axis contours: the dialect has them and the
// settings switch them on.
bool RotaryContoursOn(const TPostProcessorContext& c);
// The depth offset on a depth, where the dialect has one.
void DepthOffsetStep(TPostProcessorContext& c, float& depth);
void DepthOffsetStep(TPostProcessorContext& c, core::TPathRecord& r);  // on r.z
// The tool's station offset on x, y, where the dialect has stations.
void StationOffsetStep(const TPostProcessorContext& c, core::TPathRecord& r);
// The contour's Y origin on y, with C-axis contours on.
void RotaryYOriginStep(const TPostProcessorContext& c, core::TPathRecord& r);
// The contour's start or end include file, with C-axis contours on.
void DinFileStep(TPostProcessorContext& c, bool start);

}  // namespace nc
