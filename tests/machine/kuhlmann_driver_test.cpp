// The Kuhlmann driver against a simulated machine that answers its queries:
// the connect sequence byte for byte, feeds, spindle steps, moves, probing
// the tool length, the position query and the abort bytes.
#include <gtest/gtest.h>

#include "controller_peers.hpp"
#include "machine/kuhlmann_driver.hpp"

namespace {

namespace m = machine;
using machine_test::ControllerFixture;
using machine_test::KuhlmannPeer;

const std::string kConnectHead = std::string(30, '\x04') + " GN ZD " +
                                 "100.00000 100.00000 100.00000 100.00000\r\n"
                                 "480.000 300.000 60.000 360.000\r\n"
                                 "\x03 OS";
const std::string kConnectTail =
    "OEKD 100.00000 100.00000 100.00000 100.00000 3 1000\r\n"
    "KS FK9A FK8A KB 0 0 R 0\r\nVV\r\n";

class KuhlmannDriver : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    rec.MachineType = m::kKuhlmann;
    rec.OptionFlags.Set("0101");
    rec.RapidSpeed = 10;
    rec.AutoToolChanger = 'N';
    rec.KuhlmannStopOnClose = 'N';
  }
  size_t Connected() {
    Open();
    EXPECT_EQ(m::MachineErrorCode, 0);
    return Sent(kConnectHead.size() + kConnectTail.size()).size();
  }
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
    const size_t before = Sent(0).size();
    machine.osReply = c.state;
    machine.oxReply = c.ox;
    Open();
    EXPECT_EQ(m::MachineErrorCode, 0);
    const std::string expected = kConnectHead + c.middle + kConnectTail;
    EXPECT_EQ(SentAfter(before, expected.size()), expected);
    EXPECT_EQ(m::ComNoticeDelayMs, m::kComNoticeDelayMs);
    m::CloseMachine(rec, 1);
    peer.MapAsPort(folder, 1);
  }
}

TEST_F(KuhlmannDriver, SpindleSpeedsBecomeSteps) {
  const std::pair<float, int> cases[] = {{100, 100}, {7200, 0}, {7201, 1}, {60000, 127}, {44700, 121},
                                         {46000, 122}, {48700, 123}, {58500, 126}, {-5, 0}};
  for (const auto& [speed, step] : cases) EXPECT_EQ(m::KuhlmannSpindleStep(speed), step) << speed;
  const size_t before = Connected();
  m::SetMachineSpindleSpeed(rec, 44700);
  EXPECT_EQ(SentAfter(before, 8), "FD 121\r\n");
}

TEST_F(KuhlmannDriver, FeedsAreMetresPerMinuteAndDepthsGoDown) {
  const size_t before = Connected();
  m::SetMachineXYSpeed(rec, 20);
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
  const std::string expected = "WZ 3\n\x1b O*H\nFK8A FK9A \x1b O*A\n";
  EXPECT_EQ(SentAfter(before, expected.size()), expected);
  EXPECT_EQ(m::MachineDriverState(), nullptr);
  m::CloseMachine(rec, 1);  // finds no state: only the port closes
  EXPECT_EQ(m::ComPortOpen, 0);
}

TEST_F(KuhlmannDriver, ProbingFindsTheSurfaceAtTheFinestStep) {
  rec.StepZ = 0.001f;
  rec.ProbeX = 10, rec.ProbeY = 20, rec.ProbeStartZ = 1, rec.MaxProbeTravel = 20, rec.ProbeFeed = 0.5f;
  machine.surfaceDepth = 3.337f;
  Connected();
  const float z = m::ProbeZDown(rec);
  EXPECT_EQ(m::MachineErrorCode, 0);
  EXPECT_NEAR(z, 3.34f, 1e-4f);  // the first contact on the 0.005 grid
  Sent(1);
  machine.Answer();
  EXPECT_NEAR(machine.depth, 0, 1e-6f);  // back up at the end
}

// A search that runs past the longest travel touched nothing: no height,
// which the tool change turns into kind 8.
TEST_F(KuhlmannDriver, NoContactWithinTheLongestTravelMeasuresNothing) {
  rec.ProbeX = 10, rec.ProbeY = 20, rec.ProbeStartZ = 1, rec.MaxProbeTravel = 5;
  Connected();
  EXPECT_EQ(m::ProbeZDown(rec), -1.0f);
  EXPECT_EQ(m::MachineErrorCode, 0);
  EXPECT_LT(machine.depth, 1 + 5 + 0.001f);
}

TEST_F(KuhlmannDriver, ThePositionQueryFillsAKind10Record) {
  Connected();
  core::TPathRecord p{};
  m::ReadMachinePosition(p, rec);
  const float x = p.x, y = p.y, z = p.z;
  EXPECT_EQ(p.kind, 10);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(z, 3);
}

TEST_F(KuhlmannDriver, ReplyNumbersAreReadWithinTheLine) {
  const std::pair<const char*, const char*> ox[] = {
      {"N 30\r\n", "10.00"}, {"abc", "0.00"}, {"+-.", "0.00"}, {"x 1.5.5 9", "0.50"}, {"", "0.00"}};
  for (const auto& [reply, line] : ox) EXPECT_EQ(m::KuhlmannOxLine(reply), line) << reply;
  float x = 9, y = 9, z = 9;
  m::KuhlmannPositionOf("OT 12.5 -3", x, y, z);
  EXPECT_EQ(x, 12.5f);
  EXPECT_EQ(y, -3.0f);
  EXPECT_EQ(z, 0.0f);
}

}  // namespace
