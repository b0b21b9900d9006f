#pragma once
// Texts by number from "TRUV.TX0" and the three kinds of message box.
#include <cstdint>
#include <string>

namespace core {

inline constexpr int kTextLineBytes = 42;  // 40 characters + CR LF

// Opens (reads) the numbered text file; false when it is missing.
bool OpenLanguageTextFile(const std::string& path);
void CloseLanguageTextFile();

// |len| characters of text n; a negative len removes trailing blanks.
std::string LanguageText(int16_t n, int16_t len);
std::string LanguageTextFixed(uint16_t n);

bool AskYesNo(const std::string& question);
bool AskYesNoByNumber(int16_t n);
void ShowWarning(const std::string& text);
void ShowErrorText(uint16_t n);
void ShowErrorBox(const std::string& text);

}  // namespace core
