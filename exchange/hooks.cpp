// The file dialog's previews and the commands reach the format readers and
// writers through the tables filled here.
#include "exchange/hooks.hpp"

#include "drawing/element_listing.hpp"
#include "drawing/lg1_objects.hpp"
#include "drawing/path_tools.hpp"
#include "drawing/sld_documents.hpp"
#include "drawing/tool_report.hpp"
#include "exchange/apt_import.hpp"
#include "exchange/ascii_points.hpp"
#include "exchange/baublys_files.hpp"
#include "exchange/bitmap_export.hpp"
#include "exchange/datron_mcr.hpp"
#include "exchange/dispatcher.hpp"
#include "exchange/drill_import.hpp"
#include "exchange/dxf_export.hpp"
#include "exchange/dxf_import.hpp"
#include "exchange/eps_export.hpp"
#include "exchange/eps_import.hpp"
#include "exchange/export_menu.hpp"
#include "exchange/format_entries.hpp"
#include "exchange/gcode_import.hpp"
#include "exchange/hpgl_export.hpp"
#include "exchange/hpgl_import.hpp"
#include "exchange/isel_adi_export.hpp"
#include "exchange/laser_output.hpp"
#include "exchange/ldp_export.hpp"
#include "exchange/log_files.hpp"
#include "exchange/mcr_files.hpp"
#include "exchange/nci_files.hpp"
#include "exchange/path_navigator.hpp"
#include "exchange/plot_file_import.hpp"
#include "exchange/plotter_output.hpp"
#include "exchange/point_lists.hpp"
#include "exchange/printing.hpp"
#include "exchange/sor_exchange.hpp"
#include "exchange/sor_program.hpp"
#include "exchange/wmf_import.hpp"
#include "exchange/zei_exchange.hpp"
#include "machine/machine_screen.hpp"
#include "nc/nc_run.hpp"
#include "photo/export_hooks.hpp"
#include "photo/projection_view.hpp"
#include "photo/volume_view.hpp"
#include "relief/relief_bmp.hpp"
#include "ui/text_editor.hpp"

