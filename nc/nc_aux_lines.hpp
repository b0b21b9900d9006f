#pragma once
// Auxiliary lines of the program headers that several dialects share: the
// first tool call, the user's four NC header lines, the Siemens program and
// workpiece path lines, upper-cased blocks.
#include <string>
#include <string_view>

#include "core/param_store.hpp"
#include "nc/nc_context.hpp"

namespace nc {

inline constexpr int kNcHeaderLinesBlock = 56;
inline constexpr int kNcHeaderLineCount = 4;

#pragma pack(push, 1)
// Settings block 56: the four NC header lines, one set for all controllers.
struct TNcHeaderLines {
  core::ShortString<50> Lines[kNcHeaderLineCount];
};
#pragma pack(pop)
static_assert(sizeof(TNcHeaderLines) == 204);

// The first tool becomes the tool in use; its call: tool word + middle +
// spindle word + end, as a block. The coolant is then pending.
void WriteFirstToolCall(TPostProcessorContext& c, std::string_view middle, std::string_view end);
// The dialog in which an interactive run lets the user edit the header
// lines before they are written (controller name, lines in and out); set
// at start-up. Null: the lines are written as stored.
extern void (*NcHeaderLinesDialog)(const std::string& controllerName, TNcHeaderLines& lines);
// The header lines of settings block 56, each that is not empty as a text
// line (no block number). An interactive run shows them in the dialog
// first and writes the lines it returns; an automatic run asks nothing.
void WriteNcHeaderLines(TPostProcessorContext& c);
// A Siemens workpiece name from a folder: its last component with only
// letters, digits and "_" kept; "NC" when nothing is left.
std::string SiemensWorkpieceName(const std::string& folder);
// "%_N_" + name + "_" + extension, then the workpiece path line with the
// identifier of the NC file's folder.
void WriteSiemensProgramHeader(TPostProcessorContext& c);
// The text upper-cased (umlauts included) as a block.
void WriteNcLineUpper(TPostProcessorContext& c, std::string_view text);

}  // namespace nc
