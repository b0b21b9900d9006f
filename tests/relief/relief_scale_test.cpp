/*
 * Tests relief scaling. ScaleReliefHeader is checked on a header alone, in mode 'M' (target sizes
 * in mm) and mode 'S' (percentages). The float work relief is rescaled, with its heights
 * rewritten. The scale dialog is driven by scripted keys and clicks. The work area is fitted to
 * the relief's extents, and the work header is replaced while a backup is kept. Begin scripts
 * answer the dialogs, and messages records what the user was told.
 */
#include "relief/relief_scale.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/work_area.hpp"
#include "relief/picture_fixture.hpp"
#include "relief/relief_header.hpp"
#include "relief/relief_limits.hpp"

namespace {

using relief_test::Int16Relief;
using relief_test::ReadRelief;
using relief_test::THead;

class ReliefScale : public relief_test::PictureFixture {
 protected:
  // Clicks 37 pixels left of the dialog's right edge and 15 below its top, read from
  // ScaleDialogPlace so the click follows the dialog's placement; the tests treat it as the OK
  // button, which ends with exit code 8.
  std::string OkClick() const {
    const relief::TScaleDialogPlace p = relief::ScaleDialogPlace();
    return "click " + std::to_string(p.right - 37) + " " + std::to_string(p.top + 15) + "\n";
  }
};

// Copies the first sizeof header bytes of the fixture's head encoding into a header.
core::TReliefHeader Header(const THead& h) {
  core::TReliefHeader header;
  const std::vector<uint8_t> b = relief_test::HeadBytes(h);
  std::memcpy(&header, b.data(), sizeof header);
  return header;
}

TEST_F(ReliefScale, HeaderScaling) {
  const struct {
    const char* what;
    THead head;
    char mode;
    float x, y, z;
    bool done;
    // The factor comes out as new zScale over old. In case 1, 21 columns at step 1 span 20 mm, so
    // 40 mm doubles stepX; 11 rows span 10 mm, so 20 mm doubles stepY; heights 0..1000 at 0.01
    // span 10 mm, so 5 mm halves zScale, giving factor 0.5. A range of one raw unit makes z the
    // zScale itself, giving factor 3 / 0.01 = 300. A single column or row spans 0 mm, so the call
    // fails with Text 4350 and nothing changes.
    float stepX, stepY, zScale, factor;
  } cases[] = {
      {"mm on 0..1000, z 5", {11, 21, 0, 1000, 1, 1, 0.01f}, 'M', 40, 20, 5, true, 2, 2, 0.005f, 0.5f},
      {"percent 200, 200, 100", {11, 21, 0, 1000, 0.5f, 0.25f, 0.01f}, 'S', 200, 200, 100, true, 1, 0.5f, 0.01f, 1},
      {"mm on a range of 1: z itself", {2, 2, 4, 5, 1, 1, 0.01f}, 'M', 1, 1, 3, true, 1, 1, 3, 300},
      {"mm on one column", {5, 1, 0, 9, 1, 1, 0.01f}, 'M', 10, 10, 1, false, 1, 1, 0.01f, 1},
      {"mm on one row", {1, 5, 0, 9, 1, 1, 0.01f}, 'M', 10, 10, 1, false, 1, 1, 0.01f, 1},
  };
  for (const auto& c : cases) {
    // The failing cases show a message, and the script's ok dismisses it.
    Begin(c.done ? "wait 100000\n" : "answer ok\n");
    core::TReliefHeader h = Header(c.head);
    float factor = 0;
    // The sizes are passed in the order z, y, x.
    EXPECT_EQ(relief::ScaleReliefHeader(h, "x.TMR", c.mode, factor, c.z, c.y, c.x), c.done) << c.what;
    EXPECT_FLOAT_EQ(h.StepX, c.stepX) << c.what;
    EXPECT_FLOAT_EQ(h.StepY, c.stepY) << c.what;
    EXPECT_FLOAT_EQ(h.ZScale, c.zScale) << c.what;
    EXPECT_FLOAT_EQ(factor, c.factor) << c.what;
    EXPECT_EQ(messages, c.done ? std::vector<std::string>{} : std::vector<std::string>{"Text 4350"}) << c.what;
  }
}

TEST_F(ReliefScale, FloatHeightsAreRescaledThroughANewFile) {
  Begin("wait 100000\n");
  THead head{2, 3, 0, 0, 1, 1, 1, 0, 0, 0, -1, 2};
  Write("RELAR0.TMR", relief_test::FloatRelief(head, [](int r, int k) { return r == 1 && k == 1 ? -9999.999f : float(r - k); }));
  // Heights at 300 %: each float cell r - k is tripled, so -2 becomes -6.
  ASSERT_TRUE(relief::ScaleReliefWorkHeader('S', 100, 100, 300));
  const std::vector<uint8_t> b = Read("RELAR0.TMR");
  // Still a float file: 128 header bytes and six 4-byte cells.
  ASSERT_EQ(b.size(), 128u + 6 * 4);
  core::TReliefHeader h;
  std::memcpy(&h, b.data(), 128);
  // The stored range is tripled from the head and not taken from the cells, whose scaled minimum
  // is -6.
  EXPECT_FLOAT_EQ(h.ZMin, -3);
  EXPECT_FLOAT_EQ(h.ZMax, 6);
  float cells[6];
  std::memcpy(cells, b.data() + 128, sizeof cells);
  const float want[6] = {0, -3, -6, 3, -9999.999f, -3};  // the hole stays a hole
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(cells[i], want[i]) << i;
  // No temporary file with a trailing ~ is left behind.
  EXPECT_FALSE(std::filesystem::exists(Path("RELAR0.TMR~")));
}

TEST_F(ReliefScale, DialogKeepsProportionsAndEndsByButtonOrEsc) {
  Write("RELAR0.TMR", Int16Relief({3, 3, 0, 10, 1, 1, 0.1f}, [](int, int k) { return int16_t(k); }));
  const struct {
    const char* what;
    std::string script;
    uint8_t exit;
    float x, y, z;
  } cases[] = {
      {"x from 100 to 50 carries y and z", "wait 500\nkey Ctrl+Y\ntext 50\nkey Enter\n" + OkClick(), 8, 50, 50, 50},
      {"proportions released", "wait 500\nkey Up\nkey N\nkey Enter\nkey Ctrl+Y\ntext 50\nkey Enter\n" + OkClick(), 8,
       50, 100, 100},
      {"Esc", "wait 500\nkey Esc\n", 3, 100, 100, 100},
  };
  // Each value starts at 100 %. With proportions kept, 50 for x carries y and z; Up then N turns
  // proportions off, so only x changes; Esc gives exit 3 and leaves the 100s.
  for (const auto& c : cases) {
    Begin(c.script);
    float x = 0, y = 0, z = 0;
    uint8_t exit = 0;
    relief::RunReliefScaleDialog('S', true, x, y, z, exit);
    EXPECT_EQ(exit, c.exit) << c.what;
    EXPECT_FLOAT_EQ(x, c.x) << c.what;
    EXPECT_FLOAT_EQ(y, c.y) << c.what;
    EXPECT_FLOAT_EQ(z, c.z) << c.what;
  }
}

TEST_F(ReliefScale, WorkAreaFromTheReliefAndHeaderReplacement) {
  Begin("wait 100000\n");
  // Cells from (10, 20) to (110, 70).
  Write("RELAR0.TMR", Int16Relief({51, 101, 0, 100, 1, 1, 0.01f, 10, 20}, [](int r, int k) { return int16_t(r + k); }));
  // 101 columns and 51 rows at step 1, starting from (10, 20), span 100 by 50 mm.
  relief::FitWorkAreaToRelief();
  core::TWorkAreaParams w{};
  core::ReadParamBlock(core::kWorkAreaBlock, &w, int(sizeof w));
  // Both the global box and the stored parameter block are set.
  for (const core::TBox2D& box : {core::WorkAreaBox, w.WorkAreaBox}) {
    EXPECT_FLOAT_EQ(+box.min.x, 10);
    EXPECT_FLOAT_EQ(+box.min.y, 20);
    EXPECT_FLOAT_EQ(+box.max.x, 110);
    EXPECT_FLOAT_EQ(+box.max.y, 70);
  }
  // A flat relief has no valid extents: the work area stays.
  Write("RELAR0.TMR", Int16Relief({2, 2, 5, 5, 1, 1, 0.01f}, [](int, int) { return int16_t(5); }));
  // The raw range 5..5 is rejected, so the box from the first fit stays.
  relief::FitWorkAreaToRelief();
  EXPECT_FLOAT_EQ(core::WorkAreaBox.max.x, 110);

  // The head just read, written back: the file's bytes stay, the backup is a copy.
  Write("RELAR0.TMR", Int16Relief({4, 5, -3, 17, 0.5f, 0.5f, 0.01f}, [](int r, int k) { return int16_t(5 * r - k); }));
  const std::vector<uint8_t> before = Read("RELAR0.TMR");
  core::TReliefHeader h;
  relief::ReadReliefWorkHeader(h);
  // The unchanged header written back leaves the same bytes, and the backup is a copy of the old
  // file.
  relief::ReplaceReliefWorkHeader(h);
  EXPECT_EQ(Read("RELAR0.TMR"), before);
  EXPECT_EQ(Read("RELAR0.BAK"), before);
  h.StepX = 2;
  // Only the step changes: the cells still match the backup's, which now holds the file from
  // before the change.
  relief::ReplaceReliefWorkHeader(h);
  EXPECT_FLOAT_EQ(ReadRelief(Path("RELAR0.TMR")).head.StepX, 2);
  EXPECT_EQ(ReadRelief(Path("RELAR0.TMR")).cells, ReadRelief(Path("RELAR0.BAK")).cells);
}

}  // namespace
