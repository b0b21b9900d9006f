#pragma once
// Circular moves. In a path file an arc is a kind-19 record with the centre
// (z 0.0 clockwise, anything else counter-clockwise) followed by the kind-10
// or kind-12 record of its end; it starts where the tool is, the position
// last written. Arcs are planar: the end record's z is not read.
#include "core/path_records.hpp"
#include "nc/nc_context.hpp"
#include "nc/nc_text.hpp"

namespace nc {

struct TNcDialect;

// The arc block from the last written position to the end about
// ArcCentreRecord; the end's x and y are rounded in place. A centre on the
// start or on the end point (closer than one output step) has no circle:
// a straight feed to the end instead, nothing when the end is the start.
void WriteNcArc(TPostProcessorContext& c, core::TPathRecord& end, float feed);
// The end point's X and Y words where they changed (rounded in place to the
// dialect's arc resolution), the last written X and Y updated.
void AppendArcEndWords(TPostProcessorContext& c, core::TPathRecord& end, TNcText& words);
// The cut length of the arc from (sx, sy) to the end about the centre in
// the recorded sense; a start equal to the end is a full turn, a zero
// radius a length of 0.
double ArcLength(bool counterClockwise, float cx, float cy, float ex, float ey, float sx, float sy);
// The point halfway along that arc; the end point for a zero radius.
void ArcMidPoint(bool counterClockwise, float cx, float cy, float ex, float ey, float sx, float sy, float& mx,
                 float& my);
// The arc words, centre forms and arc resolutions of the controllers
// 0..count-1 into their profiles.
void FillArcProfiles(TNcDialect* profiles, int count);

}  // namespace nc
