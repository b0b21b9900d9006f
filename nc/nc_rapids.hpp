#pragma once
// Rapid moves in every dialect: the positioning to a contour start, the
// retract and the end moves, and the approach line of a rotary contour.
// The callers form the axis words (only the axes that changed); the rapid
// puts the dialect's rapid word around them and settles the switches the
// dialect clears at a positioning move (compensation, coolant, cutting
// mode). When the path has switched tools the rapid is the tool change.
#include "core/path_records.hpp"
#include "nc/nc_context.hpp"
#include "nc/nc_text.hpp"

namespace nc {

struct TNcDialect;

// A rapid move with the axis words; a tool change instead when ToolNumber
// differs from ActiveToolNumber. Numbers the next block in mode 2. With the
// tool unchanged, empty axis words write nothing at all.
void WriteNcRapidMove(TPostProcessorContext& c, const TNcText& axes);
// The approach line of a rotary contour (kind-132 marker): the rotary word
// of the marker's x, when the run does not write the rotary axis itself.
void WriteNcApproach(TPostProcessorContext& c, const core::TPathRecord& marker);
// The rapid and approach forms of the controllers 0..count-1.
void FillRapidProfiles(TNcDialect* profiles, int count);

}  // namespace nc
