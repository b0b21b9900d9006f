#pragma once
// The export menu of a finished tool path: the three exports used last and,
// behind a fourth entry, the list of this product's export formats. A
// choice stores the command code, puts it first among the latest exports
// (settings block 21) and runs it through ImportExportDispatch; the menu
// stays until the user closes it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/choice_menu.hpp"
#include "ui/command_icons.hpp"

namespace exchange {

inline constexpr int kExportSettingsBlock = 21;
inline constexpr int kExportSettingsBytes = 560;
inline constexpr int kLatestExportsOffset = 291;  // three i16, most recent first
inline constexpr size_t kExportLabelLength = 19;

// An entry of the export list: characters 1-19 the label (padded with
// blanks), characters 20-23 the command code as decimal text.
using TExportList = std::vector<std::string>;

// The six export formats of this product, every label as shown.
TExportList ExportList();
// Characters 20-23 as a whole number; 0 when they are no number.
uint16_t ExportEntryCode(const std::string& entry);
// The entry's label from the text catalogue in the user's language, read
// as 20 characters (the export helper's entry 3193 text 1709, the automatic
// DIN/ISO output 3112 text 2880, the formats of the list texts 4800-4804);
// the code stays. A catalogue without the text keeps the stored label.
void SetExportEntryLabel(std::string& entry);
// Characters 1-19 of the first entry with the code; empty when none has it.
std::string FindExportEntryLabel(const TExportList& list, uint16_t code);
// The icon keyword of the command's first entry in the table; empty when none.
std::string FindCommandIconKeyword(const ui::TCommandIconArray& icons, uint16_t code);

// As stored; a list in which no code can run gets DIN/ISO (3107) in front.
std::array<uint16_t, 3> LatestExportCommands();
uint16_t LatestExportCommand();  // the first of them
// The code becomes the first (the menus remember only codes for which
// ExportCodeWorks); when it was among the three the ones before
// it move back, else the third is dropped. Block 21 is written back whole.
void RememberLatestExport(uint16_t code);

// The menu record as ExportMenu first shows it (position, picture, title
// and the four entries).
ui::TChoiceMenu ExportMenuRecord(const TExportList& list, const ui::TCommandIconArray& icons);
// The list's menu record as ExportFormatListMenu shows it.
ui::TChoiceMenu ExportFormatListRecord(const TExportList& list, const ui::TCommandIconArray& icons);

// The menu for the path file (the caller passes "VekAR1.TMP"). Leaves the
// display mode at 20 (a full redraw shows the tool path) and the command
// code at 0.
void ExportMenu(const std::string& pathFile);

}  // namespace exchange
