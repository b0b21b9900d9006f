#include "photo/product_services.hpp"

#include "core/language_texts.hpp"
#include "core/path_files.hpp"
#include "core/work_area.hpp"
#include "drawing/work_view.hpp"
#include "ui/info_lines.hpp"

namespace photo {

namespace {

constexpr int16_t kMsgNotYetAvailable = 4604;
constexpr int16_t kWhite = 261, kInfoTextColor = 12;
constexpr uint8_t kModeToolPathLayers = 10;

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
// Until the material-removal preview is there, the result is shown as paths
// on the drawing, with the info line.
void NotYetPreview(const std::string& pathFile, bool, float) {
  if (core::FileSizeByName(pathFile) < int64_t(sizeof(core::TPathRecord))) return;
  drawing::RedrawView("", core::WorkAreaBox, kModeToolPathLayers);
  WriteNotYetAvailableInfo();
}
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
