// The LANG MCG driver against the simulated controller on a pty: the bytes
// of moves, dwells, spindle, speeds and outputs, the connect and close
// sequences, the replies it reads, the step-search probing cycle and the
// failures (overrun, Esc, a hang-up, a damaged step size).
#include "machine/mcg_driver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <cstring>
#include <fstream>

#include "core/base_drawing.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "core/tool_record.hpp"
#include "machine/job_run.hpp"
#include "machine/machine_driver.hpp"
#include "machine_fixture.hpp"
#include "mcg_peer.hpp"
#include "platform/backend.hpp"
#include "ui/bitmap_store.hpp"

namespace {

using machine_test::McgPeer;
namespace m = machine;

// Each value is cut to its low byte, so protocol frames can be written as plain numbers.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += char(uint8_t(v));
  return s;
}

class McgDriver : public machine_test::MachineFixture {
 protected:
  core::TMachineRecord rec{};
  // The simulated controller, with a 0.01 mm step on each of its three axes.
  McgPeer mcg{0.01f, 0.01f, 0.01f};

  void SetUp() override {
    MachineFixture::SetUp();
    m::ResetMachineDriverState();
    // The record is read from the parameter store and then set to quiet values: no spindle output,
    // no waits, no spray or extraction, and wide speed limits. ConnectParameter 0x0107 shows up in
    // the connect sequence as 'a' 1 'b' 7.
    core::ReadParamBlock(core::kMachineBlock, &rec, int(sizeof rec));
    mcg.ConnectAsPort1(folder, rec);
    rec.ConnectParameter = 0x0107;
    rec.ZeroAtEveryConnect = 'N';
    rec.SpindleOutput = 0, rec.SwitchSpindle = 'N';
    rec.SpindleWait = 0, rec.ClampReleaseWaitMs = 0;
    rec.MaxSpindleSpeed = 100000, rec.MinSpindleSpeed = -100;
    rec.Extraction = rec.Spray = 'N';
    rec.PauseOpensFlap = 'N';
  }
  void TearDown() override {
    m::ResetMcgDriverState();
    m::ResetMachineDriverState();
    MachineFixture::TearDown();
  }
  // Connected, and the frames of the connect read: what follows is the test's.
  size_t Connected() {
    // Returns the frame count after the connect, so SentSince can compare only the bytes a test
    // causes.
    m::OpenMachine(rec, core::TToolRecord{});
    EXPECT_EQ(m::MachineErrorCode, 0);
    mcg.Sync();
    return mcg.Frames().size();
  }
  std::string SentSince(size_t from) {
    mcg.Sync();
    return mcg.BytesFrom(from);
  }
};

TEST_F(McgDriver, MovesAreSentAsTheProtocolFramesThem) {
  // With one step per mm the frame arguments equal the millimetres. A target of 300 is sent as
  // 0x01 0x2C, and a move of 200/5 fits the short 0x18 frame with one byte per axis.
  rec.StepX = rec.StepY = rec.StepZ = 1.0f;  // one step per mm
  struct Case {
    float x, y, z;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {300, -5, 0, Bytes({0x2A, 0x01, 0x2C, 0x00, 0x05, 0x00, 0x00})},
      {200, 5, 0, Bytes({0x18, 200, 5, 0})},
      {0, 0, 0, ""},
      {65536, 0, 0, Bytes({0x28, 0x80, 0, 0, 0, 0, 0, 0x28, 0x80, 0, 0, 0, 0, 0})},
  };
  Connected();
  for (const Case& c : cases) {
    // A rapid move to the origin first, so each case's target is also its distance in steps.
    m::MachineMoveTo(rec, true, 0, 0, 0);
    const size_t from = (mcg.Sync(), mcg.Frames().size());
    m::MachineMoveTo(rec, false, c.x, c.y, c.z);
    EXPECT_EQ(SentSince(from), c.bytes) << c.x << " " << c.y << " " << c.z;
    EXPECT_EQ(mcg.Pos(0), int32_t(c.x));
    EXPECT_EQ(mcg.Pos(1), int32_t(c.y));
  }
  // 131072 steps: three chunks, none above 65535, summing to the distance.
  m::MachineMoveTo(rec, true, 0, 0, 0);
  const size_t from = (mcg.Sync(), mcg.Frames().size());
  m::MachineMoveTo(rec, false, 131072, 0, 0);
  mcg.Sync();
  ASSERT_EQ(mcg.Frames().size() - from, 3u);
  int32_t sum = 0;
  for (size_t i = from; i < mcg.Frames().size(); ++i) {
    const std::string& a = mcg.Frames()[i].args;
    // The chunk is the first two argument bytes read high byte first.
    const int32_t chunk = uint8_t(a[0]) << 8 | uint8_t(a[1]);
    EXPECT_LE(chunk, 65535);
    sum += chunk;
  }
  EXPECT_EQ(sum, 131072);
  EXPECT_EQ(mcg.Pos(0), 131072);
}

