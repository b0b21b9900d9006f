#pragma once
// The one entry through which file commands reach the exchange formats: a
// caller stores the command in core::CommandCode and passes the path file
// the command works on and the quick flag. View commands redraw that file
// (or the whole drawing when it is the active layer's file); an import
// first merges the selection into the active layer and takes an undo point;
// an export first clears the info area and names its format in info line 1.
// Whatever ran, the pending path-module error is reported last.
#include <cstdint>
#include <string>

namespace exchange {

inline constexpr uint16_t kCmdExportDinIso = 3107;
inline constexpr uint16_t kCmdPlotterExport = 3109;
inline constexpr uint16_t kCmdExportDinIsoAutomatic = 3112;
inline constexpr uint16_t kCmdHandOver = 3113;
inline constexpr uint16_t kCmdHandOverSettings = 3116;  // needs no tool path
inline constexpr uint16_t kCmdExportHelper = 3193;
inline constexpr uint16_t kCmdMachineScreen = 3200;
inline constexpr uint16_t kFirstExportCode = 3100, kLastExportCode = 3249;

// quick: the writers that keep their last choice run with it, without
// their choice dialog.
void ImportExportDispatch(const std::string& pathFile, bool quick);
// The export info line of a code: text 193 (8 characters, trailing blanks
// removed) followed by the format's label; text 1709 for the export helper;
// empty for a code without a label.
std::string ExportInfoText(uint16_t code);
// True when the export of the code can run: its writer is there (the
// hand-over and the export helper always are).
bool ExportCodeWorks(uint16_t code);
// True when the code is an import of the table whose reader is there.
bool ImportCodeWorks(uint16_t code);
// The path file as a 2D path file (".V2R", 9-byte records), into a file the
// user names; the folder is kept in settings block 9.
void ExportV2rFile(const std::string& pathFile);

}  // namespace exchange
