// Plunges, retracts, cutter compensation and the point adjustments of
// single dialects, on run contexts that write into memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "nc/nc_infeed.hpp"
#include "nc/nc_moves.hpp"
#include "nc/nc_body.hpp"
#include "nc/nc_numbers.hpp"
#include "nc_fixture.hpp"
#include "nc_memory_run.hpp"

namespace {

using nc_test::NcRun;
using nc_test::TMemoryRun;
using TSetUp = std::function<void(nc::TPostProcessorContext&)>;

// The tool in use at the end of a cut at depth 0.3, the next contour
// starting at (3, 4); retract height 0.5, plunge feed 0.4 m/min.
void AtNextContour(TMemoryRun& run) {
  nc::TPostProcessorContext& c = *run.c;
  run.SameTool();
  c.RetractHeight = 0.5f;
  c.SurfaceZ = 0.0f, c.XyFeed = 1.2f, c.ZFeed = 0.4f, c.LastFeedWritten = 0.4f;
  c.LastOutputPosition = {10, 1.0f, 1.0f, 0.3f};
  c.CurrentPosition = {11, 3.0f, 4.0f, -0.5f};
  c.ToolLifted = true;
}

struct TInfeedCase {
  int controller;
  TSetUp setUp;
  const char* want;
};

TEST(NcInfeed, RetractRapidAndPlungeByDialect) {
  const TSetUp none = [](nc::TPostProcessorContext&) {};
  // The lines before the plunge; the plunge itself is the feed writer's line.
  const TInfeedCase cases[] = {
      {0, none, "G0 Z0.5|G0 X3 Y4"},
      {5, [](nc::TPostProcessorContext& c) { c.CompensationSide = 2; }, "G0 Z0.5|G0 G41 X3 Y4"},
      {5, [](nc::TPostProcessorContext& c) { c.CompensationSide = 3; }, "G0 Z0.5|G0 G42 X3 Y4"},
      {12, [](nc::TPostProcessorContext& c) { c.CompensationForTool = true; }, "G0 Z0.5|G0 G41 X3 Y4 Z0.5"},
      {12, none, "G0 Z0.5|G0 X3 Y4 Z0.5"},
      {81, [](nc::TPostProcessorContext& c) { c.CompensationSide = 2; }, "G00 Z-0.5|G00 X3. Y4.|G41|M12"},
      {81, [](nc::TPostProcessorContext& c) { c.CompensationSide = 3; }, "G00 Z-0.5|G00 X3. Y4.|G42|M12"},
      {25, [](nc::TPostProcessorContext& c) { c.ToolNumber = c.ActiveToolNumber = 1000; }, "G00 Z-0.5|G00 X3. Y4.|M12"},
      {25, [](nc::TPostProcessorContext& c) { c.ToolNumber = c.ActiveToolNumber = 1001; }, "G00 Z-0.5|G00 X3. Y4."},
      {25, [](nc::TPostProcessorContext& c) { c.M12Written = true; }, "G00 Z-0.5|M22|G00 X3. Y4.|M12"},
      {11, none, "G0 Y0.5|G0 X-3 Z4"},
      {31, none, "MOV Z-0.50|MOV X3.00 Y4.00 Z-0.50|SCI"},  // the cutting mode on before the plunge
      {45, none, "G00 Z-0.5|G00 X3. Y4."},
      {44, none, "PTP {Z 0.5}|PTP {X 3, Y 4}"},
      {74, none, "G0 X0.5|G0 Z3 Y-4"},
      {87, none, "G00 Z+500 D+01|G00 X+3000 Y+4000"},
      {102, [](nc::TPostProcessorContext& c) { c.Settings.RotaryDiameter = 40.0f; }, "G01 X40.5 F12000|G01 Z3 C4 F12000"},
      {107, none, "S0|G0 X3 Y4"},
      {111, none, "S0|G0 X3 Y4"},
  };
  for (const TInfeedCase& tc : cases) {
    SCOPED_TRACE("controller " + std::to_string(tc.controller));
    TMemoryRun run(tc.controller);
    AtNextContour(run);
    tc.setUp(*run.c);
    nc::WriteNcInfeed(*run.c, 0.3f);
    const std::string out = run.Lines(), want = std::string(tc.want) + "|";
    EXPECT_EQ(out.substr(0, want.size()), want) << out;
    EXPECT_EQ(out.find('|', want.size()), std::string::npos) << "one plunge line: " << out;
    EXPECT_FALSE(run.c->ToolLifted);
  }
}

// The retracts that write no rapid: nothing at all for the wire and the
// Heidenhain dialect without Z, the spindle stop for the laser dialects.
// The height counts as reached in every case.
TEST(NcInfeed, RetractWithoutARapid) {
  for (int n : {38, 93, 107, 111}) {
    TMemoryRun run(n);
    AtNextContour(run);
    nc::WriteNcRetract(*run.c);
    EXPECT_EQ(run.Lines(), n >= 107 ? "S0" : "") << n;
    EXPECT_EQ(+run.c->LastOutputPosition.z, -0.5f) << n;
    EXPECT_EQ(+run.c->CurrentPosition.z, -0.5f) << n;
    nc::WriteNcRetract(*run.c);
    EXPECT_EQ(run.Lines(), "") << n;
  }
}

TEST(NcInfeed, MazakLatheRetractsAlongXInARotaryRun) {
  TMemoryRun run(32);
  AtNextContour(run);
  run.c->MazakRotary = true;
  nc::WriteNcRetract(*run.c);
  EXPECT_EQ(run.Lines(), "G0 X0.5");
}

// The tool goes down only when the target lies deeper than the current
// depth (or depth points ran before); the flags are cleared all the same.
TEST(NcInfeed, NoPlungeWhenTheTargetIsTheCurrentDepth) {
  TMemoryRun run(0);
  AtNextContour(run);
  nc::WriteNcInfeed(*run.c, -0.5f);
  EXPECT_EQ(run.Lines(), "G0 Z0.5|G0 X3 Y4");
  EXPECT_FALSE(run.c->ToolLifted);
  EXPECT_FALSE(run.c->ZMoveDone);
  run.c->ZMoveDone = true;  // a depth point ended at (6, 7, 0.1): the plunge goes from there
  run.c->LastOutputPosition = {12, 6.0f, 7.0f, 0.1f};
  nc::WriteNcInfeed(*run.c, 0.3f);
  EXPECT_EQ(run.Lines(), "G1 Z-0.3");
  nc::WriteNcInfeed(*run.c, 0.6f);
  EXPECT_EQ(run.Lines(), "");  // neither lifted nor after depth points
}

// The lathe rapids to its axis at Y 0, then feeds to the start (its Y
// is the lathe's Z).
TEST(NcInfeed, LatheFeedsToTheStartFromItsAxis) {
  TMemoryRun run(100);
  AtNextContour(run);
  nc::WriteNcInfeed(*run.c, 0.3f);
  const std::string out = run.Lines();
  // The plunge itself writes nothing: the lathe's depth is its infeed.
  EXPECT_EQ(out, "G0 Z0.5|G0 X3|G1 Z4");
}

// The Spinner lathe turns its turret where the tool is: at a tool change
// the rapid to the start comes before the retract.
TEST(NcInfeed, SpinnerPositionsBeforeTheRetractAtAToolChange) {
  TMemoryRun run(102);
  AtNextContour(run);
  run.c->ToolNumber = 2;
  run.c->Settings.RotaryDiameter = 40.0f;
  nc::WriteNcInfeed(*run.c, 0.3f);
  const std::string out = run.Lines();
  EXPECT_EQ(out.substr(out.find("|G01 Z3")), "|G01 Z3 C4 F12000|G01 X40.5 F12000|G01 X39.7") << out;
  EXPECT_EQ(out.substr(0, 5), "T0202") << out;
}

TEST(NcInfeed, PointAdjustments) {
  const struct {
    int32_t tool;
    float dx, dy;
  } stations[] = {{1000, 0, 0}, {1001, 0, 0}, {1006, 0, 32}, {1002, 0, 32}, {1004, 0, 64}, {1008, 0, 96},
                  {1016, 0, 128}, {1032, 32, 128}, {1064, 64, 128}, {1128, 96, 128}, {1256, 128, 128},
                  {1512, 0, 0}, {999, 0, 0}};
  for (const auto& s : stations) {
    TMemoryRun run(25);
    run.c->ToolNumber = s.tool;
    float x = 1.0f, y = 2.0f;
    nc::MultiCamStationOffset(*run.c, x, y);
    EXPECT_EQ(x, 1.0f + s.dx) << s.tool;
    EXPECT_EQ(y, 2.0f + s.dy) << s.tool;
  }
  TMemoryRun kuhlmann(5);
  kuhlmann.c->DepthOffset = 0.2f;
  for (const auto& [depth, want] : {std::pair{0.5f, 0.3f}, std::pair{0.1f, 0.0f}}) {
    float d = depth;
    nc::ApplyDepthOffset(*kuhlmann.c, d);
    EXPECT_FLOAT_EQ(d, want);
  }
  TMemoryRun ncMind(55);
  ncMind.c->Settings.NcMindFlag = 1;
  ncMind.c->RotaryYOrigin = 10.0f;
  core::TPathRecord r{10, 1.0f, 15.0f, 0.0f};
  nc::ApplyRotaryYOrigin(*ncMind.c, r);
  EXPECT_EQ(+r.y, 5.0f);
  const core::TPathRecord onGrid{10, 3.001f, 4.0f, 0.0f};
  EXPECT_TRUE(nc::SameXyPoint(*ncMind.c, onGrid, core::TPathRecord{10, 3.0012f, 3.9996f, 7.0f}));
  EXPECT_FALSE(nc::SameXyPoint(*ncMind.c, onGrid, core::TPathRecord{10, 3.0022f, 4.0f, 0.0f}));
}

// A path of two tools through the body of every dialect: the moves of the
// second tool reach the program at its contour, every line fits a block,
// and the tool is changed once (twice the same number for the dialects that
// adopt no tool).
TEST_F(NcRun, TwoToolsThroughTheBodyOfEveryDialect) {
  std::vector<core::TPathRecord> records;
  for (const auto& [number, start] : {std::pair{1, 5.0f}, std::pair{2, 20.0f}}) {
    const core::TToolPathRecords tool = core::ToolToPathRecords(nc_test::Tool(number, 0.2f, 120.0f));
    records.insert(records.end(), tool.begin(), tool.end());
    records.push_back({11, start, start, 0.0f});
    records.push_back({10, start + 5.0f, start, 0.0f});
    records.push_back({12, start + 5.0f, start + 2.0f, 0.1f});
    records.push_back({10, start + 5.0f, start + 6.0f, 0.0f});
  }
  const std::string path = WritePath(records);
  for (int n = 0; n < core::kControllerCount; ++n) {
    SCOPED_TRACE("controller " + std::to_string(n));
    TMemoryRun run(n);
    nc::TPostProcessorContext& c = *run.c;
    c.PathFileName = path;
    c.ActiveToolNumber = c.ToolNumber = 1, c.ActiveSpindleSpeed = c.ToolSpindleSpeed = 120.0f;
    ASSERT_TRUE(nc::WriteNcBody(c));
    const std::string out = run.Lines();
    size_t longest = 0;
    for (size_t p = 0, e; p < out.size(); p = e + 1) {
      e = std::min(out.find('|', p), out.size());
      longest = std::max(longest, e - p);
    }
    EXPECT_LE(longest, 255u);
    const bool adopts = n != 44;
    EXPECT_EQ(c.ActiveToolNumber, adopts ? 2 : 1);
    for (float x : {20.0f, 25.0f}) {
      std::string word = nc::NcXWord(c, x).Str();
      word.erase(0, word.find_first_not_of(", "));  // a position list's word has its comma in front
      EXPECT_NE(out.find(word), std::string::npos) << word << " in " << out;
    }
  }
}

}  // namespace
