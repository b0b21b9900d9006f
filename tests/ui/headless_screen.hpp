#pragma once
// A headless screen for the toolkit's tests: a fresh backend driven by the
// script, every module state that drawing and polling touch put back, and
// the device context acquired.
#include <string>

#include "core/app_shell.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/program_entry.hpp"
#include "core/program_hooks.hpp"
#include "core/work_backup.hpp"
#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/main_window.hpp"
#include "platform/backend.hpp"
#include "test_support.hpp"
#include "ui/info_lines.hpp"
#include "ui/menu_table.hpp"
#include "ui/own_windows.hpp"
#include "ui/progress_bar.hpp"
#include "ui/screen_buttons.hpp"
#include "ui/screen_loop.hpp"
#include "ui/side_menus.hpp"
#include "ui/top_line.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"
#include "ui/work_report.hpp"

namespace ui_test {

using test_support::MakeTempFolder;
using test_support::WriteNumberedTexts;

inline void StartHeadlessScreen(const std::string& script, int width = 640, int height = 480) {
  platform::SetHost(platform::CreateHeadlessBackend(width, height, script));
  core::ResetMainWindowState();
  core::ResetBaseDrawingState();
  core::ResetCrosshairState();
  core::ResetInputState();
  core::ResetDisplayOptionsState();
  core::ResetAppShellState();
  ui::ResetViewTransformState();
  ui::ResetViewInputState();
  ui::ResetOwnWindowsState();
  core::AcquireScreenDC();
  core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
}

// Puts back every module the main screen's loop and menus touch, with the
// hook tables: for tests that run the loop and must leave nothing behind.
inline void ResetMainScreenModules() {
  core::ResetMainWindowState();
  core::ResetLanguageTextsState();
  core::ResetProgramEntryState();
  core::ResetCheckedFilesState();
  core::Hooks = core::ProgramHooks{};
  core::UndoHooks = core::TUndoHooks{};
  core::ShellHooks = core::AppShellHooks{};
  ui::ResetInfoLinesState();
  ui::ResetScreenButtonsState();
  ui::ResetTopLineState();
  ui::ResetMenuTableState();
  ui::ResetSideMenusState();
  ui::ResetScreenLoopState();
  ui::ResetProgressBarState();
  ui::ResetWorkReportState();
}

// Distinct drawing colours for the 32 palette entries, so that a wrong
// colour number shows in a pixel test.
inline void SetDistinctPaletteColors() {
  uint8_t rgb[32 * 3];
  for (int i = 0; i < 32; ++i) {
    rgb[3 * i] = uint8_t(10 + 7 * i);
    rgb[3 * i + 1] = uint8_t(200 - 5 * i);
    rgb[3 * i + 2] = uint8_t(50 + 3 * i);
  }
  core::SetPaletteColors(rgb, 0, 32);
}

}  // namespace ui_test
