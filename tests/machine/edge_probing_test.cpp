// The edge probing cycles against the simulated LANG MCG controller: the
// rectangle, special and circle results, the angle turned by the axis
// letters, the Z level, the start-point question, and the failures that
// must store nothing.
#include "machine/edge_probing.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/param_store.hpp"
#include "machine/machine_driver.hpp"
#include "machine/mcg_driver.hpp"
#include "machine_fixture.hpp"
#include "mcg_peer.hpp"

namespace {

using machine_test::McgPeer;
namespace m = machine;

class EdgeProbing : public machine_test::MachineFixture {
 protected:
  core::TMachineRecord rec{};
  McgPeer mcg{0.001f, 0.001f, 0.001f};

  void SetUp() override {
    MachineFixture::SetUp();
    m::ResetMachineDriverState();
    core::ReadParamBlock(core::kMachineBlock, &rec, int(sizeof rec));
    mcg.ConnectAsPort1(folder, rec);
    std::memcpy(rec.AxisLetters, "XYZA", 4);
    rec.AutoProbing = 'J';
    rec.CurrentFixture = 2;
    rec.Fixtures[1].X = 7, rec.Fixtures[1].Y = 8, rec.Fixtures[1].Z = 9;
    for (int i = 0; i < 27; ++i) rec.ProbingCycle[i] = 0;
    rec.ProbingCycle[m::kMaxProbeTravel] = 100;
    rec.ProbingCycle[m::kProbeTipDiameter] = 0;
  }
  void TearDown() override {
    m::ResetMcgDriverState();
    m::ResetMachineDriverState();
    MachineFixture::TearDown();
  }
  void SetStart(int index, float x, float y, float z) {
    rec.ProbingCycle[index] = x, rec.ProbingCycle[index + 1] = y, rec.ProbingCycle[index + 2] = z;
  }
  void Probe(m::TEdgeProbe& p, int k) {
    p.selected = k;
    m::ProbeSelectedEdge(p, rec);
  }
};

TEST_F(EdgeProbing, RectangleCentreFromTwoEdgesStoresOnlyX) {
  mcg.AddBlock(10, -50, 50, 50, 0);
  SetStart(m::kEdgeStart, 0, 0, 5);      // +X edge, probed along 0 degrees
  SetStart(m::kEdgeStart + 6, 60, 0, 5); // -X edge, along 180 degrees
  m::TEdgeProbe p;
  Probe(p, 1);
  Probe(p, 3);
  EXPECT_EQ(p.probedMask, 0x5);
  EXPECT_NEAR(p.resultX, 30, 0.002f);
  EXPECT_EQ(p.resultY, m::kProbeUnset);
  Start("answer ok\nwait 100000000\n");
  boxes.clear();
  float outX = 1, outY = 2;
  EXPECT_EQ(m::AcceptEdgeResults(p, outX, outY), m::kEdgeAccepted);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Text 3037");
  EXPECT_NEAR(outX, 30, 0.002f);
  EXPECT_EQ(outY, 2);
}

TEST_F(EdgeProbing, SpecialCycleOffsetsTheYEdgeByTheAxisLetter) {
  rec.AxisLetters[1] = 'y';  // machine Y runs against the workpiece's: +Y probes towards machine -Y
  rec.ProbingCycle[m::kYEdgeOffset] = 5;
  mcg.AddBlock(-50, -50, 50, 20, 0);
  SetStart(m::kEdgeStart + 3, 0, 30, 5);
  m::TEdgeProbe p;
  p.cycle = m::TEdgeCycle::RectangleSpecial;
  Probe(p, 2);
  EXPECT_NEAR(p.edge[1], 20, 0.002f);
  EXPECT_NEAR(p.resultY, 15, 0.002f);
  EXPECT_EQ(p.resultX, m::kProbeUnset);
}

TEST_F(EdgeProbing, CircleCentreAndRadius) {
  mcg.AddCylinder(0, 0, 10, 0);
  rec.ProbingCycle[m::kProbeTipDiameter] = 2;
  const float starts[3][4] = {{20, 0, 5, 180}, {-20, 0, 5, 0}, {0, 20, 5, -90}};
  for (int k = 0; k < 3; ++k) {
    SetStart(m::kPointStart + 4 * k, starts[k][0], starts[k][1], starts[k][2]);
    rec.ProbingCycle[m::kPointStart + 4 * k + 3] = starts[k][3];
  }
  m::TEdgeProbe p;
  p.cycle = m::TEdgeCycle::Circle;
  for (int k = 1; k <= 3; ++k) Probe(p, k);
  EXPECT_NEAR(p.px[0], 10, 0.002f);
  EXPECT_NEAR(p.px[1], -10, 0.002f);
  EXPECT_NEAR(p.py[2], 10, 0.002f);
  EXPECT_NEAR(p.resultX, 0, 0.002f);
  EXPECT_NEAR(p.resultY, 0, 0.002f);
  EXPECT_NEAR(p.radius, 9, 0.002f);

  // The inner circle probes all three from the bore start in one go.
  McgPeer bore{0.001f, 0.001f, 0.001f};
  bore.pty.MapAsPort(folder, 1);
  bore.AddBore(3, 4, 6, 0);
  SetStart(m::kBoreStart, 3, 4, 5);
  for (const auto& [k, angle] : std::vector<std::pair<int, float>>{{0, 30}, {1, 150}, {2, -90}})
    rec.ProbingCycle[m::kPointStart + 4 * k + 3] = angle;
  m::TEdgeProbe inner;
  inner.cycle = m::TEdgeCycle::InnerCircle;
  m::ProbeSelectedEdge(inner, rec);
  EXPECT_EQ(inner.probedMask, 0x7);
  EXPECT_NEAR(inner.resultX, 3, 0.003f);
  EXPECT_NEAR(inner.resultY, 4, 0.003f);
  EXPECT_NEAR(inner.radius, 5, 0.003f);
  mcg.pty.Attach();
}

TEST_F(EdgeProbing, RadiusBelowHalfTheTipShowsZeroAndCollinearContactsAreRefused) {
  rec.ProbingCycle[m::kProbeTipDiameter] = 4;
  m::TEdgeProbe p;
  p.cycle = m::TEdgeCycle::Circle;
  m::StoreEdgeContact(p, rec, 0, 1, 0);
  m::StoreEdgeContact(p, rec, 1, -1, 0);
  EXPECT_TRUE(m::StoreEdgeContact(p, rec, 2, 0, 1));
  EXPECT_EQ(p.radius, 0);
  Start("answer ok\nwait 100000000\n");
  boxes.clear();
  m::TEdgeProbe line;
  line.cycle = m::TEdgeCycle::Circle;
  m::StoreEdgeContact(line, rec, 0, 0, 0);
  m::StoreEdgeContact(line, rec, 1, 1, 0);
  EXPECT_FALSE(m::StoreEdgeContact(line, rec, 2, 2, 0));
  EXPECT_EQ(line.resultX, m::kProbeUnset);
  EXPECT_EQ(line.resultY, m::kProbeUnset);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("5681"), std::string::npos);
}

