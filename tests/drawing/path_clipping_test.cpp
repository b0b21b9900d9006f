// Clipping to a rectangle, judged by shapely on random paths; the entry of
// a 3D piece; empty objects; line ends of text files.
#include "drawing/path_clipping.hpp"

#include <random>

#include "path_pass_fixture.hpp"

namespace {

using namespace path_test;

using PathClipping = PathPassTest;

TEST_F(PathClipping, RandomPathsKeepShapelysPieces) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> u(-20.0f, 20.0f);
  Records in;
  for (int path = 0; path < 40; ++path)
    for (int i = 0; i < 12; ++i) in.push_back(P(i == 0 ? 11 : 10, u(random), u(random)));
  Write("in.tmp", in);
  drawing::ClipVectorFile(Path("in.tmp"), Path("out.tmp"), 0, -10, -5, 10, 8, 0, 0);
  // Each segment clipped by shapely, in order; a contour starts with each
  // path and wherever the kept pieces do not join (the path came back in).
  const std::string verdict = Python(R"(
import struct
from shapely.geometry import LineString, box
def paths(name):
    d = open(name, 'rb').read()
    out = []
    for i in range(len(d) // 13):
        k, x, y, z = struct.unpack_from('<Bfff', d, 13 * i)
        if k == 11: out.append([])
        out[-1].append((x, y))
    return out
clip = box(-10, -5, 10, 8)
want = []
for p in paths('in.tmp'):
    last = None
    for a, b in zip(p, p[1:]):
        cut = LineString([a, b]).intersection(clip)
        if cut.geom_type != 'LineString' or cut.length == 0: continue
        c = list(cut.coords)
        if LineString([a, c[0]]).length > LineString([a, c[-1]]).length: c.reverse()
        want.append((c[0], c[-1], last is None or last != c[0]))
        last = c[-1]
got = []
for p in paths('out.tmp'):
    got += [(a, b, i == 0) for i, (a, b) in enumerate(zip(p, p[1:]))]
def near(p, q): return abs(p[0] - q[0]) < 1e-4 and abs(p[1] - q[1]) < 1e-4
bad = [i for i, (w, g) in enumerate(zip(want, got)) if not (near(w[0], g[0]) and near(w[1], g[1]) and w[2] == g[2])]
print('ok' if len(want) == len(got) and not bad else 'differ at %r: %r' % (bad[:1], [(want[i], got[i]) for i in bad[:1]]), len(want), len(got))
)");

  EXPECT_EQ(verdict.substr(0, 2), "ok") << verdict;
}

TEST_F(PathClipping, EntriesStartContoursAndEmptyObjectsGo) {
  // A 3D piece entering at x = -10 halfway: z interpolated; every record
  // shifted by (1, 2). The second object lies wholly outside.
  Write("in.tmp", {P(1, 0, 0), P(11, -20, 0), P(12, 0, 0, -2), P(12, 30, 0, -2), P(9, 0, 0),
                   P(1, 0, 0), P(11, 50, 50), P(10, 60, 60), P(9, 0, 0)});
  drawing::ClipVectorFile(Path("in.tmp"), Path("out.tmp"), 0, -10, -10, 10, 10, 1, 2);
  const Records out = Read("out.tmp");
  ASSERT_EQ(Kinds(out), (std::vector<uint8_t>{1, 11, 12, 12, 12, 9}));
  EXPECT_EQ(+out[1].x, -11.0f);
  EXPECT_EQ(+out[1].z, 0.0f);
  EXPECT_EQ(+out[2].x, -11.0f);
  EXPECT_EQ(+out[2].y, -2.0f);
  EXPECT_FLOAT_EQ(out[2].z, -1.0f);
  EXPECT_EQ(+out[3].x, -1.0f);
  EXPECT_EQ(+out[4].x, 9.0f);  // leaves at x = 10
  EXPECT_FLOAT_EQ(out[4].z, -2.0f);
}

TEST_F(PathClipping, TextFileLineEnds) {
  const std::pair<const char*, int32_t> cases[] = {{"", 0}, {"a b", 0}, {"a\rb", 1}, {"a\nb", 2}, {"a\r\nb", 3}};
  for (const auto& [text, ends] : cases) {
    std::ofstream(Path("t.txt"), std::ios::binary) << text;
    EXPECT_EQ(drawing::TextFileLineEnds(Path("t.txt")), ends) << text;
  }
  // Only the first 255 bytes count.
  std::ofstream(Path("t.txt"), std::ios::binary) << std::string(255, 'x') << "\r\n";
  EXPECT_EQ(drawing::TextFileLineEnds(Path("t.txt")), 0);
}

}  // namespace
