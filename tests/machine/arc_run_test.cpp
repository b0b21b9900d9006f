// The arc-run collector with a recording driver: where runs end, what goes
// out as lines and what as arcs.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "machine/arc_run.hpp"
#include "machine/machine_driver.hpp"

namespace {

using core::TPathRecord;
using machine::ArcFitVariant;
using machine::TArcRun;
using machine::TRunArc;

struct TSent {
  bool arc;
  float x, y, z;  // the move's point, or the arc's end
  double sweep;   // degrees
};

struct TRecorder final : machine::TArcRunSink {
  std::vector<TSent> sent;
  void SendRunMove(const TPathRecord& p) override { sent.push_back({false, p.x, p.y, p.z, 0}); }
  void SendRunArc(const TRunArc& a, const TPathRecord& end) override {
    sent.push_back({true, end.x, end.y, end.z, a.sweep * 180 / std::numbers::pi});
  }
};

TPathRecord Line(double x, double y, double z = 0) { return TPathRecord{12, float(x), float(y), float(z)}; }
TPathRecord OnCircle(double r, double degrees, double z = 0) {
  const double a = degrees * std::numbers::pi / 180;
  return Line(r * std::cos(a), r * std::sin(a), z);
}

class ArcRun : public ::testing::Test {
 protected:
  void SetUp() override { machine::MachineErrorCode = 0; }
  void TearDown() override { machine::MachineErrorCode = 0; }
  TRecorder out;
};

// The run's middle point goes out as a line where the path turns sharply or
// the segment length jumps; on a smooth circle nothing goes out yet.
TEST_F(ArcRun, ASharpTurnOrALengthJumpEndsTheRunAtItsMiddlePoint) {
  struct Case {
    const char* name;
    TPathRecord a, b, c;
    bool ends;
  } cases[] = {
      {"90-degree corner", Line(0, 0), Line(10, 0), Line(10, 10), true},
      {"length x 12.5 on a circle", OnCircle(10, 0), OnCircle(10, 5), OnCircle(10, 5.4), true},
      {"even steps on the circle", OnCircle(10, 0), OnCircle(10, 5), OnCircle(10, 10), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out.sent.clear();
    TArcRun run(out, ArcFitVariant::Vhf, 0.01f);
    for (const TPathRecord& p : {c.a, c.b, c.c}) run.AddRunPoint(p);
    const float bx = c.b.x, by = c.b.y;
    if (c.ends) {
      ASSERT_EQ(out.sent.size(), 2u);
      EXPECT_FALSE(out.sent[1].arc);
      EXPECT_FLOAT_EQ(out.sent[1].x, bx);
      EXPECT_FLOAT_EQ(out.sent[1].y, by);
      EXPECT_EQ(run.Count(), 2u);
    } else {
      EXPECT_EQ(out.sent.size(), 1u);  // only the run's first point
      EXPECT_EQ(run.Count(), 3u);
    }
  }
}

TEST_F(ArcRun, AHeightChangeSendsThePendingRunThenTheMove) {
  TArcRun run(out, ArcFitVariant::Vhf, 0.01f);
  for (int k = 0; k <= 6; ++k) run.AddRunPoint(OnCircle(10, 5.0 * k));
  ASSERT_EQ(out.sent.size(), 1u);
  run.AddRunPoint(OnCircle(10, 30, -1));
  ASSERT_EQ(out.sent.size(), 3u);
  EXPECT_TRUE(out.sent[1].arc);
  const TPathRecord end = OnCircle(10, 30);
  const float ex = end.x, ey = end.y;
  EXPECT_FLOAT_EQ(out.sent[1].x, ex);
  EXPECT_FLOAT_EQ(out.sent[1].y, ey);
  EXPECT_NEAR(out.sent[1].sweep, 30, 0.05);
  EXPECT_FALSE(out.sent[2].arc);
  EXPECT_FLOAT_EQ(out.sent[2].z, -1);
  EXPECT_FLOAT_EQ(run.RunZ(), -1);
}

TEST_F(ArcRun, AFullBufferSendsTheFirst999PointsAndKeepsTheLastTwo) {
  TArcRun run(out, ArcFitVariant::Vhf, 0.01f);
  // A gentle arc: every point fits, only the buffer ends the run.
  for (int k = 0; k < 1000; ++k) run.AddRunPoint(OnCircle(1000, 0.01 * k));
  ASSERT_EQ(out.sent.size(), 2u);
  EXPECT_TRUE(out.sent[1].arc);
  const TPathRecord p999 = OnCircle(1000, 0.01 * 998), p1000 = OnCircle(1000, 0.01 * 999);
  const float x999 = p999.x, x1000 = p1000.x;
  EXPECT_FLOAT_EQ(out.sent[1].x, x999);
  EXPECT_EQ(run.Count(), 2u);
  run.FlushRun();  // points 999 and 1000: the second goes out as a line
  ASSERT_EQ(out.sent.size(), 3u);
  EXPECT_FALSE(out.sent[2].arc);
  EXPECT_FLOAT_EQ(out.sent[2].x, x1000);
}

TEST_F(ArcRun, ATinyRadiusGoesOutPointByPointLastIncluded) {
  TArcRun run(out, ArcFitVariant::Kuhlmann, 0.01f);
  for (int k = 0; k <= 6; ++k) run.AddRunPoint(OnCircle(0.01, 22.5 * k));
  run.FlushRun();
  ASSERT_EQ(out.sent.size(), 7u);
  for (int k = 0; k <= 6; ++k) {
    SCOPED_TRACE(k);
    const TPathRecord p = OnCircle(0.01, 22.5 * k);
    const float px = p.x, py = p.y;
    EXPECT_FALSE(out.sent[size_t(k)].arc);
    EXPECT_FLOAT_EQ(out.sent[size_t(k)].x, px);
    EXPECT_FLOAT_EQ(out.sent[size_t(k)].y, py);
  }
}

TEST_F(ArcRun, PastHalfATurnTheRunEndsWhereTheChordShrinks) {
  TArcRun run(out, ArcFitVariant::Vhf, 0.01f);
  int k = 0;
  for (; k <= 72 && out.sent.size() < 2; ++k) run.AddRunPoint(OnCircle(10, 5.0 * k));
  ASSERT_EQ(out.sent.size(), 2u);
  // Added up to 190 degrees: the chord to the second-to-last point (185)
  // is the first that is shorter than the one before.
  EXPECT_EQ(k - 1, 38);
  EXPECT_TRUE(out.sent[1].arc);
  EXPECT_NEAR(out.sent[1].sweep, 185, 0.2);  // single-precision angles near half a turn
}

TEST_F(ArcRun, AFullCircleOfShortLinesBecomesArcsInBothVariants) {
  for (ArcFitVariant v : {ArcFitVariant::Vhf, ArcFitVariant::Kuhlmann}) {
    SCOPED_TRACE(int(v));
    out.sent.clear();
    TArcRun run(out, v, 0.01f);
    for (int k = 0; k <= 72; ++k) run.AddRunPoint(OnCircle(10, 5.0 * k));
    run.FlushRun();
    double sweep = 0;
    size_t lines = 0;
    for (const TSent& s : out.sent) sweep += s.sweep, lines += s.arc ? 0 : 1;
    EXPECT_LE(out.sent.size(), 6u);
    EXPECT_LE(lines, 3u);  // the first point and the joints where a run restarts
    EXPECT_NEAR(sweep, 360, 11);
  }
}

TEST_F(ArcRun, NothingGoesOutWhileAnErrorIsSet) {
  TArcRun run(out, ArcFitVariant::Vhf, 0.01f);
  for (int k = 0; k <= 6; ++k) run.AddRunPoint(OnCircle(10, 5.0 * k));
  machine::MachineErrorCode = machine::kErrUserStop;
  run.FlushRun();
  EXPECT_EQ(out.sent.size(), 1u);
  EXPECT_EQ(run.Count(), 7u);
}

TEST_F(ArcRun, ThreePointArcsTurnBothWays) {
  const TRunArc ccw = machine::ArcThroughRunPoints(OnCircle(10, 0), OnCircle(10, 45), OnCircle(10, 90));
  EXPECT_NEAR(ccw.radius, 10, 1e-4);
  EXPECT_NEAR(ccw.sweep * 180 / std::numbers::pi, 90, 0.01);
  EXPECT_EQ(ccw.direction, 1.0f);
  const TRunArc cw = machine::ArcThroughRunPoints(OnCircle(10, 90), OnCircle(10, 45), OnCircle(10, 0));
  EXPECT_NEAR(cw.sweep * 180 / std::numbers::pi, -90, 0.01);
  EXPECT_EQ(cw.direction, 0.0f);
  const TRunArc straight = machine::ArcThroughRunPoints(Line(0, 0), Line(1, 1), Line(2, 2));
  EXPECT_DOUBLE_EQ(straight.radius, machine::kCollinearRunRadius);
  EXPECT_EQ(straight.sweep, 0);
}

}  // namespace
