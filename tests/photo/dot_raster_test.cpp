// The dot raster for blasting: the walk on small grids, the blocks, the
// tools and the dialog run headless.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/language_texts.hpp"
#include "core/param_records.hpp"
#include "core/tool_record.hpp"
#include "drawing/layers.hpp"
#include "drawing/tool_table.hpp"
#include "photo/dot_raster.hpp"
#include "photo_fixture.hpp"

namespace {

using core::TPathRecord;

constexpr size_t kHead = 12;

// A grid in memory, row 0 the top row, steps 1 mm, origin (10, 20).
relief::TReliefGrid Grid(int rows, int columns, int16_t rawMin, int16_t rawMax,
                         const std::function<int16_t(int, int)>& cell) {
  relief::TReliefGrid g;
  g.header.Rows = uint16_t(rows), g.header.Columns = uint16_t(columns);
  g.header.RawMin = rawMin, g.header.RawMax = rawMax;
  g.header.StepX = 1.0f, g.header.StepY = 1.0f, g.header.ZScale = 0.01f;
  g.header.OriginX = 10.0f, g.header.OriginY = 20.0f;
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < columns; ++k) g.raw.push_back(cell(r, k));
  return g;
}

class DotRaster : public photo_test::PhotoFixture {
 protected:
  void TearDown() override {
    photo::ResetDotRasterState();
    PhotoFixture::TearDown();
  }
  static core::TPhotoEngravingParams Blasting(uint8_t invert = 0, int16_t direction = 0) {
    core::TPhotoEngravingParams p = Params();
    p.ToolIndex = photo::kBlastingToolIndex, p.Invert = invert, p.PointRasterDirection = direction;
    return p;
  }
  // The records after the tool's twelve, as lines.
  std::string Walk() const { return photo_test::RecordLines(Layer0(), kHead); }
};

