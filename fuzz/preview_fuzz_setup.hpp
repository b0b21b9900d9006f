#pragma once
// Shared set-up of the preview targets: a headless screen
// whose script lasts for billions of polls (the previews poll for Esc), and a
// private folder the input bytes are written into under the name a preview
// expects.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/main_window.hpp"
#include "fuzz_files.hpp"
#include "platform/backend.hpp"

namespace preview_fuzz {

inline std::string SetUp() {
  platform::SetHost(platform::CreateHeadlessBackend(320, 240, "wait 2000000000\n"));
  core::ResetMainWindowState();
  core::ResetBaseDrawingState();
  core::AcquireScreenDC();
  core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
  return fuzz_files::PrivateFolder("preview_fuzz");
}

inline std::string WriteInput(const std::string& folder, const char* name, const uint8_t* data, size_t size) {
  const std::string path = folder + name;
  fuzz_files::WriteFile(path, data, size);
  return path;
}

}  // namespace preview_fuzz

namespace preview_fuzz {

// The set-up, once for the whole run.
inline const std::string& Folder() {
  static const std::string folder = SetUp();
  return folder;
}

}  // namespace preview_fuzz
