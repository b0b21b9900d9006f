#include "photo/command_loop.hpp"

#include <gtest/gtest.h>
#include <cerrno>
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
#include "drawing/layers.hpp"
#include "drawing/work_view.hpp"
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
#include "work_folder.hpp"

namespace {

int gRedraws = 0, gAlerts = 0;
std::string gInfoLine;

// The command loop on a headless 1024 x 768 screen with the full button
// row, over a work folder whose layer 0 is recorded in the undo store and
// then changed.
class UndoEndToEnd : public test_support::WorkFolderTest {
 protected:
  UndoEndToEnd() : WorkFolderTest("cmdloop") {}

  const std::string recorded = std::string(13, '\x0A') + std::string(13, '\x0B');
  const std::string changed = std::string(13, '\x0A') + std::string(13, '\x0C') + std::string(13, '\x0D');

  void SetUp() override {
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

#include "drawing/text_head_file.hpp"
#include "photo/photo_fixture.hpp"

namespace {

using photo_test::THead;

struct TDispatched {
  uint16_t code;
  std::string file;
};
std::vector<TDispatched> gDispatched;
std::vector<std::string> gExportMenus;

class CommandTable : public photo_test::PhotoFixture {
 protected:
  void SetUp() override {
    PhotoFixture::SetUp();
    gDispatched.clear();
    gExportMenus.clear();
    photo::ExportHooks.ImportExportDispatch = [](const std::string& file, bool) {
      gDispatched.push_back({core::CommandCode, file});
    };
    photo::ExportHooks.ExportMenu = [](const std::string& file) {
      ui::CurrentMenuBlock = 45;  // as a menu that shows another block would leave it
      gExportMenus.push_back(file);
    };
  }
  void ReliefAndToolPaths() {
    THead h;
    h.columns = 4, h.rows = 3, h.rawMax = 10;
    WriteWorkRelief(photo_test::Int16Relief(h, [](int, int k) { return int16_t(k); }));
    Write("WLayer0.TMP", std::vector<uint8_t>(13 * 20, 11));  // more than the 12 head records
  }
  std::vector<uint8_t> Block(int block) const {
    std::vector<uint8_t> b(size_t(core::ParamBlockSize(block)));
    core::ReadParamBlock(block, b.data(), int(b.size()));
    return b;
  }
};

// Imports, exports of the formats, the export helper and the machine
// screen reach the dispatcher with their code; codes the table does not
// list do nothing at all.
TEST_F(CommandTable, DispatcherCodesAndUnlistedCodes) {
  ReliefAndToolPaths();
  for (uint16_t code : {3026, 3104, 3193, 3200}) photo::ExecuteProductCommand(code);
  ASSERT_EQ(gDispatched.size(), 4u);
  const uint16_t expected[] = {3026, 3104, 3193, 3200};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(+gDispatched[i].code, expected[i]);
    // Imports read into the active layer, the rest works on the gathered tool paths.
    EXPECT_EQ(gDispatched[i].file, i == 0 ? drawing::CurrentLayerFileName() : photo::ToolPathSelectionFile());
  }
  EXPECT_GT(Read("VekAR1.TMP").size(), 13u * 20);  // the exports take the gathered tool paths
  gDispatched.clear();
  for (uint16_t code : {45, 3001, 3031, 3100, 3135, 3199, 9900, 9923, 1766, 9997}) photo::ExecuteProductCommand(code);
  EXPECT_TRUE(gDispatched.empty());
  EXPECT_TRUE(gExportMenus.empty());
  EXPECT_EQ(Boxes(), 0u);
  EXPECT_FALSE(photo::EndsCommandLoop(9997));
  EXPECT_TRUE(photo::EndsCommandLoop(9998));
  EXPECT_TRUE(photo::EndsCommandLoop(9999));
}

// The export of the finished tool path: text 42 without a relief or
// without tool paths; otherwise by the output route the export menu (0, 1),
// the hand-over 3113 (2) or nothing (3 and above), and the side menu shown
// before comes back.
TEST_F(CommandTable, ExportByTheOutputRoute) {
  Start("answer ok\nanswer ok\nwait 100000000\n");
  ObserveBoxes();
  photo::ExecuteProductCommand(9926);
  THead h;
  h.columns = 4, h.rows = 3, h.rawMax = 10;
  WriteWorkRelief(photo_test::Int16Relief(h, [](int, int k) { return int16_t(k); }));
  photo::ExecuteProductCommand(9927);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{core::ErrorTextOf(42), core::ErrorTextOf(42)}));
  EXPECT_TRUE(gExportMenus.empty() && gDispatched.empty());

