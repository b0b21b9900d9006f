#include "photo/hatch_patterns.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <functional>

#include "photo/photo_fixture.hpp"

namespace {

using core::TPathRecord;
using photo::THatchArea;

constexpr double kPi = 3.141592653589793;

class HatchPatterns : public photo_test::PhotoFixture {
 protected:
  std::string Out() const { return Path("VekAR1.TMP"); }
  std::vector<TPathRecord> Pattern() const { return Records("VekAR1.TMP"); }
  static int Moves(const std::vector<TPathRecord>& r) {
    int n = 0;
    for (const TPathRecord& x : r) n += x.kind == 11;
    return n;
  }
  // Every generator writes moves and lines at z 0, starting with a move.
  static void ExpectWellFormed(const std::vector<TPathRecord>& r, const char* what) {
    ASSERT_FALSE(r.empty()) << what;
    EXPECT_EQ(+r[0].kind, 11) << what;
    for (const TPathRecord& x : r) {
      const uint8_t kind = x.kind;
      const float z = x.z;
      EXPECT_TRUE(kind == 10 || kind == 11) << what;
      EXPECT_EQ(z, 0.0f) << what;
    }
  }
};

using Generator = std::function<bool(const std::string&, const THatchArea&, float)>;

struct NamedGenerator {
  const char* code;
  Generator run;
};

std::vector<NamedGenerator> AllGenerators() {
  return {
      {"b", [](auto& o, auto& a, float s) { return photo::HatchParallelLines(o, 'b', a, 0.5f, 0.5f, s, 45.0f); }},
      {"Y", [](auto& o, auto& a, float s) { return photo::HatchParallelLines(o, 'Y', a, 0.5f, 0.5f, s, 45.0f); }},
      {"t", [](auto& o, auto& a, float s) { return photo::ConcentricRectangles(o, a, s); }},
      {"k", [](auto& o, auto& a, float s) { return photo::ConcentricCircles(o, a, s); }},
      {"L", [](auto& o, auto& a, float s) { return photo::EllipticSpiral(o, a, s, float(kPi / 180)); }},
      {"P", [](auto& o, auto& a, float s) { return photo::RadialRays(o, a, s); }},
      {"O", [](auto& o, auto& a, float s) { return photo::RadialFan(o, a, s); }},
      {"C", [](auto& o, auto& a, float s) { return photo::RoundedRectSpiral(o, a, s); }},
  };
}

// Spacing 0 would never end for 't', 'k', 'L' and 'C', and a flat area
// divides by zero in 'P', 'O' and 'C': every generator refuses them with a
// message and leaves the old pattern file alone.
TEST_F(HatchPatterns, DegenerateInputIsRefusedAndKeepsTheFile) {
  struct Case {
    const char* what;
    THatchArea area;
    float spacing;
  };
  const Case cases[] = {
      {"spacing 0", {0, 0, 10, 10}, 0.0f},
      {"negative spacing", {0, 0, 10, 10}, -1.0f},
      {"spacing no number", {0, 0, 10, 10}, std::nanf("")},
      {"no width", {5, 0, 5, 10}, 1.0f},
      {"no height", {0, 3, 10, 3}, 1.0f},
      {"turned round", {10, 0, 0, 10}, 1.0f},
      {"area no number", {0, 0, std::nanf(""), 10}, 1.0f},
      {"more than 100000 lines", {0, 0, 1000, 10}, 0.0099f},
  };
  const std::vector<uint8_t> old{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  for (const NamedGenerator& g : AllGenerators())
    for (const Case& c : cases) {
      Start("answer ok\nwait 100000000\n");
      ObserveBoxes();
      Write("VekAR1.TMP", old);
      core::FileErrorState = 0;
      EXPECT_FALSE(g.run(Out(), c.area, c.spacing)) << g.code << " " << c.what;
      EXPECT_EQ(BoxTexts().size(), 1u) << g.code << " " << c.what;
      EXPECT_EQ(core::FileErrorState, 1) << g.code << " " << c.what;
      EXPECT_EQ(Read("VekAR1.TMP"), old) << g.code << " " << c.what;
    }
}

TEST_F(HatchPatterns, EveryGeneratorWritesMovesAndLinesFromAMove) {
  for (const NamedGenerator& g : AllGenerators()) {
    core::FileErrorState = 0;
    ASSERT_TRUE(g.run(Out(), THatchArea{-3, 2, 17, 12}, 1.0f)) << g.code;
    ExpectWellFormed(Pattern(), g.code);
  }
}

// 't': rectangles from the middle out; narrower than the spacing nothing,
// and the last one always reaches outside the area.
TEST_F(HatchPatterns, ConcentricRectangles) {
  struct Case {
    THatchArea area;
    float s;
    size_t rectangles;
    float lastLeft;  // left edge of the last rectangle
  };
  const Case cases[] = {
      {{0, 0, 0.9f, 5}, 1.0f, 0, 0},      // narrower than s
      {{0, 0, 5, 1.0f}, 1.0f, 0, 0},      // exactly s high: mh = 0
      {{0, 0, 10, 4}, 1.0f, 3, -0.5f},    // m = 1.5: left 1.5, 0.5, then -0.5 outside
      {{0, 0, 10, 10}, 3.0f, 3, -2.5f},   // m = 3.5: left 3.5, 0.5 (>= 0.3), then -2.5
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(photo::ConcentricRectangles(Out(), c.area, c.s));
    const std::vector<TPathRecord> r = Pattern();
    ASSERT_EQ(r.size(), c.rectangles * 5) << c.area.x1;
    if (r.empty()) continue;
    const TPathRecord& last = r[r.size() - 5];
    const float x = last.x;
    EXPECT_FLOAT_EQ(x, c.lastLeft);
    EXPECT_LT(x, c.area.x0);  // outside the area
    for (size_t i = 0; i < r.size(); i += 5) {
      const uint8_t k0 = r[i].kind, k4 = r[i + 4].kind;
      const float x0 = r[i].x, x4 = r[i + 4].x, y0 = r[i].y, y4 = r[i + 4].y;
      EXPECT_EQ(k0, 11);
      EXPECT_EQ(k4, 10);
      EXPECT_EQ(x0, x4);  // closed
      EXPECT_EQ(y0, y4);
    }
  }
}

// 'P' on 10 x 10 with s = 1: q = 0.2, 2 pi / q rounded = 31 steps of
// -2 pi / 31 from 2 pi down to 0 (32 rays, the last closing the round).
TEST_F(HatchPatterns, RaysStepByTwoPiOverTheRoundedCount) {
  ASSERT_TRUE(photo::RadialRays(Out(), THatchArea{0, 0, 10, 10}, 1.0f));
  const std::vector<TPathRecord> r = Pattern();
  ASSERT_EQ(r.size(), 64u);
  for (size_t k = 0; k < 32; ++k) {
    const TPathRecord& in = r[2 * k];
    const TPathRecord& out = r[2 * k + 1];
    const float ix = in.x, iy = in.y, ox = out.x, oy = out.y;
    const uint8_t ik = in.kind, ok = out.kind;
    EXPECT_EQ(ik, 11);
    EXPECT_EQ(ok, 10);
    EXPECT_FLOAT_EQ(ix, 5.0f);
    EXPECT_FLOAT_EQ(iy, 5.0f);
    // The direction of the ray, and its end on the border.
    double a = std::atan2(double(oy) - 5, double(ox) - 5);
    const double expected = 2 * kPi - double(k) * 2 * kPi / 31;
    double d = std::remainder(a - expected, 2 * kPi);
    EXPECT_NEAR(d, 0.0, 1e-5) << k;
    const bool onBorder = std::fabs(ox) < 1e-4 || std::fabs(ox - 10) < 1e-4 || std::fabs(oy) < 1e-4 ||
                          std::fabs(oy - 10) < 1e-4;
    EXPECT_TRUE(onBorder) << k;
  }
}

// 'O': the same rays joined into one line, out and back alternately.
TEST_F(HatchPatterns, FanIsOneConnectedLine) {
  ASSERT_TRUE(photo::RadialFan(Out(), THatchArea{0, 0, 10, 10}, 1.0f));
  const std::vector<TPathRecord> r = Pattern();
  EXPECT_EQ(Moves(r), 1);
  // centre, end 0, end 1, centre, end 2, end 3, centre ...
  const float x1 = r[1].x, x2 = r[2].x, x3 = r[3].x, y3 = r[3].y;
  EXPECT_FLOAT_EQ(x1, 10.0f);  // angle 2 pi: the right side
  EXPECT_NE(x2, 5.0f);
  EXPECT_FLOAT_EQ(x3, 5.0f);
  EXPECT_FLOAT_EQ(y3, 5.0f);
}

// 'L': one degree per point at the factory step; at 0.105 degrees and
// below a chord of min(0.5, ...) per point; a centre of |x| < 0.1 is 0.
TEST_F(HatchPatterns, SpiralSteps) {
  struct Case {
    const char* what;
    THatchArea area;
    double degrees;
    bool chord;
  };
  const Case cases[] = {
      {"factory step", {-20, -20, 20, 20}, 1.0, false},
      {"just above the limit", {-20, -20, 20, 20}, 0.106, false},
      {"at the limit", {-20, -20, 20, 20}, 0.105, true},
      {"below the limit", {-20, -20, 20, 20}, 0.1, true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(photo::EllipticSpiral(Out(), c.area, 1.0f, float(c.degrees * kPi / 180))) << c.what;
    const std::vector<TPathRecord> r = Pattern();
    ASSERT_GT(r.size(), 400u) << c.what;
    const float mx = r[0].x, my = r[0].y;
    EXPECT_EQ(mx, 0.0f) << c.what;  // the move is the centre
    EXPECT_EQ(my, 0.0f) << c.what;
    for (size_t i = 100; i < 400; ++i) {  // well inside the area
      const TPathRecord& p = r[i];
      const TPathRecord& q = r[i + 1];
      const double pa = std::atan2(double(p.y), double(p.x)), qa = std::atan2(double(q.y), double(q.x));
      const double step = std::remainder(qa - pa, 2 * kPi);
      if (c.chord) {
        EXPECT_NEAR(std::hypot(double(q.x) - p.x, double(q.y) - p.y), 0.5, 0.01) << c.what << " " << i;
      } else {
        EXPECT_NEAR(step, c.degrees * kPi / 180, 1e-4) << c.what << " " << i;
      }
    }
  }
  // A relief centred at x = 0.05 starts the spiral at x = 0.
  ASSERT_TRUE(photo::EllipticSpiral(Out(), THatchArea{-9.95f, 3, 10.05f, 13}, 1.0f, float(kPi / 180)));
  const std::vector<TPathRecord> r = Pattern();
  const float x = r[0].x, y = r[0].y;
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, 8.0f);
}

// 'C' on 0..10 x 0..10, s = 1: the spiral's corners (6,4), (6,6), (4,6),
// (9,9) are rounded (none written, points of the curve near them); at the
// border, within s/2, the corners (10,0), (10,10), (0,10) stay sharp.
TEST_F(HatchPatterns, RoundedSpiralCorners) {
  ASSERT_TRUE(photo::RoundedRectSpiral(Out(), THatchArea{0, 0, 10, 10}, 1.0f));
  const std::vector<TPathRecord> r = Pattern();
  EXPECT_EQ(Moves(r), 1);
  const auto has = [&](float x, float y) {
    for (const TPathRecord& p : r)
      if (std::fabs(p.x - x) < 1e-5f && std::fabs(p.y - y) < 1e-5f) return true;
    return false;
  };
  const auto near = [&](float x, float y) {
    for (const TPathRecord& p : r)
      if (std::hypot(p.x - x, p.y - y) < 1.0f) return true;
    return false;
  };
  const float rounded[][2] = {{6, 4}, {6, 6}, {4, 6}, {9, 9}, {2, 8}};
  for (const auto& c : rounded) {
    EXPECT_FALSE(has(c[0], c[1])) << c[0] << "," << c[1];
    EXPECT_TRUE(near(c[0], c[1])) << c[0] << "," << c[1];
  }
  const float sharp[][2] = {{10, 0}, {10, 10}, {0, 10}};
  for (const auto& c : sharp) EXPECT_TRUE(has(c[0], c[1])) << c[0] << "," << c[1];
  for (const TPathRecord& p : r) {
    const float x = p.x, y = p.y;
    EXPECT_TRUE(x >= 0 && x <= 10 && y >= 0 && y <= 10);
  }
}

// 'k' clips itself to its area; 'y' is 'b' followed by 'b' at angle + 90;
// 'B' joins the lines of 'b' into meanders.
TEST_F(HatchPatterns, CirclesClippedCrossHatchAndMeanders) {
  const THatchArea area{0, 0, 20, 10};
  ASSERT_TRUE(photo::ConcentricCircles(Out(), area, 1.0f));
  std::vector<TPathRecord> circles = Pattern();
  ASSERT_GT(circles.size(), 100u);
  float far = 0;
  for (const TPathRecord& p : circles) {
    const float x = p.x, y = p.y;
    EXPECT_TRUE(x >= -1e-4f && x <= 20.0001f && y >= -1e-4f && y <= 10.0001f) << x << "," << y;
    far = std::max(far, std::hypot(x - 10, y - 5));
  }
  EXPECT_GT(far, 10.5f);  // the circles reach the corners

  ASSERT_TRUE(photo::HatchParallelLines(Out(), 'b', area, 0.5f, 0.5f, 1.0f, 30.0f));
  const std::vector<uint8_t> at30 = Read("VekAR1.TMP");
  ASSERT_TRUE(photo::HatchParallelLines(Out(), 'b', area, 0.5f, 0.5f, 1.0f, 120.0f));
  const std::vector<uint8_t> at120 = Read("VekAR1.TMP");
  ASSERT_TRUE(photo::HatchParallelLines(Out(), 'y', area, 0.5f, 0.5f, 1.0f, 30.0f));
  std::vector<uint8_t> both = at30;
  both.insert(both.end(), at120.begin(), at120.end());
  EXPECT_EQ(Read("VekAR1.TMP"), both);

  ASSERT_TRUE(photo::HatchParallelLines(Out(), 'b', area, 0.5f, 0.5f, 1.0f, 0.0f));
  const std::vector<TPathRecord> lines = Pattern();
  ASSERT_TRUE(photo::HatchParallelLines(Out(), 'B', area, 0.5f, 0.5f, 1.0f, 0.0f));
  const std::vector<TPathRecord> meander = Pattern();
  // Rows 1 mm apart inside 0.25..9.75: 10 lines of one piece each.
  EXPECT_EQ(Moves(lines), 10);
  EXPECT_EQ(lines.size(), 20u);
  EXPECT_EQ(Moves(meander), 1);
  for (const TPathRecord& p : lines) {
    const float x = p.x, y = p.y;
    EXPECT_TRUE(x > 0.25f && x < 19.75f && y > 0.25f && y < 9.75f) << x << "," << y;
  }
  EXPECT_FALSE(std::filesystem::exists(Path("VekV2R0.V2R")));
  EXPECT_FALSE(std::filesystem::exists(Path("VekV2R1.V2R")));
}

// A hatching error keeps the old pattern file; FileErrorState 1 stops the
// rest of the run.
TEST_F(HatchPatterns, HatchErrorKeepsThePatternFile) {
  Start("answer ok\nwait 100000000\n");
  ObserveBoxes();
  const std::vector<uint8_t> old{11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Write("VekAR1.TMP", old);
  core::FileErrorState = 0;
  // The hatch engine's boundary file cannot be made.
  core::InjectFileFault(core::FaultPoint::Open, EACCES);
  EXPECT_FALSE(photo::HatchParallelLines(Out(), 'y', THatchArea{0, 0, 10, 10}, 0.5f, 0.5f, 1.0f, 0.0f));
  EXPECT_EQ(core::FileErrorState, 1);
  EXPECT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(Read("VekAR1.TMP"), old);
}

}  // namespace
