// Curves into straight records and the plane geometry: the arc densities,
// the caps, the cutter's cut width, the circle through three points at any
// height, B-spline segments of every control-point count, and splines that
// pass their points.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/tool_record.hpp"
#include "core/work_area.hpp"
#include "drawing/curves.hpp"
#include "drawing/plane_geometry.hpp"

namespace {

using core::TPathRecord;
constexpr float kPi = std::numbers::pi_v<float>;

class Geometry : public ::testing::Test {
 protected:
  void SetUp() override { core::ResetWorkAreaState(); }
  void TearDown() override { core::ResetWorkAreaState(); }
};

TEST_F(Geometry, ArcDensityFollowsTheRadiiAndTheArrayIsCapped) {
  struct Case {
    const char* name;
    float r, sweep;
    int16_t resolution;
    uint16_t count;  // points written, the end point included
    float step;      // angle between intermediate points; 0: not checked
  };
  const Case cases[] = {
      {"full circle r 10: 20 per radian", 10, 2 * kPi, 8, 126, 0.05f},
      {"quarter r 1: raised to 12/pi", 1, kPi / 2, 8, 6, kPi / 12},
      {"r 300: above 80 and rx + ry > 500 gives 159", 300, 0.1f, 8, 16, 1.0f / 159},
      {"r 100: capped at 80", 100, 0.1f, 8, 8, 1.0f / 80},
      {"sweep of 0.4 at density 4: one middle point", 16.0f / 3.0f, 0.4f, 3, 2, 0.2f},
      {"huge sweep: 1000 points and no more", 10, 10000.0f, 8, 1000, 0.05f},
  };
  for (const Case& c : cases) {
    core::ArcResolution = c.resolution;
    drawing::TCurvePoints out;
    uint16_t n = 0;
    // Start at angle 0 on a circle about the origin: the start point is (r, 0).
    drawing::FlattenArc(out, n, c.r, 0.0f, 2.5f, c.r, c.r, 0.0f, c.sweep);
    ASSERT_EQ(n, c.count) << c.name;
    for (uint16_t i = 0; i < n; ++i) {
      EXPECT_EQ(out[i].kind, 10) << c.name;
      EXPECT_FLOAT_EQ(+out[i].z, 2.5f) << c.name;
      EXPECT_NEAR(std::hypot(+out[i].x, +out[i].y), c.r, 1e-4f * c.r) << c.name;
    }
    if (c.step > 0 && n >= 2) {
      EXPECT_NEAR(std::atan2(+out[0].y, +out[0].x), c.step, 1e-5f) << c.name;
    }
    if (n < drawing::kMaxCurvePoints) {  // the end point closes the arc
      EXPECT_NEAR(+out[n - 1].x, c.r * std::cos(c.sweep), 1e-3f) << c.name;
      EXPECT_NEAR(+out[n - 1].y, c.r * std::sin(c.sweep), 1e-3f) << c.name;
    }
  }
  drawing::TCurvePoints out;
  uint16_t n = 0;
  drawing::FlattenCubicBezier({}, {10, 1, 1, 0}, {10, 2, 0, 0}, {10, 3, 1, 0}, 0, out, n);
  EXPECT_EQ(n, 0);
  drawing::FlattenCubicBezier({}, {10, 1, 1, 0}, {10, 2, 0, 0}, {10, 3, 1, 0}, 2000, out, n);
  EXPECT_EQ(n, drawing::kMaxCurvePoints);
}

TEST_F(Geometry, CutWidthOfVCuttersAndRoundedCutters) {
  struct Case {
    const char* name;
    float tip, cone, corner, cutting, depth;
    float width;
    uint8_t capped;
  };
  const Case cases[] = {
      {"V cutter", 0.2f, 30, 0, 6, 0.5f, 0.2f + std::tan(kPi / 6) * 0.5f, 0},
      {"V cutter too deep: capped at SnR", 0.2f, 30, 0, 6, 20, 6, 1},
      {"negative depth counts as 0", 0.2f, 30, 0, 6, -1, 0.2f, 0},
      // Corner radius 1, cone 30: the rounded part reaches 1 - cos 60 = 0.5 deep.
      {"within the rounded part", 0, 30, 1, 3, 0.1f, std::sqrt(1.0f - 0.81f), 0},
      {"below the rounded part", 0, 30, 1, 3, 1, std::sin(kPi / 3) + std::tan(kPi / 6) * 0.5f, 0},
  };
  for (const Case& c : cases) {
    core::TToolRecord tool{};
    core::InitToolRecord(tool, 1);
    tool.TipWidth = c.tip, tool.ConeAngle = c.cone, tool.CornerRadius = c.corner;
    tool.CuttingRadius = c.cutting, tool.EngravingDepth = c.depth;
    tool.CutWidthCapped = 7;
    EXPECT_NEAR(drawing::ToolCutWidth(tool), c.width, 1e-5f) << c.name;
    EXPECT_EQ(+tool.CutWidthCapped, +c.capped) << c.name;
    EXPECT_GE(+tool.EngravingDepth, 0.0f) << c.name;
  }
}

TEST_F(Geometry, CircleThroughThreePointsAtAnyHeight) {
  struct Case {
    TPathRecord p1, p2, p3;
    uint8_t kind;
    float cx, cy, r;
  };
  const Case cases[] = {
      {{10, 0, 0, 0}, {10, 1, 1, 0}, {10, 2, 2, 0}, 0, 0, 0, 9999.999f},
      // p1 on p2's height is raised by 0.001 first.
      {{10, 0, 0, 0}, {10, 2, 0, 0}, {10, 1, 1, 0}, 10, 1, 0.0005f, 1},
      {{10, 0, 40000, 0}, {10, 2, 40000, 0}, {10, 1, 40001, 0}, 10, 1, 40000.0005f, 1},
      {{10, 0, -99000, 0}, {10, 4, -99000, 0}, {10, 2, -98998, 0}, 10, 2, -98999.999f, 2},
      {{10, 3, 0, 0}, {10, 0, 3, 0}, {10, 0, -3, 0}, 10, 0, 0, 3},
  };
  for (const Case& c : cases) {
    TPathRecord out{};
    drawing::CircleThroughThreePoints(c.p1, c.p2, c.p3, out);
    EXPECT_EQ(+out.kind, +c.kind) << c.p1.y;
    EXPECT_NEAR(+out.x, c.cx, 0.01f) << c.p1.y;
    EXPECT_NEAR(+out.y, c.cy, 0.01f) << c.p1.y;
    EXPECT_NEAR(+out.z, c.r, 0.01f) << c.p1.y;
  }
}

// A B-spline segment with k control points: order min(k, 6) over start,
// controls, end; the points end on the end point and stay in the polygon's box.
TEST_F(Geometry, CurveSegmentsOfEveryControlCount) {
  core::CurveResolution = 80;  // 3 x 80 points: more than the classic buffer of 150
  const TPathRecord start{11, 0, 0, 5}, end{26, 100, 0, 5};
  for (int k = 0; k <= 10; ++k) {
    auto st = std::make_unique<drawing::TCurveState>();
    drawing::InitBSpline(*st, 3, 80);
    for (int i = 0; i < k; ++i)
      drawing::AddCurveControlPoint(*st, TPathRecord{25, 10.0f * (i + 1), i % 2 == 0 ? 40.0f : -40.0f, 9});
    drawing::EvaluateCurveSegment(*st, start, end);
    const int expected = k == 0 ? 1 : k <= 2 ? (k == 1 ? 80 : 160) : (k <= 6 ? 240 : (k - 3) * 80);
    ASSERT_EQ(st->outputCount, expected) << k;
    const TPathRecord last = st->output[size_t(st->outputCount - 1)];
    EXPECT_NEAR(+last.x, 100.0f, 1e-3f) << k;
    EXPECT_NEAR(+last.y, 0.0f, 1e-3f) << k;
    for (int i = 0; i < st->outputCount; ++i) {
      const TPathRecord& p = st->output[size_t(i)];
      EXPECT_EQ(p.kind, 10);
      EXPECT_EQ(+p.z, 0.0f);
      ASSERT_TRUE(p.x >= -1e-3f && p.x <= 100.001f && std::fabs(p.y) <= 40.001f) << k << " point " << i;
    }
    EXPECT_EQ(st->controlCount, 0) << k;  // used up by the segment
  }
}

// Equal consecutive points are one point; the spline passes every point.
TEST_F(Geometry, SplinesPassTheirPointsAndDropRepeats) {
  const std::vector<TPathRecord> pts = {
      {12, 0, 0, 0}, {12, 10, 5, -1}, {12, 10, 5, -1}, {12, 20, 0, -2}, {12, 30, 8, -1}, {12, 40, 0, 0}};
  std::vector<TPathRecord> out;
  drawing::InterpolateAkimaSpline(pts.data(), int16_t(pts.size()), 10, out);
  // The first point, then 10 points for each of the four spans between distinct points.
  ASSERT_EQ(out.size(), 1u + 4u * 10u);
  const int ends[] = {0, 10, 20, 30, 40};
  const size_t distinct[] = {0, 1, 3, 4, 5};
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(+out[size_t(ends[i])].x, +pts[distinct[i]].x);
    EXPECT_FLOAT_EQ(+out[size_t(ends[i])].y, +pts[distinct[i]].y);
    EXPECT_FLOAT_EQ(+out[size_t(ends[i])].z, +pts[distinct[i]].z);
  }
  for (const TPathRecord& p : out) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

}  // namespace
