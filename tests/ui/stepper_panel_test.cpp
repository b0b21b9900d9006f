/*
 * Exercises the stepper panel on an 800 x 600 headless host driven by a text script. Start resets
 * every module the panel touches and installs the script and the frozen step clock. It then gives
 * both entries the value 5, range 0..10, step 0.5 and two decimals, and lays them out into one
 * window. The tests check the layout rectangles, that each poll returns after a single change
 * (wheel, plus button, OK), and that Esc, a right click or the cancel button end the panel with
 * exit code 3.
 */
#include "ui/stepper_panel.hpp"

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

namespace {

// Stands still unless a test moves it: a press then steps once.
uint16_t gClock = 0;
// Start installs this as ui::StepClockHook, so the panel reads time only from gClock.
uint16_t TestClock() { return gClock; }

// Gives the button's midpoint as "x y" for a click line in a script; integer division, so left 10
// and right 21 give x 15.
std::string Centre(const ui::TButtonRect& b) {
  return std::to_string((b.left + b.right) / 2) + " " + std::to_string((b.top + b.bottom) / 2);
}

class StepperPanel : public ::testing::Test {
 protected:
  void TearDown() override {
    core::ResetMainWindowState();
    ui::ResetOwnWindowsState();
    ui::ResetInfoDialogsState();
  }

  // Replaces the host, so tests that need button positions call it twice: once to lay out and read
  // the centres, then with the real script. The second layout gets the same screen and arguments,
  // so those centres still apply.
  void Start(const std::string& script) {
    platform::SetHost(platform::CreateHeadlessBackend(800, 600, "wait 50\n" + script));
    core::ResetMainWindowState();
    core::ResetBaseDrawingState();
    core::ResetCrosshairState();
    core::ResetInputState();
    core::ResetDisplayOptionsState();
    core::ResetAppShellState();
    ui::ResetViewTransformState();
    ui::ResetViewInputState();
    ui::ResetOwnWindowsState();
    ui::ResetInfoDialogsState();
    core::AcquireScreenDC();
    // Fills ScreenMaxX and ScreenMaxY from the host before ViewWindow is built from them.
    core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
    core::ViewWindow = {1, 0, 51, core::ScreenMaxX, core::ScreenMaxY};
    core::CursorMode = 2;
    core::RepaintFlag = 0;
    ui::StepClockHook = TestClock;
    gClock = 0;
    for (int i = 0; i < 2; ++i) {
      entries[i].value = 5;
      entries[i].minimum = 0;
      entries[i].maximum = 10;
      entries[i].step = 0.5f;
      entries[i].decimals = 2;
      entries[i].caption = i == 0 ? "Breite" : "Tiefe";
    }
    ui::LayoutStepperPanel(2, 40, 4, 2, entries, window, "Werte");
  }

  ui::TStepperEntry entries[2];
  ui::TScreenWindow window;
};

TEST_F(StepperPanel, LayoutPlacesRowsAndHeader) {
  Start("wait 1\n");
  EXPECT_EQ(+window.left, 16);
  // With 40 as the second layout argument the right edge is 8 * 40 + 176 = 496.
  EXPECT_EQ(+window.right, 8 * 40 + 176);
  EXPECT_EQ(+window.top, 64);
  EXPECT_EQ(+window.bottom, 64 + 16 * 8);
  const ui::TStepValueDialog& second = entries[1].dialog;
  // The second entry's value row is 4 + 3 + 3 = 10.
  EXPECT_EQ(second.valueRow, 4 + 3 + 3);
  EXPECT_EQ(+second.minusButton.left, 8 * 41 + 4);
  EXPECT_EQ(+second.plusButton.right, window.right + 4);  // 4 pixels past the window's edge
  EXPECT_EQ(+second.valueBox.left, second.minusButton.right + 1);
  EXPECT_EQ(+entries[0].dialog.okButton.left, window.right - 48);
  // No row is in editing state right after layout.
  EXPECT_EQ(second.editing, 0);
}

TEST_F(StepperPanel, NearTheRightEdgeRowsStayInside) {
  Start("wait 1\n");
  ui::TStepperEntry e[1];
  e[0].maximum = 1;
  ui::TScreenWindow w;
  // A single entry laid out far to the right: its buttons are pulled back so the row ends 4 pixels
  // inside the screen's last column.
  ui::LayoutStepperPanel(70, 95, 2, 1, e, w, "");
  EXPECT_EQ(+e[0].dialog.minusButton.left, core::ScreenMaxX - 176 + 4);
  EXPECT_EQ(+e[0].dialog.plusButton.right, core::ScreenMaxX - 4);
}

TEST_F(StepperPanel, PollReturnsOnEveryChange) {
  // Wheel, then StepPlus of the second row, then OK.
  Start("wait 1\n");
  // This first Start only lays out the panel so the centres can be read.
  const std::string plus = Centre(entries[1].dialog.plusButton);
  const std::string ok = Centre(entries[0].dialog.okButton);
  Start("wheel 1\nwait 50\nclick " + plus + "\nwait 50\nclick " + ok + "\n");
  ui::OpenStepperPanel(2, entries, window, "Werte");
  gClock = 10;
  // Seeded with 9 so each check proves the poll wrote a code.
  uint8_t exitCode = 9;
  // The wheel steps the row polled next, whichever that is.
  ui::PollStepperPanel(2, entries, "Werte", exitCode);
  EXPECT_EQ(exitCode, 0);
  // One wheel step adds 0.5 to one row, so the sum goes from 5 + 5 = 10 to 10.5.
  EXPECT_FLOAT_EQ(entries[0].value + entries[1].value, 10.5f);
  const float second = entries[1].value;
  ui::PollStepperPanel(2, entries, "Werte", exitCode);
  EXPECT_EQ(exitCode, 0);
  EXPECT_FLOAT_EQ(entries[1].value, second + 0.5f);
  ui::PollStepperPanel(2, entries, "Werte", exitCode);
  // The OK click ends the poll with exit code 2.
  EXPECT_EQ(exitCode, 2);
  ui::CloseWindow(window);
}

TEST_F(StepperPanel, CancelEnds) {
  for (std::string how : {"key Esc", "click 5 5 right", "cancel"}) {
    Start("wait 1\n");
    // The cancel button's position is only known after a layout, so the script line is built here.
    if (how == "cancel") how = "click " + Centre(entries[0].dialog.cancelButton);
    Start(how + "\n");
    ui::OpenStepperPanel(2, entries, window, "Werte");
    uint8_t exitCode = 9;
    ui::PollStepperPanel(2, entries, "Werte", exitCode);
    EXPECT_EQ(exitCode, 3) << how;
    ui::CloseWindow(window);
  }
}

}  // namespace
