// The progress bar on a headless 640 x 480 screen: the bar spans x 464-639
// and y 51-67 under a side menu whose top is 51; its fill rows are 52-66.
#include "ui/progress_bar.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "platform/backend.hpp"
#include "platform/images.hpp"
#include "ui/edit_fixture.hpp"

namespace {

constexpr int kLeft = 464, kRight = 639, kFillRow = 66, kTextTop = 52, kTextBottom = 67;

class ProgressBar : public edit_test::EditFixture {
 protected:
  void SetUp() override {
    EditFixture::SetUp();
    ui::ResetProgressBarState();
    core::SideMenuRect = {1, core::SideColumnLeft, 51, core::ScreenMaxX, 400};
    core::ProgressEnabled = 1;
    ui_test::SetDistinctPaletteColors();
  }
  void TearDown() override {
    if (HasFailure()) platform::SaveSurfacePng(Screen(), std::string("progress_bar_failed_") + Name() + ".png");
    ui::ResetProgressBarState();
    core::ProgressEnabled = 0;
    EditFixture::TearDown();
  }
  static std::string Name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
  static constexpr uint32_t kFill = 0x5E8C56;  // palette entry 12 as set above
  static platform::Surface& Screen() { return platform::Host().Screen(); }
  static uint32_t At(int x, int y) { return Screen().px[size_t(y) * size_t(Screen().width) + size_t(x)]; }
  // Far darker than the fill and the empty bar: ink of the black text,
  // which may be smoothed at its edges.
  static bool Dark(uint32_t rgb) { return (rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF) < 150; }
  // The columns of the percentage text: dark pixels inside the bar.
  static std::pair<int, int> TextSpan() {
    int lo = kRight, hi = -1;
    for (int y = kTextTop; y < kTextBottom; ++y)
      for (int x = kLeft + 1; x < kRight; ++x)
        if (Dark(At(x, y))) lo = std::min(lo, x), hi = std::max(hi, x);
    return {lo, hi};
  }
};

TEST_F(ProgressBar, DrawsNothingBeforeTheLayout) {
  core::ProgressEnabled = 0;
  const platform::Surface before = Screen();
  ui::ProgressStart(10);
  ui::ProgressStep(5);
  ui::ProgressStepPlain(7);
  for (int i = 0; i < 5; ++i) ui::ProgressPulse();
  EXPECT_EQ(Screen().px, before.px);
}

TEST_F(ProgressBar, StartDrawsTheEmptyOutlinedBar) {
  ui::ProgressStart(100);
  EXPECT_EQ(At(kLeft + 50, 60), core::ColorOfNumber(260));
  EXPECT_EQ(At(kLeft, 60), kFill);
  EXPECT_EQ(At(kLeft + 50, 51), kFill);
  EXPECT_EQ(At(kLeft + 50, 67), kFill);
  EXPECT_EQ(TextSpan().second, -1);
}

TEST_F(ProgressBar, StepsFillToTheRoundedEdge) {
  struct Case {
    int32_t total, done;
    int edge;          // last filled column; -1 none
    bool fullText;     // "100%" is wider than a two- or three-character text
  };
  const Case cases[] = {
      {1000, 100, kLeft + 18, false},  // 17.5 rounds to the even 18
      {1000, 300, kLeft + 52, false},  // 52.5 rounds to the even 52
      {0, 1, kRight, true},            // total 0 counts as 1
      {-5, 1, kRight, true},
      {10, 20, kRight, true},          // beyond the total: to the screen edge, 100%
  };
  for (const Case& c : cases) {
    ui::ProgressStart(c.total);
    ui::ProgressStep(c.done);
    const uint32_t fill = kFill, empty = core::ColorOfNumber(260);
    EXPECT_EQ(At(kLeft + 1, kFillRow), fill) << c.total << "/" << c.done;
    EXPECT_EQ(At(c.edge, kFillRow), fill) << c.total << "/" << c.done;
    if (c.edge < kRight) {
      EXPECT_EQ(At(c.edge + 1, kFillRow), empty) << c.total << "/" << c.done;
    }
    const auto [lo, hi] = TextSpan();
    ASSERT_GE(hi, lo) << "no percentage text";
    EXPECT_NEAR((lo + hi) / 2.0, kLeft + 87, 4.0);
    EXPECT_EQ(hi - lo + 1 > 24, c.fullText) << lo << ".." << hi;
  }
}

TEST_F(ProgressBar, NeverMovesBackAndZeroDrawsNothing) {
  ui::ProgressStart(1000);
  platform::Surface before = Screen();
  ui::ProgressStep(0);
  EXPECT_EQ(Screen().px, before.px);
  ui::ProgressStep(500);
  before = Screen();
  ui::ProgressStep(499);  // the same column
  ui::ProgressStep(100);
  ui::ProgressStepPlain(100);
  EXPECT_EQ(Screen().px, before.px);
}

TEST_F(ProgressBar, PlainStepKeepsTheTextAndFillsOn) {
  ui::ProgressStart(1000);
  ui::ProgressStep(100);
  const auto span = TextSpan();
  ui::ProgressStepPlain(300);
  EXPECT_EQ(At(kLeft + 52, kFillRow), kFill);
  EXPECT_EQ(At(kLeft + 53, kFillRow), core::ColorOfNumber(260));
  EXPECT_EQ(TextSpan(), span);
}

TEST_F(ProgressBar, PulseMovesEveryTotalCallsAndWraps) {
  const uint32_t empty = core::ColorOfNumber(260);
  ui::ProgressStart(3);
  const uint32_t outline = At(kLeft, 60);
  ui::ProgressPulse();
  ui::ProgressPulse();
  EXPECT_EQ(At(kLeft, 60), outline);  // drawn twice in XOR: as before
  ui::ProgressPulse();
  EXPECT_NE(At(kLeft + 1, 60), empty);
  EXPECT_EQ(At(kLeft + 2, 60), empty);

  ui::ProgressStart(1);
  for (int i = 0; i < 175; ++i) ui::ProgressPulse();
  // Columns 465..638 passed once each; the 175th call wrapped to 465 again.
  EXPECT_EQ(At(kLeft + 1, 60), empty);
  EXPECT_NE(At(kLeft + 2, 60), empty);
  EXPECT_NE(At(kRight - 1, 60), empty);
}

}  // namespace
