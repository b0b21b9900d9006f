/*
 * Drives ui::RunProjectionPanel on a headless 1024 x 768 screen through scripted clicks and keys
 * at fixed button centres. Each Run starts a fresh screen, so the angles and position passed by
 * reference are the only state carried between calls. The checks cover the panel's rectangle,
 * angle steps with rounding and clamping, read-out redraws, the cycling position and the result
 * codes: 2 after OK, 3 after Esc, a right click or the Esc key.
 */
#include "ui/rotation_panel.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/main_window.hpp"
#include "platform/backend.hpp"
#include "ui/own_windows.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"
#include "ui/headless_screen.hpp"

namespace {

// Centres of the buttons on a 1024 x 768 screen (pad origin 551, 299).
constexpr const char* kTurnRight = "651 359";
// Each centre is an offset from the pad origin, e.g. turn right at 100, 60 past 551, 299.
constexpr const char* kTurnLeft = "571 359";
constexpr const char* kPosA = "611 359";
constexpr const char* kDown = "611 399";
constexpr const char* kOk = "581 439";
constexpr const char* kEsc = "641 439";

class RotationPanel : public ::testing::Test {
 protected:
  void TearDown() override {
    core::ResetMainWindowState();
    ui::ResetOwnWindowsState();
  }

  static void Start(const std::string& script) {
    ui_test::StartHeadlessScreen("wait 50\n" + script, 1024, 768);
    // CursorMode is set to 7 so that PositionCyclesAndRightClickCancels can check the panel leaves
    // it as it found it.
    core::ViewWindow = {1, 0, 51, core::ScreenMaxX, core::ScreenMaxY};
    core::CursorMode = 7;
    core::RepaintFlag = 0;
  }

  static uint8_t Run(const std::string& script, float& rotation, float& tilt, uint8_t& position) {
    Start(script);
    int16_t kind = 0;
    uint8_t result = 0;
    ui::RunProjectionPanel(rotation, tilt, kind, position, result);
    return result;
  }
};

TEST_F(RotationPanel, SpansTheMiddleOfA1024By768Screen) {
  Start("wait 1\n");
  const ui::TRotationPanelRect r = ui::RotationPanelRect();
  EXPECT_EQ(r.x1, 336);
  EXPECT_EQ(r.x2, 674);
  EXPECT_EQ(r.y1, 259);
  EXPECT_EQ(r.y2, 461);
}

TEST_F(RotationPanel, TurnsRoundAndClamp) {
  struct Case {
    float rotation, tilt;
    const char* button;
    float rotationAfter, tiltAfter;
  } cases[] = {
      {87, 10, kTurnRight, 89.99f, 10},  // 92 clamped
      {12.5f, 10, kTurnRight, 18, 10},   // 17.5 rounded half to even
      {-87, 10, kTurnLeft, -89.99f, 10},
      {0, 88, "611 319", 0, 89.99f},     // tilt up
      {20, 30, "571 319", 15, 35},       // left and up
  };
  for (const auto& c : cases) {
    float rotation = c.rotation, tilt = c.tilt;
    uint8_t position = 0;
    const uint8_t result = Run(std::string("click ") + c.button + "\nwait 50\nclick " + kOk + "\n", rotation, tilt,
                               position);
    // 2 is the result after OK.
    EXPECT_EQ(result, 2);
    EXPECT_FLOAT_EQ(rotation, c.rotationAfter) << c.rotation << " " << c.button;
    EXPECT_FLOAT_EQ(tilt, c.tiltAfter) << c.rotation << " " << c.button;
  }
  // 89.99 shows as 90.0, rounded to one decimal and padded to six characters before the trailing
  // byte.
  EXPECT_EQ(ui::AngleReadoutText(89.99f), "  90.0\xF8");
  EXPECT_EQ(ui::AngleReadoutText(-5), "  -5.0\xF8");
}

TEST_F(RotationPanel, TiltDownAtZeroChangesNothing) {
  float rotation = 30, tilt = 0;
  uint8_t position = 0;
  Start("wait 1\n");
  // The counter is read after a first screen start; Run starts the screen again before the panel
  // opens.
  const uint32_t before = ui::RotationReadoutDraws();
  const uint8_t result =
      Run(std::string("click ") + kDown + "\nwait 50\nclick " + kEsc + "\n", rotation, tilt, position);
  EXPECT_EQ(result, 3);
  EXPECT_FLOAT_EQ(tilt, 0);
  EXPECT_FLOAT_EQ(rotation, 30);
  // Tilt is already at its lower end, so the click changes nothing and the only read-out draw is
  // the one made when the panel opens.
  EXPECT_EQ(ui::RotationReadoutDraws(), before + 1) << "only the opening draws the read-outs";
}

TEST_F(RotationPanel, PositionCyclesAndRightClickCancels) {
  float rotation = 0, tilt = 0;
  uint8_t position = 2;
  std::string script;
  // Four clicks starting from position 2 return to 2, so position cycles through four values.
  for (int i = 0; i < 4; ++i) script += std::string("click ") + kPosA + "\nwait 50\n";
  script += "click 100 100 right\n";
  EXPECT_EQ(Run(script, rotation, tilt, position), 3);
  EXPECT_EQ(position, 2);
  position = 3;
  // From position 3 one click gives 0, and the Esc key cancels with the same result 3.
  EXPECT_EQ(Run(std::string("click ") + kPosA + "\nwait 50\nkey Esc\n", rotation, tilt, position), 3);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(core::CursorMode, 7);
}

}  // namespace
