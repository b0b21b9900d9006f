// The controller dialog run headless on a 640 x 480 screen with scripted
// clicks and keys, the settings at their factory values.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/nc_settings.hpp"
#include "core/param_store.hpp"
#include "core/system_helpers.hpp"
#include "nc/controller_dialog.hpp"
#include "platform/backend.hpp"
#include "ui/program_folder.hpp"
#include "ui/view_transform.hpp"

namespace {

std::vector<int16_t> gFirstRows;          // each drawing of the list
std::vector<uint32_t> gDrawTimes;         // the clock at each drawing, in hundredths
std::vector<int16_t> gRows;               // each pass of the row editor
void (*gOnList)() = nullptr;              // a look at the screen while the dialog stands

class ControllerDialog : public ui_test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    gFirstRows.clear(), gDrawTimes.clear(), gRows.clear();
    gOnList = nullptr;
    nc::ControllerDialogObserver.listDrawn = [](int16_t first) {
      gFirstRows.push_back(first);
      gDrawTimes.push_back(platform::Host().TickCount() / 10);
      if (gOnList != nullptr) gOnList();
    };
    nc::ControllerDialogObserver.rowEntered = [](int16_t row) { gRows.push_back(row); };
  }
  void TearDown() override {
    nc::ResetControllerDialogState();
    ProgramFolderTest::TearDown();
  }

  static core::TNcSettings Settings() {
    core::TNcSettings s{};
    core::ReadParamBlock(core::kNcSettingsBlock, &s, int(sizeof s));
    return s;
  }
  // The settings the next dialog opens with (a fresh start loads the saved ones).
  void Store(const core::TNcSettings& s) { next_ = s; }
  void SetController(int c, float rotaryDiameter = 0.0f) {
    core::TNcSettings s = core::DefaultNcSettings();
    s.CurrentController = int16_t(c);
    s.RotaryDiameter = rotaryDiameter;
    Store(s);
  }

  static std::string At(const core::TScreenRect& r, const char* button = "") {
    return "click " + std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2) + button +
           "\nwait 50\n";
  }
  static std::string Area(int area, const char* button = "") { return At(nc::ControllerDialogLayout().areas[area], button); }
  static std::string Row(int row) { return Area(nc::kAreaFirstRow + row - 1); }
  // A click on the list's visible row i (0..14).
  static std::string ListRow(int i) {
    const nc::TControllerDialogLayout l = nc::ControllerDialogLayout();
    return "click " + std::to_string(l.left + 60) + " " + std::to_string(l.top + 32 + 16 * i + 8) + "\nwait 50\n";
  }
  static std::string Ok() { return Area(nc::kAreaOk); }

  int RunDialog(const std::string& script) {
    Start(script);
    ui_test::SetDistinctPaletteColors();
    if (next_) core::WriteParamBlock(core::kNcSettingsBlock, &*next_, int(sizeof *next_));
    next_.reset();
    return nc::ControllerSelectionDialog();
  }
  std::optional<core::TNcSettings> next_;
};

// The first visible row after the scroll buttons, each clicked and released.
TEST_F(ControllerDialog, ScrollButtonsMoveTheFirstRow) {
  const struct Case {
    int start;
    std::vector<int> areas;
    int firstRow;
  } cases[] = {
      {111, {}, 111},  // the list starts at the chosen controller, one name shown
      {14, {}, 0},
      {15, {}, 15},
      {80, {nc::kAreaPageDown}, 95},
      {83, {nc::kAreaPageDown}, 98},
      {25, {nc::kAreaPageUp}, 10},
      {25, {nc::kAreaPageUp, nc::kAreaPageUp}, 0},  // from 10 to 0
      {96, {nc::kAreaLineDown, nc::kAreaLineDown, nc::kAreaLineDown}, 98},  // stops at 98
      {111, {nc::kAreaLineUp, nc::kAreaPageUp}, 95},
      {0, {nc::kAreaLineUp}, 0},
  };
  for (const Case& c : cases) {
    SetController(c.start);
    gFirstRows.clear();
    std::string script;
    for (int area : c.areas) script += Area(area) + "wait 100\n";
    EXPECT_EQ(RunDialog(script + Ok()), c.start) << c.start;
    ASSERT_FALSE(gFirstRows.empty());
    EXPECT_EQ(gFirstRows.back(), c.firstRow) << c.start;
    EXPECT_EQ(gFirstRows.size(), c.areas.size() + 1) << c.start;
    EXPECT_EQ(+Settings().CurrentController, c.start);
  }
}

