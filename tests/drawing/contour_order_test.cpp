// Contour orientation: nested squares, a vertex on the test line, random
// nested polygons judged by shapely; reversal keeps every point.
#include "drawing/contour_order.hpp"

#include <cmath>
#include <numbers>
#include <random>

#include "path_pass_fixture.hpp"

namespace {

using namespace path_test;

// Used to space the star vertices evenly around the full circle.
constexpr double kPi = std::numbers::pi;

// A closed contour through the corners in the given order.
void AddRing(Records& out, const std::vector<std::pair<float, float>>& corners) {
  // Runs one step past the last corner, so the ring ends on its first corner again: four corners
  // give five records, a kind-11 move and four kind-10 lines.
  for (size_t i = 0; i <= corners.size(); ++i)
    out.push_back(P(i == 0 ? 11 : 10, corners[i % corners.size()].first, corners[i % corners.size()].second));
}

// With x0 < x1 and y0 < y1 the ring goes up the left side first. For (0,0)-(10,10) the shoelace
// sum is -200, an area of -100, so the ring is clockwise with y pointing up.
std::vector<std::pair<float, float>> Clockwise(float x0, float y0, float x1, float y1) {
  return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

using ContourOrder = PathPassTest;

TEST_F(ContourOrder, NestedClockwiseSquaresBecomeOuterAndHole) {
  struct Case {
    const char* what;
    std::vector<std::pair<float, float>> inner;
  };
  const Case cases[] = {
      {"nested squares", Clockwise(3, 3, 7, 7)},
      {"a corner on the outer square's test line (y = 5)", Clockwise(2, 5, 4, 8)},
  };
  // Each case writes a clockwise outer square and then a clockwise inner ring, and only the outer
  // one must come out turned round.
  for (const Case& c : cases) {
    Records in;
    AddRing(in, Clockwise(0, 0, 10, 10));
    AddRing(in, c.inner);
    Write("in.tmp", in);
    // Removed so that a call that writes nothing cannot leave the previous case's output to be
    // read.
    std::filesystem::remove(Path("out.tmp"));
    drawing::OrientContours(Path("in.tmp"), Path("out.tmp"), 1, 0, 0);
    const Records out = Read("out.tmp");
    ASSERT_EQ(out.size(), 10u) << c.what;
    // The outer square reversed: counter-clockwise from its old last point.
    const Records outer = {P(11, 0, 0, -4), P(10, 10, 0), P(10, 10, 10), P(10, 0, 10), P(10, 0, 0)};
    // The unary plus hands EXPECT_EQ a copy of each field, since EXPECT_EQ takes its arguments by
    // reference.
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(out[i].kind, outer[i].kind) << c.what << i;
      EXPECT_EQ(+out[i].x, +outer[i].x) << c.what << i;
      EXPECT_EQ(+out[i].y, +outer[i].y) << c.what << i;
      EXPECT_EQ(+out[i].z, +outer[i].z) << c.what << i;
    }
    // The hole as it was drawn, marked.
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(+out[5 + i].x, +in[5 + i].x) << c.what << i;
      EXPECT_EQ(+out[5 + i].y, +in[5 + i].y) << c.what << i;
    }
    // The hole's move carries -5 where the outer square's move carries -4.
    EXPECT_EQ(+out[5].z, -5.0f) << c.what;
  }
}