TEST_F(McgDriver, RapidTargetsAreHeldTo24Bits) {
  const size_t from = Connected();
  // At 0.01 mm a step, 100000 mm would be 10,000,000 steps, beyond a signed 24-bit count. X goes
  // out as 0x7FFFFF and Y as 0x800001, that is -8388607.
  m::MachineMoveTo(rec, true, 100000, -100000, 0);
  const std::string sent = SentSince(from);
  // channel 1 and speed 127 are already selected by the connect
  EXPECT_EQ(sent, Bytes({'0', 0x7F, 0xFF, 0xFF, 0x80, 0x00, 0x01, 0, 0, 0}));
}

TEST_F(McgDriver, DwellsSpindleSpeedsAndSpeedCodes) {
  const size_t from = Connected();
  struct Dwell {
    float seconds;
    std::string bytes;
  };
  // The dwell is sent in 't' frames of at most 255: for 1.0 s that is 255 + 255 + 255 + 235 =
  // 1000. A zero wait sends nothing.
  for (const Dwell& d : std::vector<Dwell>{{1.0f, Bytes({'t', 255, 't', 255, 't', 255, 't', 235})},
                                           {0.255f, Bytes({'t', 255})},
                                           {0.0f, ""}}) {
    rec.SpindleWait = d.seconds;  // without a speed output only the run-down dwell goes
    const size_t at = (mcg.Sync(), mcg.Frames().size());
    m::SetMachineSpindleSpeed(rec, 1000);
    EXPECT_EQ(SentSince(at), d.bytes) << d.seconds;
  }
  rec.SpindleWait = 0, rec.SpindleOutput = 1, rec.SwitchSpindle = 'J';
  for (const auto& [speed, bytes] : std::vector<std::pair<float, std::string>>{
           {60000, Bytes({0x80, 0x01, 0xF4})}, {-5, Bytes({0x80, 0x00, 0x00})}}) {
    const size_t at = (mcg.Sync(), mcg.Frames().size());
    m::SetMachineSpindleSpeed(rec, speed);
    EXPECT_EQ(SentSince(at), bytes) << speed;
  }
  EXPECT_EQ(m::McgSpeedCode(1, 0.01f), 1);
  // Speed codes range up to 127, so 400 is held at 127.
  EXPECT_EQ(m::McgSpeedCode(400, 0.01f), 127);
  const size_t at = (mcg.Sync(), mcg.Frames().size());
  m::SetMachineXYSpeed(rec, 140);
  m::SetMachineXYSpeed(rec, 140);
  EXPECT_EQ(SentSince(at), Bytes({'f', '2', 0x60, 64})) << "channel and speed once";
  EXPECT_GT(from, 0u);
}

TEST_F(McgDriver, OutputsOutsideTheirRangeDoNothing) {
  Connected();
  // With the clamp released, the spindle may not start; the checks below show that nothing is sent
  // and the spindle flag stays clear.
  m::MachineClampReleaseOn(rec);
  const size_t from = (mcg.Sync(), mcg.Frames().size());
  m::SetMachineOutput(rec, 17, 1);
  m::SetMachineOutput(rec, -1, 1);
  m::SetMachineOutput(rec, 6, 3);  // a pulse reaches outputs 0..7 only
  m::MachineSpindleOn(rec);        // not while the clamp is released
  EXPECT_EQ(SentSince(from), "");
  EXPECT_EQ(m::McgState()->flags & m::kMcgSpindle, 0);
  m::SetMachineOutput(rec, 3, 1);
  m::SetMachineOutput(rec, 3, 3);
  m::SetMachineOutput(rec, 3, 2);
  EXPECT_EQ(SentSince(from), Bytes({'h', '5', '{', 5, 'g', '5'}));
}

