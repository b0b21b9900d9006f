#include "photo/command_loop.hpp"

#include "core/app_shell.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/main_window.hpp"
#include "core/param_store.hpp"
#include "core/program_entry.hpp"
#include "core/system_helpers.hpp"
#include "core/work_area.hpp"
#include "core/work_backup.hpp"
#include "drawing/engraving_fonts.hpp"
#include "drawing/layers.hpp"
#include "drawing/path_errors.hpp"
#include "ui/menu_table.hpp"
#include "ui/view_input.hpp"

namespace photo {

std::string BuildIdentity;

namespace {

constexpr uint16_t kCmdEndCommandLoop = 9998;
constexpr uint16_t kEditionCode = 18;

void SetBlock3Byte(int offset, uint8_t value) {
  uint8_t b[120];
  core::ReadParamBlock(3, b, int(sizeof b));
  b[offset] = value;
  core::WriteParamBlock(3, b, int(sizeof b));
}

// Waits for the next command. The graphic-screen loop that turns keys,
// clicks and menus into commands comes with the menus; until then the only
// command is the end of the loop, asked for by a close request.
void WaitForCommand() {
  for (;;) {
    core::PumpMessages();
    core::ClearKeyBuffer();
    if (core::CloseRequested) {
      core::CloseRequested = false;
      core::CommandCode = kCmdEndCommandLoop;
      return;
    }
    core::WaitForMessage();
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
  core::KeyCodeAvailable();
  drawing::CountLayerRecords();
  core::HideCrosshair();
  core::DisplayMode = 255;
  core::RepaintFlag = 0;
  core::IoErrorCode = 0;
  core::OverlayLayerFile = drawing::LayerFileName(core::OverlayLayerNumber);
  core::CursorMode = core::LastCursorMode = 0;
  core::ScreenControlFlags = 4;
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
    WaitForCommand();
    core::IoErrorCode = 0;
    ui::WaitMouseRelease();
  } while (core::CommandCode < kCmdEndCommandLoop);
}

}  // namespace photo
