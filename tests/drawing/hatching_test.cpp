// Hatching: shapely's intersection of each written line with the even-odd
// area judges random polygons with holes and the box mode at two angles;
// nested squares, nudged lines, short pieces, directions, the joined zig-zag
// in a U, and the error codes.
#include "drawing/hatching.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <sstream>

#include "path_pass_fixture.hpp"

namespace {

using namespace path_test;
using drawing::HatchArea;
using drawing::THatchParams;

constexpr double kPi = std::numbers::pi;
using Ring = std::vector<std::pair<double, double>>;

// The judge: the output pieces, turned back into the frame of the lines,
// grouped by line; each line's pieces must equal shapely's intersection of
// that line with the even-odd area (each end shortened by the inset). The
// lines must follow each other at about the spacing over the whole area.
const char kJudge[] = R"(
import math, struct, sys
from functools import reduce
from shapely.geometry import Polygon, LineString
def turn(x, y, a):
    return (x * math.cos(a) - y * math.sin(a), x * math.sin(a) + y * math.cos(a))
def judge(rings_file, out_file, angle, inset, spacing):
    rings = [list(map(float, l.split())) for l in open(rings_file) if l.strip()]
    polys = [Polygon([turn(r[i], r[i + 1], -angle) for i in range(0, len(r), 2)]) for r in rings]
    area = reduce(lambda a, b: a.symmetric_difference(b), polys)
    data = open(out_file, 'rb').read()
    recs = [struct.unpack_from('<Bff', data, 9 * i) for i in range(len(data) // 9)]
    pieces = []
    for a, b in zip(recs, recs[1:]):
        if a[0] == 11 and b[0] == 10:
            p, q = turn(a[1], a[2], -angle), turn(b[1], b[2], -angle)
            if abs(p[1] - q[1]) > 1e-4: return 'piece not along the line %r %r' % (p, q)
            pieces.append(((p[1] + q[1]) / 2, min(p[0], q[0]), max(p[0], q[0])))
    pieces.sort(reverse=True)
    lines = []
    for y, x0, x1 in pieces:
        if lines and abs(lines[-1][0] - y) < 1e-3: lines[-1][1].append((x0, x1))
        else: lines.append([y, [(x0, x1)]])
    minx, miny, maxx, maxy = area.bounds
    for y, got in lines:
        cut = area.intersection(LineString([(minx - 1, y), (maxx + 1, y)]))
        want = []
        for g in getattr(cut, 'geoms', [cut]):
            if g.geom_type != 'LineString' or g.length == 0: continue
            xs = sorted(c[0] for c in g.coords)
            a, b = xs[0] + inset, xs[-1] - inset
            if abs(b - a) < 1e-4: return 'borderline piece, choose other data'
            if b > a: want.append((a, b))
        want.sort(); got.sort()
        if len(want) != len(got) or any(abs(w[0] - g[0]) > 1e-4 or abs(w[1] - g[1]) > 1e-4 for w, g in zip(want, got)):
            return 'line %g: want %r got %r' % (y, want[:4], got[:4])
    ys = [l[0] for l in lines]
    if not ys or ys[0] < maxy - 1.2 * spacing or ys[-1] > miny + 1.2 * spacing:
        return 'lines do not cover the area: %r .. %r of %r .. %r' % (ys[:1], ys[-1:], maxy, miny)
    if any(a - b > 1.6 * spacing for a, b in zip(ys, ys[1:])): return 'a line is missing'
    return 'ok %d lines' % len(lines)
for case in open('cases.txt'):
    f = case.split()
    print(f[1], judge(f[0], f[1], float(f[2]), float(f[3]), float(f[4])))
)";

class Hatching : public PathPassTest {
 protected:
  std::vector<Ring> rings;

  // The rings as a hatch source: each a contour start and lines, closed.
  void WriteSource() {
    Records2D src;
    for (const Ring& ring : rings) {
      for (size_t i = 0; i <= ring.size(); ++i) {
        const auto& [x, y] = ring[i % ring.size()];
        src.push_back(P2(i == 0 ? 11 : 10, float(x), float(y)));
      }
    }
    Write2D("in.v2r", src);
  }

  uint8_t Hatch(THatchParams& params) {
    uint8_t error = 255;
    HatchArea(Path("in.v2r"), Path("out.v2r"), -1, params, error);
    return error;
  }

  // Keeps the output and the area (the rings as they are now) for the
  // judge, which runs once over all the cases kept.
  void KeepForJudge(double angle, double inset, double spacing) {
    const std::string n = std::to_string(cases_.size());
    std::ostringstream text;
    text.precision(9);
    for (const Ring& ring : rings) {
      for (const auto& [x, y] : ring) text << float(x) << ' ' << float(y) << ' ';
      text << '\n';
    }
    std::ofstream(Path("rings" + n + ".txt")) << text.str();
    std::filesystem::copy_file(Path("out.v2r"), Path("out" + n + ".v2r"));
    std::ostringstream line;
    line.precision(17);
    line << "rings" << n << ".txt out" << n << ".v2r " << angle << ' ' << inset << ' ' << spacing << '\n';
    cases_.push_back(line.str());
  }
  void Judge() {
    std::string all;
    for (const std::string& c : cases_) all += c;
    std::ofstream(Path("cases.txt")) << all;
    std::istringstream verdicts(Python(kJudge));
    std::string verdict;
    size_t n = 0;
    for (; std::getline(verdicts, verdict); ++n) EXPECT_NE(verdict.find(" ok "), std::string::npos) << verdict;
    EXPECT_EQ(n, cases_.size());
  }
  std::vector<std::string> cases_;

  // Pieces of the output in its own frame: (y, x from, x to) as written.
  struct TPiece {
    float y, from, to;
  };
  std::vector<TPiece> Pieces() const {
    std::vector<TPiece> out;
    const Records2D r = Read2D("out.v2r");
    for (size_t i = 0; i + 1 < r.size(); ++i)
      if (r[i].kind == 11 && r[i + 1].kind == 10) out.push_back({r[i].y, r[i].x, r[i + 1].x});
    return out;
  }
};

Ring Square(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

Ring Star(std::mt19937& random, double cx, double cy, double rmin, double rmax, int n) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  Ring ring;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * (i + 0.8 * u(random)) / n, r = rmin + (rmax - rmin) * u(random);
    ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return ring;
}

THatchParams Params(float spacing, float inset, float angle, uint8_t boxFromData, uint8_t connect = 0) {
  THatchParams p{};
  p.spacing = spacing, p.inset = inset, p.angle = angle;
  p.boxFromData = boxFromData, p.connect = connect;
  return p;
}

TEST_F(Hatching, RandomPolygonsWithHolesMatchShapely) {
  std::mt19937 random(11);
  for (int round = 0; round < 3; ++round) {
    rings = {Star(random, 0, 0, 20, 30, 30)};
    if (round == 2) {
      // A wavy outer ring of 16,000 points: the source is hatched in strips.
      rings[0].clear();
      for (int i = 0; i < 16000; ++i) {
        const double a = 2 * kPi * i / 16000, r = 25 + 3 * std::sin(7 * a);
        rings[0].push_back({r * std::cos(a), r * std::sin(a)});
      }
    }
    for (int h = 0; h < 3; ++h) rings.push_back(Star(random, 11 * std::cos(2.1 * h), 11 * std::sin(2.1 * h), 2, 4, 9));
    rings.push_back(Star(random, 0, 0, 1, 2.5, 7));  // a fourth hole in the middle
    for (const float angle : {0.0f, 0.6f}) {
      WriteSource();
      THatchParams params = Params(0.7f, 0.05f, angle, 1);
      params.fixedDirection = uint8_t(round % 2);
      ASSERT_EQ(Hatch(params), drawing::kHatchDone);
      KeepForJudge(angle, 0.05, 0.7);
    }
  }
  Judge();
}

TEST_F(Hatching, BoxModeAtTwoAnglesHatchesBoxAndSquareEvenOdd) {
  rings = {Square(3, 2, 6, 7)};
  WriteSource();
  THatchParams params = Params(0.45f, 0.0f, 0.0f, 0);
  params.xmin = 0, params.xmax = 10, params.ymin = 0, params.ymax = 9;
  ASSERT_EQ(Hatch(params), drawing::kHatchDone);
  EXPECT_EQ(params.boxFromData, 0);
  EXPECT_EQ(Read2D("in.v2r").size(), 5u);  // the source as it was
  rings.push_back(Square(0, 0, 10, 9));     // the judge's area: box and square, even-odd
  KeepForJudge(0.0, 0.0, 0.45);

  rings.pop_back();
  WriteSource();
  params = Params(0.45f, 0.0f, float(kPi / 6), 0);
  params.xmin = 0, params.xmax = 10, params.ymin = 0, params.ymax = 9;
  ASSERT_EQ(Hatch(params), drawing::kHatchDone);
  EXPECT_EQ(params.boxFromData, 1);
  const Records2D source = Read2D("in.v2r");
  ASSERT_EQ(source.size(), 10u);  // grew by the box outline, turned by -30 degrees
  EXPECT_EQ(source[5].kind, 11);
  EXPECT_NEAR(source[6].x, 10 * std::cos(kPi / 6), 1e-5);
  EXPECT_NEAR(source[6].y, -10 * std::sin(kPi / 6), 1e-5);
  rings.push_back(Square(0, 0, 10, 9));
  KeepForJudge(kPi / 6, 0.0, 0.45);
  Judge();
}

TEST_F(Hatching, NestedSquaresHatchTheRing) {
  rings = {Square(0, 0, 10, 10), Square(3, 3, 7, 7)};
  WriteSource();
  THatchParams params = Params(1.0f, 0.1f, 0.0f, 1);
  ASSERT_EQ(Hatch(params), drawing::kHatchDone);
  EXPECT_FLOAT_EQ(params.ymax, 10.01f);  // the box used: the data's, grown by 0.01
  std::vector<TPiece> pieces = Pieces();
  ASSERT_EQ(pieces.size(), 15u);  // 11 lines, four of them through the hole
  for (const TPiece& p : pieces) {
    const float lo = std::min(p.from, p.to), hi = std::max(p.from, p.to);
    const bool throughHole = p.y > 3 && p.y < 7;
    if (!throughHole) {
      EXPECT_NEAR(lo, 0.1f, 1e-5);
      EXPECT_NEAR(hi, 9.9f, 1e-5);
    } else {
      EXPECT_TRUE((std::fabs(lo - 0.1f) < 1e-5 && std::fabs(hi - 2.9f) < 1e-5) ||
                  (std::fabs(lo - 7.1f) < 1e-5 && std::fabs(hi - 9.9f) < 1e-5))
          << lo << " " << hi;
    }
  }
  // Lines alternate; with a fixed direction every piece runs left to right.
  bool backwards = false;
  for (const TPiece& p : pieces) backwards |= p.from > p.to;
  EXPECT_TRUE(backwards);
  params = Params(1.0f, 0.1f, 0.0f, 1);
  params.fixedDirection = 1;
  ASSERT_EQ(Hatch(params), drawing::kHatchDone);
  for (const TPiece& p : Pieces()) EXPECT_LT(p.from, p.to);
}

TEST_F(Hatching, AnEdgeOnALineNudgesItAndTheLaterLinesKeepTheShift) {
  rings = {Square(3, 3, 7, 8.5)};
  WriteSource();
  // The first line lies at ymax - spacing / 8 = 10: lines at 10, 9, 8 ...
  // and the square's lower edge lies on the line at 3.
  THatchParams params = Params(1.0f, 0.25f, 0.0f, 0);
  params.xmin = 0, params.xmax = 10, params.ymin = 0, params.ymax = 10.125f;
  ASSERT_EQ(Hatch(params), drawing::kHatchDone);
  std::vector<float> ys;
  for (const TPiece& p : Pieces())
    if (ys.empty() || ys.back() != p.y) ys.push_back(p.y);
  const std::vector<float> want = {10, 9, 8, 7, 6, 5, 4, 3.05f, 2.05f, 1.05f, 0.05f};
  ASSERT_EQ(ys.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(ys[i], want[i], 1e-5) << i;
  // The nudged line is hatched up to the square (less the inset) and after it.
  std::vector<std::pair<float, float>> nudged;
  for (const TPiece& p : Pieces())
    if (std::fabs(p.y - 3.05f) < 1e-5) nudged.push_back({std::min(p.from, p.to), std::max(p.from, p.to)});
  ASSERT_EQ(nudged.size(), 2u);
  std::sort(nudged.begin(), nudged.end());
  EXPECT_NEAR(nudged[0].second, 2.75f, 1e-5);
  EXPECT_NEAR(nudged[1].first, 7.25f, 1e-5);
}

TEST_F(Hatching, APieceShorterThanTwiceTheInsetVanishes) {
  for (const double width : {0.15, 0.25}) {
    rings = {Square(1, 0, 1 + width, 3)};
    WriteSource();
    THatchParams params = Params(0.5f, 0.1f, 0.0f, 1);
    ASSERT_EQ(Hatch(params), drawing::kHatchDone);
    const std::vector<TPiece> pieces = Pieces();
    if (width < 0.2) EXPECT_TRUE(pieces.empty());
    else EXPECT_GE(pieces.size(), 6u);
    for (const TPiece& p : pieces) EXPECT_NEAR(std::fabs(p.to - p.from), 0.05f, 1e-5);
  }
}

TEST_F(Hatching, JoinedLinesNeverCrossTheGapOfAU) {
  rings = {{{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}}};
  WriteSource();
  THatchParams params = Params(0.4f, 0.1f, 0.0f, 1, 1);
  ASSERT_EQ(Hatch(params), drawing::kHatchDone);
  const Records2D joined = Read2D("out.v2r");
  int starts = 0;
  for (const TPathRecord2D& r : joined) starts += r.kind == 11;
  EXPECT_GE(starts, 2);                 // the zig-zag had to start again
  EXPECT_LT(starts * 5, int(joined.size()));  // ... but it is joined
  // shapely: every written segment lies inside the U; every piece of the
  // unjoined hatch is part of the joined output.
  std::rename(Path("out.v2r").c_str(), Path("joined.v2r").c_str());
  params = Params(0.4f, 0.1f, 0.0f, 1, 0);
  ASSERT_EQ(Hatch(params), drawing::kHatchDone);
  const std::string verdict = Python(R"(
import struct
from shapely.geometry import Polygon, LineString
from shapely.ops import unary_union
def recs(name):
    d = open(name, 'rb').read()
    return [struct.unpack_from('<Bff', d, 9 * i) for i in range(len(d) // 9)]
u = Polygon([(0, 0), (10, 0), (10, 10), (7, 10), (7, 3), (3, 3), (3, 10), (0, 10)]).buffer(1e-4)
joined = recs('joined.v2r')
segs = [LineString([a[1:], b[1:]]) for a, b in zip(joined, joined[1:]) if b[0] == 10]
outside = [s for s in segs if not u.contains(s)]
paths = unary_union(segs).buffer(1e-4)
direct = recs('out.v2r')
lost = [(a, b) for a, b in zip(direct, direct[1:]) if b[0] == 10 and not paths.contains(LineString([a[1:], b[1:]]))]
print('ok' if not outside and not lost else 'outside %r lost %r' % (outside[:3], lost[:3]))
)");
  EXPECT_EQ(verdict.substr(0, 2), "ok") << verdict;
}

TEST_F(Hatching, ErrorsWriteNothingWhereTheyMust) {
  rings = {Square(0, 0, 5, 5)};
  WriteSource();
  const std::string source = Bytes("in.v2r");
  struct Case {
    const char* what;
    THatchParams params;
    uint8_t error;
  };
  THatchParams outside = Params(0.5f, 0.0f, 0.5f, 0);
  outside.xmin = 0.02f, outside.xmax = 5, outside.ymin = 0, outside.ymax = 5;  // a point 0.02 outside
  const Case cases[] = {
      {"angle of 2 pi", Params(0.5f, 0.0f, float(2 * kPi), 1), drawing::kHatchBadParams},
      {"no spacing", Params(0.0f, 0.0f, 0.0f, 1), drawing::kHatchBadParams},
      {"a point outside the given box", outside, drawing::kHatchOutsideBox},
  };
  for (const Case& c : cases) {
    THatchParams params = c.params;
    EXPECT_EQ(Hatch(params), c.error) << c.what;
    EXPECT_FALSE(std::filesystem::exists(Path("out.v2r"))) << c.what;
    EXPECT_EQ(Bytes("in.v2r"), source) << c.what;
  }
  Write2D("in.v2r", {});
  THatchParams params = Params(0.5f, 0.0f, 0.0f, 1);
  EXPECT_EQ(Hatch(params), drawing::kHatchNoData);
  EXPECT_FALSE(std::filesystem::exists(Path("out.v2r")));
}

TEST_F(Hatching, LinesThatAreAllGivenUpStillEnd) {
  // A square above an open edge: the lines through the square succeed, the
  // ones that cross the edge once are given up after ten nudges upward (half
  // a spacing); the last line of the strip must not come back forever.
  for (const uint8_t connect : {0, 1}) {
    Write2D("in.v2r", {P2(11, 0, 5), P2(10, 10, 5), P2(10, 10, 10), P2(10, 0, 10), P2(10, 0, 5), P2(11, 1, 4),
                       P2(10, 0, 0)});
    THatchParams params = Params(0.5f, 0.0f, 0.0f, 1, connect);
    EXPECT_EQ(Hatch(params), drawing::kHatchDone);
    for (const TPiece& p : Pieces()) EXPECT_GT(p.y, 5.0f);
  }
  // A source without points to hatch: no data.
  Write2D("in.v2r", {P2(11, 0, 0), P2(28, 5, 5)});
  THatchParams params = Params(0.5f, 0.0f, 0.5f, 1);
  EXPECT_EQ(Hatch(params), drawing::kHatchNoData);
}

TEST_F(Hatching, TooDenseDataAndTooManyPieces) {
  // 40,000 records zig-zagging through a band 2 high inside a square of 100:
  // even the smallest strip that meets the band holds them all.
  Records2D dense = {P2(11, 0, 0), P2(10, 100, 0), P2(10, 100, 100), P2(10, 0, 100), P2(10, 0, 0), P2(11, 10, 50)};
  for (int i = 0; i < 40000; ++i) dense.push_back(P2(10, 10 + 0.002f * float(i), i % 2 ? 52.0f : 50.0f));
  Write2D("in.v2r", dense);
  THatchParams params = Params(1.0f, 0.0f, 0.0f, 1);
  EXPECT_EQ(Hatch(params), drawing::kHatchTooDense);
  EXPECT_FALSE(Pieces().empty());  // the strips above were hatched

  // 200 narrow bars 250 lines high: 50,000 pieces in the one strip.
  rings.clear();
  for (int i = 0; i < 200; ++i) rings.push_back(Square(i, 0, i + 0.5, 10));
  WriteSource();
  params = Params(0.04f, 0.0f, 0.0f, 1, 1);
  EXPECT_EQ(Hatch(params), drawing::kHatchTooManyPieces);
}

}  // namespace
