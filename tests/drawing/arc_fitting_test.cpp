// Arc fitting: runs on a circle become one arc in each output form; lines
// and zig-zags stay points; a run past a half circle splits; the feed by
// radius; far from the origin it still ends; and shapely's Hausdorff
// distance judges the flattened output of random paths.
#include "drawing/arc_fitting.hpp"

#include <cmath>
#include <numbers>
#include <random>
#include <sstream>

#include "core/param_store.hpp"
#include "path_pass_fixture.hpp"

namespace {

using namespace path_test;
using drawing::FitArcsInVectorFile;

constexpr double kPi = std::numbers::pi;

// Points on a circle from angle a0 to a1 (radians), count of them, as a
// contour start and lines.
Records ArcPoints(double cx, double cy, double r, double a0, double a1, int count) {
  Records out;
  for (int i = 0; i < count; ++i) {
    const double a = a0 + (a1 - a0) * i / (count - 1);
    out.push_back(P(i == 0 ? 11 : 10, float(cx + r * std::cos(a)), float(cy + r * std::sin(a))));
  }
  return out;
}

class ArcFitting : public PathPassTest {
 protected:
  Records Fit(const Records& in, int32_t flags, float maxAngle = 0.5f, float tolerance = 0.01f,
              float maxRadius = 1000.0f) {
    Write("in.tmp", in);
    EXPECT_TRUE(FitArcsInVectorFile(Path("in.tmp"), Path("out.tmp"), flags, maxAngle, tolerance, maxRadius));
    return Read("out.tmp");
  }
};

TEST_F(ArcFitting, AQuarterCircleBecomesOneArcInEachForm) {
  const Records quarter = ArcPoints(0, 0, 10, 0, kPi / 2, 36);

  const Records arc = Fit(quarter, 0);
  ASSERT_EQ(Kinds(arc), (std::vector<uint8_t>{11, 13, 10}));
  EXPECT_NEAR(arc[1].x, 10.0f, 1e-4);
  EXPECT_NEAR(std::cos(arc[1].y), 1.0, 1e-6);  // starts at angle 0
  EXPECT_NEAR(arc[1].z, kPi / 2, 1e-4);        // counter-clockwise
  EXPECT_EQ(+arc[2].x, +quarter.back().x);

  // Run backwards the sweep turns negative.
  Records backwards(quarter.rbegin(), quarter.rend());
  backwards.front().kind = 11, backwards.back().kind = 10;
  const Records cw = Fit(backwards, 0);
  ASSERT_EQ(Kinds(cw), (std::vector<uint8_t>{11, 13, 10}));
  EXPECT_NEAR(cw[1].z, -kPi / 2, 1e-4);

  // Mode 1 with 0.5 rad: four pieces, each a centre and its end on the circle.
  const Records pieces = Fit(quarter, 1, 0.5f);
  ASSERT_EQ(Kinds(pieces), (std::vector<uint8_t>{11, 19, 10, 19, 10, 19, 10, 19, 10}));
  for (int i = 1; i <= 4; ++i) {
    const TPathRecord& centre = pieces[size_t(2 * i - 1)];
    const TPathRecord& end = pieces[size_t(2 * i)];
    EXPECT_NEAR(centre.x, 0.0f, 1e-4);
    EXPECT_NEAR(centre.y, 0.0f, 1e-4);
    EXPECT_EQ(+centre.z, 1.0f);
    EXPECT_NEAR(std::atan2(end.y, end.x), kPi / 8 * i, 1e-4);
  }

  // Mode 2: the centre with the sweep.
  const Records swept = Fit(quarter, 2);
  ASSERT_EQ(Kinds(swept), (std::vector<uint8_t>{11, 19, 10}));
  EXPECT_NEAR(swept[1].z, kPi / 2, 1e-4);
}

TEST_F(ArcFitting, LinesAndZigZagsStayPoints) {
  Records line, zigzag;
  for (int i = 0; i < 40; ++i) {
    line.push_back(P(i == 0 ? 11 : 10, 0.3f * float(i), 0.1f * float(i)));
    zigzag.push_back(P(i == 0 ? 11 : 10, float(i), float(i % 2)));
  }
  for (const Records* in : {&line, &zigzag}) {
    const Records out = Fit(*in, 0);
    ASSERT_EQ(out.size(), in->size());
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].kind, (*in)[i].kind);
      EXPECT_EQ(+out[i].x, +(*in)[i].x);
      EXPECT_EQ(+out[i].y, +(*in)[i].y);
    }
  }
}

TEST_F(ArcFitting, ARunPastAHalfCircleSplits) {
  // 300 degrees: the chord starts to shrink after the half circle.
  const Records out = Fit(ArcPoints(5, 5, 10, 0, 300 * kPi / 180, 120), 0);
  double total = 0.0;
  int arcs = 0;
  for (const TPathRecord& r : out) {
    if (r.kind != 13) continue;
    ++arcs;
    EXPECT_LE(std::fabs(r.z), kPi + 0.1);
    EXPECT_NEAR(r.x, 10.0f, 1e-3);
    total += r.z;
  }
  EXPECT_GE(arcs, 2);
  EXPECT_NEAR(total, 300 * kPi / 180, 1e-3);
}

