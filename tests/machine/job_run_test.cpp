// The job run against a recording driver that, like the serial drivers,
// skips every command while an error is pending: the moves of the pass
// states, depth passes, arrays, sister tools, the preview, and how a stop
// or a read error still parks the machine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/main_window.hpp"
#include "core/param_store.hpp"
#include "machine/job_run.hpp"
#include "machine/machine_driver.hpp"
#include "machine_fixture.hpp"

namespace {

namespace m = machine;
using core::TPathRecord;

std::vector<std::string> calls;
int failAtMove = -1;  // the n-th move gives a serial error
int moves = 0;
float probeZ = -1;

std::string F(float v) {
  std::ostringstream s;
  s << std::round(v * 1000.0f) / 1000.0f;
  return s.str();
}
// Every routine first asks the gate: nothing goes out while an error waits.
bool Gate() { return m::MachineErrorCode == 0; }
void Log(const std::string& c) {
  if (Gate()) calls.push_back(c);
}

m::TMachineDriver Recording() {
  m::TMachineDriver d;
  d.open = [](m::TRec, const core::TToolRecord&, bool, bool) { calls.push_back("open"); };
  d.moveTo = [](m::TRec, bool rapid, float x, float y, float z) {
    if (!Gate()) return;
    if (++moves == failAtMove) {
      m::MachineErrorCode = m::kErrSerial;
      return;
    }
    calls.push_back(std::string(rapid ? "G0 " : "G1 ") + F(x) + " " + F(y) + " " + F(z));
  };
  d.toolChange = [](int16_t t, m::TRec) { Log("tool " + std::to_string(t)); };
  d.spindleOff = [](m::TRec) { Log("spindle off"); };
  d.setOutput = [](m::TRec, float o, float a) { Log("output " + F(o) + " " + F(a)); };
  d.close = [](m::TRec, uint8_t) { calls.push_back("close"); };
  d.clampReleaseOn = [](m::TRec) { Log("clamp on"); };
  d.clampReleaseOff = [](m::TRec) { Log("clamp off"); };
  d.probeZDown = [](m::TRec) { return probeZ; };
  d.flush = [](m::TRec) { calls.push_back("flush"); };
  return d;
}

class JobRun : public machine_test::MachineFixture {
 protected:
  core::TMachineRecord rec{};
  m::TMachineJob job;

  void SetUp() override {
    MachineFixture::SetUp();
    m::ResetMachineDriverState();
    m::InstallMachineDriver(m::kLangMcg, Recording());
    for (uint8_t type : {m::kKuhlmann, m::kGravograph}) m::InstallMachineDriver(type, Recording());
    calls.clear(), failAtMove = -1, moves = 0, probeZ = -1;
    core::ReadParamBlock(core::kMachineBlock, &rec, int(sizeof rec));
    rec.MachineType = m::kLangMcg;
    rec.ToolChanger = 0;
    rec.CheckTravel = 'N';
    rec.ParkAfterJob = 'N';
    rec.ArrayRun = 'N';
    rec.Repetitions = 0;
    rec.ZeroOnSurface = 'J', rec.SurfaceClearance = 2.0f;
    rec.SwitchSpindle = 'J';
    std::memcpy(rec.AxisLetters, "XYZA", 4);
    rec.CurrentFixture = 1;
    rec.Fixtures[0].X = rec.Fixtures[0].Y = rec.Fixtures[0].Z = 0;
    rec.Fixtures[0].CentreX = rec.Fixtures[0].CentreY = 'N';
    rec.LastX = rec.LastY = 0;
    rec.ParkX = 300, rec.ParkY = 200;
    rec.SpindleTool = 1;
    for (int i = 0; i < core::kToolPlaceCount; ++i) rec.ToolPlaces[i].ToolLengthOffset = 0;
    rec.SisterToolStep = 0;
    rec.ToolLengthMethod = 3;
    rec.AutoToolChanger = 'N';
    rec.XOffsetPerTool = 0;
  }
  void TearDown() override {
    m::ChooseRestartPointHook = nullptr;
    m::ResetMachineDriverState();
    MachineFixture::TearDown();
  }

  // A job of one tool over the records behind a 12-record head.
  void Job(const std::vector<TPathRecord>& body, float deepest, std::vector<float> passes = {0, 0, 0, 0, 0},
           std::string tail = {}) {
    core::TToolRecord t;
    core::InitToolRecord(t, 7);
    t.ToolNumber = 1, t.EngravingDepth = 0.2f, t.RetractHeight = 0.5f;
    t.FeedXY = 1.2f, t.FeedZ = 0.6f, t.SpindleSpeed = 20000, t.ToolLife = 0, t.Value108 = 100;
    for (int k = 0; k < 5; ++k) t.StepDepths[k] = passes[size_t(k)];
    // The head of one object: its box, two attributes and the tool.
    std::vector<TPathRecord> all = {{1, 0, 0, 0}, {5, 20, 20, 0}, {6, 0, 0, 0}, {7, 0, 0, 0}};
    for (const TPathRecord& r : core::ToolToPathRecords(t)) all.push_back(r);
    all.insert(all.end(), body.begin(), body.end());
    std::string bytes(all.size() * sizeof(TPathRecord), '\0');
    std::memcpy(bytes.data(), all.data(), bytes.size());
    std::ofstream(folder + "job.tmp", std::ios::binary) << bytes << tail;
    job = {};
    job.tools.assign(m::kJobToolLimit, t);
    job.toolStats.assign(m::kJobToolLimit, m::TToolStatistics{12, 1, deepest});
    job.toolCount = 1;
    job.status = m::kJobLoaded;
    job.pathFile = folder + "job.tmp";
    job.extents.min = {1, 0, 0, 0};
    job.extents.max = {5, 100, 50, deepest};
  }

