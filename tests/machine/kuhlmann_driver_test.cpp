// The Kuhlmann driver against a simulated machine that answers its queries:
// the connect sequence byte for byte, feeds, spindle steps, moves, probing
// the tool length, the position query and the abort bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "controller_peers.hpp"
#include "core/tool_record.hpp"
#include "machine/job_run.hpp"
#include "machine/kuhlmann_driver.hpp"
#include "machine/machine_job.hpp"

namespace {

namespace m = machine;
using machine_test::ControllerFixture;
using machine_test::KuhlmannPeer;

// The bytes every connect sends before the optional options part; the first test's two asserts pin
// the layout as thirty 0x04 bytes followed by " GN ZD " at offset 30.
const std::string kConnectHead = std::string(30, '\x04') + " GN ZD " +
                                 "100.00000 100.00000 100.00000 100.00000\r\n"
                                 "480.000 300.000 60.000 360.000\r\n"
                                 "\x03 OS";
// Sent after the optional options part, so a full connect is head, middle, tail. Connected()
// counts only head plus tail as the connect's length.
const std::string kConnectTail =
    "OEKD 100.00000 100.00000 100.00000 100.00000 3 1000\r\n"
    "KS FK9A FK8A KB 0 0 R 0\r\nVV\r\n";

// A Kuhlmann machine record on the shared controller fixture, with the simulated machine listening
// on the fixture's peer.
class KuhlmannDriver : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    rec.MachineType = m::kKuhlmann;
    // These option flags come back verbatim in the connect's middle part as "0101  1".
    rec.OptionFlags.Set("0101");
    // The feed test expects this as "V 10" before a rapid move.
    rec.RapidSpeed = 10;
    // 'N' takes the tool-change path that sends "WZ n". The tool-change test switches to 'J' for
    // the other path.
    rec.AutoToolChanger = 'N';
    rec.KuhlmannStopOnClose = 'N';
  }
  // Opens, requires no error code, and returns the output length at the end of the connect.
  // Callers pass it to SentAfter, so they compare only the bytes that follow.
  size_t Connected() {
    Open();
    EXPECT_EQ(m::MachineErrorCode, 0);
    return Sent(kConnectHead.size() + kConnectTail.size()).size();
  }
  // The simulated machine. Tests set osReply, oxReply and surfaceDepth to steer its answers, and
  // read depth to see where the driver left Z.
  KuhlmannPeer machine{peer};
};

TEST_F(KuhlmannDriver, TheConnectIsByteExactAndAsksForTheOptionsUnlessReady) {
  struct Case {
    const char* state;
    const char* ox;
    std::string middle;
  } cases[] = {
      {"X\r\n", "N 30\r\n", "OX 10.00\r\n0101  1\r\n"},
      {"ZZ +7.5 x\r\n", "N -4.5 7\r\n", "OX -1.50\r\n0101  1\r\n"},
      {"AB\r\n", "N 30\r\n", ""},  // "B" third from the end: ready
  };
  ASSERT_EQ(std::count(kConnectHead.begin(), kConnectHead.end(), '\x04'), 30);
  ASSERT_EQ(kConnectHead.find(" GN ZD "), 30u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    // The output length before this case, so each iteration compares only its own connect.
    const size_t before = Sent(0).size();
    machine.osReply = c.state;
    machine.oxReply = c.ox;
    Open();
    EXPECT_EQ(m::MachineErrorCode, 0);
    const std::string expected = kConnectHead + c.middle + kConnectTail;
    EXPECT_EQ(SentAfter(before, expected.size()), expected);
    EXPECT_EQ(m::ComNoticeDelayMs, m::kComNoticeDelayMs);
    // Close and map the peer again so the next case opens a fresh connection.
    m::CloseMachine(rec, 1);
    peer.MapAsPort(folder, 1);
  }
}

// An "OX " reply without a number (or none within its brief wait) is not
// taken as 0: the job goes no further than the connect, and the message
// shows the reply.
TEST_F(KuhlmannDriver, AnOxReplyWithoutANumberIsNotUnderstood) {
  struct Case {
    const char* ox;
    std::string shown;
  } cases[] = {
      {"OX zz\r\n", "OX: \"OX zz\""},
      {"+-.\r\n", "OX: \"+-.\""},
      {"", "OX: Text 6103"},
  };
  // A path file with a fixed header, the tool's own records and two more. The job is expected to
  // stop at the connect before using any of them.
  std::vector<core::TPathRecord> all = {{1, 0, 0, 0}, {5, 20, 20, 0}, {6, 0, 0, 0}, {7, 0, 0, 0}};
  core::TToolRecord t;
  core::InitToolRecord(t, 7);
  t.ToolNumber = 1, t.EngravingDepth = 0.2f, t.RetractHeight = 0.5f, t.SpindleSpeed = 20000;
  for (const core::TPathRecord& r : core::ToolToPathRecords(t)) all.push_back(r);
  all.push_back({11, 10, 10, 0});
  all.push_back({10, 20, 10, 0});
  // The raw bytes of the records are written as they lie in memory, so the job file's format is
  // the in-memory layout of TPathRecord.
  std::ofstream(folder + "job.tmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(all.data()), std::streamsize(all.size() * sizeof(core::TPathRecord)));
  rec.ToolChanger = 0, rec.ToolLengthMethod = 3, rec.SpindleTool = 1, rec.CheckTravel = 'N';
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ox);
    m::TMachineJob job;
    job.pathFile = folder + "job.tmp";
    m::LoadMachineJob(job, false, 0);
    ASSERT_EQ(job.status, m::kJobLoaded);
    machine.oxReply = c.ox;
    const size_t before = Sent(0).size();
    // The script confirms the one expected box and then waits, so a second box would stay
    // unanswered and show up in the comparison.
    Start("answer ok\nwait 100000000\n");
    boxes.clear();
    m::RunMachineJob(rec, job, m::kRunJob);
    // Exactly one box: text 6033 plus the reply as received. An empty reply is shown as text 6103
    // in its place.
    EXPECT_EQ(boxes, std::vector<std::string>{"Text 6033\r\n" + c.shown});
    const std::string sent = Sent(0).substr(before);
    EXPECT_EQ(sent.find("OX 0.00"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("Z "), std::string::npos) << "no move: " << sent;
    peer.MapAsPort(folder, 1);
  }
}

