#include "relief/relief_display.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "core/height_palette.hpp"
#include "relief/relief_fixture.hpp"
#include "relief/relief_info_panel.hpp"
#include "relief/relief_stream.hpp"
#include "ui/info_lines.hpp"
#include "ui/view_transform.hpp"

namespace {

using relief_test::Int16Relief;
using relief_test::THead;

constexpr uint32_t kMarker = 0x123456;
constexpr int16_t kHole = -32767;

class ReliefDisplay : public relief_test::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    relief::ResetReliefDisplayState();
    // 10 pixels per mm, world (-0.5, -0.5) at the view's lower left (0, 200).
    core::ViewWindow = {1, 0, 0, 200, 200};
    ui::ViewScaleX = ui::ViewScaleY = 10;
    ui::ViewOriginX = ui::ViewOriginY = -0.5f;
    ui::ViewEndX = ui::ViewEndY = 19.5f;
    Screen().px.assign(Screen().px.size(), kMarker);
  }
  void TearDown() override {
    relief::ResetReliefDisplayState();
    relief::ResetReliefInfoPanelState();
    ReliefFixture::TearDown();
  }
  static platform::Surface& Screen() { return core::DrawDC->Target(); }
  static uint32_t At(int x, int y) { return Screen().At(x, y); }
  static uint32_t ColourOfIndex(int index) {
    const core::TRgbQuad q = core::IndexedImageHeader.colors[index];
    return platform::Rgb(q.red, q.green, q.blue);
  }
  // Screen point of the centre of cell (row r from the top, column k) of a
  // relief of `rows` rows with unit steps at the origin.
  static int X(int k) { return (k * 10) + 5; }
  static int Y(int r, int rows) { return 200 - ((rows - 1 - r) * 10 + 5); }
};

// File row 0 is drawn at the top, each row is read once however many lines
// show it, holes have their colour, and nothing is drawn beside the relief.
TEST_F(ReliefDisplay, GreyImageRowsReadsAndHoles) {
  const auto cell = [](int r, int k) { return int16_t(r == 1 && k == 1 ? kHole : 30 * r + 10 * k); };
  Write("RELAR0.TMR", Int16Relief({.rows = 4, .columns = 3, .rawMin = 0, .rawMax = 110, .zMax = 1}, cell));
  relief::DrawReliefGreyImage();
  core::THeightTable table;
  core::BuildHeightPaletteTable(110, 0, table);
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 3; ++k) {
      const int v = cell(r, k);
      const uint32_t expected = v == kHole ? ColourOfIndex(relief::kReliefHoleColourIndex) : ColourOfIndex(table[size_t(v)]);
      EXPECT_EQ(At(X(k), Y(r, 4)), expected) << r << "," << k;
      EXPECT_EQ(At(X(k), Y(r, 4) - 4), expected) << r << "," << k;  // the same row on the next lines
    }
  EXPECT_EQ(relief::ReliefRowsRead, 4u);
  EXPECT_NE(At(X(1), Y(1, 4)), At(X(1), Y(2, 4)));
  EXPECT_EQ(At(X(3) + 2, Y(0, 4)), kMarker);  // right of the relief
  EXPECT_EQ(At(X(0), Y(0, 4) - 10), kMarker);  // above it
}

// A relief of more rows than the view has lines is read row by row, each
// line showing the row it stands for.
TEST_F(ReliefDisplay, ATallReliefShowsTheRowOfEachLine) {
  constexpr int kRows = 1000;
  const auto cell = [](int r, int) { return int16_t(r); };
  Write("RELAR0.TMR", Int16Relief({.rows = kRows, .columns = 3, .rawMin = 0, .rawMax = kRows - 1, .stepY = 0.02f,
                                   .zMax = 1},
                                  cell));
  relief::DrawReliefGreyImage();
  core::THeightTable table;
  core::BuildHeightPaletteTable(kRows - 1, 0, table);
  core::TReliefHeader h{};
  h.Rows = kRows, h.StepY = 0.02f;
  int lines = 0;
  for (int y = core::ViewWindow.top + 1; y <= core::ViewWindow.bottom; ++y) {
    const int32_t row = relief::ReliefRowOfScreenLine(h, y);
    if (row < 0 || row >= kRows) continue;
    EXPECT_EQ(At(X(1), y), ColourOfIndex(table[size_t(cell(row, 1))])) << "line " << y << ", row " << row;
    ++lines;
  }
  EXPECT_GT(lines, 150);
  EXPECT_EQ(relief::ReliefRowsRead, uint32_t(lines));
}