TEST_F(EdgeProbing, AxisLettersTurnTheProbeAngle) {
  struct Case {
    char x, y;
    float angle, want;
  };
  for (const Case& c : std::vector<Case>{{'x', 'Y', 0, -180}, {'Y', 'X', 0, 0}, {'X', 'Y', 90, 90},
                                         {'X', 'y', 90, -90}, {'y', 'x', 0, 0}, {'X', 'Y', 270, -90}}) {
    rec.AxisLetters[0] = c.x, rec.AxisLetters[1] = c.y;
    bool known = false;
    EXPECT_FLOAT_EQ(m::MachineProbeAngle(rec, c.angle, known), c.want) << c.x << c.y << c.angle;
    EXPECT_TRUE(known);
  }
  rec.AxisLetters[1] = 'Z';
  bool known = true;
  m::MachineProbeAngle(rec, 0, known);
  EXPECT_FALSE(known);
}

TEST_F(EdgeProbing, ZLevelAddsTheProbeLength) {
  mcg.AddBlock(-100, -100, 100, 100, 12.5f);
  rec.ProbingCycle[m::kZProbeLength] = 3;
  Start("key F1\nwait 100000000\n");
  m::ProbeFixtureZ(rec, 2);
  const float z = rec.Fixtures[1].Z;
  EXPECT_NEAR(z, 15.5f, 0.002f);

  // No contact within the travel: the fixture keeps its Z.
  McgPeer empty{0.001f, 0.001f, 0.001f};
  empty.pty.MapAsPort(folder, 1);
  rec.Fixtures[1].Z = 9;
  Start("key F1\nwait 100000000\n");
  m::ProbeFixtureZ(rec, 2);
  const float kept = rec.Fixtures[1].Z;
  EXPECT_EQ(kept, 9);
  mcg.pty.Attach();
}

