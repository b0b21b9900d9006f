#include "core/language_texts.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/program_hooks.hpp"
#include "core/system_helpers.hpp"

namespace core {

TFile LanguageTextFile;

namespace {

bool gHoldWarnings = false;
std::vector<std::function<std::string()>> gHeldWarnings;

constexpr uint16_t kFileErrorBase = 10000;
constexpr size_t kErrorTextMax = 40;
constexpr const char* kErrorCaption = "Error";
constexpr int16_t kTextErrorCaption = 3382;

// A text that lies (partly) beyond the file's end is a failed read, as the
// block read of a whole text would have been: report it the same way.
void ReportShortRead() {
  SetPendingIOError(EIO);
  CheckIOResult();
  IoErrorCode = 1011;
  LogFileError(0, "\" -> BlockRdL() " + LanguageTextFile.name);
}

// Reads text.size() bytes of text n into text; false after a reported
// failure. The read position is shared by every caller, so each read seeks.
bool ReadTextBytes(int16_t n, std::string& text) {
  const int32_t count = int32_t(text.size());
  int32_t read = 0;
  if (!LanguageTextFile.stream.IsOpen()) {
    FileBlockReadLong(LanguageTextFile, text.data(), count, read);  // reports the closed file
    return false;
  }
  if (n < 0) {
    ReportShortRead();
    return false;
  }
  const int32_t before = IoErrorCode;
  IoErrorCode = 0;
  FileSeek(LanguageTextFile, int32_t(n) * kTextLineBytes);
  if (IoErrorCode == 0) FileBlockReadLong(LanguageTextFile, text.data(), count, read);
  if (IoErrorCode == 0 && read < count) ReportShortRead();
  if (IoErrorCode != 0) return false;
  IoErrorCode = before;
  return true;
}

// Every box waits for the buttons to be released first, so that the click
// that opened it does not also answer it.
bool Box(const std::string& caption, const std::string& text, uint16_t buttons) {
  CallHook(Hooks.WaitMouseRelease);
  return ShowMessageBox(caption, text, buttons);
}

}  // namespace

// ---- Texts by number ------------------------------------------------------------------

bool OpenLanguageTextFile(const std::string& path) {
  LanguageTextFile.stream.Close();
  LanguageTextFile.assigned = false;  // an empty name must not reopen the last file
  FileAssign(LanguageTextFile, path);
  if (LanguageTextFile.assigned) FileReset(LanguageTextFile, 1, kAccessRead);
  return LanguageTextFile.stream.IsOpen();
}

void CloseLanguageTextFile() {
  if (LanguageTextFile.stream.IsOpen()) FileClose(LanguageTextFile);
}

std::string LanguageText(int16_t n, int16_t len) {
  std::string text(size_t(std::abs(int32_t(len))), ' ');
  if (!text.empty() && !ReadTextBytes(n, text)) text.assign(text.size(), ' ');
  if (len < 0)
    while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string LanguageTextFixed(uint16_t n) { return LanguageText(int16_t(n), kTextColumns); }

// ---- Message boxes ---------------------------------------------------------------------

bool AskYesNo(const std::string& question) { return Box(EditionName(), question, kMbYesNo); }

bool AskYesNoByNumber(int16_t n) { return AskYesNo(LanguageText(n, -kTextColumns)); }

bool AskYesNoByNumber(int16_t n, bool& answer) {
  answer = AskYesNoByNumber(n);
  return answer;
}

bool AskYesNoTwoLines(const std::string& line1, const std::string& line2, bool& answer) {
  answer = AskYesNo(line1 + "\r\n" + line2);
  return answer;
}

void ShowWarning(const std::string& text) { Box(EditionName(), text, kMbOk); }

void ShowWarningWhenReady(std::function<std::string()> text) {
  if (gHoldWarnings) gHeldWarnings.push_back(std::move(text));
  else ShowWarning(text());
}

void HoldWarnings() { gHoldWarnings = true; }

void ShowHeldWarnings() {
  gHoldWarnings = false;
  std::vector<std::function<std::string()>> held;
  held.swap(gHeldWarnings);
  for (const auto& text : held) ShowWarning(text());
}

void ShowWarningBuffer(const TMessageBuffer& buffer) {
  CallHook(Hooks.WaitMouseRelease);
  ShowMessageBoxZ(EditionName(), MessageBufferText(buffer), kMbOk);
}

std::string ErrorTextOf(uint16_t n) {
  std::string text;
  if (n <= kFileErrorBase) {
    text = LanguageText(int16_t(n), -kTextColumns);
  } else {
    char number[8];
    std::snprintf(number, sizeof number, "%3u", unsigned(n - kFileErrorBase));
    text = std::string(" File-Error IOResult=") + number;
  }
  if (text.size() > kErrorTextMax) text.resize(kErrorTextMax);
  return text;
}

void ShowErrorText(uint16_t n) { ShowErrorBox(ErrorTextOf(n)); }

namespace {

// The caption in the session's language; its own word while no text file is
// open or holds none. Looking it up leaves the error being reported as it was.
std::string ErrorCaption() {
  if (!LanguageTextFile.stream.IsOpen()) return kErrorCaption;
  const int32_t code = IoErrorCode;
  const int16_t state = FileErrorState;
  const std::string s = LanguageText(kTextErrorCaption, -20);
  IoErrorCode = code;
  FileErrorState = state;
  return s.empty() ? kErrorCaption : s;
}

uint32_t gErrorBoxes = 0;

}  // namespace

void ShowErrorBox(const std::string& text) {
  ++gErrorBoxes;
  Box(ErrorCaption(), text, kMbOk);
}

uint32_t ErrorBoxesShown() { return gErrorBoxes; }

void ResetLanguageTextsState() {
  gHoldWarnings = false;
  gHeldWarnings.clear();
  LanguageTextFile.stream.Close();
  LanguageTextFile.name.clear();
  LanguageTextFile.assigned = false;
  LanguageTextFile.recordSize = 1;
  LanguageTextFile.accessMode = kAccessReadWrite;
}

}  // namespace core
