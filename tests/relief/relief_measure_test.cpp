// The point measure and the height line, driven by a scripted mouse over a
// relief shown in the view.
#include "relief/relief_measure.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/path_records.hpp"
#include "relief/picture_fixture.hpp"
#include "relief/relief_files.hpp"

namespace {

using relief_test::Int16Relief;
using relief_test::THead;

constexpr int kRows = 5, kColumns = 6;

// Heights grow with the square of the column, so the border columns' slopes
// differ from the inner ones'.
int16_t Cell(int r, int k) { return int16_t(100 + 10 * k * k + 3 * r); }

class ReliefMeasure : public relief_test::PictureFixture {
 protected:
  void SetUp() override {
    PictureFixture::SetUp();
    Write("RELAR0.TMR", Int16Relief({.rows = kRows, .columns = kColumns, .rawMin = 100, .rawMax = 362,
                                     .zScale = 0.01f, .zOffset = 2},
                                    Cell));
    core::ReliefZOffsetMode = 0;
  }
  void TearDown() override {
    core::ReliefZOffsetMode = 0;
    PictureFixture::TearDown();
  }
  // 10 pixels per mm, world (-0.5, -0.5) at the view's lower left (0, 240).
  static void ShowView() {
    core::ViewWindow = {1, 0, 40, 200, 240};
    ui::ViewScaleX = ui::ViewScaleY = 10;
    ui::ViewOriginX = ui::ViewOriginY = -0.5f;
    ui::ViewEndX = ui::ViewEndY = 19.5f;
  }
  // The screen point of cell (row r, column k) of a relief with unit steps at the origin.
  static std::string At(int r, int k, int rows = kRows) {
    return std::to_string(k * 10 + 5) + " " + std::to_string(240 - ((rows - 1 - r) * 10 + 5));
  }
};

TEST_F(ReliefMeasure, TheMouseReadsTheCellAndTheLeftClickEndsWithIt) {
  // Over three cells, then a click on the lowest one; a right click ends
  // without a point.
  Begin("wait 100\nmove " + At(1, 2) + "\nwait 50\nmove " + At(3, 5) + "\nwait 50\nclick " + At(0, 0) + "\n");
  ShowView();
  int32_t raw = -1, palette = -1;
  ASSERT_TRUE(relief::RunReliefPointMeasure(raw, palette, 0));
  EXPECT_EQ(raw, Cell(0, 0));
  EXPECT_EQ(palette, 32);  // the lowest cell: the first entry of the height ramp
  Begin("wait 100\nmove " + At(2, 2) + "\nwait 50\nclick " + At(2, 3) + " right\n");
  ShowView();
  EXPECT_FALSE(relief::RunReliefPointMeasure(raw, palette, 0));
  EXPECT_EQ(raw, core::ImageRampBase);

  // What the read-out shows: slopes with the border cell standing in for a
  // missing neighbour, and heights from the lowest cell unless the z offset
  // is shown.
  const struct {
    int row, column;
    double slopeA;
  } cells[] = {
      {0, 0, std::atan((Cell(0, 0) - Cell(0, 1)) * 0.01 / 1)},
      {2, 2, std::atan((Cell(2, 1) - Cell(2, 3)) * 0.01 / 2)},
      {4, 5, std::atan((Cell(4, 4) - Cell(4, 5)) * 0.01 / 1)},
  };
  for (const auto& c : cells) {
    relief::TPointReading p;
    ASSERT_TRUE(relief::ReadReliefPoint(relief::ReliefWorkFileName(), c.row, c.column, false, p));
    EXPECT_NEAR(p.slopeA, c.slopeA * 180 / M_PI, 1e-3) << c.column;
    // 3 raw units a row downward, at the border rows as inside.
    EXPECT_NEAR(p.slopeB, std::atan(3 * 0.01) * 180 / M_PI, 1e-3) << c.row;
    EXPECT_FLOAT_EQ(p.x, float(c.column));
    EXPECT_FLOAT_EQ(p.y, float(kRows - 1 - c.row));
  }
  relief::TPointReading lowest, shown;
  ASSERT_TRUE(relief::ReadReliefPoint(relief::ReliefWorkFileName(), 0, 0, false, lowest));
  ASSERT_TRUE(relief::ReadReliefPoint(relief::ReliefWorkFileName(), 0, 0, true, shown));
  EXPECT_EQ(lowest.height, 0);
  EXPECT_FLOAT_EQ(shown.height, 100 * 0.01f + 2);
}

TEST_F(ReliefMeasure, TheHeightLineOfOneColumnIsOneContourStart) {
  Write("RELAR0.TMR", Int16Relief({.rows = 4, .columns = 1, .rawMin = 0, .rawMax = 30, .zScale = 0.5f, .zOffset = 1},
                                  [](int r, int) { return int16_t(10 * r); }));
  // Over row 2, ended with the middle button; the menu (at the mouse) taken.
  Begin("wait 100\nmove " + At(2, 0, 4) + "\nwait 50\nclick " + At(2, 0, 4) + " middle\nwait 100\nclick 60 231\n");
  ShowView();
  core::Hooks.RedrawCurrentView = [](const std::string&, uint8_t) {};
  relief::RunReliefHeightLine();
  const std::vector<uint8_t> bytes = Read("VekArZw.TMP");
  ASSERT_EQ(bytes.size(), sizeof(core::TPathRecord));
  core::TPathRecord r{};
  std::memcpy(&r, bytes.data(), sizeof r);
  EXPECT_EQ(r.kind, 11);
  EXPECT_FLOAT_EQ(r.x, 0);
  EXPECT_FLOAT_EQ(r.y, 20 * 0.5f + 1);

  // A wider row: a start and a line to each further column.
  Write("RELAR0.TMR", Int16Relief({.rows = 2, .columns = 3, .rawMin = 0, .rawMax = 5}, [](int r, int k) {
          return int16_t(r + 2 * k);
        }));
  std::filesystem::remove(Path("VekArZw.TMP"));
  ASSERT_TRUE(relief::AppendReliefHeightLine("VekArZw.TMP", 1));
  EXPECT_EQ(Read("VekArZw.TMP").size(), 3 * sizeof(core::TPathRecord));
}

}  // namespace
