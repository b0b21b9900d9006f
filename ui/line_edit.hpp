#pragma once
// The two one-line editors of the own dialogs. `EditField` edits a text at
// a character cell in its own modal loop and returns an exit code naming the
// key or click that ended it. The info-line input edits a text in the info
// area one step per call of the caller's loop, so that the crosshair keeps
// following the mouse while coordinates may be typed instead; point and
// rectangle input are built on it.
//
// Exit codes of EditField: 2 Enter, Tab, left button; 3 Esc, right button,
// a repaint request; 4 Up, 5 Down, 6 PgDn, 7 PgUp; 8-15 F1-F8 (9 also the
// middle button); 17 F10; mode 0 only: 18 Ctrl+Y, 19-44 Ctrl+K letter, 125
// Ctrl+L, 126 Ctrl+E, 127 Ctrl+S, 155 + caret Ctrl+B; 44 Alt+E; 45, 46 Left,
// Right in mode 3; 47 Del in modes 3 and 4; 121, 122 Ctrl+Right, Ctrl+Left;
// 123, 124 Ctrl+Home, Ctrl+End.
//
// Modes: 0 free text, 1 upper-case names, 2 numbers (3, 4 numbers that leave
// on Left/Right/Del or Del), 6 hidden entry (shown as '*', upper-cased).
#include <cstdint>
#include <string>
#include <string_view>

#include "core/path_records.hpp"

namespace ui {

extern int16_t InfoInputColumn;  // start column of the info-line input, 1
extern int16_t InfoInputWidth;   // characters
extern int16_t InfoInputCaret;   // 1-based
extern uint8_t CaretShown;       // 1 while the caret is visible
extern uint16_t CaretBlinkClock; // hundredths reading of the last toggle

// The calculator opened by Alt+R; its result (empty: nothing) replaces the text.
using CalculatorFn = void (*)(std::string& result);
extern CalculatorFn CalculatorHook;  // defaults to RunCalculator

void EditField(int16_t column, int16_t row, int16_t width, uint8_t mode, std::string& text, int16_t& caret,
               int16_t background, int16_t textColor, uint8_t& exitCode);
void EditFieldFromEnd(int16_t column, int16_t row, int16_t width, uint8_t mode, std::string& text,
                      int16_t background, int16_t textColor, uint8_t& exitCode);
// Reads the scan code after a 0 prefix: F1-F8 8-15, F10 17, Up 4, Down 5,
// PgDn 6, PgUp 7; F9 calls HelpHook; others leave the code unchanged.
void MapFunctionKeyExit(uint8_t& exitCode);
bool HundredthsElapsed(uint16_t& last, int16_t interval);

void StartInfoLineInput(std::string_view prompt);
// One step; Enter and Esc end the input as a left and a right click.
void EditInfoLineInput(std::string& text);
// Up to six numbers into first x, y, second x, y, third x, y; count into points[0].kind.
void ParseCoordinateInput(const std::string& text, core::TPathRecord2D points[3], uint8_t expectedCount,
                          uint8_t& count);
// Kind 255 on entry enables the menu ending; on return 10 accepted, 0 cancelled, 255 the menu.
void InputPointInInfoLine(std::string_view prompt, core::TPathRecord2D& point);
// Moves a picked point onto something it catches (the drawing's auxiliary lines).
using PointSnap = void (*)(core::TPathRecord2D& point);
// On return rectangle.min.kind is 255 when ok, else 0. With a snap, the
// first corner and the corner that follows the mouse are snapped.
void PickRectangle(core::TBox2D& rectangle, bool& ok, PointSnap snap = nullptr);

void ResetLineEditState();

}  // namespace ui