TEST_F(McgDriver, ConnectSequenceAndTheZeroOfTheFirstConnect) {
  rec.Spray = 'J', rec.Extraction = 'J', rec.SpindleOutput = 1, rec.SwitchSpindle = 'J';
  Connected();
  const std::string head = Bytes({'U', 'a', 1, 'b', 7, 0x60, 127, 'f', '1'});
  // The first connect, after the common head, also sends 'A' '0' for the zero, switches on outputs
  // 0 and 8, and sends spindle speed 0.
  EXPECT_EQ(mcg.BytesFrom(0), head + Bytes({'A', '0', 't', 100, 'h', '0', 'h', '8', 0x80, 0, 0, 't', 255}));
  EXPECT_TRUE(mcg.Output(0) && mcg.Output(8));
  m::CloseMachineNormal(rec);
  rec.Spray = 'N', rec.Extraction = 'N', rec.SwitchSpindle = 'N';
  const size_t from = (mcg.Sync(), mcg.Frames().size());
  Connected();
  EXPECT_EQ(mcg.BytesFrom(from), head + Bytes({'t', 100, 't', 255})) << "no zero on the second connect";
}

// Three busy replies mean four 'l' polls before WaitMcgReady sees the controller ready.
TEST_F(McgDriver, RepliesAreRead) {
  Connected();
  mcg.BusyReplies(3);
  EXPECT_TRUE(m::WaitMcgReady());
  mcg.Sync();
  int polls = 0;
  for (const auto& f : mcg.Frames()) polls += f.cmd == 'l';
  EXPECT_EQ(polls, 4);
  mcg.BusyReplies(0);
  mcg.CounterReply(Bytes({0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0, 0, 0}));
  float x = 0, y = 0;
  EXPECT_TRUE(m::ReadMachineCounters(rec, x, y, 0));
  EXPECT_FLOAT_EQ(x, -0.01f);
  // The counters are signed 24-bit values: 0xFFFFFF is -1 step (-0.01 mm) and 0x800000 is -8388608
  // steps.
  EXPECT_FLOAT_EQ(y, -8388608 * 0.01f);
  EXPECT_EQ(m::McgCounterValue(0xFF, 0xFF, 0xFF), -1);
  EXPECT_EQ(m::McgCounterValue(0x80, 0, 0), -8388608);
  // Tool length: the steps of the measuring run times the Z step.
  rec.ProbeX = 5, rec.ProbeY = 5, rec.ProbeStartZ = 2, rec.ProbeFeed = 1;
  mcg.AddBlock(0, 0, 10, 10, 12.5f);
  // The tool-length run comes down onto a block whose top is 12.5, starting from ProbeStartZ 2,
  // and reports 10.5.
  EXPECT_NEAR(m::ProbeZDown(rec), 10.5f, 1e-4f);
  EXPECT_EQ(m::MachineErrorCode, 0);
  mcg.Sync();
  EXPECT_EQ(mcg.Pos(2), 0) << "lifted after the run";
}

// ---- The probing cycle -------------------------------------------------------

class McgProbe : public McgDriver {
 protected:
  // A second controller with 0.001 mm steps is mapped onto port 1, the first controller stops
  // pumping, and the record's steps are set to match.
  McgPeer fine{0.001f, 0.001f, 0.001f};
  void SetUp() override {
    McgDriver::SetUp();
    mcg.pty.OnPump(nullptr);
    fine.pty.Attach();
    fine.pty.MapAsPort(folder, 1);
    rec.StepX = rec.StepY = rec.StepZ = 0.001f;
  }
  // Counts rapid ('0') frames; when zs is given, it also collects each one's Z target from
  // argument bytes 6 to 8 as a signed 24-bit value.
  size_t RapidCount(std::vector<int32_t>* zs = nullptr) {
    fine.Sync();
    size_t n = 0;
    for (const auto& f : fine.Frames()) {
      if (f.cmd != '0') continue;
      ++n;
      if (zs) zs->push_back(m::McgCounterValue(uint8_t(f.args[6]), uint8_t(f.args[7]), uint8_t(f.args[8])));
    }
    return n;
  }
};

