#include "photo/material_removal.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "core/checked_files.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "core/tool_record.hpp"
#include "drawing/curves.hpp"
#include "drawing/plane_geometry.hpp"
#include "test_support.hpp"
#include "work_folder.hpp"

namespace {

using core::TPathRecord;
using core::TToolRecord;
using Records = std::vector<TPathRecord>;

constexpr float kZScale = 0.001f;

// A bottom-up depth grid of n x n cells of `step` mm from (0, 0), untouched.
relief::TReliefGrid Grid(int n, float step) {
  relief::TReliefGrid g;
  g.header.Rows = n, g.header.Columns = n;
  g.header.StepX = g.header.StepY = step;
  g.header.ZScale = kZScale;
  g.raw.assign(size_t(n) * size_t(n), -32767);
  return g;
}

double Depth(const relief::TReliefGrid& g, int column, int row) { return g.RawRow(row)[column] * double(kZScale); }

TToolRecord Tool(float tip, float cone, float corner, float radius, float depth) {
  TToolRecord t{};
  core::InitToolRecord(t, 0);
  t.TipWidth = tip, t.ConeAngle = cone, t.CornerRadius = corner, t.CuttingRadius = radius;
  t.EngravingDepth = depth, t.ToolNumber = 1;
  return t;
}

photo::TCutterProfile Profile(TToolRecord tool) {
  photo::TCutterProfile p;
  photo::MakeCutterProfile(photo::BuildToolProfile(tool), p);
  return p;
}

class MaterialRemoval : public test_support::WorkFolderTest {
 protected:
  MaterialRemoval() : WorkFolderTest("removal") {}

