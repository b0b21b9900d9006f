#include "ui/projection_pad.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/param_store.hpp"
#include "ui/headless_screen.hpp"
#include "ui/bitmap_store.hpp"
#include "ui/rotation_panel.hpp"

namespace {

std::string Centre(const ui::TButtonRect& b) {
  return std::to_string((b.left + b.right) / 2) + " " + std::to_string((b.top + b.bottom) / 2);
}

class ProjectionPad : public ::testing::Test {
 protected:
  void SetUp() override {
    core::ResetParamStoreState();
    core::ParamImage = std::make_unique<core::TParamImage>();
    ui::ResetProjectionPadState();
    Start("wait 1\n");  // the screen size places the buttons
    ui::LoadBitmapStore();
  }
  void TearDown() override {
    ui::ResetProjectionPadState();
    core::ResetParamStoreState();
    core::ClearBitmapResources();
    core::ResetMainWindowState();
    ui::ResetOwnWindowsState();
  }

  static void Settings(float rotation, float tilt, int16_t layout, uint8_t mode = 1) {
    ui::TProjectionViewSettings s = ui::ReadProjectionViewSettings();
    s.rotation = rotation, s.tilt = tilt, s.padLayout = layout, s.displayMode = mode;
    ui::WriteProjectionViewSettings(s);
  }

  // The pad's button `n` for the layout in block 5.
  static std::string Button(int n, int16_t kind = 0) {
    return Centre(ui::ProjectionPadLayout(ui::ReadProjectionViewSettings().padLayout, kind).buttons[size_t(n)]);
  }

  static void Start(const std::string& script) {
    ui_test::StartHeadlessScreen("wait 50\n" + script, 1024, 768);
    core::ViewWindow = {1, 0, 51, core::ScreenMaxX, core::ScreenMaxY};
    core::RepaintFlag = 0;
  }

  // One call on a fresh screen (the pad's own window kept across calls).
  uint8_t Run(const std::string& script, bool freshScreen = true) {
    if (freshScreen) Start(script);
    uint8_t result = 0;
    ui::RunProjectionViewPad(rotation, tilt, kind, mode, result);
    return result;
  }

