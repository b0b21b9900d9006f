#pragma once
// The one main window, the device context every primitive draws on, and the
// window procedure that stores what the messages carry into the key buffer
// and the mouse state.
#include <cstdint>
#include <string>

#include "platform/events.hpp"

namespace core {

using ScreenHook = void (*)();

// Installed once at start-up.
extern ScreenHook RedrawHook;      // the full redraw of the screen
extern ScreenHook PrePaintHook;    // runs before it
extern ScreenHook ViewRedrawHook;  // the view content by kind
extern ScreenHook HelpHook;

extern platform::Rect UpdateRect;  // of the paint message being handled

// A close request (window close button, SDL quit, WM_CLOSE) waits here until
// the outer loop answers it with the exit question at a safe point.
extern bool CloseRequested;
// Close requests so far. A loop that reads the window's messages itself
// (the text editor, its find form) compares it with the count it has
// answered: a request taken meanwhile by a message box it opened is still
// its own to honour once the box is answered.
extern uint32_t CloseRequestCount;

inline constexpr int32_t kWsMaximize = 0x01000000;

void CreateMainWindow(int32_t style, int16_t showMode);
void AcquireScreenDC();
void ReleaseScreenDC();
[[noreturn]] void CloseMainWindow();
void ReadClientSize(int16_t& maxX, int16_t& maxY);
void SetMainWindowTitle(const std::string& dosText);
bool RectNeedsRepaint(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void MainWindowProc(const platform::Message& msg);
void PrePaintCleanup();
void HandlePaint(const platform::Rect& update);

void ResetMainWindowState();

}  // namespace core
