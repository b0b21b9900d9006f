#pragma once
// The tools a path file carries: before the paths of each tool stand eight
// records of kinds 150-157 holding its tool record (coded by
// core::ToolToPathRecords, read by core::DecodeToolAttribute). Here the
// tools of a whole file are read, and a tool is written back in place.
#include <cstdint>
#include <string>
#include <vector>

#include "core/checked_files.hpp"
#include "core/tool_record.hpp"
#include "ui/choice_menu.hpp"

namespace drawing {

// The eight records at recordIndex of an open 13-byte record file read,
// their fields replaced from the tool, and written back; the kind bytes and
// the x and y of the 155 record stay as they were in the file. False when
// eight records could not be read or written (reported by the file
// operations; nothing is written after a short read).
bool WriteToolAttributes(core::TFile& file, int32_t recordIndex, const core::TToolRecord& tool);
// The same on the file of a record-file channel (1-8).
bool WriteToolAttributesOnChannel(int16_t channel, int32_t recordIndex, const core::TToolRecord& tool);

// Every tool of the file open on the channel (kind 1), in file order:
// tools[n] starts as the factory tool of layer n's colour and takes the
// records 150-157 met after the (n-1)th kind-157 record; positions[n] is the
// index of its kind-150 record (0 = the first record of the file). A tool
// counts once its 157 record was read; the lists hold exactly the counted
// tools. Returns their number.
int32_t ReadToolsFromVectorFile(std::vector<core::TToolRecord>& tools, std::vector<int32_t>& positions,
                                int16_t channel);

// ---- Editing and reordering the tools of a path file ---------------------------

// The tool dialog on a caller's table (caption, table, index the dialog
// starts on and ends on, mode, last index shown): true when closed with OK.
// The dialog fills it at start-up; while it is empty, editing says the
// dialog is missing and changes nothing.
using TChooseToolFn = bool (*)(const std::string& caption, core::TToolTable& table, int16_t& index, uint8_t mode,
                               int16_t lastIndex);
extern TChooseToolFn ChooseToolSlot;

// The tools of the path file in the tool dialog, each written back into its
// own records on OK. A file of more than 200 tools shows its first 200 and
// says so; one without tools shows error text 42.
void EditToolsInVectorFile(const std::string& fileName);

// Sort keys of the choice menu: 1 tool number ascending, 2 descending, 3
// name, 4-13 SnR, FrS, FrK, FWi, Off, FEt, VXY, EVZ, Spd, StZ, 14 the blocks
// reversed.
inline constexpr int16_t kSortKeyReverse = 14;
// The key menu's record, 48 pixels above the mouse, with its three notes.
ui::TChoiceNoteLines ToolSortKeyNotes();
ui::TChoiceMenu ToolSortKeyMenu(const ui::TChoiceNoteLines& notes);
// The key from the choice menu at the mouse; 0 or less: cancelled.
int16_t AskToolSortKey();
// One warning for each tool number shared by tools with a different FrS,
// FWi or FrK; a number is not warned about twice in a row, 0 never.
void WarnDuplicateToolNumbers(const std::vector<core::TToolRecord>& tools);
// The order the blocks are written in: key 14 the file order reversed;
// otherwise ascending by the key (descending for 2, names byte by byte),
// equal values the later tool first.
std::vector<size_t> ToolSortOrder(const std::vector<core::TToolRecord>& tools, int16_t key);
// Rewrites the file with its tool blocks in the key's order. A block runs
// from four records before its kind-150 record (the object header) up to
// the next block; a start before the file or inside the tool records of the
// block before is moved up to where it may begin. Records before the first
// block stay first, and a partial last record stays last. The file is
// replaced only by a complete new copy: on any error it keeps every byte
// and the error is shown. Fewer than two tools: a warning (2625, 2626) and
// the file untouched. True when the file was rewritten.
bool SortToolBlocks(const std::string& fileName, int16_t key);
// AskToolSortKey, then SortToolBlocks.
void SortToolsInVectorFile(const std::string& fileName);

void ResetPathToolsState();  // the dialog slot emptied

}  // namespace drawing
