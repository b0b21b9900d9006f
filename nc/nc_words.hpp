#pragma once
// The words a dialect builds its lines from: the tool call, the spindle,
// feed and coolant words. Each returns a text that the caller places in its
// own line; the values are those of the run state.
#include "nc/nc_context.hpp"
#include "nc/nc_text.hpp"

namespace nc {

inline constexpr float kSpindleSpeedLimit = 100000.0f;
inline constexpr float kSmallestFeed = 0.01f;  // m/min; a feed up to it writes no word

// The call of ActiveToolNumber. Numbers the next block in mode 4 and starts
// the tool's cut length anew.
TNcText NcToolCallWord(TPostProcessorContext& c);
// The word of ActiveSpindleSpeed, which is first limited to 100000 (kept);
// empty for a speed of 0.
TNcText NcSpindleWord(TPostProcessorContext& c);
// The word of LastFeedWritten (m/min) in mm/min; empty up to 0.01 m/min.
TNcText NcFeedWord(TPostProcessorContext& c);
// " S" and the depth z (0..1 mm, clamped) as a power of 0..15000: the
// dialects that burn instead of cutting take the depth as laser power.
TNcText DepthSpindleWord(TPostProcessorContext& c, float z);
// The coolant word of the settings' switch; the pending coolant is then done.
TNcText NcCoolantWord(TPostProcessorContext& c);

}  // namespace nc