  std::vector<std::string> Feeds() const {
    std::vector<std::string> f;
    for (const std::string& c : calls)
      if (c.rfind("G1", 0) == 0) f.push_back(c);
    return f;
  }
};

// Depth passes 0.5, 1.0, ... with deepest Z 1.5: three passes at 1/3, 2/3
// and 1 of each point's depth; the levels -clearance, 0, depth x factor.
TEST_F(JobRun, DepthPassesScaleThePointDepths) {
  Job({{11, 10, 10, 0}, {12, 20, 10, 1.5f}}, 1.5f, {0.5f, 1.0f, 1.0f, 1.0f, 1.0f});
  m::RunMachineJob(rec, job, m::kRunJob);
  EXPECT_EQ(Feeds(), (std::vector<std::string>{"G1 20 10 0.5", "G1 20 10 1", "G1 20 10 1.5"}));
  EXPECT_EQ(m::MachineErrorCode, 0);
}

// The pass states that matter, as the moves they send.
TEST_F(JobRun, PassStatesGiveTheTabledMoves) {
  struct Case {
    const char* name;
    std::vector<TPathRecord> body;
    std::vector<std::string> moves;  // from the first record of the body
  };
  const Case cases[] = {
      {"12 after a contour start: rapids over the start, then feeds down",
       {{11, 10, 10, 0}, {12, 20, 10, 1}},
       {"G0 10 10 0", "G0 10 10 -2", "G0 10 10 -2", "G0 10 10 0", "G1 20 10 1"}},
      {"10 after a contour start: down at the start, along at Z3",
       {{11, 10, 10, 0}, {10, 20, 10, 0}},
       {"G0 10 10 0", "G0 10 10 -2", "G0 10 10 0", "G1 10 10 0.2", "G1 20 10 0.2"}},
      {"10 at a tool start: over the point at Z 0, Z1, Z2, feed down",
       {{10, 20, 10, 0}},
       {"G0 20 10 0", "G0 20 10 -2", "G0 20 10 0", "G1 20 10 0.2"}},
      {"11 while cutting: up, over, stays raised", {{11, 0, 0, 0}, {10, 5, 0, 0}, {11, 7, 7, 0}},
       {"G0 0 0 0", "G0 0 0 -2", "G0 0 0 0", "G1 0 0 0.2", "G1 5 0 0.2", "G0 5 0 -2", "G0 7 7 -2"}},
      {"133 sends the output in every state", {{133, 3, 1, 0}}, {"output 3 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    Job(c.body, 1.0f);
    m::RunMachineJob(rec, job, m::kRunJob);
    ASSERT_GE(calls.size(), 2u);
    // open, the move of the start, then the body's moves
    std::vector<std::string> body(calls.begin() + 2, calls.begin() + 2 + std::min(calls.size() - 2, c.moves.size()));
    EXPECT_EQ(body, c.moves);
  }
}

// With clipping the two rapids go to where the line from the previous point
// reaches the pass depth.
TEST_F(JobRun, ClippedPointRapidsToTheCrossing) {
  struct Case { float px, py, rx, ry, z, d, cx, cy; };
  const Case cases[] = {{0, 0, 10, 0, 2, 1, 5, 0}, {0, 0, 10, 20, 4, 1, 2.5f, 5}, {3, 4, 7, 8, 0, 1, 7, 8}};
  for (const Case& c : cases) {
    float x = -1, y = -1;
    m::SegmentPlaneCrossing(c.px, c.py, c.rx, c.ry, c.z, c.d, x, y);
    EXPECT_FLOAT_EQ(x, c.cx);
    EXPECT_FLOAT_EQ(y, c.cy);
  }
  Job({{11, 0, 0, 0}, {12, 10, 0, 2}}, 2.0f, {1, 2, 2, 2, 2});
  job.tools[0].StepFlags = 1;  // pass 1 clips
  m::RunMachineJob(rec, job, m::kRunJob);
  const std::vector<std::string> want = {"G0 5 0 -2", "G0 5 0 0", "G1 10 0 1"};
  EXPECT_NE(std::search(calls.begin(), calls.end(), want.begin(), want.end()), calls.end());
}

TEST_F(JobRun, ArrayCellsAreOffsetAndOnlyTheLastParks) {
  Job({{11, 0, 0, 0}}, 1.0f);
  rec.ArrayRun = 'J', rec.ArrayColumns = 3, rec.ArrayRows = 2, rec.ArrayPitchX = 50, rec.ArrayPitchY = 40;
  rec.ArrayMarkingMode = 0;
  rec.ParkAfterJob = 'J';
  job = {};
  job.pathFile = folder + "job.tmp";  // the array run loads the job itself
  m::RunMachineJob(rec, job, m::kRunJob);
  std::vector<std::string> cells, parks;
  for (const std::string& c : calls) {
    if (c.size() > 3 && c.substr(c.size() - 3) == " -2" && c.rfind("G0", 0) == 0) cells.push_back(c);
    if (c == "G0 300 200 0") parks.push_back(c);
  }
  // Each cell: over its contour start, and up there again at its end.
  EXPECT_EQ(cells, (std::vector<std::string>{"G0 0 0 -2", "G0 0 0 -2", "G0 50 0 -2", "G0 50 0 -2", "G0 100 0 -2",
                                             "G0 100 0 -2", "G0 0 40 -2", "G0 0 40 -2", "G0 50 40 -2", "G0 50 40 -2",
                                             "G0 100 40 -2", "G0 100 40 -2"}));
  EXPECT_EQ(parks.size(), 1u);
}

TEST_F(JobRun, AxisLettersSwapAndNegate) {
  const TPathRecord p{10, 1, 2, 3};
  EXPECT_EQ(m::MachineAxisValue(p, 'y'), -2);
  EXPECT_EQ(m::MachineAxisValue(p, 'x'), -1);
  EXPECT_EQ(m::MachineAxisValue(p, 'Z'), 3);
  EXPECT_EQ(m::MachineAxisValue(p, 'A'), 0);
  Job({{11, 10, 20, 0}}, 1.0f);
  std::memcpy(rec.AxisLetters, "yxZA", 4);
  m::RunMachineJob(rec, job, m::kRunJob);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "G0 -20 -10 -2"), calls.end());
}

TEST_F(JobRun, TravelCheckKeepsTheLastFailingAxis) {
  struct Case { float minX, minY, maxX, maxY, maxZ; uint8_t detail; };
  const Case cases[] = {
      {-1, 0, 5, 5, 1, 1}, {0, -1, 5, 5, 1, 2}, {0, 0, 700, 5, 1, 4},
      {0, 0, 5, 500, 1, 5}, {0, 0, 5, 5, 200, 6}, {-1, -1, 700, 500, 1, 5},
  };
  rec.CheckTravel = 'J', rec.TravelX = 600, rec.TravelY = 400, rec.TravelZ = 100;
  Start("answer ok\nanswer ok\nanswer ok\nanswer ok\nanswer ok\nanswer ok\nwait 100000000\n");
  for (const Case& c : cases) {
    Job({{11, 1, 1, 0}}, 1.0f);
    job.extents.min = {1, c.minX, c.minY, 0};
    job.extents.max = {5, c.maxX, c.maxY, c.maxZ};
    boxes.clear();
    m::RunMachineJob(rec, job, m::kRunJob);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Text 836\r\n" + m::TravelErrorLine(c.detail)) << int(c.detail);
  }
}

// With a tool-length system a tool whose stored length does not lie above
// the fixture's Z refuses the run; one that does, but would still cut above
// Z 0 (a point of depth -2), stops at that move without sending it.
TEST_F(JobRun, BelowZeroWithToolChangerIsRefused) {
  struct Case { float fixtureZ, offset; const char* box; size_t moves; };
  const Case cases[] = {{0, 5, "Text 839", 0}, {6, 5, "Text 1102", 4}};
  rec.ToolChanger = 1;
  for (const Case& c : cases) {
    Start("answer ok\nwait 100000000\n");
    calls.clear(), boxes.clear();
    Job({{12, 1, 1, -2}}, 1.0f);
    rec.Fixtures[0].Z = c.fixtureZ;
    rec.ToolPlaces[0].ToolLengthOffset = c.offset;
    m::RunMachineJob(rec, job, m::kRunJob);
    size_t sent = 0;
    for (const std::string& call : calls) {
      sent += call.rfind("G", 0) == 0;
      EXPECT_NE(call.substr(call.size() - 2), "-1") << call;  // travel level or cut: -2 + 6 - 5
    }
    EXPECT_EQ(sent, c.moves);  // the start, over the point, its travel level (the top) and Z 0
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], c.box);
  }
}