TEST_F(ReliefDisplay, SlopeOfAFlatReliefDrawsNothing) {
  Write("RELAR0.TMR", Int16Relief({.rows = 10, .columns = 10, .rawMin = 7, .rawMax = 7, .zMax = 1},
                                  [](int, int) { return int16_t(7); }));
  relief::DrawReliefSlopeImage();
  EXPECT_TRUE(std::all_of(Screen().px.begin(), Screen().px.end(), [](uint32_t p) { return p == kMarker; }));
  // A ramp has a slope: the image is drawn.
  Write("RELAR0.TMR", Int16Relief({.rows = 10, .columns = 10, .rawMin = 0, .rawMax = 90, .zMax = 1},
                                  [](int, int k) { return int16_t(10 * k); }));
  relief::DrawReliefSlopeImage();
  EXPECT_NE(At(X(2), Y(5, 10)), kMarker);
}

TEST_F(ReliefDisplay, PaletteIndexAndShading) {
  EXPECT_EQ(relief::HeightPaletteIndex(10, 0, 0.5f), 37);
  EXPECT_EQ(relief::HeightPaletteIndex(1000, 0, 1.0f), 245);
  EXPECT_EQ(relief::HeightPaletteIndex(-5, 0, 1.0f), 32);

  relief::TReliefGrid grid;
  grid.header.Rows = 40, grid.header.Columns = 30;
  grid.header.StepX = grid.header.StepY = 0.5f, grid.header.ZScale = 0.01f;
  ASSERT_TRUE(relief::AllocReliefGrid(grid));
  for (int r = 0; r < 40; ++r)
    for (int k = 0; k < 30; ++k) grid.RawRow(r)[k] = int16_t((r * 37 + k * 91) % 2000 - 1000 + (r == 7 ? 30000 : 0));
  relief::ShadeReliefGrid(grid, {0, -5000, 5000, 10000});
  const auto [lo, hi] = std::minmax_element(grid.raw.begin(), grid.raw.end());
  EXPECT_GE(*lo, 0);
  EXPECT_LE(*hi, 22627);
  EXPECT_LT(*lo, *hi);
  EXPECT_EQ(+grid.header.RawMin, 0);
  EXPECT_EQ(+grid.header.RawMax, *hi);
  EXPECT_EQ(grid.RawRow(3)[29], grid.RawRow(3)[28]);                       // the last column repeats
  EXPECT_TRUE(std::equal(grid.RawRow(39), grid.RawRow(39) + 30, grid.RawRow(38)));  // and the last row
}

// The corners' heights include the z offset while ReliefZOffsetMode is on;
// the panel opens over the screen and gives it back when closed.
TEST_F(ReliefDisplay, InfoPanelValues) {
  core::TReliefHeader h{};
  h.Rows = 4, h.Columns = 3, h.StepX = 0.5f, h.StepY = 0.25f, h.ZScale = 0.5f, h.ZOffset = 3;
  h.RawMin = 10, h.RawMax = 30, h.OriginX = 1;
  core::ReliefZOffsetMode = 0;
  EXPECT_EQ(relief::ReliefInfoTexts(h)[3][2], ui::FloatText(8, 3, 5.0f));
  EXPECT_EQ(relief::ReliefInfoTexts(h)[4][2], ui::FloatText(8, 3, 15.0f));
  core::ReliefZOffsetMode = 1;
  const relief::TReliefInfoValues v = relief::ReliefInfoTexts(h);
  EXPECT_EQ(v[3][2], ui::FloatText(8, 3, 8.0f));
  EXPECT_EQ(v[4][2], ui::FloatText(8, 3, 18.0f));
  EXPECT_EQ(v[4][0], ui::FloatText(8, 3, 2.0f));  // upper right x
  EXPECT_EQ(v[1][2], ui::FloatText(8, 0, 20.0f));  // raster z: the raw range
  EXPECT_EQ(v[5][2], ui::FloatText(8, 4, 0.5f));

  Write("RELAR0.TMR", Int16Relief({.rows = 4, .columns = 3, .rawMin = 0, .rawMax = 9, .zMax = 1},
                                  [](int r, int k) { return int16_t(r + k); }));
  const std::vector<uint32_t> before = Screen().px;
  relief::ShowWorkReliefInfo(true);
  EXPECT_TRUE(relief::ReliefInfoPanelOpen());
  EXPECT_NE(Screen().px, before);
  relief::CloseReliefInfoPanel();
  EXPECT_EQ(Screen().px, before);
}