// The table pins the edges. 100 passes as 100, 7200 and negative speeds give 0, 7201 gives 1, and
// 60000 gives 127. The four cases between 44700 and 58500 pin steps 121 to 126 near the top.
TEST_F(KuhlmannDriver, SpindleSpeedsBecomeSteps) {
  const std::pair<float, int> cases[] = {{100, 100}, {7200, 0}, {7201, 1}, {60000, 127}, {44700, 121},
                                         {46000, 122}, {48700, 123}, {58500, 126}, {-5, 0}};
  for (const auto& [speed, step] : cases) EXPECT_EQ(m::KuhlmannSpindleStep(speed), step) << speed;
  const size_t before = Connected();
  m::SetMachineSpindleSpeed(rec, 44700);
  // The same 44700 as in the table: its step 121 goes out after "FD ".
  EXPECT_EQ(SentAfter(before, 8), "FD 121\r\n");
}

TEST_F(KuhlmannDriver, FeedsAreMetresPerMinuteAndDepthsGoDown) {
  const size_t before = Connected();
  // 20 becomes "V 1.2", which fits 20 × 60 / 1000 per minute.
  m::SetMachineXYSpeed(rec, 20);
  // A depth of 2.5 goes out as -2.5.
  m::MachineMoveTo(rec, false, 1, 2, 2.5f);
  m::MachineMoveTo(rec, true, 3, 4, 0);
  m::MachineMoveTo(rec, true, 3, 4.004f, 0);  // below the resolution: not sent
  const std::string expected = "V 1.2\r\nZ 1 2 -2.5\r\nV 10\r\nZ 3 4 0\r\n";
  EXPECT_EQ(SentAfter(before, expected.size()), expected);
}

TEST_F(KuhlmannDriver, ToolChangesAndTheAbortBytes) {
  const size_t before = Connected();
  m::MachineToolChange(3, rec);
  rec.AutoToolChanger = 'J';
  m::MachineToolChange(4, rec);
  m::MachineFlush(rec);
  // Both changes and the flush in one stream: "WZ 3" from the 'N' path, then the 'J' path for tool
  // 4, then the abort bytes.
  const std::string expected = "WZ 3\n\x1b O*H\nFKSA\r\nFK8A FK9A \x1b O*A\n";
  EXPECT_EQ(SentAfter(before, expected.size()), expected);
  EXPECT_NE(m::MachineDriverState(), nullptr) << "kept for the close, which raises the tool after an error";
  m::CloseMachine(rec, 1);
  EXPECT_EQ(m::MachineDriverState(), nullptr);
  EXPECT_EQ(m::ComPortOpen, 0);
}

TEST_F(KuhlmannDriver, ProbingFindsTheSurfaceAtTheFinestStep) {
  rec.StepZ = 0.001f;
  rec.ProbeX = 10, rec.ProbeY = 20, rec.ProbeStartZ = 1, rec.MaxProbeTravel = 20, rec.ProbeFeed = 0.5f;
  // 3.337 lies between grid points 3.335 and 3.340, so the first point that touches is 3.340.
  machine.surfaceDepth = 3.337f;
  Connected();
  const float z = m::ProbeZDown(rec);
  EXPECT_EQ(m::MachineErrorCode, 0);
  EXPECT_NEAR(z, 3.34f, 1e-4f);  // the first contact on the 0.005 grid
  // Wait for the driver's next byte and let the machine answer it, so the final retract has been
  // applied to depth.
  Sent(1);
  machine.Answer();
  EXPECT_NEAR(machine.depth, 0, 1e-6f);  // back up at the end
}

