/*
 * Tests the XOR crosshair and arrow pointer on a 320 by 240 headless screen. SetUp fills the
 * screen with a pattern that differs from pixel to pixel and keeps a copy, so Changed() counts
 * every pixel a draw left different. Drawing and then hiding must restore the copy exactly, which
 * holds because each pointer is drawn with XOR. The view window is placed at left 40, top 30,
 * right 300, bottom 239, so the line ends can be checked against it.
 */
#include <gtest/gtest.h>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/main_window.hpp"
#include "platform/backend.hpp"

namespace {

class Crosshair : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetHost(platform::CreateHeadlessBackend(320, 240, "wait 100000\n"));
    core::ResetMainWindowState();
    core::ResetBaseDrawingState();
    core::ResetCrosshairState();
    core::AcquireScreenDC();
    // ReadClientSize fills ScreenMaxX and ScreenMaxY, which the crosshair uses as the screen's
    // last row and column.
    core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
    core::ViewWindow = {1, 40, 30, 300, 239};
    // A background that is not uniform, so a misplaced pixel shows.
    platform::Surface& s = platform::Host().Screen();
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) s.px[size_t(y) * size_t(s.width) + size_t(x)] = uint32_t(x * 977 + y * 131);
    before_ = s.px;
  }
  void TearDown() override { core::ResetMainWindowState(); }

  // Counts pixels that differ from the copy taken in SetUp.
  int Changed() const {
    const auto& px = platform::Host().Screen().px;
    int n = 0;
    for (size_t i = 0; i < px.size(); ++i) n += px[i] != before_[i];
    return n;
  }

  std::vector<uint32_t> before_;
};

TEST_F(Crosshair, XorPointersVanishWhenHidden) {
  struct Case {
    uint8_t mode;
    uint16_t pattern;
    uint16_t square;
    bool drawsLines;
  };
  // Mode 0 with pattern 0x7070 and square 4 checks only that hiding restores the screen, not that
  // anything was drawn.
  const Case cases[] = {{0, 0xFFFF, 0, true}, {0, 0x3333, 5, true}, {1, 0x3333, 0, true},
                        {0, 0x7070, 4, false}, {3, 0xFFFF, 0, true}, {127, 0xFFFF, 0, true}};
  for (const Case& c : cases) {
    core::CursorMode = c.mode;
    core::CrosshairPattern = c.pattern;
    core::CursorSquareHalf = c.square;
    core::MouseX = 100, core::MouseY = 100;
    core::DrawCrosshair(core::MouseX, core::MouseY);
    EXPECT_EQ(core::CrosshairShown, 1);
    if (c.drawsLines) {
      // Checks the case draws before the hide is checked, so an empty draw cannot pass.
      EXPECT_GT(Changed(), 0) << int(c.mode);
    }
    core::HideCrosshair();
    EXPECT_EQ(Changed(), 0) << "mode " << int(c.mode) << " pattern " << c.pattern;
    EXPECT_EQ(core::CrosshairShown, 0);
  }
}

TEST_F(Crosshair, LinesSpanTheViewAndTheRulers) {
  core::CursorMode = 1;
  core::DrawCrosshair(100, 100);
  const platform::Surface& s = platform::Host().Screen();
  // Horizontal from ViewWindow.left - 14 to right (end pixel left out), vertical
  // from ViewWindow.top - 14 down to the screen's last row (left out).
  EXPECT_NE(s.At(26, 100), before_[100 * 320 + 26]);
  // x = 25 is one left of ViewWindow.left - 14 = 26 and stays as it was.
  EXPECT_EQ(s.At(25, 100), before_[100 * 320 + 25]);
  EXPECT_EQ(s.At(300, 100), before_[100 * 320 + 300]);
  EXPECT_NE(s.At(100, 16), before_[16 * 320 + 100]);
  EXPECT_EQ(s.At(100, 15), before_[15 * 320 + 100]);
  // Solid line: every pixel of both lines but their shared crossing point,
  // which XOR-ing twice restores.
  EXPECT_EQ(Changed(), (300 - 26) + (239 - 16) - 2);
}

TEST_F(Crosshair, XorArrowHasItsShape) {
  core::CursorMode = 127;
  core::DrawCrosshair(50, 50);
  // The arrow for mode 127 changes exactly 101 pixels.
  EXPECT_EQ(Changed(), 101);
  const platform::Surface& s = platform::Host().Screen();
  EXPECT_NE(s.At(50, 51), before_[51 * 320 + 50]);   // tip row
  EXPECT_EQ(s.At(51, 51), before_[51 * 320 + 51]);
  EXPECT_EQ(s.At(53, 64), before_[64 * 320 + 53]);   // the notch of row 14
  EXPECT_NE(s.At(55, 64), before_[64 * 320 + 55]);
}

TEST_F(Crosshair, ArrowModeOnlyForgetsThePointer) {
  core::CursorMode = 4;
  // The shown flag is set by hand, with nothing drawn.
  core::CrosshairShown = 1;
  core::HideCrosshair();
  EXPECT_EQ(core::CrosshairShown, 0);
  EXPECT_EQ(Changed(), 0);
}

TEST_F(Crosshair, PatternSettings) {
  const std::pair<uint8_t, uint16_t> cases[] = {{0, 0xFFFF}, {1, 0x3333}, {2, 0x7070}, {4, 0xFFFF}, {6, 0x7070}};
  for (auto [setting, pattern] : cases) {
    core::SetCrosshairPattern(setting);
    EXPECT_EQ(core::CrosshairPattern, pattern) << int(setting);
  }
  // Setting 3 changes nothing, so the 0x7070 left by setting 6 stays.
  core::SetCrosshairPattern(3);  // leaves it as it is
  EXPECT_EQ(core::CrosshairPattern, 0x7070);
}

}  // namespace