// The wheel (three names a notch) and PgUp/PgDn scroll the list; the view
// behind the dialog keeps its place however the wheel turns.
TEST_F(ControllerDialog, WheelAndPageKeysScrollTheListNotTheView) {
  const struct Case {
    int start;
    const char* steps;
    int firstRow;
  } cases[] = {
      {25, "wheel -1\nwait 50\n", 28},
      {25, "wheel 1\nwait 50\nwheel 1\nwait 50\n", 19},
      {1, "wheel 1\nwait 50\n", 0},
      {97, "wheel -1\nwait 50\n", 98},  // stops where the bar stops
      {111, "wheel -1\nwait 50\n", 111},
      {25, "key PgDn\nwait 50\n", 40},
      {90, "key PgDn\nwait 50\n", 98},
      {25, "key PgUp\nwait 50\nkey PgUp\nwait 50\n", 0},
  };
  for (const Case& c : cases) {
    SetController(c.start);
    gFirstRows.clear();
    const core::TBox2D view = ui::CurrentViewBox;
    const float origin = ui::ViewOriginX, end = ui::ViewEndX;
    EXPECT_EQ(RunDialog(std::string(c.steps) + Ok()), c.start) << c.steps;
    ASSERT_FALSE(gFirstRows.empty());
    EXPECT_EQ(gFirstRows.back(), c.firstRow) << c.start << " " << c.steps;
    EXPECT_EQ(ui::ViewOriginX, origin);
    EXPECT_EQ(ui::ViewEndX, end);
    EXPECT_EQ(+ui::CurrentViewBox.max.x, +view.max.x);  // copies: the box is packed
  }
}

// With the list at its end a click below the last name does nothing, nor
// does a click on the highlighted name: neither draws the list again.
TEST_F(ControllerDialog, ClicksOnNoNameOrTheHighlightedNameDrawNothing) {
  SetController(98);
  EXPECT_EQ(RunDialog(ListRow(14) + ListRow(0) + Ok()), 98);
  EXPECT_EQ(gFirstRows.size(), 1u);
  SetController(98);
  gFirstRows.clear();
  EXPECT_EQ(RunDialog(ListRow(1) + Ok()), 99);
  EXPECT_EQ(gFirstRows.size(), 2u);
  EXPECT_EQ(+Settings().CurrentController, 99);
}

// Esc after a pick cancels, and the pick stays in the settings all the same.
TEST_F(ControllerDialog, CancelKeepsThePickInTheSettings) {
  SetController(0);
  EXPECT_EQ(RunDialog(ListRow(12) + "key Esc\n"), -1);
  EXPECT_EQ(+Settings().CurrentController, 12);
  EXPECT_EQ(RunDialog(ListRow(3) + Area(nc::kAreaEsc)), -1);
  EXPECT_EQ(+Settings().CurrentController, 3);
}

// A held scroll button steps at once, after 0.40 s, then every 0.05 s, on
// the virtual clock.
TEST_F(ControllerDialog, HeldButtonRepeatsOnTheClock) {
  SetController(20);
  Start("wait 1\n");
  const core::TScreenRect down = nc::ControllerDialogLayout().areas[nc::kAreaLineDown];
  const std::string at = std::to_string((down.left + down.right) / 2) + " " + std::to_string((down.top + down.bottom) / 2);
  EXPECT_EQ(RunDialog("press " + at + "\nwait 1000\nrelease " + at + "\nwait 100\n" + Ok()), 20);
  ASSERT_GE(gDrawTimes.size(), 6u);
  std::vector<uint32_t> gaps;
  for (size_t i = 2; i < gDrawTimes.size(); ++i) gaps.push_back(gDrawTimes[i] - gDrawTimes[i - 1]);
  EXPECT_EQ(gaps[0], 40u);
  for (size_t i = 1; i < gaps.size(); ++i) EXPECT_EQ(gaps[i], 5u) << i;
  // 1 s held: the first step, the one after 0.40 s and one every 0.05 s after it.
  EXPECT_NEAR(double(gDrawTimes.size() - 1), 14.0, 1.0);
  EXPECT_EQ(gFirstRows.back(), 20 + int(gFirstRows.size()) - 1);
}

int gCaptionInStrip = 0, gCaptionRight = 0;

// The caption (texts 2833 and 2834, one sentence) stands on one line above
// the buttons: nothing of it in the list's header strip, its end past the
// list's width.
TEST_F(ControllerDialog, TheCaptionIsOneLineAboveTheListAndTheButtons) {
  gOnList = [] {
    const nc::TControllerDialogLayout l = nc::ControllerDialogLayout();
    const uint32_t black = core::ColorOfNumber(274);
    gCaptionInStrip = gCaptionRight = 0;
    for (int y = l.top + 17; y <= l.top + 31; ++y)
      for (int x = l.left + 5; x <= l.left + 219; ++x) gCaptionInStrip += core::DrawDC->Pixel(x, y) == black;
    for (int y = l.top + 1; y <= l.top + 15; ++y)
      for (int x = l.left + 230; x <= l.right - 4; ++x) gCaptionRight += core::DrawDC->Pixel(x, y) == black;
  };
  EXPECT_EQ(RunDialog(Ok()), 0);
  EXPECT_EQ(gCaptionInStrip, 0);
  EXPECT_GT(gCaptionRight, 5);
}

