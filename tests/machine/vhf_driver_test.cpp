// The vhf cnc750 driver against a simulated controller: the initialisation
// file, speeds, moves, the tool changer, arcs, and the export file that
// takes the commands when the record names no port.
#include <gtest/gtest.h>

#include <fstream>

#include "controller_peers.hpp"
#include "machine/vhf_driver.hpp"

namespace {

namespace m = machine;
using machine_test::ControllerFixture;

// ZeroAtEveryConnect 'N' means the initialisation file is sent only once per program run.
// SmallestMove 0.005 sets the threshold tested below.
class VhfDriver : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    rec.MachineType = m::kVhf;
    rec.ZeroAtEveryConnect = 'N';
    rec.SmallestMove = 0.005f;
    rec.MaxFeed = 6;
  }
  // Binary mode keeps the CR LF in the text as written.
  void WriteDev(const std::string& text) { std::ofstream(folder + "VHF.DEV", std::ios::binary) << text; }
  // Connects with the initialisation already sent.
  void OpenQuiet() {
    // An empty but present file lets Open finish without the missing-file box, which no script
    // would answer.
    WriteDev("");
    Open();
    ASSERT_EQ(m::MachineErrorCode, 0);
  }
};

// Blanks, the {...} comments (one running over a line end) and CR LF are all dropped, leaving 18
// characters. Coordinates go out at 100 per unit, so the move to 1, 1 after the reconnect becomes
// A3100,100,0.
TEST_F(VhfDriver, TheInitialisationFileGoesOutWithoutBlanksCommentsAndLineEnds) {
  WriteDev("VS 100;{a comment} A3 0,0,0;\r\n{ends at the line end\r\nRM0;}");
  ASSERT_TRUE(m::VhfInitialisationDue());
  Open();
  EXPECT_EQ(Sent(18), "VS100;A30,0,0;RM0;");
  EXPECT_FALSE(m::VhfInitialisationDue());
  m::CloseMachine(rec, 1);
  // Sent once per program run unless the record asks for every connect.
  Open();
  m::MachineMoveTo(rec, true, 1, 1, 0);
  EXPECT_EQ(SentAfter(18), "VS-100000;A3100,100,0;");
}

// A missing file shows one box naming VHF.DEV and leaves MachineErrorCode at 0. The initialisation
// stays due, so the next Open sends the file once it exists.
TEST_F(VhfDriver, AMissingInitialisationFileWarnsAndIsTriedAgain) {
  Start("answer ok\nwait 100000000\n");
  Open();
  EXPECT_EQ(m::MachineErrorCode, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Ini-Datei VHF.DEV Text 1809");
  EXPECT_TRUE(m::VhfInitialisationDue());
  m::CloseMachine(rec, 1);
  WriteDev("RM0;");
  Open();
  EXPECT_EQ(Sent(4), "RM0;");
  EXPECT_FALSE(m::VhfInitialisationDue());
}

TEST_F(VhfDriver, SpeedsAreSentOnceBeforeTheMoveThatNeedsThem) {
  OpenQuiet();
  m::MachineMoveTo(rec, false, 1, 2, 3);      // the first linear move asks for its speed
  m::MachineMoveTo(rec, true, 10, 20, 3);     // 6 m/min = 100000 um/s, rapid sign
  m::MachineMoveTo(rec, true, 10, 25, 3);     // the same speed: no VS
  m::SetMachineXYSpeed(rec, 33.3f);
  m::MachineMoveTo(rec, false, 12, 25, 3);
  // Only a change in Y sends YA, only a change in X sends XA, and both send PA. The new XY speed
  // of 33.3 goes out as 33300.
  const std::string sent = "VS16666;A3100,200,300;VS-100000;PA1000,2000;YA2500;VS33300;XA1200;";
  EXPECT_EQ(Sent(sent.size()), sent);
}

// Tool n names changer place n - 1, and tool 0 sends SP with no place. A running spindle is
// stopped with RM0 before the change and restarted with RM1 and RV after it. Only what each case
// adds after `before` is compared.
TEST_F(VhfDriver, ToolChangesNameTheChangerPlace) {
  struct Case {
    int16_t tool;
    float spindle;
    const char* sent;
  } cases[] = {
      {1, 0, "RM0;SP0,1;!H0;!H0;"},
      {0, 0, "RM0;SP;!H0;!H0;"},
      {5, 18000, "RV18000;RM0;SP4,1;!H0;!H0;RM1;RV18000;"},
  };
  OpenQuiet();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    const size_t before = Sent(0).size();
    if (c.spindle > 0) m::SetMachineSpindleSpeed(rec, c.spindle);
    m::MachineToolChange(c.tool, rec);
    EXPECT_EQ(SentAfter(before, std::string(c.sent).size()), c.sent);
  }
}

