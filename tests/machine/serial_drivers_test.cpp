// The PC - NC, MIMAKI, Gravograph and Roland drivers against simulated
// controllers, and what every text-protocol driver shares: the closing
// commands after a stop and the refusal of a zero axis step.
#include <gtest/gtest.h>

#include "controller_peers.hpp"
#include "core/system_helpers.hpp"
#include "machine/engraver_driver.hpp"

namespace {

namespace m = machine;
using machine_test::ControllerFixture;

class PcNcDriver : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    rec.MachineType = m::kPcNc;
    rec.RapidSpeed = 6;
    peer.Reply("$Hzxy", "OK\r");
  }
  size_t Connected() {
    const uint32_t start = core::TickCountMs();
    Open();
    EXPECT_EQ(m::MachineErrorCode, 0);
    connectMs = core::TickCountMs() - start;
    return Sent(kConnect.size()).size();
  }
  const std::string kConnect = "@M0\r#G0,100\r#G9,17\r#C7,1\r@M1\r$Hzxy\r@M2\r";
  uint32_t connectMs = 0;
};

// The reply that comes at once is read, not purged: no 30-s wait.
TEST_F(PcNcDriver, TheConnectLinesComeInOrderAndTheReplyIsReadAtOnce) {
  EXPECT_EQ(Connected(), kConnect.size());
  EXPECT_EQ(peer.Log(), kConnect);
  EXPECT_LT(connectMs, 1000u);
}

TEST_F(PcNcDriver, LinearMovesUseTheShorterWordPerAxis) {
  const size_t before = Connected();
  m::MachineMoveTo(rec, false, 100, 0, 0);        // the first linear move is absolute
  m::MachineMoveTo(rec, false, 100.5f, 0, 0);     // relative 500 < absolute 100500
  m::MachineMoveTo(rec, true, 0.001f, 0, 0);
  m::MachineMoveTo(rec, false, 0.5f, 0, 0);       // relative 499 is not shorter than 500
  m::MachineMoveTo(rec, false, 0.5f, 0, 0);       // nothing moved: nothing sent
  m::SetMachineZSpeed(rec, 2);
  m::MachineMoveTo(rec, false, 0.5f, 0, -1.5f);   // equal lengths: absolute
  const std::string expected = "V9,X100000Y0Z0\rx500\rV0,X1Y0Z0\rV9,X500\rG9,2000\rV9,Z-1500\r";
  EXPECT_EQ(SentAfter(before, expected.size()), expected);
}

class MimakiDriver : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    rec.MachineType = m::kMimaki;
  }
};

TEST_F(MimakiDriver, CommandsEndWithCrInStepsAndSpeeds) {
  Open();
  m::MachineMoveTo(rec, false, 12.34f, 5, -1);
  m::MachineMoveTo(rec, true, 12.34f, 5, -1);  // a rapid is the same command
  m::SetMachineXYSpeed(rec, 33.6f);
  m::SetMachineZSpeed(rec, 2.5f);
  m::MachineSpindleOn(rec);
  m::SuspendMachine(rec);
  const auto commands = machine_test::Split(Sent(92), '\r');
  const std::vector<std::string> expected = {"DF;IN;ZP0;!MC0;IP;SC;IW;RO;VS;\r", "ZM1234,500,-100;\r",
                                             "ZM1234,500,-100;\r", "VS34;\r", "!VZ2.50;\r", "!MC1;\r",
                                             "!MC0;\r"};
  EXPECT_EQ(commands, expected);
}

class EngraverDriver : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    rec.MaxFeed = 6;
    rec.SmallestMove = 0.005f;
    rec.StopBetweenRepetitions = 'N';
    rec.PauseAtToolChange = 'N';
    rec.SwitchSpindle = 'J';
    rec.MinSpindleSpeed = 5000, rec.MaxSpindleSpeed = 20000;
  }
};