// The colour of the value and label cells of a panel row: how many pixels
// of the colour number are in them.
int PixelsOfColor(int row, bool value, int16_t color) {
  const nc::TControllerDialogLayout l = nc::ControllerDialogLayout();
  const int column = value ? l.panelColumn + 29 : l.panelColumn, width = value ? 8 : 29;
  const int y0 = (l.panelRow + row - 1) * 16;
  // Palette colours are resolved when drawn: their screen colour is the palette's entry.
  const core::TPaletteEntry e = core::PaletteData.entries[color < 256 ? color : 0];
  const uint32_t rgb = color < 256 ? uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue : core::ColorOfNumber(color);
  int n = 0;
  for (int y = y0 + 4; y <= y0 + 14; ++y)
    for (int x = column * 8; x < (column + width) * 8; ++x) n += core::DrawDC->Pixel(x, y) == rgb;
  return n;
}

int gGrey = 0, gBlackValue = 0, gLabelRotary = 0;

// A five-axis controller shows the rotary diameter as a grey 0 that cannot
// be edited; Enter or Down on row 2 goes on to row 4 (and Up on row 4 back
// to row 2). Browsing over it keeps the diameter; ending on it clears it.
TEST_F(ControllerDialog, FiveAxisControllersGreyTheRotaryDiameter) {
  for (int c : {39, 108}) {
    SetController(c, 50.0f);
    gRows.clear();
    gOnList = [] {
      gGrey = PixelsOfColor(3, true, 7) + PixelsOfColor(3, false, 7);
      gBlackValue = PixelsOfColor(3, true, 274);
    };
    EXPECT_EQ(RunDialog(Row(2) + "key Enter\nkey Up\nkey Down\nkey Esc\n" + Ok()), c);
    EXPECT_GT(gGrey, 20) << c;
    EXPECT_EQ(gBlackValue, 0) << c;
    EXPECT_EQ(gRows, (std::vector<int16_t>{2, 3, 4, 3, 2, 3, 4})) << c;
    EXPECT_FLOAT_EQ(+Settings().RotaryDiameter, 0.0f) << c;
  }
  // Over 39 and back to 38: the diameter stays. Ending on 39 clears it, also by Esc.
  SetController(38, 50.0f);
  EXPECT_EQ(RunDialog(ListRow(1) + ListRow(0) + Ok()), 38);
  EXPECT_FLOAT_EQ(+Settings().RotaryDiameter, 50.0f);
  SetController(38, 50.0f);
  EXPECT_EQ(RunDialog(ListRow(1) + Ok()), 39);
  EXPECT_FLOAT_EQ(+Settings().RotaryDiameter, 0.0f);
  SetController(38, 50.0f);
  EXPECT_EQ(RunDialog(ListRow(1) + "key Esc\n"), -1);
  EXPECT_FLOAT_EQ(+Settings().RotaryDiameter, 0.0f);
}

// Below a thousandth the diameter is no rotary axis: shown and stored as 0;
// from a thousandth on it stays and the label shows in colour 5.
TEST_F(ControllerDialog, TinyRotaryDiameterBecomesZero) {
  gOnList = [] { gLabelRotary = PixelsOfColor(3, false, 5); };
  const struct {
    float stored, saved;
    bool highlighted;
  } cases[] = {{0.0004f, 0.0f, false}, {-0.0004f, 0.0f, false}, {0.001f, 0.001f, true}, {50.0f, 50.0f, true}};
  for (const auto& c : cases) {
    SetController(0, c.stored);
    EXPECT_EQ(RunDialog(Ok()), 0);
    EXPECT_EQ(+Settings().RotaryDiameter, c.saved) << c.stored;
    EXPECT_EQ(gLabelRotary > 20, c.highlighted) << c.stored;
  }
}

