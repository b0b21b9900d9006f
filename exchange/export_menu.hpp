#pragma once
// The export menu of a finished tool path and the dispatcher that runs the
// export of a command code. So far they offer the NC output: the DIN/ISO
// program (3107; quick: for the controller chosen last) and the automatic
// DIN/ISO output (3112).
#include <cstdint>
#include <string>

namespace exchange {

inline constexpr uint16_t kCmdExportDinIso = 3107;
inline constexpr uint16_t kCmdExportDinIsoAutomatic = 3112;

// The menu for the path file; each choice sets core::CommandCode and runs
// ImportExportDispatch, until the user closes the menu.
void ExportMenu(const std::string& pathFile);
// The export of the code in core::CommandCode; ends with the pending path
// error's message.
void ImportExportDispatch(const std::string& pathFile, bool quick);

}  // namespace exchange
