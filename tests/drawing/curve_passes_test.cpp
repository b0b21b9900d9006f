// Corner rounding of a square, circles from half arcs, arcs as cubic pieces
// through the circle's points.
#include "drawing/curve_passes.hpp"

#include <cmath>
#include <numbers>

#include "path_pass_fixture.hpp"

namespace {

using namespace path_test;

constexpr double kPi = std::numbers::pi;

using CurvePasses = PathPassTest;

// Each rounded corner is cut 1 from its vertex: (10,10) gives A (10,9) and B (9,10). The points
// between lie on the quadratic Bezier with the vertex as control, at t = 0.25, 0.5, 0.75; for
// example x = 0.5625*10 + 0.375*10 + 0.0625*9 = 9.9375.
TEST_F(CurvePasses, SquareCornersBecomeBezierRuns) {
  Write("square.tmp", {P(11, 0, 0), P(10, 10, 0), P(10, 10, 10), P(10, 0, 10), P(10, 0, 0)});
  drawing::RoundVectorFileCorners(Path("square.tmp"), Path("round.tmp"), 0, 1.0f);
  const Records out = Read("round.tmp");
  // The corner at the first point after the start stays sharp, the next two
  // become A and four Bezier points ending in B, the last point stays.
  ASSERT_EQ(out.size(), 13u);
  EXPECT_EQ(out[0].kind, 11);
  for (size_t i = 1; i < out.size(); ++i) EXPECT_EQ(out[i].kind, 10);
  const std::pair<float, float> want[] = {{0, 0},        {10, 0},  {10, 9},  {9.9375f, 9.4375f}, {9.75f, 9.75f},
                                          {9.4375f, 9.9375f}, {9, 10}, {1, 10},  {0.5625f, 9.9375f}, {0.25f, 9.75f},
                                          {0.0625f, 9.4375f}, {0, 9},  {0, 0}};
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_NEAR(out[i].x, want[i].first, 1e-5) << i;
    EXPECT_NEAR(out[i].y, want[i].second, 1e-5) << i;
  }
}

TEST_F(CurvePasses, TwoHalfArcsBecomeOneCircleUnlessTheyTurnApart) {
  const float pi = float(kPi);
  Write("c.tmp", {P(11, 10, 0), P(13, 10, 0, pi), P(10, -10, 0), P(13, 10, pi, pi), P(10, 10, 0), P(9, 0, 0)});
  drawing::RecogniseCirclesInVectorFile(Path("c.tmp"), 0.01f);
  const Records circle = Read("c.tmp");
  // The two half arcs merge into one arc record with z 2 pi, and the second arc's end record goes
  // with it; the kind-9 record stays.
  ASSERT_EQ(Kinds(circle), (std::vector<uint8_t>{11, 13, 10, 9}));
  EXPECT_EQ(+circle[1].x, 10.0f);
  EXPECT_EQ(+circle[1].y, 0.0f);
  EXPECT_FLOAT_EQ(circle[1].z, float(2 * kPi));
  EXPECT_EQ(+circle[2].x, 10.0f);

  const Records apart = {P(11, 10, 0), P(13, 10, 0, pi), P(10, -10, 0), P(13, 10, pi, -pi), P(10, 10, 0), P(9, 0, 0)};
  Write("c.tmp", apart);
  // With the second arc's z at -pi the pair turns apart, so the file must stay the same byte for
  // byte.
  const std::string before = Bytes("c.tmp");
  drawing::RecogniseCirclesInVectorFile(Path("c.tmp"), 0.01f);
  EXPECT_EQ(Bytes("c.tmp"), before);
}

TEST_F(CurvePasses, ArcsBecomeCubicPiecesThroughTheCircle) {
  Write("a.tmp", {P(11, 10, 0), P(13, 10, 0, float(kPi / 2)), P(10, 0, 10)});
  drawing::ArcsToBezierInVectorFile(Path("a.tmp"));
  const Records out = Read("a.tmp");
  // A quarter arc of radius 10 becomes three pieces of pi/6. Each piece is a kind-14 and a kind-15
  // control point followed by a kind-16 end.
  ASSERT_EQ(Kinds(out), (std::vector<uint8_t>{11, 14, 15, 16, 14, 15, 16, 14, 15, 16}));
  // t1 and t2 = 1 - t1 sit symmetrically in each piece, and the cubic at each must meet the circle
  // at the matching angle within 1e-5.
  const double t1 = 1 / 2.93, t2 = 1.93 / 2.93, piece = kPi / 6;
  double sx = 10, sy = 0;
  for (int i = 0; i < 3; ++i) {
    const TPathRecord &c1 = out[size_t(1 + 3 * i)], &c2 = out[size_t(2 + 3 * i)], &e = out[size_t(3 + 3 * i)];
    auto at = [&](double t, double s, double a, double b, double f) {
      return (1 - t) * (1 - t) * (1 - t) * s + 3 * t * (1 - t) * (1 - t) * a + 3 * t * t * (1 - t) * b + t * t * t * f;
    };
    for (const double t : {t1, t2}) {
      const double angle = piece * (i + t);
      EXPECT_NEAR(at(t, sx, c1.x, c2.x, e.x), 10 * std::cos(angle), 1e-5) << i;
      EXPECT_NEAR(at(t, sy, c1.y, c2.y, e.y), 10 * std::sin(angle), 1e-5) << i;
    }
    // The next piece starts where this one ended.
    sx = e.x, sy = e.y;
  }
  EXPECT_EQ(+out.back().x, 0.0f);  // the end point record given
  EXPECT_EQ(+out.back().y, 10.0f);

  // An arc no longer than 0.1: two lines, the end point record dropped.
  Write("a.tmp", {P(11, 0.05f, 0), P(13, 0.05f, 0, 1), P(10, 0.027f, 0.042f)});
  drawing::ArcsToBezierInVectorFile(Path("a.tmp"));
  const Records lines = Read("a.tmp");
  ASSERT_EQ(Kinds(lines), (std::vector<uint8_t>{11, 10, 10}));
  EXPECT_NEAR(lines[1].x, 0.05 * std::cos(0.5), 1e-6);
  EXPECT_NEAR(lines[2].y, 0.05 * std::sin(1.0), 1e-6);
}

}  // namespace