// A search that runs past the longest travel touched nothing: no height,
// which the tool change turns into kind 8.
TEST_F(KuhlmannDriver, NoContactWithinTheLongestTravelMeasuresNothing) {
  // No surfaceDepth is set here, so the search is expected to run its whole 5 of travel without
  // contact.
  rec.ProbeX = 10, rec.ProbeY = 20, rec.ProbeStartZ = 1, rec.MaxProbeTravel = 5;
  Connected();
  // No contact gives -1, and the error code stays 0: a missing contact is not a machine error.
  EXPECT_EQ(m::ProbeZDown(rec), -1.0f);
  EXPECT_EQ(m::MachineErrorCode, 0);
  // The search never goes deeper than the start height 1 plus the travel 5.
  EXPECT_LT(machine.depth, 1 + 5 + 0.001f);
}

// The same in a job: the tool change to tool 2 measures nothing, and the
// job ends with kind 8 (text 839) instead of a length from no contact.
TEST_F(KuhlmannDriver, AToolChangeWithoutContactEndsWithNoToolLength) {
  rec.ProbeX = 10, rec.ProbeY = 20, rec.ProbeStartZ = 1, rec.MaxProbeTravel = 3;
  rec.ToolChanger = 0, rec.CheckTravel = 'N', rec.ParkAfterJob = 'N', rec.ArrayRun = 'N', rec.Repetitions = 0;
  rec.ZeroOnSurface = 'N';
  std::memcpy(rec.AxisLetters, "XYZA", 4);
  rec.CurrentFixture = 1;
  rec.Fixtures[0].X = rec.Fixtures[0].Y = rec.Fixtures[0].Z = 0;
  rec.Fixtures[0].CentreX = rec.Fixtures[0].CentreY = 'N';
  rec.SpindleTool = 1, rec.SisterToolStep = 0, rec.XOffsetPerTool = 0;
  rec.ToolLengthMethod = 1, rec.ReferenceLength = 100;
  // Every place starts with offset 3, so a length written from no contact would change place 1's
  // value.
  for (int i = 0; i < core::kToolPlaceCount; ++i) rec.ToolPlaces[i].ToolLengthOffset = 3;

  core::TToolRecord t;
  core::InitToolRecord(t, 7);
  t.ToolNumber = 2, t.EngravingDepth = 0.2f, t.RetractHeight = 0.5f;
  t.FeedXY = 1.2f, t.FeedZ = 0.6f, t.SpindleSpeed = 20000, t.ToolLife = 0;
  std::vector<core::TPathRecord> all = {{1, 0, 0, 0}, {5, 20, 20, 0}, {6, 0, 0, 0}, {7, 0, 0, 0}};
  for (const core::TPathRecord& r : core::ToolToPathRecords(t)) all.push_back(r);
  all.push_back({11, 1, 1, 0});
  std::string bytes(all.size() * sizeof(core::TPathRecord), '\0');
  std::memcpy(bytes.data(), all.data(), bytes.size());
  std::ofstream(folder + "job.tmp", std::ios::binary) << bytes;
  m::TMachineJob job;
  // All job slots hold the same tool, but toolCount limits the job to one.
  job.tools.assign(m::kJobToolLimit, t);
  job.toolStats.assign(m::kJobToolLimit, m::TToolStatistics{12, 1, 1.0f});
  job.toolCount = 1;
  // The job is marked as loaded directly, with no LoadMachineJob call, so the tools and statistics
  // set here are the ones used.
  job.status = m::kJobLoaded;
  job.pathFile = folder + "job.tmp";
  job.extents.min = {1, 0, 0, 0};
  job.extents.max = {5, 100, 50, 1.0f};

  Start("answer ok\nwait 100000000\n");
  boxes.clear();
  m::RunMachineJob(rec, job, m::kRunJob);
  // Unary plus passes a value to the macro rather than a reference to the field.
  EXPECT_FLOAT_EQ(+rec.ToolPlaces[1].ToolLengthOffset, 3);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Text 839");
  // The peer's log still holds "LI 5 ", so the job did reach the probing before it ended.
  EXPECT_NE(peer.Log().find("LI 5 "), std::string::npos);
}

TEST_F(KuhlmannDriver, ThePositionQueryFillsAKind10Record) {
  Connected();
  core::TPathRecord p{};
  m::ReadMachinePosition(p, rec);
  // Copied into plain locals before comparing.
  const float x = p.x, y = p.y, z = p.z;
  EXPECT_EQ(p.kind, 10);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(z, 3);
}

// Unreadable replies give "0.00" here at line level. Only the job in the earlier test refuses
// them.
TEST_F(KuhlmannDriver, ReplyNumbersAreReadWithinTheLine) {
  const std::pair<const char*, const char*> ox[] = {
      {"N 30\r\n", "10.00"}, {"abc", "0.00"}, {"+-.", "0.00"}, {"x 1.5.5 9", "0.50"}, {"", "0.00"}};
  for (const auto& [reply, line] : ox) EXPECT_EQ(m::KuhlmannOxLine(reply), line) << reply;
  float x = 9, y = 9, z = 9;
  // Only two numbers: z is set to 0 rather than left at its 9.
  m::KuhlmannPositionOf("OT 12.5 -3", x, y, z);
  EXPECT_EQ(x, 12.5f);
  EXPECT_EQ(y, -3.0f);
  EXPECT_EQ(z, 0.0f);
}

}  // namespace
