#include "photo/product_services.hpp"

#include "core/language_texts.hpp"
#include "ui/info_lines.hpp"

namespace photo {

namespace {

constexpr int16_t kMsgNotYetAvailable = 4604;
constexpr int16_t kWhite = 261, kInfoTextColor = 12;

void NotYet() { ShowNotYetAvailable(); }
void NotYetOption(int16_t) { ShowNotYetAvailable(); }
bool NotYetFile(const std::string&, int16_t) {
  ShowNotYetAvailable();
  return false;
}
bool NotYetKernel(int16_t) {
  ShowNotYetAvailable();
  return false;
}
void NotYetPreview(const std::string&, bool, float) { ShowNotYetAvailable(); }
void NotYetToolInfo(int16_t, int16_t) { WriteNotYetAvailableInfo(); }
void NotYetTransferInfo(uint8_t) { WriteNotYetAvailableInfo(); }
bool NotYetLineCut(float&, int16_t) {
  ShowNotYetAvailable();
  return false;
}
bool NotYetMethod() {
  ShowNotYetAvailable();
  return false;
}

constexpr TProductServices kStandIns{
    NotYet,          NotYet,          NotYetOption, NotYetOption, NotYetFile,         NotYetKernel,
    NotYetPreview,   NotYetToolInfo,  NotYet,       NotYet,       NotYetTransferInfo, NotYetLineCut,
    NotYetMethod,    NotYetMethod,
};

}  // namespace

TProductServices ProductServices = kStandIns;

void ResetProductServices() { ProductServices = kStandIns; }

void ShowNotYetAvailable() { core::ShowWarning(core::LanguageText(kMsgNotYetAvailable, -39)); }

void WriteNotYetAvailableInfo() {
  ui::WriteInfoLine(1, core::LanguageText(kMsgNotYetAvailable, -39), kWhite, kInfoTextColor);
}

}  // namespace photo
