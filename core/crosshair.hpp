#pragma once
// The mouse pointer the program shows: a system cursor chosen by CursorMode,
// or a crosshair, box or arrow drawn in XOR on the screen. XOR pointers are
// erased by drawing them again, so every routine that draws hides it first.
#include <cstdint>

namespace core {

extern uint8_t CursorMode;      // low 7 bits select the pointer
extern uint8_t LastCursorMode;  // the value last applied (all 8 bits)
extern uint8_t CrosshairShown;  // 1 while an XOR pointer may be on the screen
extern uint16_t CrosshairPattern;  // 0xFFFF solid, 0x3333 dotted, 0x7070 arrow with tool circle only
extern uint16_t CursorCirclePixels;
extern int32_t CursorCircleTable[40][2];  // offsets of the tool circle
extern uint16_t CursorSquareHalf;         // half side of the square at the crosshair, 0 none

void DrawCrosshair(int16_t x, int16_t y);
void HideCrosshair();
void ShowSystemArrowCursor();
void SetCrosshairPattern(uint8_t setting);

void ResetCrosshairState();

}  // namespace core