  ReliefAndToolPaths();
  const std::pair<uint8_t, const char*> routes[] = {{0, "menu"}, {1, "menu"}, {2, "hand-over"}, {3, "none"}, {7, "none"}};
  for (const auto& [route, what] : routes) {
    gExportMenus.clear();
    gDispatched.clear();
    core::SetPathOutputRoute(route);
    ui::CurrentMenuBlock = 2;
    core::CommandCode = 9926;
    photo::ExecuteProductCommand(9926);
    EXPECT_EQ(gExportMenus.size(), std::string(what) == "menu" ? 1u : 0u) << int(route);
    EXPECT_EQ(gDispatched.size(), std::string(what) == "hand-over" ? 1u : 0u) << int(route);
    if (!gDispatched.empty()) {
      EXPECT_EQ(+gDispatched[0].code, 3113);
    }
    EXPECT_EQ(ui::CurrentMenuBlock, 2) << int(route);
    EXPECT_EQ(core::CommandCode, 0) << int(route);
  }
}

// A gather whose write fails (a full disk) keeps the old "VekAR1.TMP"
// byte for byte and says so; nothing is exported or handed over.
TEST_F(CommandTable, FailedGatherKeepsTheOldFileAndExportsNothing) {
  struct Case {
    uint16_t code;
    uint8_t route;
  };
  const Case cases[] = {{9926, 0}, {9927, 2}, {3104, 0}, {3113, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " by route " + std::to_string(c.route));
    Start("answer ok\nwait 100000000\n");
    ReliefAndToolPaths();
    const std::vector<uint8_t> old(13 * 30, 9);
    Write("VekAR1.TMP", old);
    core::SetPathOutputRoute(c.route);
    gExportMenus.clear();
    gDispatched.clear();
    ObserveBoxes();
    core::InjectFileFault(core::FaultPoint::Write, ENOSPC);
    photo::ExecuteProductCommand(c.code);
    EXPECT_EQ(Read("VekAR1.TMP"), old);
    EXPECT_FALSE(std::filesystem::exists(Path("VekAR1.TMP.~tmp")));
    EXPECT_TRUE(gExportMenus.empty());
    EXPECT_TRUE(gDispatched.empty());
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], core::ErrorTextOf(4740));
  }
}

// The loop saves and restores the relief display mode (block 58 byte 6),
// the palette kind (block 3 word 50) and, around the view pad of 1104, the
// path-display option (block 7 byte 52): all come back byte for byte.
TEST_F(CommandTable, SavedSettingsComeBackByteIdentical) {
  std::vector<uint8_t> b58 = Block(58), b3 = Block(3), b7 = Block(7);
  b58[6] = 5, b3[50] = 0xF2, b3[51] = 0x03, b7[52] = 3;  // palette 1010
  core::WriteParamBlock(58, b58.data(), int(b58.size()));
  core::WriteParamBlock(3, b3.data(), int(b3.size()));
  core::WriteParamBlock(7, b7.data(), int(b7.size()));
  Start("wait 300\nclick 300 300 right\nwait 300\nclose\nwait 100000000\n");
  core::WriteParamBlock(58, b58.data(), int(b58.size()));
  core::WriteParamBlock(3, b3.data(), int(b3.size()));
  core::WriteParamBlock(7, b7.data(), int(b7.size()));
  photo::CommandLoopState.LastResultKind = 1;
  photo::ExecuteProductCommand(1104);  // the right click ends the pad
  EXPECT_EQ(ui::DotMarkerFlag, 0);
  EXPECT_EQ(Block(7), b7);
  core::CommandCode = 0;
  photo::CommandLoop(false);  // the close request ends it
  EXPECT_EQ(core::CommandCode, 9998);
  EXPECT_EQ(Block(58), b58);
  EXPECT_EQ(Block(3), b3);
  EXPECT_EQ(Block(7), b7);
}