  void SetUp() override {
    core::WorkFolder = folder;
    core::ResetCheckedFilesState();
    std::ofstream(folder + core::kJournalName, std::ios::binary);
  }
  void TearDown() override {
    core::ResetRecordChannelsState();
    core::ResetCheckedFilesState();
    core::WorkFolder.clear();
  }
  std::string WritePath(const std::string& name, const Records& r) const {
    std::ofstream(folder + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(r.data()), std::streamsize(r.size() * sizeof(TPathRecord)));
    return folder + name;
  }
};

TEST_F(MaterialRemoval, FlatEndMillCutsItsWholeFootprintFlat) {
  TToolRecord mill = Tool(1.5f, 0, 0, 1.5f, 1);
  EXPECT_EQ(photo::BuildToolProfile(mill).size(), 2u);
  const photo::TCutterProfile profile = Profile(mill);
  relief::TReliefGrid g = Grid(61, 0.1f);
  photo::TDepthCutter cutter(g, profile);
  cutter.StampToolAt(3.0f, 3.0f, 0.7f);
  for (int row = 0; row < 61; ++row)
    for (int col = 0; col < 61; ++col) {
      const double d = std::hypot(col * 0.1 - 3.0, row * 0.1 - 3.0);
      if (d < 1.499) {
        EXPECT_EQ(g.RawRow(row)[col], 700) << col << " " << row;
      }
      if (d > 1.501) {
        EXPECT_EQ(g.RawRow(row)[col], -32767) << col << " " << row;
      }
    }
}

TEST_F(MaterialRemoval, BallGrooveFollowsTheCircle) {
  const float r = 2.0f, z = 1.5f;
  const photo::TCutterProfile profile = Profile(Tool(0, 0, r, r, z));
  relief::TReliefGrid g = Grid(101, 0.1f);
  photo::TDepthCutter cutter(g, profile);
  cutter.SweepSegment(TPathRecord{12, 1.0f, 5.03f, z}, TPathRecord{12, 9.0f, 5.03f, z});
  for (int row = 0; row < 101; ++row) {
    const double d = std::fabs(row * 0.1 - 5.03);
    if (d > 0.9 * r) continue;
    const double expected = z - (r - std::sqrt(r * r - d * d));
    EXPECT_NEAR(Depth(g, 50, row), expected, kZScale * 1.001) << d;
  }
}

TEST_F(MaterialRemoval, VToolOfThePathFallsOneToOneAndTheSameToolOfTheTableIsRefused) {
  const TToolRecord v = Tool(0, 45, 0, 3, 2);
  Records path = {{1, 0, 0, 0}, {5, 0, 0, 0}, {6, 0, 0, 0}, {7, 0, 0, 0}};
  for (const TPathRecord& r : core::ToolToPathRecords(v)) path.push_back(r);
  const Records cut = {{11, 5, 5, 0}, {12, 5, 5, 2}, {9, 0, 0, 0}};
  path.insert(path.end(), cut.begin(), cut.end());

  relief::TReliefGrid g = Grid(101, 0.1f);
  TToolRecord working = Tool(0, 0, 0, 2, 0);  // the default tool the path completes
  int errors = 0;
  photo::TRemovalOptions options;
  options.noToolError = [&] { ++errors; };
  EXPECT_TRUE(photo::SimulateToolPathFile(g, working, WritePath("v.TMP", path), options));
  EXPECT_EQ(errors, 0);
  for (int col = 50; col <= 80; ++col) {
    const double d = (col - 50) * 0.1;
    if (d < 1.9) {
      EXPECT_NEAR(Depth(g, col, 50), 2.0 - d, 2 * kZScale) << d;
    }
    if (d > 2.01) {
      EXPECT_EQ(g.RawRow(50)[col], -32767) << d;
    }
  }

  // From the table the same tool has no tip or corner radius: not usable.
  TToolRecord layerTool = v;
  EXPECT_FALSE(photo::ToolProfileUsable(layerTool));
  relief::TReliefGrid h = Grid(101, 0.1f);
  options.toolUsable = photo::ToolProfileUsable(layerTool);
  EXPECT_FALSE(photo::SimulateToolPathFile(h, layerTool, WritePath("bare.TMP", cut), options));
  EXPECT_EQ(errors, 1);
  for (int16_t c : h.raw) ASSERT_EQ(c, -32767);
}

TEST_F(MaterialRemoval, LinesAreCutAtTheEngravingDepth) {
  TToolRecord mill = Tool(0.5f, 0, 0, 0.5f, 0.8f);
  relief::TReliefGrid g = Grid(101, 0.1f);
  photo::TRemovalOptions options;
  options.toolUsable = photo::ToolProfileUsable(mill);
  options.zOffset = 0.25f;
  ASSERT_TRUE(photo::SimulateToolPathFile(g, mill, WritePath("l.TMP", {{11, 1, 5, 0}, {10, 9, 5, 0}}), options));
  for (int col = 10; col <= 90; ++col) EXPECT_EQ(g.RawRow(50)[col], 1050) << col;  // FEt + offset
  EXPECT_EQ(g.RawRow(50)[5], 1050);  // the tool's radius beyond the start
  EXPECT_EQ(g.RawRow(50)[4], -32767);
  EXPECT_EQ(g.RawRow(56)[50], -32767);
  // Its profile is left for the views of the tool.
  EXPECT_EQ(std::filesystem::file_size(folder + "VekAR2.TMP"), 2 * sizeof(TPathRecord));
  EXPECT_EQ(test_support::ReadFile(folder + "SPVERL.TMP"), test_support::ReadFile(folder + "VekAR2.TMP"));
}

// A contour longer than one batch of the walk: the move from the batch's
// last point to the next batch's first is cut like any other.
TEST_F(MaterialRemoval, AMoveAcrossTwoBatchesIsCut) {
  TToolRecord mill = Tool(0.5f, 0, 0, 0.5f, 0.8f);
  relief::TReliefGrid g = Grid(101, 0.1f);
  Records path(photo::kRemovalBatchRecords, TPathRecord{12, 1, 5, 0.8f});
  path[0].kind = 11;
  path.push_back({12, 9, 5, 0.8f});  // the first record of the second batch
  photo::TRemovalOptions options;
  options.toolUsable = true;
  ASSERT_TRUE(photo::SimulateToolPathFile(g, mill, WritePath("long.TMP", path), options));
  for (int col = 10; col <= 90; ++col) EXPECT_EQ(g.RawRow(50)[col], 800) << col;
}

TEST_F(MaterialRemoval, AnArcRecordCutsAsItsPointsDo) {
  TToolRecord ball = Tool(0, 0, 0.5f, 0.5f, 0.3f);
  photo::TRemovalOptions options;
  options.toolUsable = true;
  // A quarter circle of radius 3 about (2, 2) from (5, 2) to (2, 5), as the
  // path finish writes it (radius, start angle, sweep), and as its points.
  const float pi = 3.14159265f;
  const Records asArc = {{11, 5, 2, 0}, {12, 5, 2, 0.3f}, {13, 3, 0, pi / 2}, {12, 2, 5, 0.3f}};
  drawing::TCurvePoints points;
  uint16_t count = 0;
  drawing::FlattenArc(points, count, 5, 2, 0.3f, 3, 3, 0, pi / 2);
  Records asPoints = {{11, 5, 2, 0}, {12, 5, 2, 0.3f}};
  for (uint16_t i = 0; i + 1 < count; ++i) asPoints.push_back({12, points[i].x, points[i].y, 0.3f});
  asPoints.push_back({12, 2, 5, 0.3f});

  relief::TReliefGrid a = Grid(71, 0.1f), b = Grid(71, 0.1f);
  TToolRecord t1 = ball, t2 = ball;
  ASSERT_TRUE(photo::SimulateToolPathFile(a, t1, WritePath("arc.TMP", asArc), options));
  ASSERT_TRUE(photo::SimulateToolPathFile(b, t2, WritePath("pts.TMP", asPoints), options));
  EXPECT_EQ(a.raw, b.raw);
  const double s = std::sqrt(0.5);
  EXPECT_NEAR(Depth(a, int(std::lround((2 + 3 * s) * 10)), int(std::lround((2 + 3 * s) * 10))), 0.3, 0.02);

  // An arc record that does not end at the next point stays a point.
  relief::TReliefGrid c = Grid(71, 0.1f);
  TToolRecord t3 = ball;
  const Records stray = {{11, 5, 2, 0}, {12, 5, 2, 0.3f}, {13, 3, 0, pi}, {12, 2, 5, 0.3f}};
  ASSERT_TRUE(photo::SimulateToolPathFile(c, t3, WritePath("stray.TMP", stray), options));
  EXPECT_NE(c.raw, a.raw);
}

TEST_F(MaterialRemoval, PointsNotFiniteOrFarAwayCutNothing) {
  const photo::TCutterProfile profile = Profile(Tool(0.5f, 30, 0, 2, 1));
  relief::TReliefGrid g = Grid(41, 0.1f);
  photo::TDepthCutter cutter(g, profile);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  cutter.StampToolAt(nan, 2, 1);
  cutter.StampToolAt(2, 2, inf);
  cutter.StampToolAt(2, 100001, 1);
  cutter.SweepSegment({12, 2, 2, 1}, {12, 1e30f, 2, 1});
  cutter.SweepSegment({12, -inf, 2, 1}, {12, 2, 2, 1});
  cutter.SweepSegment({12, 2, nan, 1}, {12, 3, 3, 1});
  for (int16_t c : g.raw) ASSERT_EQ(c, -32767);
  // Far outside the grid (but within reach) nothing is cut either, and quickly.
  cutter.SweepSegment({12, -99999, -99999, 1}, {12, 99999, -99999, 1});
  for (int16_t c : g.raw) ASSERT_EQ(c, -32767);
}

// A cutter so small that the table's step has no finite inverse is no
// cutter (it once turned a distance of 0 into an index out of the table).
TEST_F(MaterialRemoval, ACutterOfNoMeasurableSizeCutsNothing) {
  TToolRecord speck = Tool(0, 30, 0, 1e-41f, 1);
  photo::TCutterProfile profile;
  photo::MakeCutterProfile(photo::BuildToolProfile(speck), profile);
  EXPECT_FALSE(profile.usable);
  relief::TReliefGrid g = Grid(11, 0.1f);
  photo::TDepthCutter cutter(g, profile);
  cutter.StampToolAt(0.5f, 0.5f, 1);
  cutter.SweepSegment({12, 0.5f, 0.5f, 1}, {12, 0.8f, 0.5f, 1});
  for (int16_t c : g.raw) ASSERT_EQ(c, -32767);
}

}  // namespace

