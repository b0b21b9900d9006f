#include "relief/relief_crop.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>

#include "core/param_store.hpp"
#include "core/program_hooks.hpp"
#include "relief/packed_relief.hpp"
#include "relief/picture_fixture.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_limits.hpp"

namespace {

using relief_test::Int16Relief;
using relief_test::ReadRelief;
using relief_test::THead;
using relief_test::TReliefFile;

constexpr int16_t kHole = -32767;

// 6 rows, 7 columns, steps 0.5 x 0.25 mm from (10, 20); cell (r, k) = 10 r + k - 20, (2, 3) a hole.
const THead kHead{.rows = 6, .columns = 7, .rawMin = -20, .rawMax = 36, .stepX = 0.5f, .stepY = 0.25f,
                  .zScale = 0.01f, .originX = 10, .originY = 20, .zOffset = 1};
int16_t Cell(int r, int k) { return int16_t(r == 2 && k == 3 ? kHole : 10 * r + k - 20); }

double Height(const TReliefFile& f, int r, int k) { return f.head.ZOffset + double(f.head.ZScale) * f.At(r, k); }

class ReliefCrop : public relief_test::PictureFixture {
 protected:
  void SetUp() override {
    PictureFixture::SetUp();
    Write("RELAR0.TMR", Int16Relief(kHead, Cell));
    core::Hooks.PickRectangleWithSnap = [](core::TBox2D& box, bool& ok) { box = picked, ok = true; };
  }
  static inline core::TBox2D picked{};
  // The box from the centre of cell (r1, c1) to the centre of cell (r2, c2), widened by a third of a step.
  static core::TBox2D AroundCells(int r1, int c1, int r2, int c2) {
    const float x1 = 10 + 0.5f * (float(c1) - 0.33f), x2 = 10 + 0.5f * (float(c2) + 0.33f);
    const float yTop = 20 + 0.25f * (5 - float(r1) + 0.33f), yBottom = 20 + 0.25f * (5 - float(r2) - 0.33f);
    return {{1, x1, yBottom}, {5, x2, yTop}};
  }
};

TEST_F(ReliefCrop, ExtractKeepsThePickedCellsAndTheirHeights) {
  const TReliefFile source = WorkRelief();
  const struct {
    int r1, c1, r2, c2;
  } boxes[] = {{0, 0, 5, 6}, {1, 2, 3, 5}, {4, 6, 4, 6}};
  for (const auto& b : boxes) {
    Write("RELAR0.TMR", Int16Relief(kHead, Cell));
    picked = AroundCells(b.r1, b.c1, b.r2, b.c2);
    relief::ExtractReliefPart();
    const TReliefFile r = WorkRelief();
    ASSERT_EQ(+r.head.Rows, b.r2 - b.r1 + 1);
    ASSERT_EQ(+r.head.Columns, b.c2 - b.c1 + 1);
    EXPECT_EQ(+r.head.RawMin, -1);
    for (int i = 0; i < r.head.Rows; ++i)
      for (int k = 0; k < r.head.Columns; ++k) {
        const int16_t was = source.At(b.r1 + i, b.c1 + k);
        if (was == kHole) {
          EXPECT_EQ(r.At(i, k), -1);  // holes filled below the data
        } else {
          EXPECT_GE(r.At(i, k), 0);
          EXPECT_NEAR(Height(r, i, k), Height(source, b.r1 + i, b.c1 + k), 1e-4);
        }
      }
    EXPECT_EQ(Read("RELAR0.BAK"), Int16Relief(kHead, Cell));
  }
  EXPECT_TRUE(messages.empty());
  // A box holding no cell with data changes nothing and says why.
  Write("RELAR0.TMR", Int16Relief(kHead, [](int, int) { return kHole; }));
  const std::vector<uint8_t> holes = Read("RELAR0.TMR"), backup = Read("RELAR0.BAK");
  Begin("answer ok\nwait 100000\n");
  relief::ExtractReliefPart();
  EXPECT_EQ(Read("RELAR0.TMR"), holes);
  EXPECT_EQ(Read("RELAR0.BAK"), backup);
  EXPECT_EQ(messages, (std::vector<std::string>{"Text 4404"}));
}

TEST_F(ReliefCrop, BorderCellsAndLevels) {
  const auto border = [&](char mode, float width, float level) {
    EXPECT_TRUE(relief::AddReliefBorderInt16(Path("RELAR0.TMR"), Path("b.TMR"), mode, width, level));
    return ReadRelief(Path("b.TMR"));
  };
  // A width below half a step still adds one cell on each side; a level
  // above the range is held at RawMax.
  TReliefFile b = border('N', 0.1f, 5.0f);
  ASSERT_EQ(+b.head.Columns, 9);
  ASSERT_EQ(+b.head.Rows, 8);
  EXPECT_FLOAT_EQ(b.head.OriginX, 9.5f);
  EXPECT_FLOAT_EQ(b.head.OriginY, 19.75f);
  EXPECT_EQ(b.At(0, 0), 36);
  EXPECT_EQ(b.At(3, 0), 36);
  EXPECT_EQ(b.At(3, 1), Cell(2, 0));
  b = border('N', 1.0f, -5.0f);  // two columns, four rows each side; below the range: RawMin
  ASSERT_EQ(+b.head.Columns, 11);
  ASSERT_EQ(+b.head.Rows, 14);
  EXPECT_EQ(b.At(13, 10), -20);
  b = border('J', 0.5f, 0);  // the edges repeated
  EXPECT_EQ(b.At(0, 0), Cell(0, 0));
  EXPECT_EQ(b.At(3, 8), Cell(1, 6));
  EXPECT_EQ(b.At(b.head.Rows - 1, 4), Cell(5, 3));
  // More than 32768 columns: code 4, nothing written.
  std::filesystem::remove(Path("b.TMR"));
  EXPECT_FALSE(relief::AddReliefBorderInt16(Path("RELAR0.TMR"), Path("b.TMR"), 'N', 8200, 0));
  EXPECT_EQ(core::FileErrorState, 4);
  EXPECT_FALSE(std::filesystem::exists(Path("b.TMR")));
}

TEST_F(ReliefCrop, BandCutsAndRebasesTheHeights) {
  ASSERT_TRUE(relief::LimitReliefBand(Path("RELAR0.TMR"), Path("b.TMR"), 0, 20, 1));
  TReliefFile b = ReadRelief(Path("b.TMR"));
  EXPECT_EQ(+b.head.RawMin, -1);
  EXPECT_EQ(+b.head.RawMax, 20);
  EXPECT_EQ(b.At(1, 0), -1);  // -10: below the band
  EXPECT_EQ(b.At(3, 4), 14);
  EXPECT_EQ(b.At(5, 6), 20);  // 36: cut at the top
  // A band of 40000 raw units is halved.
  Write("wide.TMR", Int16Relief({.rows = 1, .columns = 3, .rawMin = -20000, .rawMax = 20000, .zScale = 0.01f},
                                [](int, int k) { return int16_t(-20000 + 20000 * k); }));
  ASSERT_TRUE(relief::LimitReliefBand(Path("wide.TMR"), Path("b.TMR"), -20000, 20000, 0));
  b = ReadRelief(Path("b.TMR"));
  EXPECT_EQ(+b.head.RawMax, 20000);
  EXPECT_FLOAT_EQ(b.head.ZScale, 0.02f);
  EXPECT_EQ(b.cells, (std::vector<int16_t>{0, 10000, 20000}));
}

TEST_F(ReliefCrop, SaveReliefAsPacksOrCopies) {
  const std::string copy = Path("saved.VRL"), packed = Path("saved.VRP");
  Begin("file-dialog " + copy + "\nwait 100000\n");
  ASSERT_TRUE(relief::SaveReliefAs());
  EXPECT_EQ(Read("saved.VRL"), Read("RELAR0.TMR"));
  // Byte 5 of block 58 at 1 offers the packed form too.
  Begin("file-dialog " + packed + "\nwait 100000\n");
  uint8_t display[6] = {};
  core::ReadParamBlock(58, display, 6);
  display[5] = 1;
  core::WriteParamBlock(58, display, 6);
  ASSERT_TRUE(relief::SaveReliefAs());
  relief::UnpackReliefFile(packed, Path("unpacked.TMR"));
  EXPECT_EQ(ReadRelief(Path("unpacked.TMR")).cells, WorkRelief().cells);
  EXPECT_NE(Read("saved.VRP"), Read("RELAR0.TMR"));

  // A copy that fails is no save: the exit question would delete the work file.
  display[5] = 0;
  core::WriteParamBlock(58, display, 6);
  Begin("file-dialog " + Path("failed.VRL") + "\nanswer ok\nanswer ok\nwait 100000\n");
  core::InjectFileFault(core::FaultPoint::Write, ENOSPC);
  EXPECT_FALSE(relief::SaveReliefAs());
  core::InjectFileFault(core::FaultPoint::None, 0);
  EXPECT_FALSE(std::filesystem::exists(Path("failed.VRL")));
  EXPECT_FALSE(messages.empty());
}

}  // namespace
