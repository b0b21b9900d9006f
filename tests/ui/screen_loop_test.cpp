/*
 * Drives the graphic screen loop on a headless 1024 x 768 screen with scripted input. Each test
 * starts the screen with a script, lets ui::RunGraphicScreenLoop consume the input, and then
 * checks the resulting CommandCode, CommandPending, hook counters and journal. SetUp writes the
 * numbered text file, the menu file and an empty journal into the work folder, so Start can only
 * run after it. The hooks installed by Start record their calls in file-level globals. SetUp and
 * every table case reset those globals, so results do not carry over from one run to the next.
 */
#include "ui/screen_loop.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

#include "core/app_shell.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "core/program_hooks.hpp"
#include "core/work_area.hpp"
#include "core/work_backup.hpp"
#include "platform/images.hpp"
#include "ui/headless_screen.hpp"
#include "ui/info_lines.hpp"
#include "ui/menu_table.hpp"
#include "ui/screen_buttons.hpp"
#include "ui/side_menus.hpp"
#include "ui/top_line.hpp"
#include "work_folder.hpp"

namespace {

// One entry for MenuFile, placed at line `line` of block `block`, with a label, a one-character
// hotkey and a numeric code.
struct TMenuLine {
  int block, line;
  std::string label;
  char hotkey;
  int code;
};

// A menu file of 46 blocks of 26 lines; every line carries a code field.
std::string MenuFile(std::initializer_list<TMenuLine> lines) {
  std::string bytes;
  for (int n = 0; n < 46 * 26; ++n) bytes += std::string(36, ' ') + "   0\r\n";
  for (const TMenuLine& m : lines) {
    std::string text = m.label;
    // Padding or cutting the label to 35 characters puts the hotkey in column 36 and the code in
    // columns 37-40.
    text.resize(35, ' ');
    char code[8];
    // "%4d" right-aligns the code in four characters, so 1755 stays "1755" and 0 becomes "   0".
    std::snprintf(code, sizeof code, "%4d", m.code);
    text += std::string(1, m.hotkey) + code;
    // Only the first 40 bytes of the record are replaced, so the CRLF line end stays in place.
    bytes.replace(size_t((m.block * 26 + m.line) * 42), 40, text);
  }
  return bytes;
}

// The hooks installed in Start are plain lambdas that write to these globals rather than to test
// members.
int gMerges = 0, gHelpCalls = 0;
uint16_t gHelpCode = 0;
int32_t gRecords = 0;
bool gSelection = false;

// A headless 1024 x 768 main screen: plain view, full button row, side
// menu block 2 of a small menu file, numbered texts ("Text n").
class ScreenLoop : public test_support::WorkFolderTest {
 protected:
  ScreenLoop() : WorkFolderTest("loop") {}


  void SetUp() override {
    core::WorkFolder = folder;
    // Writes 3000 numbered texts, which the screen loads as its language texts in Start.
    ui_test::WriteNumberedTexts(folder + "TRUV.TX0", 3000);
    std::ofstream(folder + "TRUV.TXT", std::ios::binary)
        << MenuFile({{0, 0, "Datei", 'D', 9945}, {0, 1, "Bild", 'B', 9902}, {2, 0, "Laden", 'L', 1755},
                     {2, 1, "Sichern", 'S', 3113}, {45, 0, "Exportieren", 'E', 3189}});
    // Opening with trunc creates or empties the journal, so Journal() shows only what the current
    // test wrote.
    std::ofstream(folder + core::kJournalName, std::ios::binary | std::ios::trunc);
    gMerges = gHelpCalls = 0;
    gHelpCode = 0;
    gRecords = 0;
    gSelection = false;
  }