TEST_F(McgProbe, StepSearchFindsAnEdgeToAThousandth) {
  struct Case {
    uint8_t direction;
    float angle, x, y, z;
    float bx0, by0, bx1, by1, top;
    float wantX, wantY, wantZ;
  };
  // Direction 0 searches sideways at the given angle towards a block edge 10 mm from the start,
  // whether it starts at (0,0) or at 20 on the far side. Direction 1 searches down onto a block
  // top at 10. Each case gets its own controller on port 1.
  const std::vector<Case> cases = {
      {0, 0, 0, 0, 5, 10, -50, 60, 50, 0, 10, 0, 5},
      {0, 90, 0, 0, 5, -50, 10, 50, 60, 0, 0, 10, 5},
      {0, 180, 20, 0, 5, -60, -50, 10, 50, 0, 10, 0, 5},
      {0, 270, 0, 20, 5, -50, -60, 50, 10, 0, 0, 10, 5},
      {1, 0, 0, 0, 0, -50, -50, 50, 50, 10, 0, 0, 10},
  };
  for (const Case& c : cases) {
    McgPeer peer{0.001f, 0.001f, 0.001f};
    peer.pty.MapAsPort(folder, 1);
    peer.AddBlock(c.bx0, c.by0, c.bx1, c.by1, c.top);
    float ox = 0, oy = 0, oz = 0;
    EXPECT_TRUE(m::RunMcgProbeCycle(c.direction, m::kMcgLiftBoth, rec, c.x, c.y, c.z, c.angle, 100, ox, oy, oz))
        << c.angle << " " << m::LastMcgProbeMessage();
    EXPECT_NEAR(ox, c.wantX, 0.0015f) << c.angle;
    EXPECT_NEAR(oy, c.wantY, 0.0015f) << c.angle;
    EXPECT_NEAR(oz, c.wantZ, 0.0015f) << c.angle;
    // Outputs 12 and 0 must be off after every cycle, successful or not.
    EXPECT_FALSE(peer.Output(12) || peer.Output(0)) << "closed with the outputs off";
  }
  fine.pty.Attach();
}

TEST_F(McgProbe, LiftModesRetractAsTabled) {
  struct Case {
    uint8_t lift;
    bool before, after;
  };
  // Lift 0 retracts before and after, 1 only after, 2 only before, and 3 not at all.
  for (const Case& c : std::vector<Case>{{0, true, true}, {1, false, true}, {2, true, false}, {3, false, false}}) {
    McgPeer peer{0.001f, 0.001f, 0.001f};
    peer.pty.MapAsPort(folder, 1);
    peer.AddBlock(2, -50, 60, 50, 0);
    float ox, oy, oz;
    ASSERT_TRUE(m::RunMcgProbeCycle(0, c.lift, rec, 0, 0, 5, 0, 100, ox, oy, oz));
    peer.Sync();
    std::vector<int32_t> zs;
    for (const auto& f : peer.Frames())
      if (f.cmd == '0') zs.push_back(m::McgCounterValue(uint8_t(f.args[6]), uint8_t(f.args[7]), uint8_t(f.args[8])));
    std::vector<int32_t> want;
    if (c.before) want.push_back(0);
    // The two moves at 5000 steps are the 5 mm start height at 0.001 mm a step.
    want.push_back(5000), want.push_back(5000);
    if (c.after) want.push_back(0);
    EXPECT_EQ(zs, want) << int(c.lift);
  }
  fine.pty.Attach();
}

TEST_F(McgProbe, OverrunEscAndHangUpLeaveTheStartPoint) {
  float ox, oy, oz;
  // No material within the travel.
  EXPECT_FALSE(m::RunMcgProbeCycle(0, 0, rec, 1, 2, 3, 0, 5, ox, oy, oz));
  EXPECT_EQ(m::LastMcgProbeMessage(), "Me\xDFweg wurde \xFC" "berschritten!");
  // A failed cycle returns the start point (1, 2, 3) as its result.
  EXPECT_TRUE(ox == 1 && oy == 2 && oz == 3);
  EXPECT_FALSE(fine.Output(12));
}

TEST_F(McgProbe, EscDuringTheSearchStopsIt) {
  // Esc arrives during the 1000 mm search, and the "yes" confirms stopping it.
  Start("wait 3000\nkey Esc\nanswer yes\nwait 100000000\n");
  float ox, oy, oz;
  EXPECT_FALSE(m::RunMcgProbeCycle(0, 0, rec, 1, 2, 3, 0, 1000, ox, oy, oz));
  EXPECT_EQ(m::LastMcgProbeMessage(), "Abbruch mit <Es>!");
  EXPECT_TRUE(ox == 1 && oy == 2 && oz == 3);
}

