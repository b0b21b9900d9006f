#pragma once
// The window title and the status line: the program, its job type and
// version, the document, the work-area size and the active layer's tool; in
// relief mode the relief's size and name instead.
#include <cstdint>
#include <string>

namespace core {

// version: the version number times 1000 (7036 is 7.036).
void UpdateMainWindowTitle(float version);
// The caption `UpdateMainWindowTitle` sets, built from the settings and the
// relief work file without touching the window.
std::string MainWindowTitleText(float version);

// The colour number the screen scheme draws the work area in, which lives
// above core; app/main.cpp sets it. Empty: the light scheme.
extern int16_t (*DrawingColorCodeHook)();
// 15 when the screen scheme draws on black (drawing colour 274), else 8: the
// colour of the drawing's background and inactive geometry.
int16_t SecondaryDrawingColor();

}  // namespace core
