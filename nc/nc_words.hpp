#pragma once
// The words a dialect builds its lines from: the tool call, the spindle,
// feed and coolant words, and the few whole lines built the same way
// (dwell, cycle call, tool variables, rotary reference, panel condition,
// rapid positioning). A word comes back as a text that the caller places in
// its own line; its form is the dialect's profile (TNcDialect), its values
// the run state. FillWordProfiles fills the profiles' word forms.
#include <string_view>

#include "core/path_records.hpp"
#include "nc/nc_context.hpp"
#include "nc/nc_text.hpp"

namespace nc {

struct TNcDialect;

inline constexpr float kSpindleSpeedLimit = 100000.0f;
inline constexpr float kSmallestFeed = 0.01f;  // m/min; a feed up to it writes no word

// The word forms of the controllers 0..count-1 into their profiles.
void FillWordProfiles(TNcDialect* profiles, int count);

// The call of ActiveToolNumber. Numbers the next block in mode 4 and starts
// the tool's cut length anew.
TNcText NcToolCallWord(TPostProcessorContext& c);
// The dialects that name the next tool ahead: "T" + the number of the tool
// after the one in use (the first after the last); empty for the others.
TNcText NextToolWord(TPostProcessorContext& c);
// The word of ActiveSpindleSpeed, which is first limited to 100000 (kept);
// empty for a speed of 0. Some dialects clamp the speed further (kept).
TNcText NcSpindleWord(TPostProcessorContext& c);
// Whether the dialect writes a spindle speed or a feed as a value (not a
// fixed word or none): a tool without one would run with none.
bool WritesSpindleSpeed(const TNcDialect& d);
bool WritesFeed(const TNcDialect& d);
// " S" + 15000 x the depth z clamped to 0..1, whole: the dialects that
// drive a laser or spindle value by the depth. A depth that is not a
// number gives " S0" and ends the run as an invalid number.
TNcText DepthSpindleWord(TPostProcessorContext& c, float z);
// The word of LastFeedWritten (m/min); empty up to 0.01 m/min.
TNcText NcFeedWord(TPostProcessorContext& c);
// The coolant word of the settings' switch; the pending coolant is then done.
TNcText NcCoolantWord(TPostProcessorContext& c);
// "M8"/"M9" and the extra coolant pairs the run's options switch on.
TNcText CoolantMWords(const TPostProcessorContext& c, bool on);
// The isel coolant lines, written only when the state changes.
void WriteCoolantOn(TPostProcessorContext& c);
void WriteCoolantOff(TPostProcessorContext& c);

// "G115" and the rotary reference, when the run uses the rotary axis.
void WriteG115Line(TPostProcessorContext& c);
// "G4 X2" .. "G4 X4": the spindle's run-up time by its speed.
void WriteSpindleDwell(TPostProcessorContext& c);
// "G04 X" + the options' dwell time in seconds, when there is one.
void WriteDwell(TPostProcessorContext& c);
// "if $nutze" + the next panel number + "==1".
void WritePanelCondition(TPostProcessorContext& c);
// The variables of the tool in use ($Tooldia ...), when the tool table
// holds it at ToolIndex.
void WriteToolVariables(TPostProcessorContext& c);
// "F" + the settings' cycle feed + " G188 G79" (the feed only above 0.01).
void WriteCycleCall(TPostProcessorContext& c);

// The X and Y words of the point, always both: each coordinate brought to
// the resolution in place and stored as the last output position.
TNcText NcRapidXYWords(TPostProcessorContext& c, core::TPathRecord& point);
void WriteRapidXYLine(TPostProcessorContext& c, core::TPathRecord& point);
void WriteHeidenhainRapidXYLine(TPostProcessorContext& c, core::TPathRecord& point);

}  // namespace nc