TEST_F(McgProbe, HangUpDuringTheSearchIsAnInterfaceError) {
  // The controller hangs up at the third frame with command 0x8E, so the search stops with the
  // interface-error message and a serial error code.
  fine.HangUpAt(0x8E, 3);
  float ox, oy, oz;
  EXPECT_FALSE(m::RunMcgProbeCycle(0, 0, rec, 1, 2, 3, 0, 100, ox, oy, oz));
  EXPECT_EQ(m::LastMcgProbeMessage(), "Schnittstellenfehler!");
  EXPECT_TRUE(ox == 1 && oy == 2 && oz == 3);
  EXPECT_EQ(m::MachineErrorCode & 0xFF, m::kErrSerial);
}

// ---- Faults ------------------------------------------------------------------

TEST_F(McgDriver, ProbeZDownAfterAHangUpMeasuresNothing) {
  Connected();
  // The hang-up at the first '7' frame makes ProbeZDown return a negative value instead of a
  // length.
  mcg.HangUpAt('7', 1);
  const float z = m::ProbeZDown(rec);
  EXPECT_LT(z, 0.0f);
  EXPECT_EQ(m::MachineErrorCode & 0xFF, m::kErrSerial);
}

TEST_F(McgDriver, CloseAfterEscStillSwitchesEverythingOff) {
  rec.Spray = 'J', rec.Extraction = 'J';
  Connected();
  m::MachineSpindleOn(rec);
  // The controller stays busy, so WaitMcgReady runs until the Esc and the "yes" stop it with
  // serial error 9.
  mcg.BusyReplies(1000000);
  Start("wait 2000\nkey Esc\nanswer yes\nwait 100000000\n");
  EXPECT_FALSE(m::WaitMcgReady());
  EXPECT_EQ(m::MachineErrorCode, m::MachineError(m::kErrSerial, 9));
  const size_t from = (mcg.Sync(), mcg.Frames().size());
  m::CloseMachineNormal(rec);
  // Closing still sends the 'g' off commands and the final 'T', and turns off every output that
  // was on, without touching the error code.
  EXPECT_EQ(SentSince(from), Bytes({'g', '0', 'g', '1', 'g', '8', 'g', '<', 'g', '=', 'T'}));
  EXPECT_FALSE(mcg.Output(0) || mcg.Output(1) || mcg.Output(8) || mcg.Output(12) || mcg.Output(13));
  EXPECT_EQ(m::MachineErrorCode, m::MachineError(m::kErrSerial, 9)) << "kept for the report";
}

// The status window's lamps fit their rows and leave the labels free: the
// pixels between a lamp and its label stay the panel's colour.
TEST_F(McgDriver, TheStatusLampsLeaveTheirLabelsFree) {
  ui::LoadBitmapStore();
  Connected();
  const m::McgDriverState* s = m::McgState();
  ASSERT_NE(s, nullptr);
  const ui::TScreenWindow& w = s->statusWindow;
  const int16_t labelLeft = m::McgStatusLabelLeft(w);
  // Nine text rows of 16 pixels, from two below the window's top row onward, each hold one lamp.
  for (int16_t row = int16_t(w.top / 16 + 2); row < int16_t(w.top / 16 + 11); ++row) {
    const core::TScreenRect lamp = m::McgStatusLampBox(w, row);
    EXPECT_LT(+lamp.right, labelLeft - 1);  // copies: the rectangle is packed
    EXPECT_GE(+lamp.top, row * 16);
    EXPECT_LT(+lamp.bottom, (row + 1) * 16);
    const auto& screen = platform::Host().Screen();
    const uint32_t panel = screen.At(labelLeft - 1, row * 16 + 8) & 0xFFFFFF;
    // The pixel at (7,7) inside a lamp must differ from the panel colour, which is sampled just
    // left of the label.
    EXPECT_NE(screen.At(lamp.left + 7, lamp.top + 7) & 0xFFFFFF, panel) << "a lamp is drawn in row " << row;
  }
  core::ClearBitmapResources();
}

