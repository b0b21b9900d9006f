#pragma once
// A fresh headless screen for each input of a target that draws or asks:
// the script answers the boxes the input may bring up, then waits; the view
// is the whole client area.
#include <string>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/main_window.hpp"
#include "platform/backend.hpp"

namespace fuzz_screen {

// count lines of "answer <answer>".
inline std::string Answers(int count, const char* answer = "ok") {
  std::string script;
  for (int i = 0; i < count; ++i) script += std::string("answer ") + answer + "\n";
  return script;
}

inline void StartScreen(int width, int height, const std::string& answers) {
  platform::SetHost(platform::CreateHeadlessBackend(width, height, answers + "wait 2000000000\n"));
  core::ResetMainWindowState();
  core::ResetBaseDrawingState();
  core::AcquireScreenDC();
  core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
  core::ViewWindow = {1, 0, 0, core::ScreenMaxX, core::ScreenMaxY};
}

}  // namespace fuzz_screen
