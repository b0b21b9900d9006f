#include "drawing/import_limits.hpp"

#include <algorithm>

#include "core/language_texts.hpp"

namespace drawing {

namespace {
constexpr int16_t kTextRefused = 6204, kTextNotFinite = 6205, kTextBeyond = 6206, kTextLayerKept = 6202;
constexpr int16_t kTextNothingTaken = 1451, kTextCutShort = 6210, kTextKeptBefore = 6211;
constexpr int16_t kTextLine = 6061, kTextSkipped = 6062, kTextCheckResult = 2697;
constexpr size_t kSkippedShown = 8;
}

void ShowRefusedValues(const TRefusedValues& refused) {
  std::string text = core::LanguageText(kTextRefused, -39);
  if (refused.notFinite > 0)
    text += "\r\n" + core::LanguageText(kTextNotFinite, -39) + " " + std::to_string(refused.notFinite);
  if (refused.beyond > 0) text += "\r\n" + core::LanguageText(kTextBeyond, -39) + " " + std::to_string(refused.beyond);
  core::ShowWarning(text + "\r\n" + core::LanguageText(kTextLayerKept, -39));
}

void ShowNothingTaken() {
  core::ShowWarning(core::LanguageText(kTextNothingTaken, -39) + "\r\n" + core::LanguageText(kTextLayerKept, -39));
}

void NameSkippedWord(std::vector<TSkippedWord>& skipped, const std::string& word, int32_t line) {
  if (std::none_of(skipped.begin(), skipped.end(), [&](const TSkippedWord& s) { return s.word == word; }))
    skipped.push_back({word, line});
}

void ShowSkippedWords(const std::vector<TSkippedWord>& skipped) {
  if (skipped.empty()) return;
  std::string text = core::LanguageText(kTextSkipped, -39);
  const std::string line = core::LanguageText(kTextLine, -39);
  for (size_t k = 0; k < skipped.size() && k < kSkippedShown; ++k)
    text += "\r\n" + skipped[k].word + " (" + line + " " + std::to_string(skipped[k].line) + ")";
  if (skipped.size() > kSkippedShown) text += "\r\n...";
  core::ShowWarning(text + "\r\n" + core::LanguageText(kTextCheckResult, -39));
}

void ShowCutShort(const std::string& where, bool keptWhatCameBefore) {
  std::string text = core::LanguageText(kTextCutShort, -39);
  if (!where.empty()) text += "\r\n" + where;
  text += "\r\n" + core::LanguageText(keptWhatCameBefore ? kTextKeptBefore : kTextLayerKept, -39);
  core::ShowWarning(text);
}

}  // namespace drawing