TEST_F(McgDriver, AZeroStepRefusesToConnect) {
  Start("answer ok\nanswer ok\nanswer ok\nwait 100000000\n");
  // Each pass breaks one axis step: X and Y to 0, Z to -1. The record is restored afterwards, so
  // each pass tests only one bad step.
  for (int axis = 0; axis < 3; ++axis) {
    const core::TMachineRecord kept = rec;
    if (axis == 0) rec.StepX = 0;
    if (axis == 1) rec.StepY = 0;
    if (axis == 2) rec.StepZ = -1;
    m::OpenMachine(rec, core::TToolRecord{});
    EXPECT_EQ(m::MachineErrorCode, m::MachineError(m::kErrMachineSteps, 0));
    m::CloseMachineNormal(rec);
    boxes.clear();
    m::ReportMachineError();
    ASSERT_EQ(boxes.size(), 1u);
    // The report names text 5680, and over all three passes not one byte reaches the controller.
    EXPECT_NE(boxes[0].find("5680"), std::string::npos);
    rec = kept;
  }
  mcg.Sync();
  EXPECT_EQ(mcg.Log(), "") << "nothing sent";
}

// A whole run on the simulated machine: the contour is cut and the
// machine ends at its park position.
TEST_F(McgDriver, AJobRunEndsAtTheParkPosition) {
  using core::TPathRecord;
  core::TToolRecord t;
  core::InitToolRecord(t, 7);
  t.ToolNumber = 1, t.EngravingDepth = 0.2f, t.RetractHeight = 0.5f, t.FeedXY = 1.2f, t.FeedZ = 0.6f;
  t.SpindleSpeed = 20000;
  std::vector<TPathRecord> all = {{1, 0, 0, 0}, {5, 20, 20, 0}, {6, 0, 0, 0}, {7, 0, 0, 0}};
  for (const TPathRecord& r : core::ToolToPathRecords(t)) all.push_back(r);
  for (const TPathRecord& r : std::vector<TPathRecord>{{11, 10, 10, 0}, {12, 20, 10, 1}, {12, 20, 15, 1}})
    all.push_back(r);
  std::string bytes(all.size() * sizeof(TPathRecord), '\0');
  std::memcpy(bytes.data(), all.data(), bytes.size());
  std::ofstream(folder + "job.tmp", std::ios::binary) << bytes;
  m::TMachineJob job;
  // The job is filled by hand rather than loaded, with every table sized to kJobToolLimit and only
  // the first tool counted.
  job.tools.assign(m::kJobToolLimit, t);
  job.toolStats.assign(m::kJobToolLimit, m::TToolStatistics{12, 1, 1.0f});
  job.toolCount = 1;
  job.status = m::kJobLoaded;
  job.pathFile = folder + "job.tmp";
  job.extents.min = {1, 10, 10, 0};
  job.extents.max = {5, 20, 15, 1.0f};
  rec.ToolChanger = 0, rec.ToolLengthMethod = 3, rec.CheckTravel = 'N', rec.ArrayRun = 'N', rec.Repetitions = 0;
  rec.ZeroOnSurface = 'N', rec.TravelZ = 100, rec.XOffsetPerTool = 0, rec.AutoToolChanger = 'N';
  std::memcpy(rec.AxisLetters, "XYZA", 4);
  rec.CurrentFixture = 1;
  rec.Fixtures[0].X = rec.Fixtures[0].Y = rec.Fixtures[0].Z = 0;
  rec.SpindleTool = 1, rec.ToolPlaces[0].ToolLengthOffset = 0;
  rec.LastX = rec.LastY = 0;
  // Parking at (30, 20) mm is 3000 and 2000 steps at 0.01 mm, which is what the position checks
  // expect.
  rec.ParkAfterJob = 'J', rec.ParkX = 30, rec.ParkY = 20;
  rec.SwitchSpindle = 'J';
  m::RunMachineJob(rec, job, m::kRunJob);
  EXPECT_EQ(m::MachineErrorCode, 0);
  mcg.Sync();
  EXPECT_EQ(mcg.Pos(0), 3000);
  EXPECT_EQ(mcg.Pos(1), 2000);
  EXPECT_EQ(mcg.Pos(2), 0);
  // The contour was cut: a feed move along it went out, and all is off.
  bool fed = false;
  // Feed moves are the 0x20-0x3F frames (such as 0x28 and 0x2A) and the 0x10-0x1F frames (such as
  // 0x18).
  for (const auto& f : mcg.Frames()) fed = fed || (f.cmd & 0xE0) == 0x20 || (f.cmd & 0xF0) == 0x10;
  EXPECT_TRUE(fed);
  EXPECT_FALSE(mcg.Output(12) || mcg.Output(13));
  // The run closes the connection, whose last frame is 'T'.
  EXPECT_EQ(mcg.Frames().back().cmd, 'T');
}

}  // namespace