// A cutter looks the reach up in the profile at every cut: a profile made
// anew in place between two cuts at one depth is cut with its own reach.
TEST(MaterialRemovalCutter, AProfileMadeAnewBetweenCutsAtOneDepthIsCutWithItsOwnReach) {
  photo::TCutterProfile profile = Profile(Tool(0.1f, 10.0f, 0.0f, 1.0f, 0.5f));
  relief::TReliefGrid g = Grid(60, 0.1f);
  photo::TDepthCutter cutter(g, profile);
  cutter.StampToolAt(1.5f, 3.0f, 0.5f);
  TToolRecord wideTool = Tool(0.1f, 60.0f, 0.0f, 1.0f, 0.5f);
  photo::MakeCutterProfile(photo::BuildToolProfile(wideTool), profile);
  cutter.StampToolAt(4.5f, 3.0f, 0.5f);
  relief::TReliefGrid fresh = Grid(60, 0.1f);
  photo::TDepthCutter freshCutter(fresh, profile);
  freshCutter.StampToolAt(4.5f, 3.0f, 0.5f);
  int narrow = 0, wide = 0;
  for (int row = 0; row < 60; ++row) {
    for (int column = 0; column < 30; ++column) narrow += g.RawRow(row)[column] > -32767;
    for (int column = 30; column < 60; ++column) {
      ASSERT_EQ(g.RawRow(row)[column], fresh.RawRow(row)[column]) << row << " " << column;
      wide += g.RawRow(row)[column] > -32767;
    }
  }
  EXPECT_GT(narrow, 0);
  EXPECT_GT(wide, narrow);  // the wide cone reaches farther at the same depth
}

