#include "photo/line_cut.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "core/tool_record.hpp"
#include "drawing/profile_table.hpp"
#include "drawing/tool_table.hpp"
#include "photo/line_cut_dialogs.hpp"
#include "photo/photo_fixture.hpp"
#include "photo/raster_cut.hpp"

namespace {

using core::TPathRecord;

// ---- Arithmetic without files ------------------------------------------------------------

TEST(LineCut, PatternCodes) {
  const std::pair<int16_t, char> cases[] = {{0, 'b'}, {1, 'y'}, {2, 'B'}, {3, 'Y'}, {4, 't'},  {5, 'k'},
                                            {6, 'L'}, {7, 'P'}, {8, 'O'}, {9, 'C'}, {12, 'b'}, {-1, 'b'}};
  for (const auto& [n, code] : cases) EXPECT_EQ(photo::LinePatternCode(n), code) << n;
}

// Absolute mode turns the heights into depths below the Z origin; relative
// mode measures from the top.
TEST(LineCut, BoxToDepthRange) {
  core::TBox3D box{};
  box.min.z = -3.0f, box.max.z = -1.0f;
  photo::ConvertBoxToDepthRange(box, 1);
  EXPECT_FLOAT_EQ(box.min.z, 1.0f);
  EXPECT_FLOAT_EQ(box.max.z, 3.0f);
  box.min.z = 2.0f, box.max.z = 7.0f;
  photo::ConvertBoxToDepthRange(box, 0);
  EXPECT_FLOAT_EQ(box.min.z, 0.0f);
  EXPECT_FLOAT_EQ(box.max.z, 5.0f);
}

// The curve lookup never leaves the table: negative depths, depths beyond
// the largest and values that are no numbers take its ends.
TEST(LineCut, GradedDepthStaysInTheTable) {
  auto table = std::make_unique<drawing::TProfileTable>();
  photo::BuildToneCurve(*table, 1.8f * 0.3f);
  const float* curve = table->heights;
  EXPECT_FLOAT_EQ(photo::GradedDepth(-5.0f, 2.0f, curve), curve[0] * 2.0f);
  EXPECT_FLOAT_EQ(photo::GradedDepth(9.0f, 2.0f, curve), curve[9999] * 2.0f);
  EXPECT_FLOAT_EQ(photo::GradedDepth(NAN, 2.0f, curve), curve[0] * 2.0f);
  EXPECT_FLOAT_EQ(photo::GradedDepth(1.0f, 2.0f, curve), curve[5000] * 2.0f);  // 4999.5 rounds to even
}

// The page's numbers: the lines of the turned rectangle and the passes.
TEST(LineCutPage, LinesAndPasses) {
  struct Case {
    float w, h, angle, s;
    int16_t pattern;
    int32_t lines;
  };
  const Case cases[] = {
      {100, 50, 0, 1, 0, 49},   {100, 50, 0, 1, 1, 98},    
      {100, 50, 0, 0.0009f, 0, 0}, {100, 50, 45, 1, 0, 105}, {0.5f, 0.5f, 0, 1, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(photo::LineCutLineCount(c.w, c.h, c.angle, c.s, c.pattern), c.lines) << c.angle << " " << c.pattern;
  EXPECT_EQ(photo::LineCutPassCount(0.5f, 1.0f), 1);
  EXPECT_EQ(photo::LineCutPassCount(2.0f, 1.0f), 3);
  EXPECT_EQ(photo::LineCutPassCount(500.0f, 1.0f), 99);
  EXPECT_EQ(photo::LineCutPassCount(2.0f, 0.0f), 0);
  EXPECT_EQ(photo::LineCutPassCount(2.0f, -1.0f), 0);
}

TEST(LineCutPage, ToolIndexOutsideTheTableStartsAsZero) {
  const std::pair<int16_t, int16_t> cases[] = {{1001, 0}, {500, 0}, {-3, 0}, {7, 7}, {199, 199}, {200, 0}};
  for (const auto& [stored, shown] : cases) {
    core::TPhotoEngravingParams p{};
    p.ToolIndex = stored;
    photo::PrepareLineCutSettings(p);
    EXPECT_EQ(+p.ToolIndex, shown) << stored;
  }
}

// ---- Runs on small reliefs -----------------------------------------------------------------

class LineCutRun : public photo_test::PhotoFixture {
 protected:
  // A relief of the given height range: a ramp in x, 1 mm cells.
  void WriteRamp(float rangeMm, int columns = 12, int rows = 8) {
    photo_test::THead h;
    h.columns = uint16_t(columns), h.rows = uint16_t(rows), h.rawMin = 0, h.rawMax = 1000;
    h.stepX = h.stepY = 1.0f, h.zScale = rangeMm / 1000.0f, h.zMax = rangeMm;
    WriteWorkRelief(photo_test::Int16Relief(h, [columns](int, int k) { return int16_t(k * 1000 / (columns - 1)); }));
  }
  template <typename Change>
  void Settings(Change change) {
    core::TPhotoEngravingParams p = Params();
    p.ToolIndex = photo::kLineCutBuiltInTool;
    p.LineSpacingPercent = 100.0f, p.HatchAngle = 0.0f, p.HatchPattern = 0, p.DepthPerPass = 1.0f;
    p.DitherGradation = 0.0f, p.Invert = 0;
    change(p);
    core::WriteParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
  }
  photo::TLineCutStatus Execute(float& depth) { return photo::ExecuteLineCut(depth); }
  std::vector<TPathRecord> Passes() const {
    std::vector<TPathRecord> r = Layer0();
    return r.size() > 12 ? std::vector<TPathRecord>(r.begin() + 12, r.end()) : std::vector<TPathRecord>{};
  }
};

// previewDepth: the relief's range, at least 20 (as LineCutRun hands it on).
TEST_F(LineCutRun, PreviewDepthIsTheRangeButAtLeastTwenty) {
  const std::pair<float, float> cases[] = {{5.0f, 20.0f}, {35.0f, 35.0f}};
  for (const auto& [range, shown] : cases) {
    WriteRamp(range);
    Settings([](core::TPhotoEngravingParams& p) { p.DepthPerPass = 10.0f; });
    float depth = 0.0f;
    EXPECT_EQ(Execute(depth), photo::TLineCutStatus::Complete) << range;
    EXPECT_NEAR(std::max(depth, 20.0f), shown, 1e-3) << range;
    EXPECT_GT(Passes().size(), 0u);
  }
}

// Pattern 12 is no pattern of its own: it engraves pattern 0's lines.
TEST_F(LineCutRun, PatternTwelveRunsParallelLines) {
  WriteRamp(2.0f);
  float depth = 0.0f;
  Settings([](core::TPhotoEngravingParams& p) { p.HatchPattern = 0; });
  ASSERT_EQ(Execute(depth), photo::TLineCutStatus::Complete);
  const std::vector<uint8_t> zero = Read("WLayer0.TMP");
  Settings([](core::TPhotoEngravingParams& p) { p.HatchPattern = 12; });
  ASSERT_EQ(Execute(depth), photo::TLineCutStatus::Complete);
  EXPECT_EQ(Read("WLayer0.TMP"), zero);
  EXPECT_GT(zero.size(), 13u * 20);
}

// Inverting reads a mirrored scratch copy: the work file and its undo copy
// stay byte for byte, and the cut is the mirror of the plain one (the
// deepest cut moves to the other end of the ramp).
TEST_F(LineCutRun, InvertLeavesBothReliefFilesAsTheyWere) {
  WriteRamp(2.0f);
  Write("RELAR0.BAK", {1, 2, 3, 4, 5});
  const std::vector<uint8_t> work = Read("RELAR0.TMR"), backup = Read("RELAR0.BAK");
  float depth = 0.0f;
  auto deepestX = [this] {
    float x = 0, z = -1;
    for (const TPathRecord& r : Passes())
      if (r.kind == 12 && r.z > z) z = r.z, x = r.x;
    return x;
  };
  Settings([](core::TPhotoEngravingParams& p) { p.Invert = 0; });
  ASSERT_EQ(Execute(depth), photo::TLineCutStatus::Complete);
  const float plain = deepestX();
  Settings([](core::TPhotoEngravingParams& p) { p.Invert = 1; });
  ASSERT_EQ(Execute(depth), photo::TLineCutStatus::Complete);
  EXPECT_EQ(Read("RELAR0.TMR"), work);
  EXPECT_EQ(Read("RELAR0.BAK"), backup);
  EXPECT_LT(plain, 3.0f);
  EXPECT_GT(deepestX(), 8.0f);
  EXPECT_FALSE(std::filesystem::exists(Path("SRELAR1.TMR")));
  EXPECT_FALSE(std::filesystem::exists(Path("SRELAR2.TMR")));
}

// Refusals before anything is written: a tool that fails its check, a tool
// index outside the table, a depth per pass of 0. The old layer file stays,
// a message is shown, the run is not taken for a result.
TEST_F(LineCutRun, RefusedToolsAndSettingsWriteNothing) {
  WriteRamp(2.0f);
  struct Case {
    const char* what;
    int16_t tool;
    float perPass;
  };
  const Case cases[] = {{"blank table entry", 0, 1.0f}, {"index 500", 500, 1.0f}, {"index -2", -2, 1.0f},
                        {"no depth per pass", photo::kLineCutBuiltInTool, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("WLayer0.TMP", {9, 9, 9});
    Start("answer ok\nwait 100000000\n");  // the settings start from the factory's
    Settings([&c](core::TPhotoEngravingParams& p) { p.ToolIndex = c.tool, p.DepthPerPass = c.perPass; });
    const size_t boxes = Boxes();
    float depth = 0.0f;
    EXPECT_EQ(Execute(depth), photo::TLineCutStatus::Refused);
    EXPECT_EQ(Read("WLayer0.TMP"), (std::vector<uint8_t>{9, 9, 9}));
    EXPECT_GE(Boxes(), boxes + (c.tool == 500 || c.tool == -2 ? 1u : 0u));
  }
}

// A picture of one grey has no depths to follow: refused with the point
// raster's message (picture too small or flat), not "no data", also where
// its head claims a wider range than its cells hold. A relief whose depth
// range a program writes as 0 (below 0.001 mm) would cut every line at the
// surface: refused naming the dialog's depth. The old layer file stays.
TEST_F(LineCutRun, AFlatPictureOrAReliefWithoutDepthIsRefused) {
  const auto ramp = [](int r, int k) { return int16_t(r * 12 + k); };
  const auto grey = [](int, int) { return int16_t(128); };
  const struct {
    const char* what;
    int16_t rawMin, rawMax;
    float zScale;
    std::function<int16_t(int, int)> cell;
    std::string box;
  } cases[] = {
      {"one grey", 128, 128, 0.01f, grey, "Text 2359"},
      {"one grey under a range of 0..255", 0, 255, 0.01f, grey, "Text 2359"},
      {"depth 0.0001 mm", 0, 95, 0.0001f / 95, ramp, "Text 6040\r\nText 2722 [mm]: 0.0001\r\nText 6041"},
      {"depth 0.0009 mm", 0, 95, 0.0009f / 95, ramp, "Text 6040\r\nText 2722 [mm]: 0.0009\r\nText 6041"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    photo_test::THead h;
    h.columns = 12, h.rows = 8, h.rawMin = c.rawMin, h.rawMax = c.rawMax, h.stepX = h.stepY = 1.0f;
    h.zScale = c.zScale;
    WriteWorkRelief(photo_test::Int16Relief(h, c.cell));
    Write("WLayer0.TMP", {9, 9, 9});
    Start("answer ok\nwait 100000000\n");
    Settings([](core::TPhotoEngravingParams&) {});
    ObserveBoxes();
    float depth = 0.0f;
    EXPECT_EQ(Execute(depth), photo::TLineCutStatus::Refused);
    EXPECT_EQ(Read("WLayer0.TMP"), (std::vector<uint8_t>{9, 9, 9}));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
  }
}

// A cone angle below 5 degrees fails the line cut's own check (text 3948).
TEST_F(LineCutRun, ToolCheckAndTheBuiltInTool) {
  core::TToolRecord t{};
  t.Version = 99;
  ASSERT_TRUE(photo::LoadLineCutTool(t, photo::kLineCutBuiltInTool));
  EXPECT_EQ(+t.Version, 99);  // the bytes the built-in tool does not name stay
  const struct {
    const char* field;
    float got, want;
  } fields[] = {{"depth", t.EngravingDepth, 0.0f},  {"retract", t.RetractHeight, 1.0f}, {"tip", t.TipWidth, 0.001f},
                {"cone", t.ConeAngle, 45.0f},       {"corner", t.CornerRadius, 0.0f},   {"radius", t.CuttingRadius, 2.0f},
                {"feed xy", t.FeedXY, 2.0f},        {"feed z", t.FeedZ, 1.0f},          {"speed", t.SpindleSpeed, 20000.0f},
                {"life", t.ToolLife, 0.0f},         {"step", t.StepDepth, 0.0f},        {"step 2", t.StepValue2, 0.0f},
                {"step 3", t.StepValue3, 0.0f}};
  for (const auto& f : fields) EXPECT_FLOAT_EQ(f.got, f.want) << f.field;
  EXPECT_EQ(+t.ToolNumber, 1);
  EXPECT_EQ(+t.ColorNumber, 7);
  EXPECT_EQ(+t.Name.length, 0);
  EXPECT_TRUE(photo::CheckLineCutTool(t));

  Start("answer ok\nanswer ok\nwait 100000000\n");
  const size_t boxes = Boxes();
  t.ConeAngle = 4.9f;
  EXPECT_FALSE(photo::CheckLineCutTool(t));
  EXPECT_EQ(Boxes(), boxes + 1);
  core::TToolRecord refused{};
  EXPECT_FALSE(photo::LoadLineCutTool(refused, 500));
  EXPECT_EQ(Boxes(), boxes + 2);
  EXPECT_FLOAT_EQ(refused.ConeAngle, 45.0f);  // defined values, not what the record held
}

// A pattern the generator refuses (spacing 0): the pattern file is as it
// was, layer file 0 is empty and the run is no result.
TEST_F(LineCutRun, PatternErrorLeavesTheLayerEmpty) {
  WriteRamp(2.0f);
  Write("VekAR1.TMP", {7, 7, 7});
  Write("WLayer0.TMP", {9, 9, 9});
  Start("answer ok\nanswer ok\nwait 100000000\n");
  Settings([](core::TPhotoEngravingParams& p) { p.LineSpacingPercent = 0.0f; });
  float depth = 0.0f;
  EXPECT_EQ(Execute(depth), photo::TLineCutStatus::Failed);
  EXPECT_EQ(Read("VekAR1.TMP"), (std::vector<uint8_t>{7, 7, 7}));
  EXPECT_TRUE(Read("WLayer0.TMP").empty());
  EXPECT_FALSE(std::filesystem::exists(Path("SRELAR1.TMR")));
}

// The tone curve: |c| below 0.02 and a largest depth of 0 leave the file
// byte for byte; 0.02 bends the inner depths and keeps both ends (within
// the table's flattening).
TEST_F(LineCutRun, ToneCurveThreshold) {
  const std::vector<TPathRecord> records = {{11, 0, 0, 0}, {12, 1, 0, 0.0f}, {12, 2, 0, 0.25f}, {12, 3, 0, 1.0f}};
  std::vector<uint8_t> bytes(records.size() * 13);
  std::memcpy(bytes.data(), records.data(), bytes.size());
  const std::string file = Path("VekAR2.TMP");
  struct Case {
    float c, largest;
    bool changes;
  };
  const Case cases[] = {{0.019f, 1.0f, false}, {-0.019f, 1.0f, false}, {0.0f, 1.0f, false},
                        {0.02f, 0.0f, false},  {0.3f, -1.0f, false},   {0.02f, 1.0f, true}, {-0.3f, 1.0f, true}};
  for (const Case& c : cases) {
    Write("VekAR2.TMP", bytes);
    EXPECT_TRUE(photo::ApplyDepthGradation(file, c.largest, c.c));
    const std::vector<TPathRecord> got = Records("VekAR2.TMP");
    ASSERT_EQ(got.size(), records.size());
    EXPECT_EQ(Read("VekAR2.TMP") != bytes, c.changes) << c.c << " " << c.largest;
    if (!c.changes) continue;
    EXPECT_NEAR(got[1].z, 0.0f, 2e-3);
    EXPECT_NEAR(got[3].z, 1.0f, 2e-3);
    EXPECT_GT(std::fabs(got[2].z - 0.25f), 1e-3);
  }
}

// ---- The page ---------------------------------------------------------------------------------

// Headless on 640 x 480: the page's menu at the right edge, entry i at y
// 228 + 21 (i - 1) + 10, as the raster dialog's.
class LineCutPageRun : public photo_test::PageRunFixture {
 protected:
  void Store(int16_t tool, int16_t pattern) {
    core::TPhotoEngravingParams p = Params();
    p.ToolIndex = tool, p.HatchPattern = pattern;
    core::WriteParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
  }
};

// Invert toggled, then the right button: block 27 byte for byte, no run.
TEST_F(LineCutPageRun, CancelKeepsTheSettings) {
  StartPage(Click(7) + Click(7, " right"));
  Store(photo::kLineCutBuiltInTool, 3);
  const std::vector<uint8_t> before = Block27();
  float depth = 0.0f;
  EXPECT_FALSE(photo::LineCutRun(depth, 0));
  EXPECT_EQ(Block27(), before);
  EXPECT_FALSE(std::filesystem::exists(Path("WLayer0.TMP")));
  EXPECT_FLOAT_EQ(depth, 20.0f);
}

// The pattern chooser left with the right button keeps the pattern; OK
// stores the built-in tool 1001 as entry 0.
TEST_F(LineCutPageRun, ChooserLeftKeepsThePatternAndOkStoresToolZero) {
  StartPage(Click(4) + "click 300 300 right\nwait 300\n" + Click(9) + "answer ok\n");
  Store(photo::kLineCutBuiltInTool, 5);
  EXPECT_EQ(photo::LineCutDialog(), photo::kLineCutAccepted);
  EXPECT_EQ(+Params().HatchPattern, 5);
  EXPECT_EQ(+Params().ToolIndex, 0);
  EXPECT_FALSE(std::filesystem::exists(Path("_BildDat1.gif")));
}

// Without a relief: text 42 and no page.
TEST_F(LineCutPageRun, NoReliefGivesTextFortyTwo) {
  Start("answer ok\nwait 100000000\n");
  ObserveBoxes();
  float depth = 0.0f;
  EXPECT_FALSE(photo::LineCutRun(depth, 0));
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0].rfind("Text 42", 0), 0u) << BoxTexts()[0];
}

}  // namespace
