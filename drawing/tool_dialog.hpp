#pragma once
// The tool table dialog: the list of the tools with their main values, the
// fields of the current tool, its cross-section, the picker of the 20 tool
// templates, a field menu that copies single values between tools and, when
// the dialog edits the program's own table, the library buttons. It edits
// the layers' tools (commands 944/945), the tools the input forms pick
// (through ui::ToolPickerHook) and the tools of path files.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/tool_record.hpp"
#include "ui/choice_menu.hpp"

namespace drawing {

inline constexpr int16_t kToolDialogFirstField = 9;
inline constexpr int16_t kToolDialogDepthField = 14;  // FEt: the start field with bit 7 of the mode
inline constexpr uint8_t kToolDialogStartAtDepth = 0x80;
inline constexpr int kToolTemplateCount = 20;

// Where the dialog stands: the current tool, the first one in the list and
// the field being edited.
struct TToolDialogPlace {
  int16_t index = 0, firstShown = 0, lastIndex = 199;
  int16_t field = kToolDialogFirstField;
};

// The layout of a dialog mode (bits 0-6; any value above 3 is layout 0).
uint8_t ToolDialogLayout(uint8_t mode);
int16_t ToolDialogLastField(uint8_t mode);
int16_t ToolDialogLines(uint8_t mode);

// Moving between tools; false when the move was refused (the caller beeps).
bool PreviousTool(TToolDialogPlace& p);
bool NextTool(TToolDialogPlace& p);
bool PageUpTools(TToolDialogPlace& p);
bool PageDownTools(TToolDialogPlace& p);

// One field of source into target (0 the whole record, the target keeping
// its colour number; 9 the name; 10-20 SnR, FrS, FWi, FrK, FEt, Off, VXY,
// EVZ, Spd, StZ, tool number; 21 STi; 22 BrZ in layout 2, the chip entry
// angle in layout 3; 23 Sof in layout 2).
void CopyToolField(const core::TToolRecord& source, core::TToolRecord& target, int16_t field, uint8_t layout);

// The copy buffer of the field menu: one tool and the field it was copied for.
struct TToolClipboard {
  core::TToolRecord tool{};  // version byte 0: empty
  int16_t field = 0;
};
extern TToolClipboard ToolClipboard;

// The field menu's copies: into every tool 0..last index but the current
// one, or into the listed ones (entries of list set to 1).
void CopyFieldIntoAllTools(std::span<core::TToolRecord> table, const TToolDialogPlace& p, int16_t field,
                           uint8_t layout);
void CopyFieldIntoListedTools(std::span<core::TToolRecord> table, const TToolDialogPlace& p, int16_t field,
                              uint8_t layout, const std::array<uint8_t, 200>& list);
// The warning of a tool list that could not be read.
void ShowWrongToolListWarning();

// The field menu for a field (0 the whole tool) of the tool at index,
// opened at the pointer (x, y).
void BuildToolFieldMenu(ui::TChoiceMenu& menu, int16_t field, int16_t index, uint8_t layout, int16_t x, int16_t y);

// A line of the tool list: index, room for the colour box, name, the main
// values, the spindle speed in thousands and the tool number.
std::string ToolListLineText(const core::TToolRecord& tool, int16_t index);

// The caption bar's warning case: a cylindrical cutter set deeper than
// twice its tip radius.
bool ToolTooDeepForItsTip(const core::TToolRecord& tool);

// The 20 templates, rows of five: end mills, V cutters of 20/25 and 30
// degrees, ball and corner cutters.
const std::array<core::TToolRecord, kToolTemplateCount>& ToolTemplates();
// The template picker at (left, top): true when a template was copied into
// the tool (its colour number kept).
bool PickToolTemplate(int16_t left, int16_t top, core::TToolRecord& tool);

// Runs the dialog on table[0..lastIndex] (a last index beyond the table is
// taken as its end). The table is edited in place; cancelling restores only
// the index. True when it was closed with OK.
bool RunToolTableDialog(const std::string& caption, std::span<core::TToolRecord> table, int16_t& index,
                        int16_t fileButtons, uint8_t mode, int16_t lastIndex);
// The dialog without library buttons on the caller's table.
bool ChooseTool(const std::string& caption, std::span<core::TToolRecord> table, int16_t& index, uint8_t mode,
                int16_t lastIndex);
// The program's tool table (block 15), written back only on OK.
bool EditToolLibrary(int16_t& index, int16_t lastIndex, uint8_t mode);
// Commands 944/945: the table at the tool of the given index.
void EditToolLibraryAt(int16_t index, int16_t mode);
// ui::ToolPickerHook: the table opened at the form's tool; the tool the
// dialog ends on comes back.
int16_t EditToolFromFormHook(int16_t tool, int16_t mode);

void ResetToolDialogState();

}  // namespace drawing
