/*
 * Polls input for the program's modal loops. PumpMessages and its work-time variant pass each
 * waiting message to MainWindowProc, which fills the key buffer and the mouse globals; the reading
 * functions then consume or translate those globals, so each read pumps first. Key codes are
 * queued one byte at a time, with special keys as a 0 followed by a second code. The clock and
 * date helpers read local time from the system clock.
 */
#include "core/input_polling.hpp"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/main_window.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "core/system_helpers.hpp"
#include "platform/backend.hpp"
#include "platform/events.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"

namespace core {

uint8_t KeyBuffer[kKeyBufferSize];
int16_t KeyBufferCount = 0;
uint8_t MouseButtonState = 0;
uint8_t MouseKeyFlags = 0;
int16_t MouseMessageX = 0, MouseMessageY = 0;
int16_t MouseX = 0, MouseY = 0;
int16_t WheelDelta = 0;

namespace {

// Alt + letter A..Z and Alt + digit 1..9, 0: the extended codes that follow 0.
constexpr uint8_t kAltLetterCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

bool IsCursorScanCode(uint32_t scan) {
  switch (scan) {
    case 71: case 72: case 73: case 75: case 77: case 79: case 80: case 81:
      return true;
    default:
      return false;
  }
}

std::tm LocalNow(int& millis) {
  const auto now = std::chrono::system_clock::now();
  const auto t = std::chrono::system_clock::to_time_t(now);
  // Milliseconds within the current second, taken from the same instant as the time fields.
  millis = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace

void PumpMessages() {
  // A pending termination request ends the program before any message is handled; finished child
  // processes are collected on each pump.
  if (platform::TerminationRequested()) TerminateOnSignal();
  platform::ReapFinishedChildren();
  platform::Message m;
  while (platform::Host().PeekMessage(m)) MainWindowProc(m);
}

void PumpMessagesDuringWork() {
  if (platform::TerminationRequested()) TerminateOnSignal();
  platform::Message m;
  while (platform::Host().PeekMessageDuringWork(m)) MainWindowProc(m);
}

void WaitForMessage() { platform::Host().WaitMessage(); }

void WaitForMessageUntil(uint32_t tick) { platform::Host().WaitMessageUntil(tick); }

void ReadMousePosition(int16_t& x, int16_t& y) {
  PumpMessages();
  x = MouseMessageX;
  y = MouseMessageY;
  UpdateButtonState();
}

void RefreshMouseState() {
  PumpMessages();
  UpdateButtonState();
}

int16_t MouseButtons() { return MouseButtonState; }

bool ShiftKeyReleased() { return (MouseKeyFlags & platform::kMkShift) == 0; }

bool CtrlKeyReleased() { return (MouseKeyFlags & platform::kMkControl) == 0; }

bool KeyCodeAvailable() {
  PumpMessages();
  return KeyBufferCount > 0;
}

bool KeyCodeAvailableDuringWork() {
  PumpMessagesDuringWork();
  return KeyBufferCount > 0;
}

uint8_t ReadKeyCode() {
  while (!KeyCodeAvailable()) WaitForMessage();
  const uint8_t c = KeyBuffer[0];
  // Shifts the rest of the queue to the front, so codes come out in the order they were pushed.
  std::memmove(KeyBuffer, KeyBuffer + 1, size_t(KeyBufferCount - 1));
  --KeyBufferCount;
  return c;
}

void ClearKeyBuffer() { KeyBufferCount = 0; }

void PushKeyCode(uint8_t code) {
  // A full buffer drops the new code and beeps.
  if (KeyBufferCount >= kKeyBufferSize) {
    PlayMessageBeep(-1);
    return;
  }
  KeyBuffer[KeyBufferCount++] = code;
}

void PushAltKeyCode(uint8_t ch) {
  // Letters match case-insensitively; other characters push nothing.
  const auto c = uint8_t(std::toupper(ch));
  if (c >= 'A' && c <= 'Z') {
    PushKeyCode(0);
    PushKeyCode(kAltLetterCodes[c - 'A']);
  } else if (c >= '1' && c <= '9') {
    PushKeyCode(0);
    // Example: Alt+5 pushes 0 then 120 + 4 = 124; Alt+0 below pushes 0 then 129.
    PushKeyCode(uint8_t(120 + (c - '1')));
  } else if (c == '0') {
    PushKeyCode(0);
    PushKeyCode(129);
  }
}

void HandleKeyDown(uint32_t vk, uint32_t keyData) {
  // Only key data whose low word is exactly 1 is handled; bits 16-23 hold the scan code.
  if ((keyData & 0xFFFF) != 1) return;
  const uint32_t scan = (keyData >> 16) & 0xFF;
  if (vk == platform::kVkControl) {
    MouseKeyFlags = platform::kMkControl;
  } else if (vk >= platform::kVkPrior && vk <= platform::kVkDown) {
    // Navigation keys pass only with the scan codes IsCursorScanCode accepts; with Ctrl held, 71
    // becomes 254 and 79 becomes 255.
    if (!IsCursorScanCode(scan)) return;
    uint8_t code = uint8_t(scan);
    if (!CtrlKeyReleased()) {
      if (scan == 71) code = 254;
      if (scan == 79) code = 255;
    }
    PushKeyCode(0);
    PushKeyCode(code);
  } else if (vk == platform::kVkDelete && scan == 83) {
    PushKeyCode(0);
    PushKeyCode(83);
  } else if (vk >= platform::kVkF1 && vk <= platform::kVkF1 + 9) {
    // Only a first press: a held key repeats with the previous-state bit set.
    const uint32_t high = keyData >> 16;
    // Pushes 0 then the value itself, for example 0, 59 for F1, only when no flag bits above the
    // scan code are set.
    if (high >= 59 && high <= 68) {
      PushKeyCode(0);
      PushKeyCode(uint8_t(high));
    }
  }
}

void HandleKeyUp(uint32_t vk, uint32_t keyData) {
  // Releasing Ctrl clears all of MouseKeyFlags, mouse-button bits included.
  if ((keyData & 0xFFFF) == 1 && vk == platform::kVkControl) MouseKeyFlags = 0;
}

void UpdateButtonState() {
  // Flag combinations not listed, such as both buttons at once, leave MouseButtonState unchanged.
  switch (MouseKeyFlags) {
    case 0: MouseButtonState = 0; break;
    case platform::kMkLButton: MouseButtonState = 2; break;
    case platform::kMkRButton: MouseButtonState = 4; break;
    case 0x80: MouseButtonState = 1; break;
    default: break;
  }
  // The right button with Shift held counts as the middle button, 1.
  if (MouseButtonState == 4 && !ShiftKeyReleased()) MouseButtonState = 1;
}

void SetMousePosition(int16_t x, int16_t y) { platform::Host().WarpPointer(x, y); }

void SleepMs(int32_t ms) {
  // Zero and negative durations return at once.
  if (ms > 0) platform::Host().Sleep(uint32_t(ms));
}

void GetClockTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths) {
  int ms = 0;
  const std::tm tm = LocalNow(ms);
  hour = uint16_t(tm.tm_hour);
  minute = uint16_t(tm.tm_min);
  second = uint16_t(tm.tm_sec);
  hundredths = uint16_t(ms / 10);
}

uint16_t ClockHundredths() {
  uint16_t h, m, s, hs;
  GetClockTime(h, m, s, hs);
  return hs;
}

std::string TimeText() {
  uint16_t h, m, s, hs;
  GetClockTime(h, m, s, hs);
  char buf[32];
  // Each field is taken modulo 100 to fit two digits, so 9:05:07 gives "09:05:07 h ".
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u h ", unsigned(h % 100), unsigned(m % 100), unsigned(s % 100));
  return buf;
}

std::string DateText() {
  uint16_t y, m, d, wd;
  GetDateParts(y, m, d, wd);
  char buf[32];
  // The year appears only as its last two digits.
  std::snprintf(buf, sizeof buf, "%02u.%02u.%02u  ", unsigned(d % 100), unsigned(m % 100), unsigned(y % 100));
  return buf;
}

void GetDateParts(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& weekday) {
  int ms = 0;
  const std::tm tm = LocalNow(ms);
  year = uint16_t(tm.tm_year + 1900);
  month = uint16_t(tm.tm_mon + 1);
  day = uint16_t(tm.tm_mday);
  weekday = uint16_t(tm.tm_wday);
}

// The drive argument is ignored; an empty work folder queries the current directory.
int64_t DiskFreeBytes(int16_t) { return platform::FreeBytes(WorkFolder.empty() ? "." : WorkFolder); }

int64_t DiskFreeByLetter(uint8_t) { return DiskFreeBytes(0); }

void ResetInputState() {
  KeyBufferCount = 0;
  MouseButtonState = 0;
  MouseKeyFlags = 0;
  MouseMessageX = MouseMessageY = 0;
  MouseX = MouseY = 0;
  WheelDelta = 0;
}

}  // namespace core
