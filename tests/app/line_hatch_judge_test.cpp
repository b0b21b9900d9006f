// The line hatch judged from outside: LinuxCNC's rs274 reads its DIN/ISO
// programs and moves along its passes; on the same depth map LinuxCNC's
// image-to-gcode cuts the same depths; and the simulated engraving looks
// like its picture, at least as much as image-to-gcode's does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/road_judge.hpp"
#include "core/param_records.hpp"
#include "core/tool_record.hpp"
#include "drawing/layers.hpp"
#include "nc/nc_fixture.hpp"
#include "photo/line_cut.hpp"
#include "photo/relief_depth_sampling.hpp"
#include "relief/relief_fixture.hpp"

namespace {

using core::TPathRecord;

// The picture of the tests: the photograph of the fixtures in grey, and
// its grey values (first row at the top).
struct TPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> grey;
};

bool MakePicture(const std::string& png, int width, int height, TPicture& p, double blur = 0.0) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height) + "!";
  const std::string soften = blur > 0.0 ? " -blur 0x" + std::to_string(blur) : "";
  const std::string make = "convert '" + std::string(HOLVANE_TEST_FIXTURES) + "/pictures/jpeg_baseline.jpg' -resize '" +
                           size + "'" + soften + " -colorspace gray -depth 8 '" + png + "' 2>/dev/null";
  if (std::system(make.c_str()) != 0) return false;
  FILE* in = ::popen(("convert '" + png + "' -depth 8 gray:-").c_str(), "r");
  if (in == nullptr) return false;
  p.width = width, p.height = height;
  p.grey.assign(size_t(width) * size_t(height), 0);
  const size_t got = std::fread(p.grey.data(), 1, p.grey.size(), in);
  return ::pclose(in) == 0 && got == p.grey.size();
}

// The relief of a picture: one cell per pixel, `pixel` mm apart, heights
// grey x depth / 255 (white at the top, black `depth` below it), first row
// at the top.
std::vector<uint8_t> ReliefOf(const TPicture& p, float pixel, float depth) {
  relief_test::THead h;
  h.rows = uint16_t(p.height), h.columns = uint16_t(p.width), h.rawMin = 0, h.rawMax = 255;
  h.stepX = h.stepY = pixel, h.zScale = depth / 255.0f, h.zMax = depth;
  return relief_test::Int16Relief(h, [&p](int r, int k) { return int16_t(p.grey[size_t(r) * size_t(p.width) + size_t(k)]); });
}

// The spacing in percent of the cutter's width (1.001 mm from its axis at
// the relief's depth of 1 mm) that puts the rows 1 mm apart.
constexpr float kOneMillimetre = 100.0f / 1.001f;

class LineHatchJudge : public nc_test::NcRun {
 protected:
  void Job(int16_t pattern, float spacingPercent, float perPass, float gradation = 0.0f) {
    // Tool table entry 0: a 90-degree V cutter 3 mm across with a pointed tip.
    core::TToolTable table{};
    core::ReadParamBlock(core::kToolTableBlock, table.data(), int(sizeof table));
    core::TToolRecord t = table[0];
    t.Name.Set("V90");
    t.EngravingDepth = 1.0f, t.RetractHeight = 1.0f, t.TipWidth = 0.001f, t.ConeAngle = 45.0f;
    t.CornerRadius = 0.0f, t.CuttingRadius = 1.5f, t.FeedXY = 1000.0f, t.FeedZ = 300.0f;
    t.SpindleSpeed = 20000.0f, t.ToolNumber = 1;
    table[0] = t;
    core::WriteParamBlock(core::kToolTableBlock, table.data(), int(sizeof table));
    core::TPhotoEngravingParams p;
    core::ReadParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
    p.ToolIndex = 0, p.HatchPattern = pattern, p.HatchAngle = 0.0f, p.LineSpacingPercent = spacingPercent;
    p.DepthPerPass = perPass, p.DitherGradation = gradation, p.Invert = 0;
    core::WriteParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
  }
  // The line hatch of the relief and its DIN/ISO program.
  std::string Run(const std::vector<uint8_t>& relief, std::vector<TPathRecord>& records) {
    std::ofstream(Path("RELAR0.TMR"), std::ios::binary)
        .write(reinterpret_cast<const char*>(relief.data()), std::streamsize(relief.size()));
    float depth = 0.0f;
    EXPECT_EQ(photo::ExecuteLineCut(depth), photo::TLineCutStatus::Complete);
    const std::vector<uint8_t> bytes = test_support::ReadFileBytes(drawing::ToolPathLayerFileName(0));
    records.assign(bytes.size() / sizeof(TPathRecord), TPathRecord{});
    if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(TPathRecord));
    return Program(records);
  }
};

