#include "ui/buttons.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/program_entry.hpp"
#include "platform/backend.hpp"
#include "platform/images.hpp"
#include "ui/own_windows.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"
#include "ui/headless_screen.hpp"

namespace {

using platform::Rgb;

constexpr uint32_t kPictureRgb = Rgb(200, 30, 30);
constexpr uint32_t kMarkRgb = Rgb(20, 40, 220);

std::vector<std::pair<int16_t, bool>> gButton1Calls;

class Buttons : public ::testing::Test {
 protected:
  void SetUp() override { Start("wait 100000\n"); }
  void TearDown() override {
    if (HasFailure())
      platform::SaveSurfacePng(Screen(), std::string("buttons_failed_") +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
    core::ClearBitmapResources();
    core::ResetMainWindowState();
    ui::ResetOwnWindowsState();
    ui::ResetButtonsState();
  }

  // A 640 x 480 screen with a pattern that shows every pixel drawn or left behind.
  static void Start(const std::string& script) {
    ui_test::StartHeadlessScreen(script);
    ui::ResetButtonsState();
    core::ViewWindow = {1, 0, 51, core::ScreenMaxX, core::ScreenMaxY};  // keys keep the pointer where it is
    core::CursorMode = 2;  // no XOR pointer in the pixels compared
    core::WorkMode = 6;
    platform::Surface& s = Screen();
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) s.px[size_t(y) * size_t(s.width) + size_t(x)] = Pattern(x, y);
  }

  static uint32_t Pattern(int x, int y) { return uint32_t(x * 977 + y * 131) & 0xFFFFFF; }
  static platform::Surface& Screen() { return platform::Host().Screen(); }
  static uint32_t Px(int x, int y) { return Screen().At(x, y); }
  static void Register(const char* name, int w, int h, uint32_t rgb) {
    core::RegisterBitmapResource(name, platform::Surface(w, h, rgb));
  }