  float rotation = 0, tilt = 0;
  int16_t kind = 0;
  uint8_t mode = 0;
};

TEST_F(ProjectionPad, CompactLayoutSitsInTheMiddle) {
  Start("wait 1\n");
  const ui::TProjectionPadLayout l = ui::ProjectionPadLayout(1, 0);
  EXPECT_EQ(+l.window.left, 336);
  EXPECT_EQ(+l.window.right, 674);
  EXPECT_EQ(+l.window.top, 238);
  EXPECT_EQ(+l.window.bottom, 482);
  EXPECT_EQ(+l.buttons[8].left, 631);
  EXPECT_EQ(+l.buttons[8].top, 358);
  const ui::TProjectionPadLayout k = ui::ProjectionPadLayout(1, 2);
  EXPECT_EQ(+k.window.top, 176);
  EXPECT_EQ(k.buttons[17].right - k.buttons[17].left, 77);
  EXPECT_EQ(+k.buttons[14].left, 342);
}

// Holding "turn right" from 80: one step at once, the second after the
// first repeat delay of 500 ms, then the 70 ms repeats change nothing.
TEST_F(ProjectionPad, HeldTurnButtonRepeatsOnTheVirtualClock) {
  struct Case {
    int holdMs;
    float rotation;
    uint32_t readouts;  // the opening's and one per shown change
  } cases[] = {{300, 85, 2}, {800, 89.99f, 3}, {1500, 89.99f, 3}};
  for (const auto& c : cases) {
    Settings(80, 30, 1);
    const std::string b8 = Button(8), ok = Button(12);
    const uint32_t before = ui::ProjectionPadReadoutDraws();
    const uint8_t result =
        Run("press " + b8 + "\nwait " + std::to_string(c.holdMs) + "\nrelease " + b8 + "\nwait 50\nclick " + ok + "\n");
    EXPECT_EQ(result, ui::kPadOk) << c.holdMs;
    EXPECT_FLOAT_EQ(rotation, +c.rotation) << c.holdMs;
    EXPECT_FLOAT_EQ(tilt, 30) << c.holdMs;
    EXPECT_EQ(ui::ProjectionPadReadoutDraws() - before, +c.readouts) << c.holdMs;
    EXPECT_FLOAT_EQ(ui::ReadProjectionViewSettings().rotation, +c.rotation) << "OK writes block 5";
    EXPECT_EQ(ui::ProjectionPadState, nullptr) << "OK closes the pad";
  }
}

TEST_F(ProjectionPad, StepsRoundAndClamp) {
  struct Case {
    float rotation, tilt;
    int button;
    float rotationAfter, tiltAfter;
    uint32_t readouts;
  } cases[] = {
      {30, 0, 10, 30, 0, 1},       // tilt down at 0: no change, nothing redrawn
      {12.6f, 20, 4, 13, 25, 2},   // the other angle's step rounds the rotation
      {-87, 10, 6, -89.99f, 10, 2},
      {0, 88, 5, 5, 89.99f, 2},
  };
  for (const auto& c : cases) {
    Settings(c.rotation, c.tilt, 1);
    const uint32_t before = ui::ProjectionPadReadoutDraws();
    const uint8_t result = Run("click " + Button(c.button) + "\nwait 50\nclick " + Button(12) + "\n");
    EXPECT_EQ(result, ui::kPadOk);
    EXPECT_FLOAT_EQ(rotation, +c.rotationAfter) << c.button;
    EXPECT_FLOAT_EQ(tilt, +c.tiltAfter) << c.button;
    EXPECT_EQ(ui::ProjectionPadReadoutDraws() - before, +c.readouts) << c.button;
  }
}

TEST_F(ProjectionPad, DisplayModeCyclesAndCancelKeepsBlock5) {
  Settings(10, 10, 1, 2);
  std::string script;
  for (int i = 0; i < 4; ++i) script += "click " + Button(7) + "\nwait 50\n";
  script += "click " + Button(8) + "\nwait 50\nclick 100 100 right\n";
  EXPECT_EQ(Run(script), ui::kPadCancel);
  EXPECT_EQ(mode, 2);
  EXPECT_FLOAT_EQ(rotation, 15);
  EXPECT_FLOAT_EQ(ui::ReadProjectionViewSettings().rotation, 10) << "cancel writes nothing";
  EXPECT_EQ(ui::ProjectionPadState, nullptr);
}

// In the wide layout every shown step is a new picture for the caller: the
// pad returns 'a' with block 5 written and stays open; the next call goes on
// in the same window, so closing it puts back the screen from before the
// first call even though the caller drew over it in between.
TEST_F(ProjectionPad, WideLayoutReturnsEachStepAndKeepsItsWindow) {
  Settings(0, 40, 0);
  const std::string ok = Button(12);
  Start("click " + Button(8) + "\nwait 50\nclick " + ok + "\n");
  const ui::TProjectionPadLayout l = ui::ProjectionPadLayout(0, 0);
  const int16_t x = int16_t(l.window.left + 3), y = int16_t(l.window.bottom - 3);
  core::FillBar(0, 0, core::ScreenMaxX, core::ScreenMaxY, 0xFF0000);
  EXPECT_EQ(Run("", false), ui::kPadAnglesChanged);
  EXPECT_FLOAT_EQ(rotation, 5);
  EXPECT_FLOAT_EQ(ui::ReadProjectionViewSettings().rotation, 5);
  ASSERT_NE(ui::ProjectionPadState, nullptr);
  EXPECT_EQ(+ui::ProjectionPadState->open, 1);
  EXPECT_EQ(+ui::ProjectionPadState->left, +l.window.left);
  core::FillBar(0, 0, core::ScreenMaxX, core::ScreenMaxY, 0x0000FF);  // the caller's new picture
  EXPECT_EQ(Run("", false), ui::kPadOkWide);
  EXPECT_EQ(ui::ProjectionPadState, nullptr);
  EXPECT_EQ(platform::Host().Screen().At(x, y) & 0xFFFFFFu, 0xFF0000u) << "the first call's saved screen came back";
}

TEST_F(ProjectionPad, KindButtonsAndLayoutSwitch) {
  Settings(0, 0, 1);
  kind = 1;
  EXPECT_EQ(Run("click " + Button(16, 1) + "\nwait 50\nclick " + Button(1, 1) + "\n"), ui::kPadWideLayout);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(ui::ReadProjectionViewSettings().padLayout, 0);
  ASSERT_NE(ui::ProjectionPadState, nullptr);
  EXPECT_EQ(Run("click " + Button(2) + "\n"), ui::kPadZoom);
  EXPECT_EQ(ui::ProjectionPadState, nullptr) << "zoom with a kind closes the pad";
}

}  // namespace
