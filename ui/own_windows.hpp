#pragma once
// Own windows and the panel look. Every dialog draws on the main window's
// device context; before it draws it opens an own window, which copies the
// screen under it into a bitmap so that closing puts the screen back pixel
// for pixel. Windows nest and are closed in reverse order. A window may
// register a draw procedure in the 16-slot repaint table, called again by
// the full redraw when a paint message's update rectangle meets its area.
//
// Also here: raised, sunken and etched frames, the colour gradients, the
// panel styles 0..12 with their caption bars, input-field boxes and moving
// a window by dragging its caption strip. Coordinates are screen pixels,
// corners included; RGB values are 0x00RRGGBB.
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/base_drawing.hpp"

namespace ui {

// A draw procedure of a window registered for repainting; empty = none.
using TRepaintProc = std::function<void()>;

inline constexpr uint8_t kNoRepaintSlot = 255;
inline constexpr int kRepaintSlotCount = 16;
inline constexpr int16_t kCaptionStripHeight = 22;  // the strip DragWindow grabs

// An own window, usually a local variable of the dialog that opens it.
struct TScreenWindow {
  int16_t left = 0, right = 0, top = 0, bottom = 0;  // limited to the screen when opened
  int16_t textX = 0, textY = 0;  // first text line: left + 8, top + 38
  int16_t lines = 0;             // saved height in 16-pixel lines from top - 1; must cover the window
  core::TBitmap savedArea;       // the screen under the window while open
  uint8_t align = 0;             // 1: dragging moves in whole cells (8 x 16)
  uint8_t repaintSlot = kNoRepaintSlot;  // 0..15 while a draw procedure is registered
};

// One slot of the repaint table; the area is x1..x2 by y1..y1 + 16 lines.
struct TRepaintSlot {
  TRepaintProc proc;
  int16_t x1 = 0, x2 = 0, y1 = 0, lines = 0;
};

// ---- Windows -----------------------------------------------------------------
void OpenWindow(TScreenWindow& window);
void CloseWindow(TScreenWindow& window);
// For windows that may or may not be open: closed when its line count is
// above 0, then marked closed (line count 0), so a second call does nothing.
void CloseWindowIfOpen(TScreenWindow& window);
void OpenRepaintWindow(TRepaintProc proc, TScreenWindow& window);
void CloseRepaintWindow(TScreenWindow& window);
// Slot, saved area and slot rectangle in one; a full table or an empty
// procedure gives slot 255 and core::IoErrorCode 1, the window stays usable.
void RegisterRepaintWindow(TRepaintProc proc, TScreenWindow& window);
// Called by the full redraw for each paint message: every registered
// procedure whose area meets core::UpdateRect, in slot order.
void RepaintRegisteredWindows();
const TRepaintSlot& RepaintSlot(int slot);  // 0..15

// (x1 - 1, y1 - 1)-(x2, y1 - 1 + 16 lines), corners included; x1 and y1 are
// not moved when 0. Restoring puts the image back at the same place and frees it.
void SaveScreenArea(int16_t x1, int16_t x2, int16_t y1, int16_t lines, core::TBitmap& image);
void RestoreScreenArea(int16_t x1, int16_t y1, core::TBitmap& image);

// Moves the window while the left button holds its caption strip; nothing
// unless the button is down on the strip when called.
void DragWindow(TScreenWindow& window);

// ---- Frames and fills ----------------------------------------------------------
void DrawSunkenFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawRaisedFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawEtchedFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawInputFieldBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2);  // pale yellow, sunken
void DrawEtchedBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2);      // grey, etched
// White, sunken; with margin m not 0 an etched frame m pixels further out.
void DrawFieldBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t margin);
void DrawEtchedHLine(int16_t x1, int16_t y, int16_t x2);
void DrawEtchedVLine(int16_t x, int16_t y1, int16_t y2);

// Gradients: one vertical line per column from y1 to y2 inclusive.
void FillBlueGradientBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2);  // dark blue to pale blue
void FillRedGradientBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void FillBlueWhiteGradient(int16_t xFrom, int16_t y1, int16_t xTo, int16_t y2);  // blue at xFrom
// Full colour at xFrom, fading towards white up to the share `reach` at xTo.
void FillShadedGradient(int16_t xFrom, int16_t y1, int16_t xTo, int16_t y2, float reach, float strength);

// Background by style (0..12; others none), raised frame, and the caption
// bar when the caption is not empty (a leading "|" gives the grey kind 2).
void DrawPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::string_view caption, int16_t style);
void DrawStandardPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::string_view caption);  // style 1
void DrawGradientPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::string_view caption);  // style 2
// Kind 1 blue gradient, white text; 2 grey, navy text; 3 red gradient, white
// text; 4 grey, colour 7 text; other kinds no bar, current colour.
void DrawCaptionBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t kind, std::string_view caption);
void DrawBlueCaptionBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::string_view caption);
void DrawRedCaptionBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::string_view caption);

void ResetOwnWindowsState();  // empties the repaint table

}  // namespace ui
