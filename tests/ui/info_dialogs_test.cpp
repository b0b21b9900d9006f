/*
 * Drives the info dialogs on a headless screen whose script supplies keys, clicks, waits and
 * answers, and checks what each dialog hands back. Every dialog test calls Start first: it
 * restarts the screen behind a short wait, clears the dialog state and sets the view window, side
 * column and side menu that the layouts read, so every layout lands in the same place. TearDown
 * resets main window, own windows and dialog state, so no window outlives its test. The step-value
 * tests point StepClockHook at TestClock and set gClock by hand, so the test, not real time,
 * decides when a held button repeats.
 */
#include "ui/info_dialogs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/main_window.hpp"
#include "core/work_area.hpp"
#include "platform/backend.hpp"
#include "platform/events.hpp"
#include "ui/own_windows.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"
#include "ui/headless_screen.hpp"

namespace {

// Hundredths read by the step dialog once StepClockHook is TestClock; each poll in the repeat test
// sees exactly the value set just before it.
uint16_t gClock = 0;
uint16_t TestClock() { return gClock; }

class InfoDialogs : public ::testing::Test {
 protected:
  void TearDown() override {
    core::ResetMainWindowState();
    ui::ResetOwnWindowsState();
    ui::ResetInfoDialogsState();
  }

  // The script begins after a short wait, so that the dialog's wait for a
  // released button at its start does not swallow the first click.
  static void Start(const std::string& script) {
    ui_test::StartHeadlessScreen("wait 50\n" + script);
    ui::ResetInfoDialogsState();
    // The view window and the side menu start at y 51, and the side column starts 176 pixels left
    // of the screen's right edge; the bar-caption test derives its window tops from
    // SideMenuRect.top.
    core::ViewWindow = {1, 0, 51, core::ScreenMaxX, core::ScreenMaxY};
    core::SideColumnLeft = int16_t(core::ScreenMaxX - 176);
    core::SideMenuRect = {1, core::SideColumnLeft, 51, core::ScreenMaxX, 200};
    core::CursorMode = 2;
    core::SoundSetting = 1;
    // Cleared because a pending repaint ends an edit at once (the line editor test shows
    // RepaintFlag 2 giving exit 3), which would end a dialog before its script runs.
    core::RepaintFlag = 0;
  }

  // Beeps pile up across a test, so callers compare the count before and after a step rather than
  // an absolute number.
  static size_t BeepCount() { return platform::Host().Beeps().size(); }

  // Holds the left button at the centre of b without any message arriving.
  static void HoldLeftOn(const ui::TButtonRect& b) {
    // Only the mouse state is set and no message is queued, so the dialog sees the held button
    // only by polling the flags; this lets the repeat test move the clock between polls.
    core::MouseMessageX = int16_t((b.left + b.right) / 2);
    core::MouseMessageY = int16_t((b.top + b.bottom) / 2);
    core::MouseKeyFlags = platform::kMkLButton;
  }
};

TEST_F(InfoDialogs, MessageTextSplitsAtRunsOfBreaks) {
  // Expected splits: a run of breaks such as CR LF CR LF counts as one break, a lone CR or LF
  // splits too, lines after the sixth are dropped, a leading break gives an empty first line, and
  // 90 characters are cut to 80.
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"Erster Satz.\r\n\r\nZweiter Satz.", {"Erster Satz.", "Zweiter Satz."}},
      {"a\nb\rc\nd\ne\nf\ng\nh", {"a", "b", "c", "d", "e", "f"}},
      {"\r\nx", {"", "x"}},
      {"Fertig!", {"Fertig!"}},
      {"Zeile\nz", {"Zeile", "z"}},
      {std::string(90, 'w'), {std::string(80, 'w')}},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::SplitMessageLines(c.text), c.lines) << c.text;
}