TEST_F(ContourOrder, RandomNestedPolygonsAreOrientedByDepth) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  Records in;
  auto star = [&](double cx, double cy, double rmin, double rmax, int n) {
    std::vector<std::pair<float, float>> ring;
    for (int i = 0; i < n; ++i) {
      // Each vertex is jittered by at most 0.8 of its angular step, so successive angles still
      // rise by at least 0.2 of a step and the ring stays simple around its centre.
      const double a = 2 * kPi * (i + 0.8 * u(random)) / n, r = rmin + (rmax - rmin) * u(random);
      ring.push_back({float(cx + r * std::cos(a)), float(cy + r * std::sin(a))});
    }
    // Half the rings are reversed, so the pass meets both directions at every depth.
    if (u(random) < 0.5) std::reverse(ring.begin(), ring.end());
    AddRing(in, ring);
  };
  // Shapes 70 apart with radii up to 30 never touch. Holes 12 from the centre with radii up to 6
  // reach at most 18, inside the outer radius of at least 20, and islands sit in the holes, so the
  // depths are 0, 1 and 2.
  for (int shape = 0; shape < 3; ++shape) {
    const double cx = 70.0 * shape;
    star(cx, 0, 20, 30, 40);
    for (int h = 0; h < 3; ++h) {
      const double hx = cx + 12 * std::cos(2.1 * h), hy = 12 * std::sin(2.1 * h);
      star(hx, hy, 4, 6, 12);
      star(hx, hy, 1, 2, 8);  // an island in the hole
    }
  }
  Write("in.tmp", in);
  drawing::OrientContours(Path("in.tmp"), Path("out.tmp"), 0, 0, 0);
  // The script reads 13-byte records (a byte and three little-endian floats) and checks that each
  // ring keeps its set of points. For each ring it counts the other polygons that contain its
  // first point, and requires counter-clockwise exactly at even depth.
  const std::string verdict = Python(R"(
import struct
from shapely.geometry import LinearRing, Polygon, Point
def rings(name):
    d = open(name, 'rb').read()
    out = []
    for i in range(len(d) // 13):
        k, x, y, z = struct.unpack_from('<Bfff', d, 13 * i)
        if k == 11: out.append([])
        out[-1].append((x, y))
    return out
src, got = rings('in.tmp'), rings('out.tmp')
if sorted(map(frozenset, src)) != sorted(map(frozenset, got)): raise SystemExit('points changed')
polys = [Polygon(r) for r in got]
bad = 0
for i, r in enumerate(got):
    depth = sum(1 for j, p in enumerate(polys) if j != i and p.contains(Point(r[0])))
    if LinearRing(r).is_ccw != (depth % 2 == 0): bad += 1
print('ok' if bad == 0 else '%d rings wrong' % bad, len(got))
)");
  // Only two characters are compared because the script appends the ring count.
  EXPECT_EQ(verdict.substr(0, 2), "ok") << verdict;
}

TEST_F(ContourOrder, ReversalKeepsEveryPoint) {
  // One contour of 150,000 points of kind 12 with their own z.
  Records in{P(11, 0, 0, 7)};
  for (int i = 1; i < 150000; ++i) in.push_back(P(12, float(i), float(i % 7), -float(i % 5)));
  Write("long.tmp", in);
  drawing::ReverseContourDirections(Path("long.tmp"), -1);
  EXPECT_EQ(core::FileErrorState, 0);
  const Records out = Read("long.tmp");
  ASSERT_EQ(out.size(), in.size());
  EXPECT_EQ(out[0].kind, 11);
  EXPECT_EQ(+out[0].x, +in.back().x);
  EXPECT_EQ(+out[0].z, 7.0f);  // the old start's z
  // Record i must be the old record n-1-i. So the last record is the old start with its z of 7,
  // and every record after the first is a kind-10 line whatever its old kind.
  for (size_t i = 1; i < out.size(); ++i) {
    const TPathRecord& was = in[in.size() - 1 - i];
    ASSERT_EQ(out[i].kind, 10);
    ASSERT_EQ(+out[i].x, +was.x);
    ASSERT_EQ(+out[i].z, +was.z);
  }

  // The whole file as one polyline, from its old last point.
  Write("two.tmp", {P(11, 0, 0), P(10, 1, 0), P(156, 5, 5), P(11, 2, 2), P(12, 3, 2, -1)});
  // Unlike the contour reversal above, the new start takes the old last record's z, -1. The
  // kind-156 record and the inner move both become lines.
  drawing::ReverseVectorFilePath(Path("two.tmp"));
  EXPECT_EQ(Kinds(Read("two.tmp")), (std::vector<uint8_t>{11, 10, 10, 10, 10}));
  EXPECT_EQ(+Read("two.tmp")[0].z, -1.0f);
  EXPECT_EQ(+Read("two.tmp")[4].x, 0.0f);
}

}  // namespace