// Every pattern on a small ramp with hills, in three passes: rs274 accepts
// the program and its feed moves are the passes, in order.
TEST_F(LineHatchJudge, EveryPatternPassesRs274AndFollowsItsPasses) {
  TPicture p;
  p.width = 30, p.height = 20;
  for (int r = 0; r < p.height; ++r)
    for (int k = 0; k < p.width; ++k)
      p.grey.push_back(uint8_t(std::clamp(128.0 + 100.0 * std::sin(k * 0.4) * std::cos(r * 0.3), 0.0, 255.0)));
  for (int16_t pattern = 0; pattern <= 9; ++pattern) {
    SCOPED_TRACE("pattern " + std::to_string(pattern));
    Job(pattern, 60.0f, 0.3f);
    std::vector<TPathRecord> records;
    const std::string program = Run(ReliefOf(p, 0.5f, 0.8f), records);
    ASSERT_GT(records.size(), 40u);
    int plunges = 0;
    for (const TPathRecord& r : records) plunges += r.kind == 11;
    EXPECT_GT(plunges, 2);
    const nc_test::TJudgement j = Judge(program, {1});
    ASSERT_EQ(j.exitCode, 0) << program.substr(0, 2000);
    nc_test::ExpectCutsFollowPath(j.canon, records);
  }
}

// image-to-gcode's program for the picture (pixel, depth, stepover and
// tool in mm; rows in alternating directions, a 90-degree V, tolerance
// 0.01, no roughing) and rs274's moves of it; false when it did not run.
bool ImageToGcode(const std::string& picture, const std::string& folder, std::string& canon) {
  const std::string program = folder + "i2g.ngc";
  const std::string run = "/usr/bin/python3 '" + std::string(HOLVANE_SOURCE_DIR) + "/bench/image_to_gcode.py' '" +
                          picture + "' 1 1 1 3 alternating > '" + program + "' 2>/dev/null";
  if (std::system(run.c_str()) != 0) return false;
  return road_judge::CanonOf(program, folder, canon);
}

// Where image-to-gcode's point (x, y) stands on the picture, in our frame
// (pixel j of row i at x = j, y = 199 - i): it takes the deepest of the
// 2 x 2 pixels from one pixel right of x and up (its 3 mm cutter sampled
// over whole 1 mm pixels, its window from the cutter's corner), and its
// rows run from y = 197 (the picture less the cutter's width) for picture
// row 0.
constexpr const char* kImageToGcodeOffset = "1.5 0.5";

// The side-by-side comparison of two canonical outputs (side_by_side_z.py).
struct TSideBySide {
  int compared = 0, beyond = 0, missing = 0;
  double within = 0.0, largest = 0.0;
  bool judged = false;
};

TSideBySide Compare(const std::string& folder, const std::string& ours, const std::string& theirs, int columns,
                    int rows, double margin) {
  std::ofstream(folder + "ours.canon") << ours;
  std::ofstream(folder + "theirs.canon") << theirs;
  const std::string cmd = "/usr/bin/python3 '" + std::string(HOLVANE_SOURCE_DIR) + "/tests/app/side_by_side_z.py' '" +
                          folder + "ours.canon' '" + folder + "theirs.canon' " + std::to_string(columns) + " " +
                          std::to_string(rows) + " 1 " + std::to_string(margin) + " " + kImageToGcodeOffset;
  TSideBySide s;
  FILE* out = ::popen(cmd.c_str(), "r");
  if (out == nullptr) return s;
  s.judged = std::fscanf(out, "compared %d within %lf beyond %d largest %lf missing %d", &s.compared, &s.within,
                         &s.beyond, &s.largest, &s.missing) == 5;
  s.judged = ::pclose(out) == 0 && s.judged;
  return s;
}

