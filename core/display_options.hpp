#pragma once
// What the view shows, and the full rebuild and redraw of the main screen.
#include <cstdint>

namespace core {

// What the work view shows and how the full redraw draws it; 254 during
// start-up and 255 at the start of the main loop: nothing.
extern uint8_t DisplayMode;
// 0 cleared by the paint handler, 2 the screen was redrawn, 1 a view change
// was requested, 201 and 255 steer the rebuild of the menus.
extern uint8_t RepaintFlag;

void RebuildMainScreen();
void RedrawMainWindow();

void ResetDisplayOptionsState();

}  // namespace core
