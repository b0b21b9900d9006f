#include "relief/relief_grids.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "relief/relief_files.hpp"
#include "relief/relief_fixture.hpp"
#include "relief/relief_header.hpp"

namespace {

using relief::TReliefGrid;
using relief_test::FloatRelief;
using relief_test::Int16Relief;
using relief_test::THead;

constexpr int16_t kHole = -32767;

class ReliefGrids : public relief_test::ReliefFixture {
 protected:
  // A bottom-up grid of `rows` rows of the given cells (row 0 at the bottom).
  static TReliefGrid Grid(int rows, const std::vector<int16_t>& row0, const std::vector<int16_t>& row1 = {}) {
    TReliefGrid g;
    g.header.Rows = uint16_t(rows), g.header.Columns = uint16_t(row0.size());
    g.header.ZScale = 1, g.header.StepX = g.header.StepY = 1;
    EXPECT_TRUE(relief::AllocReliefGrid(g));
    std::copy(row0.begin(), row0.end(), g.RawRow(0));
    if (rows > 1) std::copy(row1.begin(), row1.end(), g.RawRow(1));
    return g;
  }
  void WriteWork(const THead& h, const std::vector<std::vector<int16_t>>& rows) {
    Write("RELAR0.TMR", Int16Relief(h, [&](int r, int k) { return rows[size_t(r)][size_t(k)]; }));
  }
  std::vector<int16_t> WorkRow(int row, int columns) {
    const std::vector<uint8_t> b = Read("RELAR0.TMR");
    std::vector<int16_t> cells(static_cast<size_t>(columns));
    std::memcpy(cells.data(), b.data() + 128 + size_t(row) * columns * 2, cells.size() * 2);
    return cells;
  }
};

TEST_F(ReliefGrids, CombineModes) {
  struct Case {
    int16_t mode, w, g, expected;
    float zScale;
  };
  const Case cases[] = {
      {0, 5, 7, 7, 1},         {0, 5, kHole, 5, 1},       {1, 5, 7, 7, 1},          {1, 5, kHole, 5, 1},
      {2, 5, 7, 5, 1},         {3, 5, 7, -7, 1},          {4, 5, 7, 12, 1},         {4, 30000, 10000, 32767, 1},
      {4, -30000, -10000, -32766, 1}, {5, 5, 7, -2, 1},   {5, -30000, 10000, -32766, 1}, {5, 30000, -10000, 32767, 1},
      {6, 30, 1, 70, 1},       {6, -32700, 1, 32767, 1},  {7, 300, 300, 32767, 0.5f}, {7, 300, -300, -32767, 0.5f},
      {7, 10, 20, 100, 0.5f},  {8, 5, 7, -7, 1},          {8, 5, -9, 5, 1},         {9, 5, 7, 5, 1},
      {19, 5, 7, 5, 1},        {20, 5, kHole, 0, 1},      {20, -3, kHole, -3, 1},   {20, 5, 2, 2, 1},
      {20, 5, 9, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " w " << c.w << " g " << c.g);
    // The work relief's RawMax (100) is what mode 6 turns cells about.
    WriteWork({.rows = 1, .columns = 2, .rawMin = -32767, .rawMax = 100, .zScale = c.zScale, .zMax = 1},
              {{c.w, -40}});
    TReliefGrid grid = Grid(1, {c.g, kHole});
    relief::CombineReliefFile(grid, c.mode);
    EXPECT_EQ(WorkRow(0, 2), (std::vector<int16_t>{c.expected, -40}));
    if (c.mode >= 20) {
      EXPECT_EQ(grid.raw[0], c.g == kHole ? 0 : c.g);  // holes become 0 in the grid itself
    }
    core::TReliefHeader h;
    relief::ReadReliefWorkHeader(h);
    EXPECT_EQ(+h.RawMin, std::min<int16_t>(c.expected, -40));
    EXPECT_EQ(+h.RawMax, std::max<int16_t>(c.expected, -40));
  }
}

TEST_F(ReliefGrids, CombineSizesCancelAndSafetyCopy) {
  // A narrower grid leaves the extra columns; a narrower work file uses its own width.
  WriteWork({.rows = 1, .columns = 4, .rawMax = 4, .zMax = 1}, {{1, 2, 3, 4}});
  TReliefGrid narrow = Grid(1, {9, 9});
  relief::CombineReliefFile(narrow, 0);
  EXPECT_EQ(WorkRow(0, 4), (std::vector<int16_t>{9, 9, 3, 4}));
  WriteWork({.rows = 1, .columns = 2, .rawMax = 4, .zMax = 1}, {{1, 2}});
  TReliefGrid wide = Grid(1, {7, 8, 9, 9});
  relief::CombineReliefFile(wide, 0);
  EXPECT_EQ(WorkRow(0, 2), (std::vector<int16_t>{7, 8}));
  EXPECT_EQ(Read("RELAR0.TMR").size(), 128u + 4);

  // A grid of fewer rows pairs its rows bottom-up with the upper file rows and stops.
  WriteWork({.rows = 3, .columns = 2, .rawMax = 4, .zMax = 1}, {{1, 1}, {2, 2}, {3, 3}});
  TReliefGrid shorter = Grid(2, {10, 10}, {11, 11});
  relief::CombineAndFreeReliefGrid(shorter, 0, 0);
  EXPECT_EQ(WorkRow(0, 2), (std::vector<int16_t>{11, 11}));
  EXPECT_EQ(WorkRow(1, 2), (std::vector<int16_t>{10, 10}));
  EXPECT_EQ(WorkRow(2, 2), (std::vector<int16_t>{3, 3}));
  EXPECT_FALSE(shorter.HasCells());
  // The safety copy: the grid's head and its rows in grid order.
  const std::vector<uint8_t> copy = Read("ROSICH.TMR");
  ASSERT_EQ(copy.size(), 128u + 8);
  EXPECT_EQ(copy[2], 2);  // rows
  const int16_t expected[4] = {10, 10, 11, 11};
  EXPECT_EQ(std::memcmp(copy.data() + 128, expected, 8), 0);

  // A confirmed Esc leaves the work file byte for byte, and no temporary file.
  std::vector<std::vector<int16_t>> rows(400, std::vector<int16_t>(3, 5));
  WriteWork({.rows = 400, .columns = 3, .rawMax = 5, .zMax = 1}, rows);
  const std::vector<uint8_t> before = Read("RELAR0.TMR");
  Start("key Esc\nanswer yes\nwait 100000\n");
  int32_t counter = -1;
  TReliefGrid grid;
  ASSERT_TRUE(relief::NewHoleGridLikeWorkRelief(grid, counter));
  EXPECT_EQ(counter, 0);
  EXPECT_EQ(grid.raw.size(), 1200u);
  EXPECT_EQ(grid.raw[77], kHole);
  std::fill(grid.raw.begin(), grid.raw.end(), int16_t(9));
  relief::CombineReliefFile(grid, 0);
  EXPECT_EQ(core::IoErrorCode, 1);
  EXPECT_EQ(Read("RELAR0.TMR"), before);
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) files += e.path().filename().string().rfind("RELAR0", 0) == 0;
  EXPECT_EQ(files, 1u);
}

