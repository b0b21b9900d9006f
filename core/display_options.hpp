#pragma once
// What the view shows, and the full rebuild and redraw of the main screen.
#include <cstdint>
#include <string>

namespace core {

// What the work view shows and how the full redraw draws it; 254 during
// start-up and 255 at the start of the main loop: nothing.
extern uint8_t DisplayMode;
// 0 cleared by the paint handler, 2 the screen was redrawn, 1 a view change
// was requested, 201 and 255 steer the rebuild of the menus.
extern uint8_t RepaintFlag;

// What the full redraw and the repaint of the view both take from a mode:
// the path file it shows over the drawing ("VekARH0.TMP" for 3, "VekAR2.TMP"
// for 10 and 11, none for the others), and whether the view is owned by
// another picture or has nothing to show yet (253, 254, 255).
std::string DisplayModeFileName(uint8_t mode);
bool DisplayModeShowsNothing(uint8_t mode);

void RebuildMainScreen();
void RedrawMainWindow();

void ResetDisplayOptionsState();

}  // namespace core
