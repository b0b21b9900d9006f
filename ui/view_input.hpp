#pragma once
// The two polls every modal loop calls once per pass, and the small waits
// around them. PollViewInput serves loops that work in the view: pointer
// and one key, wheel and key zoom, the pointer in millimetres (snapped to
// the snap grid), Shift + pointer at the border scrolls, the X/Y read-out
// and the XOR crosshair. PollScreenInput serves dialogs and panels: the
// same without zoom, scrolling and read-out.
//
// Keys become button states, so that every loop handles mouse and keyboard
// alike: Enter, "J", "O", "Y" a left click; Esc and "N" a right click. A
// close request of the window is a right click too, so that every loop
// polling here ends as cancelled; the request stays pending for the exit
// question at the next safe point.
#include <cstdint>
#include <string>

#include "core/path_records.hpp"

namespace ui {

extern uint8_t LastKeyCode;      // key of the last poll, upper-cased; Alt+letter/digit + 128; 255 none
extern uint8_t LastKeyExtended;  // 1 when LastKeyCode comes from an extended key
extern core::TPathRecord2D MouseWorldPoint;  // the pointer in mm: kind 0, x, y (snapped)
extern uint8_t WheelZoomEnabled;  // wheel and F7/F8 zoom allowed; 1 at start
extern int16_t HoverHintItem;     // item whose hover hint is shown; -1 none
extern uint8_t CommandPending;    // 1 when CommandCode is to be executed
extern uint8_t PollReadClose;     // 1 when the last poll read a close request as the right button

// One pass of a loop; results in core::MouseButtonState, LastKeyCode,
// MouseWorldPoint, core::MouseX/MouseY.
void PollViewInput();
// PollViewInput whose wheel zooms the view: only the loops that work in the
// view itself (the main screen, measuring) poll so. In a dialog, even one
// that polls PollViewInput for its snapping and keys, the rotation stays in
// core::WheelDelta for the dialog's own list, and the view behind it never
// changes by the wheel.
void PollViewInputWithWheelZoom();
void PollScreenInput();
// Reads one waiting key and maps it; keeps (x, y) on or near the screen.
void HandlePollKey(int16_t& x, int16_t& y);

void ZoomAtMouse(bool zoomIn);  // by 1.5 around MouseWorldPoint
void ApplyWheelDelta();
void ScrollViewToMouse();  // centres the view on MouseWorldPoint

void DrawCoordinateBox(bool withLabels);
// 8 characters, right-aligned, fewer decimals for larger values: 1234.567 " 1234.57".
std::string FormatReadoutNumber(float value);

bool MouseOverMenuArea();
void MarkMenuHover(int16_t& state);  // 0 off a menu area; 0 becomes 2 over one

// A close request of the window once the input before it is spent (no key
// waiting, no button held): the loops end then as cancelled.
bool CloseRequestWaiting();

void WaitMouseRelease();
// Waits up to ms milliseconds for a key, a button or a view change request;
// a key still waiting at the end is dropped.
void WaitMsOrInput(int32_t ms);
// Waits for a key or a button: true for Enter, "J", "O", "Y" or the left button.
bool AskKeyYesNo();
int16_t PollMouseButtons();  // pumps messages; core::MouseButtons()

// Feedback by SoundSetting: 1 the plain beep, 2 the warning sound, else none.
void BeepBySetting(int16_t duration);
// The attention sound: the sound module's sound 99 when it has one, else
// the beep of the setting; nothing when the setting is silent (3).
void AlertBeep();
// The system arrow: no snapping, no read-out.
void EnterArrowCursorMode();

void ResetViewInputState();

}  // namespace ui
