// Projected engraving: the tool codes and the indexing of a job, the grid's
// layout, marking and collection, the resampled probe line, the profile's
// depth, the projection of one object, and the whole run against the
// simulated LANG MCG controller, including the failures that must leave
// the relief work file as it was.
#include "machine/surface_projection.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "core/param_store.hpp"
#include "core/path_files.hpp"
#include "core/record_channels.hpp"
#include "core/work_area.hpp"
#include "machine/machine_driver.hpp"
#include "machine/mcg_driver.hpp"
#include "machine_fixture.hpp"
#include "mcg_peer.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_grids.hpp"
#include "test_support.hpp"

namespace {

using core::TPathRecord;
using machine_test::McgPeer;
namespace m = machine;

using Records = std::vector<TPathRecord>;

// An object: kind 1, its tool record with the code, a depth, the points, kind 9.
Records Object(float code, const Records& points, float depth = 0.2f) {
  Records r{{1, 0, 0, 0}, {157, 0, 0, code}, {156, 0, depth, 0}};
  r.insert(r.end(), points.begin(), points.end());
  r.push_back({9, 0, 0, 0});
  return r;
}
Records operator+(Records a, const Records& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void WriteRecords(const std::string& name, const Records& records) {
  std::ofstream f(name, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TPathRecord)));
}
Records ReadRecordsOf(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  Records r;
  TPathRecord p;
  while (f.read(reinterpret_cast<char*>(&p), sizeof p)) r.push_back(p);
  return r;
}
std::string Bytes(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

relief::TReliefGrid Grid(float x0, float x1, float y0, float y1, float step) {
  core::TBox3D box;
  core::InitBoundingBox(box);
  box.min.x = x0, box.max.x = x1, box.min.y = y0, box.max.y = y1;
  relief::TReliefGrid g;
  EXPECT_TRUE(m::LayOutSurfaceGrid(box, step, g));
  return g;
}

class SurfaceProjection : public machine_test::MachineFixture {
 protected:
  core::TMachineRecord rec{};
  m::TProbeSettings settings{};

  void SetUp() override {
    MachineFixture::SetUp();
    m::ResetMachineDriverState();
    core::ReadParamBlock(core::kMachineBlock, &rec, int(sizeof rec));
    std::memcpy(rec.AxisLetters, "XYZA", 4);
    rec.MachineType = 3;  // no probing: the geometry alone
    rec.CurrentFixture = 1;
    rec.Fixtures[0].X = rec.Fixtures[0].Y = rec.Fixtures[0].Z = 0;
    rec.SpindleTool = 0;
    settings.resolutionX = settings.resolutionY = 2;
    settings.minTravel = 0, settings.maxTravel = 60;
    core::WorkAreaBox = {{1, -100, -100}, {5, 100, 100}};
  }
  void TearDown() override {
    m::ResetMcgDriverState();
    m::ResetMachineDriverState();
    m::MachineErrorCode = 0;
    MachineFixture::TearDown();
  }
  std::string Job(const Records& records) {
    const std::string job = folder + "VekAR1.TMP";
    WriteRecords(job, records);
    core::WriteParamBlock(m::kProbeBlock, &settings, int(sizeof settings));
    return job;
  }
  std::string WorkRelief() { return relief::ReliefFilePath(relief::ReliefWorkFileName()); }
};

TEST_F(SurfaceProjection, ToolCodesChooseTheProbeLine) {
  const m::TToolCode t = m::DecodeToolCode(1203);
  EXPECT_FALSE(t.probeLine);
  EXPECT_EQ(t.tool, 3);
  EXPECT_EQ(t.line, 12);
  EXPECT_EQ(m::DecodeToolCode(9012).line, 12);
  EXPECT_EQ(m::DecodeToolCode(9999).line, m::kDefaultProbeLine);
  EXPECT_TRUE(m::DecodeToolCode(9999).probeLine);
  EXPECT_FALSE(m::DecodeToolCode(NAN).probeLine);

  const Records engraving = Object(1203, {{11, 0, 0, 0}, {10, 10, 0, 0}});
  const Records line12 = Object(9012, {{11, 0, 0, 0}, {10, 10, 0, 0}});
  const Records line999 = Object(9999, {{11, 0, 0, 0}, {10, 20, 0, 0}});
  struct Case {
    const char* what;
    Records job;
    int line;  // the index of the chosen line, -1 grid
    int16_t number;
  };
  const std::vector<Case> cases = {
      {"own line", line999 + engraving + line12, 1, 12},
      {"default line", line999 + engraving, 0, m::kDefaultProbeLine},
      {"grid", engraving, -1, 0},
  };
  for (const Case& c : cases) {
    m::TProjectionIndex index;
    ASSERT_TRUE(m::IndexProjectionObjects(Job(c.job), folder + m::kProjectionIndexName, index)) << c.what;
    ASSERT_EQ(index.objects.size(), 1u) << c.what;
    const m::TEngravingObject o = index.objects[0];
    EXPECT_EQ(o.line, 12) << c.what;
    const int j = m::FindProbeLine(index, o.line);
    EXPECT_EQ(j, c.line) << c.what;
    if (j >= 0) {
      EXPECT_EQ(index.lines[size_t(j)].line, c.number) << c.what;
    }
    // The indexed copy holds the tool number in place of the code.
    const Records copy = ReadRecordsOf(folder + m::kProjectionIndexName);
    ASSERT_EQ(copy.size(), c.job.size()) << c.what;
    const float tool = copy[size_t(o.first) + 1].z;
    EXPECT_EQ(tool, 3) << c.what;
    EXPECT_EQ(copy[size_t(o.last)].kind, 9) << c.what;
  }
}

TEST_F(SurfaceProjection, GridLayoutAndMarking) {
  struct Layout {
    float x1, step;
    float originX;
    int columns;
  };
  // 0..10 at 1: e = 11 is whole, one step beyond; 0..10.5: e = 11.5, two steps beyond.
  for (const Layout& l : std::vector<Layout>{{10, 1, -1, 13}, {10.5f, 1, -1, 14}, {10, 3, -3, 7}}) {
    const relief::TReliefGrid g = Grid(0, l.x1, 0, 2, l.step);
    EXPECT_EQ(g.Columns(), l.columns) << l.x1 << " at " << l.step;
    const float ox = g.header.OriginX;
    EXPECT_FLOAT_EQ(ox, l.originX);
  }

  struct Mark {
    float x, y;
    std::vector<std::pair<int, int>> nodes;  // column, row
  };
  const std::vector<Mark> marks = {
      {2.03f, 1.5f, {{3, 2}, {3, 3}}},          // 0.03 mm beside column 3: that column only
      {2.97f, 1.0f, {{4, 2}}},                  // just short of column 4 and on row 2
      {2.5f, 1.5f, {{3, 2}, {4, 2}, {3, 3}, {4, 3}}},
      {-50, 99, {{0, 4}, {1, 4}, {0, 5}, {1, 5}}},  // held to the first columns and the last rows
  };
  for (const Mark& k : marks) {
    relief::TReliefGrid g = Grid(0, 10, 0, 3, 1);  // origin (-1, -1), 13 x 6
    m::MarkGridPoint(g, k.x, k.y);
    int marked = 0;
    for (const int16_t v : g.raw) marked += v == 1;
    EXPECT_EQ(marked, int(k.nodes.size())) << k.x << ", " << k.y;
    for (const auto& [c, r] : k.nodes) EXPECT_EQ(g.raw[size_t(r * g.Columns() + c)], 1) << c << ", " << r;
  }
}

TEST_F(SurfaceProjection, CollectingRefusesTooManyPoints) {
  // A serpentine order: row 0 forwards, row 1 backwards.
  relief::TReliefGrid g = Grid(0, 10, 0, 3, 1);
  for (const auto& [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {2, 0}, {0, 1}, {5, 1}})
    m::MarkGridPoint(g, x, y);
  auto list = std::make_unique<m::TProbePointList>();
  ASSERT_EQ(m::CollectGridPoints(g, *list), m::TCollectResult::Done);
  ASSERT_EQ(list->count, 4);
  std::vector<float> gotX, gotY;
  for (int i = 0; i < list->count; ++i) gotX.push_back(+list->x[i]), gotY.push_back(+list->y[i]);
  EXPECT_EQ(gotX, (std::vector<float>{0, 2, 5, 0}));
  EXPECT_EQ(gotY, (std::vector<float>{0, 0, 1, 1}));

  struct Case {
    float x1, y1;
    m::TCollectResult result;
    int io;
  };
  for (const Case& c : std::vector<Case>{{99, 99, m::TCollectResult::TooManyPoints, 1},   // 101 x 101 nodes
                                         {1001, 1, m::TCollectResult::RowTooLong, 0},     // 1003 in a row
                                         {998, 1, m::TCollectResult::Done, 0}}) {
    core::IoErrorCode = 0;
    relief::TReliefGrid all = Grid(0, c.x1, 0, c.y1, 1);
    std::fill(all.raw.begin(), all.raw.end(), int16_t(1));
    EXPECT_EQ(m::CollectGridPoints(all, *list), c.result) << c.x1;
    EXPECT_EQ(core::IoErrorCode, c.io) << c.x1;
  }
}

TEST_F(SurfaceProjection, ResamplingAProbeLine) {
  struct Case {
    const char* what;
    Records line;
    float resolution;
    m::TResampleResult result;
    int parts;
    float spacing;
    int points;
  };
  const std::vector<Case> cases = {
      {"10 at 3", {{11, 0, 0, 0}, {10, 6, 0, 0}, {10, 6, 4, 0}}, 3, m::TResampleResult::Done, 3, 3.3333f, 4},
      {"short", {{11, 0, 0, 0}, {10, 1, 0, 0}}, 3, m::TResampleResult::TooShort, 0, 0, 0},
      {"single", {{11, 0, 0, 0}}, 3, m::TResampleResult::TooShort, 0, 0, 0},
      {"long", {{11, 0, 0, 0}, {10, 20000, 0, 0}}, 1, m::TResampleResult::TooManyPoints, 0, 0, 0},
      {"broken", {{11, 0, 0, 0}, {10, 5, 0, 0}, {11, 6, 0, 0}, {10, 9, 0, 0}}, 1,
       m::TResampleResult::BrokenLine, 0, 0, 0},
      {"no resolution", {{11, 0, 0, 0}, {10, 5, 0, 0}}, 0, m::TResampleResult::BadResolution, 0, 0, 0},
  };
  auto list = std::make_unique<m::TProbePointList>();
  for (const Case& c : cases) {
    int32_t parts = -1;
    float spacing = -1;
    EXPECT_EQ(m::ResampleProbeLine(c.line.data(), c.line.size(), c.resolution, *list, parts, spacing), c.result)
        << c.what;
    EXPECT_EQ(parts, c.parts) << c.what;
    EXPECT_NEAR(spacing, c.spacing, 0.0001f) << c.what;
    EXPECT_EQ(list->count, c.points) << c.what;
  }
  // Along the corner of the first case.
  int32_t parts = 0;
  float spacing = 0;
  m::ResampleProbeLine(cases[0].line.data(), 3, 3, *list, parts, spacing);
  EXPECT_NEAR(list->x[1], 3.3333f, 0.001f);
  EXPECT_NEAR(list->x[3], 6, 0.001f);
  EXPECT_NEAR(list->y[3], 4, 0.001f);
}

TEST_F(SurfaceProjection, ProfileDepth) {
  m::TProfileSurface s;
  s.profile = {{12, 0, 0, 0}, {12, 5, -1, 0}, {12, 10, -2, 0}};
  s.usable = {{1, -50, -50}, {5, 50, 50}};
  s.refX = 1, s.refY = 1;
  struct Case {
    float x, y, depth;
  };
  for (const Case& c : std::vector<Case>{{1, 1, 0}, {1, 8.5f, 1.5f}, {6, 1, 1}, {1, 11, 2}, {1, 12, 0},
                                         {60, 1, 0}})
    EXPECT_NEAR(m::ProfileDepthAt(s, c.x, c.y), c.depth, 1e-4f) << c.x << ", " << c.y;

  // A point beyond the last profile point keeps its own Z.
  const Records object = {{156, 0, 0.3f, 0}, {11, 1, 14, 0}, {10, 1, 15, 0}};
  m::TProjectionWriter out;
  m::TProjectionMode mode{0.5f, false, 32, 500};
  ASSERT_TRUE(m::ProjectObjectRecords(object.data(), object.size(),
                                      [&s](float x, float y) { return m::ProfileDepthAt(s, x, y); }, mode, out));
  for (const TPathRecord& r : out.records)
    if (r.kind == 12) {
      EXPECT_FLOAT_EQ(+r.z, 0.3f);
    }

  // The profile of a probed list: heights below the highest point.
  auto list = std::make_unique<m::TProbePointList>();
  list->count = 2;
  list->x[0] = 1, list->y[0] = 1, list->z[0] = -0.5f;
  list->x[1] = 4, list->y[1] = 5, list->z[1] = 1.5f;
  float highest = 7;
  const Records profile = m::BuildRadialProfile(*list, 1, 1, highest);
  EXPECT_FLOAT_EQ(highest, -0.5f);
  ASSERT_GE(profile.size(), 2u);
  EXPECT_FLOAT_EQ(+profile.back().x, 5);
  EXPECT_FLOAT_EQ(+profile.back().y, -2);
}

TEST_F(SurfaceProjection, ProjectingAnObject) {
  struct Case {
    const char* what;
    m::TDepthAt depth;
    Records expected;
  };
  const std::vector<Case> cases = {
      // Equal Z along a straight segment: only its end.
      {"flat", [](float, float) { return 1.0f; },
       {{157, 0, 0, 3}, {156, 0, 0.2f, 0}, {11, 0, 0, 0}, {12, 0, 0, 1.2f}, {12, 4, 0, 1.2f}, {155, 33, 0, 0}}},
      // Rising in X: every division point (4 mm at 1 mm: five parts).
      {"slope", [](float x, float) { return x / 10; },
       {{157, 0, 0, 3}, {156, 0, 0.2f, 0}, {11, 0, 0, 0}, {12, 0, 0, 0.2f}, {12, 0.8f, 0, 0.28f},
        {12, 1.6f, 0, 0.36f}, {12, 2.4f, 0, 0.44f}, {12, 3.2f, 0, 0.52f}, {12, 4, 0, 0.6f}, {155, 33, 0, 0}}},
      // Flat, then rising: the last flat point is kept where the rise begins.
      {"step", [](float x, float) { return x > 2.5f ? 1.0f : 0.0f; },
       {{157, 0, 0, 3}, {156, 0, 0.2f, 0}, {11, 0, 0, 0}, {12, 0, 0, 0.2f}, {12, 2.4f, 0, 0.2f},
        {12, 3.2f, 0, 1.2f}, {12, 4, 0, 1.2f}, {155, 33, 0, 0}}},
  };
  const Records object = {{157, 0, 0, 3}, {156, 0, 0.2f, 0}, {11, 0, 0, 0}, {10, 4, 0, 0}, {155, 0, 0, 0}};
  for (const Case& c : cases) {
    m::TProjectionWriter out;
    ASSERT_TRUE(m::ProjectObjectRecords(object.data(), object.size(), c.depth, {1, true, 33, 5000}, out));
    ASSERT_EQ(out.records.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const TPathRecord got = out.records[i], want = c.expected[i];
      EXPECT_EQ(got.kind, want.kind) << c.what << " " << i;
      EXPECT_NEAR(got.x, want.x, 1e-5f) << c.what << " " << i;
      EXPECT_NEAR(got.y, want.y, 1e-5f) << c.what << " " << i;
      EXPECT_NEAR(got.z, want.z, 1e-5f) << c.what << " " << i;
    }
  }
}

// ---- On the simulated controller ----------------------------------------------------------

class ProjectionOnMcg : public SurfaceProjection {
 protected:
  McgPeer mcg{0.001f, 0.001f, 0.001f};
  void SetUp() override {
    SurfaceProjection::SetUp();
    mcg.ConnectAsPort1(folder, rec);
    mcg.AddLyingCylinder(0, 50, 5);
    Start("answer ok\nwait 100000000\n");  // "Bitte Taster einsetzen"
  }
  // A line across the cylinder at x = 0, from y = -20 to 20.
  Records Across() { return Object(3, {{11, 0, -20, 0}, {10, 0, 20, 0}}, 0.2f); }
};

TEST_F(ProjectionOnMcg, GridProjectionFollowsTheCylinder) {
  // Nodes 0.5 mm apart keep the bilinear error on the cylinder below a Z step.
  settings.resolutionX = 0.5f;
  settings.minTravel = 1, settings.maxTravel = 2;  // the start height moves along
  const std::string old(300, 'R');
  {
    std::ofstream f(WorkRelief(), std::ios::binary);
    f << old;
  }
  std::string job = Job(Across());
  float highest = 1;
  m::ProjectEngravingOntoSurface(job, rec, highest);
  EXPECT_EQ(m::MachineErrorCode, 0);
  EXPECT_EQ(job, folder + m::kProjectionTarget);
  EXPECT_EQ(highest, 0);
  const Records out = ReadRecordsOf(job);
  int drawn = 0;
  for (const TPathRecord& r : out) {
    if (r.kind != 12) continue;
    ++drawn;
    const float x = r.x, y = r.y, z = r.z;
    EXPECT_NEAR(z, mcg.SurfaceAt(x, y) + 0.2f, 0.004f) << x << ", " << y;
  }
  EXPECT_GT(drawn, 60);  // the plunge and up to 81 division points
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back().kind, 9);
  // The probed grid is the relief work file now: 3 columns, y -20.5..21.
  relief::TReliefGrid grid;
  relief::LoadInt16ReliefGrid(WorkRelief(), grid);
  EXPECT_EQ(grid.Columns(), 3);
  EXPECT_EQ(grid.Rows(), 83);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(grid.header.Name) + 1, 7), "TastRel");
  // The relief before is the undo point and the backup.
  EXPECT_EQ(Bytes(folder + "RelSichU0.TMP"), old);
  EXPECT_EQ(Bytes(folder + "RELAR0.BAK"), old);
}