// "Inspect result" zooms about the tool paths; when it ends, the view shown
// before it comes back: its display mode and its rectangle.
TEST_F(CommandTable, InspectResultGivesTheEarlierViewBack) {
  Start("wait 300\nclick 300 300 right\nwait 100000000\n");
  ReliefAndToolPaths();
  const core::TBox2D shown{{1, 0.5f, 0.25f}, {5, 2.0f, 1.5f}};
  drawing::RedrawView("", shown, 7);
  const core::TBox2D fitted = ui::CurrentViewBox;
  photo::CommandLoopState.LastResultKind = 1;
  photo::ExecuteProductCommand(1104);
  EXPECT_EQ(core::DisplayMode, 7);
  EXPECT_FLOAT_EQ(+ui::CurrentViewBox.min.x, +fitted.min.x);
  EXPECT_FLOAT_EQ(+ui::CurrentViewBox.min.y, +fitted.min.y);
  EXPECT_FLOAT_EQ(+ui::CurrentViewBox.max.x, +fitted.max.x);
  EXPECT_FLOAT_EQ(+ui::CurrentViewBox.max.y, +fitted.max.y);
}

// The tool table commands and the transfer of the tool paths are not there
// yet: each writes its info line, no box.
TEST_F(CommandTable, ToolTableCommandsWriteOnlyTheirInfoLine) {
  ReliefAndToolPaths();
  for (uint16_t code : {944, 945, 3123}) {
    ui::ResetInfoArea();
    ui::InfoAreaState = 0;
    photo::ExecuteProductCommand(code);
    EXPECT_NE(ui::InfoAreaState & 2, 0) << code;
  }
  EXPECT_EQ(Boxes(), 0u);
  static int16_t layer = -1, mode = -1;
  photo::ProductServices.EditToolLibraryAt = [](int16_t l, int16_t m) { layer = l, mode = m; };
  drawing::ActiveLayer = 3;
  photo::ExecuteProductCommand(945);
  EXPECT_EQ(layer, 3);
  EXPECT_EQ(mode, 0);
  drawing::ActiveLayer = 0;
}

// Tool paths survive the command loop: only its first entry deletes the
// tool-path layers; a later entry (after a no to the exit question) keeps
// them and the kind of the last result. "VekAR1.TMP" is emptied at every end.
TEST_F(CommandTable, ToolPathsSurviveLaterPasses) {
  Write("WLayer0.TMP", std::vector<uint8_t>(26, 11));
  Start("wait 300\nclose\nwait 100000000\n");
  photo::CommandLoop(false);
  EXPECT_FALSE(std::filesystem::exists(Path("WLayer0.TMP")));
  EXPECT_TRUE(std::filesystem::exists(Path("RELAR0.TMR")));  // made empty on entry

  Write("WLayer0.TMP", std::vector<uint8_t>(26, 11));
  Write("VekAR1.TMP", std::vector<uint8_t>(13, 1));
  photo::CommandLoopState.LastResultKind = 2;
  Start("wait 300\nclose\nwait 100000000\n");
  photo::CommandLoop(false);
  EXPECT_EQ(Read("WLayer0.TMP").size(), 26u);
  EXPECT_EQ(+photo::CommandLoopState.LastResultKind, 2);
  EXPECT_EQ(Read("VekAR1.TMP").size(), 0u);
}

// The record of text line 1 when "VS01.TMP" is missing: the file is made
// in the work folder, with the new record at byte 379; a record the file
// holds is read back.
TEST_F(CommandTable, TextLineRecordIsMadeWhenTheFileIsMissing) {
  core::WorkAreaBox.min.x = 0, core::WorkAreaBox.min.y = 0, core::WorkAreaBox.max.x = 100, core::WorkAreaBox.max.y = 50;
  drawing::LoadTextLinesHeader();
  photo::LoadTextLineRecord(1);
  const std::vector<uint8_t> file = Read("VS01.TMP");
  ASSERT_EQ(file.size(), 379u + 219u);
  float x = 0, y = 0;
  std::memcpy(&x, file.data() + 379, 4);
  std::memcpy(&y, file.data() + 383, 4);
  EXPECT_FLOAT_EQ(x, 50.0f);  // the middle of the work area
  EXPECT_EQ(file[379 + 57], 0);  // an empty text

  std::vector<uint8_t> changed = file;
  changed[35] = 1;  // one line
  changed[379 + 57] = 2, changed[379 + 58] = 'H', changed[379 + 59] = 'i';
  Write("VS01.TMP", changed);
  drawing::LoadTextLinesHeader();
  photo::LoadTextLineRecord(1);
  EXPECT_EQ(+core::TextParams.text.text[0], 'H');
  EXPECT_EQ(Read("VS01.TMP"), changed);
}

}  // namespace
