// Pictures of every kind other programs write, engraved as they look: each
// read by the picture import, cut by the point raster and by the line
// hatch, run through LinuxCNC's rs274, and the simulated engraving compared
// with the picture as a viewer shows it (ImageMagick, laid over white).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/road_judge.hpp"
#include "core/param_records.hpp"
#include "core/relief_header.hpp"
#include "core/system_helpers.hpp"
#include "core/tool_record.hpp"
#include "drawing/layers.hpp"
#include "nc/nc_fixture.hpp"
#include "photo/line_cut.hpp"
#include "photo/raster_cut.hpp"
#include "relief/picture_import.hpp"
#include "relief/relief_files.hpp"

namespace {

using core::TPathRecord;

// The pictures: 320 x 240 pixels engraved 0.1 mm each (32 x 24 mm), fine
// enough for the judge to see how much of its cell a dot opens.
constexpr int kWidth = 320, kHeight = 240;
constexpr float kPixel = 0.1f;

class PictureKindsJudge : public nc_test::NcRun {
 protected:
  void SetUp() override {
    NcRun::SetUp();
    shown_.clear();
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { shown_.push_back(text); };
  }
  void TearDown() override {
    core::MessageBoxObserver = nullptr;
    NcRun::TearDown();
  }
  bool Shell(const std::string& command) { return std::system(("cd '" + dir_ + "' && " + command).c_str()) == 0; }

