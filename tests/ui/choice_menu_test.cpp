#include "ui/choice_menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/main_window.hpp"
#include "platform/backend.hpp"
#include "platform/images.hpp"
#include "ui/buttons.hpp"
#include "ui/own_windows.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"
#include "ui/headless_screen.hpp"

namespace {

using platform::Rgb;

// F9 while a command is pending calls the help hook from inside the poll:
// the tests use it to look at the screen while the menu is open, or to
// raise a repaint request there.
platform::Surface gSnapshot;
uint8_t gRepaintOnF9 = 0;

class ChoiceMenu : public ::testing::Test {
 protected:
  void SetUp() override { Start("wait 100000\n"); }
  void TearDown() override {
    if (HasFailure() && gSnapshot.width > 0)
      platform::SaveSurfacePng(gSnapshot, std::string("choice_menu_failed_") +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                              ".png");
    core::ResetMainWindowState();
    ui::ResetOwnWindowsState();
    ui::CommandPending = 0;
  }

  // A 640 x 480 screen with a pattern that shows every pixel left behind.
  static void Start(const std::string& script) {
    ui_test::StartHeadlessScreen(script);
    core::ViewWindow = {1, 0, 51, core::ScreenMaxX, core::ScreenMaxY};  // keys keep the pointer where it is
    core::SideColumnLeft = int16_t(core::ScreenMaxX - 176);
    core::CursorMode = 2;
    ui::CommandPending = 1;
    gSnapshot = {};
    gRepaintOnF9 = 0;
    core::HelpHook = [] {
      gSnapshot = platform::Host().Screen();
      if (gRepaintOnF9 != 0) core::RepaintFlag = gRepaintOnF9;
    };
    platform::Surface& s = Screen();
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        s.px[size_t(y) * size_t(s.width) + size_t(x)] = uint32_t(x * 977 + y * 131) & 0xFFFFFF;
  }

  static platform::Surface& Screen() { return platform::Host().Screen(); }

  // Entries 1, 2, 4, 5, 6 with texts, 3 empty, 7..26 empty; a title.
  static ui::TChoiceMenu SixRows() {
    ui::TChoiceMenu m;
    ui::ClearChoiceMenu(m);
    m.x = 100;
    m.y = 80;
    m.title = "Auswahl";
    for (int i : {0, 1, 3, 4, 5}) m.entries[size_t(i)] = "Eintrag " + std::to_string(i + 1) + "   ";
    return m;
  }

  // A poll pumps twice (pointer, then keys) and a script hands out one part
  // per pump, so the two parts of a scripted click can both fall into one
  // poll. A left click is therefore given as a drag on the spot, which holds
  // the button over several polls, after a move that puts the pointer there;
  // the right and middle buttons come as Esc and F2, which the poll turns
  // into those buttons itself.
  static std::string Click(const core::TScreenRect& r, const char* button = "") {
    const std::string at = std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
    const std::string b = button;
    if (b == " right") return "move " + at + "\nkey Esc\n";
    if (b == " middle") return "move " + at + "\nkey F2\n";
    return "move " + at + "\ndrag " + at + " " + at + "\n";
  }