TEST_F(VhfDriver, MovesBelowTheSmallestMoveAreNotSent) {
  OpenQuiet();
  m::MachineMoveTo(rec, false, 1, 2, 0);
  m::MachineMoveTo(rec, false, 1, 2, 0.004f);  // Z only, below +299
  m::MachineMoveTo(rec, false, 1, 2, 0.05f);
  // The Z step of 0.004 is below SmallestMove and is skipped. The step of 0.05 goes out as ZA5.
  EXPECT_EQ(Sent(24), "VS16666;A3100,200,0;ZA5;");
}

// Nineteen points 5 degrees apart on a circle of radius 10. With tolerance 0.01 they become one
// line to the start and one AA arc, which the simulated controller ends at 0, 1000.
TEST_F(VhfDriver, ArcsGoOutWithTheControllersSweepSign) {
  SetTolerance(0.01f);
  OpenQuiet();
  for (int k = 0; k <= 18; ++k) {
    const double a = 5.0 * k * M_PI / 180;
    m::MachineMoveTo(rec, false, float(10 * std::cos(a)), float(10 * std::sin(a)), 0);
  }
  m::CloseMachine(rec, 1);
  // The first point as a line, the quarter circle counter-clockwise (+90) as -90.
  EXPECT_EQ(Sent(29), "VS16666;A31000,0,0;AA0,0,-90;");
  const auto path = machine_test::VhfPath(peer.Log());
  ASSERT_EQ(path.size(), 2u);
  EXPECT_NEAR(path[1].x, 0, 1);
  EXPECT_NEAR(path[1].y, 1000, 1);
}

// Without SetTolerance all 19 points go out as linear moves.
TEST_F(VhfDriver, WithoutToleranceEveryLinearMoveIsSent) {
  OpenQuiet();
  for (int k = 0; k <= 18; ++k) {
    const double a = 5.0 * k * M_PI / 180;
    m::MachineMoveTo(rec, false, float(10 * std::cos(a)), float(10 * std::sin(a)), 0);
  }
  m::CloseMachine(rec, 1);
  const auto path = machine_test::VhfPath(Sent(1));
  EXPECT_EQ(path.size(), 19u);
}

// One job, once into the export file and once to the controller.
TEST_F(VhfDriver, TheExportFileHoldsTheStreamLineByLine) {
  // With ComPort 0 the job goes into MKontr_vhf.DAT: a header line, then one command per line
  // ending in CR LF, and nothing reaches the controller. With ComPort 1 the same job sends exactly
  // the file's text without the header and line ends.
  SetTolerance(0.01f);
  rec.Spray = 'J';
  const auto job = [&] {
    m::SetMachineSpindleSpeed(rec, 12000);
    m::MachineSpindleOn(rec);
    m::MachineMoveTo(rec, true, 5, 5, 0);
    for (int k = 0; k <= 30; ++k) {
      const double a = 3.0 * k * M_PI / 180;
      m::MachineMoveTo(rec, false, float(5 + 4 * std::cos(a)), float(5 + 4 * std::sin(a)), 0.2f);
    }
    m::MachineToolChange(2, rec);
    m::MachineMoveTo(rec, false, 1, 1, 0.3f);
    m::MachineSpindleOff(rec);
    m::CloseMachine(rec, 1);
  };
  rec.ComPort = 0;
  Open();
  job();
  EXPECT_EQ(m::MachineErrorCode, 0);
  const std::string file = machine_test::FileText(folder + "MKontr_vhf.DAT");
  EXPECT_EQ(file.rfind("Steuerungs-Initialisierung\r\n!O3,1;\r\nRV12000;\r\nRM1;\r\n", 0), 0u) << file;
  for (const std::string& line : machine_test::Split(file, '\n')) {
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    EXPECT_EQ(line.find_first_of("\r\n"), line.size() - 2);
  }
  EXPECT_NE(file.find("AA"), std::string::npos);
  EXPECT_EQ(peer.Log(), "");

  rec.ComPort = 1;
  Open();
  job();
  const std::string expected = machine_test::WithoutCrLf(file.substr(file.find('\n') + 1));
  EXPECT_EQ(Sent(expected.size()), expected);
}

// The notice is concatenated from text numbers 3159 to 3176 with blanks and CR LF. ShowVhfNotice
// shows it in one box.
TEST_F(VhfDriver, TheNoticeIsBuiltOfItsTexts) {
  const std::string n = m::VhfNoticeText();
  EXPECT_EQ(n.rfind("Text 3159 Text 3160 Text 3161 ", 0), 0u);
  EXPECT_NE(n.find("Text 3167 Text 3168\r\n\r\nText 3169\r\nText 3170 Text 3171 "), std::string::npos);
  EXPECT_EQ(n.substr(n.size() - 19), "Text 3175 Text 3176");
  Start("answer ok\nwait 100000000\n");
  m::ShowVhfNotice();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], n);
}

}  // namespace