// Two tools of two objects, the first cut in two passes (0.1 and 0.2) at
// its feed of 1.2 m/min (20 mm/s), the second at 3 m/min (50 mm/s). The
// walk reads the second object's head before its kind 157 sends the first
// tool into its second pass: that pass keeps the first tool's feed, also
// when a restart begins in it.
TEST_F(JobRun, EveryDepthPassRunsAtItsOwnToolsFeed) {
  static float xy = 0;
  static std::vector<std::string> fed;
  m::TMachineDriver d = Recording();
  d.xySpeed = [](m::TRec, float v) { xy = v; };
  d.moveTo = [](m::TRec, bool rapid, float x, float y, float z) {
    if (!rapid && Gate() && x == 20) fed.push_back("y" + F(y) + " z" + F(z) + " @" + F(xy));  // the cuts
  };
  m::InstallMachineDriver(m::kLangMcg, d);
  std::vector<TPathRecord> all;
  for (const int16_t n : {1, 2}) {
    core::TToolRecord t;
    core::InitToolRecord(t, 7);
    t.ToolNumber = 1, t.EngravingDepth = 0.2f, t.RetractHeight = 0.5f, t.FeedZ = 0.6f, t.Value108 = 100;
    t.FeedXY = n == 1 ? 1.2f : 3.0f;
    for (const TPathRecord& r : std::vector<TPathRecord>{{1, 0, 0, 0}, {5, 40, 40, 0}, {6, 0, 0, 0}, {7, 0, 0, 0}})
      all.push_back(r);
    for (const TPathRecord& r : core::ToolToPathRecords(t)) all.push_back(r);
    all.push_back({11, 10, n == 1 ? 10.0f : 30.0f, 0});
    all.push_back({10, 20, n == 1 ? 10.0f : 30.0f, 0});
  }
  std::string bytes(all.size() * sizeof(TPathRecord), '\0');
  std::memcpy(bytes.data(), all.data(), bytes.size());
  std::ofstream(folder + "two.tmp", std::ios::binary) << bytes;
  job = {};
  job.pathFile = folder + "two.tmp";
  m::LoadMachineJob(job, false, 0);
  ASSERT_EQ(job.toolCount, 2);
  const float passes[5] = {0.1f, 0.2f, 0.2f, 0.2f, 0.2f};
  std::copy(std::begin(passes), std::end(passes), job.tools[0].StepDepths);
  rec.ZeroOnSurface = 'N';
  struct Case {
    const char* name;
    uint8_t mode;
    std::vector<std::string> fed;
  } cases[] = {
      {"whole run", m::kRunJob, {"y10 z0.6 @20", "y10 z0.7 @20", "y30 z0.7 @50"}},
      {"restart in the second pass", m::kRunRestart, {"y10 z0.7 @20", "y30 z0.7 @50"}},
  };
  m::ChooseRestartPointHook = [](core::TMachineRecord&, m::TMachineJob& j) {
    j.startTool = 1, j.startPass = 2, j.startRecord = 12;
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fed.clear(), xy = 0;
    m::RunMachineJob(rec, job, c.mode);
    EXPECT_EQ(fed, c.fed);
  }
}