// A grid saved and kept comes back from the next load as the file holds
// it; once the file is written again, by this program or another, or
// another load came between, the load reads the file.
TEST_F(ReliefGrids, KeptCellsAreTheFilesWhileItIsAsWritten) {
  const auto grid = [&](int16_t base) {
    TReliefGrid g = Grid(2, {base, int16_t(base + 1), kHole}, {int16_t(base + 2), int16_t(base + 3), 7});
    g.header.RawMin = -5, g.header.RawMax = 500;
    return g;
  };
  const auto load = [&](const std::string& name) {
    TReliefGrid g;
    relief::LoadInt16ReliefGrid(name, g);
    return g;
  };
  TReliefGrid saved = grid(10);
  const relief::TRawCells cells = saved.raw;
  ASSERT_TRUE(relief::SaveInt16ReliefRowsAndKeep(saved, "SRELAR1.TMR"));
  EXPECT_TRUE(saved.raw.empty());
  const TReliefGrid kept = load("SRELAR1.TMR");
  EXPECT_EQ(kept.raw, cells);
  const TReliefGrid read = load("SRELAR1.TMR");  // the keeping has ended: from the file
  EXPECT_EQ(read.raw, cells);
  EXPECT_EQ(std::memcmp(&kept.header, &read.header, sizeof read.header), 0);

  TReliefGrid again = grid(20);
  ASSERT_TRUE(relief::SaveInt16ReliefRowsAndKeep(again, "SRELAR1.TMR"));
  ASSERT_TRUE(relief::SaveInt16ReliefRows(grid(30), "SRELAR1.TMR", false));  // written again
  EXPECT_EQ(load("SRELAR1.TMR").raw, grid(30).raw);

  TReliefGrid third = grid(40);
  ASSERT_TRUE(relief::SaveInt16ReliefRowsAndKeep(third, "SRELAR1.TMR"));
  std::vector<uint8_t> bytes = Read("SRELAR1.TMR");  // another program's change of one cell, same size
  bytes[128] = 99, bytes[129] = 0;
  {
    std::fstream f(Path("SRELAR1.TMR"), std::ios::in | std::ios::out | std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  EXPECT_EQ(load("SRELAR1.TMR").raw[0], 99);

  TReliefGrid fourth = grid(50);
  ASSERT_TRUE(relief::SaveInt16ReliefRowsAndKeep(fourth, "SRELAR1.TMR"));
  ASSERT_TRUE(relief::SaveInt16ReliefRows(grid(60), "OTHER.TMR", false));
  EXPECT_EQ(load("OTHER.TMR").raw, grid(60).raw);
  EXPECT_EQ(load("SRELAR1.TMR").raw, grid(50).raw);
}

// A relief of several megabytes is read in shares at once: every cell,
// the first and the last share's included, comes from its own place.
TEST_F(ReliefGrids, ALargeReliefIsReadCellForCell) {
  constexpr int kRows = 1501, kColumns = 1601;  // 4.8 MB of cells, shares not on row ends
  const auto cell = [](int r, int c) { return int16_t((r * 7919 + c * 104729) % 65521 - 32760); };
  Write("BIG.TMR", Int16Relief({.rows = kRows, .columns = kColumns, .rawMin = -32760, .rawMax = 32760, .zMax = 1},
                               cell));
  TReliefGrid g;
  relief::LoadInt16ReliefGrid("BIG.TMR", g);
  ASSERT_EQ(g.raw.size(), size_t(kRows) * kColumns);
  size_t wrong = 0;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) wrong += g.RawRow(r)[c] != cell(r, c);
  EXPECT_EQ(wrong, 0u);
}

TEST_F(ReliefGrids, ConversionsAndCellRectangles) {
  core::TReliefHeader h{};
  h.Columns = 6, h.ZScale = 0.1f, h.ZOffset = 1, h.RawMin = 0, h.RawMax = 0;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float heights[6] = {-9999.999f, -20000, 1.4f, 1e9f, -9999, nan};
  int16_t raw[6];
  relief::FloatRowToRaw(heights, raw, h);
  EXPECT_EQ(std::vector<int16_t>(raw, raw + 6), (std::vector<int16_t>{kHole, kHole, 4, 32767, -32766, kHole}));
  EXPECT_EQ(+h.RawMin, -32766);  // holes do not widen the range
  EXPECT_EQ(+h.RawMax, 32767);
  const int16_t back[6] = {kHole, 4, 0, -2, 0, 0};
  float mm[6];
  h.ZMin = h.ZMax = 0;
  relief::RawRowToFloat(back, mm, h);
  EXPECT_FLOAT_EQ(mm[0], -9999.999f);
  EXPECT_FLOAT_EQ(mm[1], 1.4f);
  EXPECT_FLOAT_EQ(+h.ZMin, 0);
  EXPECT_FLOAT_EQ(+h.ZMax, 1.4f);

  // A flat float relief: loaded as float rows with a 0.01 mm span, or as
  // int16 cells over a 0.01 mm range.
  Write("flat.TMR", FloatRelief({.rows = 2, .columns = 3, .zMin = 2, .zMax = 2}, [](int, int) { return 2.0f; }));
  TReliefGrid floats;
  relief::LoadReliefGrid("flat.TMR", floats);
  ASSERT_TRUE(floats.IsFloat());
  ASSERT_EQ(floats.mm.size(), 6u);
  EXPECT_FLOAT_EQ(floats.mm[5], 2.0f);
  EXPECT_NEAR(floats.header.ZMax - floats.header.ZMin, 0.01, 1e-6);
  TReliefGrid ints;
  relief::LoadFloatReliefAsInt16Grid("flat.TMR", ints);
  ASSERT_EQ(ints.raw.size(), 6u);
  EXPECT_FALSE(ints.IsFloat());
  EXPECT_FLOAT_EQ(+ints.header.ZScale, 0.01f / 32766);
  EXPECT_EQ(ints.raw[0], -16383);

  // Saved with the rows reversed, read back in file order.
  relief::TReliefGrid g = Grid(2, {1, 2, 3}, {4, 5, 6});
  ASSERT_TRUE(relief::SaveReliefGrid(g, "saved.TMR", true));
  relief::TReliefGrid loaded;
  relief::LoadInt16ReliefGrid("saved.TMR", loaded);
  EXPECT_EQ(loaded.raw, (std::vector<int16_t>{4, 5, 6, 1, 2, 3}));

  // Cell rectangles count rows from the top as Rows - round((y - OriginY) / StepY).
  TReliefGrid grid;
  grid.header.Rows = 10, grid.header.Columns = 5, grid.header.StepX = grid.header.StepY = 1;
  const relief::TCellRect atOrigin = relief::GridCellRectOfBox(grid, {{0, 0.2f, 0}, {0, 3.4f, 5}});
  EXPECT_EQ(atOrigin.lastRow, 9);  // clamped from 10
  EXPECT_EQ(atOrigin.firstRow, 5);
  EXPECT_EQ(atOrigin.firstColumn, 0);
  const relief::TCellRect top = relief::GridCellRectOfBox(grid, {{0, 1, 2}, {0, 40, 9}});
  EXPECT_EQ(top.firstRow, 1);
  EXPECT_EQ(top.lastColumn, 4);
  grid.header.Rows = 0;
  const relief::TCellRect none = relief::GridCellRectOfBox(grid, {{0, 1, 2}, {0, 40, 9}});
  EXPECT_EQ(none.lastColumn + none.lastRow, 0);
}

}  // namespace
