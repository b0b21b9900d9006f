#include "drawing/import_limits.hpp"

#include "core/language_texts.hpp"

namespace drawing {

namespace {
constexpr int16_t kTextRefused = 6204, kTextNotFinite = 6205, kTextBeyond = 6206, kTextLayerKept = 6202;
constexpr int16_t kTextNothingTaken = 1451, kTextCutShort = 6210, kTextKeptBefore = 6211;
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

void ShowCutShort(const std::string& where, bool keptWhatCameBefore) {
  std::string text = core::LanguageText(kTextCutShort, -39);
  if (!where.empty()) text += "\r\n" + where;
  text += "\r\n" + core::LanguageText(keptWhatCameBefore ? kTextKeptBefore : kTextLayerKept, -39);
  core::ShowWarning(text);
}

}  // namespace drawing
