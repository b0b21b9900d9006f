#include "core/language_texts.hpp"

#include <cstdio>

#include "core/system_helpers.hpp"
#include "platform/files.hpp"

namespace core {
namespace {

std::string gTexts;  // the whole file, read once: it never changes while it is open
bool gOpen = false;

}  // namespace

bool OpenLanguageTextFile(const std::string& path) {
  gTexts.clear();
  gOpen = platform::ReadWholeFile(path, gTexts) == 0;
  return gOpen;
}

void CloseLanguageTextFile() {
  gTexts.clear();
  gOpen = false;
}

std::string LanguageText(int16_t n, int16_t len) {
  const size_t count = size_t(len < 0 ? -int(len) : len);
  std::string t(count, ' ');
  if (n >= 0) {
    const size_t at = size_t(n) * kTextLineBytes;
    for (size_t i = 0; i < count && at + i < gTexts.size(); ++i) t[i] = gTexts[at + i];
  }
  if (len < 0)
    while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

std::string LanguageTextFixed(uint16_t n) { return LanguageText(int16_t(n), 39); }

bool AskYesNo(const std::string& question) { return ShowMessageBox(EditionName(), question, kMbYesNo); }

bool AskYesNoByNumber(int16_t n) { return AskYesNo(LanguageText(n, -39)); }

void ShowWarning(const std::string& text) { ShowMessageBox(EditionName(), text, kMbOk); }

void ShowErrorText(uint16_t n) {
  std::string text;
  if (n <= 10000) {
    text = LanguageText(int16_t(n), -39);
  } else {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%3u", unsigned(n - 10000));
    text = std::string(" File-Error IOResult=") + buf;
  }
  if (text.size() > 40) text.resize(40);
  ShowErrorBox(text);
}

void ShowErrorBox(const std::string& text) { ShowMessageBox("Error", text, kMbOk); }

}  // namespace core