// The factory set-up (fixture Z 1.5, tool length 1.0, clearance 1.0 above
// the surface) runs a job of the factory tool, with and without a
// tool-length system: its travel level, Z -0.5 by the numbers, is the top
// of the travel, and every cut goes down from there.
TEST_F(JobRun, TheFactorySetUpRunsAJob) {
  for (const uint8_t changer : {0, 1}) {
    SCOPED_TRACE(int(changer));
    calls.clear(), boxes.clear();
    rec = core::DefaultMachineRecord();
    rec.ToolChanger = changer;
    Job({{11, 10, 10, 0}, {10, 20, 10, 0}, {10, 20, 20, 0}}, 0.2f);
    job.tools[0] = core::TToolRecord{};
    core::InitToolRecord(job.tools[0], 7);
    job.tools[0].ToolNumber = 1, job.tools[0].EngravingDepth = 0.2f, job.tools[0].Value108 = 100;
    m::RunMachineJob(rec, job, m::kRunJob);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Feeds(), (std::vector<std::string>{"G1 10 10 0.7", "G1 20 10 0.7", "G1 20 20 0.7"}));
    for (const std::string& c : calls) EXPECT_EQ(c.find(" -"), std::string::npos) << c;
  }
}

// The checks before a run: the reference length against the reference
// tool's stored length, a job without tools, the travel in Z, the per-tool
// X offset with many tools.
TEST_F(JobRun, PreRunChecksRefuse) {
  struct Case { const char* name; uint8_t method; float reference; int16_t tools; float travelZ; float xOffset;
                std::string box; };
  const std::string firstLine = core::LanguageText(5580, 16);
  const Case cases[] = {
      {"reference length", 1, 3, 1, 100, 0,
       firstLine + "\r\nText 1240\r\nText 1241\r\nText 1593\r\nText 1594\r\nText 1595\r\nText 1596"},
      {"no tool", 3, 100, 0, 100, 0, "Text 1243"},
      {"travel Z", 3, 100, 1, 0.5f, 0, "Text 836\r\nZMax > Text 877!"},
      {"X offset and many tools", 3, 100, 3, 100, 25, firstLine + "\r\nText 2325"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start("answer ok\nwait 100000000\n");
    calls.clear(), boxes.clear();
    Job({{11, 1, 1, 0}}, 1.0f);
    job.toolCount = c.tools;
    for (int16_t i = 0; i < 3; ++i) job.tools[size_t(i)].ToolNumber = int16_t(i + 1);
    rec.ToolLengthMethod = c.method, rec.ReferenceLength = c.reference, rec.CurrentToolNumber = 1;
    rec.ToolPlaces[0].ToolLengthOffset = 3;
    rec.TravelZ = c.travelZ, rec.XOffsetPerTool = c.xOffset;
    m::RunMachineJob(rec, job, m::kRunJob);
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], c.box);
  }
}

TEST_F(JobRun, ToolLifeChangesToTheSisterTool) {
  for (const float life : {100.0f, 1.0f}) {
    calls.clear();
    Job({{11, 0, 0, 0}, {10, 60, 0, 0}, {10, 120, 0, 0}, {10, 130, 0, 0}}, 1.0f);
    job.tools[0].ToolLife = life;
    rec.SisterToolStep = 1;
    rec.SpindleTool = 1;
    rec.MachineType = m::kGravograph;  // changes tools itself
    m::RunMachineJob(rec, job, m::kRunJob);
    const bool changed = std::find(calls.begin(), calls.end(), "tool 2") != calls.end();
    EXPECT_EQ(changed, life > 1.0f) << life;
  }
}

