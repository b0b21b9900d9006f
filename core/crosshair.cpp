/*
 * Shows the mouse pointer either as a system cursor or as shapes drawn in XOR on the screen,
 * chosen by the low seven bits of CursorMode. Drawing the same XOR shape twice at one position
 * erases it, so HideCrosshair erases by repeating DrawCrosshair while CrosshairShown is set.
 * System cursors are requested only when CursorMode differs from LastCursorMode, which
 * DrawCrosshair updates at its end; a caller forces a request by changing LastCursorMode first.
 */
#include "core/crosshair.hpp"

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/input_polling.hpp"
#include "platform/backend.hpp"

namespace core {

uint8_t CursorMode = 0;
uint8_t LastCursorMode = 0;
uint8_t CrosshairShown = 0;
uint16_t CrosshairPattern = 0xFFFF;
uint16_t CursorCirclePixels = 0;
int32_t CursorCircleTable[40][2] = {};
uint16_t CursorSquareHalf = 0;

namespace {

struct ArrowSpan {
  int8_t row, from, to;
};

// The XOR arrow: spans [from, to) on row y + row.
constexpr ArrowSpan kArrowSpans[] = {
    {1, 0, 1},   {2, 0, 2},   {3, 0, 3},   {4, 0, 4},   {5, 0, 4},   {6, 0, 5},   {7, 0, 6},
    {8, 0, 7},   {9, 0, 8},   {10, 0, 9},  {11, 0, 10}, {12, 0, 11}, {13, 0, 7},  {14, 0, 3},
    {14, 5, 7},  {15, 0, 2},  {15, 5, 7},  {16, 0, 1},  {16, 5, 7},  {17, 6, 8},  {18, 6, 8},
    {19, 7, 9},  {20, 7, 9},  {21, 8, 10}, {22, 8, 10}};

// The host is called only on a mode change, so the repeat draw in HideCrosshair leaves a system
// cursor alone.
void SetSystemCursor(platform::CursorKind kind) {
  if (CursorMode != LastCursorMode) platform::Host().SetCursor(kind);
}

void DrawToolOutline(int16_t x, int16_t y) {
  SetLineStyle(0, 0, 1);
  SetDrawMode(7, XorColorNumber);
  // A circle of 4 pixels or less is not drawn; the 40 table points plus the first one repeated
  // close the polyline.
  if (CursorCirclePixels > 4) {
    int32_t pts[41][2];
    for (int i = 0; i < 40; ++i) {
      pts[i][0] = x + CursorCircleTable[i][0];
      pts[i][1] = y + CursorCircleTable[i][1];
    }
    pts[40][0] = pts[0][0];
    pts[40][1] = pts[0][1];
    DrawPolyline(41, &pts[0][0]);
  }
  // Example: half side 3 at (100, 50) outlines the box from 97,47 to 103,53.
  if (CursorSquareHalf > 0) {
    const int16_t s = int16_t(CursorSquareHalf);
    DrawRectOutline(int16_t(x - s), int16_t(y - s), int16_t(x + s), int16_t(y + s));
  }
}

void DrawCrosshairLines(int16_t x, int16_t y) {
  platform::Host().SetCursor(platform::CursorKind::Hidden);
  // Mode 0 draws with CrosshairPattern; mode 1 uses the plain style.
  if (CursorMode == 0) SetLineStyle(4, int16_t(CrosshairPattern), 1);
  else SetLineStyle(0, 0, 1);
  SetDrawMode(7, XorColorNumber);
  // Both lines start 14 pixels before the view's left or top edge.
  DrawLine(int16_t(ViewWindow.left - 14), y, ViewWindow.right, y);
  DrawLine(x, int16_t(ViewWindow.top - 14), x, ScreenMaxY);
}

void DrawXorArrow(int16_t x, int16_t y) {
  platform::Host().SetCursor(platform::CursorKind::Hidden);
  SetLineStyle(0, 0, 1);
  SetDrawMode(7, 12);
  for (const ArrowSpan& s : kArrowSpans)
    DrawLine(int16_t(x + s.from), int16_t(y + s.row), int16_t(x + s.to), int16_t(y + s.row));
}

}  // namespace

void DrawCrosshair(int16_t x, int16_t y) {
  // The high bit does not choose the pointer, but LastCursorMode keeps it, so toggling it counts
  // as a change for SetSystemCursor.
  const uint8_t mode = CursorMode & 0x7F;
  if (mode <= 1) {
    // Pattern 0x7070 keeps the system arrow instead of lines, yet the tool circle and square are
    // still drawn in XOR.
    if (CrosshairPattern == 0x7070) {
      SetSystemCursor(platform::CursorKind::Arrow);
    } else {
      DrawCrosshairLines(x, y);
    }
    DrawToolOutline(x, y);
    SetCopyMode();
  } else if (mode == 2) {
    platform::Host().SetCursor(platform::CursorKind::Hidden);
  } else if (mode == 3) {
    platform::Host().SetCursor(platform::CursorKind::Hidden);
    SetLineStyle(0, 0, 1);
    SetDrawMode(7, XorColorNumber);
    DrawRectOutline(int16_t(x - 10), int16_t(y - 10), int16_t(x + 10), int16_t(y + 10));
    SetCopyMode();
  } else if (mode == 4) {
    SetSystemCursor(platform::CursorKind::Arrow);
  } else if (mode >= 5 && mode <= 13) {
    SetSystemCursor(platform::CursorKind::Cross);
  } else if (mode == 14) {
    SetSystemCursor(platform::CursorKind::Relief);
  } else if (mode == 126) {
    SetSystemCursor(platform::CursorKind::Help);
  } else if (mode == 127) {
    DrawXorArrow(x, y);
    SetCopyMode();
  }
  // Set for every mode, including system-cursor modes and modes that match no branch.
  CrosshairShown = 1;
  LastCursorMode = CursorMode;
}

void HideCrosshair() {
  // Mode 4 draws nothing in XOR, so there is nothing to erase.
  if (CrosshairShown == 1 && (CursorMode & 0x7F) != 4) DrawCrosshair(MouseX, MouseY);
  CrosshairShown = 0;
}

void ShowSystemArrowCursor() { platform::Host().SetCursor(platform::CursorKind::Arrow); }

void SetCrosshairPattern(uint8_t setting) {
  switch (setting & 3) {
    case 0: CrosshairPattern = 0xFFFF; break;
    case 1: CrosshairPattern = 0x3333; break;
    case 2: CrosshairPattern = 0x7070; break;
    default: break;
  }
}

void ResetCrosshairState() {
  CursorMode = LastCursorMode = CrosshairShown = 0;
  CrosshairPattern = 0xFFFF;
  CursorCirclePixels = 0;
  CursorSquareHalf = 0;
}

}  // namespace core
