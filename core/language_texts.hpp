#pragma once
// Texts by number from "TRUV.TX0" and the three kinds of message box
// (yes/no question, warning, error) that the whole program uses.
//
// No user text is written into the program: a language is changed by
// copying another text file over "TRUV.TX0". Text n is the line at byte
// n x 42 (40 characters + CR LF), of which the first 39 columns are used.
#include <cstdint>
#include <functional>
#include <string>

#include "core/checked_files.hpp"
#include "core/string_helpers.hpp"

namespace core {

inline constexpr int kTextLineBytes = 42;  // 40 characters + CR LF
inline constexpr int kTextColumns = 39;

// The numbered text file, open read-only (record size 1) for the whole run.
extern TFile LanguageTextFile;

// Opens the numbered text file through the checked operations (a missing
// file is reported as any failed opening); false when it is not open.
bool OpenLanguageTextFile(const std::string& path);
// Closes it when it is open; the language switch reopens it.
void CloseLanguageTextFile();

// |len| characters of text n; a negative len removes trailing blanks. A text
// that cannot be read whole (beyond the file's end, file not open) runs the
// read's failure protocol and comes back as blanks.
std::string LanguageText(int16_t n, int16_t len);
// The 39 columns of text n, blanks kept.
std::string LanguageTextFixed(uint16_t n);

// Every box first waits until no mouse button is pressed, so that the click
// that led to it does not answer it. Questions and warnings carry the
// program's display name as caption, errors "Error".
bool AskYesNo(const std::string& question);
bool AskYesNoByNumber(int16_t n);
bool AskYesNoByNumber(int16_t n, bool& answer);
bool AskYesNoTwoLines(const std::string& line1, const std::string& line2, bool& answer);
void ShowWarning(const std::string& text);
// A warning that may come before the window and the texts exist (the
// settings are checked first of all in the start-up): while warnings are
// held it waits, text unbuilt, for ShowHeldWarnings; otherwise it is built
// and shown at once. The start-up holds warnings from its first step until
// the main screen stands.
void ShowWarningWhenReady(std::function<std::string()> text);
void HoldWarnings();
// Shows the held warnings in their order and stops holding.
void ShowHeldWarnings();
// A warning longer than a short string, built with AppendMessageText.
void ShowWarningBuffer(const TMessageBuffer& buffer);
// Text n up to 10000; above, " File-Error IOResult=" and n - 10000 in three
// places (callers pass IoErrorCode + 10000). Cut to 40 characters.
void ShowErrorText(uint16_t n);
// The text ShowErrorText shows.
std::string ErrorTextOf(uint16_t n);
void ShowErrorBox(const std::string& text);
// Error boxes shown since the program started. Long work during which one
// was shown has failed, whatever error code it left (ui/work_report.hpp).
uint32_t ErrorBoxesShown();

// Closes the text file without reporting; no warning held.
void ResetLanguageTextsState();

}  // namespace core