// The preview sends nothing and leaves the record and block 22 as they were.
TEST_F(JobRun, PreviewSendsNothingAndChangesNothing) {
  Job({{11, 0, 0, 0}, {10, 60, 0, 0}, {12, 5, 5, 1}}, 1.0f);
  rec.ShowRunIn3D = 'N';
  core::WriteParamBlock(core::kMachineBlock, &rec, int(sizeof rec));
  const core::TMachineRecord before = rec;
  m::RunMachineJob(rec, job, m::kRunPreview);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0);
  core::TMachineRecord stored;
  core::ReadParamBlock(core::kMachineBlock, &stored, int(sizeof stored));
  EXPECT_EQ(std::memcmp(&stored, &before, sizeof stored), 0);
}

// A user stop parks the machine and switches the spindle off through the
// gate before the error is set; the record keeps where the machine was
// sent. A file cut short inside a record is refused before the machine is
// opened. After a serial error nothing more goes out.
TEST_F(JobRun, StopAndReadErrorStillPark) {
  // Spindle off, up to Z 0 where the machine is, to the park position.
  const std::vector<std::string> parkTail = {"spindle off", "G0 0 0 0", "G0 300 200 0", "close"};
  {
    SCOPED_TRACE("read error");
    Start("answer ok\nwait 100000000\n");
    Job({{11, 10, 10, 0}, {10, 20, 10, 0}}, 1.0f, {0, 0, 0, 0, 0}, "\x0a\x01\x02");
    m::RunMachineJob(rec, job, m::kRunJob);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(+rec.LastX, 0.0f);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Text 28");
  }
  {
    SCOPED_TRACE("user stop");
    calls.clear(), boxes.clear();
    Start("key Esc\nanswer yes\nwait 100000000\n");
    std::vector<TPathRecord> body = {{11, 0, 0, 0}};
    for (int i = 1; i <= 40; ++i) body.push_back({10, float(i), 0, 0});
    Job(body, 1.0f);
    m::RunMachineJob(rec, job, m::kRunJob);
    ASSERT_GE(calls.size(), parkTail.size());
    EXPECT_EQ(std::vector<std::string>(calls.end() - 4, calls.end()), parkTail);
    EXPECT_EQ(+rec.LastX, 300.0f);
    EXPECT_TRUE(boxes.empty() || boxes.size() == 1u);  // the stop question only
  }
  {
    SCOPED_TRACE("serial error");
    calls.clear(), boxes.clear(), moves = 0, failAtMove = 4;
    rec.LastX = rec.LastY = 0;
    Start("answer ok\nwait 100000000\n");
    Job({{11, 10, 10, 0}, {10, 20, 10, 0}, {10, 30, 10, 0}}, 1.0f);
    m::RunMachineJob(rec, job, m::kRunJob);
    EXPECT_EQ(calls, (std::vector<std::string>{"open", "G0 0 0 0", "G0 10 10 0", "G0 10 10 -2", "close"}));
  }
}

// The window's close button during a job, answered no: the question comes
// once, the job runs to its end and the request is gone.
TEST_F(JobRun, NoToTheCloseButtonLetsTheJobFinish) {
  std::vector<TPathRecord> body = {{11, 0, 0, 0}};
  for (int i = 1; i <= 40; ++i) body.push_back({10, float(i), 0, 0});
  Job(body, 1.0f);
  Start("close\nanswer no\nanswer no\nanswer no\nwait 100000000\n");
  m::RunMachineJob(rec, job, m::kRunJob);
  EXPECT_EQ(boxes, std::vector<std::string>{"Text 29"});
  EXPECT_EQ(Feeds().back(), "G1 40 0 0.2");
  EXPECT_FALSE(core::CloseRequested);
}

// Tool places t: place (10t, 100, 30), approach (10t, 80); travel height 5.
TEST_F(JobRun, AutomaticChangerPutsAndPicks) {
  Job({{11, 1, 1, 0}}, 1.0f);
  job.tools[0].ToolNumber = 7;
  rec.AutoToolChanger = 'J';
  rec.SpindleTool = 3;
  rec.ToolChangeTravelHeight = 5;
  for (int t = 1; t <= 9; ++t) {
    core::TToolPlace p{float(10 * t), 100, 30, float(10 * t), 80, 1};
    rec.ToolPlaces[t - 1] = p;
  }
  m::RunMachineJob(rec, job, m::kRunJob);
  const std::vector<std::string> want = {
      "G0 0 0 0",    "G0 30 80 0",  "G0 30 80 5",  "G0 30 100 5", "G0 30 100 30", "clamp on",
      "G0 30 100 5", "G0 30 80 5",  "G0 70 80 5",  "G0 70 100 5", "G0 70 100 30", "clamp off",
      "G0 70 100 5", "G0 70 80 5",  "G0 70 80 0",  "G0 0 0 0"};
  ASSERT_GE(calls.size(), want.size() + 2);
  EXPECT_EQ(std::vector<std::string>(calls.begin() + 2, calls.begin() + 2 + long(want.size())), want);
  EXPECT_EQ(+rec.SpindleTool, 7);
}

