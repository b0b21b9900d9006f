#pragma once
// The moves of an NC program: linear feed moves with their modal spindle,
// feed and coolant words, and the tool-life bookkeeping that switches to
// the spare tool. Rapids, tool changes, plunges and lifts have modules of
// their own, included here for the writers that use all moves.
#include "core/path_records.hpp"
#include "nc/nc_context.hpp"
#include "nc/nc_infeed.hpp"
#include "nc/nc_rapids.hpp"
#include "nc/nc_text.hpp"

namespace nc {

// A straight cut with the axis words at the feed (m/min), preceded or
// completed by the spindle, feed and coolant words that changed.
void WriteNcFeedMove(TPostProcessorContext& c, const TNcText& words, float feed);
// The words of a feed move to the point (rounded in place), handed on.
void EmitFeedMove(TPostProcessorContext& c, core::TPathRecord& point, const core::TPathRecord& rotary, float feed);
// Adds the XY distance from the last written position to the tool's cut length.
void AddPathLength(TPostProcessorContext& c, const core::TPathRecord& point);
// After a cut: when the tool has cut its life length, the tool is lifted
// and the spare tool (number + SpareToolOffset) continues at that point.
void CheckToolLife(TPostProcessorContext& c);
// The plunge to the target depth before a cut, with the lift and the
// rapid move to the current position when the tool is up.
void WriteNcInfeed(TPostProcessorContext& c, float targetDepth);
// The lift to the retract height.
void WriteNcRetract(TPostProcessorContext& c);
// The approach line of a rotary contour (kind-132 marker).
void WriteNcApproach(TPostProcessorContext& c, const core::TPathRecord& marker);

}  // namespace nc
