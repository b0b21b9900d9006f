#pragma once
// The tool change of every dialect: the lines a rapid move writes instead of
// its own when the path has switched tools. The sequences are data, one
// template per profile (TNcDialect::toolChangeSequence), read by one writer.
//
// A template holds the lines separated by '\n'. Text is written as it
// stands; names in braces are pieces of the run state:
//   words   {safe} {-safe} safe height, {T} tool call, {M6} tool-change word,
//           {S} spindle, {C} coolant, {F} feed, {n} tool number, {n2} the
//           number in two digits, {axes} the rapid's axis words, {axesY}
//           those with the start Y in front in a rotary run, {XY} the X and
//           Y of the contour start (rounded, stored as written), {XYraw}
//           the same without storing, {cx} {cy} its numbers, {tz} its Z,
//           {cz} its Z unrounded, {sx} {sy} {ex} {ey} start and end
//           position, {N} the tool's block label, {D} the D word of the
//           tool in use, {next} the next tool, {name} the tool's name,
//           {coolM} the coolant-off M words, {wof} the work-offset line,
//           {rdabs} {rd3} {rdh3} {rdhalf} {safeRd} the rotary diameter forms.
//   lines   {XYline} {HXYline} {dwell} {cycle} {spdwell} {g115} {panel}
//           {toolvars} {cooloff} {coolon}: a whole line of its writer.
//   state   {P} coolant pending, {P0} none pending, {F0} feed word again,
//           {F085} the Körner start (0.85 m/min, contour start written),
//           {adopt} {adoptT} {adoptS} take over tool and/or speed (without
//           one of them or {noadopt} both are taken over before the first
//           line), {hold} the contour start is the last written point,
//           {XY0} X and Y written as 0, {comp1} {comp0} compensation on/off,
//           {zsafe} Z written as the safe height, {first0} {firsttc0} the
//           first-change flags cleared, {hci0} {m15z} the cutting states.
// A line may begin with conditions {?name} or {?!name} (all must hold) or
// with {:} (only when the conditional line before was left out): cool,
// rot, rotused, comp, axes, m6, first, firsttc, mazak, triples, nmf, hci,
// m15, tool1000, tcw2 and tcw4 (the run's controller options choose the
// tool-change word 2 or 4), aux1, aux2, ra1, ra2, away2, away3 (the last Z not the safe height
// within 0.01 / 0.001). State pieces of a line left out do not happen.
// After its conditions a line may name its writer: {text} a text line with
// CR LF, {raw} the characters alone, {upper} an upper-cased block, {rapid}
// the dialect's rapid of the axis words and the line; a block otherwise.
// The pieces of the program's header, start block and end are listed with
// their writers in nc_program_frames.hpp.
#include <string_view>

#include "nc/nc_context.hpp"
#include "nc/nc_text.hpp"

namespace nc {

struct TNcDialect;

// The dialect's sequence for a rapid move to `axes`.
void WriteToolChangeSequence(TPostProcessorContext& c, const TNcText& axes);
// Runs one template (tests run their own).
void RunToolChangeTemplate(TPostProcessorContext& c, std::string_view sequence, const TNcText& axes);
// Runs a template of lines without taking over the tool first: the
// program's header and end (nc_program_frames.hpp). `axes` are the words
// of "{axes}" and of a "{rapid}" line.
void RunNcLineTemplate(TPostProcessorContext& c, std::string_view sequence, const TNcText& axes = TNcText());
// The first name in braces that is no piece or condition; empty when all are.
std::string_view UnknownToolChangePiece(std::string_view sequence);
// The sequences of the controllers 0..count-1 into their profiles.
void FillToolChangeProfiles(TNcDialect* profiles, int count);

}  // namespace nc
