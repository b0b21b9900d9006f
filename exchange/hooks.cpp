// The file dialog's previews and the commands reach the format readers and
// writers through the tables filled here.
#include "exchange/hooks.hpp"

#include "drawing/element_listing.hpp"
#include "drawing/lg1_objects.hpp"
#include "drawing/path_tools.hpp"
#include "drawing/sld_documents.hpp"
#include "drawing/tool_report.hpp"
#include "exchange/bitmap_export.hpp"
#include "exchange/dispatcher.hpp"
#include "exchange/dxf_export.hpp"
#include "exchange/dxf_import.hpp"
#include "exchange/export_menu.hpp"
#include "exchange/format_entries.hpp"
#include "exchange/gcode_import.hpp"
#include "exchange/apt_import.hpp"
#include "exchange/drill_import.hpp"
#include "exchange/wmf_import.hpp"
#include "exchange/hpgl_import.hpp"
#include "exchange/mcr_files.hpp"
#include "exchange/plot_file_import.hpp"
#include "exchange/printing.hpp"
#include "exchange/sor_program.hpp"
#include "exchange/zei_exchange.hpp"
#include "nc/nc_run.hpp"
#include "photo/export_hooks.hpp"
#include "photo/projection_view.hpp"
#include "photo/volume_view.hpp"

namespace exchange {

void InstallFormatEntries() {
  using E = TFormatEntry;
  RegisterFormatEntry(E::ExportDinIsoMenu, [](const std::string& file, int16_t) { nc::ExportDinIsoMenu(file); });
  RegisterFormatEntry(E::ExportDinIsoLastController,
                      [](const std::string& file, int16_t) { nc::ExportDinIsoLastController(file); });
  RegisterFormatEntry(E::ExportDinIsoAutomatic,
                      [](const std::string& file, int16_t) { nc::ExportDinIsoAutomatic(file); });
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
  RegisterFormatEntry(E::ProjectionView3D,
                      [](const std::string&, int16_t flags) { photo::ProjectionView3D(uint8_t(flags)); });
}

void InstallHooks() {
  InstallPreviewHooks();
  InstallFormatEntries();
  photo::ExportHooks.ExportMenu = ExportMenu;
  photo::ExportHooks.ImportExportDispatch = ImportExportDispatch;
}

}  // namespace exchange
