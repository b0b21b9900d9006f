#include "core/display_options.hpp"

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "core/program_hooks.hpp"
#include "core/title_line.hpp"
#include "platform/files.hpp"

namespace core {

uint8_t DisplayMode = 254;
uint8_t RepaintFlag = 0;

void RebuildMainScreen() {
  const TScreenRect kept = ViewWindow;
  LayoutMainScreen();
  SetViewportToScreen();
  ShowSystemArrowCursor();
  UpdateMainWindowTitle(7036);
  if (RepaintFlag == 201) {
    StartMenuBar(0);
    RepaintFlag = 0;
  }
  ViewWindow.shown = kept.shown;
  ViewWindow.left = kept.left;
  ViewWindow.top = kept.top;
  CallHook(Hooks.LoadMenuHeaderLine, int16_t(WorkMode == 1 ? 44 : 0));
}

void RedrawMainWindow() {
  platform::SetCurrentFolder(WorkFolder);
  const int16_t color = CurrentDrawColor();
  RebuildMainScreen();
  if (RepaintFlag == 255) return;
  switch (DisplayMode) {
    case 0: case 98: case 99: case 253: case 254: case 255:
      break;
    default:
      CallHook(Hooks.RepaintWorkView);
      break;
  }
  CommandCode = 0;
  RepaintFlag = 2;
  CallHook(Hooks.RepaintOwnWindows);
  SetDrawColor(color);
}

void ResetDisplayOptionsState() {
  DisplayMode = 254;
  RepaintFlag = 0;
}

}  // namespace core