  // A list at column 2, row 3, 8 characters wide: entry j covers rows 3 + j.
  static std::unique_ptr<ui::TDropDownList> List(std::initializer_list<const char*> entries, int16_t selected) {
    auto list = ui::NewDropDownList();
    list->column = 2;
    list->row = 3;
    list->width = 8;
    list->selected = selected;
    int i = 0;
    for (const char* e : entries) list->entries[i++].Set(e);
    return list;
  }
};

TEST_F(Buttons, EmptyRectangleDrawsNothing) {
  const std::vector<uint32_t> before = Screen().px;
  ui::DrawButton("OK", "MarkSuch", {1, 100, 30, 100, 60}, ui::kButtonFace, 274, false);
  ui::DrawButton("OK", "", {1, 100, 30, 140, 30}, 5, 274, true);
  ui::DrawIconButton("MarkSuch", {1, 100, 30, 99, 60}, ui::kButtonFace, 274, false);
  EXPECT_EQ(Screen().px, before);
}

TEST_F(Buttons, FaceFrameAndCaptionOfATextButton) {
  ui::DrawTextButton("Weiter", {1, 100, 100, 200, 130}, ui::kButtonFace, 274, false);
  EXPECT_EQ(Px(120, 104), Rgb(192, 192, 200));  // face
  EXPECT_EQ(Px(200, 115), Pattern(200, 115));  // the record's right column and bottom row stay
  EXPECT_EQ(Px(150, 130), Pattern(150, 130));
  EXPECT_EQ(Px(199, 129), Rgb(0, 0, 0));                  // raised frame: black right and bottom, one inside
  EXPECT_EQ(Px(101, 101), Rgb(255, 255, 255));            // white top left
  int dark = 0;
  for (int y = 108; y < 126; ++y)
    for (int x = 120; x < 180; ++x) dark += Px(x, y) == Rgb(0, 0, 0);
  EXPECT_GT(dark, 20);  // the caption
  ui::DrawTextButton("Weiter", {1, 100, 140, 200, 170}, ui::kButtonFace, 274, true);
  EXPECT_EQ(Px(101, 141), Rgb(0, 0, 0));  // sunken: black top left
}

TEST_F(Buttons, ControlCaptionsShowStandardPicturesAndF2Marks) {
  for (const char* k : {"MarkSuch", "GrafikZoomP", "GrafikNorm", "MarkAb"}) Register(k, 16, 16, kPictureRgb);
  Register("MarkF2", 5, 5, kMarkRgb);
  struct Case {
    char caption;
    uint16_t workMode;
    bool centred, f2;
  };
  // A 100-pixel button from x 100: centre 149; a centred picture lands at
  // 141..156 with the mark at 138; a picture at x1 + 6 at 106..121 with the mark at 103.
  const Case cases[] = {{7, 6, true, true},   {16, 6, true, false}, {2, 6, true, false},
                        {11, 6, false, true}, {11, 5, false, false}, {13, 1, false, true},
                        {13, 6, false, false}};
  for (const Case& c : cases) {
    Start("wait 100000\n");
    core::WorkMode = c.workMode;
    ui::DrawTextButton(std::string(1, c.caption), {1, 100, 30, 200, 60}, ui::kButtonFace, 274, false);
    const int pictureX = c.centred ? 149 : 113, markX = c.centred ? 140 : 105;
    EXPECT_EQ(Px(pictureX, 40), kPictureRgb) << int(c.caption);
    EXPECT_EQ(Px(c.centred ? 113 : 149, 40), Rgb(192, 192, 200)) << int(c.caption);
    EXPECT_EQ(Px(markX, 45) == kMarkRgb, c.f2) << int(c.caption) << " mode " << c.workMode;
  }
}

TEST_F(Buttons, IconKeywordPlacesThePictureAndMovesTheCaption) {
  Register("GRAFIKZOOMP", 16, 16, kPictureRgb);
  ui::DrawButton("ZOOM +", "GRAFIKZOOMP", {1, 300, 200, 420, 240}, ui::kButtonFace, 274, false);
  EXPECT_EQ(Px(306, 211), kPictureRgb);  // (x1 + 6, cy - 8)
  EXPECT_EQ(Px(321, 226), kPictureRgb);
  EXPECT_NE(Px(305, 211), kPictureRgb);
  // The caption is centred on 359 + 12: its ink lies around 371.
  int left = 640, right = 0;
  for (int y = 210; y < 232; ++y)
    for (int x = 323; x < 418; ++x)
      if (Px(x, y) == Rgb(0, 0, 0)) left = std::min(left, x), right = std::max(right, x);
  ASSERT_LT(left, right);
  EXPECT_NEAR((left + right) / 2.0, 371, 3);
}

TEST_F(Buttons, ColorIconButtonRecoloursSilver) {
  platform::Surface icon(16, 16, 0xC0C0C0);
  icon.px[0] = Rgb(0, 0, 0);
  core::RegisterBitmapResource("Farbe", icon);
  ui::DrawColorIconButton("Farbe", {1, 100, 100, 140, 140}, Rgb(10, 200, 10), false);
  EXPECT_EQ(Px(112, 112), Rgb(0, 0, 0));  // the picture's own pixel at the record's centre - 8
  EXPECT_EQ(Px(120, 120), Rgb(10, 200, 10));
  EXPECT_EQ(Px(104, 104), Rgb(10, 200, 10));
}

TEST_F(Buttons, ScrollBarButtonsAndArrowPatterns) {
  ui::TButtonRect top{}, second{}, third{}, bottom{};
  ui::DrawScrollBarButtons(300, 100, 300, 18, top, second, third, bottom);
  EXPECT_EQ(int(top.shown), 1);
  EXPECT_EQ(int(top.left), 282);
  EXPECT_EQ(int(top.top), 100);
  EXPECT_EQ(int(top.bottom), 118);
  EXPECT_EQ(int(second.top), 118);
  EXPECT_EQ(int(second.bottom), 136);
  EXPECT_EQ(int(third.top), 264);
  EXPECT_EQ(int(bottom.top), 282);
  EXPECT_EQ(int(bottom.bottom), 300);
  EXPECT_EQ(Px(282, 200), Rgb(0, 0, 0));  // the bar's outline
  // The bottom arrow points down: its tip (row 15, columns 7-8 of 0180) at y 298.
  EXPECT_EQ(Px(283 + 7, 283 + 15), Rgb(0, 0, 0));
  EXPECT_EQ(Px(283 + 5, 283 + 15), Rgb(192, 192, 192));
  // The top arrow is turned upside down: its tip in the first row.
  EXPECT_EQ(Px(283 + 7, 101), Rgb(0, 0, 0));
  EXPECT_EQ(Px(283 + 5, 101), Rgb(192, 192, 192));
  // A mirrored pattern: 0x8000 in row 0 lands at column 15.
  ui::TArrowPattern p;
  p.fill(15);
  p[0] = 0;
  ui::DrawArrowPattern(p, -1, 1, 400, 400);
  EXPECT_EQ(Px(415, 400), Rgb(0, 0, 0));
  EXPECT_EQ(Px(400, 400), Rgb(192, 192, 192));
  ui::DrawArrowPattern(p, 1, -1, 400, 420);
  EXPECT_EQ(Px(400, 435), Rgb(0, 0, 0));
}

TEST_F(Buttons, NewDropDownListDefaults) {
  auto list = ui::NewDropDownList();
  EXPECT_EQ(list->column, 0);
  EXPECT_EQ(list->row, 0);
  EXPECT_EQ(list->width, 1);
  EXPECT_EQ(list->selected, 1);
  EXPECT_EQ(list->result, 0);
  for (const auto& e : list->entries) EXPECT_EQ(e.length, 0);
}

TEST_F(Buttons, DropDownListKeysAndClicks) {
  struct Case {
    const char* script;
    bool open;
    int16_t selected;
    uint8_t result;
    int16_t selectedAfter;
  };
  // "wait 10" lets the opening WaitMouseRelease pass before the input. A poll
  // pumps twice (pointer, then keys) and a script hands out one part per
  // pump, so both parts of a scripted click can fall into one poll: a left
  // click is given as a drag on the spot, which holds the button over several
  // polls, after a move that puts the pointer there; the right and middle
  // buttons come as Esc and F2, which the poll turns into those buttons.
  const Case cases[] = {
      {"wait 10\nkey Down\n", true, 3, 5, 3},                  // Down on the last entry
      {"wait 10\nkey Up\nkey Up\nkey Up\n", true, 3, 4, 1},    // two moves, then Up on the first
      {"wait 10\nkey Down\nkey Tab\n", true, 1, 5, 2},
      {"wait 10\ntext ;\n", true, 2, 8, 2},                    // ";" has the code of F1
      {"wait 10\ntext d\n", true, 2, 17, 2},                   // "D" has the scan code of F10
      {"wait 10\ntext h\nkey PgDn\n", true, 2, 6, 1},          // "H" acts as Up
      {"wait 10\nkey PgUp\n", true, 2, 7, 2},
      {"wait 10\nkey F1\n", true, 2, 8, 2},
      {"wait 10\ntext b\n", true, 2, 15, 2},                  // "B": the code of F8, which itself zooms
      {"wait 10\nmove 40 88\ndrag 40 88 40 88\n", true, 3, 1, 2},     // entry 2: y 80..96
      {"wait 10\nmove 300 300\ndrag 300 300 300 300\n", true, 3, 2, 3},
      {"wait 10\nmove 40 88\nkey F2\n", true, 3, 2, 3},     // middle: even on an entry
      {"wait 10\nkey Esc\n", true, 3, 3, 3},
      {"wait 10\nkey Up\n", false, 1, 4, 1},
      {"wait 10\nkey Down\n", false, 3, 5, 3},
      {"wait 10\nmove 300 300\ndrag 300 300 300 300\n", false, 2, 5, 2},
      {"wait 10\nkey F2\n", false, 2, 5, 2},
      {"wait 10\nkey Esc\n", false, 2, 3, 2},
  };
  for (const Case& c : cases) {
    Start(std::string(c.script) + "wait 100000\n");
    const std::vector<uint32_t> before = Screen().px;
    auto list = List({"A", "B", "C"}, c.selected);
    ui::RunDropDownList(*list, c.open);
    EXPECT_EQ(list->result, c.result) << c.script;
    EXPECT_EQ(list->selected, c.selectedAfter) << c.script;
    if (c.open) {
      EXPECT_EQ(Screen().px, before) << c.script;  // the screen under the list comes back
    }
  }
}

TEST_F(Buttons, DropDownListCutsEntriesAndIgnoresAnEmptyList) {
  Start("wait 10\nkey Tab\nwait 100000\n");
  auto list = List({"ABCDEFGHIJKLMNOPQRST", "B"}, 1);
  ui::RunDropDownList(*list, true);
  EXPECT_EQ(list->entries[0].Get(), "ABCDEFGH");
  EXPECT_EQ(list->result, 5);

  auto empty = List({"", "B"}, 1);
  empty->result = 99;
  const std::vector<uint32_t> before = Screen().px;
  ui::RunDropDownList(*empty, true);
  ui::RunDropDownList(*empty, false);
  EXPECT_EQ(empty->result, 99);
  EXPECT_EQ(Screen().px, before);
}

TEST_F(Buttons, ClosedListShowsTheSelectionInvertedInItsCell) {
  Start("wait 10\nkey Tab\nwait 100000\n");
  auto list = List({"A", "B", "C"}, 2);
  ui::RunDropDownList(*list, false);
  EXPECT_EQ(list->result, 5);
  EXPECT_EQ(Px(16, 52), Rgb(0, 0, 0));  // the bar of cell (2, 3) in the text colour
  EXPECT_EQ(Px(23, 63), Rgb(0, 0, 0));
  EXPECT_EQ(Px(24, 52), Pattern(24, 52));  // one cell wide: the text "B"
  EXPECT_EQ(Px(16, 68), Pattern(16, 68));  // nothing drawn below
}

TEST_F(Buttons, GraphicsToolPanelChoices) {
  struct Case {
    const char* script;
    int16_t choice;
  };
  // ScreenMaxX 639: the pad from x 503, zoom buttons below it from y 234.
  const Case cases[] = {
      {"wait 10\nmove 560 250\ndrag 560 250 560 250\n", 10},
      {"wait 10\nmove 563 174\ndrag 563 174 563 174\n", 5},
      {"wait 10\nmove 620 95\ndrag 620 95 620 95\n", 0},   // the close button
      {"wait 10\nmove 560 250\nkey Esc\n", 0},              // right button on a button
      {"wait 10\nmove 300 300\nkey Esc\n", 0},
      {"wait 10\nmove 20 20\ndrag 20 20 20 20\nmove 503 394\ndrag 503 394 503 394\n", 13},  // corner included
  };
  // The panel's captions are language texts.
  ASSERT_TRUE(core::OpenLanguageTextFile(std::string(HOLVANE_PROGRAM_DIR) + "/TRUV_EN.TX0"));
  for (const Case& c : cases) {
    Start(std::string(c.script) + "wait 100000\n");
    gButton1Calls.clear();
    ui::DrawScreenButtonStateHook = [](int16_t button, bool enabled, bool pressed) {
      EXPECT_EQ(button, 1);
      EXPECT_TRUE(enabled);
      gButton1Calls.emplace_back(button, pressed);
    };
    const std::vector<uint32_t> before = Screen().px;
    int16_t choice = -5;
    ui::RunGraphicsToolPanel(choice);
    EXPECT_EQ(choice, c.choice) << c.script;
    EXPECT_EQ(Screen().px, before) << c.script;
    EXPECT_EQ(core::CursorMode, 2);
    ASSERT_EQ(gButton1Calls.size(), 2u);
    EXPECT_TRUE(gButton1Calls[0].second);
    EXPECT_FALSE(gButton1Calls[1].second);
  }
  core::CloseLanguageTextFile();
}

}  // namespace