TEST_F(ProjectionOnMcg, FailuresLeaveTheReliefAlone) {
  const std::string relief = WorkRelief();
  {
    std::ofstream f(relief, std::ios::binary);
    f << std::string(300, 'R');
  }
  const std::string before = Bytes(relief);
  struct Case {
    const char* what;
    int hangAt;       // the nth measuring run hangs up; 0: none
    bool probing;     // a LANG MCG
    bool esc;         // Esc during marking
    float step;
    Records job;
    int io;
  };
  Records many;  // 30 points on a line: the Esc check comes at the 20th record
  for (int i = 0; i <= 30; ++i) many.push_back({uint8_t(i == 0 ? 11 : 10), 0, float(i - 15), 0});
  Records wide;  // zigzags over 150 x 100 mm at 1 mm: more than 10000 nodes marked
  for (int i = 0; i <= 100; ++i) wide.push_back({uint8_t(i == 0 ? 11 : 10), float(i % 2) * 150, float(i), 0});
  const std::vector<Case> cases = {
      {"hang-up", 5, true, false, 2, Across(), 0},
      {"Esc while marking", 0, false, true, 2, Object(3, many), 1},
      {"too many points", 0, true, false, 1, Object(3, wide), 1},
  };
  for (const Case& c : cases) {
    McgPeer peer{0.001f, 0.001f, 0.001f};
    peer.AddLyingCylinder(0, 50, 5);
    peer.ConnectAsPort1(folder, rec);
    if (!c.probing) rec.MachineType = 3;
    if (c.hangAt > 0) peer.HangUpAt('7', c.hangAt);
    // The warning to insert the probe, then the report of a machine error.
    Start(c.esc ? "answer yes\nwait 100000000\n" : "answer ok\nanswer ok\nwait 100000000\n");
    if (c.esc) core::PushKeyCode(27);
    settings.resolutionX = c.step;
    std::string job = Job(c.job);
    core::IoErrorCode = 0;
    float highest = 0;
    m::ProjectEngravingOntoSurface(job, rec, highest);
    EXPECT_NE(m::MachineErrorCode, 0) << c.what;
    if (c.io != 0) {
      EXPECT_EQ(core::IoErrorCode, c.io) << c.what;
    }
    EXPECT_EQ(Bytes(relief), before) << c.what;
    EXPECT_FALSE(std::filesystem::exists(folder + "RELAR0.BAK")) << c.what;
    // Nothing drawn was projected.
    for (const TPathRecord& r : ReadRecordsOf(folder + m::kProjectionTarget))
      EXPECT_TRUE(r.kind != 11 && r.kind != 12) << c.what;
    peer.Sync();
    int runs = 0;
    for (const McgPeer::Frame& f : peer.Frames()) runs += f.cmd == '7';
    EXPECT_EQ(runs, c.hangAt) << c.what;
    m::MachineErrorCode = 0;
    m::ResetMcgDriverState();
  }
  mcg.pty.Attach();
}

}  // namespace

