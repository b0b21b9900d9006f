/*
 * Checks the relief mirror and quarter-turn operations by byte-exact round trips: every mirror
 * mode applied twice, and four turns in either direction, must give back the file written at the
 * start. Each call leaves the state before it in the matching .BAK file. The fixture counts calls
 * of the redraw hook, which shows that only RELAR0.TMR is redrawn. Height inversion takes its
 * range from the cells with data, so a hole keeps its value and does not widen the range.
 */
#include "relief/relief_mirror.hpp"

#include <gtest/gtest.h>

#include "relief/picture_fixture.hpp"

namespace {

using relief_test::Int16Relief;
using relief_test::ReadRelief;
using relief_test::THead;
using relief_test::TReliefFile;

// Raw value of a cell without data; in the height inversion below it keeps its place and its
// value.
constexpr int16_t kHole = -32767;

class ReliefMirror : public relief_test::PictureFixture {
 protected:
  void SetUp() override {
    PictureFixture::SetUp();
    redraws = 0;
    // Counts every redraw request the operations make.
    core::Hooks.RedrawCurrentView = [](const std::string&, uint8_t) { ++redraws; };
  }
  // A static member, so the captureless lambda in SetUp can reach it; SetUp sets it back to zero
  // for each test.
  static inline int redraws = 0;
};

// 3 rows, 5 columns of distinct heights 100..760 and one hole.
std::vector<uint8_t> Sample() {
  // The unequal steps (0.5 and 2) let the rotation test see them swap. The +320 on the last column
  // lifts the top cell to 100 + 100 + 240 + 320 = 760, the head's maximum.
  return Int16Relief({.rows = 3, .columns = 5, .rawMin = 100, .rawMax = 760, .stepX = 0.5f, .stepY = 2},
                     [](int r, int k) { return int16_t(r == 1 && k == 3 ? kHole : 100 + 50 * r + 60 * k + (k == 4) * 320); });
}

TEST_F(ReliefMirror, TwiceOrFourQuarterTurnsGiveTheSameBytes) {
  const std::vector<uint8_t> start = Sample();
  for (uint8_t mode : {1, 2, 3, 4}) {
    Write("RELAR0.TMR", start);
    ASSERT_TRUE(relief::MirrorReliefInPlace("RELAR0.TMR", mode)) << int(mode);
    EXPECT_NE(Read("RELAR0.TMR"), start) << int(mode);
    ASSERT_TRUE(relief::MirrorReliefInPlace("RELAR0.TMR", mode)) << int(mode);
    EXPECT_EQ(Read("RELAR0.TMR"), start) << int(mode);
    // After the second mirror the backup holds the once-mirrored file, so only its size matches
    // the start.
    EXPECT_EQ(Read("RELAR0.BAK").size(), start.size()) << int(mode);  // the state before the second mirror
  }
  for (uint8_t direction : {0, 1}) {
    Write("RELAR0.TMR", start);
    ASSERT_TRUE(relief::RotateReliefWorkFile(direction));
    const TReliefFile turned = WorkRelief();
    EXPECT_EQ(+turned.head.Rows, 5);
    EXPECT_EQ(+turned.head.Columns, 3);
    EXPECT_EQ(+turned.head.StepX, 2.0f);
    EXPECT_EQ(+turned.head.StepY, 0.5f);
    // +90 degrees: the last column becomes the top row.
    const TReliefFile before = ReadRelief(Path("RELAR0.BAK"));
    // Direction 1 brings the top row's last cell (0, 4) to the corner; direction 0 brings the
    // bottom row's first cell (2, 0).
    EXPECT_EQ(turned.At(0, 0), direction == 1 ? before.At(0, 4) : before.At(2, 0));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(relief::RotateReliefWorkFile(direction));
    EXPECT_EQ(Read("RELAR0.TMR"), start) << int(direction);
  }
  // Four modes mirrored twice give 8 redraws, and two directions turned four times give 8 more.
  EXPECT_EQ(redraws, 16);
  EXPECT_TRUE(messages.empty());
}

TEST_F(ReliefMirror, HeightInversionUsesTheRangeOfTheCellsWithData) {
  // The head's range was widened by the hole; the inversion takes 100..900.
  Write("RELAR0.TMR", Int16Relief({.rows = 1, .columns = 4, .rawMin = kHole, .rawMax = 900},
                                  [](int, int k) { return std::array<int16_t, 4>{100, 250, kHole, 900}[size_t(k)]; }));
  ASSERT_TRUE(relief::MirrorReliefInPlace("RELAR0.TMR", 3));
  TReliefFile r = WorkRelief();
  // The hole is skipped and each other cell becomes 100 + 900 - h, so 250 turns into 750.
  EXPECT_EQ(r.cells, (std::vector<int16_t>{900, 750, kHole, 100}));
  EXPECT_EQ(+r.head.RawMin, 100);
  EXPECT_EQ(+r.head.RawMax, 900);
  // A range of 32768 raw units or more is negated.
  Write("RELAR0.TMR", Int16Relief({.rows = 1, .columns = 3, .rawMin = -20000, .rawMax = 20000},
                                  [](int, int k) { return std::array<int16_t, 3>{-20000, 5, 20000}[size_t(k)]; }));
  // Mode 4 also reverses the row, giving 20000, 5, -20000; negating each value then gives the
  // expected cells.
  ASSERT_TRUE(relief::MirrorReliefInPlace("RELAR0.TMR", 4));
  r = WorkRelief();
  EXPECT_EQ(r.cells, (std::vector<int16_t>{-20000, -5, 20000}));
}

TEST_F(ReliefMirror, AnotherFileKeepsItsOwnBackupAndIsNotRedrawn) {
  Write("RELAR0.TMR", Sample());
  Write("RELAR0.BAK", {1, 2, 3});
  const std::vector<uint8_t> other = Int16Relief({.rows = 2, .columns = 2, .rawMin = 0, .rawMax = 3},
                                                 [](int r, int k) { return int16_t(2 * r + k); });
  Write("other.TMR", other);
  ASSERT_TRUE(relief::MirrorReliefInPlace("other.TMR", 2));
  EXPECT_EQ(Read("other.BAK"), other);
  // Mode 2 swaps the two rows, so 0 1 / 2 3 becomes 2 3 / 0 1.
  EXPECT_EQ(ReadRelief(Path("other.TMR")).cells, (std::vector<int16_t>{2, 3, 0, 1}));
  EXPECT_EQ(Read("RELAR0.BAK"), (std::vector<uint8_t>{1, 2, 3}));
  // Only the work file triggers the redraw hook.
  EXPECT_EQ(redraws, 0);
}

}  // namespace
