// The fixture table driven by scripted input: the scroll buttons and their
// limits, PgDn/PgUp, a damaged fixture number, the three ways out (a click
// outside, Esc, the cancel question) and F2 handing the fixture in use to
// the zero-point measurement.
#include "machine/fixture_table.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/param_store.hpp"
#include "machine/edge_probing.hpp"
#include "machine/probing.hpp"
#include "core/work_area.hpp"
#include "machine_fixture.hpp"
#include "platform/backend.hpp"

namespace {

namespace m = machine;

struct TProbeCall {
  uint8_t fixture;
  int16_t row, column;
};
std::vector<TProbeCall> probeCalls;

class FixtureTable : public machine_test::MachineFixture {
 protected:
  core::TMachineRecord rec{};
  m::TMachineJob job;
  int left = 0, right = 0, top = 0, bottom = 0;

  void SetUp() override {
    MachineFixture::SetUp();
    probeCalls.clear();
    core::ReadParamBlock(core::kMachineBlock, &rec, int(sizeof rec));
    core::SoundSetting = 1;
    left = ((core::ScreenMaxX + 1) / 2 - 180) / 8 * 8, right = left + 359;
    top = ((core::ScreenMaxY + 1) / 32 - 10) * 16, bottom = top + 270;
  }
  void TearDown() override {
    m::ResetFixtureTableState();
    MachineFixture::TearDown();
  }
  static std::string Click(int x, int y) {
    return "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait 20\n";
  }
  // The scroll buttons from top to bottom: one back, five back, five on, one on.
  std::string Scroll(int k) const {
    const int ys[4] = {top + 40, top + 57, bottom - 29, bottom - 12};
    return Click(right - 12, ys[k]);
  }
  std::string Outside() const { return Click(4, core::ScreenMaxY - 4); }
  static std::string Type(const std::string& v) {
    std::string s;
    for (int i = 0; i < 10; ++i) s += "key Backspace\n";
    return s + "text " + v + "\n";
  }
  int AlertBeeps() const {
    int n = 0;
    for (int kind : platform::Host().Beeps()) n += kind == -1;  // the plain beep of sound setting 1
    return n;
  }
  // The alert sounds of the run.
  int Run(const std::string& script) {
    Start(script + "wait 100000000\n");
    const int before = AlertBeeps();
    m::EditFixtures(rec, job);
    return AlertBeeps() - before;
  }
  core::TMachineRecord Stored() const {
    core::TMachineRecord r{};
    core::ReadParamBlock(core::kMachineBlock, &r, int(sizeof r));
    return r;
  }
};

TEST_F(FixtureTable, ScrollButtonsStopAtTheLimitsWithTheAlert) {
  const struct {
    uint8_t start;
    int button;
    uint8_t expected;
    int beeps;
  } cases[] = {{4, 1, 1, 1}, {6, 1, 1, 1}, {7, 1, 2, 0}, {16, 2, 20, 1}, {14, 2, 19, 0},
               {1, 0, 1, 1}, {2, 0, 1, 0}, {20, 3, 20, 1}, {10, 3, 11, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.start) * 10 + c.button);
    rec.CurrentFixture = c.start;
    const int beeps = Run(Scroll(c.button) + Outside());
    EXPECT_EQ(+rec.CurrentFixture, c.expected);
    EXPECT_EQ(beeps, c.beeps);
  }
}

// The rows as they stand when F2 is pressed: the pixels of the number and X rows.
std::vector<uint32_t> shownRows;
void KeepShownRows(core::TMachineRecord&, m::TMachineJob&, uint8_t, uint8_t&, int16_t row, int16_t column) {
  shownRows.clear();
  for (int y = row * 16; y < row * 16 + 32; ++y)
    for (int x = column * 8; x < column * 8 + 64; ++x) shownRows.push_back(platform::Host().Screen().At(x, y));
}

TEST_F(FixtureTable, PageKeysStepTheFixtureInUseAndRedraw) {
  m::FixtureProbeMenu = KeepShownRows;
  rec.Fixtures[5].X = 123.5f;
  rec.CurrentFixture = 6;
  Run("key F2\nwait 20\n" + Outside());
  const std::vector<uint32_t> sixth = shownRows;
  rec.CurrentFixture = 5;
  Run("key PgDn\nwait 20\nkey F2\nwait 20\n" + Outside());
  EXPECT_EQ(+rec.CurrentFixture, 6);
  EXPECT_TRUE(shownRows == sixth);  // the rows show fixture 6 after the step
  rec.CurrentFixture = 5;  // and fixture 5 looks different
  Run("key F2\nwait 20\n" + Outside());
  EXPECT_FALSE(shownRows == sixth);
  rec.CurrentFixture = 2;
  EXPECT_EQ(Run("key PgUp\nwait 20\nkey PgUp\nwait 20\n" + Outside()), 1);
  EXPECT_EQ(+rec.CurrentFixture, 1);
}

