#pragma once
// A headless screen for the toolkit's tests: a fresh backend driven by the
// script, every module state that drawing and polling touch put back, and
// the device context acquired.
#include <string>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/main_window.hpp"
#include "platform/backend.hpp"
#include "ui/own_windows.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace ui_test {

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

}  // namespace ui_test