TEST_F(DotRaster, WalksAndThresholds) {
  // Lines: records 11 then 10 per dot, every line ended by "\n".
  auto dots = [](const std::vector<std::pair<float, float>>& cells, float endX, float endY) {
    std::string s;
    for (auto [x, y] : cells)
      s += photo_test::RecordLine(TPathRecord{11, x, y, 0.0f}) + "\n" +
           photo_test::RecordLine(TPathRecord{10, x, y, 0.1f}) + "\n";
    return s + photo_test::RecordLine(TPathRecord{28, endX, endY, 0.0f}) + "\n";
  };
  auto all = [](int, int) { return int16_t(10); };
  struct Case {
    const char* what;
    relief::TReliefGrid grid;
    uint8_t invert;
    int16_t direction;
    std::string expected;
  };
  // 2 x 2: top row (y 21) 0 100, bottom row (y 20) 100 0 (0 black, 100 white).
  auto checker = [](int r, int k) { return int16_t((r + k) % 2 == 1 ? 100 : 0); };
  const Case cases[] = {
      {"0/100: the dark cells, of 0", Grid(2, 2, 0, 100, checker), 0, 0, dots({{10, 21}, {11, 20}}, 10, 20)},
      {"0/100 inverted: the light cells, of 100", Grid(2, 2, 0, 100, checker), 1, 0,
       dots({{11, 21}, {10, 20}}, 10, 20)},
      {"one value: no dot", Grid(2, 3, 7, 7, [](int, int) { return int16_t(7); }), 0, 0, dots({}, 10, 20)},
      {"3 x 4 by rows", Grid(3, 4, 0, 10, all), 1, 0,
       dots({{10, 22}, {11, 22}, {12, 22}, {13, 22}, {13, 21}, {12, 21}, {11, 21}, {10, 21},
             {10, 20}, {11, 20}, {12, 20}, {13, 20}},
            13, 20)},
      {"3 x 4 by columns", Grid(3, 4, 0, 10, all), 1, 1,
       dots({{10, 22}, {10, 21}, {10, 20}, {11, 20}, {11, 21}, {11, 22},
             {12, 22}, {12, 21}, {12, 20}, {13, 20}, {13, 21}, {13, 22}},
            13, 22)},
      {"direction 2: nothing", Grid(3, 4, 0, 10, all), 0, 2, ""},
      {"T truncates towards zero: -3 / 0 gives T -1", Grid(1, 2, -3, 0, [](int, int k) { return int16_t(k == 0 ? -3 : 0); }),
       1, 0, dots({{11, 20}}, 11, 20)},
      {"range of 32768 and more mirrors by sign", Grid(1, 2, -16384, 16384, [](int, int k) { return int16_t(k == 0 ? -16384 : 16384); }),
       0, 0, dots({{10, 20}}, 11, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(photo::DotRasterGenerate(drawing::ToolPathLayerFileName(0), c.grid, Blasting(c.invert, c.direction)));
    ASSERT_GE(Layer0().size(), kHead);
    EXPECT_EQ(Walk(), c.expected);
  }
}

TEST_F(DotRaster, MoreThanTwoValues) {
  EXPECT_FALSE(photo::HasMoreThanTwoValues(Grid(2, 2, 0, 100, [](int r, int) { return int16_t(r * 100); })));
  EXPECT_FALSE(photo::HasMoreThanTwoValues(Grid(1, 3, 5, 5, [](int, int) { return int16_t(5); })));
  EXPECT_TRUE(photo::HasMoreThanTwoValues(Grid(1, 3, 0, 2, [](int, int k) { return int16_t(k); })));
}

// A 100 x 100 checkerboard (10,013 records) written in blocks of 5000, of 3
// and in one go: the same bytes.
TEST_F(DotRaster, BlocksEqualOneWrite) {
  const relief::TReliefGrid g = Grid(100, 100, 0, 1, [](int r, int k) { return int16_t((r + k) % 2); });
  std::vector<std::vector<uint8_t>> files;
  for (int32_t capacity : {5000, 3, 1 << 24}) {
    photo::DotRasterBatchCapacity = capacity;
    ASSERT_TRUE(photo::DotRasterGenerate(drawing::ToolPathLayerFileName(0), g, Blasting()));
    files.push_back(Read("WLayer0.TMP"));
  }
  EXPECT_EQ(files[0].size(), (kHead + 10000 + 1) * sizeof(TPathRecord));
  EXPECT_EQ(files[0], files[1]);
  EXPECT_EQ(files[0], files[2]);
}

// A write that fails half-way leaves the previous result whole and no
// partial file beside it.
TEST_F(DotRaster, FailedWriteKeepsTheOldResult) {
  const std::vector<uint8_t> old(13 * 20, 0x33);
  Write("WLayer0.TMP", old);
  core::InjectFileFault(core::FaultPoint::Write, ENOSPC);
  const relief::TReliefGrid g = Grid(100, 100, 0, 1, [](int r, int k) { return int16_t((r + k) % 2); });
  EXPECT_FALSE(photo::DotRasterGenerate(drawing::ToolPathLayerFileName(0), g, Blasting()));
  EXPECT_NE(core::IoErrorCode, 0);
  EXPECT_EQ(Read("WLayer0.TMP"), old);
  EXPECT_FALSE(std::filesystem::exists(Path("WLayer0.TMP.part")));
}

TEST_F(DotRaster, BlastingToolAndRefusedIndex) {
  core::TToolRecord t{};
  ASSERT_TRUE(photo::LoadDotRasterTool(photo::kBlastingToolIndex, t));
  const float depth = t.EngravingDepth, retract = t.RetractHeight, tip = t.TipWidth, cone = t.ConeAngle;
  const float feedXY = t.FeedXY, feedZ = t.FeedZ, speed = t.SpindleSpeed, radius = t.CuttingRadius;
  const int16_t number = t.ToolNumber, colour = t.ColorNumber;
  EXPECT_EQ(depth, 0.1f);
  EXPECT_EQ(retract, 0.1f);
  EXPECT_EQ(tip, 0.001f);
  EXPECT_EQ(cone, 30.0f);
  EXPECT_EQ(feedXY, 5.0f);
  EXPECT_EQ(feedZ, 5.0f);
  EXPECT_EQ(speed, 20000.0f);
  EXPECT_EQ(radius, 2.0f);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(colour, 7);
  EXPECT_EQ(+t.Name.length, 0);

  Start("answer ok\nanswer ok\nwait 100000000\n");
  ObserveBoxes();
  std::memset(&t, 0x5a, sizeof t);
  EXPECT_FALSE(photo::LoadDotRasterTool(500, t));
  core::TToolRecord factory{};
  std::memcpy(&factory, &t, sizeof t);  // the reserved bytes stay as they were
  core::InitToolRecord(factory, core::ToolLayerColor(0));
  EXPECT_EQ(std::memcmp(&factory, &t, sizeof t), 0);
  // The run refuses it before anything is written.
  core::TPhotoEngravingParams p = Blasting();
  p.ToolIndex = 500;
  EXPECT_FALSE(photo::DotRasterGenerate(drawing::ToolPathLayerFileName(0), Grid(1, 1, 0, 1, [](int, int) { return int16_t(1); }), p));
  EXPECT_FALSE(std::filesystem::exists(Path("WLayer0.TMP")));
  ASSERT_EQ(BoxTexts().size(), 2u);
  EXPECT_NE(BoxTexts()[0].find("500"), std::string::npos) << BoxTexts()[0];
}

// The tool the dialog offers (table entry 0 as the factory leaves it) and a
// blasting tool whose depth was set to 0, or to less than a program writes
// (0.001 mm): the plunges would go to Z 0 and cut nothing, so the run is
// refused with the message naming the depth (text 1031, "FEt") and the
// least depth, and no tool path is written.
TEST_F(DotRaster, AToolWithoutDepthIsRefusedNamingTheDepth) {
  const struct {
    const char* what;
    bool factory;
    float depth;
  } cases[] = {{"tool 0 as the dialog offers it", true, 0.0f},
               {"a cutting tool of depth 0", false, 0.0f},
               {"a depth a program writes as 0", false, 0.0001f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto table = drawing::ReadToolTable();
    core::InitToolRecord((*table)[0], core::ToolLayerColor(0));
    if (!c.factory) {
      photo::SetBlastingTool((*table)[0]);
      (*table)[0].EngravingDepth = c.depth;
    }
    drawing::WriteToolTable(*table);
    Start("answer ok\nwait 100000000\n");
    ObserveBoxes();
    core::TPhotoEngravingParams p = Blasting();
    p.ToolIndex = 0;
    EXPECT_FALSE(photo::DotRasterGenerate(drawing::ToolPathLayerFileName(0),
                                          Grid(2, 2, 0, 1, [](int r, int k) { return int16_t((r + k) % 2); }), p));
    EXPECT_FALSE(std::filesystem::exists(Path("WLayer0.TMP")));
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], core::LanguageText(1031, -39) + "\r\n" + core::LanguageText(6041, -39));
  }
}

// The command run headless on a 640 x 480 screen: the menu stands at the
// right edge, entry i at y 228 + 21 (i - 1) + 10.
class DotRasterRun : public photo_test::PhotoFixture {
 protected:
  static std::string Click(int entry, const char* button = "") {
    return "click 540 " + std::to_string(228 + 21 * (entry - 1) + 10) + button + "\nwait 300\n";
  }
  void StartRun(const std::string& script, int values = 2) {
    Start("wait 300\n" + script + "wait 100000000\n");
    core::ViewWindow = {1, 0, 40, 459, 479};
    photo_test::THead h;
    h.columns = 6, h.rows = 4, h.rawMax = 100, h.stepX = h.stepY = 0.5f;
    WriteWorkRelief(photo_test::Int16Relief(h, [values](int r, int k) {
      return int16_t(values > 2 && r == 0 && k == 0 ? 50 : (r + k) % 2 * 100);
    }));
    ObserveBoxes();
  }
  std::vector<uint8_t> Block27() const {
    std::vector<uint8_t> b(sizeof(core::TPhotoEngravingParams));
    core::ReadParamBlock(core::kPhotoEngravingBlock, b.data(), int(b.size()));
    return b;
  }
  static void StoreToolIndex(int16_t index) {
    core::TPhotoEngravingParams p = Params();
    p.ToolIndex = index;
    core::WriteParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
  }
  // Tool table entry 0 usable for the raster (the factory entry cuts no width).
  static void MakeToolZeroUsable() {
    auto table = drawing::ReadToolTable();
    photo::SetBlastingTool((*table)[0]);
    drawing::WriteToolTable(*table);
  }
};

// Whatever index was stored, the dialog shows and stores tool 0.
TEST_F(DotRasterRun, DialogStartsAtToolZeroAndOkRuns) {
  StartRun(Click(2) + Click(5));
  MakeToolZeroUsable();
  StoreToolIndex(photo::kBlastingToolIndex);
  EXPECT_TRUE(photo::PointRasterRun());
  EXPECT_EQ(+Params().ToolIndex, 0);
  EXPECT_EQ(+Params().PointRasterDirection, 1);
  EXPECT_EQ(Layer0().size(), kHead + 2 * 12 + 1);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(DotRasterRun, CancelKeepsBlock27) {
  StartRun(Click(2) + Click(3) + Click(1, " right"));
  const std::vector<uint8_t> before = Block27();
  EXPECT_FALSE(photo::PointRasterRun());
  EXPECT_EQ(Block27(), before);
  EXPECT_FALSE(std::filesystem::exists(Path("WLayer0.TMP")));
}

// The factory tool 0 has no depth (nor width): the depth's warning first,
// false, and the old result stays as it was.
TEST_F(DotRasterRun, FailedToolCheckKeepsTheOldResult) {
  StartRun(Click(5) + "answer ok\n");
  const std::vector<uint8_t> old(13 * 20, 0x33);
  Write("WLayer0.TMP", old);
  EXPECT_FALSE(photo::PointRasterRun());
  EXPECT_EQ(Read("WLayer0.TMP"), old);
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0].rfind("Text 1031", 0), 0u) << BoxTexts()[0];
}

