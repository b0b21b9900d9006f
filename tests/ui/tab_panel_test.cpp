// The page-tab panel: where it lies on screens of several sizes, which
// clicks and keys choose a tab or cancel, and the screen it leaves behind.
#include "ui/tab_panel.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.hpp"
#include "ui/headless_screen.hpp"

namespace {

// TearDown resets the tab panel, the own windows and the main window, so each case and test opens
// on fresh state.
class TabPanel : public ::testing::Test {
 protected:
  void TearDown() override {
    ui::ResetTabPanelState();
    ui::ResetOwnWindowsState();
    core::ResetMainWindowState();
  }
  // Only the title and the two labels are set; every other field keeps its default.
  static ui::TTabPanelState TwoTabs() {
    ui::TTabPanelState s;
    s.title = "Einstellungen";
    s.labels[0] = "Bildschirm";
    s.labels[1] = "Grafik";
    return s;
  }
};

TEST_F(TabPanel, LiesCentredOrAtTheScreenCorner) {
  struct Case {
    int width, height;
    int16_t left, top, right, bottom, tab0Left, tabTop;
  };
  // Each row holds a screen size and the expected panel and first-tab rectangles. The panel is 576
  // wide, so on 1280 its left edge is (1280 - 576) / 2 = 352. On 640 it is (640 - 576) / 2 = 32.
  const Case cases[] = {
      {1280, 800, 352, 152, 928, 580, 361, 183},
      {640, 480, 32, 0, 608, 428, 41, 31},   // the top would be above the screen
      {500, 480, 0, 0, 576, 428, 9, 31},     // narrower than the panel
  };
  for (const Case& c : cases) {
    ui_test::StartHeadlessScreen("wait 1\n", c.width, c.height);
    ui::TTabPanelState s = TwoTabs();
    ui::OpenTabPanel(s);
    const ui::TButtonRect r = ui::TabPanelRect(), t = ui::TabRect(0);
    EXPECT_EQ(+r.left, c.left) << c.width;
    EXPECT_EQ(+r.top, c.top) << c.width;
    // The right edge is expected no further than the screen's last column: on a 500 wide screen
    // 576 becomes 499.
    EXPECT_EQ(+r.right, std::min<int>(c.right, c.width - 1)) << c.width;
    EXPECT_EQ(+r.bottom, c.bottom) << c.width;
    EXPECT_EQ(+t.left, c.tab0Left) << c.width;
    EXPECT_EQ(+t.top, c.tabTop) << c.width;
    EXPECT_EQ(+t.right - t.left, 93) << c.width;
    ui::CloseTabPanel();
  }
}

TEST_F(TabPanel, ClicksAndKeysChooseOrCancel) {
  // 640 x 480: tab k spans x 41 + 93 k .. 41 + 93 (k + 1), y 31..63.
  struct Case {
    const char* name;
    const char* script;
    uint8_t selected;
  };
  // Tab 0 spans x 41..134 and tab 1 spans 134..227, so 180 picks tab 1. In the second case 273 and
  // the page click at 150 300 change nothing, and only the click at 87 chooses tab 0.
  const Case cases[] = {
      {"second tab", "wait 100\nclick 180 47\n", 1},
      {"right of the last tab is ignored", "wait 100\nclick 273 47\nwait 100\nclick 150 300\nclick 87 47\n", 0},
      {"Esc", "wait 100\nkey Esc\n", ui::kTabPanelCancelled},
      {"F1", "wait 100\nkey F1\n", ui::kTabPanelCancelled},
      {"right button", "wait 100\nclick 300 300 right\n", ui::kTabPanelCancelled},
      {"cancel button", "wait 100\nclick 594 15\n", ui::kTabPanelCancelled},
  };
  for (const Case& c : cases) {
    ui_test::StartHeadlessScreen(c.script);
    ui::TTabPanelState s = TwoTabs();
    ui::OpenTabPanel(s);
    // Reset after opening so the result shows only what the input chose.
    s.selected = 0;
    ui::SelectTabPanelPage(s);
    EXPECT_EQ(s.selected, c.selected) << c.name;
    ui::CloseTabPanel();
  }
}

TEST_F(TabPanel, ClosingRestoresTheScreen) {
  ui_test::StartHeadlessScreen("wait 1\n");
  platform::Surface& screen = platform::Host().Screen();
  // Fills every pixel with a varied colour derived from its index, so a pixel not put back differs
  // from before.
  for (size_t i = 0; i < screen.px.size(); ++i) screen.px[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
  const std::vector<uint32_t> before = screen.px;
  ui::TTabPanelState s = TwoTabs();
  ui::OpenTabPanel(s);
  EXPECT_TRUE(ui::TabPanelOpen());
  EXPECT_EQ(screen.At(300, 200), 0xD2D2FFu);  // the page area
  ui::CloseTabPanel();
  EXPECT_FALSE(ui::TabPanelOpen());
  // Compares the whole buffer, not just the panel area.
  EXPECT_TRUE(screen.px == before);
}

}  // namespace