TEST_F(InfoDialogs, MessageBoxCutsCaptionsAndTitle) {
  // A long wait keeps the script alive while the layout is inspected; nothing here reads input.
  Start("wait 100000\n");
  const ui::TMessageBoxLayout m = ui::LayoutButtonMessageBox(
      std::string(40, 'T'), "Text", {std::string(20, 'a'), "Nein", "Abbruch"}, {"", "", ""});
  // The 40-character title comes back cut to 29 characters and the 20-character first caption to
  // 16, while a short caption is kept whole.
  EXPECT_EQ(m.title, std::string(29, 'T'));
  EXPECT_EQ(m.captions[0], std::string(16, 'a'));
  EXPECT_EQ(m.captions[1], "Nein");
  // Three buttons side by side inside the box, the header picture at its top right.
  EXPECT_LT(+m.buttons[1].right, +m.buttons[2].left);
  EXPECT_LT(+m.buttons[2].right, +m.buttons[3].left);
  EXPECT_LE(+m.buttons[3].right, m.right - 8);
  // Button 0 is the header picture, 26 pixels left of the box's right edge; buttons 1 to 3 are the
  // three captions from left to right.
  EXPECT_EQ(+m.buttons[0].left, m.right - 26);
  EXPECT_EQ(m.bottom - m.top + 1, 62 + 16 * 3);
}

TEST_F(InfoDialogs, MessageBoxChoices) {
  // Lays the box out once with the same texts ShowButtonMessageBox gets below, so the click cases
  // can aim at the centres of its button rectangles.
  const ui::TMessageBoxLayout probe = [] {
    Start("wait 1\n");
    return ui::LayoutButtonMessageBox("Frage", "Weiter?", {"Ja", "Nein", "Mehr"}, {"OK", "", ""});
  }();
  const auto centre = [](const ui::TButtonRect& b) {
    return std::to_string((b.left + b.right) / 2) + " " + std::to_string((b.top + b.bottom) / 2);
  };
  // Expected choices: F1 and F2 give the two codes passed to the dialog (7 and 9), Esc, a right
  // click and the header picture give 0, and a caption button gives its number.
  struct Case {
    std::string script;
    int16_t choice;
  } cases[] = {
      {"key F1\n", 7},
      {"key F2\n", 9},
      {"key Esc\n", 0},
      {"click 5 60\nclick " + centre(probe.buttons[3]) + "\n", 3},  // a click beside the buttons goes on
      {"click " + centre(probe.buttons[1]) + "\n", 1},
      {"click " + centre(probe.buttons[0]) + "\n", 0},
      {"click 300 300 right\n", 0},
  };
  for (const auto& c : cases) {
    Start(c.script);
    const size_t beeps = BeepCount();
    int16_t choice = -5;
    ui::ShowButtonMessageBox("Frage", "Weiter?", "Ja", "OK", "Nein", "", "Mehr", "", 7, 9, choice);
    EXPECT_EQ(choice, c.choice) << c.script;
    // Every case asks "Weiter?", whose last line ends in a question mark, so each run must add at
    // least one beep.
    EXPECT_GT(BeepCount(), beeps) << "a last line ending in ? sounds";
  }
  Start("wait 1\n");
  int16_t choice = 42;
  // With an empty message the choice variable is expected to keep its 42.
  ui::ShowButtonMessageBox("Leer", "", "Ja", "", "", "", "", "", 1, 2, choice);
  EXPECT_EQ(choice, 42);
}

TEST_F(InfoDialogs, WheelStepSnapsToTheStep) {
  struct Case {
    int16_t delta;
    float value, step, expected;
    bool moved;
  } cases[] = {{120, 1.23f, 0.5f, 1.5f, true}, {-120, 1.23f, 0.5f, 0.5f, true}, {0, 1.23f, 0.5f, 1.23f, false},
               {240, 3.0f, 1.0f, 4.0f, true}};
  for (const auto& c : cases) {
    core::WheelDelta = c.delta;
    float v = c.value;
    EXPECT_EQ(ui::ApplyWheelStep(v, c.step), c.moved);
    EXPECT_FLOAT_EQ(v, c.expected) << c.delta;
    EXPECT_EQ(core::WheelDelta, 0);
  }
}

