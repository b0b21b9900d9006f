#include <gtest/gtest.h>

#include <cmath>

#include "core/tool_record.hpp"
#include "drawing/tool_profile.hpp"

namespace {

using drawing::TProfilePoint;

core::TToolRecord Tool(float snr, float frs, float fwi, float frk, float fet, float sti = 0) {
  core::TToolRecord t{};
  core::InitToolRecord(t, 1);
  t.CuttingRadius = snr, t.TipWidth = frs, t.ConeAngle = fwi, t.CornerRadius = frk, t.EngravingDepth = fet;
  t.StepDepth = sti;
  return t;
}

// The point where the outline leaves the tip side: the last before the shaft.
TProfilePoint FlankEnd(const drawing::TToolProfile& p) {
  const size_t half = p.outline.size() / 2;
  return p.outline[half - 2];
}

TEST(ToolProfile, OutlineInMillimetres) {
  struct Case {
    const char* what;
    core::TToolRecord tool;
    bool empty;
    double radius, top;
    TProfilePoint flankEnd;
    size_t sidePoints;  // one side: tip, tip edge or arc, flank end, shaft
  };
  const Case cases[] = {
      {"no cutting radius", Tool(0, 1, 0, 0, 1), true, 0, 0, {}, 0},
      {"cylinder", Tool(1, 1, 0, 0, 2), false, 1, 5, {1, 0}, 4},
      {"V cutter", Tool(2, 0.1f, 20, 0, 0.2f), false, 2, 10, {2, 5.22}, 4},
      // The corner sweeps 80 degrees: 13 points at 0.1 radian, then its end.
      {"corner radius", Tool(2, 0, 10, 1, 0), false, 2, 0, {}, 1 + 14 + 2},
  };
  for (const Case& c : cases) {
    const drawing::TToolProfile p = drawing::ToolProfileOutline(c.tool);
    EXPECT_EQ(+p.empty, +c.empty) << c.what;
    if (c.empty) {
      EXPECT_TRUE(p.outline.empty()) << c.what;
      continue;
    }
    EXPECT_NEAR(+p.radius, +c.radius, 1e-6) << c.what;
    ASSERT_EQ(p.outline.size(), 2 * c.sidePoints) << c.what;
    // The mirror half runs back to the tip.
    for (size_t i = 0; i < c.sidePoints; ++i) {
      EXPECT_DOUBLE_EQ(+p.outline[2 * c.sidePoints - 1 - i].x, -p.outline[i].x) << c.what;
      EXPECT_DOUBLE_EQ(+p.outline[2 * c.sidePoints - 1 - i].y, +p.outline[i].y) << c.what;
    }
    EXPECT_EQ(+p.outline[c.sidePoints - 1].y, 1000.0) << c.what;
    if (c.top > 0) {
      EXPECT_NEAR(+p.top, +c.top, 1e-6) << c.what;
      EXPECT_NEAR(FlankEnd(p).x, +c.flankEnd.x, 0.005) << c.what;
      EXPECT_NEAR(FlankEnd(p).y, +c.flankEnd.y, 0.005) << c.what;
    }
  }
}

TEST(ToolProfile, CornerArcEndsAtEightyDegrees) {
  const drawing::TToolProfile p = drawing::ToolProfileOutline(Tool(2, 0, 10, 1, 0));
  // Centre (0, 1): point k at 270 + 0.1k radians, the 14th at 270 + 80 degrees.
  for (int k = 1; k <= 13; ++k) {
    const double a = 4.712389 + 0.1 * k;
    EXPECT_NEAR(+p.outline[size_t(k)].x, std::cos(a), 1e-9) << k;
    EXPECT_NEAR(+p.outline[size_t(k)].y, 1 + std::sin(a), 1e-9) << k;
  }
  const double end = 4.712389 + 80 * 3.14159265358979323846 / 180;
  EXPECT_NEAR(+p.outline[14].x, std::cos(end), 1e-9);
  EXPECT_NEAR(+p.outline[14].y, 1 + std::sin(end), 1e-9);
}

TEST(ToolProfile, StepLinesAboveTheTip) {
  const auto depths = drawing::ToolProfileStepDepths(Tool(2, 0.5f, 0, 0, 1, 0.3f));
  ASSERT_EQ(depths.size(), 3u);
  EXPECT_NEAR(depths[0], 0.7, 1e-6);
  EXPECT_NEAR(depths[1], 0.4, 1e-6);
  EXPECT_NEAR(depths[2], 0.1, 1e-6);
  EXPECT_TRUE(drawing::ToolProfileStepDepths(Tool(2, 0.5f, 0, 0, 1, 1)).empty());
  EXPECT_TRUE(drawing::ToolProfileStepDepths(Tool(2, 0.5f, 0, 0, 1, 0)).empty());
}

}  // namespace
