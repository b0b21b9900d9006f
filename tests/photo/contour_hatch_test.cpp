// Contour hatching of height levels: the spacing and angle of each level,
// the levels sliced, the bands hatched, failures and the work folder after
// a run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/program_hooks.hpp"
#include "photo/contour_hatch.hpp"
#include "photo_fixture.hpp"

namespace {

using core::TPathRecord;

TEST(ContourHatchFormulas, SpacingOfTheFactoryValues) {
  photo::TPhotoCutParams p{};
  p.LevelCount = 16, p.SpacingDensity = 0.0f, p.SpacingScale = 20.0f;
  p.PhotoCutTool.TipWidth = 0.05f;
  EXPECT_NEAR(photo::LevelSpacing(p, 1), 2.4f, 1e-5);
  EXPECT_NEAR(photo::LevelSpacing(p, 16), 0.15f, 1e-6);
  p.LevelCount = 1, p.SpacingDensity = 25.0f, p.SpacingScale = 0.0f;
  EXPECT_NEAR(photo::LevelSpacing(p, 1), 0.5f * 0.05f * 2.0f, 1e-7);
}

TEST(ContourHatchFormulas, AnglesByMode) {
  struct Case {
    int16_t mode;
    int count;
    std::vector<float> angles;
  };
  const Case cases[] = {
      {-1, 4, {45, 90, 135, 0}}, {-2, 4, {135, 90, 45, 0}}, {-2, 1, {0}}, {30, 3, {30, 30, 30}},
  };
  for (const Case& c : cases)
    for (int i = 1; i <= c.count; ++i)
      EXPECT_NEAR(photo::LevelAngle(c.mode, i, c.count), c.angles[size_t(i - 1)], 1e-4)
          << "mode " << c.mode << " level " << i;
}

// Heights from the level number: exactly N, in order, half a step inside
// the range at both ends, also where a running float sum drifts.
TEST(ContourHatchFormulas, LevelHeightsStayInsideTheRange) {
  for (float range : {1.0f, 0.3f, 0.7f, 2.55f, 0.1f, 13.37f})
    for (int n = 1; n <= photo::kMostPhotoCutLevels; ++n) {
      const float zMin = -0.35f, zMax = zMin + range, dz = range / float(n);
      float last = zMax;
      for (int i = 1; i <= n; ++i) {
        const float z = photo::LevelHeight(zMax, dz, i);
        EXPECT_LT(z, last);
        EXPECT_GT(z, zMin);
        last = z;
      }
      EXPECT_NEAR(photo::LevelHeight(zMax, dz, 1), zMax - dz / 2, 1e-5);
      EXPECT_NEAR(last, zMin + dz / 2, 1e-5) << range << " " << n;
    }
}

class ContourHatch : public photo_test::PhotoFixture {
 protected:
  void SetUp() override {
    PhotoFixture::SetUp();
    savedShowPathError_ = core::Hooks.ShowPathError;
    pathErrors().clear();
    core::Hooks.ShowPathError = [] { pathErrors().push_back(core::IoErrorCode); };
    levels().clear();
    photo::PhotoCutLevelSeam = [](int level, float depth) { levels().push_back({level, depth}); };
  }
  void TearDown() override {
    core::Hooks.ShowPathError = savedShowPathError_;
    photo::PhotoCutLevelSeam = nullptr;
    PhotoFixture::TearDown();
  }
  static std::vector<int32_t>& pathErrors() {
    static std::vector<int32_t> e;
    return e;
  }
  static std::vector<std::pair<int, float>>& levels() {
    static std::vector<std::pair<int, float>> l;
    return l;
  }
  // A bowl of 24 x 24 cells, 0.5 mm apart: 0 in the four middle cells,
  // rawMax in the corners.
  void WriteBowl(int16_t rawMax = 100, float zScale = 0.01f) const {
    photo_test::THead h;
    h.columns = h.rows = 24, h.rawMax = rawMax, h.stepX = h.stepY = 0.5f, h.zScale = zScale;
    const float edge = std::hypot(11.5f, 11.5f) - std::hypot(0.5f, 0.5f);
    WriteWorkRelief(photo_test::Int16Relief(h, [rawMax, edge](int r, int k) {
      const float d = (std::hypot(float(r) - 11.5f, float(k) - 11.5f) - std::hypot(0.5f, 0.5f)) / edge;
      return int16_t(std::lround(d * rawMax));
    }));
  }
  static photo::TPhotoCutParams Factory() { return photo::ReadPhotoCutParams(); }
  // The directions of the hatch pieces (kind 11 then 10), in whole degrees 0..179.
  std::set<int> PieceAngles() const {
    std::set<int> angles;
    const std::vector<TPathRecord> r = Layer0();
    for (size_t i = 1; i < r.size(); ++i) {
      if (r[i].kind != 10 || r[i - 1].kind != 11) continue;
      const float dx = r[i].x - r[i - 1].x, dy = r[i].y - r[i - 1].y;
      if (std::hypot(dx, dy) < 0.2f) continue;
      int a = int(std::lround(std::atan2(dy, dx) * 180.0 / M_PI));
      angles.insert(((a % 180) + 180) % 180);
    }
    return angles;
  }
  std::vector<std::string> LevelFilesLeft() const {
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.path().filename().string().rfind("FotoSch", 0) == 0) left.push_back(e.path().filename().string());
    return left;
  }