// The same depth map (a photograph of 200 x 200 pixels, 1 mm each, 1 mm
// deep) cut by rows 1 mm apart by the line hatch and by image-to-gcode:
// along every fifth of its rows, at its pixel steps, a tool radius inside
// the picture, the deepest Z of the two agree within 0.05 mm at 95 % of the
// points and within 0.2 mm everywhere. Neither program's rows pass through
// the pixel centres (ours start an eighth of a spacing below the top, its
// stand between two pixel rows): ours is taken between our rows on either
// side. image-to-gcode cuts to the highest of 2 x 2 pixels, so an edge
// that falls a full depth from one pixel to the next differs by up to the
// depth: the photograph is softened (a Gaussian of kSoften pixels).
constexpr double kSoften = 3.0;

TEST_F(LineHatchJudge, SameDepthsAsImageToGcodeOnTheSameDepthMap) {
  TPicture p;
  const std::string picture = Path("photo200.png");
  ASSERT_TRUE(MakePicture(picture, 200, 200, p, kSoften));
  Job(0, kOneMillimetre, 2.0f);
  std::vector<TPathRecord> records;
  const std::string program = Run(ReliefOf(p, 1.0f, 1.0f), records);
  const nc_test::TJudgement ours = Judge(program, {1});
  ASSERT_EQ(ours.exitCode, 0);
  std::string theirs;
  ASSERT_TRUE(ImageToGcode(picture, dir_, theirs));
  const TSideBySide s = Compare(dir_, ours.canon, theirs, p.width, p.height, 1.5);
  ASSERT_TRUE(s.judged);
  RecordProperty("within 0.05 mm", std::to_string(s.within));
  RecordProperty("largest difference", std::to_string(s.largest));
  EXPECT_GT(s.compared, 30 * 150);
  EXPECT_EQ(s.missing, 0);
  EXPECT_GE(s.within, 0.95) << "largest " << s.largest;
  EXPECT_EQ(s.beyond, 0) << "largest " << s.largest;
}

// The likeness judge of the road: patterns 'b' and 'y' on the photograph
// look like it (r >= 0.85), at least as much as image-to-gcode's program
// on the same picture, and not like its mirror image.
TEST_F(LineHatchJudge, LooksLikeItsPictureAtLeastAsMuchAsImageToGcode) {
  TPicture p;
  const std::string picture = Path("photo200.png");
  ASSERT_TRUE(MakePicture(picture, 200, 200, p));
  std::string theirs;
  ASSERT_TRUE(ImageToGcode(picture, dir_, theirs));
  const road_judge::TLikeness reference = road_judge::LikenessOf(picture, theirs, dir_, 200.0, 200.0, "depth");
  ASSERT_TRUE(reference.judged);
  RecordProperty("image-to-gcode r", std::to_string(reference.r));
  for (int16_t pattern : {0, 1}) {
    SCOPED_TRACE("pattern " + std::to_string(pattern));
    Job(pattern, kOneMillimetre, 2.0f);
    std::vector<TPathRecord> records;
    const nc_test::TJudgement ours = Judge(Run(ReliefOf(p, 1.0f, 1.0f), records), {1});
    ASSERT_EQ(ours.exitCode, 0);
    const road_judge::TLikeness l = road_judge::LikenessOf(picture, ours.canon, dir_, 200.0, 200.0, "depth");
    ASSERT_TRUE(l.judged);
    RecordProperty("pattern " + std::to_string(pattern) + " r", std::to_string(l.r));
    EXPECT_GE(l.r, 0.85) << "mirrored " << l.mirrored;
    EXPECT_GE(l.r, reference.r) << "image-to-gcode " << reference.r;
    EXPECT_LT(std::fabs(l.mirrored), 0.3);
  }
}

}  // namespace
