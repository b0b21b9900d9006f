#pragma once
// The polls every modal loop runs: message pump, mouse position and
// buttons, the key buffer, sleeps and the clock. The window procedure fills
// the key buffer and the mouse state; they change only while a poll pumps.
#include <cstdint>
#include <string>

namespace core {

inline constexpr int kKeyBufferSize = 16;

extern uint8_t KeyBuffer[kKeyBufferSize];  // key codes in the DOS code page; special keys as 0 + code
extern int16_t KeyBufferCount;
extern uint8_t MouseButtonState;  // 0 none, 2 left, 4 right, 6 both, 1 middle (also Shift + right)
extern uint8_t MouseKeyFlags;     // key-state bits of the last mouse message; 0x80 after a middle button; 8 while Ctrl is held
extern int16_t MouseMessageX, MouseMessageY;  // client position of the last mouse message
extern int16_t MouseX, MouseY;                // the position the loops work with
extern int16_t WheelDelta;

void PumpMessages();
// The look of long work for input between pieces of its work (the Esc
// check): never waits for an event, and looks at the window only every few
// milliseconds. Only a loop with nothing to do may wait.
void PumpMessagesDuringWork();
bool KeyCodeAvailableDuringWork();
void WaitForMessage();
// Waits as WaitForMessage, but wakes by the clock time `tick` (TickCountMs)
// at the latest: for what a loop must do at a time without input.
void WaitForMessageUntil(uint32_t tick);
void ReadMousePosition(int16_t& x, int16_t& y);
void RefreshMouseState();
int16_t MouseButtons();
bool ShiftKeyReleased();
bool CtrlKeyReleased();
bool KeyCodeAvailable();
uint8_t ReadKeyCode();
void ClearKeyBuffer();
void PushKeyCode(uint8_t code);
void PushAltKeyCode(uint8_t ch);
void HandleKeyDown(uint32_t virtualKey, uint32_t keyData);
void HandleKeyUp(uint32_t virtualKey, uint32_t keyData);
void UpdateButtonState();
void SetMousePosition(int16_t x, int16_t y);
void SleepMs(int32_t ms);

void GetClockTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths);
uint16_t ClockHundredths();
std::string TimeText();  // "hh:mm:ss h "
std::string DateText();  // "dd.mm.yy  "
void GetDateParts(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& weekday);

// Free bytes of the work folder's file system, whatever the drive argument
// (there are no drive letters here); -1 only when it cannot be asked.
int64_t DiskFreeBytes(int16_t drive);
int64_t DiskFreeByLetter(uint8_t letter);

void ResetInputState();

}  // namespace core