 private:
  void (*savedShowPathError_)() = nullptr;
};

// N levels, each sliced once, deeper and deeper inside the relief's range,
// on a range that a running float sum would not divide (every N from 1 to
// 32 is covered by LevelHeightsStayInsideTheRange; the run takes them from
// there).
TEST_F(ContourHatch, ExactlyNLevels) {
  WriteBowl(97, 0.0031f);
  const float range = 97 * 0.0031f;
  for (int n : {1, 7, photo::kMostPhotoCutLevels}) {
    levels().clear();
    photo::TPhotoCutParams p = Factory();
    p.LevelCount = int16_t(n), p.HatchDirections = 1;
    ASSERT_TRUE(photo::PhotoCutGenerate(p)) << n;
    ASSERT_EQ(levels().size(), size_t(n));
    for (int i = 1; i <= n; ++i) {
      EXPECT_EQ(levels()[size_t(i - 1)].first, i);
      EXPECT_NEAR(levels()[size_t(i - 1)].second, range - (float(i) - 0.5f) * range / float(n), 1e-4);
    }
  }
  EXPECT_TRUE(pathErrors().empty());
}

// Three directions hatch the band at a, a + 60 and a + 120 degrees.
TEST_F(ContourHatch, ThreeDirections) {
  WriteBowl();
  photo::TPhotoCutParams p = Factory();
  p.LevelCount = 1, p.LevelAngleMode = 45, p.HatchDirections = 3;
  ASSERT_TRUE(photo::PhotoCutGenerate(p));
  EXPECT_EQ(PieceAngles(), (std::set<int>{45, 105, 165}));
  // One object: twelve head records first, the closing kind 9 last.
  const std::vector<TPathRecord> r = Layer0();
  ASSERT_GT(r.size(), 13u);
  EXPECT_EQ(+r.front().kind, 1);
  EXPECT_EQ(+r.back().kind, 9);
}

// The lowest level holds one corner cell, which traces to nothing: it
// leaves no level file, and the bands take it as an empty outline.
TEST_F(ContourHatch, LevelWithoutOutline) {
  photo_test::THead h;
  h.columns = h.rows = 16, h.rawMax = 100, h.stepX = h.stepY = 0.5f;
  WriteWorkRelief(photo_test::Int16Relief(h, [](int r, int k) {
    if (r == 0 && k == 0) return int16_t(0);
    return int16_t(r >= 4 && r < 12 && k >= 4 && k < 12 ? 50 : 100);
  }));
  photo::TPhotoCutParams p = Factory();
  p.LevelCount = 2, p.HatchDirections = 1, p.AddLevelContours = 'J';
  ASSERT_TRUE(photo::PhotoCutGenerate(p));
  EXPECT_EQ(levels().size(), 2u);
  EXPECT_FALSE(PieceAngles().empty());
  EXPECT_TRUE(pathErrors().empty());
}

// A hatching error e (here 25: a spacing of 0 from a tool without tip
// width) is shown as e + 20; false, and no partial object stays.
TEST_F(ContourHatch, HatchingErrorShowsAndFails) {
  WriteBowl();
  photo::TPhotoCutParams p = Factory();
  p.PhotoCutTool.TipWidth = 0.0f;
  EXPECT_FALSE(photo::PhotoCutGenerate(p));
  EXPECT_EQ(pathErrors(), (std::vector<int32_t>{45}));
  EXPECT_EQ(std::filesystem::file_size(Path("WLayer0.TMP")), 0u);
  EXPECT_TRUE(LevelFilesLeft().empty());
}