TEST_F(EngraverDriver, StartLinesByTypeAndPause) {
  struct Case {
    uint8_t type;
    char pause;
    std::string sent;
  } cases[] = {
      {m::kGravograph, 'N', "^DFV 100"},
      {m::kGravograph, 'J', "^DF!NRV 100"},
      {m::kRoland3D, 'J', "!NRV 100F 100"},
      {m::kRoland2D, 'J', "^IN;+^CS0;^CA0;^IW0,0,61000,40700;^PA;^PU;!RC20000;!MC1;!PZ0,4250;!PZ-100,200;^VS100!VZ100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    rec.MachineType = c.type;
    rec.StopBetweenRepetitions = c.pause;
    const size_t before = Sent(0).size();
    Open();
    EXPECT_EQ(SentAfter(before, c.sent.size()), c.sent);
    m::CloseMachine(rec, 1);
    peer.MapAsPort(folder, 1);
  }
}

TEST_F(EngraverDriver, MovesFeedsAndTheZFeedLimit) {
  struct Case {
    uint8_t type;
    std::string sent;
  } cases[] = {
      {m::kGravograph, "Z 1000 2000 -150V 50Z 1000 2000 0"},
      {m::kRoland3D, "Z 1000 2000 -150V 50F 50Z 1000 2000 0"},
      {m::kRoland2D, "^PD1000,2000;^VS80!VZ80^PD1000,2500;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    rec.MachineType = c.type;
    Open();
    const size_t before = Sent(1).size();
    m::MachineMoveTo(rec, false, 10, 20, 1.5f);
    m::MachineMoveTo(rec, false, 10, 20.004f, 1.5f);  // closer than the smallest move
    m::SetMachineZSpeed(rec, 80);
    m::MachineMoveTo(rec, false, 10, c.type == m::kRoland2D ? 25 : 20, 0);
    EXPECT_EQ(SentAfter(before, c.sent.size()), c.sent);
    m::CloseMachine(rec, 1);
    peer.MapAsPort(folder, 1);
  }
}

// One job, once into the export file and once over the port.
TEST_F(EngraverDriver, TheStreamIsTheExportFileWithoutLineEnds) {
  for (uint8_t type : {m::kGravograph, m::kRoland3D, m::kRoland2D}) {
    SCOPED_TRACE(int(type));
    rec.MachineType = type;
    rec.PauseAtToolChange = 'J';
    const auto job = [&] {
      Open();
      m::SetMachineSpindleSpeed(rec, 30000);
      m::MachineSpindleOn(rec);
      m::MachineMoveTo(rec, true, 1, 1, 0);
      m::SetMachineXYSpeed(rec, 20);
      m::MachineMoveTo(rec, false, 5, 1, 0.5f);
      m::MachineToolChange(2, rec);
      m::MachineMoveTo(rec, false, 5, 1, 0.5f);
      m::MachineSpindleOff(rec);
      m::CloseMachine(rec, 1);
    };
    rec.ComPort = 0;
    Start("answer no\nwait 100000000\n");
    boxes.clear();
    job();
    const std::string name = type == m::kGravograph ? m::kGravographExportFile : m::kRolandExportFile;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Datei \"" + name + "\"\r\n\xF6" "ffnen J/N");
    const std::string file = machine_test::FileText(folder + name);
    EXPECT_NE(file.find("\r\n"), std::string::npos);
    rec.ComPort = 1;
    const size_t before = Sent(0).size();
    job();
    const std::string expected = machine_test::WithoutCrLf(file);
    const std::string stream = SentAfter(before, expected.size());
    EXPECT_EQ(stream, expected);
    // Command by command, the lines of the file.
    std::vector<std::string> lines;
    for (const std::string& line : machine_test::Split(file, '\n')) lines.push_back(line.substr(0, line.size() - 2));
    EXPECT_EQ(machine_test::EngraverCommands(stream), lines);
    peer.MapAsPort(folder, 1);
  }
}

// After a stop every driver still stops its spindle, switches its outputs
// off, raises the tool to Z 0 over the last place it was sent to (moves
// held in a collector never went out) and sends its closing lines; the
// stop stays for ReportMachineError.
TEST_F(ControllerFixture, TheCloseAfterAStopStillSendsItsClosingCommands) {
  struct Case {
    uint8_t type;
    std::string tail;
  } cases[] = {
      {m::kMimaki, "!MC0;\rZM1200,1100,0;\r"},
      {m::kVhf, "RM0;!O3,0;!O1,0;VS-100000;ZA0;"},
      {m::kKuhlmann, "FKSA\r\nFK8A FK9A V 10\r\nZ 11 10.25 0\r\nSTOP"},
      {m::kPcNc, "V0,Z0\r@M0\r"},
      {m::kGravograph, "! 0Z 1200 1100 0H"},
      {m::kRoland3D, "!MC 0Z 1200 1100 0!ZM 0!ZM 0"},
      {m::kRoland2D, "^PU;!MC0;!PZ0,4250;^PU;"},
  };
  std::ofstream(folder + "VHF.DEV") << "";
  machine_test::KuhlmannPeer kuhlmann(peer);
  peer.Reply("$Hzxy", "OK\r");
  rec.Spray = rec.Extraction = 'J';
  rec.KuhlmannStopOnClose = 'J';
  SetTolerance(0.01f);  // with pending moves in the collectors of vhf and Kuhlmann
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    rec.MachineType = c.type;
    Open();
    ASSERT_EQ(m::MachineErrorCode, 0);
    for (int k = 0; k < 3; ++k) m::MachineMoveTo(rec, false, 10 + float(k), 10 + float(k * k) / 4, 1);
    const size_t before = Sent(1).size();
    // Neither the held moves nor new ones go out once the job is stopped.
    m::MachineErrorCode = m::kErrUserStop;
    m::MachineMoveTo(rec, false, 20, 20, 1);
    m::CloseMachine(rec, 1);
    EXPECT_EQ(SentAfter(before, c.tail.size()), c.tail);
    EXPECT_EQ(m::MachineErrorCode, m::kErrUserStop);
    m::MachineErrorCode = 0;
    peer.MapAsPort(folder, 1);
  }
}

// A damaged record with a zero axis step would divide every position by it.
TEST_F(ControllerFixture, AZeroStepRefusesToConnect) {
  for (uint8_t type : {m::kMimaki, m::kVhf, m::kKuhlmann, m::kGravograph, m::kRoland3D, m::kRoland2D}) {
    SCOPED_TRACE(int(type));
    rec.MachineType = type;
    rec.StepY = 0;
    Start("answer ok\nwait 100000000\n");
    boxes.clear();
    m::MachineErrorCode = 0;
    Open();
    EXPECT_EQ(m::MachineErrorCode, m::kErrUserStop);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Text 5710 Y");
    EXPECT_EQ(m::ComPortOpen, 0);
    m::MachineMoveTo(rec, false, 1, 1, 1);
    m::CloseMachine(rec, 1);
  }
  EXPECT_EQ(Sent(0), "");
}

}  // namespace