// A stamp cuts the same cells four, eight or sixteen at a time (as far as the
// processor has them) as one by one, to the bit:
// cones, balls and flat ends, rows of one to many cells, cells already cut
// deeper or shallower, depths past the grid's largest height, and z steps
// that round to ties or give no finite number.
TEST(MaterialRemovalCutter, StampsInFoursEightsAndSixteensCutTheCellsOfSingleSteps) {
  struct Case {
    TToolRecord tool;
    float zScale;
  };
  const Case cases[] = {
      {Tool(0.01f, 45.0f, 0.0f, 1.5f, 1.0f), 0.001f},  {Tool(0.1f, 15.0f, 0.0f, 1.0f, 0.5f), 0.0005f},
      {Tool(0.0f, 0.0f, 0.4f, 0.4f, 0.3f), 0.001f},    {Tool(0.6f, 0.0f, 0.0f, 0.3f, 0.2f), 0.002f},
      {Tool(0.02f, 30.0f, 0.0f, 2.0f, 1.0f), 0.00001f}, {Tool(0.02f, 30.0f, 0.0f, 2.0f, 1.0f), std::nanf("")},
  };
  uint32_t seed = 12345;
  auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * float(next() % 100000) / 100000.0f; };
  const int widest = photo::WidestStampCells();
  for (const int width : {4, 8, 16}) {
    if (width > widest) continue;
    for (const Case& c : cases) {
      const photo::TCutterProfile profile = Profile(c.tool);
      relief::TReliefGrid wide = Grid(80, 0.05f);
      wide.header.ZScale = c.zScale;
      for (int16_t& cell : wide.raw) cell = int16_t(int32_t(next() % 65535) - 32767);
      relief::TReliefGrid single = wide;
      photo::TDepthCutter atOnce(wide, profile), oneByOne(single, profile);
      for (int n = 0; n < 300; ++n) {
        const float x = uniform(-0.5f, 4.5f), y = uniform(-0.5f, 4.5f), z = uniform(-0.2f, 2.5f);
        photo::StampCellsAtOnce = width;
        atOnce.StampToolAt(x, y, z);
        photo::StampCellsAtOnce = 1;
        oneByOne.StampToolAt(x, y, z);
      }
      photo::StampCellsAtOnce = widest;
      EXPECT_TRUE(wide.raw == single.raw) << width << ": " << c.tool.TipWidth << " " << c.tool.ConeAngle << " "
                                          << c.zScale;
    }
  }
}

