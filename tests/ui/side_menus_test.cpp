/*
 * Exercises the side menu, the tab menu and the top menu line on a 1024 x 768 headless screen
 * built on EditFixture. SetUp writes a menu file with blocks 0, 2, 5, 6 and 45, lays out the main
 * screen and resets the menu modules. It also keeps copies of Hooks and UndoHooks before
 * InstallMenuHooks and the test hooks replace them; TearDown restores those copies before
 * EditFixture::TearDown. Tests show a block, set pointer state with Press or feed keys, and call
 * MenuAreaMouse or HotkeyToClick. They then read CommandCode, CommandPending, the menu globals and
 * pixels at EntryY rows.
 */
#include "ui/side_menus.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <vector>

#include "core/input_polling.hpp"
#include "core/program_hooks.hpp"
#include "core/work_backup.hpp"
#include "platform/backend.hpp"
#include "ui/command_icons.hpp"
#include "ui/edit_fixture.hpp"
#include "ui/menu_table.hpp"
#include "ui/top_line.hpp"
#include "ui/view_input.hpp"

namespace {

// A menu line: label in columns 1-18, row flag in 29, hotkey in 36, code in 37-40.
std::string Line(const std::string& label, int code, char key = ' ', char flag = ' ') {
  // Builds a 40-character line whose code is right-aligned to end at index 39. For example, 1755
  // fills indices 36-39 and 68 fills indices 38-39.
  std::string l(40, ' ');
  l.replace(0, label.size(), label);
  l[28] = flag;
  l[35] = key;
  const std::string c = std::to_string(code);
  l.replace(size_t(40 - c.size()), c.size(), c);
  return l;
}

bool gSelection = false;
int gTips = 0;
int16_t gTipCode = 0;

class SideMenus : public edit_test::EditFixture {
 protected:
  // The hooks as they were before this fixture replaced them, restored in TearDown.
  core::ProgramHooks keptHooks;
  core::TUndoHooks keptUndoHooks;

  void SetUp() override {
    EditFixture::SetUp();
    ui_test::StartHeadlessScreen("wait 100000\n", 1024, 768);
    core::CursorMode = 2;  // no XOR pointer in the pixels
    core::MenuTextFileName = folder + "TRUV.TXT";
    core::HoverAreaMode = 1;
    core::ScreenControlFlags = 4 | 1;  // top line active, tab menu composed
    core::LayoutMainScreen();
    ui::ResetMenuTableState();
    ui::ResetSideMenusState();
    ui::ResetTopLineState();
    // The copies must be taken before InstallMenuHooks overwrites the hooks.
    keptHooks = core::Hooks;
    keptUndoHooks = core::UndoHooks;
    ui::InstallMenuHooks();
    gSelection = false;
    gTips = 0;
    core::UndoHooks.HasSelection = [] { return gSelection; };
    // The tip hook counts tips and keeps the code of the last one.
    ui::ShowHelpTipHook = [](int16_t code, ui::TScreenWindow&) { ++gTips, gTipCode = code; };
    WriteMenu();
  }
  void TearDown() override {
    core::UndoHooks = keptUndoHooks;
    core::Hooks = keptHooks;
    core::ClearBitmapResources();
    ui::ResetSideMenusState();
    ui::ResetMenuTableState();
    ui::ResetTopLineState();
    EditFixture::TearDown();
  }

  // Block 0 the top line, 2 the side menu, 5 a second side menu, 45 the tab menu.
  void WriteMenu() const {
    std::map<int, std::vector<std::string>> blocks = {
        {0, {Line("Datei", 9902, 'D'), Line("Bild", 9905, 'B')}},
        {2,
         {Line("Kopf", 0), Line("Laden", 1755, 'L'), Line("Grau", 1741, 'G'), Line("Export", 9927, 'E'), Line("", 0),
          Line("Ende", 3000, 'N')}},
        {5, {Line("Zweites", 1105, 'Z')}},
        {6,
         {Line("Gamma", 1201, 'G'), Line("Hoch", 1202, 'H'), Line("Insel", 1203, 'I'), Line("Kante", 1204, 'K'),
          Line("Mitte", 1205, 'M'), Line("Punkt", 1206, 'P'), Line("Quer", 1207, 'Q')}},
        {45, {Line("Norm", 1105), Line("Kopie", 68), Line("Neu", 1102)}},
    };
    std::string file;
    // Every block gets 26 lines, and lines not listed are blank with code 0, so lines sit at fixed
    // offsets across all 46 blocks.
    for (int b = 0; b < 46; ++b)
      for (size_t i = 0; i < 26; ++i) {
        const auto it = blocks.find(b);
        file += (it != blocks.end() && i < it->second.size() ? it->second[i] : Line("", 0)) + "\r\n";
      }
    std::ofstream(core::MenuTextFileName, std::ios::binary | std::ios::trunc) << file;
  }

