#include "drawing/import_limits.hpp"

#include "core/language_texts.hpp"

namespace drawing {

namespace {
constexpr int16_t kTextRefused = 6204, kTextNotFinite = 6205, kTextBeyond = 6206, kTextLayerKept = 6202;
}

void ShowRefusedValues(const TRefusedValues& refused) {
  std::string text = core::LanguageText(kTextRefused, -39);
  if (refused.notFinite > 0)
    text += "\r\n" + core::LanguageText(kTextNotFinite, -39) + " " + std::to_string(refused.notFinite);
  if (refused.beyond > 0) text += "\r\n" + core::LanguageText(kTextBeyond, -39) + " " + std::to_string(refused.beyond);
  core::ShowWarning(text + "\r\n" + core::LanguageText(kTextLayerKept, -39));
}

}  // namespace drawing