// The walk shared out among threads by bands of rows gives the very grid of
// one walk, wherever the bands part: moves across the band borders, stamps reaching over them, arcs of
// short moves, depths changing along the moves. A cancel asked on the first
// walk's thread stops them all.
TEST(MaterialRemovalShared, ThreadsByRowBandsCutTheSameGridAsOneWalk) {
  Records path;
  for (int i = 0; i < 6000; ++i) {
    const float t = float(i) * 0.013f;
    const float x = 15.0f + 12.0f * std::cos(t * 1.7f) + 0.3f * float(i % 7);
    const float y = 15.0f + 12.0f * std::sin(t * 1.1f);
    path.push_back({uint8_t(i % 97 == 0 ? 11 : 12), x, y, 0.2f + 0.3f * std::sin(t * 5.0f)});
  }
  const photo::TCutterProfile profile = Profile(Tool(0.1f, 30.0f, 0.0f, 1.5f, 0.5f));
  const auto expectSharedAsOne = [&](const Records& records, std::initializer_list<unsigned> threadCounts,
                                     const char* name) {
    relief::TReliefGrid one = Grid(300, 0.1f);
    photo::TDepthCutter cutter(one, profile);
    ASSERT_TRUE(photo::SimulatePathRecords(cutter, records.data(), records.size(), {}));
    for (unsigned threads : threadCounts) {
      relief::TReliefGrid shared = Grid(300, 0.1f);
      ASSERT_TRUE(photo::SimulatePathRecordsShared(shared, profile, records.data(), records.size(), {}, threads));
      EXPECT_TRUE(shared.raw == one.raw) << threads << " threads, " << name;
    }
  };
  expectSharedAsOne(path, {2u, 3u, 8u}, "curve");
  // The bands part by work: a path crowded into a few rows of the grid,
  // with a single long move across it, cuts the grid of one walk too.
  Records crowded;
  for (int i = 0; i < 5000; ++i)
    crowded.push_back({uint8_t(i % 50 == 0 ? 11 : 12), 2.0f + float(i % 50) * 0.5f, 3.0f + float(i / 50) * 0.02f, 0.4f});
  crowded.push_back({12, 28.0f, 27.0f, 0.3f});
  expectSharedAsOne(crowded, {2u, 5u, 8u}, "crowded");
  // A hatch of rows from bottom to top, as a picture's: each band walks only
  // the blocks of records near its rows, and picks the walk up again after
  // the blocks it passed over (a move among them).
  Records hatch;
  for (int row = 0; row < 60; ++row) {
    const float y = 0.7f + 0.47f * float(row);
    hatch.push_back({11, row % 2 ? 28.0f : 2.0f, y, 0.0f});
    for (int k = 0; k <= 130; ++k) {
      const float x = row % 2 ? 28.0f - 0.2f * float(k) : 2.0f + 0.2f * float(k);
      hatch.push_back({12, x, y, 0.05f + 0.4f * std::fabs(std::sin(x * 0.7f + y))});
    }
  }
  // Then blocks of the walk (256 records) two by two along the bottom and
  // the top in turn: the first of each two reached by a long feed across
  // the grid from the block before, which bands between pass over.
  while (hatch.size() % 256 != 0) hatch.push_back(hatch.back());
  for (int block = 0; block < 12; ++block) {
    const float y = block / 2 % 2 ? 27.0f : 2.0f;
    for (int k = 0; k < 256; ++k) hatch.push_back({12, 2.0f + 0.1f * float(k % 250), y, 0.3f});
  }
  expectSharedAsOne(hatch, {2u, 5u, 8u}, "hatch");
  relief::TReliefGrid cancelled = Grid(300, 0.1f);
  int asked = 0;
  EXPECT_FALSE(photo::SimulatePathRecordsShared(cancelled, profile, path.data(), path.size(),
                                                [&] { return ++asked == 3; }, 4));
  EXPECT_EQ(asked, 3);
}

