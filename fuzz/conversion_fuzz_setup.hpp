#pragma once
// Shared set-up of the targets that convert a file into a relief: a private
// work folder, and for each input a fresh headless screen whose script
// answers the messages a damaged file brings (a few at most) and then waits
// through every Esc check.
#include <cstdint>
#include <string>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/main_window.hpp"
#include "core/param_defaults.hpp"
#include "core/program_folders.hpp"
#include "fuzz_files.hpp"
#include "platform/backend.hpp"

namespace conversion_fuzz {

// The folder the input is written into, which is also the work folder.
inline const std::string& Folder() {
  static const std::string folder = [] {
    core::LoadParamDefaults();
    return fuzz_files::PrivateFolder("conversion_fuzz");
  }();
  return folder;
}

// Writes the input under `name` and starts the screen; the input's path.
inline std::string Start(const char* name, const uint8_t* data, size_t size) {
  core::WorkFolder = Folder();
  std::string script;
  for (int i = 0; i < 8; ++i) script += "answer ok\n";
  platform::SetHost(platform::CreateHeadlessBackend(160, 120, script + "wait 2000000000\n"));
  core::ResetMainWindowState();
  core::ResetBaseDrawingState();
  core::AcquireScreenDC();
  core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
  fuzz_files::WriteFile(Folder() + name, data, size);
  return Folder() + name;
}

}  // namespace conversion_fuzz
