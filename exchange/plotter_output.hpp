#pragma once
// The plotter output: a tool path in one of the plotter dialects
// (plotter_dialects) to a file, straight to the serial port, or as the
// spool file "PlthDat.prn" into the queue of an engraver installed as a
// printer. Command 3109 reaches it through its menu (or the quick flag:
// the dialect used last), command 3119 drives a Roland engraver through its
// printer queue, and the hand-over writes dialect -1 into its data file.
#include <cstdint>
#include <string>

#include "core/work_file_names.hpp"
#include "ui/choice_menu.hpp"

namespace exchange {

inline constexpr const char* kPlotSpoolName = "PlthDat.prn";
inline constexpr const char* kPlotIncludeStart = "ErgaenzStart.plt";
inline constexpr const char* kPlotIncludeEnd = "ErgaenzEnde.plt";
// The scratch copies the output works on, so the user's path stays as it is.
inline constexpr const char* kPlotScratchName = core::kPlotPathWorkFile;
inline constexpr const char* kPlotArcFitName = core::kPathWorkFile2;

// The driver. outputFile: used as it is when given; empty: the target of
// the port settings decides (the file dialog, or the spool file). True when
// the output ran to its end and a file or spool file was written whole;
// a cancelled dialog, Esc, a serial or write error give false, and a
// cancelled file output keeps the old file.
bool OutputPlotterDialect(const std::string& pathFile, const std::string& outputFile, int16_t dialect);
// The same, always into the named file whatever target is stored (the
// hand-over's route).
bool OutputPlotterDialectToFile(const std::string& pathFile, const std::string& outputFile, int16_t dialect);

void PlotterExportMenu(const std::string& pathFile);
void PlotterExportQuick(const std::string& pathFile);
void RolandPrinterExport(const std::string& pathFile);
// The two menus as they are shown (for the layout of their entries).
ui::TChoiceMenu PlotterExportMenuRecord();
ui::TChoiceMenu RolandPrinterMenuRecord();
// The port check, then the output of the menu's path file.
void RunPlotterDialect(const std::string& pathFile, int16_t dialect);

// Warns (texts 3641, 3642) and opens the plotter form when separator or
// unit do not suit the dialect, and the serial form when, with a target
// other than the file, the line settings do not. True when all suited.
bool CheckPlotterPortSettings(int16_t dialect);
// The dialect used last (-999: none).
int16_t LastPlotDialect();

// The option forms: true unless cancelled.
bool PortatecOptionsDialog();
bool MultiCamOptionsDialog();
bool ZuendMLineOptionsDialog();
bool Zuend2DOptionsDialog();
bool VhfOptionsDialog();
void RolandExportParameters();

}  // namespace exchange
