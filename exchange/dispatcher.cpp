#include "exchange/dispatcher.hpp"

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/path_files.hpp"
#include "core/program_entry.hpp"
#include "core/work_area.hpp"
#include "core/work_backup.hpp"
#include "core/work_file_names.hpp"
#include "drawing/layers.hpp"
#include "drawing/lg1_objects.hpp"
#include "drawing/path_errors.hpp"
#include "drawing/selection.hpp"
#include "drawing/view_zoom.hpp"
#include "drawing/work_view.hpp"
#include "exchange/export_helper.hpp"
#include "exchange/format_entries.hpp"
#include "exchange/hand_over.hpp"
#include "ui/file_dialog.hpp"
#include "ui/info_lines.hpp"
#include "ui/options_dialog.hpp"
#include "ui/screen_loop.hpp"
#include "ui/view_transform.hpp"
#include "ui/work_report.hpp"

namespace exchange {

namespace {

using E = TFormatEntry;

constexpr int16_t kMsgExport = 193;
constexpr int16_t kMsgExportHelpers = 1709;
constexpr int16_t kInfoBackground = 261, kInfoText = 12;
constexpr uint8_t kFileMode = 1, kDrawingMode = 2;
constexpr uint8_t kZoomMenuAll = 255;
constexpr int kDocumentFolderBlock = 9;
constexpr uint8_t kV2rFileKind = 3, kSaveMode = 1;

struct TImportCommand {
  uint16_t code;
  uint16_t undoFlags;  // 1 the active layer, 4 all layers, 8 the text lines
  E reader;
  int16_t argument;
};

// The codes of the range that the table leaves out (3004, 3005, 3007,
// 3010-3013, 3015, 3020, 3025) run nothing at all.
constexpr TImportCommand kImports[] = {
    {3002, 1, E::ImportZeiGlyph, 0},       {3003, 1, E::ImportZeiProject, 0},  {3006, 1, E::ImportEps, 0},
    {3008, 4, E::ImportHpgl, 0},           {3009, 1, E::ImportDrillNcd, 0},    {3014, 12, E::OpenOrImportDocument, 1},
    {3016, 1, E::ImportAsciiPoints, 0},    {3017, 1, E::ImportMcr, 0},         {3018, 1, E::ImportWmfFile, 0},
    {3019, 1, E::ImportMastercamMenu, 0},  {3021, 4, E::ImportDig, 0},         {3022, 4, E::ImportSorCommand, 0},
    {3023, 1, E::ImportExcellon, 0},       {3024, 4, E::ImportZq3, 0},         {3026, 12, E::ImportDxf, 0},
    {3027, 4, E::ImportDinIsoFile, 0},     {3028, 1, E::ImportApt, 0},         {3029, 1, E::ImportLogFile, 0},
    {3030, 1, E::ImportPlotFile, 0},
};

// An export: its info-line label (none: no info line), its writer, the
// writer that runs instead with the quick flag, and the writer's argument.
struct TExportCommand {
  uint16_t code;
  const char* label;
  E writer;
  E quickWriter;     // Count: the same writer either way
  int16_t argument;  // kQuickFlagArgument: the quick flag itself
};
constexpr int16_t kQuickFlagArgument = -32768;

constexpr TExportCommand kExports[] = {
    {3101, " ZEI", E::ExportZeiFile, E::Count, 0},
    {3102, " EPS", E::ExportEps, E::Count, 0},
    {3103, " HP-GL", E::ExportHpgl, E::Count, 1},  // target 1: a file
    {3104, " DXF", E::ExportDxf, E::Count, 0},
    {3105, " ASCII", E::ExportAsciiPoints, E::Count, 0},
    {3106, " LG1", E::ExportLg1File, E::Count, 0},
    {3107, nullptr, E::ExportDinIsoMenu, E::ExportDinIsoLastController, 0},
    {3108, " isel-ADI", E::ExportIselAdi, E::Count, 0},
    {3109, nullptr, E::PlotterExportMenu, E::PlotterExportQuick, 0},
    {3110, " V2R", E::ExportV2rFile, E::Count, 0},
    {3111, " V2R", E::ExportV2rFile, E::Count, 0},
    {3112, " DIN/ISO auto", E::ExportDinIsoAutomatic, E::Count, 0},
    {3115, nullptr, E::LaserOutputMenu, E::LaserOutputDirect, 0},
    {3117, " DATRON", E::ExportDatronMcr, E::Count, 0},
    {3118, " Kuhlmann SOR", E::ExportSorProgram, E::Count, 0},
    {3119, " Roland Printer", E::RolandPrinterExport, E::Count, 0},
    {3122, " Baublys DIG", E::ExportDig, E::Count, 0},
    {3124, " Generic CADD MCR", E::ExportMcr, E::Count, 0},
    {3125, " Mastercam NCI", E::ExportNciFile, E::Count, 0},
    {3126, " Baublys Zq3", E::ExportZq3, E::Count, 2},  // mode 2
    {3127, " ZEI", E::ExportZeiByObject, E::Count, 0},
    {3128, " Baublys .3", E::ExportBaublys3, E::Count, 0},
    {3129, " Nill & Ritz LOG", E::ExportLogFile, E::Count, 0},
    {3130, " LANG LDP", E::ExportLdpMenu, E::Count, 0},
    {3131, " Quorvel SLD", E::ExportSldDocument, E::Count, 1},
    {3132, " Quorvel SLD", E::ExportSldDocument, E::Count, 2},
    {3133, " Bitmap BMP/GIF/JPG", E::ExportBitmap, E::Count, 0},
    {3134, " via printer", E::PrintFileFullScale, E::Count, kQuickFlagArgument},
    {3200, nullptr, E::MachineOutputScreen, E::Count, -1},  // the machine type of the settings
};

const TImportCommand* ImportOf(uint16_t code) {
  for (const TImportCommand& c : kImports)
    if (c.code == code) return &c;
  return nullptr;
}

const TExportCommand* ExportOf(uint16_t code) {
  for (const TExportCommand& c : kExports)
    if (c.code == code) return &c;
  return nullptr;
}

// The view commands: on the active layer's file the whole drawing in
// display mode 2, then mark-search mode; on any other file that file in
// display mode 1. False for a code that is no view command.
bool RunViewCommand(uint16_t code, const std::string& file) {
  const bool wholeDrawing = file == drawing::CurrentLayerFileName();
  switch (code) {
    case 1092: ui::OptionsDialog(); return true;
    case 7926:
      drawing::SwitchLayer(false);
      ui::EnterMarkSearchMode();
      ui::ReleaseStartPointButton();
      return true;
    case 1102:
      if (wholeDrawing) drawing::RedrawDrawing(kDrawingMode);
      else drawing::RedrawCurrentView(file, kFileMode);
      break;
    case 1105:
      if (wholeDrawing) {
        ui::ViewIsSet = 1;
        drawing::RedrawDrawingOnBox(core::WorkAreaBox, kDrawingMode);
      } else {
        drawing::RedrawView(file, core::WorkAreaBox, kFileMode);
      }
      break;
    case 1106:
      if (wholeDrawing) {
        ui::ViewIsSet = 1;
        drawing::ZoomOutDrawing(kDrawingMode);
      } else {
        drawing::ZoomOutThreeTimes(file, kFileMode);
      }
      break;
    case 1107:
      if (wholeDrawing) {
        ui::ViewIsSet = 1;
        drawing::ZoomToWindowDrawing(kDrawingMode);
      } else {
        drawing::ZoomToWindow(file, kFileMode);
      }
      break;
    case 1111:
      if (wholeDrawing) drawing::ZoomToExtentsDrawing(kDrawingMode);
      else drawing::ZoomToExtents(file, kFileMode);
      break;
    case 1114:
      if (wholeDrawing) drawing::ZoomMenu(std::string(), kDrawingMode, kZoomMenuAll);
      else drawing::ZoomMenu(file, kFileMode, kZoomMenuAll);
      break;
    default: return false;
  }
  if (wholeDrawing) ui::EnterMarkSearchMode();
  return true;
}

// A reader not built yet changes nothing: no merge, no undo point.
void RunImport(const TImportCommand& c, const std::string& file) {
  if (!FormatEntryBuilt(c.reader)) {
    ShowFormatMissing(FormatEntryName(c.reader));
    return;
  }
  drawing::MergeSelectionIntoLayer();
  core::SaveUndoState(c.undoFlags);
  RunFormatEntry(c.reader, file, c.argument);
}

void RunExport(uint16_t code, const std::string& file, bool quick) {
  ui::ClearInfoArea();
  code = core::CommandCode;
  const std::string info = ExportInfoText(code);
  if (!info.empty()) ui::WriteInfoLine(1, info, kInfoBackground, kInfoText);
  switch (code) {
    case kCmdHandOver: MachineSoftwareHandOver(file); return;
    case kCmdHandOverSettings: HandOverSettingsMenu(); return;
    case kCmdExportHelper: ExportHelper(file); return;
    default: break;
  }
  const TExportCommand* c = ExportOf(code);
  if (c == nullptr) return;  // 3123 and the free codes of the range: nothing
  const E writer = quick && c->quickWriter != E::Count ? c->quickWriter : c->writer;
  RunFormatEntry(writer, file, c->argument == kQuickFlagArgument ? int16_t(quick ? 1 : 0) : c->argument);
}

}  // namespace

std::string ExportInfoText(uint16_t code) {
  if (code == kCmdExportHelper) return core::LanguageText(kMsgExportHelpers, -20);
  const TExportCommand* c = ExportOf(code);
  return c == nullptr || c->label == nullptr ? std::string() : core::LanguageText(kMsgExport, -8) + c->label;
}

bool ExportCodeWorks(uint16_t code) {
  if (code == kCmdHandOver || code == kCmdExportHelper) return true;
  const TExportCommand* c = ExportOf(code);
  return c != nullptr && FormatEntryBuilt(c->writer);
}

bool ImportCodeWorks(uint16_t code) {
  const TImportCommand* c = ImportOf(code);
  return c != nullptr && FormatEntryBuilt(c->reader);
}

// The path file is passed on whole: a cut name would be another file.
void ImportExportDispatch(const std::string& pathFile, bool quick) {
  const uint16_t code = core::CommandCode;
  if (!RunViewCommand(code, pathFile)) {
    if (const TImportCommand* c = ImportOf(code)) RunImport(*c, pathFile);
    else if (code >= kFirstExportCode && code <= kLastExportCode) RunExport(code, pathFile, quick);
  }
  drawing::ShowPathError();
}

constexpr const char* kV2rScratchName = core::kV2rExportWorkFile;
constexpr int32_t kShortWriteCode = 1011;

void ExportV2rFile(const std::string& pathFile) {
  core::PathString<255> folder{};
  core::ReadParamBlock(kDocumentFolderBlock, &folder, int(sizeof folder));
  std::string target;
  ui::RunFileDialog(ui::UserFilesStartFolder(folder.Get()), std::string(), kV2rFileKind, kSaveMode, target);
  if (target.empty()) return;
  // A folder too deep for the field is not kept (with a warning); the file
  // is written all the same.
  if (core::SetPathField(folder, core::PathComponent(target, 'D'), "TRUV.PAR, Block 9: Folder"))
    core::WriteParamBlock(kDocumentFolderBlock, &folder, int(sizeof folder));
  // Pens matter only to a plain 2D path; Z moves and tools keep theirs.
  // They go from a scratch copy: the path itself keeps its layers.
  std::string source = pathFile;
  const std::string scratch = drawing::WorkFilePath(kV2rScratchName);
  if (core::VectorFileContentFlags(pathFile) == 0) {
    if (!core::CopyWholeFile(pathFile, scratch)) return;
    drawing::StripPenRecordsForLg1(scratch);
    source = scratch;
  }
  if (core::CopyVectorFile(source, target, core::kCopyCreate, drawing::CurrentLayerColor())) {
    ui::NoteFileWritten(target);
  } else if (core::IoErrorCode == kShortWriteCode) {
    core::IoErrorCode = 0;  // the copy has shown its short write (text 8): one message is enough
  }
  if (source == scratch) core::DeleteFileIfPresent(scratch);
}

}  // namespace exchange
