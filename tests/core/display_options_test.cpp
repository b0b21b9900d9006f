// The full rebuild and redraw of the main screen: what it asks of the menus,
// the view and the info area, by display mode and repaint flag.
#include "core/display_options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/main_window.hpp"
#include "core/param_records.hpp"
#include "core/program_entry.hpp"
#include "core/program_hooks.hpp"
#include "param_test_support.hpp"

namespace {

// Every recording hook appends its name here, so tests can compare the order of the calls the
// redraw makes.
std::vector<std::string> gCalls;
bool gFileDialogOpen = false;

void Note(const std::string& s) { gCalls.push_back(s); }

// GetWorldPen always reports (3, 4), so the "MoveTo 3,4" entry shows the redraw puts the pen back
// where it found it.
void InstallRecordingHooks() {
  core::ProgramHooks& h = core::Hooks;
  h.EraseStoredSelectionHandles = [] { Note("EraseHandles"); };
  h.ClearHoverHint = [] { Note("ClearHoverHint"); };
  h.LayoutMenuBarGrid = [] { Note("LayoutMenuBarGrid"); };
  h.ComposeMenuBar = [] { Note("ComposeMenuBar"); };
  h.LoadMenuHeaderLine = [](int16_t b) { Note("Header " + std::to_string(b)); };
  h.LoadSideMenuBlock = [] { Note("SideMenu"); };
  h.RedrawMenusIfFlagged = [] { Note("RedrawMenus"); };
  h.RedrawCurrentView = [](const std::string& f, uint8_t k) { Note("View " + f + " " + std::to_string(k)); };
  h.RedrawDrawing = [](uint8_t k) { Note("Drawing " + std::to_string(k)); };
  h.DrawCharacterView = [] { Note("Character"); };
  h.ApplyPaletteFromSettings = [] { Note("Palette"); };
  h.ClearView = [] { Note("ClearView"); };
  h.PaintIdleInfoArea = [] { Note("InfoArea"); };
  h.DrawCoordinateBox = [](bool labels) { Note(labels ? "Coordinates+" : "Coordinates"); };
  h.RepaintOwnWindows = [] { Note("Windows"); };
  h.GetWorldPen = [](float& x, float& y) { x = 3.0f, y = 4.0f; };
  h.WorldMoveTo = [](float x, float y) { Note("MoveTo " + std::to_string(int(x)) + "," + std::to_string(int(y))); };
  h.RedrawSelectionHandles = [] { Note("Handles"); };
  h.FileDialogOpen = [] { return gFileDialogOpen; };
  h.ClearInfoArea = [] { Note("ClearInfo"); };
  core::ViewRedrawHook = [] { Note("ViewHook"); };
}

class DisplayOptions : public param_test::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    core::ResetParamsToDefaults();
    core::ResetMainWindowState();
    core::ResetBaseDrawingState();
    core::ResetCrosshairState();
    core::ResetInputState();
    core::ResetDisplayOptionsState();
    core::ResetAppShellState();
    core::AcquireScreenDC();
    core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
    // Clears every hook first so none left by another test stays installed.
    core::Hooks = {};
    InstallRecordingHooks();
    gCalls.clear();
    gFileDialogOpen = false;
    // Work mode 6 is the default; the tests that depend on the work mode set it themselves.
    core::WorkMode = 6;
  }
  void TearDown() override {
    core::Hooks = {};
    core::ResetMainWindowState();
    core::ResetDisplayOptionsState();
    core::WorkMode = 0;
    SettingsTest::TearDown();
  }
  // Keeps only the calls between RedrawMenus and InfoArea, which is where the view's content is
  // drawn.
  static std::vector<std::string> ViewCalls() {
    std::vector<std::string> v;
    bool inView = false;
    for (const std::string& c : gCalls) {
      if (c == "RedrawMenus") inView = true;
      else if (c == "InfoArea") inView = false;
      else if (inView) v.push_back(c);
    }
    return v;
  }
};

