/*
 * Checks the grid text and cell drawing functions of ui/screen_text on a 320 x 200 headless
 * screen. Every test clears the surface to kBackground, draws something, and then compares pixels
 * either with fixed colours or with the same picture built from base-layer calls (FillBar,
 * SetDrawColor, DrawCharXY). SetUp resets the main window, base drawing and view transform state,
 * then acquires the screen DC and reads the client size into ScreenMaxX and ScreenMaxY. The
 * headless script only waits, so no input reaches the drawing. Differences turns two pixel vectors
 * into the set of changed (x, y) positions.
 */
#include "ui/screen_text.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/main_window.hpp"
#include "platform/backend.hpp"
#include "platform/images.hpp"
#include "ui/view_transform.hpp"

namespace {

using platform::Rgb;

// kBackground differs from every colour the tests expect to be drawn, so any touched pixel shows
// up.
constexpr uint32_t kBackground = Rgb(100, 150, 200);

class ScreenText : public ::testing::Test {
 protected:
  void SetUp() override {
    // A single long wait keeps the headless host idle for the whole test.
    platform::SetHost(platform::CreateHeadlessBackend(320, 200, "wait 100000\n"));
    core::ResetMainWindowState();
    core::ResetBaseDrawingState();
    ui::ResetViewTransformState();
    core::AcquireScreenDC();
    core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
    Clear();
  }
  void TearDown() override {
    if (HasFailure())
      platform::SaveSurfacePng(platform::Host().Screen(),
                               std::string("screen_text_failed_") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
    core::ResetMainWindowState();
  }

  static platform::Surface& Screen() { return platform::Host().Screen(); }
  static void Clear() { std::fill(Screen().px.begin(), Screen().px.end(), kBackground); }
  static uint32_t Px(int x, int y) { return Screen().At(x, y); }
  // Index i maps to x = i % width and y = i / width; with width 320, index 11545 is (25, 36). Both
  // vectors are indexed up to a.size().
  static std::set<std::pair<int, int>> Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    std::set<std::pair<int, int>> d;
    const int w = Screen().width;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) d.insert({int(i) % w, int(i) / w});
    return d;
  }
};

TEST_F(ScreenText, GridTextFillsTheCellBarAndWritesAtTheCellsReferencePoint) {
  // The bar alone: blanks show exactly the pixels it covers.
  ui::GridText(3, 2, "  ", 260, 274, false);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool inBar = x >= 24 && x <= 39 && y >= 36 && y <= 47;
      ASSERT_EQ(Px(x, y), inBar ? Rgb(192, 192, 200) : kBackground) << x << "," << y;
    }

  struct Case {
    bool inverted;
    uint32_t bar;
    int16_t textColor;
  };
  // Plain text gets the fixed grey bar with text colour 274. Inverted text swaps the roles: the
  // bar takes the colour of 274 and the text is drawn in 260.
  const Case cases[] = {{false, Rgb(192, 192, 200), 274}, {true, core::ColorOfNumber(274), 260}};
  for (const Case& c : cases) {
    Clear();
    ui::GridText(3, 2, "AB", 260, 274, c.inverted);
    const std::vector<uint32_t> drawn = Screen().px;
    // The same picture from the base layer's own calls: bar, then each
    // character at its cell with the text's reference point at y 37.
    Clear();
    // The reference picture repeats GridText's steps: bar first, then each character 8 pixels
    // apart at y 37, one below the bar's top.
    core::FillBar(24, 36, 39, 47, c.bar);
    core::SetDrawColor(c.textColor);
    core::DrawCharXY(24, 37, 'A');
    core::DrawCharXY(32, 37, 'B');
    EXPECT_EQ(drawn, Screen().px) << "inverted " << c.inverted;
    // Ink is resolved through DrawDC, so the count proves the text really appears in the expected
    // colour rather than only the bar.
    const uint32_t ink = core::DrawDC->Resolve(core::ColorOfNumber(c.textColor));
    EXPECT_NE(std::count(drawn.begin(), drawn.end(), ink), 0) << "no text in colour " << c.textColor;
    // GridText leaves WorldPenLifted at 1 in both modes.
    EXPECT_EQ(ui::WorldPenLifted, 1);
  }
}