// Refused before anything changes, the earlier result kept: a picture of
// one grey (also under a head that claims a range) has no levels, and a
// tool whose depth a program writes as 0 would cut every hatch line at the
// surface; the message names the picture or the tool's depth.
TEST_F(ContourHatch, AFlatPictureOrAToolWithoutDepthIsRefused) {
  const struct {
    const char* what;
    bool flat;
    float depth;
    std::string box;
  } cases[] = {
      {"one grey", true, 0.1f, "Text 2359"},
      {"tool depth 0", false, 0.0f, "Text 1031\r\nText 6041"},
      {"tool depth 0.0001", false, 0.0001f, "Text 1031\r\nText 6041"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.flat) {
      photo_test::THead h;
      h.columns = h.rows = 24, h.rawMax = 100, h.stepX = h.stepY = 0.5f;
      WriteWorkRelief(photo_test::Int16Relief(h, [](int, int) { return int16_t(50); }));
    } else {
      WriteBowl();
    }
    Write("WLayer0.TMP", {9, 9, 9});
    Write("WLayer1.TMP", {8});
    Start("answer ok\nwait 100000000\n");
    ObserveBoxes();
    photo::TPhotoCutParams p = Factory();
    p.PhotoCutTool.EngravingDepth = c.depth;
    EXPECT_FALSE(photo::PhotoCutGenerate(p));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
    EXPECT_EQ(Read("WLayer0.TMP"), (std::vector<uint8_t>{9, 9, 9}));
    EXPECT_EQ(Read("WLayer1.TMP"), (std::vector<uint8_t>{8}));
    EXPECT_TRUE(levels().empty());
  }
}

// A spacing wider than the picture's levels (a tip 40 mm wide on a bowl of
// 12 mm) draws no hatch line: an object without a cut is no result, and
// the run says so and leaves layer file 0 empty.
TEST_F(ContourHatch, AHatchWithoutALineIsNoResult) {
  WriteBowl();
  Start("answer ok\nwait 100000000\n");
  ObserveBoxes();
  photo::TPhotoCutParams p = Factory();
  p.PhotoCutTool.TipWidth = 40.0f, p.LevelCount = 2, p.AddLevelContours = 'N';
  EXPECT_FALSE(photo::PhotoCutGenerate(p));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Text 2359"});
  EXPECT_EQ(std::filesystem::file_size(Path("WLayer0.TMP")), 0u);
}

// After a run: no level files, the scan bitmap and the traced outline
// empty, the work relief and its undo copy byte-identical.
TEST_F(ContourHatch, WorkFolderAfterARun) {
  WriteBowl();
  const std::vector<uint8_t> undo(300, 0x42);
  Write("RELAR0.BAK", undo);
  const std::vector<uint8_t> relief = Read("RELAR0.TMR");
  photo::TPhotoCutParams p = Factory();
  p.AddLevelContours = 'J', p.MeanderHatching = 'J', p.LevelCount = 5;
  ASSERT_TRUE(photo::PhotoCutGenerate(p));
  EXPECT_GT(Layer0().size(), 30u);
  EXPECT_TRUE(LevelFilesLeft().empty());
  EXPECT_EQ(std::filesystem::file_size(Path("Scan0.TMP")), 0u);
  EXPECT_EQ(std::filesystem::file_size(Path("VekAR2.TMP")), 0u);
  EXPECT_FALSE(std::filesystem::exists(Path("VekV2R0.V2R")));
  EXPECT_FALSE(std::filesystem::exists(Path("VekV2R1.V2R")));
  EXPECT_EQ(Read("RELAR0.TMR"), relief);
  EXPECT_EQ(Read("RELAR0.BAK"), undo);
}

// A cancelled form, or the form confirmed and the tool dialog cancelled:
// false, nothing written, block 70 as it was.
TEST_F(ContourHatch, CancelledFormOrToolWritesNothing) {
  const struct {
    const char* what;
    std::string script;
  } cases[] = {
      {"form", "wait 300\nkey Esc\n"},
      {"tool", "wait 300\ntext 7\n" + std::string(8, '\0') + "idle\nkey Esc\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string script = c.script;
    if (std::string(c.what) == "tool") {
      script = "wait 300\ntext 7\n";
      for (int i = 0; i < 8; ++i) script += "key Enter\n";
      script += "wait 300\nidle\nkey Esc\n";
    }
    Start(script + "wait 100000000\n");
    WriteBowl();
    std::vector<uint8_t> before(160), after(160);
    core::ReadParamBlock(photo::kPhotoCutBlock, before.data(), 160);
    EXPECT_FALSE(photo::PhotoCutRun());
    core::ReadParamBlock(photo::kPhotoCutBlock, after.data(), 160);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(std::filesystem::exists(Path("WLayer0.TMP")));
  }
}

}  // namespace