// Two light greys under a head whose range starts at 0 (as a PCX reader
// gives it): no cell is darker than the middle, no dot is set, and the run
// says so and keeps no head for a result.
TEST_F(DotRasterRun, ARasterWithoutADotSaysSoAndLeavesNoResult) {
  StartRun(Click(5) + "answer ok\n");
  photo_test::THead h;
  h.columns = 6, h.rows = 4, h.rawMin = 0, h.rawMax = 210, h.stepX = h.stepY = 0.5f;
  WriteWorkRelief(photo_test::Int16Relief(h, [](int r, int k) { return int16_t((r + k) % 2 == 0 ? 200 : 210); }));
  MakeToolZeroUsable();
  Write("WLayer0.TMP", std::vector<uint8_t>(13 * 20, 0x33));
  EXPECT_FALSE(photo::PointRasterRun());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Text 2359"});
  EXPECT_TRUE(Read("WLayer0.TMP").empty());
}

// Three grey values: one warning, and the run goes on.
TEST_F(DotRasterRun, ThreeValuesWarnOnceAndRun) {
  StartRun("answer ok\n" + Click(5), 3);
  MakeToolZeroUsable();
  EXPECT_TRUE(photo::PointRasterRun());
  ASSERT_EQ(BoxTexts().size(), 1u);
  // In the session's language: what the dots need and the threshold they apply.
  EXPECT_EQ(BoxTexts()[0].rfind("Text 6501", 0), 0u) << BoxTexts()[0];
  EXPECT_NE(BoxTexts()[0].find("Text 6502"), std::string::npos) << BoxTexts()[0];
  EXPECT_GT(Layer0().size(), kHead + 1);
}

}  // namespace