  void TearDown() override {
    // On failure, the screen is saved as a PNG named after the test so the drawn state can be
    // inspected.
    if (HasFailure())
      platform::SaveSurfacePng(platform::Host().Screen(),
                               std::string("screen_loop_failed_") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
    Reset();
    core::WorkFolder.clear();
  }

  static void Reset() { ui_test::ResetMainScreenModules(); }

  // Each call resets the main screen modules and restarts the headless screen, so a test may call
  // it twice: once to learn button positions and once to run the real script. CommandCode and
  // DisplayModeFlags are zeroed last so that a test can preset them after Start.
  void Start(const std::string& script, uint8_t controlFlags = 2) {
    Reset();
    ui_test::StartHeadlessScreen(script, 1024, 768);
    ASSERT_TRUE(core::OpenLanguageTextFile(folder + "TRUV.TX0"));
    core::MenuTextFileName = folder + "TRUV.TXT";
    core::ToolBarLayout = 1;
    core::WorkMode = 6;
    core::HoverAreaMode = 1;
    core::ShellHooks.LayoutScreenButtons = ui::LayoutScreenButtons;
    core::LayoutMainScreen();
    // The control flags are set after LayoutMainScreen; the default 2 and the values 0 and 1|2|4
    // passed by tests give different loop behaviour.
    core::ScreenControlFlags = controlFlags;
    ui::LoadTopMenuLine(0);
    ui::ShowMenuBlock(2);
    // The help hook records how often it ran and which CommandCode was current at that moment.
    core::Hooks.ShowCommandHelp = [] {
      ++gHelpCalls;
      gHelpCode = core::CommandCode;
    };
    core::UndoHooks.HasSelection = [] { return gSelection; };
    ui::ScreenLoopHooks.TotalLayerRecords = [] { return gRecords; };
    ui::ScreenLoopHooks.MergeSelectionIntoLayer = [] {
      ++gMerges;
      gSelection = false;
    };
    core::CommandCode = 0;
    core::DisplayModeFlags = 0;
  }

  std::string Journal() const { return test_support::ReadFile(folder + core::kJournalName); }

  // A left click on the rectangle's centre.
  static std::string ClickAt(const core::TScreenRect& r) {
    // Integer midpoint of the rectangle: for example, left 10 and right 31 give x 20.
    return "click " + std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2) + "\n";
  }
};

// Codes on return after one call of the loop. A script that runs out makes
// the window ask to close, which the loop hands on as 9998.
TEST_F(ScreenLoop, InputBecomesTheCommand) {
  // setUp runs after Start and the per-case resets, so it can override WorkMode, the record count
  // and the selection for that case alone.
  struct Case {
    const char* name;
    std::string script;
    std::function<void()> setUp;
    uint16_t code;
    int merges;
  };
  const Case cases[] = {
      {"right click, empty drawing", "click 400 300 right\n", [] {}, 9998, 0},
      {"right click, records", "click 400 300 right\n", [] { gRecords = 3; }, 45, 0},
      {"right click, selection", "click 400 300 right\n", [] { gSelection = true; }, 45, 0},
      {"right click outside the view", "click 950 700 right\n", [] { gRecords = 3; }, 9998, 0},
      {"right click while a command runs", "click 400 300 right\n", [] {
         core::WorkMode = 6;
         gRecords = 3;
       }, 9998, 0},
      {"Esc in work mode 0", "move 400 300\nwait 50\nkey Esc\n",
       [] {
         gRecords = 3;
         gSelection = true;
       },
       9998, 1},
      {"Esc in work mode 6", "move 400 300\nwait 50\nkey Esc\n",
       [] {
         core::WorkMode = 6;
         gSelection = true;
       },
       9998, 0},
      {"close request", "close\nwait 5000\n", [] {}, 9998, 0},
      {"left click keeps a view command", "click 400 300\n", [] { core::CommandCode = 1112; }, 1112, 0},
      {"left click, no view command", "click 400 300\n", [] { core::CommandCode = 1755; }, 1755, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The leading "wait 100" lets the headless screen settle before the case's input arrives.
    Start("wait 100\n" + c.script);
    // Start leaves WorkMode at 6; it is forced to 0 here, so only cases whose setUp sets it back
    // run in mode 6.
    core::WorkMode = 0;
    gMerges = 0;
    gRecords = 0;
    gSelection = false;
    c.setUp();
    ui::RunGraphicScreenLoop();
    EXPECT_EQ(core::CommandCode, c.code);
    // Every case, including those ending in 9998, leaves a pending command and no close request.
    EXPECT_EQ(+ui::CommandPending, 1);
    EXPECT_EQ(gMerges, c.merges);
    EXPECT_FALSE(core::CloseRequested);
  }
}

TEST_F(ScreenLoop, StartPointButtonTwiceGivesNewView) {
  // This first Start only lays the screen out, so that ScreenButtons[5] has coordinates for the
  // script of the second Start.
  Start("wait 100\n");
  const std::string click = ClickAt(ui::ScreenButtons[5]);
  Start("wait 100\n" + click + "wait 100\n" + click);
  ui::RunGraphicScreenLoop();
  // The first press gives 40 and sets bit 0x20; the second call of the loop gives 1102 and clears
  // the bit again.
  EXPECT_EQ(core::CommandCode, 40);
  EXPECT_EQ(core::DisplayModeFlags & 0x20, 0x20);
  ui::RunGraphicScreenLoop();
  EXPECT_EQ(core::CommandCode, 1102);
  EXPECT_EQ(+ui::CommandPending, 1);
  EXPECT_EQ(core::DisplayModeFlags & 0x20, 0);
}

TEST_F(ScreenLoop, RepaintRequestEndsWithoutCommandOrJournal) {
  // Without the screen's own controls a zoom key asks for a repaint.
  Start("wait 100\nmove 400 300\nwait 50\ntext +\n", 0);
  // The preset 1105 must come back as 0, showing that a repaint request clears the command rather
  // than keeping it.
  core::CommandCode = 1105;
  ui::RunGraphicScreenLoop();
  EXPECT_EQ(core::CommandCode, 0);
  EXPECT_EQ(+ui::CommandPending, 0);
  EXPECT_EQ(+core::RepaintFlag, 1);
  EXPECT_EQ(Journal(), "");
}

TEST_F(ScreenLoop, HelpModeShowsTheNextCommandsHelpAndGoesOn) {
  Start("wait 100\n");
  const std::string help = ClickAt(ui::NamedButtonRect(ui::NamedButton::KHilfe1));
  const std::string zoomIn = ClickAt(ui::ScreenButtons[4]);
  const std::string zoomOut = ClickAt(ui::ScreenButtons[3]);
  // The script is help button, then zoom-in button, then zoom-out button; the help hook sees 1107
  // from the first button after help.
  Start("wait 100\n" + help + "wait 100\n" + zoomIn + "wait 100\n" + zoomOut);
  ui::RunGraphicScreenLoop();
  EXPECT_EQ(gHelpCalls, 1);
  EXPECT_EQ(gHelpCode, 1107);
  // Help mode lasts for one command: the second click runs it.
  EXPECT_EQ(core::CommandCode, 1106);
  EXPECT_EQ(+ui::CommandPending, 1);
}

TEST_F(ScreenLoop, SideMenuClickAndHotkeyJournalTheCommand) {
  // The journal must hold exactly one line: the code, a date, a time with " h", the label "Laden"
  // padded with blanks, then CRLF.
  const std::regex line(R"(^#1755 : \d\d\.\d\d\.\d\d  \d\d:\d\d:\d\d h  Laden\s*\r\n$)");
  // A click on the side menu's line and the hotkey L of the same entry must both produce the same
  // command and journal line.
  for (const std::string input : {"click 900 78\n", "text L\n"}) {
    SCOPED_TRACE(input);
    // The journal is emptied before each input so the regex sees only that run's line.
    std::ofstream(folder + core::kJournalName, std::ios::binary | std::ios::trunc);
    Start("wait 100\n" + input);
    ui::RunGraphicScreenLoop();
    EXPECT_EQ(core::CommandCode, 1755);
    EXPECT_EQ(+ui::CommandPending, 1);
    EXPECT_TRUE(std::regex_match(Journal(), line)) << Journal();
  }
}

TEST_F(ScreenLoop, AltWithATitleHotkeyShowsItsBlock) {
  Start("wait 100\nkey Alt+D\n", 1 | 2 | 4);
  ASSERT_EQ(ui::CurrentMenuBlock, 2);
  ui::RunGraphicScreenLoop();
  EXPECT_EQ(ui::CurrentMenuBlock, 45);
  EXPECT_EQ(ui::SideMenuLabels[0], "Exportieren");
}

}  // namespace