// Without a changer the tools sit side by side: each further tool works the
// per-tool offset further in X, and no one is asked to change anything.
// (A fresh run of more than two tools in this mode is refused beforehand.)
TEST_F(JobRun, PerToolXOffsetShiftsEachFurtherTool) {
  Job({{11, 10, 10, 0}, {157, 0, 0, 0}, {11, 10, 10, 0}}, 1.0f);
  job.toolCount = 2;
  job.tools[1].ToolNumber = 2;
  job.toolStats[1].firstRecord = 14;
  rec.XOffsetPerTool = 25;
  m::RunMachineJob(rec, job, m::kRunJob);
  std::vector<std::string> over;
  for (const std::string& c : calls)
    if (c.rfind("G0", 0) == 0 && c.find(" 10 -2") != std::string::npos) over.push_back(c);
  // The next tool starts where the last one stood raised; the end lifts once.
  EXPECT_EQ(over, (std::vector<std::string>{"G0 10 10 -2", "G0 35 10 -2", "G0 35 10 -2"}));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(JobRun, ToolAbove99IsChangedByHandOrNotAtAll) {
  Start("answer no\nwait 100000000\n");
  Job({{11, 1, 1, 0}, {10, 5, 5, 0}}, 1.0f);
  job.tools[0].ToolNumber = 120;
  rec.MachineType = m::kKuhlmann;
  m::RunMachineJob(rec, job, m::kRunJob);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Text 15\r\n" + core::LanguageText(1103, 29) + "120");
  EXPECT_NE(std::find(calls.begin(), calls.end(), "flush"), calls.end());
  for (const std::string& c : calls) EXPECT_NE(c.rfind("G1", 0), 0u) << c;
  EXPECT_EQ(+rec.SpindleTool, 1);
}

// Method 1 on a machine with a probe: the measured Z gives the offset,
// unless it is the "not measured" Z; no height at all stops with kind 8.
TEST_F(JobRun, ProbedToolLength) {
  struct Case { float z; float offset; bool refused; };
  const Case cases[] = {{12, 88, false}, {40, 3, false}, {-1, 3, true}};
  rec.ToolLengthMethod = 1;
  rec.ReferenceLength = 100, rec.ProbeStartZ = 40;
  for (const Case& c : cases) {
    Start("answer ok\nanswer ok\nwait 100000000\n");
    boxes.clear();
    Job({{11, 1, 1, 0}}, 1.0f);
    job.tools[0].ToolNumber = 2;
    rec.SpindleTool = 1;
    rec.ToolPlaces[1].ToolLengthOffset = 3;
    probeZ = c.z;
    m::RunMachineJob(rec, job, m::kRunJob);
    EXPECT_FLOAT_EQ(+rec.ToolPlaces[1].ToolLengthOffset, c.offset) << c.z;
    // The manual change is announced first.
    ASSERT_EQ(boxes.size(), c.refused ? 2u : 1u);
    EXPECT_EQ(boxes[0], "Text 821\r\nText 8222\r\nText 823");
    if (c.refused) {
      EXPECT_EQ(boxes[1], "Text 839");
    }
  }
}

TEST_F(JobRun, RepetitionsRunAgainFromTheFirstPathRecord) {
  Job({{11, 10, 10, 0}, {10, 20, 10, 0}}, 1.0f);
  rec.Repetitions = 2;
  rec.StopBetweenRepetitions = 'N';
  m::RunMachineJob(rec, job, m::kRunJob);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "G1 20 10 0.2"), 3);
  EXPECT_EQ(rec.ArrayRun, 'N');

  // Asked before each further piece; no ends quietly with a flush.
  calls.clear(), boxes.clear();
  Start("answer no\nwait 100000000\n");
  rec.MachineType = m::kKuhlmann;
  rec.StopBetweenRepetitions = 'J';
  m::RunMachineJob(rec, job, m::kRunJob);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Text 15\r\nText 1104");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "G1 20 10 0.2"), 1);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "flush"), calls.end());
}

