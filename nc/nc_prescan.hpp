#pragma once
// Before the header can be written the run must know the extent of the
// tool path, the tools it uses and the values of its first tool: the
// pre-scan reads the whole path file once and fills them in.
#include "nc/nc_context.hpp"

namespace nc {

// Fills ToolTable (200 entries, the defaults in the colour of their layer),
// ToolCount, PathBox, FirstContourStart, EntryZ, FirstToolRetract,
// FirstToolSpindleSpeed, FirstToolNumber, ToolName, ToolExtraValue and
// HasRotaryTriples, HasPlanarFeedRuns, ToolsChange, PathCut and
// PathRecordCount. false when the path file cannot be read (reported by
// the file operations).
bool SurveyToolPath(TPostProcessorContext& c);

}  // namespace nc