// The relief's part of the view's display modes: which modes draw it, the
// shadow edges along the right and bottom, and the extents.
TEST_F(ReliefDisplay, DisplayModesDrawTheirPart) {
  core::TBox2D box;
  EXPECT_FALSE(relief::ReliefWorkExtents2D(box));
  Write("RELAR0.TMR", Int16Relief({.rows = 10, .columns = 10, .rawMin = 0, .rawMax = 90, .zMax = 1},
                                  [](int, int k) { return int16_t(10 * k); }));
  ASSERT_TRUE(relief::ReliefWorkExtents2D(box));
  EXPECT_EQ(+box.max.x, 9.0f);
  const auto drawn = [&](uint8_t mode) {
    Screen().px.assign(Screen().px.size(), kMarker);
    EXPECT_TRUE(relief::DrawReliefMode(mode)) << int(mode);
    return std::count_if(Screen().px.begin(), Screen().px.end(), [](uint32_t p) { return p != kMarker; });
  };
  for (uint8_t mode : {0, 2, 6, 12, 14, 19, 24}) EXPECT_EQ(drawn(mode), 0) << int(mode);  // 14: no background file
  for (uint8_t mode : {5, 8, 9, 18, 7 | 0x80}) EXPECT_EQ(drawn(mode), 100 * 100) << int(mode);
  // Mode 17: the relief with shadow bars along its bottom and right edges
  // (through the bottom and right cell centres, drawn over after the relief).
  EXPECT_EQ(drawn(17), 100 * 100);
  EXPECT_EQ(At(X(5), 196), 0x505096u);
  EXPECT_EQ(At(96, 150), 0x505096u);
  EXPECT_NE(At(X(5), 190), 0x505096u);
}

// A redraw of the same picture uses the lines kept from the last one (a view
// moved by whole pixels shows the same lines elsewhere; another relief may be
// drawn in between); a change of the file (rewritten in place with the same
// size at once, or replaced), of the zoom or of the palette is drawn anew.
// Either way the screen is the one a fresh drawing makes.
TEST_F(ReliefDisplay, RedrawKeepsThePictureUntilFileOrViewChanges) {
  const THead head{.rows = 4, .columns = 3, .rawMin = 0, .rawMax = 110, .zMax = 1};
  const auto cell = [](int r, int k) { return int16_t(30 * r + 10 * k); };
  const int16_t changed[3] = {110, 0, 55};
  struct Case {
    const char* what;
    uint32_t rowsRead;  // by the three drawings
    std::function<void()> change;
  };
  const std::vector<Case> cases = {
      {"nothing", 4, [] {}},
      {"the view moved", 4, [] { ui::ViewOriginX = -1.5f; }},
      {"the view zoomed", 8, [] { ui::ViewScaleX = ui::ViewScaleY = 5; }},
      {"the palette changed", 8, [] { core::PaletteColorCount = 100; }},
      {"another relief drawn between",
       4 + 10,
       [&] {
         Write("OTHER.TMR", Int16Relief({.rows = 10, .columns = 10, .rawMin = 0, .rawMax = 90, .zMax = 1},
                                        [](int r, int) { return int16_t(10 * r); }));
         relief::DrawContrastHeightImage("OTHER.TMR");
       }},
      {"a row rewritten in place", 8,
       [&] {
         relief::TReliefChannel file;
         ASSERT_TRUE(file.Open("RELAR0.TMR", core::kAccessReadWrite));
         ASSERT_TRUE(file.WriteCells(1, 3, 0, 3, changed));
       }},
      {"the file replaced", 8,
       [&] {
         relief::TReliefFileWriter out("RELAR0.TMR");
         const std::vector<uint8_t> bytes = Int16Relief(head, [](int r, int k) { return int16_t(110 - 30 * r - k); });
         ASSERT_TRUE(out.Write(bytes.data(), int64_t(bytes.size())) && out.Commit());
       }},
  };
  const uint16_t colours = core::PaletteColorCount;
  for (const auto& [what, rowsRead, change] : cases) {
    relief::ResetReliefDisplayState();
    core::PaletteColorCount = colours;
    ui::ViewOriginX = -0.5f;
    ui::ViewScaleX = ui::ViewScaleY = 10;
    Write("RELAR0.TMR", Int16Relief(head, cell));
    relief::DrawReliefGreyImage();
    relief::DrawReliefGreyImage();
    EXPECT_EQ(relief::ReliefRowsRead, 4u) << what;  // the second drawing read nothing
    change();
    Screen().px.assign(Screen().px.size(), kMarker);
    relief::DrawReliefGreyImage();
    const std::vector<uint32_t> redrawn = Screen().px;
    EXPECT_EQ(relief::ReliefRowsRead, rowsRead) << what;
    relief::ResetReliefDisplayState();
    Screen().px.assign(Screen().px.size(), kMarker);
    relief::DrawReliefGreyImage();
    EXPECT_TRUE(Screen().px == redrawn) << what;
  }
  core::PaletteColorCount = colours;
}

}  // namespace
