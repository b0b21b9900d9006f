/*
 * Lays out the tool-bar buttons on a headless 1024 x 768 screen for two tool-bar layouts and
 * checks their pixel spans, the hover hint window that follows the pointer, the hint items of the
 * top-line status pictures and the layer popup beside the legend. SetUp writes a text file of 3000
 * numbered entries into the work folder and opens it, so each hint's width can be predicted from
 * its "Text n" label. Every test works on global state (button tables, hint window, mouse
 * position, tool-bar layout), which is reset both before and after each test.
 */
#include "ui/screen_buttons.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "core/work_backup.hpp"
#include "platform/backend.hpp"
#include "platform/images.hpp"
#include "ui/info_lines.hpp"
#include "ui/own_windows.hpp"
#include "ui/top_line.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"
#include "ui/headless_screen.hpp"
#include "work_folder.hpp"

namespace {

using ui::NamedButton;

// A headless 1024 x 768 screen with a numbered text file (text n reads "Text n").
class ScreenButtons : public test_support::WorkFolderTest {
 protected:
  ScreenButtons() : WorkFolderTest("buttons") {}


  void SetUp() override {
    // The work folder is set before the texts are written and opened from it.
    core::WorkFolder = folder;
    ui_test::WriteNumberedTexts(folder + "TRUV.TX0", 3000);
    core::ResetProgramEntryState();
    core::ResetLanguageTextsState();
    ui::ResetInfoLinesState();
    ui::ResetScreenButtonsState();
    ui::ResetTopLineState();
    ui_test::StartHeadlessScreen("wait 100000\n", 1024, 768);
    core::CursorMode = 2;
    // Every hard-coded span below assumes a right edge of 1023.
    ASSERT_EQ(core::ScreenMaxX, 1023);
    ASSERT_TRUE(core::OpenLanguageTextFile(folder + "TRUV.TX0"));
  }