TEST_F(ScreenText, CharacterPicturesAreNearBlackWhateverTheColour) {
  // The pictures as rows of eight pixels; codes not listed draw nothing.
  const std::map<int, std::vector<std::string>> pictures = {
      {1, {"........", "........", "........", "........", "........", "........", "########"}},
      {4, {"...###..", "..#.##..", "##..##..", "##..##..", "##..##..", "##.#....", "###....."}},
      {8, {".#.##...", ".##..#..", ".#...#..", ".#...#..", ".#...#..", "........", ".#####.."}},
      {15, {"...####.", "...#..#.", "...##...", "...#....", "..##....", ".#.#....", "####...."}},
      {19, {"##...##.", "##...##.", "##...##.", "##...##.", "##...##.", "##...##.", "##...##."}},
      {21, {"...#....", "..##....", ".#######", "########", ".#######", "..##....", "...#...."}},
      {24, {"...#....", "..###...", ".#####..", "...#....", "...#....", "...#....", "...#...."}},
      {25, {"...#....", "...#....", "...#....", "...#....", ".#####..", "..###...", "...#...."}},
      {26, {"....#...", "....##..", "#######.", "....##..", "....#..."}},
      {27, {"..#.....", ".##.....", "#######.", ".##.....", "..#....."}},
      {29, {"..#.#...", ".##.##..", "#######.", ".##.##..", "..#.#..."}},
      {30, {"...#....", "..###...", ".#####..", "#######."}},
      {31, {"........", "........", "........", "#######.", ".#####..", "..###...", "...#...."}},
  };
  constexpr int kX = 40, kY = 50;
  // Codes 1-31 are drawn one at a time in red, yet each listed picture must come out in (12, 12,
  // 12), and codes without a picture must leave the area untouched.
  for (int code = 1; code < 32; ++code) {
    Clear();
    core::SetDrawColorRGB(Rgb(255, 0, 0));
    ui::CellText(kX, kY, std::string(1, char(code)));
    const auto it = pictures.find(code);
    // The checked window reaches two pixels past each side of the 8-pixel cell, so stray pixels
    // around the picture are caught too.
    for (int y = kY - 2; y < kY + 10; ++y)
      for (int x = kX - 2; x < kX + 10; ++x) {
        // Picture row 0 sits at kY and bit 0 at kX; shorter pictures simply have no set pixels
        // below their last row.
        const int row = y - kY, bit = x - kX;
        bool set = false;
        if (it != pictures.end() && row >= 0 && row < int(it->second.size()) && bit >= 0 && bit < 8)
          set = it->second[size_t(row)][size_t(bit)] == '#';
        ASSERT_EQ(Px(x, y), set ? Rgb(12, 12, 12) : kBackground) << "code " << code << " at " << x << "," << y;
      }
  }
}

TEST_F(ScreenText, UnderscoreDrawsALineUnderItsOwnCell) {
  core::SetDrawColor(274);
  ui::CellText(40, 50, "A B");
  const std::vector<uint32_t> spaced = Screen().px;
  Clear();
  core::SetDrawColor(274);
  ui::CellText(40, 50, "A_B");
  // With "A_B" at x 40 the second cell spans x 48-55. The underscore changes exactly x 49-55 on
  // row 58, eight below the text's y, and in black although the draw colour is 274.
  std::set<std::pair<int, int>> line;
  for (int x = 49; x <= 55; ++x) line.insert({x, 58});
  EXPECT_EQ(Differences(spaced, Screen().px), line);
  for (const auto& [x, y] : line) EXPECT_EQ(Px(x, y), Rgb(0, 0, 0));
}

