#pragma once
// The lines around the moves: the program's header (comment group and start
// block) and end, the comment lines that identify the program, the tool
// list, the rotary-diameter comment, the safe-height and park moves, and
// the user's include files copied into the program.
#include <string>
#include <string_view>

#include "core/path_records.hpp"
#include "nc/nc_context.hpp"
#include "nc/nc_text.hpp"

namespace nc {

// The header: start values of the last written position, the dialect's
// comment group and start block, then the tool and retract height the body
// starts from.
void WriteNcHeader(TPostProcessorContext& c);
// The program end: a note when the path file was cut, the retract to the
// safe height, the dialect's switch-off lines (coolant, spindle), the move
// to the end position and the dialect's closing lines. The order holds for
// every dialect: the tool is out of the material before the spindle stops.
void WriteNcEnd(TPostProcessorContext& c);
// A comment block in the dialect's comment brackets.
void WriteNcComment(TPostProcessorContext& c, std::string_view text);
// Steps every program end shares. The end writes no rotary words.
void StopRotaryOutput(TPostProcessorContext& c);
// The end move's start: the last written position at the safe height; the
// tool in use becomes the path's last one, so the end moves change no tool.
core::TPathRecord EndMoveStart(TPostProcessorContext& c);
// The rapid retract to the safe height (only the words that changed).
void WriteEndRetract(TPostProcessorContext& c, core::TPathRecord& endMove);
// The rapid move to the end position, when the settings give one (EndX or
// EndY at 0 or above).
void WriteEndPositionMove(TPostProcessorContext& c, core::TPathRecord& endMove);
// The same from the last written position at the safe height.
void WriteEndPositionMove(TPostProcessorContext& c);

// The text in plain ASCII: the DOS letters of the texts and the
// Windows-1252 letters above 127 transliterated ("ue" for "ü"), control
// characters dropped.
void AppendAsciiText(std::string& out, std::string_view text);
// Text that goes inside a comment: plain ASCII as above, "(" becomes "[",
// ")" becomes "]" (a nested parenthesis ends or breaks the comment for most
// controllers).
void AppendCommentText(TNcText& out, std::string_view text);
// Comment text for a comment between opener and closer: as above, and
// without that syntax's closer or opener inside.
void AppendCommentTextFor(TNcText& out, std::string_view text, std::string_view opener, std::string_view closer);
// opener + the text as comment text + closer, cut so that the closer stays.
TNcText CommentLine(std::string_view opener, std::string_view text, std::string_view closer);

// The product's title and the export line of the comment group, in the
// session's language.
std::string NcTitleText();
std::string NcExportText(const TPostProcessorContext& c);
// '"' + the controller's name without trailing blanks + '"' + two blanks.
std::string QuotedControllerName(const TPostProcessorContext& c);
// Label of text 222 and the rotary diameter in eight characters.
std::string RotaryDiameterText(const TPostProcessorContext& c);
// The tool of the tool list: number, tip width, corner radius (when above
// 0), cone angle, diameter, depth and name.
std::string NcToolListText(const core::TToolRecord& tool);

// opener + rotary text + closer as a text line, when the rotary axis is written.
void WriteRotaryDiameterLine(TPostProcessorContext& c, std::string_view opener, std::string_view closer);
// A comment line per tool of the tool table; as blocks or as text lines.
void WriteNcToolList(TPostProcessorContext& c, std::string_view opener, std::string_view closer, bool asBlocks);
// "G0 Z" safe; marks the safe height as written.
void WriteSafeHeight(TPostProcessorContext& c);
// The first XY move: xWord + x + yWord + y to the start position, or to the
// first contour start when none is set. The safe height comes first when no
// line has gone there yet.
void WriteFirstXyMove(TPostProcessorContext& c, std::string_view xWord, std::string_view yWord);
// Modes 1 and 2: "G0 Z" safe, then the first XY move with "G0 X", " Y";
// mode 0: the first XY move alone (still above the safe height).
void WriteSafeMove(TPostProcessorContext& c, int mode);
// Copies a user text file of the program folder into the program, a block
// per line (a leading blank dropped, empty lines left out). A missing file
// is passed over.
void IncludeTextFile(TPostProcessorContext& c, const std::string& name);

// The date and time of the export line; tests give a fixed one.
extern std::string (*NcDateTimeText)();

}  // namespace nc
