#pragma once
// A headless screen for the toolkit's tests: a fresh backend driven by the
// script, every module state that drawing and polling touch put back, and
// the device context acquired.
#include <filesystem>
#include <fstream>
#include <string>
#include <cstdlib>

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

// A fresh private folder (with its trailing slash) under the temporary folder.
inline std::string MakeTempFolder(const std::string& prefix) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
  return std::string(mkdtemp(tmpl.data())) + "/";
}

// A text file of numbered texts: text n reads "Text n".
inline void WriteNumberedTexts(const std::string& path, int count) {
  std::string file;
  for (int n = 0; n < count; ++n) {
    std::string line = "Text " + std::to_string(n);
    line.resize(40, ' ');
    file += line + "\r\n";
  }
  std::ofstream(path, std::ios::binary) << file;
}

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