TEST_F(DisplayOptions, ModeZeroRedrawsEverythingButTheView) {
  core::DisplayMode = 0;
  core::CommandCode = 77;
  core::ViewWindow = {0, 40, 90, 100, 100};
  core::RedrawMainWindow();
  const std::vector<std::string> expected = {
      "EraseHandles", "ClearHoverHint", "LayoutMenuBarGrid", "ComposeMenuBar", "Header 0", "SideMenu",
      "RedrawMenus",  "InfoArea",       "Coordinates",       "Windows",        "MoveTo 3,4", "Handles"};
  EXPECT_EQ(gCalls, expected);
  // A full redraw leaves RepaintFlag at 2, clears CommandCode and sets CursorMode to 4.
  EXPECT_EQ(core::RepaintFlag, 2);
  EXPECT_EQ(core::CommandCode, 0);
  EXPECT_EQ(core::CursorMode, 4);
  // Position and shown flag of the view survive the new layout.
  EXPECT_EQ(+core::ViewWindow.shown, 0);
  EXPECT_EQ(+core::ViewWindow.left, 40);
  EXPECT_EQ(+core::ViewWindow.top, 90);
  // Only the right edge follows the new layout: one left of the side column.
  EXPECT_EQ(+core::ViewWindow.right, core::SideColumnLeft - 1);
}

TEST_F(DisplayOptions, ViewContentFollowsTheDisplayMode) {
  struct Case {
    uint8_t mode;
    std::vector<std::string> calls;
    bool legendHidden;
  };
  // Modes 98 and 253 to 255 draw no view content; mode 7 loads the palette and then redraws the
  // view with an empty file name; the legend is hidden only in modes 20, 21, 22 and 97.
  const Case cases[] = {
      {98, {}, false},
      {253, {}, false},
      {254, {}, false},
      {255, {}, false},
      {3, {"View VekARH0.TMP 3"}, false},
      {6, {"Character"}, false},
      {7, {"Palette", "View  7"}, false},
      {10, {"View VekAR2.TMP 10"}, false},
      {11, {"View VekAR2.TMP 11"}, false},
      {20, {"View VekAR1.TMP 20"}, true},
      {21, {"Drawing 21"}, true},
      {22, {"Drawing 22"}, true},
      {25, {"ViewHook"}, false},
      {97, {"ClearView"}, true},
      {1, {"Drawing 1"}, false},
      {5, {"Drawing 5"}, false},
  };
  for (const Case& c : cases) {
    gCalls.clear();
    core::DisplayMode = c.mode;
    // In work mode 0 the layout shows the legend strip when the settings ask for it.
    core::WorkMode = 0;
    // Writes LegendShown = 1 into param block 3 on each pass, so only the display mode decides
    // whether the legend is hidden.
    core::TWorkAreaParams w;
    core::ReadParamBlock(3, &w, sizeof w);
    w.LegendShown = 1;
    core::WriteParamBlock(3, &w, sizeof w);
    core::RedrawMainWindow();
    EXPECT_EQ(ViewCalls(), c.calls) << int(c.mode);
    EXPECT_EQ(core::LegendRect.shown == 0, c.legendHidden) << int(c.mode);
  }
}

TEST_F(DisplayOptions, RepaintFlagAndWorkModeSteerTheMenus) {
  core::DisplayMode = 1;
  core::WorkMode = 1;
  core::RepaintFlag = 255;
  core::RedrawMainWindow();
  const std::vector<std::string> headerOnly = {"EraseHandles", "ClearHoverHint", "LayoutMenuBarGrid", "ComposeMenuBar",
                                               "Header 44"};
  // With RepaintFlag 255 in work mode 1 the redraw stops after header 44 and leaves the flag as it
  // was.
  EXPECT_EQ(gCalls, headerOnly);
  EXPECT_EQ(core::RepaintFlag, 255);

  gCalls.clear();
  core::RepaintFlag = 201;
  // A flag of 201 makes the rebuild end with the menu redraw and reset the flag to 0.
  core::RebuildMainScreen();
  EXPECT_EQ(core::RepaintFlag, 0);
  EXPECT_EQ(gCalls.back(), "RedrawMenus");

  gCalls.clear();
  gFileDialogOpen = true;
  core::RedrawMainWindow();
  // While a file dialog is open the redraw ends by clearing the info area.
  EXPECT_EQ(gCalls.back(), "ClearInfo");
}

TEST_F(DisplayOptions, PaintDuringStartUpDrawsNothing) {
  const platform::Rect kWholeScreen{0, 0, core::ScreenMaxX + 1, core::ScreenMaxY + 1};
  core::RedrawHook = core::RedrawMainWindow;
  // Display mode 254 makes a paint message draw nothing through the installed RedrawHook.
  core::DisplayMode = 254;
  core::HandlePaint(kWholeScreen);
  EXPECT_TRUE(gCalls.empty());
  core::DisplayMode = 0;
  core::HandlePaint(kWholeScreen);
  EXPECT_FALSE(gCalls.empty());
}

}  // namespace