TEST_F(InfoDialogs, HeldStepPlusRepeatsOnTheClock) {
  Start("wait 100000\n");
  ui::StepClockHook = TestClock;
  gClock = 0;
  ui::TStepValueDialog d;
  d.value = 0;
  d.minValue = 0;
  d.maxValue = 100;
  d.step = 1;
  ui::LayoutStepValueDialog(10, 5, false, d, true, "Wert");
  d.editing = 0;
  // The plus button stays held from here on; only gClock changes between the polls below.
  HoldLeftOn(d.plusButton);
  // (clock, value after the poll): at once, after 40 hundredths, then every 5.
  const std::pair<uint16_t, float> steps[] = {{3, 0}, {5, 1}, {44, 1}, {45, 2}, {49, 2}, {50, 3}, {55, 4}};
  for (auto [clock, value] : steps) {
    gClock = clock;
    ui::PollStepValueDialog(d, true);
    EXPECT_FLOAT_EQ(d.value, value) << clock;
    EXPECT_EQ(d.exitCode, 0);
  }
  // Releasing the button resets the repeat: interval back to 5 and no direction, so pressing again
  // at clock 80 steps at once from 4 to 5.
  core::MouseKeyFlags = 0;
  ui::PollStepValueDialog(d, true);
  EXPECT_EQ(d.repeatInterval, 5);
  EXPECT_EQ(d.lastDirection, ui::kStepNone);
  HoldLeftOn(d.plusButton);
  gClock = 80;
  ui::PollStepValueDialog(d, true);
  EXPECT_FLOAT_EQ(d.value, 5);
  // The dialog was only laid out and polled here, not run, so the test closes its window itself.
  ui::CloseWindow(d.window);
}

// At the maximum 10 with step 0.5, a press on plus keeps the value at 10 instead of 10.5 and
// sounds exactly one beep.
TEST_F(InfoDialogs, StepPlusAtTheMaximumBeepsAndStays) {
  Start("wait 100000\n");
  ui::StepClockHook = TestClock;
  gClock = 0;
  ui::TStepValueDialog d;
  d.value = 10;
  d.minValue = 0;
  d.maxValue = 10;
  d.step = 0.5f;
  ui::LayoutStepValueDialog(10, 5, false, d, true, "Wert");
  d.editing = 0;
  HoldLeftOn(d.plusButton);
  gClock = 20;
  const size_t beeps = BeepCount();
  ui::PollStepValueDialog(d, true);
  EXPECT_FLOAT_EQ(d.value, 10);
  EXPECT_EQ(BeepCount(), beeps + 1);
  ui::CloseWindow(d.window);
}

TEST_F(InfoDialogs, BarCaptionHasNoHeaderPictures) {
  Start("wait 100000\n");
  ui::TStepValueDialog with, without;
  ui::LayoutStepValueDialog(10, 2, true, with, true, "Wert");
  ui::LayoutStepValueDialog(10, 2, true, without, false, "|Wert");
  // With header pictures the cancel button is shown and OK sits 48 pixels left of the window's
  // right edge; the other layout hides cancel and sits one pixel lower, 69 instead of 68 below the
  // side menu top.
  EXPECT_EQ(+with.cancelButton.shown, 1);
  EXPECT_EQ(+with.okButton.left, with.window.right - 48);
  EXPECT_EQ(+without.cancelButton.shown, 0);
  EXPECT_EQ(+with.window.top, core::SideMenuRect.top + 16 * 4 + 4);
  EXPECT_EQ(+without.window.top, core::SideMenuRect.top + 17 * 4 + 1);
  ui::CloseWindow(without.window);
  ui::CloseWindow(with.window);
}

TEST_F(InfoDialogs, RunStepValueDialogEnds) {
  struct Case {
    std::string caption, script;
    float value;
    uint8_t exit;
  } cases[] = {
      {"Wert", "key Esc\n", 1.23f, 3},
      {"|Wert", "key Esc\n", 1.23f, 3},
      {"|Wert", "click 20 300 right\n", 1.23f, 3},
      {"Wert", "text 2.5\nwait 100\nclick 20 300\n", 2.5f, 2},
      {"|Wert", "click 20 300\n", 1.23f, 2},
      {"Wert", "text 7\nwait 100\nkey Enter\n", 7.0f, 2},
  };
  for (const auto& c : cases) {
    Start(c.script);
    float value = 1.23f;
    uint8_t exit = 0;
    ui::RunStepValueDialog(c.caption, 3, value, 0, 10, 0.5f, exit);
    EXPECT_EQ(exit, c.exit) << c.caption << " " << c.script;
    EXPECT_NEAR(value, c.value, 1e-4) << c.caption << " " << c.script;
  }
}

}  // namespace
