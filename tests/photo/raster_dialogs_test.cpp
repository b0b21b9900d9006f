#include "photo/raster_dialogs.hpp"

#include <gtest/gtest.h>

#include <cmath>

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
  EXPECT_NEAR(photo::RasterDepth(p, pitch), (pitch - 0.05f) / std::tan(45.0f * 0.0174532925f), 1e-5);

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

// The dialog run headless on a 640 x 480 screen: the menu stands at the
// right edge, entry i at y 228 + 21 (i - 1) .. + 21 (below its caption).
class RasterDialogRun : public photo_test::PhotoFixture {
 protected:
  static constexpr int kX = 627;
  static int EntryY(int i) { return 228 + 21 * (i - 1) + 10; }
  void StartDialog(const std::string& clicks) {
    Start("wait 300\n" + clicks + "wait 100000000\n");
    core::ViewWindow = {1, 0, 40, 459, 479};
    photo_test::THead h;
    h.columns = 40, h.rows = 30, h.rawMax = 255, h.stepX = h.stepY = 0.1f;
    WriteWorkRelief(photo_test::Int16Relief(h, [](int r, int k) { return int16_t((r * 40 + k) % 256); }));
  }
  static std::string Click(int entry, const char* button = "") {
    return "click " + std::to_string(kX) + " " + std::to_string(EntryY(entry)) + button + "\nwait 300\n";
  }
  std::vector<uint8_t> Block27() const {
    std::vector<uint8_t> b(341);
    core::ReadParamBlock(core::kPhotoEngravingBlock, b.data(), 341);
    return b;
  }
};

// The pattern cycled, then the right button: settings and tool paths untouched.
TEST_F(RasterDialogRun, RightButtonCancelsEvenAfterAChange) {
  StartDialog(Click(4) + Click(4, " right"));
  const std::vector<uint8_t> before = Block27();
  EXPECT_FALSE(photo::RasterCutRun(photo::kRasterDialog));
  EXPECT_EQ(Block27(), before);
  EXPECT_FALSE(std::filesystem::exists(Path("WLayer0.TMP")));
  EXPECT_EQ(Boxes(), 0u);
}

// The pattern cycled, then OK: stored, and the generator wrote tool paths.
TEST_F(RasterDialogRun, OkStoresTheValuesAndRuns) {
  StartDialog(Click(4) + Click(8));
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