  // Entries are 17 pixels apart; with SideMenuRect.top 51, entry 2 is probed at y 51 + 51 + 5 =
  // 107.
  static int16_t EntryY(int i) { return int16_t(core::SideMenuRect.top + 17 * (i + 1) + 5); }
  static uint32_t Px(int x, int y) { return platform::Host().Screen().At(x, y); }

  // Zeroing CommandCode and CommandPending makes each check see only the pass that follows.
  static void Press(int16_t x, int16_t y, uint8_t buttons) {
    core::MouseX = x, core::MouseY = y, core::MouseButtonState = buttons;
    core::CommandCode = 0;
    ui::CommandPending = 0;
  }
};

TEST_F(SideMenus, LaysTheMenusOutOnTheScreenRectangles) {
  EXPECT_EQ(+core::SideMenuRect.top, 51);
  EXPECT_EQ(+core::SideMenuRect.bottom, 529);
  EXPECT_EQ(+core::TabMenuRect.top, 95);
  EXPECT_EQ(+core::TabMenuRect.bottom, 767);
  ui::LayoutMenuBarGrid();
  // Entry rectangles are 26 x 26, six to a row from x 856 in 26-pixel steps, with rows 32 pixels
  // apart. Entry 7 starts row 2 at y 156, and entry 120 ends row 20 at (986, 124 + 19*32 = 732).
  const std::tuple<int, int, int> cases[] = {{1, 856, 124}, {2, 882, 124}, {6, 986, 124}, {7, 856, 156}, {120, 986, 732}};
  for (auto [entry, x1, y1] : cases) {
    const core::TScreenRect& r = ui::MenuEntryRects[size_t(entry - 1)];
    EXPECT_EQ(+r.left, x1) << entry;
    EXPECT_EQ(+r.top, y1) << entry;
    EXPECT_EQ(r.right - r.left, 26) << entry;
    EXPECT_EQ(r.bottom - r.top, 26) << entry;
  }
  ui::ShowMenuBlock(2);
  // SideMenuLast is the index of block 2's last line, here 5.
  EXPECT_EQ(ui::SideMenuLast, 5);
  bool overlap = true;
  // The area ends two pixels below seven 17-pixel steps from the top: 51 + 119 + 2 = 172.
  EXPECT_EQ(+ui::SideMenuArea(overlap).bottom, 51 + 7 * 17 + 2);
  EXPECT_TRUE(overlap);  // at 768 rows the tab menu starts at 95, under the entries
  // Entries drawn plain end in a grey bar at the right; entry 0 is a heading.
  EXPECT_EQ(Px(1015, EntryY(1)), core::ColorOfNumber(260));
  EXPECT_NE(Px(1015, EntryY(0)), core::ColorOfNumber(260));
  EXPECT_NE(Px(1015, EntryY(0)), platform::Rgb(220, 220, 255));
  // Pointer over entry 2 highlights it.
  Press(900, EntryY(2), 0);
  int16_t hovered = 0;
  EXPECT_TRUE(ui::MenuAreaMouse(hovered));
  EXPECT_EQ(ui::SideMenuHighlighted, 2);
  EXPECT_EQ(Px(1015, EntryY(2)), core::ColorOfNumber(274));
  // An empty block empties the menu.
  ui::ShowMenuBlock(0);
  EXPECT_EQ(ui::SideMenuLast, -1);
}

TEST_F(SideMenus, TheScreenRebuildReloadsAndRedrawsTheSideMenu) {
  ui::ShowMenuBlock(2);
  // Clearing the column paints (220, 220, 255), so the later pixel check proves that the redraw
  // happened.
  ui::ClearSideMenuColumn();
  EXPECT_EQ(Px(1015, EntryY(1)), platform::Rgb(220, 220, 255));
  // Loading only marks the menu for redraw; the pixel comes back only after RedrawMenusIfFlagged
  // clears the mark.
  core::Hooks.LoadSideMenuBlock();
  EXPECT_EQ(ui::MenuRedrawPending, 1);
  core::Hooks.RedrawMenusIfFlagged();
  EXPECT_EQ(ui::MenuRedrawPending, 0);
  EXPECT_EQ(Px(1015, EntryY(1)), core::ColorOfNumber(260));
  EXPECT_EQ(core::Hooks.ShowMenuBlock, &ui::ShowMenuBlock);
  ASSERT_TRUE(ui::CurrentMenuBlockHook);
  EXPECT_EQ(ui::CurrentMenuBlockHook(), 2);
}

TEST_F(SideMenus, ClicksAndHotkeysGiveTheEntrysCode) {
  ui::ShowMenuBlock(2);
  // Entry 5 ("Ende") is greyed, so a click on it ends the pass with a pending command but code 0.
  ui::SetSideMenuEntryEnabled(5, false);
  struct Case {
    const char* name;
    int entry;
    uint8_t buttons;
    bool pending;
    uint16_t code;
  };
  // Button state 2 is a left click and 1 a middle click. The middle button gives a command only
  // where MiddleButtonVariant maps the code, as 9927 maps to 3191 on "Export".
  const Case cases[] = {
      {"left click", 1, 2, true, 1755},      {"heading does nothing", 0, 2, false, 0},
      {"no button", 2, 0, false, 0},         {"middle variant", 3, 1, true, 3191},
      {"middle on a plain entry", 2, 1, false, 0}, {"greyed ends the pass with 0", 5, 2, true, 0},
      {"separator", 4, 2, false, 0},
  };
  for (const Case& c : cases) {
    Press(900, EntryY(c.entry), c.buttons);
    int16_t hovered = 0;
    EXPECT_TRUE(ui::MenuAreaMouse(hovered)) << c.name;
    EXPECT_EQ(ui::CommandPending, c.pending ? 1 : 0) << c.name;
    EXPECT_EQ(core::CommandCode, c.code) << c.name;
  }
  // A blank is no hotkey; a hotkey letter is a click on its entry.
  Press(10, 300, 0);
  ui::LastKeyCode = ' ';
  ui::HotkeyToClick();
  // A blank must not set a button, even though blank lines have blank hotkeys.
  EXPECT_EQ(core::MouseButtonState, 0);
  // 'G' is the hotkey of "Grau", so it becomes a left click on that entry and gives 1741.
  ui::LastKeyCode = 'G';
  ui::HotkeyToClick();
  int16_t hovered = 0;
  EXPECT_TRUE(ui::MenuAreaMouse(hovered));
  EXPECT_EQ(core::CommandCode, 1741);
  EXPECT_EQ(ui::CommandPending, 1);
}

// Cursor and page keys arrive as 0 + scan code, and their scan codes are
// the letters H, P, I, Q (Home G, Left K, Right M): they never click a line,
// while the letters typed themselves do.
TEST_F(SideMenus, ExtendedKeysClickNoLine) {
  ui::ShowMenuBlock(6);
  ASSERT_EQ(ui::SideMenuLast, 6);
  const std::pair<const char*, uint8_t> keys[] = {{"Up", 72}, {"Down", 80}, {"PgUp", 73}, {"PgDn", 81},
                                                  {"Home", 71}, {"Left", 75}, {"Right", 77}};
  for (auto [name, scan] : keys) {
    Press(500, 300, 0);
    // A zero followed by the scan code is how an extended key arrives; PollScreenInput leaves the
    // scan code in LastKeyCode.
    core::PushKeyCode(0);
    core::PushKeyCode(scan);
    ui::PollScreenInput();
    ASSERT_EQ(ui::LastKeyCode, scan) << name;
    ui::HotkeyToClick();
    EXPECT_EQ(core::MouseButtonState, 0) << name;
  }
  for (const char letter : std::string("GHIKMPQ")) {
    Press(500, 300, 0);
    // Adding 32 gives the lower-case letter, which must still click the entry whose hotkey is the
    // upper-case one.
    core::PushKeyCode(uint8_t(letter + 32));
    ui::PollScreenInput();
    ui::HotkeyToClick();
    EXPECT_EQ(core::MouseButtonState, 2) << letter;
    int16_t hovered = 0;
    EXPECT_TRUE(ui::MenuAreaMouse(hovered)) << letter;
    // Block 6 lists its entries in the order of "GHIKMPQ", so a letter's position gives its code:
    // 'I' gives 1201 + 2 = 1203.
    EXPECT_EQ(core::CommandCode, 1201 + std::string("GHIKMPQ").find(letter)) << letter;
  }
}

TEST_F(SideMenus, AltWithATitlesHotkeyShowsItsBlock) {
  ui::LoadMenuHeaderLine(0);
  ui::ShowMenuBlock(2);
  Press(500, 300, 0);
  // Adding 128 marks the key as Alt-held; 'B' is the hotkey of "Bild" in the header line.
  ui::LastKeyCode = uint8_t('B' + 128);
  ui::HotkeyToClick();
  // HotkeyToClick turns the title hotkey into a left press at y 14 on the top line.
  // TrackTopMenuLine then opens block 5.
  EXPECT_EQ(core::MouseY, 14);
  EXPECT_EQ(core::MouseButtonState, 2);
  ui::TrackTopMenuLine();
  EXPECT_EQ(ui::CurrentMenuBlock, 5);
  EXPECT_EQ(ui::SideMenuLabels[0], "Zweites");
  EXPECT_EQ(ui::SideMenuHotkeys[0], 'Z');
}

TEST_F(SideMenus, TabEntriesGiveAbsoluteCodesAndNeedASelectionWhenNegative) {
  // Layout 2 is set before LayoutMainScreen and the grid layout, so the tab menu becomes active.
  core::HoverAreaMode = 2;
  core::LayoutMainScreen();
  ui::LayoutMenuBarGrid();
  ui::EnsureMenuTables();
  ui::ShowMenuBlock(2);
  ASSERT_EQ((*ui::MenuTable)[7].code, -68);  // "Kopie" needs a selection
  // Its icon is drawn inverted while there is no selection, plain once there is one.
  core::RegisterBitmapResource((*ui::MenuTable)[7].icon, platform::Surface(16, 16, 0x102030));
  const core::TScreenRect& kopie = ui::MenuEntryRects[7];
  ui::DrawTabMenu();
  // Without a selection the icon is drawn inverted: 0x102030 becomes 0xFFFFFF - 0x102030 =
  // 0xEFDFCF.
  EXPECT_EQ(Px(kopie.left + 8, kopie.top + 8), 0xEFDFCFu);
  gSelection = true;
  // Once a selection exists, RedrawSelectionEntries draws the icon plain and clears
  // MenuDrawnNoSelection.
  ui::RedrawSelectionEntries();
  EXPECT_EQ(Px(kopie.left + 8, kopie.top + 8), 0x102030u);
  EXPECT_EQ(ui::MenuDrawnNoSelection, 0);
  struct Case {
    const char* name;
    int entry;
    bool selection;
    bool pending;
    uint16_t code;
  };
  // A negative entry does nothing without a selection; with one, it gives the absolute code 68.
  // Entry 1 has no line behind it.
  const Case cases[] = {
      {"plain entry", 7, false, true, 1105},
      {"negative without selection", 8, false, false, 0},
      {"negative with selection", 8, true, true, 68},
      {"blank entries are no buttons", 1, true, false, 0},
  };
  for (const Case& c : cases) {
    gSelection = c.selection;
    const core::TScreenRect& r = ui::MenuEntryRects[size_t(c.entry - 1)];
    Press(int16_t(r.left + 5), int16_t(r.top + 5), 2);
    int16_t hovered = 0;
    EXPECT_TRUE(ui::MenuAreaMouse(hovered)) << c.name;
    EXPECT_EQ(ui::CommandPending, c.pending ? 1 : 0) << c.name;
    EXPECT_EQ(core::CommandCode, c.code) << c.name;
  }
  // In layout 2 the side menu's entries give nothing.
  Press(900, EntryY(1), 2);
  int16_t hovered = 0;
  ui::MenuAreaMouse(hovered);
  EXPECT_EQ(ui::CommandPending, 0);
}

TEST_F(SideMenus, LayoutThreeDrawsTheActiveMenuLast) {
  core::HoverAreaMode = 3;
  core::LayoutMainScreen();
  ui::LayoutMenuBarGrid();
  // With top 51, entry 3 lies at y 124, inside the tab menu that starts at 95.
  const int16_t y = EntryY(3);  // where the entries and the tab menu overlap at 768 rows
  ASSERT_GT(y, core::TabMenuRect.top + 24);
  ui::TabMenuActive = 0;
  ui::ShowMenuBlock(2);
  // When the tab menu is inactive, the side menu's grey 260 shows at the overlap; when it is
  // active, the tab menu's (192, 192, 255) shows instead.
  EXPECT_EQ(Px(1015, y), core::ColorOfNumber(260));
  EXPECT_EQ(ui::TabMenuActive, 0);
  ui::TabMenuActive = 1;
  ui::ShowMenuBlock(2);
  EXPECT_EQ(Px(1015, y), platform::Rgb(192, 192, 255));
  EXPECT_EQ(ui::TabMenuActive, 1);
}

TEST_F(SideMenus, LayoutOneNeitherDrawsNorAnswersTheTabMenu) {
  ui::LayoutMenuBarGrid();
  ui::EnsureMenuTables();
  // (860, 130) lies inside entry 1's rectangle, so an unchanged pixel proves that DrawTabMenu drew
  // nothing in layout 1.
  const uint32_t before = Px(860, 130);
  ui::DrawTabMenu();
  EXPECT_EQ(Px(860, 130), before);
  const core::TScreenRect& r = ui::MenuEntryRects[6];
  Press(int16_t(r.left + 5), int16_t(r.top + 5), 2);
  int16_t hovered = 0;
  EXPECT_FALSE(ui::MenuAreaMouse(hovered));
  EXPECT_EQ(ui::CommandPending, 0);
}

TEST_F(SideMenus, EntryValuesFollowTheColonOrTheNinthCharacter) {
  // With a colon, the value replaces everything after it. Without one, the label is cut to 9
  // characters before the value. The result is capped at 21 characters, so "A:" keeps 19 digits.
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"Tiefe:", "2.5", "Tiefe:2.5"},
      {"Tiefe: 1.0", "2.5", "Tiefe:2.5"},
      {"Geschwindigkeit", "30", "Geschwind30"},
      {"Geschwindigkeit: 1", "30", "Geschwind30"},
      {"A:", "12345678901234567890", "A:1234567890123456789"},
  };
  for (const auto& [label, value, expected] : cases) {
    ui::SideMenuLabels[3] = label;
    ui::SetSideMenuEntryValue(3, value);
    EXPECT_EQ(ui::SideMenuLabels[3], expected) << label;
  }
}