TEST_F(ScreenText, EmptyTextsDrawNothingAndKeepThePen) {
  using Call = void (*)(std::string_view);
  // Five entry points, in fill, inverted, no-fill, RGB and write forms, share the same empty-text
  // behaviour.
  const Call calls[] = {
      [](std::string_view t) { ui::GridText(2, 2, t, 260, 274, false); },
      [](std::string_view t) { ui::GridText(2, 2, t, 4, 274, true); },
      [](std::string_view t) { ui::GridTextNoFill(2, 2, t, 1, 274, false); },
      [](std::string_view t) { ui::GridTextRgb(2, 2, t, Rgb(255, 0, 0), Rgb(0, 0, 0), true); },
      [](std::string_view t) { ui::WriteGridText(2, 2, t, 260, 274); },
  };
  for (size_t i = 0; i < std::size(calls); ++i) {
    Clear();
    // The pen flag is zeroed first, so a 1 afterwards proves that drawing "Xy" set it and that the
    // empty call did not.
    ui::WorldPenLifted = 0;
    calls[i]("");
    EXPECT_EQ(ui::WorldPenLifted, 0) << i;
    EXPECT_EQ(Differences(std::vector<uint32_t>(Screen().px.size(), kBackground), Screen().px).size(), 0u) << i;
    calls[i]("Xy");
    EXPECT_EQ(ui::WorldPenLifted, 1) << i;
    // After drawing, the DC's raster operation is back to Copy.
    EXPECT_EQ(core::DrawDC->CurrentRop(), platform::Rop::Copy) << i;
  }
}

TEST_F(ScreenText, CellBarsAndFieldBoxes) {
  // Three cells from cell (1, 1) fill x 8-31 and y 20-31; the checks probe both corners and the
  // pixel just outside each edge.
  ui::FillGridCells(1, 1, 3, Rgb(1, 2, 3));
  EXPECT_EQ(Px(8, 20), Rgb(1, 2, 3));
  EXPECT_EQ(Px(31, 31), Rgb(1, 2, 3));
  EXPECT_EQ(Px(32, 31), kBackground);
  EXPECT_EQ(Px(8, 19), kBackground);
  Clear();
  // A count of 0 fills nothing.
  ui::FillGridCells(1, 1, 0, Rgb(1, 2, 3));
  EXPECT_EQ(Px(8, 20), kBackground);
  // Three cells from (2, 3): the sunken white box (14, 50)-(42, 65), no outer frame.
  ui::DrawCellFieldBox(2, 3, 3);
  EXPECT_EQ(Px(14, 50), Rgb(107, 61, 4));
  EXPECT_EQ(Px(15, 51), Rgb(0, 0, 0));
  EXPECT_EQ(Px(28, 58), Rgb(255, 255, 255));
  EXPECT_EQ(Px(42, 65), Rgb(230, 230, 210));
  EXPECT_EQ(Px(13, 49), kBackground);
  EXPECT_EQ(Px(43, 66), kBackground);
}

TEST(ScreenTextHelpers, CentreCellAndTrimming) {
  struct Centre {
    int16_t maxX, maxY, x, y;
  };
  // For max 1023 x 767 the centre cell's corner is (504, 368), while a tiny max 7 x 15 screen
  // clamps to (0, 0).
  const Centre centres[] = {{1023, 767, 504, 368}, {1279, 799, 632, 384}, {7, 15, 0, 0}, {799, 599, 392, 288}};
  for (const Centre& c : centres) {
    core::ScreenMaxX = c.maxX;
    core::ScreenMaxY = c.maxY;
    int16_t x = -1, y = -1;
    ui::ScreenCentreCell(x, y);
    EXPECT_EQ(x, +c.x) << c.maxX;
    EXPECT_EQ(y, +c.y) << c.maxY;
  }
  // ScreenMaxX and ScreenMaxY are globals, so they are zeroed again for later tests.
  core::ScreenMaxX = core::ScreenMaxY = 0;

  // Only trailing spaces go: a tab stays, leading blanks stay, and empty or all-blank input ends
  // empty.
  const std::pair<std::string, std::string> trims[] = {{"   ", ""}, {" a ", " a"}, {"", ""}, {"ab", "ab"}, {"a\t ", "a\t"}};
  for (const auto& [in, out] : trims) {
    std::string s = in;
    ui::TrimTrailingBlanks(s);
    EXPECT_EQ(s, out) << '"' << in << '"';
  }
}

}  // namespace
