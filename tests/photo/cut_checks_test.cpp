// What the raster commands refuse before they write a program: a depth the
// program would write as 0 (it cuts nothing), a picture of one grey (it
// cuts nothing, or everything alike), and a raster without a single point,
// which would pass for a result.
#include "photo/cut_checks.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "drawing/layers.hpp"
#include "photo/dot_raster.hpp"
#include "photo/photo_fixture.hpp"

namespace {

using core::TPathRecord;

class CutChecks : public photo_test::PhotoFixture {
 protected:
  // 60 x 40 cells of 0.1 mm.
  void Relief(int16_t rawMin, int16_t rawMax, const std::function<int16_t(int, int)>& cell) const {
    photo_test::THead h;
    h.columns = 60, h.rows = 40, h.rawMin = rawMin, h.rawMax = rawMax, h.stepX = h.stepY = 0.1f;
    WriteWorkRelief(photo_test::Int16Relief(h, cell));
  }
};

// Each case against an earlier result in layer file 0: refused, it stays;
// a raster without a point empties it and says why; a sound one engraves.
TEST_F(CutChecks, ARasterCommandRefusesWhatCutsNothingOrAllAlike) {
  const auto ramp = [](int, int k) { return int16_t(k * 4); };
  const auto grey = [](int, int) { return int16_t(128); };
  const std::string shallow = "Text 6040\r\n";
  const struct {
    const char* what;
    uint16_t pattern;
    float tip, angle, matrix, correction, maxDepth;
    int16_t rawMin;
    std::function<int16_t(int, int)> cell;
    photo::TRasterStatus status;
    std::string box;
  } cases[] = {
      {"dither, engraving depth 0", 9, 0.05f, 45, 32, 0, 0.0f, 0, ramp, photo::TRasterStatus::Refused,
       shallow + "Text 2906 [mm]: 0.0000\r\nText 6041"},
      {"dither, engraving depth 0.0001", 9, 0.05f, 45, 32, 0, 0.0001f, 0, ramp, photo::TRasterStatus::Refused,
       shallow + "Text 2906 [mm]: 0.0001\r\nText 6041"},
      {"point raster, depth correction -100 %", 1, 0.05f, 45, 25, -100, 0.1f, 0, ramp,
       photo::TRasterStatus::Refused, shallow + "Text 2722 [mm]: 0.0000\r\nText 6041"},
      // Half a cell of 0.02 mm at 85 degrees, corrected by -50 %: 0.000875 mm.
      {"point raster 0.0009 mm deep", 1, 0.01f, 85, 4, -50, 0.1f, 0, ramp, photo::TRasterStatus::Refused,
       shallow + "Text 2722 [mm]: 0.0009\r\nText 6041"},
      {"one grey under a range of 0..255", 1, 0.05f, 45, 25, 0, 0.1f, 0, grey, photo::TRasterStatus::Refused,
       "Text 2359"},
      {"a cell of 10 mm on a picture of 6 x 4 mm", 1, 0.5f, 45, 100, 0, 0.1f, 0, ramp, photo::TRasterStatus::Empty,
       "Text 4742 5.90 x 3.90 mm"},
      {"a sound raster", 1, 0.05f, 45, 25, 0, 0.1f, 0, ramp, photo::TRasterStatus::Complete, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Relief(c.rawMin, 255, c.cell);
    Write("WLayer0.TMP", {9, 9, 9});
    Start("answer ok\nwait 100000000\n");
    ObserveBoxes();
    core::TPhotoEngravingParams p = Params();
    p.RasterPattern = c.pattern, p.TipWidth = c.tip, p.ToolAngle = c.angle, p.PointMatrix = c.matrix;
    p.DepthCorrection = c.correction, p.MaxDepth = c.maxDepth;
    EXPECT_EQ(photo::RasterForCommand(drawing::ToolPathLayerFileName(0), p), c.status);
    EXPECT_EQ(BoxTexts(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
    const std::vector<uint8_t> layer = Read("WLayer0.TMP");
    if (c.status != photo::TRasterStatus::Complete) {
      const std::vector<uint8_t> kept{9, 9, 9};
      EXPECT_EQ(layer, c.status == photo::TRasterStatus::Refused ? kept : std::vector<uint8_t>{});
      continue;
    }
    int cuts = 0;
    for (const TPathRecord& r : Layer0()) cuts += r.kind == 12 && r.z > 0.0f;
    EXPECT_GT(cuts, 20);
  }
}

// The dot raster on a picture of one grey: refused before its dialog opens,
// with the picture's message.
TEST_F(CutChecks, TheDotRasterRefusesAPictureOfOneGrey) {
  Relief(0, 255, [](int, int) { return int16_t(255); });
  Write("WLayer0.TMP", {9, 9, 9});
  Start("answer ok\nwait 100000000\n");
  ObserveBoxes();
  EXPECT_FALSE(photo::PointRasterRun());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Text 2359"});
  EXPECT_EQ(Read("WLayer0.TMP"), (std::vector<uint8_t>{9, 9, 9}));
}

}  // namespace
