#pragma once
// The frame of every program around its moves: the comment header, the
// start block and the program end of each dialect. They are line templates
// (nc_tool_change.hpp) held in the profiles; this module holds the
// templates, the writers that run them and the pieces they use:
//   start   {take} the first tool becomes the tool in use (also its speed),
//           {takeT} only its number, {takeN} the run's tool number and the
//           speed, {fx} {fy} the first contour start, {fset} it becomes the
//           last written X and Y (rounded), {px} {py} {-px} {-py} the start
//           position when set, else the contour start, {pset} {fset} when no
//           start position is set, {sset} the start position written,
//           {rnd} last X and Y rounded in place, {firstxy} the line
//           "G0 X.. Y.." after the safe height, {safefirst} "G0 Z" safe
//           unless written, {bx0} {by0} {bz0} {bx1} {by1} {bz1} {bdz} {top}
//           {bz0m5} the path's box and blank top, {wx0} {wy0} {wx1} {wy1}
//           {wdx} {wdy} the work area, {retract} {zret} {extra} {csy}
//           {f3rd} {f3rdh} {fastvel} {mind3} {p2011} {Y0} {ti0} {0}.
//   header  {titleline} {exportline} {rotline} {toollist} the comment group
//           of the profile's headerComments, {hlines} {siemens} {kopf}
//           {date}, {pname} {pgm} {mpf} {qname} {cname} the program name
//           made fit for its line, {bn9001} {bn1} block numbers, {eol}
//           {crlf} line ends of raw lines.
//   end     {rapid} lines: the retract words, {endmove} the move to the end
//           position, {ende} {endwords} {A0}.
#include <string>
#include <string_view>

#include "core/path_records.hpp"
#include "nc/nc_context.hpp"
#include "nc/nc_text.hpp"

namespace nc {

struct TNcDialect;

// The header, start-block and end templates of the controllers into their
// profiles, with the writers that run them.
void FillProgramFrameProfiles(TNcDialect* profiles, int count);

// Start position given: StartX and StartY both above -9999.
bool StartPositionSet(const TPostProcessorContext& c);
// End position given: EndX or EndY at 0 or above.
bool EndPositionSet(const TPostProcessorContext& c);
void TakeFirstTool(TPostProcessorContext& c);
// The start position when set, else the first contour start.
core::TPathRecord FirstXyPoint(const TPostProcessorContext& c);
// The first contour start becomes the last written X and Y, rounded.
void HoldFirstContourStart(TPostProcessorContext& c);
void RoundLastXy(TPostProcessorContext& c);
// The blank's top: 1.1 x the first tool's retract above the path's top.
float BlankTop(const TPostProcessorContext& c);
const core::TBox2D& WorkArea();
// A number with at most three decimals, trailing zeros and a bare point dropped.
std::string ShortNumberText(float x);
// ":P2011=" half the rotary diameter (the rotary words then stop), or 0.
void WriteP2011Line(TPostProcessorContext& c);

// The program name made fit for the line it goes into.
enum class TProgramNameForm : uint8_t {
  Plain,       // control characters dropped, plain ASCII
  NoBlanks,    // "BEGIN PGM"/"END PGM": blanks become "_"
  Identifier,  // "%_N_..._MPF": letters, digits and "_" only
  NoQuotes,    // a name between double quotes
  InComment,   // inside "(" ")"
};
std::string ProgramNameText(const TPostProcessorContext& c, TProgramNameForm form);

// The comment group of the profile's headerComments.
void WriteHeaderTitleLine(TPostProcessorContext& c);
void WriteHeaderExportLine(TPostProcessorContext& c);
void WriteHeaderRotaryLines(TPostProcessorContext& c);
void WriteHeaderToolList(TPostProcessorContext& c);

// The date of the header line "dd.mm.yy  "; tests give a fixed one.
extern std::string (*NcDateText)();

}  // namespace nc
