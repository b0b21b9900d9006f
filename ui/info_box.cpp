#include "ui/info_box.hpp"

#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/main_window.hpp"
#include "core/sounds.hpp"
#include "core/system_helpers.hpp"
#include "ui/picture_archive.hpp"
#include "ui/relief_previews.hpp"
#include "ui/view_input.hpp"

namespace ui {

std::unique_ptr<TInfoBoxRecord> InfoBoxRecord;

namespace {

constexpr int16_t kBlack = 274;
constexpr int16_t kRowPitch = 14;
constexpr int16_t kBannerLastColumn = 392;  // the picture area is 393 x 99
constexpr int16_t kBannerStepMs = 40;
constexpr int16_t kSoundInfo = 20, kSoundStop = -1;
constexpr int16_t kBeepInformation = 2;

}  // namespace

void OpenInfoBox() {
  core::HideCrosshair();
  core::CursorMode = 4;
  InfoBoxRecord = std::make_unique<TInfoBoxRecord>();
  TScreenWindow& w = InfoBoxRecord->window;
  w.left = int16_t((core::ScreenMaxX - 408) / 2);
  w.top = int16_t((core::ScreenMaxY - (kInfoBoxRows * 16 - 1)) / 2);
  w.right = int16_t(w.left + 406);
  w.bottom = int16_t(w.top + kInfoBoxRows * 16 - 2);
  w.lines = kInfoBoxRows;
  InfoBoxRecord->firstTextY = int16_t(w.top + (kInfoBoxRows - kInfoBoxTextRow) * 16 + 4);
  RegisterRepaintWindow(DrawInfoBox, w);
}

void DrawInfoBox() {
  if (!InfoBoxRecord) return;
  const TScreenWindow& w = InfoBoxRecord->window;
  core::HideCrosshair();
  DrawStandardPanel(w.left, w.top, w.right, w.bottom, "");
  FillBlueWhiteGradient(int16_t(w.left + 4), int16_t(w.top + 4), int16_t(w.right - 4), int16_t(w.bottom - 4));
  DrawSunkenFrame(int16_t(w.left + 4), int16_t(w.top + 4), int16_t(w.right - 4), int16_t(w.bottom - 4));
  core::SetDrawMode(13, kBlack);
  core::SetDrawColor(kBlack);
  core::SetTextAlignment(0, 2);
  const int16_t x = int16_t(w.left + 16), t = InfoBoxRecord->firstTextY;
  auto y = [t](int row) { return int16_t(t + kRowPitch * row); };
  core::DrawLabelText(x, y(0), core::EditionName());
  core::DrawLabelText(x, y(1), core::ProgramSubtitleText());
  core::DrawLabelText(x, y(2), core::VersionText());
  std::string line1, line2;
  core::RunningTimeLines(line1, line2);
  core::DrawLabelTextSized(x, y(12), line1, 6, 12);
  core::DrawLabelTextSized(x, y(13), line2, 6, 12);
}

void RunInfoBoxPicture() {
  if (!InfoBoxRecord) return;
  TInfoBoxRecord& box = *InfoBoxRecord;
  const int16_t x = int16_t(box.window.left + 7), y = int16_t(box.window.top + 5);
  LoadPictureFromArchive(kPictureArchiveName, kInfoPicture, box.picture, box.columns);
  if (box.picture) core::PutBitmap(x, y, box.picture);
  if (!core::PlaySoundById(kSoundInfo)) core::PlayMessageBeep(kBeepInformation);
  WaitMouseRelease();
  int16_t phase = 0;
  uint32_t lastTick = core::TickCountMs();
  for (;;) {
    if (!box.columns.empty()) ScrollPictureBanner(x, kBannerLastColumn, y, kBannerStepMs, phase, lastTick, box.columns);
    core::RefreshMouseState();
    // A close request of the window ends the box too and stays pending for the main loop.
    if (core::KeyBufferCount > 0 || core::MouseButtonState != 0 || core::RepaintFlag == 1 || core::CloseRequested)
      break;
    // Nothing to do before the banner's next step or the user's input. A
    // banner that does not move has its step long past: input alone.
    const uint32_t nextStep = lastTick + uint32_t(kBannerStepMs) + 1;
    if (int32_t(nextStep - core::TickCountMs()) > 0) core::WaitForMessageUntil(nextStep);
    else core::WaitForMessage();
  }
  core::PlaySoundById(kSoundStop);
  if (core::KeyBufferCount > 0) core::ReadKeyCode();
  if (!box.columns.empty()) EndPictureBanner(x, kBannerLastColumn, y, box.columns);
}

void CloseInfoBox() {
  if (InfoBoxRecord) CloseRepaintWindow(InfoBoxRecord->window);
  InfoBoxRecord.reset();
  core::ClearKeyBuffer();
  // The click that closed the box must not reach the screen under it.
  WaitMouseRelease();
}

void ShowInfoBox() {
  OpenInfoBox();
  DrawInfoBox();
  RunInfoBoxPicture();
  CloseInfoBox();
}

}  // namespace ui