// Cell marks with the marking tool of the tool table (depth 0.3 here) on
// the box (0, 0) - (20, 20) the array run loads from the file's head.
TEST_F(JobRun, ArrayCellMarks) {
  std::vector<core::TToolRecord> table(core::kToolTableEntries);
  core::ReadParamBlock(core::kToolTableBlock, table.data(), int(table.size() * sizeof(core::TToolRecord)));
  table[4].ToolNumber = 1, table[4].EngravingDepth = 0.3f, table[4].FeedXY = 1.2f, table[4].FeedZ = 0.6f;
  core::WriteParamBlock(core::kToolTableBlock, table.data(), int(table.size() * sizeof(core::TToolRecord)));
  struct Case { uint8_t mode; std::vector<std::string> feeds; };
  const Case cases[] = {
      {1, {"G1 0 0 0.3", "G1 20 0 0.3", "G1 20 20 0.3", "G1 0 20 0.3", "G1 0 0 0.3"}},
      {2, {"G1 5 0 0.3", "G1 0 0 0.3", "G1 0 5 0.3", "G1 15 0 0.3", "G1 20 0 0.3", "G1 20 5 0.3", "G1 15 20 0.3",
           "G1 20 20 0.3", "G1 20 15 0.3", "G1 5 20 0.3", "G1 0 20 0.3", "G1 0 15 0.3"}},
      {3, {"G1 0 0 0.3", "G1 20 0 0.3", "G1 20 20 0.3", "G1 0 20 0.3"}},
  };
  for (const Case& c : cases) {
    calls.clear();
    Job({{11, 1, 1, 0}}, 1.0f);
    job = {};
    job.pathFile = folder + "job.tmp";
    rec.ArrayRun = 'J', rec.ArrayColumns = 1, rec.ArrayRows = 1, rec.ArrayPitchX = rec.ArrayPitchY = 0;
    rec.ArrayMarkingMode = c.mode, rec.MarkingTool = 4;
    m::RunMachineJob(rec, job, m::kRunJob);
    EXPECT_EQ(Feeds(), c.feeds) << int(c.mode);
  }
  Start("answer ok\nwait 100000000\n");
  boxes.clear();
  rec.ArrayMarkingMode = 4;
  job = {};
  job.pathFile = folder + "job.tmp";
  m::RunMachineJob(rec, job, m::kRunJob);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Text 58");
}

// The tool number form: 0 is refused with minimum 1 (the form stays until
// a valid number) and accepted with minimum 0; Esc leaves the number.
TEST_F(JobRun, AskToolNumberKeepsItsRange) {
  struct Case { int16_t minimum; const char* script; bool answered; int16_t tool; };
  const Case cases[] = {
      {1, "key Backspace\ntext 0\nkey Enter\nkey Esc\n", false, 4},
      {0, "key Backspace\ntext 0\nkey Enter\n", true, 0},
      {1, "key Backspace\ntext 7\nkey Enter\n", true, 7},
  };
  for (const Case& c : cases) {
    Start(std::string(c.script) + "wait 100000000\n");
    int16_t tool = 4;
    EXPECT_EQ(m::AskToolNumber(tool, c.minimum, rec), c.answered) << c.script;
    EXPECT_EQ(tool, c.tool) << c.script;
  }
}

// A set-up keeps extraction and spray off while the machine is open and
// gives them back afterwards.
TEST_F(JobRun, ToolSetUpRestoresExtractionAndSpray) {
  static char seenExtraction = 0;
  m::TMachineDriver d = Recording();
  d.open = [](m::TRec r, const core::TToolRecord&, bool, bool) { seenExtraction = r.Extraction; };
  m::InstallMachineDriver(m::kVhf, d);
  Job({{11, 1, 1, 0}}, 1.0f);
  rec.MachineType = m::kVhf;
  rec.Extraction = 'J', rec.Spray = 'J';
  Start("key Backspace\ntext 5\nkey Enter\nwait 100000000\n");
  m::RunMachineJob(rec, job, m::kRunToolSetUp);
  EXPECT_EQ(seenExtraction, 'N');
  EXPECT_EQ(rec.Extraction, 'J');
  EXPECT_EQ(rec.Spray, 'J');
  EXPECT_EQ(+rec.SpindleTool, 5);
}

// Without a probe the tool is touched off in the jog panel at the measuring
// position: the taught Z gives the length; a cancel leaves the measuring Z,
// which keeps the stored length, and the run goes on.
TEST_F(JobRun, ToolLengthTouchedOffInTheJogPanel) {
  struct Case { const char* name; const char* panel; float offset; };
  const Case cases[] = {
      {"three 2 mm steps down, Z taught", "key Tab\ntext 2\ntext 2\ntext 2\ntext Z\ntext E\n", 54},
      {"cancelled", "key Esc\nanswer yes\n", 3},
  };
  rec.ToolLengthMethod = 2;
  rec.ReferenceLength = 100, rec.ProbeX = 50, rec.ProbeY = 60, rec.ProbeStartZ = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(std::string("answer ok\n") + c.panel + "wait 100000000\n");
    calls.clear(), boxes.clear();
    Job({{11, 1, 1, 0}, {10, 5, 5, 0}}, 1.0f);
    job.tools[0].ToolNumber = 2;
    rec.SpindleTool = 1;
    rec.ToolPlaces[1].ToolLengthOffset = 3;
    m::RunMachineJob(rec, job, m::kRunJob);
    EXPECT_FLOAT_EQ(+rec.ToolPlaces[1].ToolLengthOffset, c.offset);
    EXPECT_EQ(m::MachineErrorCode, 0);
    // The panel opened over the measuring position and ended up there at Z 0.
    const std::vector<std::string> panel = {"G0 50 60 0", "G0 50 60 40"};
    EXPECT_NE(std::search(calls.begin(), calls.end(), panel.begin(), panel.end()), calls.end());
    EXPECT_EQ(Feeds().size(), 2u);  // the run went on
  }
}