  // Black pixels in the box of the snapshot.
  static int Ink(int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += gSnapshot.At(x, y) == Rgb(0, 0, 0);
    return n;
  }
};

TEST_F(ChoiceMenu, ClearSetsTheStateAtStart) {
  ui::TChoiceMenu m;
  m.x = 5, m.title = "x", m.entries[3] = "y", m.selection = 7, m.options = 0, m.panelStyle = 2;
  ui::ClearChoiceMenu(m);
  EXPECT_EQ(+m.x, 0);
  EXPECT_TRUE(m.title.empty() && m.entries[3].empty());
  for (uint8_t a : m.attributes) EXPECT_EQ(a, 1);
  EXPECT_EQ(m.selection, -1);
  EXPECT_EQ(m.cursorKeyClose, 0);
  EXPECT_EQ(m.options, 1);
  EXPECT_EQ(m.panelStyle, 8);
  EXPECT_EQ(m.noteLines, nullptr);
  ui::SetChoiceMenuEnabled(m, 0x61);
  for (uint8_t a : m.attributes) EXPECT_EQ(a, 0x61);
}

TEST_F(ChoiceMenu, RowsEndAtTheLastTextAndAnEmptyRowIsSelectable) {
  ui::TChoiceMenu m = SixRows();
  const ui::TChoiceMenuLayout l = ui::LayoutChoiceMenu(m, 21, 2, 0);
  EXPECT_EQ(l.count, 6);
  EXPECT_EQ(l.bottom - l.top, 6 * 21 + 8 + 24);
  EXPECT_EQ(int(l.entryRects[0].top), 80 + 4 + 24);
  EXPECT_EQ(int(l.entryRects[2].top), 80 + 4 + 24 + 42);
  EXPECT_EQ(int(l.entryRects[0].right), l.right - 5);
  EXPECT_EQ(int(l.closeRect.left), l.right - 26);
  EXPECT_FALSE(l.iconColumn);

  Start("wait 10\n" + Click(l.entryRects[2]) + "wait 100000\n");
  const std::vector<uint32_t> before = Screen().px;
  ui::RunChoiceMenu(m);
  EXPECT_EQ(m.selection, 3);
  EXPECT_EQ(Screen().px, before);  // the whole window, title band included, comes back
  EXPECT_EQ(core::CursorMode, 2);
}

TEST_F(ChoiceMenu, PlaceIsCorrectedAndWrittenBack) {
  struct Case {
    int16_t x, y;
    int16_t wantX, wantY;
  };
  // SideColumnLeft 463: from x 453 on the menu keeps below the side menu's head.
  const Case cases[] = {{-20, 5, 0, 16}, {100, 100, 100, 100}, {453, 20, 453, 66}, {452, 20, 452, 20}};
  for (const Case& c : cases) {
    ui::TChoiceMenu m = SixRows();
    m.x = c.x, m.y = c.y;
    const ui::TChoiceMenuLayout l = ui::LayoutChoiceMenu(m, 21, 2, 0);
    EXPECT_EQ(+m.x, c.wantX) << c.x;
    EXPECT_EQ(+m.y, c.wantY) << c.x;
    EXPECT_LE(+l.right, core::ScreenMaxX - 1) << c.x;  // moved in when it passes the edge
    EXPECT_EQ(+l.left, std::min<int>(m.x, core::ScreenMaxX - 1 - (l.right - l.left))) << c.x;
  }
  // A menu below the screen's edge is moved up; the record keeps its place.
  ui::TChoiceMenu m = SixRows();
  m.y = 450;
  const ui::TChoiceMenuLayout l = ui::LayoutChoiceMenu(m, 21, 2, 0);
  EXPECT_EQ(+l.bottom, core::ScreenMaxY);
  EXPECT_EQ(+m.y, 450);
}

TEST_F(ChoiceMenu, WidthFollowsTheTextsIconsSideAreaAndMinimum) {
  ui::TChoiceMenu m = SixRows();
  m.title.clear();  // the entries alone set the width
  const ui::TChoiceMenuLayout plain = ui::LayoutChoiceMenu(m, 21, 2, 0);
  EXPECT_EQ(plain.right - plain.left, (plain.cells + 2) * 8);
  m.pictureKeys[4] = "MarkSuch";
  const ui::TChoiceMenuLayout icons = ui::LayoutChoiceMenu(m, 21, 2, 0);
  EXPECT_TRUE(icons.iconColumn);
  EXPECT_GE(icons.cells, plain.cells + 2);  // 22 pixels more
  m.pictureName = "Bild";
  m.pictureWidth = 60, m.pictureHeight = 200;
  const ui::TChoiceMenuLayout side = ui::LayoutChoiceMenu(m, 21, 2, 0);
  EXPECT_EQ(side.sideWidth, 60 + 4 + 8);
  EXPECT_EQ(side.bottom - side.top, 200 + 4 + 8);  // the side area is higher than six rows
  const ui::TChoiceMenuLayout wide = ui::LayoutChoiceMenu(m, 21, 2, 400);
  EXPECT_EQ(wide.right - wide.left, 400);
}

TEST_F(ChoiceMenu, RunsEndByMode) {
  ui::TChoiceMenu probe = SixRows();
  const ui::TChoiceMenuLayout l = ui::LayoutChoiceMenu(probe, 21, 2, 0);
  const core::TScreenRect outside{1, 20, 400, 30, 410};
  struct Case {
    std::string script;
    int16_t mode;
    int16_t selection;
    uint8_t attribute;
  };
  const Case cases[] = {
      {Click(l.closeRect), 0, 0, 1},
      {Click(l.entryRects[1], " right"), 0, 0, 1},
      {"key Esc\n", 0, 0, 1},
      {Click(l.entryRects[4]), 0, 5, 0},                       // greyed out, still chosen
      {Click(l.entryRects[4], " middle"), 0, 5, 1},
      {Click(outside) + Click(l.entryRects[1]), 0, 2, 1},      // mode 0 runs on after a click outside
      {Click(outside), 1, 0, 1},
      {Click(outside), -3, -3, 1},
      {Click(l.entryRects[0]), -3, 1, 1},
      {"key F9\n", -1, -2, 1},                                 // the hook raises a repaint request
      {"key F9\n" + Click(l.entryRects[3]), 0, 4, 1},          // mode 0 redraws and runs on
  };
  for (const Case& c : cases) {
    Start("wait 10\n" + c.script + "wait 100000\n");
    gRepaintOnF9 = 2;
    ui::TChoiceMenu m = SixRows();
    ui::SetChoiceMenuEnabled(m, c.attribute);
    const std::vector<uint32_t> before = Screen().px;
    ui::RunChoiceMenuStyled(m, 21, c.mode, 2, 0);
    EXPECT_EQ(m.selection, c.selection) << c.script << " mode " << c.mode;
    EXPECT_EQ(Screen().px, before) << c.script;
  }
}

TEST_F(ChoiceMenu, CursorKeysCloseOnlyWhenAsked) {
  ui::TChoiceMenu probe = SixRows();
  const ui::TChoiceMenuLayout l = ui::LayoutChoiceMenu(probe, 21, 2, 0);
  const char* keys[] = {"text g", "text H", "text i", "text o", "text p", "text Q",
                        "key Home", "key Up", "key PgUp", "key End", "key Down", "key PgDn"};
  for (const char* k : keys) {
    for (uint8_t close : {1, 0}) {
      // Without cursor-key close the key passes and the right button ends the menu;
      // "O" is also a left click, here outside the entries.
      Start("wait 10\nmove 20 400\n" + std::string(k) + "\n" + Click(l.entryRects[0], " right") + "wait 100000\n");
      ui::TChoiceMenu m = SixRows();
      m.cursorKeyClose = close;
      ui::RunChoiceMenu(m);
      EXPECT_EQ(m.selection, close ? -1 : 0) << k << " close " << int(close);
    }
  }
}

TEST_F(ChoiceMenu, LabelAndValueSplitAtTheColon) {
  ui::TChoiceMenu m;
  ui::ClearChoiceMenu(m);
  m.x = 100, m.y = 80;
  m.entries[0] = "Offset:12.5";
  m.entries[1] = std::string(1, char(136)) + "Offset:12.5";
  m.entries[2] = "Sehr langer Eintrag ohne Teilung";  // widens the menu
  m.entries[3] = std::string(1, char(1));            // a separator line
  ui::SetChoiceMenuEnabled(m, 0x11);                 // black on the grey face
  const ui::TChoiceMenuLayout l = ui::LayoutChoiceMenu(m, 21, 2, 0);
  Start("wait 10\nkey F9\nkey Esc\nwait 100000\n");
  ui::RunChoiceMenu(m);
  ASSERT_GT(gSnapshot.width, 0);
  const auto& e1 = l.entryRects[0];
  const auto& e2 = l.entryRects[1];
  const int valueX1 = l.right - 10 - 30, valueX2 = l.right - 10;
  // "12.5" at the right edge, "Offset:" at the left, nothing in between.
  EXPECT_GT(Ink(valueX1, e1.top + 2, valueX2, e1.bottom - 2), 10);
  EXPECT_EQ(Ink(valueX2 + 1, e1.top + 2, e1.right - 1, e1.bottom - 2), 0);
  EXPECT_GT(Ink(e1.left + 6, e1.top + 2, e1.left + 40, e1.bottom - 2), 10);
  EXPECT_EQ(Ink(e1.left + 100, e1.top + 2, valueX1 - 1, e1.bottom - 2), 0);
  // With the leading 136 the whole text stays at the left, the 136 not shown.
  EXPECT_EQ(Ink(valueX1, e2.top + 2, valueX2, e2.bottom - 2), 0);
  EXPECT_GT(Ink(e2.left + 6, e2.top + 2, e2.left + 100, e2.bottom - 2), 20);
  // The separator: a line in colour 7 across the row's middle.
  const auto& e4 = l.entryRects[3];
  const int mid = (e4.top + e4.bottom) / 2;
  const core::TPaletteEntry& grey = core::PaletteData.entries[7];
  EXPECT_EQ(gSnapshot.At((e4.left + e4.right) / 2, mid), Rgb(grey.red, grey.green, grey.blue));
  EXPECT_NE(Rgb(grey.red, grey.green, grey.blue), Rgb(192, 192, 200));
}

TEST_F(ChoiceMenu, DraggingMovesTheMenuAndItsEntries) {
  ui::TChoiceMenu m = SixRows();
  const ui::TChoiceMenuLayout l = ui::LayoutChoiceMenu(m, 21, 2, 0);
  // Drag the caption strip 40 right and 24 down, then click entry 2 at its new place.
  const int gx = l.left + 30, gy = l.top + 10;
  core::TScreenRect moved = l.entryRects[1];
  moved.left = int16_t(moved.left + 40), moved.right = int16_t(moved.right + 40);
  moved.top = int16_t(moved.top + 24), moved.bottom = int16_t(moved.bottom + 24);
  Start("wait 10\nmove " + std::to_string(gx) + " " + std::to_string(gy) + "\ndrag " + std::to_string(gx) + " " +
        std::to_string(gy) + " " + std::to_string(gx + 40) + " " + std::to_string(gy + 24) + "\n" +
        Click(moved) + "wait 100000\n");
  const std::vector<uint32_t> before = Screen().px;
  ui::RunChoiceMenu(m);
  EXPECT_EQ(m.selection, 2);
  EXPECT_EQ(+m.x, 140);
  EXPECT_EQ(+m.y, 104);
  EXPECT_EQ(Screen().px, before);
}

}  // namespace
