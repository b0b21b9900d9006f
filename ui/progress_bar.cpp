/*
 * Shows a progress bar in the top of the right-hand column and advances it, with all functions
 * sharing the state below. ProgressStart saves the pixels the bar will cover (only when no bar
 * stands), draws the empty frame and sets the bar's left edge, bottom row, total and filled edge.
 * ProgressStep and ProgressStepPlain then fill from the left up to done/total, and ProgressPulse
 * moves an XOR line instead. ProgressEnd puts the saved pixels back, so ProgressStart must come
 * before the steps and ProgressEnd after them.
 */
#include "ui/progress_bar.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"

namespace ui {

namespace {

constexpr int16_t kBarWidth = 175;
constexpr int16_t kBarHeight = 16;
constexpr int16_t kFillHeight = 14;    // filled rows: bar bottom - 14 .. bar bottom
constexpr int16_t kTextOffsetX = 87;   // the bar's centre
constexpr int16_t kTextOffsetY = 11;
constexpr int16_t kEmptyColour = 260;
constexpr int16_t kFillColour = 12;
constexpr int16_t kTextColour = 274;
constexpr int16_t kSolidFill = 1;
constexpr int16_t kAlignLeft = 0, kAlignCentre = 1, kAlignTop = 2;
constexpr int16_t kXorOp = 7;

// Starts at 1, and ProgressStart and ResetProgressBarState never store less, so the divisions in
// AdvancedEdge and PercentText never divide by zero.
int32_t gTotal = 1;
int16_t gBarLeft = 0;
int16_t gBarBottom = 0;
// The x of the right end already filled; ProgressStart sets it to the bar's left edge and each
// fill moves it right.
int16_t gDrawnX = 0;
int32_t gPulseCount = 0;  // wide enough for any call count a caller gives
core::TBitmap gUnder;     // what the standing bar covers
int16_t gUnderLeft = 0, gUnderTop = 0;
bool gShown = false;

// The filled edge done/total maps to, or -1 when the bar stays as it is
// (disabled, or not beyond what is already filled).
int16_t AdvancedEdge(int32_t done) {
  if (core::ProgressEnabled == 0 || gTotal <= 0) return -1;
  // With a ScreenMaxX of 1023, gBarLeft is 848; done 50 of 200 gives 0.25 * 175 = 43.75, rounded
  // to 44, so the edge is 892.
  const double x = gBarLeft + std::nearbyint(double(done) / double(gTotal) * kBarWidth);
  if (x <= gDrawnX) return -1;
  // A done above total would reach past the bar's right end, so the edge is clamped to the
  // screen's last column.
  return int16_t(std::min<double>(x, core::ScreenMaxX));
}

void SolidRect(int16_t colour, int16_t x1, int16_t x2) {
  core::SetFillStyle(kSolidFill, colour);
  // gBarBottom is one row above the frame's bottom line, so rows gBarBottom - 14 .. gBarBottom lie
  // inside the 16-pixel outline.
  core::DrawFilledRect(x1, int16_t(gBarBottom - kFillHeight), x2, gBarBottom);
}

std::string PercentText(int32_t done) {
  // Capped at 100 for a done above total; done 1 of 3 gives 33.33, rounded to 33, and the text
  // "33%".
  const double p = std::min(100.0, std::nearbyint(double(done) / double(gTotal) * 100.0));
  std::string text = std::to_string(int64_t(p));
  if (text.size() > 5) text.resize(5);
  return text + "%";
}

}  // namespace

void ProgressStart(int32_t total) {
  if (core::ProgressEnabled == 0) return;
  core::HideCrosshair();
  const int16_t x1 = int16_t(core::ScreenMaxX - kBarWidth);
  const int16_t yb = int16_t(core::SideMenuRect.top + kBarHeight);
  // Only the first bar since the last ProgressEnd saves the screen; a restarted bar would
  // otherwise save the old bar, and ProgressEnd would put that back.
  if (!gShown) {
    gUnderLeft = x1, gUnderTop = int16_t(yb - kBarHeight);
    gUnder = core::CopyScreenToBitmap(gUnderLeft, gUnderTop, core::ScreenMaxX, yb);
    gShown = true;
  }
  core::SetCopyMode();
  core::SetFillStyle(kSolidFill, kEmptyColour);
  core::DrawFilledRect(x1, int16_t(yb - kBarHeight), core::ScreenMaxX, yb);
  core::SetDrawColor(kFillColour);
  core::DrawRectOutline(x1, yb, core::ScreenMaxX, int16_t(yb - kBarHeight));
  gBarLeft = x1;
  gBarBottom = int16_t(yb - 1);
  gDrawnX = x1;
  gTotal = total > 0 ? total : 1;
  gPulseCount = 0;
}

void ProgressStep(int32_t done) {
  const int16_t x = AdvancedEdge(done);
  if (x < 0) return;
  SolidRect(kEmptyColour, x, core::ScreenMaxX);  // also wipes the old percentage
  // The filled part is redrawn from the left because the old centred percentage may lie over it
  // too.
  SolidRect(kFillColour, gBarLeft, x);
  core::SetTextAlignment(kAlignCentre, kAlignTop);
  core::SetDrawMode(13, kTextColour);
  core::DrawTextXY(int16_t(gBarLeft + kTextOffsetX), int16_t(gBarBottom - kTextOffsetY), PercentText(done));
  // Copy mode and left alignment are put back so later drawing elsewhere is not changed by the
  // text settings.
  core::SetCopyMode();
  core::SetTextAlignment(kAlignLeft, kAlignTop);
  gDrawnX = x;
}

void ProgressStepPlain(int32_t done) {
  const int16_t x = AdvancedEdge(done);
  if (x < 0) return;
  // Only the new strip from the old edge is filled, so text written by an earlier ProgressStep
  // stays where the fill does not reach.
  SolidRect(kFillColour, gDrawnX, x);
  gDrawnX = x;
}

void ProgressPulse() {
  if (core::ProgressEnabled == 0) return;
  ++gPulseCount;
  if (gTotal <= 0) return;
  // The marker moves one pixel every gTotal calls; with a total of 10, calls 10, 20, 30 move it.
  // At the screen's right end it goes back to one pixel right of the bar's left edge.
  if (gPulseCount % gTotal == 0) {
    gPulseCount = 0;
    ++gDrawnX;
    if (gDrawnX >= core::ScreenMaxX) gDrawnX = int16_t(core::ScreenMaxX - (kBarWidth - 1));
  }
  // Drawn with XOR on every call, so a call that does not move the marker removes the line the
  // call before drew.
  core::SetDrawMode(kXorOp, core::XorColorNumber);
  core::DrawLine(gDrawnX, gBarBottom, gDrawnX, int16_t(gBarBottom - kFillHeight));
  core::SetCopyMode();
}

void ProgressEnd() {
  if (!gShown) return;
  gShown = false;
  core::HideCrosshair();
  if (gUnder) core::PutBitmapAndFree(gUnderLeft, gUnderTop, gUnder);
  gUnder.reset();
}

bool ProgressShown() { return gShown; }

int32_t ProgressBarTotal() { return gTotal; }

// Returns every value to its start without drawing; the saved pixels are released, not put back.
void ResetProgressBarState() {
  gTotal = 1;
  gBarLeft = gBarBottom = gDrawnX = 0;
  gPulseCount = 0;
  gUnder.reset();
  gUnderLeft = gUnderTop = 0;
  gShown = false;
}

}  // namespace ui