namespace {

// The walk as plainly as it reads: a feed after a move to another place
// stamps the move's point first, then every feed sweeps its band and stamps
// its end (or, within half a cell, stamps its start).
void PlainWalk(photo::TDepthCutter& cutter, const Records& records) {
  TPathRecord previous{};
  bool havePrevious = false;
  for (TPathRecord r : records) {
    if (r.kind == 10) r.kind = 12, r.z = 0.0f;
    if (r.kind == 11) r.z = 0.0f;
    if (r.kind == 12 && havePrevious) {
      if (previous.kind == 11 && !drawing::PointsCoincide(previous, r))
        cutter.StampToolAt(previous.x, previous.y, previous.z);
      cutter.SweepSegment(previous, r);
    }
    if (r.kind == 11 || r.kind == 12 || r.kind == 13 || r.kind == 27) previous = r, havePrevious = true;
  }
}

}  // namespace

// Random walks of short and long moves, rising and falling depths, lines,
// moves, points beyond reach and no numbers, one walk and shared among
// threads: the same grid as the plain walk, to the bit.
TEST(MaterialRemovalShared, RandomWalksCutTheGridOfThePlainWalk) {
  uint32_t seed = 777;
  auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * float(next() % 100000) / 100000.0f; };
  const photo::TCutterProfile profiles[] = {Profile(Tool(0.01f, 45.0f, 0.0f, 2.0f, 1.0f)),
                                            Profile(Tool(0.0f, 0.0f, 0.3f, 0.3f, 0.4f))};
  for (const photo::TCutterProfile& profile : profiles) {
    for (int walk = 0; walk < 4; ++walk) {
      Records path;
      float x = 5.0f, y = 5.0f;
      for (int i = 0; i < 6000; ++i) {
        const uint32_t pick = next() % 100;
        const float step = pick < 60 ? uniform(0.0f, 0.15f) : pick < 90 ? uniform(0.15f, 1.5f) : uniform(0.0f, 0.05f);
        const float angle = walk % 2 ? 0.0f : uniform(0.0f, 6.2832f);
        x = std::clamp(x + step * std::cos(angle) * (i / 400 % 2 ? -1.0f : 1.0f), 0.5f, 29.5f);
        y = std::clamp(y + step * std::sin(angle) + (i % 400 == 0 ? 0.5f : 0.0f), 0.5f, 29.5f);
        const float z = next() % 50 == 0 ? std::nanf("") : next() % 70 == 0 ? 2e5f : uniform(-0.1f, 1.2f);
        const uint8_t kind = pick == 0 ? 11 : pick == 1 ? 10 : 12;
        path.push_back({kind, x, y, z});
      }
      relief::TReliefGrid plain = Grid(140, 0.235f), one = plain;
      photo::TDepthCutter plainCutter(plain, profile), oneCutter(one, profile);
      PlainWalk(plainCutter, path);
      ASSERT_TRUE(photo::SimulatePathRecords(oneCutter, path.data(), path.size(), {}));
      EXPECT_TRUE(one.raw == plain.raw) << "one walk " << walk;
      relief::TReliefGrid shared = Grid(140, 0.235f);
      ASSERT_TRUE(photo::SimulatePathRecordsShared(shared, profile, path.data(), path.size(), {}, 5));
      EXPECT_TRUE(shared.raw == plain.raw) << "shared walk " << walk;
    }
  }
}
