#include "ui/view_input.hpp"

#include "core/input_polling.hpp"

namespace ui {

void PollViewInput() { core::ReadMousePosition(core::MouseX, core::MouseY); }

void WaitMouseRelease() {
  core::RefreshMouseState();
  while (core::MouseButtons() != 0) {
    core::SleepMs(10);
    core::RefreshMouseState();
  }
}

}  // namespace ui
