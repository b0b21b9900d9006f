#include "photo/command_loop.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "core/program_hooks.hpp"
#include "core/work_backup.hpp"
#include "platform/backend.hpp"
#include "platform/images.hpp"
#include "ui/info_lines.hpp"
#include "ui/menu_table.hpp"
#include "ui/own_windows.hpp"
#include "ui/screen_buttons.hpp"
#include "ui/screen_loop.hpp"
#include "ui/side_menus.hpp"
#include "ui/top_line.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"
#include "ui/headless_screen.hpp"
#include "test_support.hpp"

namespace {

int gRedraws = 0, gAlerts = 0;
std::string gInfoLine;

// The command loop on a headless 1024 x 768 screen with the full button
// row, over a work folder whose layer 0 is recorded in the undo store and
// then changed.
class UndoEndToEnd : public ::testing::Test {
 protected:
  std::string folder;
  const std::string recorded = std::string(13, '\x0A') + std::string(13, '\x0B');
  const std::string changed = std::string(13, '\x0A') + std::string(13, '\x0C') + std::string(13, '\x0D');

  void SetUp() override {
    folder = ui_test::MakeTempFolder("holvane_cmdloop");
    core::WorkFolder = folder;
    ui_test::WriteNumberedTexts(folder + "TRUV.TX0", 3000);
    std::ofstream(folder + core::kJournalName, std::ios::binary);
    gRedraws = gAlerts = 0;
    gInfoLine.clear();
  }

  void TearDown() override {
    if (HasFailure())
      platform::SaveSurfacePng(platform::Host().Screen(),
                               std::string("command_loop_failed_") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
    core::FreeUndoStore();
    ui_test::ResetMainScreenModules();
    core::WorkFolder.clear();
    std::filesystem::remove_all(folder);
  }

  std::string Layer() const { return test_support::ReadFile(folder + "Layer0.TMP"); }

  // Runs the command loop over the clicks on the named buttons; the script
  // then runs out, which closes the loop.
  void RunClicks(std::initializer_list<ui::NamedButton> buttons, bool recordFirst) {
    std::ofstream(folder + "Layer0.TMP", std::ios::binary) << recorded;
    StartScreen("wait 100000\n");
    if (recordFirst) core::SaveUndoState(1);
    std::ofstream(folder + "Layer0.TMP", std::ios::binary | std::ios::trunc) << changed;
    std::string script = "wait 100\n";
    for (ui::NamedButton b : buttons) {
      const ui::TButtonRect r = ui::NamedButtonRect(b);
      script += "click " + std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2) +
                "\nwait 100\n";
    }
    StartScreen(script);
    photo::CommandLoop(false);
    EXPECT_EQ(core::CommandCode, 9998);
  }

  void StartScreen(const std::string& script) {
    ui_test::StartHeadlessScreen(script, 1024, 768);
    ASSERT_TRUE(core::OpenLanguageTextFile(folder + "TRUV.TX0"));
    core::MenuTextFileName = folder + "TRUV.TXT";
    core::ToolBarLayout = 1;
    core::WorkMode = 6;
    core::HoverAreaMode = 1;
    core::ShellHooks.LayoutScreenButtons = ui::LayoutScreenButtons;
    core::LayoutMainScreen();
    // No tab menu: composing it would switch the row to the short layout,
    // which has no UnDo and ReDo buttons.
    core::ScreenControlFlags = 2;
    core::DisplayMode = 21;
    core::Hooks.RedrawCurrentView = [](const std::string&, uint8_t) { ++gRedraws; };
    core::UndoHooks.LayerCount = [] { return uint8_t(1); };
    core::UndoHooks.WriteInfoLine = [](int16_t, const std::string& text, int16_t, int16_t) { gInfoLine = text; };
    core::UndoHooks.AlertBeep = [] { ++gAlerts; };
  }
};

TEST_F(UndoEndToEnd, UndoRestoresTheRecordedLayerAndRedraws) {
  RunClicks({ui::NamedButton::UnDo}, true);
  EXPECT_EQ(Layer(), recorded);
  EXPECT_EQ(gRedraws, 1);
  EXPECT_EQ(gInfoLine, "");
}

TEST_F(UndoEndToEnd, RedoBringsTheChangeBack) {
  RunClicks({ui::NamedButton::UnDo, ui::NamedButton::ReDo}, true);
  EXPECT_EQ(Layer(), changed);
  EXPECT_EQ(gRedraws, 2);
}

TEST_F(UndoEndToEnd, EmptyStoreSaysSoAndChangesNothing) {
  RunClicks({ui::NamedButton::UnDo}, false);
  EXPECT_EQ(Layer(), changed);
  EXPECT_EQ(gInfoLine, "UnDo is not available!");
  EXPECT_EQ(gAlerts, 1);
  EXPECT_EQ(gRedraws, 0);
}

}  // namespace