namespace exchange {

void InstallFormatEntries() {
  using E = TFormatEntry;
  RegisterFormatEntry(E::ExportDinIsoMenu, [](const std::string& file, int16_t) { nc::ExportDinIsoMenu(file); });
  RegisterFormatEntry(E::ExportDinIsoLastController,
                      [](const std::string& file, int16_t) { nc::ExportDinIsoLastController(file); });
  RegisterFormatEntry(E::ExportDinIsoAutomatic,
                      [](const std::string& file, int16_t) { nc::ExportDinIsoAutomaticCommand(file); });
  RegisterFormatEntry(E::ImportDinIsoFile, [](const std::string& file, int16_t) { ImportDinIsoFile(file); });
  RegisterFormatEntry(E::ImportApt, [](const std::string& file, int16_t) { ImportApt(file); });
  RegisterFormatEntry(E::ImportDrillNcd, [](const std::string& file, int16_t) { ImportDrillNcd(file); });
  RegisterFormatEntry(E::ImportExcellon, [](const std::string& file, int16_t) { ImportExcellon(file); });
  RegisterFormatEntry(E::ImportWmfFile, [](const std::string& file, int16_t) { ImportWmfFile(file); });
  RegisterFormatEntry(E::ImportHpgl, [](const std::string& file, int16_t) { ImportHpgl(file); });
  RegisterFormatEntry(E::ImportPlotFile, [](const std::string& file, int16_t) { ImportPlotFile(file); });
  RegisterFormatEntry(E::ImportMcr, [](const std::string& file, int16_t) { ImportMcr(file); });
  RegisterFormatEntry(E::ExportMcr, [](const std::string& file, int16_t) { ExportMcr(file); });
  RegisterFormatEntry(E::ImportDxf, [](const std::string&, int16_t) { ImportDxf(); });
  RegisterFormatEntry(E::ExportDxf, [](const std::string& file, int16_t) { ExportDxf(file); });
  RegisterFormatEntry(E::ImportZeiGlyph, [](const std::string& file, int16_t) { ImportZeiGlyph(file); });
  RegisterFormatEntry(E::ExportLg1File, [](const std::string& file, int16_t) { drawing::ExportLg1File(file); });
  RegisterFormatEntry(E::OpenOrImportDocument,
                      [](const std::string&, int16_t mode) { drawing::OpenOrImportDocument(uint16_t(mode)); });
  RegisterFormatEntry(E::ExportSldDocument,
                      [](const std::string& file, int16_t mode) { drawing::ExportSldDocument(file, mode); });
  RegisterFormatEntry(E::ExportV2rFile, [](const std::string& file, int16_t) { ExportV2rFile(file); });
  RegisterFormatEntry(E::MaterialRemovalPreview,
                      [](const std::string& file, int16_t) { photo::MaterialRemovalPreview(file); });
  RegisterFormatEntry(E::EditToolsInVectorFile,
                      [](const std::string& file, int16_t) { drawing::EditToolsInVectorFile(file); });
  RegisterFormatEntry(E::SortToolsInVectorFile,
                      [](const std::string& file, int16_t) { drawing::SortToolsInVectorFile(file); });
  RegisterFormatEntry(E::ShowElementListing,
                      [](const std::string& file, int16_t) { drawing::ShowElementListing(file); });
  RegisterFormatEntry(E::WriteToolReport, [](const std::string& file, int16_t) { drawing::WriteToolReport(file); });
  // The view always shows the tool path "VekAR1.TMP"; the argument carries its flags.
  RegisterFormatEntry(E::ExportBitmap, [](const std::string& file, int16_t) { ExportBitmap(file); });
  RegisterFormatEntry(E::PrintFileFullScale,
                      [](const std::string& file, int16_t quick) { PrintFileFullScale(file, quick != 0); });
  RegisterFormatEntry(E::PrintDrawing, [](const std::string& file, int16_t) { PrintDrawing(file); });
  RegisterFormatEntry(E::ExportHpgl, [](const std::string& file, int16_t target) { ExportHpgl(file, target); });
  RegisterFormatEntry(E::ExportIselAdi, [](const std::string& file, int16_t) { ExportIselAdi(file); });
  RegisterFormatEntry(E::LaserOutputMenu, [](const std::string& file, int16_t) { LaserOutputMenu(file); });
  RegisterFormatEntry(E::LaserOutputDirect, [](const std::string& file, int16_t) { LaserOutputDirect(file); });
  RegisterFormatEntry(E::PlotterExportMenu, [](const std::string& file, int16_t) { PlotterExportMenu(file); });
  RegisterFormatEntry(E::PlotterExportQuick, [](const std::string& file, int16_t) { PlotterExportQuick(file); });
  RegisterFormatEntry(E::RolandPrinterExport, [](const std::string& file, int16_t) { RolandPrinterExport(file); });
  PlotterDialectOutput = OutputPlotterDialectToFile;
  RegisterFormatEntry(E::ProjectionView3D,
                      [](const std::string&, int16_t flags) { photo::ProjectionView3D(uint8_t(flags)); });
  RegisterFormatEntry(E::ImportSorCommand, [](const std::string&, int16_t) { ImportSorCommand(); });
  RegisterFormatEntry(E::ExportSorProgram, [](const std::string& file, int16_t) { ExportSorProgram(file); });
  RegisterFormatEntry(E::ExportDatronMcr, [](const std::string& file, int16_t) { ExportDatronMcr(file); });
  RegisterFormatEntry(E::ExportZq3, [](const std::string& file, int16_t) { ExportZq3(file); });
  RegisterFormatEntry(E::ImportZq3, [](const std::string& file, int16_t) { ImportZq3(file); });
  RegisterFormatEntry(E::ExportDig, [](const std::string& file, int16_t) { ExportDig(file); });
  RegisterFormatEntry(E::ImportDig, [](const std::string& file, int16_t) { ImportDig(file); });
  RegisterFormatEntry(E::ExportZeiFile, [](const std::string& file, int16_t) { ExportZeiFile(file); });
  RegisterFormatEntry(E::ExportZeiByObject, [](const std::string& file, int16_t) { ExportZeiByObject(file); });
  RegisterFormatEntry(E::ImportZeiProject, [](const std::string& file, int16_t) { ImportZeiProject(file); });
  RegisterFormatEntry(E::ExportBaublys3, [](const std::string& file, int16_t) { ExportBaublys3(file); });
  RegisterFormatEntry(E::ExportEps, [](const std::string& file, int16_t) { ExportEps(file); });
  RegisterFormatEntry(E::ImportEps, [](const std::string& file, int16_t) { ImportEps(file); });
  RegisterFormatEntry(E::ExportAsciiPoints, [](const std::string& file, int16_t) { ExportAsciiPoints(file); });
  RegisterFormatEntry(E::ImportAsciiPoints, [](const std::string& file, int16_t) { ImportAsciiPoints(file); });
  RegisterFormatEntry(E::StartPositionNavigator,
                      [](const std::string& file, int16_t) { StartPositionNavigator(file); });
  RegisterFormatEntry(E::KeepSingleToolObject, [](const std::string& file, int16_t) { KeepSingleToolObject(file); });
  RegisterFormatEntry(E::ImportMastercamMenu, [](const std::string& file, int16_t) { ImportMastercamMenu(file); });
  RegisterFormatEntry(E::ExportNciFile, [](const std::string& file, int16_t) { ExportNciFile(file); });
  RegisterFormatEntry(E::ImportLogFile, [](const std::string& file, int16_t) { ImportLogFile(file); });
  RegisterFormatEntry(E::ExportLogFile, [](const std::string& file, int16_t) { ExportLogFile(file); });
  RegisterFormatEntry(E::ExportLdpMenu, [](const std::string& file, int16_t) { ExportLdpMenu(file); });
  RegisterFormatEntry(E::SaveViewAsBmpMenu, [](const std::string&, int16_t) { relief::SaveViewAsBmpMenu(); });
  RegisterFormatEntry(E::MachineOutputScreen,
                      [](const std::string& file, int16_t type) { machine::MachineOutputScreen(file, type); });
}

void InstallHooks() {
  InstallPreviewHooks();
  InstallFormatEntries();
  ui::TextEditorPrinting = {PrinterSetupDialog, PrintTextPages};
  photo::ExportHooks.ExportMenu = ExportMenu;
  photo::ExportHooks.ImportExportDispatch = ImportExportDispatch;
}

}  // namespace exchange
