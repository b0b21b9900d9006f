#include "photo/raster_dialogs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "drawing/layers.hpp"
#include "photo/photo_fixture.hpp"

namespace {

using photo::RasterPitch;

// The raster dialog's arithmetic: the cell pitch p = sqrt(PointMatrix) x
// tip x 2 is what the user sets; a new tip width keeps it, a new pitch
// keeps the tip; at OK a pitch under four tip widths is raised to four.
TEST(RasterDialogs, PitchTipAndPointMatrix) {
  core::TPhotoEngravingParams p{};
  p.TipWidth = 0.05f, p.PointMatrix = 32.0f, p.ToolAngle = 45.0f;
  const float pitch = RasterPitch(p);
  EXPECT_NEAR(pitch, 0.5657f, 1e-4);  // the factory pitch

  p.TipWidth = 0.1f;  // a new tip: the pitch stays
  photo::TakeRasterPitch(p, pitch);
  EXPECT_NEAR(RasterPitch(p), pitch, 1e-5);
  EXPECT_NEAR(p.PointMatrix, 8.0f, 1e-4);

  photo::TakeRasterPitch(p, 1.0f);  // a new pitch: the tip stays
  EXPECT_FLOAT_EQ(p.TipWidth, 0.1f);
  EXPECT_NEAR(p.PointMatrix, 25.0f, 1e-4);

  p.TipWidth = 0.05f;
  photo::TakeRasterPitch(p, 0.1f);
  photo::FinishRasterDialog(p);
  EXPECT_NEAR(RasterPitch(p), 0.2f, 1e-6);
  EXPECT_NEAR(p.PointMatrix, 4.0f, 1e-5);

  // Each dialog opens on its own patterns.
  EXPECT_EQ(photo::RasterDialogPattern(9), 4);
  EXPECT_EQ(photo::RasterDialogPattern(3), 3);
  EXPECT_EQ(photo::DitherDialogPattern(1), 9);
  EXPECT_EQ(photo::DitherDialogPattern(10), 10);
  // The dither dot: 2 x depth x tan(angle) + tip.
  p.MaxDepth = 0.1f, p.ToolAngle = 45.0f;
  EXPECT_NEAR(photo::DitherDotSize(p), 0.25f, 1e-5);
}

// The depth the dialogs show is the program's deepest cut: on a black
// relief every cell of patterns 1-4 goes to it, and the tool's depth record
// (the NC program's tool comment and the depth of its dots) carries it too.
// The generator takes the point matrix as a whole number (32.6 rasters as
// 33) and bends the depth by the depth correction.
class ShownDepth : public photo_test::PhotoFixture {};

TEST_F(ShownDepth, IsTheDeepestCutOfTheRaster) {
  photo_test::THead h;
  h.columns = 60, h.rows = 40, h.rawMin = 0, h.rawMax = 255, h.stepX = h.stepY = 0.1f;
  WriteWorkRelief(photo_test::Int16Relief(h, [](int, int) { return int16_t(0); }));
  struct Case {
    uint16_t pattern;
    float tip, angle, matrix, correction, maxDepth;
    float depth;  // worked out by hand: half a cell / tan(angle) x (1 + correction / 100)
  };
  const Case cases[] = {
      {1, 0.05f, 45.0f, 25.0f, 0.0f, 0.1f, 0.25f},
      {1, 0.05f, 45.0f, 32.6f, 0.0f, 0.1f, std::sqrt(33.0f) * 0.05f},
      {2, 0.1f, 30.0f, 4.0f, 0.0f, 0.1f, 0.2f * std::sqrt(3.0f)},
      {3, 0.05f, 60.0f, 16.0f, 20.0f, 0.1f, 0.2f / std::sqrt(3.0f) * 1.2f},
      {4, 0.1f, 45.0f, 9.0f, -50.0f, 0.3f, 0.15f},
      {9, 0.05f, 45.0f, 32.0f, 0.0f, 0.4f, 0.4f},
      {6, 0.05f, 30.0f, 32.0f, 0.0f, 0.2f, 0.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("pattern " + std::to_string(c.pattern) + ", angle " + std::to_string(c.angle));
    core::TPhotoEngravingParams p = Params();
    p.RasterPattern = c.pattern, p.TipWidth = c.tip, p.ToolAngle = c.angle, p.PointMatrix = c.matrix;
    p.DepthCorrection = c.correction, p.MaxDepth = c.maxDepth;
    const float shown = photo::RasterDialogDepth(p);
    EXPECT_NEAR(shown, c.depth, 1e-5);
    ASSERT_EQ(photo::RasterCutGenerate(drawing::ToolPathLayerFileName(0), p), photo::TRasterStatus::Complete);
    const std::vector<core::TPathRecord> records = Layer0();
    ASSERT_GT(records.size(), 20u);
    float toolDepth = -1.0f, deepest = 0.0f;
    for (const core::TPathRecord& r : records) {
      if (r.kind == 156) toolDepth = r.y;
      if (r.kind == 12) deepest = std::max(deepest, float(r.z));
    }
    EXPECT_NEAR(toolDepth, shown, 1e-5);
    if (c.pattern <= 4) {
      EXPECT_NEAR(deepest, shown, 1e-5);
    }
  }
}

// The dialog run headless on a 640 x 480 screen: the menu stands at the
// right edge, entry i at y 228 + 21 (i - 1) .. + 21 (below its caption).
using RasterDialogRun = photo_test::PageRunFixture;

// The pattern cycled, then the right button: settings and tool paths untouched.
TEST_F(RasterDialogRun, RightButtonCancelsEvenAfterAChange) {
  StartPage(Click(4) + Click(4, " right"));
  const std::vector<uint8_t> before = Block27();
  EXPECT_FALSE(photo::RasterCutRun(photo::kRasterDialog));
  EXPECT_EQ(Block27(), before);
  EXPECT_FALSE(std::filesystem::exists(Path("WLayer0.TMP")));
  EXPECT_EQ(Boxes(), 0u);
}

// The pattern cycled, then OK: stored, and the generator wrote tool paths.
TEST_F(RasterDialogRun, OkStoresTheValuesAndRuns) {
  StartPage(Click(4) + Click(8));
  EXPECT_TRUE(photo::RasterCutRun(photo::kRasterDialog));
  EXPECT_EQ(Params().RasterPattern, 2);
  EXPECT_EQ(photo::LastRasterCutStatus(), photo::TRasterStatus::Complete);
  EXPECT_GT(Layer0().size(), 12u);
}

// Without a relief: text 42 and no dialog.
TEST_F(RasterDialogRun, NoReliefGivesTextFortyTwo) {
  Start("answer ok\nwait 100000000\n");
  ObserveBoxes();
  EXPECT_FALSE(photo::RasterCutRun(photo::kDitherDialog));
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0].rfind("Text 42", 0), 0u) << BoxTexts()[0];
}

}  // namespace