// The rows the editor visits for the keys and clicks after a click on a row.
TEST_F(ControllerDialog, RowEditorNavigation) {
  const struct Case {
    const char* name;
    int row;
    std::string keys;
    std::vector<int16_t> rows;
  } cases[] = {
      {"Enter on row 9 ends", 9, "key Enter\nkey Down\n", {9}},
      {"Down on row 9 stays", 9, "key Down\nkey Esc\n", {9, 9}},
      {"PgDn on row 9 stays", 9, "key PgDn\nkey Esc\n", {9, 9}},
      {"Up on row 1 stays", 1, "key Up\nkey Esc\n", {1, 1}},
      {"PgUp goes back", 6, "key PgUp\nkey Esc\n", {6, 5}},
      {"Enter goes on", 1, "key Enter\nkey Tab\nkey Esc\n", {1, 2, 3}},
      {"Esc ends", 5, "key Esc\nkey Down\n", {5}},
      {"F1 ends", 5, "key F1\nkey Down\n", {5}},
      {"the yes/no row too", 4, "key Down\nkey Esc\n", {4, 5}},
      {"row 10 does nothing", 10, "", {}},
  };
  for (const Case& c : cases) {
    SetController(0);
    gRows.clear();
    EXPECT_EQ(RunDialog(Row(c.row) + c.keys + Ok()), 0) << c.name;
    EXPECT_EQ(gRows, c.rows) << c.name;
  }
  // The middle button ends editing; a left click on another row goes there at once.
  const nc::TControllerDialogLayout l = nc::ControllerDialogLayout();
  gRows.clear();
  EXPECT_EQ(RunDialog(Row(5) + At(l.areas[nc::kAreaFirstRow + 4], " middle") + "key Down\n" + Ok()), 0);
  EXPECT_EQ(gRows, (std::vector<int16_t>{5}));
  gRows.clear();
  EXPECT_EQ(RunDialog(Row(1) + Row(6) + "key Esc\n" + Ok()), 0);
  EXPECT_EQ(gRows, (std::vector<int16_t>{1, 6}));
}

// Values typed into the panel go into block 14 (OK or cancel alike).
TEST_F(ControllerDialog, PanelValuesAreStored) {
  SetController(0);
  EXPECT_EQ(RunDialog(Row(1) + "text 12.5\nkey Enter\ntext -3\nkey Enter\nkey Down\ntext n\nkey Enter\n" +
                      "key Esc\n" + Row(9) + "text 7\nkey Enter\n" + Area(nc::kAreaEsc)),
            -1);
  const core::TNcSettings s = Settings();
  EXPECT_FLOAT_EQ(+s.StartX, 12.5f);
  EXPECT_FLOAT_EQ(+s.StartY, -3.0f);
  EXPECT_EQ(+s.CoolantOn, 0);
  EXPECT_EQ(+s.SpareToolOffset, 7);
}

// KÖRNER numbers its blocks 1, 2, 3 or 10, 20, 30: any other mode becomes 1
// with a warning, after a cancel too.
TEST_F(ControllerDialog, KoernerNeedsBlockNumbers) {
  static std::vector<std::string> boxes;
  core::MessageBoxObserver = [](const std::string&, const std::string& text) { boxes.push_back(text); };
  for (int16_t mode : {0, 1, 2, 3, 4}) {
    core::TNcSettings s = core::DefaultNcSettings();
    s.CurrentController = 2;
    s.BlockNumberMode = mode;
    Store(s);
    boxes.clear();
    const bool warned = mode != 1 && mode != 3;
    EXPECT_EQ(RunDialog("key Esc\nanswer ok\n"), -1);
    EXPECT_EQ(+Settings().BlockNumberMode, warned ? 1 : mode) << mode;
    ASSERT_EQ(boxes.size(), warned ? 1u : 0u) << mode;
    if (warned) {
      EXPECT_NE(boxes[0].find(core::LanguageText(3314, -39)), std::string::npos);
    }
  }
  core::MessageBoxObserver = nullptr;
}

// "Parameter" opens no page for 74, 75, 101, 102 and 103: the click on OK
// right after it ends the dialog. For 100 the lathe page opens (Esc closes it).
TEST_F(ControllerDialog, ParameterOpensNoPageForSomeControllers) {
  for (int c : {74, 75, 101, 102, 103}) {
    SetController(c);
    EXPECT_EQ(RunDialog(Area(nc::kAreaParameter) + "wait 200\n" + Ok()), c) << c;
  }
  SetController(100);
  EXPECT_EQ(RunDialog(Area(nc::kAreaParameter) + "wait 200\nkey Esc\nwait 200\n" + Ok()), 100);
}

TEST_F(ControllerDialog, BlockNumberModeTexts) {
  Start("wait 1\n");
  const struct {
    int16_t mode;
    std::string text;
  } cases[] = {{0, core::LanguageText(269, -8)}, {1, "1,2,3,.."}, {2, "G0:1,2,."}, {3, "10,20,.."}, {4, "TOOL:1,2"},
               {5, "as before"}, {-1, "as before"}, {32767, "as before"}};
  for (const auto& c : cases) {
    std::string text = "as before";
    nc::BlockNumberModeText(c.mode, text);
    EXPECT_EQ(text, c.text) << c.mode;
  }
  EXPECT_EQ(core::LanguageText(269, -8), "keine");
}

}  // namespace
