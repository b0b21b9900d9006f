#pragma once
// The readers and writers of the exchange formats, the dispatcher's and
// the export helper's way to them. Each sits in one slot of a table that
// its module fills at start-up (from exchange's install function); the
// dispatcher and the export helper know the slots, never the modules. A
// slot still empty belongs to a format not built yet: running it shows one
// message that names the format and does nothing else.
#include <cstdint>
#include <string>

namespace exchange {

enum class TFormatEntry : uint8_t {
  // Readers: each reads a file it asks for into the drawing.
  ImportZeiGlyph, ImportZeiProject, ImportEps, ImportHpgl, ImportDrillNcd, OpenOrImportDocument,
  ImportAsciiPoints, ImportMcr, ImportWmfFile, ImportMastercamMenu, ImportDig, ImportSorCommand,
  ImportExcellon, ImportZq3, ImportDxf, ImportDinIsoFile, ImportApt, ImportLogFile, ImportPlotFile,
  // Writers of the path file.
  ExportZeiFile, ExportEps, ExportHpgl, ExportDxf, ExportAsciiPoints, ExportLg1File, ExportDinIsoLastController,
  ExportDinIsoMenu, ExportIselAdi, PlotterExportQuick, PlotterExportMenu, ExportV2rFile, ExportDinIsoAutomatic,
  LaserOutputDirect, LaserOutputMenu, ExportDatronMcr, ExportSorProgram, RolandPrinterExport, ExportDig,
  ExportMcr, ExportNciFile, ExportZq3, ExportZeiByObject, ExportBaublys3, ExportLogFile, ExportLdpMenu,
  ExportSldDocument, ExportBitmap, PrintFileFullScale, MachineOutputScreen,
  // The export helper's tools for a tool path.
  EditToolsInVectorFile, WriteToolReport, SortToolsInVectorFile, StartPositionNavigator, KeepSingleToolObject,
  PrintDrawing, ShowElementListing, ProjectionView3D, MaterialRemovalPreview, SaveViewAsBmpMenu,
  Count
};
inline constexpr size_t kFormatEntryCount = size_t(TFormatEntry::Count);

// An entry gets the path file it works on (a reader: the file it reads
// into) and the one argument its command passes: a mode, a target, the
// quick flag (1: the last choices, no choice dialog), the view's flags.
using TFormatEntryFn = void (*)(const std::string& pathFile, int16_t argument);

// The plot output of a path file in a plotter dialect into a file; true
// when the file was written whole.
using TPlotterDialectOutputFn = bool (*)(const std::string& pathFile, const std::string& target, int16_t dialect);

void RegisterFormatEntry(TFormatEntry entry, TFormatEntryFn fn);
extern TPlotterDialectOutputFn PlotterDialectOutput;  // null until the plotter output is built

bool FormatEntryBuilt(TFormatEntry entry);
// The name of the format in the missing-format message (empty for the
// export helper's tools, which their menu lines name).
std::string FormatEntryName(TFormatEntry entry);
// Runs the entry; an empty slot shows the missing-format message.
void RunFormatEntry(TFormatEntry entry, const std::string& pathFile, int16_t argument);
// The warning that the named format is not built yet.
void ShowFormatMissing(const std::string& name);

// Every slot empty (tests fill the table with recorders).
void ResetFormatEntries();

}  // namespace exchange