// The preview draws the run in the 3D view; a run with the view switched
// off leaves the screen as it was.
TEST_F(JobRun, RunViewDrawsOnlyWhenSwitchedOn) {
  const auto changedPixels = [&](uint8_t mode) {
    Start("wait 100000000\n");
    ui_test::SetDistinctPaletteColors();
    Job({{11, 0, 0, 0}, {10, 60, 0, 0}, {10, 60, 40, 0}, {12, 5, 5, 1}}, 1.0f);
    const platform::Surface before = platform::Host().Screen();
    m::RunMachineJob(rec, job, mode);
    const platform::Surface& after = platform::Host().Screen();
    size_t n = 0;
    for (size_t i = 0; i < before.px.size(); ++i) n += before.px[i] != after.px[i];
    return n;
  };
  rec.ShowRunIn3D = 'N';
  rec.RunViewRotation = 20, rec.RunViewTilt = 40, rec.RunViewLineColour = 1;
  EXPECT_EQ(changedPixels(m::kRunJob), 0u);
  EXPECT_GT(changedPixels(m::kRunPreview), 100u);
  rec.RunViewMachineFrame = 'J';
  EXPECT_GT(changedPixels(m::kRunPreview), 100u);
}

// The tool set-up of the machine screen touches off the same way.
TEST_F(JobRun, ToolSetUpTouchesOffInTheJogPanel) {
  rec.ToolLengthMethod = 2;
  rec.ReferenceLength = 100, rec.ProbeX = 50, rec.ProbeY = 60, rec.ProbeStartZ = 40;
  rec.SpindleTool = 1;
  Job({{11, 1, 1, 0}}, 1.0f);
  Start("key Backspace\ntext 2\nkey Enter\nanswer ok\nkey Tab\ntext 2\ntext Z\ntext E\nwait 100000000\n");
  m::RunMachineJob(rec, job, m::kRunToolSetUp);
  EXPECT_FLOAT_EQ(+rec.ToolPlaces[1].ToolLengthOffset, 58);  // 100 - (40 + 2)
  EXPECT_EQ(+rec.SpindleTool, 2);
  EXPECT_EQ(calls[calls.size() - 2], "G0 50 60 0");  // up over the taught X, Y, then closed
  core::TMachineRecord stored;
  core::ReadParamBlock(core::kMachineBlock, &stored, int(sizeof stored));
  EXPECT_FLOAT_EQ(+stored.ToolPlaces[1].ToolLengthOffset, 58);
}

int32_t restartRecord = 0;
bool restartChosen = false;
bool ChooseTestRestart(core::TMachineRecord&, m::TMachineJob& j) {
  j.startRecord = restartRecord;
  j.endRecord = m::kJobToEnd;
  return restartChosen;
}

// The restart modes run from the point the restart dialog chose; its
// cancel runs nothing, and the restart preview sends nothing and leaves the
// machine record as it was.
TEST_F(JobRun, RestartRunsFromTheChosenRecord) {
  m::ChooseRestartPointHook = ChooseTestRestart;
  core::WriteParamBlock(core::kMachineBlock, &rec, int(sizeof rec));
  const auto runs = [&](uint8_t mode, bool chosen) {
    calls.clear();
    restartChosen = chosen, restartRecord = 14;  // the second contour
    Job({{11, 10, 10, 0}, {10, 20, 10, 0}, {11, 30, 30, 0}, {10, 40, 30, 0}}, 1.0f);
    m::RunMachineJob(rec, job, mode);
  };
  runs(m::kRunRestart, false);
  EXPECT_TRUE(calls.empty());
  runs(m::kRunRestart, true);
  EXPECT_EQ(Feeds(), (std::vector<std::string>{"G1 30 30 0.2", "G1 40 30 0.2"}));
  core::TMachineRecord stored;
  core::ReadParamBlock(core::kMachineBlock, &stored, int(sizeof stored));
  EXPECT_EQ(std::memcmp(&stored, &rec, sizeof rec), 0);  // stored after the run

  const core::TMachineRecord before = rec;
  runs(m::kRunRestartPreview, true);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0);
  EXPECT_EQ(job.startRecord, 14);

  // A restart in the middle of a tool with depth passes: the first pass
  // runs from the chosen contour, the later ones over the whole tool.
  calls.clear();
  restartChosen = true, restartRecord = 14;
  Job({{11, 10, 10, 0}, {12, 20, 10, 1}, {11, 30, 30, 0}, {12, 40, 30, 1}}, 1.0f, {0.5f, 1.0f, 1.0f, 1.0f, 1.0f});
  job.toolStats[0].firstRecord = 4;  // the tool record behind the object head
  m::RunMachineJob(rec, job, m::kRunRestart);
  EXPECT_EQ(Feeds(), (std::vector<std::string>{"G1 40 30 0.5", "G1 20 10 1", "G1 40 30 1"}));

  // Side-by-side tools cannot be restarted: the skipped tools' offsets would be missing.
  Start("answer ok\nwait 100000000\n");
  boxes.clear();
  rec.XOffsetPerTool = 25;
  calls.clear();
  Job({{11, 10, 10, 0}, {157, 0, 0, 0}, {11, 10, 10, 0}}, 1.0f);
  job.toolCount = 2;
  job.tools[1].ToolNumber = 2;
  job.toolStats[1].firstRecord = 14;
  restartChosen = true, restartRecord = 12;
  m::RunMachineJob(rec, job, m::kRunRestart);
  EXPECT_TRUE(calls.empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], core::LanguageText(5580, 16) + "\r\nText 2325");
}

}  // namespace
