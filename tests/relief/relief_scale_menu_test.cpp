#include "relief/relief_scale_menu.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "relief/picture_fixture.hpp"

namespace {

using relief_test::Int16Relief;
using relief_test::THead;
using relief_test::TReliefFile;

class ReliefScaleMenu : public relief_test::PictureFixture {};

TEST_F(ReliefScaleMenu, ReductionPicksCellsAndWidensTheSteps) {
  Begin("wait 100000\n");
  Write("RELAR0.TMR", Int16Relief({.rows = 100, .columns = 200, .rawMin = 0, .rawMax = 299, .stepX = 0.1f, .stepY = 0.2f},
                                  [](int r, int k) { return int16_t(r + k); }));
  ASSERT_TRUE(relief::ReduceReliefWorkFile(0.5f));
  const TReliefFile r = WorkRelief();
  ASSERT_TRUE(r.Valid());
  EXPECT_EQ(+r.head.Rows, 50);
  EXPECT_EQ(+r.head.Columns, 100);
  EXPECT_FLOAT_EQ(r.head.StepX, 0.2f);
  EXPECT_FLOAT_EQ(r.head.StepY, 0.4f);
  // Each cell the highest of the source cells it covers.
  EXPECT_EQ(r.At(0, 0), 0);
  EXPECT_EQ(r.At(0, 1), 2);
  EXPECT_EQ(+r.head.RawMax, r.At(49, 99));

  // 100 % in the dialog is a factor of 1: nothing changes, no undo point.
  const std::vector<uint8_t> before = Read("RELAR0.TMR"), backup = Read("RELAR0.BAK");
  Begin("wait 100\nkey Enter\nwait 100000\n");
  relief::ReduceByPercentCommand();
  EXPECT_EQ(Read("RELAR0.TMR"), before);
  EXPECT_EQ(Read("RELAR0.BAK"), backup);
  EXPECT_FALSE(std::filesystem::exists(Path("RelSichU0.TMP")));
}

TEST_F(ReliefScaleMenu, HeightLevelsMapTheRangeOntoFewerSteps) {
  Begin("wait 100000\n");
  const int16_t cells[] = {0, 500, 1000, -32767, 250};
  Write("RELAR0.TMR", Int16Relief({.rows = 1, .columns = 5, .rawMin = 0, .rawMax = 1000},
                                  [&](int, int k) { return cells[k]; }));
  ASSERT_TRUE(relief::SetReliefHeightLevels(256));
  TReliefFile r = WorkRelief();
  EXPECT_EQ(r.cells, (std::vector<int16_t>{0, 128, 255, -32767, 64}));  // 127.5 and 63.75 rounded
  EXPECT_EQ(+r.head.RawMax, 255);
  // More levels than the range holds: one a raw unit.
  ASSERT_TRUE(relief::SetReliefHeightLevels(65535));
  EXPECT_EQ(WorkRelief().cells, r.cells);
  // A relief of one height has no levels to reduce.
  Begin("answer ok\nwait 100000\n");
  Write("RELAR0.TMR", Int16Relief({.rows = 1, .columns = 2, .rawMin = 7, .rawMax = 7}, [](int, int) { return int16_t(7); }));
  const std::vector<uint8_t> flat = Read("RELAR0.TMR");
  EXPECT_FALSE(relief::SetReliefHeightLevels(5));
  EXPECT_EQ(Read("RELAR0.TMR"), flat);
  EXPECT_EQ(messages, (std::vector<std::string>{"Text 4403"}));
}

}  // namespace
