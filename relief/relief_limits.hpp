#pragma once
// The work area taken from the relief's extents, and a new head written
// over the relief work file's.
#include <string>

#include "core/relief_header.hpp"

namespace relief {

// When the work file's extents (without the z offset) are valid, they
// become the work area, which is stored in the settings, and the view is
// redrawn on it. Invalid extents (no relief, a span widened) change nothing.
void FitWorkAreaToRelief();
// The same; without redraw only the view is fitted to the new work area.
void SetWorkAreaToRelief(bool redraw);
// The work file is copied to "RELAR0.BAK", then the head is written over
// its first 128 bytes; the rows stay. When the copy fails: error 8 and the
// work file untouched.
void ReplaceReliefWorkHeader(const core::TReliefHeader& header);
// A border added to a relief file (kind 'J' repeats the edge, any other a
// level in mm as the user sees it: the z offset is taken off while
// ReliefZOffsetMode is on); see AddReliefBorderInt16.
bool AddReliefBorder(char kind, const std::string& source, const std::string& target, float width, float level);

}  // namespace relief