  void TearDown() override {
    // On failure the screen is saved as a PNG named after the test.
    if (HasFailure())
      platform::SaveSurfacePng(platform::Host().Screen(),
                               std::string("screen_buttons_failed_") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
    core::ResetMainWindowState();
    core::ResetLanguageTextsState();
    ui::ResetOwnWindowsState();
    ui::ResetInfoLinesState();
    ui::ResetScreenButtonsState();
    ui::ResetTopLineState();
    core::WorkFolder.clear();
  }

  static std::pair<int, int> Span(const ui::TButtonRect& r) { return {int(r.left), int(r.right)}; }
  // Gives a button's left and right edges as a pair for one-line comparisons.
  static std::pair<int, int> Span(NamedButton b) { return Span(ui::NamedButtonRect(b)); }
  static void PointAt(int x, int y) {
    // Sets the mouse position directly; UpdateButtonHints and ShowLayerInfoPopup read it from
    // there.
    core::MouseX = int16_t(x);
    core::MouseY = int16_t(y);
  }
};

TEST_F(ScreenButtons, ShortRowAt1023) {
  core::ToolBarLayout = 2;
  ui::LayoutScreenButtons();
  // ScreenButtons[0] is 75 pixels wide; the next buttons are each 25 pixels, laid out leftwards
  // from 948.
  EXPECT_EQ(Span(ui::ScreenButtons[0]), std::make_pair(948, 1023));
  EXPECT_EQ(Span(NamedButton::KHilfe1), std::make_pair(923, 948));
  EXPECT_EQ(Span(NamedButton::Parameter), std::make_pair(898, 923));
  // One pixel left of 773, where ScreenButtons[4] starts.
  EXPECT_EQ(core::InfoTextLimitX, 772);
  EXPECT_EQ(Span(NamedButton::GrafikAlles), std::make_pair(873, 898));
  EXPECT_EQ(Span(NamedButton::GrafikNeu), std::make_pair(848, 873));
  EXPECT_EQ(Span(ui::ScreenButtons[2]), std::make_pair(823, 848));
  EXPECT_EQ(Span(ui::ScreenButtons[4]), std::make_pair(773, 798));
  EXPECT_EQ(+ui::ScreenButtons[0].top, 26);
  EXPECT_EQ(+ui::ScreenButtons[0].bottom, 51);
  // Hidden buttons keep a rectangle at the right edge and are not "shown".
  for (NamedButton b : {NamedButton::UnDo, NamedButton::ReDo, NamedButton::Speiche, NamedButton::GrafikHintG}) {
    // A hidden button's rectangle starts at 1023 and its shown flag is 0.
    EXPECT_EQ(+ui::NamedButtonRect(b).left, 1023);
    EXPECT_EQ(+ui::NamedButtonRect(b).shown, 0);
  }
  // The marker buttons are one pixel wide: the layer button, tested first, takes their hits.
  EXPECT_EQ(Span(ui::ScreenButtons[5]), std::make_pair(1023, 1023));
  // Item 1 is the layer button's hint and item 2 that of KHilfe1 at 923..948.
  EXPECT_EQ(ui::ButtonHintItemAt(1023, 40), 1);
  EXPECT_EQ(ui::ButtonHintItemAt(930, 40), 2);
}

TEST_F(ScreenButtons, FullRowAt1023) {
  core::ToolBarLayout = 1;
  ui::LayoutScreenButtons();
  const std::pair<NamedButton, int> named[] = {
      {NamedButton::KHilfe1, 4},   {NamedButton::Parameter, 5},   {NamedButton::GrafikHintG, 7},
      {NamedButton::GrafikAusw, 8}, {NamedButton::HandVersch, 9},  {NamedButton::GrafikAlles, 10},
      {NamedButton::GrafikNeu, 11}, {NamedButton::ExportFr, 20},   {NamedButton::Printer16, 21},
      {NamedButton::Speiche, 22},   {NamedButton::ReDo, 23},       {NamedButton::UnDo, 24}};
  for (auto [b, column] : named) {
    SCOPED_TRACE(std::string(ui::NamedButtonKeyword(b)));
    // Column c spans 1023 - 25c to 1048 - 25c: Parameter in column 5 gives 898..923.
    EXPECT_EQ(Span(b), std::make_pair(1023 - 25 * column, 1048 - 25 * column));
    EXPECT_EQ(+ui::NamedButtonRect(b).shown, 1);
  }
  const std::pair<int, int> screen[] = {{2, 12}, {3, 13}, {4, 14}, {7, 16}, {5, 17}, {6, 18}};
  for (auto [button, column] : screen)
    EXPECT_EQ(Span(ui::ScreenButtons[size_t(button)]), std::make_pair(1023 - 25 * column, 1048 - 25 * column));
  EXPECT_EQ(core::InfoTextLimitX, 772);
  // ScreenButtons[1] is not shown in this layout.
  EXPECT_EQ(+ui::ScreenButtons[1].shown, 0);
  // The empty slot next to "Parameter" is painted in the top band's colour.
  EXPECT_EQ(platform::Host().Screen().At(1023 - 25 * 6 + 5, 30), platform::Rgb(220, 220, 255));
}

TEST_F(ScreenButtons, HintsFollowThePointer) {
  core::ToolBarLayout = 1;
  ui::LayoutScreenButtons();
  // The layer button ends at the right edge: its hint is moved left to end exactly there.
  PointAt(1000, 40);
  ui::UpdateButtonHints(false);
  EXPECT_EQ(ui::HoverHintItem, 1);
  EXPECT_EQ(+ui::ButtonHintWindow.right, 1023);
  // The hint is the label's width plus 10 pixels.
  EXPECT_EQ(+ui::ButtonHintWindow.left, 1023 - core::LabelTextWidth("Text 2927") - 10);
  // The next button replaces it, below and right of the button.
  PointAt(930, 40);  // "KHilfe1", 923..948
  ui::UpdateButtonHints(false);
  EXPECT_EQ(ui::HoverHintItem, 2);
  // The hint starts 2 pixels right of the button's right edge (948) and 2 below its bottom (51);
  // it is 22 pixels tall.
  EXPECT_EQ(+ui::ButtonHintWindow.left, 950);
  EXPECT_EQ(+ui::ButtonHintWindow.top, 53);
  EXPECT_EQ(+ui::ButtonHintWindow.bottom, 75);
  EXPECT_EQ(+ui::ButtonHintWindow.right, 950 + core::LabelTextWidth("Text 2928") + 10);
  // Within the same button the hint stays as it is.
  const uint32_t inHint = platform::Host().Screen().At(955, 60);
  PointAt(935, 30);
  ui::UpdateButtonHints(false);
  EXPECT_EQ(ui::HoverHintItem, 2);
  EXPECT_EQ(platform::Host().Screen().At(955, 60), inHint);
  PointAt(500, 40);  // "Printer16" in column 21: 498..523
  ui::UpdateButtonHints(false);
  EXPECT_EQ(ui::HoverHintItem, 16);
  EXPECT_EQ(+ui::ButtonHintWindow.left, 525);
  // The same rule for Printer16: its right edge 523 puts the hint's left edge at 525.
  EXPECT_EQ(+ui::ButtonHintWindow.right, 525 + core::LabelTextWidth("Text 756") + 10);
  // Help mode and empty screen close it.
  ui::UpdateButtonHints(true);
  EXPECT_EQ(ui::HoverHintItem, -1);
  PointAt(100, 300);
  ui::UpdateButtonHints(false);
  EXPECT_EQ(ui::HoverHintItem, -1);
}

TEST_F(ScreenButtons, HintItemsOfTheStatusPictures) {
  ui::TopLineStatusFlags = 0;
  // At y = 10 the status pictures give items 20 and 21; 960 gives 0 unless status flag 8 is set.
  EXPECT_EQ(ui::ButtonHintItemAt(1010, 10), 20);
  EXPECT_EQ(ui::ButtonHintItemAt(990, 10), 21);
  EXPECT_EQ(ui::ButtonHintItemAt(960, 10), 0);  // the tool-path picture is not shown
  ui::TopLineStatusFlags = 8;
  EXPECT_EQ(ui::ButtonHintItemAt(960, 10), 22);
  // With the flag set, item 22 covers x = 947 but not 946.
  EXPECT_EQ(ui::ButtonHintItemAt(947, 10), 22);
  EXPECT_EQ(ui::ButtonHintItemAt(946, 10), 0);
}

TEST_F(ScreenButtons, LayerPopupBesideTheLegend) {
  core::LegendRect = {1, 0, 100, 30, 700};
  // The undo hooks stand in for the layer data: three layers, layer 1 active, layer n holding 10n
  // records.
  core::UndoHooks.LayerCount = [] { return uint8_t(3); };
  core::UndoHooks.ActiveLayer = [] { return uint8_t(1); };
  core::UndoHooks.LayerRecordCount = [](int16_t n) { return int32_t(10 * n); };
  int16_t popup = -1;
  // Layer rows are 20 pixels tall from y = 100, so y = 145 lies in layer 2's row.
  PointAt(10, 100 + 2 * 20 + 5);  // layer 2
  ui::ShowLayerInfoPopup(popup);
  EXPECT_EQ(popup, 2);
  // The popup opens right of the legend; for layer 2 it spans y 139 to 161.
  EXPECT_EQ(+ui::ButtonHintWindow.left, 31);
  EXPECT_EQ(+ui::ButtonHintWindow.top, 139);
  EXPECT_EQ(+ui::ButtonHintWindow.bottom, 161);
  const int otherWidth = ui::ButtonHintWindow.right - ui::ButtonHintWindow.left;
  PointAt(10, 100 + 20 + 3);  // the active layer: its text starts with "AktLayer, "
  ui::ShowLayerInfoPopup(popup);
  EXPECT_EQ(popup, 1);
  // The active layer's text carries the prefix and its record count, 10 * 1.
  EXPECT_EQ(ui::ButtonHintWindow.right - ui::ButtonHintWindow.left,
            core::LabelTextWidth("AktLayer, , 10") + 10);
  EXPECT_NE(otherWidth, 0);
  PointAt(10, 100 + 4 * 20 + 1);  // below the last layer (3)
  ui::ShowLayerInfoPopup(popup);
  // Past the last layer no popup is shown and -1 is reported.
  EXPECT_EQ(popup, -1);
  // The hooks are global, so they are cleared for later tests.
  core::UndoHooks = core::TUndoHooks{};
}

}  // namespace