TEST_F(ArcFitting, FeedByRadiusKeepsThePointsAtTheInterpolatedFeed) {
  drawing::TArcFitParams params{};
  core::ReadParamBlock(drawing::kArcFitBlock, &params, int(sizeof params));
  params.FeedRecords = 1;
  core::WriteParamBlock(drawing::kArcFitBlock, &params, int(sizeof params));

  const Records in = ArcPoints(0, 0, 3, 0, kPi / 2, 30);
  const Records out = Fit(in, drawing::kArcFeedByRadius);
  ASSERT_EQ(out.size(), in.size() + 1);
  EXPECT_EQ(out[1].kind, 156);
  EXPECT_FLOAT_EQ(out[1].x, 0.23f * params.FeedLimit);  // 20 % at 2 mm, 30 % at 5 mm
  for (size_t i = 1; i < in.size(); ++i) EXPECT_EQ(+out[i + 1].x, +in[i].x);
}

TEST_F(ArcFitting, FarFromTheOriginItEnds) {
  // The ends share their height, so the circle's start point is raised; at
  // y = 40000 a raise of 0.0001 is lost in single precision.
  Records in;
  const int n = 21;
  for (int i = 0; i < n; ++i) {
    const double a = kPi / 6 + (kPi * 2 / 3) * i / (n - 1);
    in.push_back(P(i == 0 ? 11 : 10, float(3 * std::cos(a)), float(40000 + 3 * std::sin(a))));
  }
  in.back().y = in.front().y;
  const Records out = Fit(in, 0, 0.5f, 0.01f);
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(+out.back().x, +in.back().x);
  EXPECT_EQ(+out.back().y, +in.back().y);
}

TEST(ArcSweep, IsReducedUntilTheArcEndsWithItsRunOrRefused) {
  // An arc of radius 10 from angle 0; pk lies where a sweep of 60 degrees ends.
  const TPathRecord p0 = P(10, 10, 0);
  const double r = 10, deg = kPi / 180;
  auto on = [&](double a) { return P(10, float(r * std::cos(a)), float(r * std::sin(a))); };
  double sweep = 60 * deg;
  EXPECT_TRUE(drawing::FitArcSweep(p0, on(60 * deg), r, 0, sweep));
  EXPECT_NEAR(sweep, 60 * deg, 1e-12);
  // pk 1 degree short of the arc's end: two reductions of 0.5 degree.
  sweep = 60 * deg;
  EXPECT_TRUE(drawing::FitArcSweep(p0, on(59 * deg), r, 0, sweep));
  EXPECT_NEAR(sweep, 59 * deg, 1e-12);
  // A sweep of 1.01 degrees whose pk lies 1 degree short: the reductions
  // (0.51 degree, then 0.9 times) never come within 0.002 mm of it.
  sweep = 1.01 * deg;
  EXPECT_FALSE(drawing::FitArcSweep(p0, on(0.01 * deg), r, 0, sweep));
  EXPECT_NEAR(sweep, 1.01 * deg, 1e-12);  // left as it was
}

TEST_F(ArcFitting, FlattenedOutputStaysWithinTheToleranceOfTheInput) {
  // Random arcs (radius 1-50 mm, sampled every 0.3 mm) mixed with zig-zags.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Records in{P(11, 0, 0)};
  std::ostringstream circles;
  double x = 0, y = 0, heading = 0;
  for (int piece = 0; piece < 30; ++piece) {
    if (piece % 3 == 2) {
      for (int i = 0; i < 8; ++i) {
        heading += (i % 2 ? 1.0 : -1.0) * kPi / 2;
        x += 2 * std::cos(heading), y += 2 * std::sin(heading);
        in.push_back(P(10, float(x), float(y)));
      }
      continue;
    }
    const double r = 1 + 49 * unit(random), side = unit(random) < 0.5 ? 1.0 : -1.0;
    const double sweep = (0.5 + 4 * unit(random)) * side;
    const double cx = x - side * r * std::sin(heading), cy = y + side * r * std::cos(heading);
    const double a0 = std::atan2(y - cy, x - cx);
    const int steps = int(std::fabs(sweep) * r / 0.3);
    for (int i = 1; i <= steps; ++i) {
      const double a = a0 + sweep * i / steps;
      in.push_back(P(10, float(cx + r * std::cos(a)), float(cy + r * std::sin(a))));
    }
    x = in.back().x, y = in.back().y, heading += sweep;
    circles << cx << ' ' << cy << ' ' << r << '\n';
  }
  Fit(in, 7, 0.5f, 0.01f);
  std::ofstream(Path("circles.txt")) << circles.str();
  const std::string verdict = Python(R"(
import math, struct
from shapely.geometry import LineString
def points(name):
    data = open(name, 'rb').read()
    recs = [struct.unpack_from('<Bfff', data, 13 * i) for i in range(len(data) // 13)]
    return [(r[1], r[2]) for r in recs if r[0] in (10, 11, 12)]
src, out = points('in.tmp'), points('out.tmp')
circles = [tuple(map(float, l.split())) for l in open('circles.txt')]
def sagitta(a, b):
    worst = 0.0
    for cx, cy, r in circles:
        if all(abs(math.hypot(p[0] - cx, p[1] - cy) - r) < 0.02 for p in (a, b)):
            worst = max(worst, math.dist(a, b) ** 2 / (8 * r))
    return worst
chord = max(sagitta(a, b) for line in (src, out) for a, b in zip(line, line[1:]))
d = LineString(src).hausdorff_distance(LineString(out))
print('ok' if d <= 0.01 + chord + 1e-4 else 'far', d, 0.01 + chord, len(src), len(out))
)");
  EXPECT_EQ(verdict.substr(0, 2), "ok") << verdict;
  // The judge saw arcs, not the input points again: mode 0 finds them.
  int arcs = 0;
  for (const TPathRecord& r : Fit(in, 0)) arcs += r.kind == 13;
  EXPECT_GE(arcs, 20);
}

}  // namespace
