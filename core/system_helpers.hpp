#pragma once
// Thin services over the operating system: beeps by kind, the message box
// all messages go through, mouse capture, the tick count, the product's
// display name, starting other programs.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

extern int16_t EditionCode;  // 18: this product

// Message box button sets, as the callers pass them.
enum : uint16_t {
  kMbOk = 0,
  kMbOkCancel = 1,
  kMbAbortRetryIgnore = 2,
  kMbYesNoCancel = 3,
  kMbYesNo = 4,
  kMbRetryCancel = 5,
};

void PlayMessageBeep(int16_t kind);
// Caption and text in the DOS code page; CR LF separates lines.
// A seam for tests: sees the caption and text of every message box before it
// is shown. Null in the program.
extern void (*MessageBoxObserver)(const std::string& caption, const std::string& text);
bool ShowMessageBox(const std::string& caption, const std::string& text, uint16_t buttons);
// The same for a long text that is not converted.
bool ShowMessageBoxZ(const std::string& caption, const std::string& text, uint16_t buttons);
// The button that answered a box (caption and text as ShowMessageBox takes them).
enum : int16_t { kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5, kIdYes = 6, kIdNo = 7 };
int16_t ShowMessageBoxButton(const std::string& caption, const std::string& text, uint16_t buttons);
// The text of the box shown last, as it was passed in (tests read it).
extern std::string LastMessageBoxText;
// Set while the exit question is showing, so that a scripted run whose
// script has run out can answer it.
extern bool ExitQuestionShowing;

void CaptureMouse();
void ReleaseMouseCapture();
uint32_t TickCountMs();
std::string EditionName();
// Starts a program and returns at once, in the folder given (else in ours);
// a program that cannot be started is reported with a warning naming it.
bool RunProgram(const std::vector<std::string>& argv, const std::string& folder = {});
// Starts a program and waits for its end; false when it could not be started
// (reported) or its end could not be read.
bool RunProcessAndWait(const std::vector<std::string>& argv, bool hidden);
// Opens a document or a link with the desktop's program for it (one
// argument, no shell); a missing opener is reported with a warning.
bool OpenDocumentOrLink(const std::string& target);
std::string WindowsFolder();
std::string FileRecordName(std::string_view rawName);

}  // namespace core