TEST_F(EdgeProbing, UnsetStartPointsAskForTheFixturePosition) {
  for (bool yes : {false, true}) {
    Start(yes ? "answer yes\nwait 100000000\n" : "answer no\nwait 100000000\n");
    boxes.clear();
    for (int i = 0; i < 27; ++i) rec.ProbingCycle[i] = 0;
    m::OfferFixtureStart(m::TEdgeCycle::Rectangle, rec, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Text 3074\r\nText 3075\r\nText 3076");
    for (int k = 0; k < 4; ++k) {
      const float x = rec.ProbingCycle[3 * k], y = rec.ProbingCycle[3 * k + 1];
      EXPECT_EQ(x, yes ? 7 : 0);
      EXPECT_EQ(y, yes ? 8 : 0);
    }
  }
  boxes.clear();
  m::OfferFixtureStart(m::TEdgeCycle::Rectangle, rec, 2);  // all set now: no question
  EXPECT_TRUE(boxes.empty());
}

TEST_F(EdgeProbing, FailedProbesStoreNothing) {
  struct Case {
    const char* what;
    const char* script;
    bool hangUp;
    float travel;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"overrun", "wait 100000000\n", false, 5, "Me\xDFweg wurde \xFC" "berschritten!"},
      {"Esc", "wait 3000\nkey Esc\nanswer yes\nwait 100000000\n", false, 1000, "Abbruch mit <Es>!"},
      {"hang-up", "wait 100000000\n", true, 100, "Schnittstellenfehler!"},
  };
  for (const Case& c : cases) {
    McgPeer peer{0.001f, 0.001f, 0.001f};
    peer.pty.MapAsPort(folder, 1);
    if (c.hangUp) peer.HangUpAt(0x8E, 2);
    Start(c.script);
    rec.ProbingCycle[m::kMaxProbeTravel] = c.travel;
    SetStart(m::kEdgeStart, 1, 2, 3);
    m::TEdgeProbe p;
    Probe(p, 1);
    EXPECT_EQ(p.probedMask, 0) << c.what;
    EXPECT_EQ(p.edge[0], 0) << c.what;
    EXPECT_EQ(m::LastMcgProbeMessage(), c.message) << c.what;
    m::MachineErrorCode = 0;
  }
  mcg.pty.Attach();
}

// The dialog as the user drives it: probe +X, choose -X, probe it, accept;
// the fixture takes the centre in X and keeps its Y. Esc in a field leaves
// everything as it was.
TEST_F(EdgeProbing, TheDialogProbesAndAcceptsWithItsButtons) {
  mcg.AddBlock(10, -50, 50, 50, 0);
  SetStart(m::kEdgeStart, 0, 1, 5);
  SetStart(m::kEdgeStart + 3, 30, -60, 5);
  SetStart(m::kEdgeStart + 6, 60, 0, 5);
  SetStart(m::kEdgeStart + 9, 30, 60, 5);
  const int left = ((core::ScreenMaxX + 1) / 2 - 192) / 8 * 8, right = left + 383;
  const int top = ((core::ScreenMaxY + 1) / 2 / 16 - 12) * 16;
  auto click = [](int x, int y) { return "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait 50\n"; };
  const std::string probe = click(right - 68, top + 75), accept = click(right - 68, top + 107);
  Start("wait 50\n" + probe + click(left + 170, top + 78) + "wait 50\n" + probe + accept +
        "answer ok\nwait 100000000\n");
  m::TMachineJob job;
  uint8_t state = 0;
  boxes.clear();
  m::RunEdgeProbingDialog(m::TEdgeCycle::Rectangle, rec, job, 2, state);
  EXPECT_EQ(state, m::kEdgeAccepted);
  const float x = rec.Fixtures[1].X, y = rec.Fixtures[1].Y;
  EXPECT_NEAR(x, 30, 0.002f);
  EXPECT_EQ(y, 8);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "Text 3037");

  Start("answer no\nwait 50\nkey Esc\nwait 100000000\n");  // the circle's start points are unset
  rec.Fixtures[1].X = 7;
  m::RunEdgeProbingDialog(m::TEdgeCycle::Circle, rec, job, 2, state);
  EXPECT_EQ(state, m::kEdgeCancelled);
  const float kept = rec.Fixtures[1].X;
  EXPECT_EQ(kept, 7);
}

}  // namespace