TEST_F(FixtureTable, AStoredFixtureOutsideTheTableOpensAtItsNearestEnd) {
  const struct {
    uint8_t stored, expected;
  } cases[] = {{0, 1}, {21, 20}, {255, 20}, {7, 7}};
  for (const auto& c : cases) {
    rec.CurrentFixture = c.stored;
    Run(Outside());
    EXPECT_EQ(+rec.CurrentFixture, c.expected) << int(c.stored);
    EXPECT_EQ(Stored().CurrentFixture, c.expected);
  }
}

TEST_F(FixtureTable, TheProbingTakesADamagedFixtureNumberAsTheDialogShowsIt) {
  std::memcpy(rec.AxisLetters, "XYZA", 4);
  rec.SpindleTool = 0;
  rec.Fixtures[0].X = 1, rec.Fixtures[19].X = 20;
  const struct {
    uint8_t stored;
    float x;
  } cases[] = {{0, 1}, {21, 20}, {255, 20}};
  for (const auto& c : cases) {
    rec.CurrentFixture = c.stored;
    EXPECT_EQ(m::FixtureInUse(rec), c.x == 1 ? 1 : 20);
    float x = 0, y = 0, z = 0;
    m::MapToMachineAxes(rec, x, y, z);
    EXPECT_EQ(x, c.x) << int(c.stored);
  }
}

TEST_F(FixtureTable, AClickOutsideKeepsTheChangesAndStoresTheBlock) {
  rec.CurrentFixture = 3;
  Run("key Enter\n" + Type("12.5") + "key Enter\n" + Type("7") + "key Enter\n" + Outside());
  const float x = rec.Fixtures[2].X, y = rec.Fixtures[2].Y;
  EXPECT_FLOAT_EQ(x, 12.5f);
  EXPECT_FLOAT_EQ(y, 7.0f);
  const core::TMachineRecord stored = Stored();
  EXPECT_EQ(std::memcmp(&stored, &rec, sizeof rec), 0);
}

TEST_F(FixtureTable, EscInAFieldRestoresTheRecordWithoutAQuestion) {
  rec.CurrentFixture = 3;
  const core::TMachineRecord before = rec;
  boxes.clear();
  Run("key Enter\n" + Type("12.5") + "key Enter\nkey Esc\n");
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(std::memcmp(&before, &rec, sizeof rec), 0);
}

TEST_F(FixtureTable, CancelAfterSeveralFixturesRestoresThemAllAndTheFixtureInUse) {
  rec.CurrentFixture = 1;
  const core::TMachineRecord before = rec;
  std::string script;
  for (int k = 0; k < 3; ++k) script += "key Enter\n" + Type(std::to_string(10 + k)) + "key Enter\nkey Up\nkey PgDn\n";
  Run(script + "wait 20\n" + Outside());  // the same steps kept: three fixtures changed
  EXPECT_EQ(+rec.CurrentFixture, 4);
  EXPECT_NE(std::memcmp(&before, &rec, sizeof rec), 0);
  rec = before;
  Run(script + "wait 20\n" + Click(right - 15, top + 15) + "answer yes\n");
  EXPECT_EQ(std::memcmp(&before, &rec, sizeof rec), 0);
  // The dialog asked before it cancelled.
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "Text 29");
}

TEST_F(FixtureTable, F2OnTheXRowMeasuresTheFixtureInUse) {
  m::FixtureProbeMenu = [](core::TMachineRecord& r, m::TMachineJob&, uint8_t fixture, uint8_t& state, int16_t row,
                           int16_t column) {
    probeCalls.push_back({fixture, row, column});
    r.Fixtures[fixture - 1].X = 42;
    state = m::kEdgeCancelled;  // the menu's own result does not end the table
  };
  rec.CurrentFixture = 4;
  Run("key Enter\nkey F2\nwait 20\n" + Outside());
  ASSERT_EQ(probeCalls.size(), 1u);
  EXPECT_EQ(probeCalls[0].fixture, 4);
  EXPECT_EQ(probeCalls[0].row, top / 16 + 8);
  EXPECT_EQ(probeCalls[0].column, left / 8 + 33);
  const float x = Stored().Fixtures[3].X;
  EXPECT_EQ(x, 42);
}

TEST_F(FixtureTable, CancelAfterAZLevelProbeLeavesTheStoredBlockAsItWas) {
  // The probe stores its probe length in the settings while the table is open.
  m::FixtureProbeMenu = [](core::TMachineRecord& r, m::TMachineJob&, uint8_t fixture, uint8_t&, int16_t, int16_t) {
    r.ProbingCycle[30] = 17.5f;
    r.Fixtures[fixture - 1].Z = 3.25f;
    core::WriteParamBlock(core::kMachineBlock, &r, int(sizeof r));
  };
  rec.CurrentFixture = 2;
  core::WriteParamBlock(core::kMachineBlock, &rec, int(sizeof rec));
  const core::TMachineRecord before = Stored();
  Run("key F2\nwait 20\nkey Esc\n");
  const core::TMachineRecord after = Stored();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(std::memcmp(&before, &rec, sizeof rec), 0);
}

}  // namespace