TEST_F(SideMenus, HelpTipOpensAfterTheDelayAndNeverWithDelayZero) {
  // A fresh parameter image is needed because the delay is read from it.
  core::ParamImage = std::make_unique<core::TParamImage>();
  for (uint16_t delay : {uint16_t(0), uint16_t(5)}) {
    std::vector<uint8_t> block(size_t(core::ParamBlockSize(3)));
    core::ReadParamBlock(3, block.data(), int(block.size()));
    // The delay is stored as a 16-bit value at byte 100 of parameter block 3, copied in host byte
    // order.
    std::memcpy(block.data() + 100, &delay, sizeof delay);
    core::WriteParamBlock(3, block.data(), int(block.size()));
    gTips = 0;
    ui::CancelHoverHint();
    uint32_t due = 0;
    EXPECT_FALSE(ui::HelpTipDueTick(due)) << "nothing hovered";
    ui::UpdateHelpTip(2, 1755);
    ui::UpdateHelpTip(2, 1755);
    EXPECT_EQ(gTips, 0) << "before the delay";
    // A loop asleep until input wakes when the tip is due, just past the delay.
    EXPECT_EQ(ui::HelpTipDueTick(due), delay != 0) << delay;
    if (delay) {
      EXPECT_EQ(due, ui::HelpTipTimer.startTick + 501u);
    }
    // Moving startTick back stands in for elapsed time, so the test never sleeps.
    ui::HelpTipTimer.startTick -= 600;  // half a second later and more
    ui::UpdateHelpTip(2, 1755);
    ui::UpdateHelpTip(2, 1755);
    EXPECT_EQ(gTips, delay == 0 ? 0 : 1) << delay;
    if (delay) {
      EXPECT_EQ(gTipCode, 1755);
      EXPECT_FALSE(ui::HelpTipDueTick(due)) << "shown";
    }
    // Code 0 counts as another item, so the timer restarts and shown drops back to 0.
    ui::UpdateHelpTip(2, 0);  // another item restarts the timer
    EXPECT_EQ(ui::HelpTipTimer.shown, 0);
  }
}

TEST_F(SideMenus, MiddleButtonVariants) {
  // With button state 1 each code maps to its variant (38 to 39, 9927 to 3191), while 40 has none
  // and stays 40. With state 2 every code is left unchanged.
  const std::pair<uint16_t, uint16_t> cases[] = {{38, 39}, {618, 627}, {3187, 3188}, {8992, 8993}, {9927, 3191}, {40, 40}};
  for (auto [from, to] : cases) {
    core::MouseButtonState = 1;
    core::CommandCode = from;
    ui::MiddleButtonVariant();
    EXPECT_EQ(core::CommandCode, to);
    core::MouseButtonState = 2;
    core::CommandCode = from;
    ui::MiddleButtonVariant();
    EXPECT_EQ(core::CommandCode, from);
  }
}

}  // namespace