namespace {

TEST_F(ProjectionOnMcg, ProfileProjectionFollowsTheDome) {
  McgPeer dome{0.001f, 0.001f, 0.001f};
  dome.AddDome(0, 0, 50, 5);
  dome.ConnectAsPort1(folder, rec);
  settings.resolutionX = 1;
  settings.projectionOffsetA = settings.projectionOffsetB = 0;  // the dome's centre
  struct Case {
    const char* what;
    Records line;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"outwards", {{11, 0, 0, 0}, {10, 30, 0, 0}}, false},
      {"inwards", {{11, 30, 0, 0}, {10, 0, 0, 0}}, true},  // "Richtungsfehler in Polylinie!"
  };
  for (const Case& c : cases) {
    Start(c.refused ? "answer ok\nanswer ok\nwait 100000000\n" : "answer ok\nwait 100000000\n");
    boxes.clear();
    std::string job = Job(Object(9999, c.line) + Object(3, {{11, 20, -5, 0}, {10, 20, 5, 0}}, 0.2f));
    float highest = 1;
    rec.LastX = rec.LastY = -1;
    m::ProjectEngravingOntoSurface(job, rec, highest);
    EXPECT_FALSE(std::filesystem::exists(WorkRelief())) << c.what;  // no grid in profile mode
    const Records out = ReadRecordsOf(job);
    if (c.refused) {
      EXPECT_NE(m::MachineErrorCode, 0) << c.what;
      ASSERT_EQ(boxes.size(), 2u) << c.what;
      EXPECT_EQ(boxes[1], "Richtungsfehler in Polylinie!") << c.what;
      for (const TPathRecord& r : out) EXPECT_NE(r.kind, 12) << c.what;
      m::MachineErrorCode = 0;
      continue;
    }
    EXPECT_EQ(m::MachineErrorCode, 0) << c.what;
    EXPECT_EQ(highest, 0) << c.what;
    const float lastX = rec.LastX;
    EXPECT_EQ(lastX, 30) << c.what;  // the probe line's last point
    int drawn = 0;
    for (const TPathRecord& r : out) {
      if (r.kind != 12) continue;
      ++drawn;
      const float x = r.x, y = r.y, z = r.z;
      EXPECT_NEAR(z, dome.SurfaceAt(x, y) + 0.2f, 0.004f) << x << ", " << y;
    }
    EXPECT_GT(drawn, 10) << c.what;
  }
  mcg.pty.Attach();
}

}  // namespace
