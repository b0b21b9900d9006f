#include "photo/command_loop.hpp"

#include "core/app_shell.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/main_window.hpp"
#include "core/param_defaults.hpp"
#include "core/param_store.hpp"
#include "core/program_entry.hpp"
#include "core/system_helpers.hpp"
#include "core/work_area.hpp"
#include "core/work_backup.hpp"
#include "drawing/engraving_fonts.hpp"
#include "drawing/layers.hpp"
#include "drawing/path_errors.hpp"
#include "ui/info_box.hpp"
#include "photo/export_hooks.hpp"
#include "drawing/selection.hpp"
#include "drawing/work_files.hpp"
#include "relief/picture_import.hpp"
#include "relief/relief_filter_menu.hpp"
#include "ui/info_lines.hpp"
#include "ui/menu_table.hpp"
#include "ui/options_dialog.hpp"
#include "ui/program_menu.hpp"
#include "ui/screen_loop.hpp"
#include "ui/side_menus.hpp"
#include "ui/top_line.hpp"
#include "ui/view_input.hpp"

namespace photo {

std::string BuildIdentity;

namespace {

constexpr uint16_t kCmdEndCommandLoop = 9998;
constexpr uint16_t kEditionCode = 18;
constexpr uint16_t kCmdUndo = 632, kCmdRedo = 636, kCmdOptions = 1092, kCmdQuickOptions = 1093;
constexpr uint16_t kCmdInfoBox = 1091, kCmdProgramMenu = 7901, kCmdHtmlHelp = 7940;
constexpr uint16_t kCmdExportToolPath = 9926, kCmdExportToolPath2 = 9927, kCmdHandOver = 3113;
constexpr const char* kToolPathFile = "VekAR1.TMP";

// A finished tool path leaves by the output route of the settings: the
// export menu, or the hand-over to the outside control program.
void ExportToolPath() {
  const int16_t block = ui::CurrentMenuBlock;
  const uint8_t route = core::PathOutputRoute();
  if (route <= 1) {
    if (ExportHooks.ExportMenu != nullptr) ExportHooks.ExportMenu(kToolPathFile);
  } else if (route == 2) {
    core::CommandCode = kCmdHandOver;
    if (ExportHooks.ImportExportDispatch != nullptr) ExportHooks.ImportExportDispatch(kToolPathFile, false);
  }
  ui::ShowMenuBlock(block);
  core::CommandCode = 0;
}
constexpr uint16_t kCmdImportPicture = 1755, kCmdFilterRelief = 1741;

void SetBlock3Byte(int offset, uint8_t value) {
  uint8_t b[120];
  core::ReadParamBlock(3, b, int(sizeof b));
  b[offset] = value;
  core::WriteParamBlock(3, b, int(sizeof b));
}

// The commands this loop executes itself; the others come with their areas.
void ExecuteCommand(uint16_t code) {
  switch (code) {
    case kCmdUndo:
      // An empty store explains itself with an info line and the sound.
      if (core::RestoreUndoPoint()) core::RedrawMainWindow();
      break;
    case kCmdRedo:
      if (core::RestoreRedoPoint()) core::RedrawMainWindow();
      break;
    case kCmdOptions: ui::OptionsDialog(); break;
    case kCmdQuickOptions: ui::QuickOptionsDialog(); break;
    case kCmdInfoBox: ui::ShowInfoBox(); break;
    case kCmdProgramMenu: ui::RunProgramMenu(); break;
    case kCmdHtmlHelp: ui::OpenEditionHtmlHelp(); break;
    case kCmdExportToolPath:
    case kCmdExportToolPath2: ExportToolPath(); break;
    case kCmdImportPicture: relief::ImportImageAsRelief(true); break;
    case kCmdFilterRelief: relief::ReliefFilterMenu(); break;
    default: break;
  }
}

}  // namespace

void SetEditionIdentity(const std::string& ident, uint8_t) {
  BuildIdentity = ident.substr(0, std::min(ident.find(';'), size_t(20)));
  core::EditionCode = kEditionCode;
}

void StartUp(const std::string&) {
  core::StartUpProgram(24, 0);
  core::WorkMode = 6;
  MainLoop();
}

void MainLoop() {
  core::RebuildMainScreen();
  SetBlock3Byte(63, 1);  // the side menu shows the text commands
  SetBlock3Byte(86, 0);  // no legend strip
  ui::ResetInfoArea();
  core::KeyCodeAvailable();
  drawing::PrepareWorkFiles();
  drawing::CountLayerRecords();
  core::HideCrosshair();
  core::DisplayMode = 255;
  core::RepaintFlag = 0;
  core::IoErrorCode = 0;
  core::OverlayLayerFile = drawing::LayerFileName(core::OverlayLayerNumber);
  drawing::ClearClipboard();
  core::CursorMode = core::LastCursorMode = 0;
  ui::CommandCursorMode = 0;
  ui::SetScreenControlFlags(4);  // the product works from the side menu; the top line rests
  drawing::FreeEngravingFont();
  ui::ShowMenuBlock(2);
  const uint8_t route = 1;
  core::WriteParamBlock(69, &route, 1);
  do {
    core::LegendRect.shown = 0;
    CommandLoop(true);
    drawing::ShowPathError();
    core::AskExitProgram();
  } while (core::CommandCode == 0);
}

void CommandLoop(bool) {
  core::WorkMode = 6;
  do {
    ui::RunGraphicScreenLoop();
    core::IoErrorCode = 0;
    if (ui::CommandPending) ExecuteCommand(core::CommandCode);
    ui::WaitMouseRelease();
  } while (core::CommandCode < kCmdEndCommandLoop);
}

}  // namespace photo