  // The imported relief at kPixel mm a cell, its range 1 mm deep: the same
  // job for every kind, whatever resolution the file gives.
  void ToJobSize() {
    const std::string work = relief::ReliefFilePath(relief::ReliefWorkName);
    std::vector<uint8_t> bytes = test_support::ReadFileBytes(work);
    ASSERT_GE(bytes.size(), sizeof(core::TReliefHeader));
    core::TReliefHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    ASSERT_EQ(+h.Columns, kWidth);
    ASSERT_EQ(+h.Rows, kHeight);
    ASSERT_GT(h.RawMax, h.RawMin);
    // As the import places a picture 32 mm wide: its first and last columns
    // at 0 and 32 mm, so the raster's cells close across the whole width
    // (at 0.1 mm a cell the last column of points and the last band were
    // left out, and the judge saw the edges uncut).
    h.StepX = h.StepY = float(kWidth) * kPixel / float(kWidth - 1);
    h.ZScale = 1.0f / float(h.RawMax - h.RawMin);
    h.ZMin = float(h.RawMin) * h.ZScale, h.ZMax = float(h.RawMax) * h.ZScale;
    std::memcpy(bytes.data(), &h, sizeof h);
    std::ofstream(work, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::vector<TPathRecord> Layer0() const {
    const std::vector<uint8_t> bytes = test_support::ReadFileBytes(drawing::ToolPathLayerFileName(0));
    std::vector<TPathRecord> records(bytes.size() / sizeof(TPathRecord));
    if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(TPathRecord));
    return records;
  }
  // Point raster pattern 1, a point every 0.5 mm, at most 0.25 mm deep.
  std::vector<TPathRecord> PointRaster() {
    core::TPhotoEngravingParams p;
    core::ReadParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
    p.RasterPattern = 1, p.TipWidth = 0.125f, p.PointMatrix = 4.0f, p.ToolAngle = 45.0f, p.DepthCorrection = 0.0f;
    p.Invert = 0;
    EXPECT_EQ(photo::RasterCutGenerate(drawing::ToolPathLayerFileName(0), p), photo::TRasterStatus::Complete);
    return Layer0();
  }
  // The line hatch with a 90-degree V, rows 1 mm apart, one pass.
  std::vector<TPathRecord> LineHatch() {
    core::TToolTable table{};
    core::ReadParamBlock(core::kToolTableBlock, table.data(), int(sizeof table));
    core::TToolRecord& t = table[0];
    t.Name.Set("V90");
    t.EngravingDepth = 1.0f, t.RetractHeight = 1.0f, t.TipWidth = 0.001f, t.ConeAngle = 45.0f;
    t.CornerRadius = 0.0f, t.CuttingRadius = 1.5f, t.FeedXY = 1000.0f, t.FeedZ = 300.0f;
    t.SpindleSpeed = 20000.0f, t.ToolNumber = 1;
    core::WriteParamBlock(core::kToolTableBlock, table.data(), int(sizeof table));
    core::TPhotoEngravingParams p;
    core::ReadParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
    p.ToolIndex = 0, p.HatchPattern = 0, p.HatchAngle = 0.0f, p.LineSpacingPercent = 100.0f / 1.001f;
    p.DepthPerPass = 2.0f, p.DitherGradation = 0.0f, p.Invert = 0;
    core::WriteParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
    float depth = 0.0f;
    EXPECT_EQ(photo::ExecuteLineCut(depth), photo::TLineCutStatus::Complete);
    return Layer0();
  }
  road_judge::TLikeness Likeness(const std::vector<TPathRecord>& records, const std::string& viewed,
                                 const std::string& measure) {
    const nc_test::TJudgement j = Judge(Program(records), {1});
    EXPECT_EQ(j.exitCode, 0);
    return road_judge::LikenessOf(viewed, j.canon, dir_, kWidth * kPixel, kHeight * kPixel, measure);
  }

  static inline std::vector<std::string> shown_;
};

// 1-bit BMPs with white first (ImageMagick's bilevel) and black first
// (PIL), a Group-4 TIFF (MinIsWhite), a PCX with a colour palette and a
// 1-bit one as PIL writes it, TIFFs
// with alpha (colour, and 16-bit grey in three layouts) and a GIF with a
// see-through colour, black hiding under the see-through parts, and
// pictures stored turned or mirrored with a TIFF or EXIF orientation: each
// engraved by both methods looks like what a viewer shows (ImageMagick's
// -auto-orient; r >= 0.95; a negative gives about -1, palette indices
// taken as heights about 0), and a see-through picture says once that
// those parts stay white. The two drawn shapes are nearly their own mirror
// image, so only the photographs are held to |r| < 0.3 mirrored.
TEST_F(PictureKindsJudge, EveryKindEngravesAsAViewerShowsIt) {
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  const std::string shapes = "convert -size " + size +
                             " xc:white -fill black -draw 'circle 90,120 90,40' -draw 'rectangle 200,36 290,204'";
  // The photograph of the fixtures (320 x 240, cut to 3:2 and scaled).
  const std::string rose = "convert '" + std::string(HOLVANE_TEST_FIXTURES) + "/pictures/jpeg_baseline.jpg' -resize '" +
                           size + "^' -gravity center -extent " + size;
  const std::string pil = "/usr/bin/python3 -c \"from PIL import Image\n";
  const std::string seeThrough = "r = Image.open('rose.png').convert('RGBA'); px = r.load()\n"
                                 "for y in range(24, 150):\n for x in range(30, 160): px[x, y] = (0, 0, 0, 0)\n";
  const std::string grey16 = "convert see_through.png -colorspace gray -depth 16 ";
  // The rose stored turned by degrees (ImageMagick's clockwise), with the
  // EXIF orientation that shows it upright again.
  const auto exif = [&](const char* degrees, int orientation, const char* file) {
    return "convert rose.png -rotate " + std::string(degrees) + " stored.png && " + pil +
           "e = Image.Exif(); e[0x0112] = " + std::to_string(orientation) +
           "\nImage.open('stored.png').convert('RGB').save('" + file + "', quality=95, exif=e)\"";
  };
  const struct {
    const char* file;
    std::string make;
    bool seeThrough, photograph;
    std::string view = "";  // how a viewer shows it, when ImageMagick does not
  } cases[] = {
      {"white_first.bmp", shapes + " -type bilevel BMP3:white_first.bmp", false, false},
      {"black_first.bmp", shapes + " shapes.png && " + pil + "Image.open('shapes.png').convert('1').save('black_first.bmp')\"",
       false, false},
      {"group4.tif", rose + " -monochrome -compress Group4 group4.tif", false, true},
      {"palette.pcx", rose + " -colors 48 palette.pcx", false, true},
      // A 1-bit PCX as PIL writes it (head palette entries 0-7 black, 8-15
      // white), which ImageMagick 6 reads inverted: PIL shows it.
      {"pil_1bit.pcx", shapes + " shapes.png && " + pil + "Image.open('shapes.png').convert('1').save('pil_1bit.pcx')\"",
       false, false, pil + "Image.open('pil_1bit.pcx').convert('L').save('pil_1bit.pcx.png')\""},
      {"alpha.tif", pil + seeThrough + "r.save('alpha.tif')\"", true, true},
      {"see_through.gif", pil + "p = Image.open('rose.png').convert('P', palette=Image.ADAPTIVE, colors=32); q = p.load()\n"
                          "for y in range(24, 150):\n for x in range(30, 160): q[x, y] = 31\n"
                          "c = p.getpalette(); c[93:96] = [0, 0, 0]; p.putpalette(c); p.save('see_through.gif', transparency=31)\"",
       true, true},
      // 16-bit grey with alpha: unassociated in plain strips, associated
      // and LZW-compressed, unassociated in deflated tiles.
      {"grey16_alpha.tif", grey16 + "-define tiff:alpha=unassociated -compress none grey16_alpha.tif", true, true},
      {"grey16_assoc_lzw.tif", grey16 + "-define tiff:alpha=associated -compress lzw grey16_assoc_lzw.tif", true, true},
      {"grey16_alpha_tiles.tif",
       grey16 + "-define tiff:alpha=unassociated -compress zip -define tiff:tile-geometry=64x64 grey16_alpha_tiles.tif",
       true, true},
      // Stored otherwise than shown: mirrored top to bottom (Orientation 4)
      // as plain 8-bit grey, which our own reader takes, and turned a
      // quarter (6) in LZW colour, which libtiff reads; a phone's JPEG
      // stored on its side with EXIF orientation 6, and one turned back
      // with 8.
      {"bottom_left.tif", "convert rose.png -colorspace gray -flip -orient BottomLeft -compress none bottom_left.tif",
       false, true},
      {"right_top.tif", "convert rose.png -rotate -90 -orient RightTop -compress lzw right_top.tif", false, true},
      {"exif6.jpg", exif("-90", 6, "exif6.jpg"), false, true},
      {"exif8.jpg", exif("90", 8, "exif8.jpg"), false, true},
  };
  ASSERT_TRUE(Shell(rose + " rose.png"));
  ASSERT_TRUE(Shell(pil + seeThrough + "r.save('see_through.png')\""));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(Shell(c.make));
    const std::string viewed = dir_ + c.file + ".png";
    ASSERT_TRUE(Shell(c.view.empty() ? "convert '" + std::string(c.file) + "' -auto-orient -background white -flatten '" +
                                           viewed + "'"
                                     : c.view));
    Start(c.seeThrough ? "answer ok\n" : "wait 100000\n");
    shown_.clear();
    ASSERT_TRUE(relief::PictureToReliefByExtension(dir_ + c.file));
    EXPECT_EQ(shown_.size(), c.seeThrough ? 1u : 0u);
    ToJobSize();
    if (HasFatalFailure()) return;
    const road_judge::TLikeness raster = Likeness(PointRaster(), viewed, "area");
    ASSERT_TRUE(raster.judged);
    EXPECT_GE(raster.r, 0.95) << "point raster, mirrored " << raster.mirrored;
    if (c.photograph) {
      EXPECT_LT(std::fabs(raster.mirrored), 0.3) << "point raster";
    }
    const road_judge::TLikeness hatch = Likeness(LineHatch(), viewed, "depth");
    ASSERT_TRUE(hatch.judged);
    EXPECT_GE(hatch.r, 0.95) << "line hatch, mirrored " << hatch.mirrored;
    if (c.photograph) {
      EXPECT_LT(std::fabs(hatch.mirrored), 0.3) << "line hatch";
    }
    RecordProperty(std::string(c.file) + " r", std::to_string(raster.r) + " " + std::to_string(hatch.r));
  }
}

}  // namespace
