#include "exchange/hpgl_import.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <regex>
#include <sstream>

#include "exchange_fixture.hpp"

namespace exchange_test {
namespace {

constexpr double kPi = std::numbers::pi;

std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

class HpglImport : public ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    drawing::LayerCount = 15;
    core::ArcResolution = 10;
    exchange::ResetHpglImportState();
  }
  void TearDown() override {
    exchange::ResetHpglImportState();
    ExchangeFixture::TearDown();
  }
  exchange::THpglResult Read(const std::string& text) {
    std::ofstream(Path("in.plt"), std::ios::binary | std::ios::trunc) << text;
    fs::remove(Path("target.tmp"));
    return exchange::ReadHpglFile(Path("in.plt"), Path("target.tmp"));
  }
};

struct TCase {
  const char* input;
  int16_t layer;  // -1: the target file
  Records expected;
};

TEST_F(HpglImport, EdgeCasesAsTable) {
  const TCase cases[] = {
      // A line at the start of a file begins with a move to the origin.
      {"PD;PA1000,1000;", -1, {{11, 0, 0, 0}, {10, 25, 25, 0}}},
      {"pd;pa1000,1000;", -1, {{11, 0, 0, 0}, {10, 25, 25, 0}}},
      {"PR;PU400,0;PD0,400;", -1, {{11, 10, 0, 0}, {10, 10, 10, 0}}},
      // Three collinear points draw nothing.
      {"PU0,0;PD;AT400,400,800,800;", -1, {{11, 0, 0, 0}}},
      {"SP3;PU0,0;PD400,0;", 2, {{11, 0, 0, 0}, {10, 10, 0, 0}}},
      {"SP16;PU0,0;PD400,0;", -1, {{11, 0, 0, 0}, {10, 10, 0, 0}}},
      {"SP;PU0,0;PD400,0;", -1, {{11, 0, 0, 0}, {10, 10, 0, 0}}},
      {"IP;SP1;PU400,0;", 0, {{11, 10, 0, 0}}},
      // A rectangle only draws with the pen down, and always absolute.
      {"PU400,0;EA800,800;", -1, {{11, 10, 0, 0}}},
      {"PU0,0;PD;PR;ER400,400;", -1,
       {{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 10, 0}, {10, 0, 10, 0}, {10, 0, 0, 0}}},
      // The centre on the current point: an arc of no radius is that point.
      {"PU400,0;PD;AA400,0,90;", -1, {{11, 10, 0, 0}, {10, 10, 0, 0}}},
      {"PU400,0;PD;AR0,0,90,5;", -1, {{11, 10, 0, 0}, {10, 10, 0, 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.input);
    for (int16_t n = 0; n <= 15; ++n) fs::remove(drawing::LayerFileName(n));
    const exchange::THpglResult result = Read(c.input);
    EXPECT_TRUE(result.complete);
    const Records got = ReadPath(c.layer < 0 ? Path("target.tmp") : drawing::LayerFileName(c.layer));
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(+got[i].kind, +c.expected[i].kind) << i;
      EXPECT_NEAR(+got[i].x, +c.expected[i].x, 1e-4) << i;
      EXPECT_NEAR(+got[i].y, +c.expected[i].y, 1e-4) << i;
      EXPECT_EQ(+got[i].z, 0.0f) << i;
    }
    if (c.layer >= 0) {
      EXPECT_EQ(drawing::PathFileRecords(Path("target.tmp")), 0);
    }
  }
}

double WorstRadiusError(const Records& rs, size_t from, double cx, double cy, double r) {
  double worst = 0;
  for (size_t i = from; i < rs.size(); ++i) {
    const TPathRecord p = rs[i];
    worst = std::max(worst, std::fabs(std::hypot(p.x - cx, p.y - cy) - r));
  }
  return worst;
}

TEST_F(HpglImport, ArcsAndCircles) {
  // A quarter turn around the origin at 10 points a radian: 16 points; the
  // sweep in hundredths after TA; a chord angle of 0 counts as none.
  for (const char* input : {"PU400,0;AA0,0,90;", "TA;PU400,0;AA0,0,9000;", "PU400,0;AA0,0,90,0;"}) {
    SCOPED_TRACE(input);
    ASSERT_TRUE(Read(input).complete);
    const Records r = ReadPath(Path("target.tmp"));
    ASSERT_EQ(r.size(), 17u);
    EXPECT_EQ(+r[0].kind, 11);
    const TPathRecord end = r.back();
    EXPECT_NEAR(std::atan2(+end.y, +end.x), kPi / 2, 0.2 * kPi / 180);
    EXPECT_LT(WorstRadiusError(r, 0, 0, 0, 10), 1e-3);
  }
  // A circle: a move to its start, the points, the end at the start; the
  // pen stays at the centre.
  ASSERT_TRUE(Read("PA0,0;PD;CI400;PD0,40;").complete);
  const Records c = ReadPath(Path("target.tmp"));
  ASSERT_EQ(c.size(), 66u);
  EXPECT_EQ(+c[1].kind, 11);
  EXPECT_NEAR(+c[1].x, 10, 1e-5);
  EXPECT_NEAR(+c[64].x, 10, 1e-4);
  EXPECT_NEAR(+c[64].y, 0, 1e-4);
  EXPECT_LT(WorstRadiusError(Records(c.begin() + 1, c.end() - 1), 0, 0, 0, 10), 1e-4);
  EXPECT_NEAR(+c[65].x, 0, 1e-6);
  EXPECT_NEAR(+c[65].y, 1, 1e-6);
}

TEST_F(HpglImport, ThreePointArcFarFromTheOrigin) {
  // 40000 mm up (1.6 million plotter steps): the arc through the three
  // points returns at once and stays on its circle.
  // Points 45 degrees either side of the top of a circle of 10 mm about (0, 40000).
  ASSERT_TRUE(Read("PU282.843,1600282.843;PD;AT0,1600400,-282.843,1600282.843;").complete);
  const Records r = ReadPath(Path("target.tmp"));
  ASSERT_GT(r.size(), 10u);
  ASSERT_LT(r.size(), 100u);
  EXPECT_LT(WorstRadiusError(r, 0, 0, 40000, 10), 0.01);
  EXPECT_NEAR(+r.back().x, -7.0711, 0.01);
  EXPECT_NEAR(+r.back().y, 40007.0711, 0.01);
  float top = 0;
  for (const TPathRecord& p : r) top = std::max(top, +p.y);
  EXPECT_NEAR(top, 40010, 0.01);  // through the middle point, not the other way round
}

TEST_F(HpglImport, SkippedCommandsAndStops) {
  const exchange::THpglResult listed = Read("IN;PU0,0;LT1,2;PW0.5;PD40,40;XX;LB;");
  EXPECT_TRUE(listed.complete);
  EXPECT_EQ(listed.skipped, "LT;PW;XX;LB;");
  EXPECT_EQ(ReadPath(Path("target.tmp")).size(), 2u);
  // A number that does not convert refuses the file, as hp2xx does: nothing
  // of it is written, not even what came before.
  for (const char* text : {"PU0,0;PD40,40;PD1-2,5;PD80,80;", "PU0,0;PD40,40;PD1,nan;"}) {
    const exchange::THpglResult bad = Read(text);
    EXPECT_FALSE(bad.complete) << text;
    EXPECT_FALSE(fs::exists(Path("target.tmp"))) << text;
  }
}

TEST_F(HpglImport, WindowEdgesChangeNothing) {
  std::mt19937 random(7);
  std::ostringstream text;
  text << "IN;SP1;PU0,0;PD";
  for (int i = 0; i < 10000; ++i) {
    text << int(random() % 20000) - 10000 << ',' << int(random() % 20000) - 10000 << (i % 97 == 0 ? ";PU" : ",");
    if (i % 97 == 0) text << "PD";
    if (i % 501 == 0) text << ";CI" << 50 + i % 400 << ";PD";
  }
  text << "0,0;";
  exchange::HpglWindowBytes = 100000000;
  ASSERT_TRUE(Read(text.str()).complete);
  const std::string whole = test_support::ReadFile(drawing::LayerFileName(0));
  ASSERT_GT(whole.size(), 10000u * 13);
  for (int32_t window : {170, 1000, 3000}) {
    exchange::HpglWindowBytes = window;
    fs::remove(drawing::LayerFileName(0));
    ASSERT_TRUE(Read(text.str()).complete) << window;
    EXPECT_TRUE(test_support::ReadFile(drawing::LayerFileName(0)) == whole) << window;
  }
}

// hp2xx draws the same files into a true-size DXF (0.025 mm a step); its
// lines are read back with ezdxf.
struct TSegment {
  double x1, y1, x2, y2;
};

// The lines of each DXF file, read in one run of Python (ezdxf takes
// seconds to load).
std::vector<std::vector<TSegment>> DxfLines(const std::vector<std::string>& files) {
  std::string command =
      "/usr/bin/python3 -c \"import ezdxf,sys\n"
      "for f in sys.argv[1:]:\n"
      "  print('file')\n"
      "  for e in ezdxf.readfile(f).modelspace().query('LINE'):\n"
      "    print(e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y)\"";
  for (const std::string& f : files) command += " '" + f + "'";
  std::vector<std::vector<TSegment>> lines;
  std::istringstream in(RunCommand(command));
  for (std::string word; in >> word;) {
    if (word == "file") {
      lines.emplace_back();
      continue;
    }
    TSegment s{std::stod(word), 0, 0, 0};
    in >> s.y1 >> s.x2 >> s.y2;
    if (!lines.empty()) lines.back().push_back(s);
  }
  return lines;
}

double PointSegmentDistance(double px, double py, const TSegment& s) {
  const double dx = s.x2 - s.x1, dy = s.y2 - s.y1, l2 = dx * dx + dy * dy;
  const double t = l2 > 0 ? std::clamp(((px - s.x1) * dx + (py - s.y1) * dy) / l2, 0.0, 1.0) : 0.0;
  return std::hypot(px - (s.x1 + t * dx), py - (s.y1 + t * dy));
}

bool Circumcentre(double ax, double ay, double bx, double by, double cx, double cy, double& ox, double& oy) {
  const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
  if (std::fabs(d) < 1e-12) return false;
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  ox = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
  oy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
  return true;
}

bool SameSegment(const TSegment& a, const TSegment& b, double tolerance) {
  const auto near = [&](double x1, double y1, double x2, double y2) {
    return std::fabs(x1 - x2) <= tolerance && std::fabs(y1 - y2) <= tolerance;
  };
  return (near(a.x1, a.y1, b.x1, b.y1) && near(a.x2, a.y2, b.x2, b.y2)) ||
         (near(a.x1, a.y1, b.x2, b.y2) && near(a.x2, a.y2, b.x1, b.y1));
}

TEST_F(HpglImport, Hp2xxJudgesTheDrawing) {
  struct TFixture {
    const char* name;
    bool arcs;  // circles and arcs, which hp2xx flattens its own way
  };
  const TFixture fixtures[] = {{"hand_basic.hpgl", true}, {"hand_lowercase.hpgl", true},
                               {"pstoedit_hpgl1.hpgl", false}, {"pstoedit_hpgl2.hpgl", false},
                               {"acad.hp", false}, {"ci.hp", true}};
  // Pen widths and polygon fills make hp2xx draw bands and hatchings; the
  // reader skips them and draws the polygon outline as it comes.
  std::vector<std::string> dxfs;
  for (const TFixture& f : fixtures) {
    const std::string source =
        test_support::ReadFile(std::string(HOLVANE_SOURCE_DIR) + "/tests/fixtures/hpgl/" + f.name);
    std::ofstream(Path(f.name), std::ios::binary | std::ios::trunc)
        << std::regex_replace(source, std::regex("(PW|PM|FP|EP|FT)[0-9.,]*;?"), "");
    dxfs.push_back(Path(f.name) + ".dxf");
    // hp2xx keeps file names in short buffers: it is given names relative
    // to the folder, whatever the length of the temp folder's path.
    RunCommand("cd '" + folder + "' && hp2xx -q -t -m dxf -f '" + f.name + ".dxf' '" + f.name + "' </dev/null");
  }
  const std::vector<std::vector<TSegment>> references = DxfLines(dxfs);
  ASSERT_EQ(references.size(), std::size(fixtures));
  for (size_t k = 0; k < std::size(fixtures); ++k) {
    const TFixture& f = fixtures[k];
    SCOPED_TRACE(f.name);
    // Fine arcs, so that our chords stay within the tolerance of hp2xx's circle.
    core::ArcResolution = 80;
    const std::string input = Path(f.name);
    const std::vector<TSegment>& reference = references[k];
    ASSERT_FALSE(reference.empty());
    for (int16_t n = 0; n <= 15; ++n) fs::remove(drawing::LayerFileName(n));
    fs::remove(Path("target.tmp"));
    EXPECT_TRUE(exchange::ReadHpglFile(input, Path("target.tmp")).complete);
    std::vector<TSegment> ours;
    for (int16_t n = -1; n <= 15; ++n) {
      const Records rs = ReadPath(n < 0 ? Path("target.tmp") : drawing::LayerFileName(n));
      for (size_t i = 1; i < rs.size(); ++i)
        if (rs[i].kind == 10) ours.push_back({rs[i - 1].x, rs[i - 1].y, rs[i].x, rs[i].y});
    }
    ASSERT_FALSE(ours.empty());
    // hp2xx puts the lower left corner of the drawing on the origin.
    double minX = 1e9, minY = 1e9;
    for (const TSegment& o : ours) {
      minX = std::min({minX, o.x1, o.x2});
      minY = std::min({minY, o.y1, o.y2});
    }
    for (TSegment& o : ours) o = {o.x1 - minX, o.y1 - minY, o.x2 - minX, o.y2 - minY};
    std::vector<TSegment> points;  // every record, for the dots hp2xx draws as lines of no length
    for (int16_t n = -1; n <= 15; ++n) {
      for (const TPathRecord& p : ReadPath(n < 0 ? Path("target.tmp") : drawing::LayerFileName(n)))
        points.push_back({p.x - minX, p.y - minY, p.x - minX, p.y - minY});
    }
    size_t matched = 0;
    for (const TSegment& r : reference) {
      if (std::hypot(r.x2 - r.x1, r.y2 - r.y1) < 0.001) {
        bool dot = false;
        for (const TSegment& p : points) dot = dot || SameSegment(r, p, 0.001);
        EXPECT_TRUE(dot) << r.x1 << " " << r.y1;
        ++matched;
        continue;
      }
      bool found = false;
      for (const TSegment& o : ours) found = found || SameSegment(r, o, 0.001);
      if (found) {
        ++matched;
        continue;
      }
      // Not one of our lines: then a chord of an arc, whose ends lie on our arc.
      EXPECT_TRUE(f.arcs) << r.x1 << " " << r.y1 << " " << r.x2 << " " << r.y2;
      if (!f.arcs) continue;
      double d1 = 1e9, d2 = 1e9;
      for (const TSegment& o : ours) {
        d1 = std::min(d1, PointSegmentDistance(r.x1, r.y1, o));
        d2 = std::min(d2, PointSegmentDistance(r.x2, r.y2, o));
      }
      EXPECT_LT(std::max(d1, d2), 0.01) << r.x1 << " " << r.y1 << " " << r.x2 << " " << r.y2;
    }
    if (!f.arcs) {
      EXPECT_EQ(matched, reference.size());
    }
    // And each of our points lies on hp2xx's drawing: on its line, or on the
    // circle through the ends of its chord and the next chord's end (hp2xx
    // flattens its circles coarser than 0.01 mm).
    for (const TSegment& o : ours) {
      double d = 1e9;
      size_t nearest = 0;
      for (size_t k = 0; k < reference.size(); ++k) {
        const double dk = PointSegmentDistance(o.x2, o.y2, reference[k]);
        if (dk < d) d = dk, nearest = k;
      }
      if (d >= 0.01 && f.arcs) {
        // The neighbour chord that joins this one, after it or before it.
        const TSegment& a = reference[nearest];
        const auto onCircle = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
          double cx = 0, cy = 0;
          if (Circumcentre(x1, y1, x2, y2, x3, y3, cx, cy))
            d = std::min(d, std::fabs(std::hypot(o.x2 - cx, o.y2 - cy) - std::hypot(x1 - cx, y1 - cy)));
        };
        const auto joins = [](double x1, double y1, double x2, double y2) {
          return std::fabs(x1 - x2) < 1e-6 && std::fabs(y1 - y2) < 1e-6;
        };
        if (nearest + 1 < reference.size()) {
          const TSegment& b = reference[nearest + 1];
          if (joins(a.x2, a.y2, b.x1, b.y1)) onCircle(a.x1, a.y1, a.x2, a.y2, b.x2, b.y2);
        }
        if (nearest > 0) {
          const TSegment& b = reference[nearest - 1];
          if (joins(b.x2, b.y2, a.x1, a.y1)) onCircle(b.x1, b.y1, a.x1, a.y1, a.x2, a.y2);
        }
      }
      EXPECT_LT(d, 0.01) << o.x2 << " " << o.y2;
    }
  }
}

}  // namespace
}  // namespace exchange_test
