#include "relief/picture_import.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/work_area.hpp"
#include "platform/images.hpp"
#include "relief/picture_fixture.hpp"
#include "relief/picture_relief.hpp"
#include "relief/relief_scale.hpp"
#include "relief/tiff_relief.hpp"
#include "ui/file_dialog.hpp"
#include "ui/picture_grids.hpp"

namespace {

using relief_test::ImageMagick;
using relief_test::kPictures;
using relief_test::ReadRelief;
using relief_test::RgbAt;
using relief_test::TReliefFile;

class PictureImport : public relief_test::PictureFixture {
 protected:
  // A small relief in the work file and another as its backup: what a
  // failed import must leave alone.
  void WriteOldReliefs() {
    Write("RELAR0.TMR", relief_test::Int16Relief({2, 3, 0, 9}, [](int r, int k) { return int16_t(3 * r + k); }));
    Write("RELAR0.BAK", relief_test::Int16Relief({1, 2, 0, 1}, [](int, int k) { return int16_t(k); }));
  }
  std::string Copy(const std::string& fixture, const std::string& name) {
    std::filesystem::copy_file(kPictures + fixture, Path(name), std::filesystem::copy_options::overwrite_existing);
    return Path(name);
  }
  std::string Shell(const std::string& command) { return relief_test::Run("cd '" + folder + "' && " + command); }
};

// The grid the grey-grid road reads, fine values.
ui::TPictureGrid GreyGrid(const std::string& path) {
  ui::TPictureGrid grid;
  int32_t w = 0, h = 0;
  const std::string ext = core::UpperFileExtension(path);
  if (ext == ".GIF") ui::LoadGifGreyGrid(path, true, w, h, grid);
  else if (ext == ".JPG") ui::LoadJpegGreyGrid(path, true, w, h, grid);
  else ui::LoadBmpGreyGrid(path, true, w, h, grid);
  return grid;
}

TEST_F(PictureImport, GreyGridRoadsKeepTheGridsValuesAndTakeTheUndoPoint) {
  const struct {
    const char* file;
    float zScale;
  } cases[] = {{"bmp24.bmp", 0.0002f}, {"bmp8.bmp", 0.02f}, {"gif_grey.gif", 0.02f},
               {"jpeg_baseline.jpg", 0.0002f}, {"jpeg_grey.jpg", 0.02f}, {"jpeg_cmyk.jpg", 0.0002f}};
  for (const auto& c : cases) {
    Begin("wait 100000\n");
    WriteOldReliefs();
    const std::vector<uint8_t> old = Read("RELAR0.TMR");
    ASSERT_TRUE(relief::PictureToReliefByExtension(kPictures + c.file)) << c.file;
    const ui::TPictureGrid grid = GreyGrid(kPictures + c.file);
    const TReliefFile r = WorkRelief();
    ASSERT_TRUE(r.Valid()) << c.file;
    EXPECT_EQ(+r.head.Columns, grid.width) << c.file;
    EXPECT_EQ(+r.head.Rows, grid.height) << c.file;
    EXPECT_EQ(r.cells, grid.cells) << c.file;
    const auto [lo, hi] = std::minmax_element(grid.cells.begin(), grid.cells.end());
    EXPECT_EQ(+r.head.RawMin, *lo) << c.file;
    EXPECT_EQ(+r.head.RawMax, *hi) << c.file;
    EXPECT_FLOAT_EQ(r.head.ZScale, c.zScale) << c.file;
    EXPECT_EQ(+r.head.FileKind, 2);
    EXPECT_EQ(+r.head.RowType, 0);
    EXPECT_EQ(+r.head.OriginX, 0.0f);
    EXPECT_EQ(core::ReliefHeaderName(r.head), c.file);
    EXPECT_EQ(Read("RELAR0.BAK"), old) << c.file;  // the undo point
    EXPECT_TRUE(messages.empty()) << c.file;
    EXPECT_FALSE(std::filesystem::exists(Path("RELIMP.TMR")));
  }
}

TEST_F(PictureImport, PcxCellsAreTheGreyOfThePaletteColourOrTheFineGrey) {
  // Palette: 'H' the 16 colours of the head, 'E' the 256 at the file's end,
  // 'C' none (colour planes). The judge is ImageMagick, except for the 1-bit
  // picture, which ImageMagick 6 reads inverted (netpbm and the drawing that
  // made it agree with us). A palette picture's cell is the grey (normal
  // scale) of its pixel's colour.
  const struct {
    const char* file;
    char palette;
  } cases[] = {{"pcx8.pcx", 'E'}, {"pcx1_w13.pcx", 'H'}, {"pcx4_planes.pcx", 'H'}, {"pcx4_packed.pcx", 'H'},
               {"pcx24.pcx", 'C'}};
  for (const auto& c : cases) {
    Begin("wait 100000\n");
    const std::vector<uint8_t> file = test_support::ReadFileBytes(kPictures + c.file);
    const std::string rgb = std::string(c.file) == "pcx1_w13.pcx"
                                ? relief_test::Run("pcxtoppm '" + kPictures + c.file + "' | convert - -depth 8 rgb:-")
                                : ImageMagick(kPictures + c.file, "rgb");
    ASSERT_TRUE(relief::PcxToRelief(kPictures + c.file, "RELAR0.TMR")) << c.file;
    const TReliefFile r = WorkRelief();
    ASSERT_TRUE(r.Valid()) << c.file;
    ASSERT_EQ(rgb.size(), r.cells.size() * 3) << c.file;
    for (size_t i = 0; i < r.cells.size(); ++i) {
      const uint32_t want = RgbAt(rgb, i);
      ASSERT_EQ(r.cells[i], ui::GreyOfColor(want >> 16, want >> 8 & 0xFF, want & 0xFF, c.palette == 'C'))
          << c.file << " " << i;
    }
    EXPECT_EQ(+r.head.RawMin, 0);
    EXPECT_EQ(+r.head.RawMax, *std::max_element(r.cells.begin(), r.cells.end())) << c.file;
    EXPECT_FLOAT_EQ(r.head.ZScale, c.palette == 'C' ? 0.0002f : 0.01f) << c.file;
    const int dpiX = file[12] | file[13] << 8;
    EXPECT_FLOAT_EQ(r.head.StepX, dpiX == 0 ? 1.0f : 25.4f / float(dpiX)) << c.file;
    EXPECT_EQ(core::ReliefHeaderName(r.head), "PCX");
    EXPECT_EQ(core::ReliefHeaderShortName(r.head), core::PathComponent(c.file, 'N').substr(0, 8));
  }
}

// A 1-bit picture as PIL (and most writers) save it: head palette entries
// 0-7 black, 8-15 white, so the two a 1-bit picture uses are alike. It goes
// in black and white, as PIL and netpbm read it back, not all black.
TEST_F(PictureImport, AOneBitPcxOfCommonWritersIsBlackAndWhite) {
  Begin("wait 100000\n");
  Shell("/usr/bin/python3 -c \"from PIL import Image\n"
        "Image.open('" + kPictures + "pcx8.pcx').convert('L').point(lambda v: 255 if v > 63 else 0).convert('1')"
        ".save('pil1.pcx')\"");
  const std::vector<uint8_t> file = test_support::ReadFileBytes(Path("pil1.pcx"));
  ASSERT_GT(file.size(), 128u);
  ASSERT_EQ(+file[3], 1);   // bits per pixel
  ASSERT_EQ(+file[65], 1);  // planes
  ASSERT_EQ(std::vector<uint8_t>(file.begin() + 16, file.begin() + 22), std::vector<uint8_t>(6, 0));
  const std::string pil = Shell("/usr/bin/python3 -c \"import sys\nfrom PIL import Image\n"
                                "sys.stdout.buffer.write(Image.open('pil1.pcx').convert('L').tobytes())\"");
  const std::string netpbm = Shell("pcxtoppm pil1.pcx 2>/dev/null | ppmtopgm | pnmtoplainpnm | tail -n +4 | tr -s ' \\n' '\\n'");
  ASSERT_TRUE(relief::PcxToRelief(Path("pil1.pcx"), "RELAR0.TMR"));
  const TReliefFile r = WorkRelief();
  ASSERT_TRUE(r.Valid());
  ASSERT_EQ(pil.size(), r.cells.size());
  size_t black = 0;
  for (size_t i = 0; i < r.cells.size(); ++i) {
    ASSERT_EQ(r.cells[i], uint8_t(pil[i])) << i;
    black += pil[i] == 0;
  }
  EXPECT_GT(black, r.cells.size() / 10);
  EXPECT_LT(black, r.cells.size() * 9 / 10);
  std::istringstream greys(netpbm);
  size_t same = 0;
  for (int v = 0; greys >> v;) same += same < r.cells.size() && r.cells[same] == v;
  EXPECT_EQ(same, r.cells.size());
  EXPECT_EQ(+r.head.RawMax, 255);
}

TEST_F(PictureImport, DirectBmpRoadTakesThePixelBytes) {
  for (const char* name : {"bmp8.bmp", "bmp8_rle.bmp"}) {
    Begin("wait 100000\n");
    const std::vector<uint8_t> file = test_support::ReadFileBytes(kPictures + name);
    const std::string rgb = ImageMagick(kPictures + name, "rgb");
    ASSERT_TRUE(relief::GreyBmpToRelief(kPictures + name, "RELAR0.TMR")) << name;
    const TReliefFile r = WorkRelief();
    ASSERT_TRUE(r.Valid()) << name;
    ASSERT_EQ(rgb.size(), r.cells.size() * 3);
    const uint8_t* palette = &file[54];  // B, G, R, 0 after the 40-byte head
    for (size_t i = 0; i < r.cells.size(); ++i) {
      const uint8_t* e = palette + 4 * r.cells[i];
      ASSERT_EQ(uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0], RgbAt(rgb, i)) << name << " " << i;
    }
    EXPECT_FLOAT_EQ(r.head.ZScale, 0.01f);
    EXPECT_EQ(+r.head.RawMax, *std::max_element(r.cells.begin(), r.cells.end()));
    const int32_t perMetre = int32_t(file[38] | file[39] << 8 | file[40] << 16 | file[41] << 24);
    EXPECT_FLOAT_EQ(r.head.StepX, 1000.0f / float(perMetre <= 0 ? 1 : perMetre));
  }
}

// ---- TIFF ---------------------------------------------------------------------------

// A little-endian TIFF of one grey strip; tags of `extra` replace or join
// the standard ones (value: the number, or the offset for a rational,
// whose numerator and denominator are appended).
struct TTag {
  uint16_t tag, type;
  uint32_t count, value;
};
std::vector<uint8_t> TinyTiff(uint32_t width, uint32_t height, uint16_t bits, const std::vector<uint8_t>& pixels,
                              const std::vector<TTag>& extra, const std::vector<std::pair<uint32_t, uint32_t>>& rationals = {}) {
  std::vector<uint8_t> b(8 + pixels.size(), 0);
  b[0] = b[1] = 'I', b[2] = 42;
  std::copy(pixels.begin(), pixels.end(), b.begin() + 8);
  const auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  const uint32_t rationalAt = uint32_t(b.size());
  for (const auto& [n, d] : rationals) put32(n), put32(d);
  std::map<uint16_t, TTag> tags = {{256, {256, 4, 1, width}},        {257, {257, 4, 1, height}},
                                   {258, {258, 3, 1, bits}},         {259, {259, 3, 1, 1}},
                                   {262, {262, 3, 1, 1}},            {273, {273, 4, 1, 8}},
                                   {277, {277, 3, 1, 1}},            {278, {278, 4, 1, height}},
                                   {279, {279, 4, 1, uint32_t(pixels.size())}}};
  for (TTag t : extra) {
    if (t.type == 5) t.value = rationalAt + 8 * t.value;  // the index of its rational
    tags[t.tag] = t;
  }
  const uint32_t ifd = uint32_t(b.size());
  b[4] = uint8_t(ifd), b[5] = uint8_t(ifd >> 8), b[6] = uint8_t(ifd >> 16), b[7] = uint8_t(ifd >> 24);
  b.push_back(uint8_t(tags.size())), b.push_back(0);
  for (const auto& [n, t] : tags) {
    b.push_back(uint8_t(t.tag)), b.push_back(uint8_t(t.tag >> 8));
    b.push_back(uint8_t(t.type)), b.push_back(uint8_t(t.type >> 8));
    put32(t.count);
    put32(t.value);
  }
  put32(0);
  return b;
}

TEST_F(PictureImport, TiffSamplesByOurReaderAndByLibtiff) {
  Begin("wait 100000\n");
  const std::vector<uint8_t> grey8 = test_support::ReadFileBytes(kPictures + "ref/tiff8.tif.gray");
  const std::vector<uint8_t> grey16 = test_support::ReadFileBytes(kPictures + "ref/tiff16.tif.gray");
  // PIL's bilevel TIFF leaves out BitsPerSample: one bit, which our reader
  // leaves to libtiff.
  const std::vector<uint8_t> grey1 = test_support::ReadFileBytes(kPictures + "ref/tiff1_pil.tif.gray");
  const std::vector<int16_t> cells1(grey1.begin(), grey1.end());
  std::vector<int16_t> cells8(grey8.begin(), grey8.end()), cells16;
  for (size_t i = 0; i + 1 < grey16.size(); i += 2) cells16.push_back(int16_t((int(grey16[i] | grey16[i + 1] << 8) - 32768) / 2));
  const struct {
    const char* file;
    int16_t mode;
    const std::vector<int16_t>& cells;
    int16_t status;
  } cases[] = {{"tiff8.tif", 1, cells8, 0},          {"tiff8.tif", 2, cells8, 0},
               {"tiff16.tif", 1, cells16, 0},        {"tiff16.tif", 2, cells16, 0},
               {"tiff8_strips.tif", 1, cells8, 0},   {"tiff8_strips.tif", 2, cells8, 0},
               {"tiff8_lzw.tif", 0, cells8, 0},      {"tiff8_packbits.tif", 0, cells8, 0},
               {"tiff8_tiled.tif", 0, cells8, 0},    {"tiff8_be.tif", 0, cells8, 0},
               {"tiff8_lzw.tif", 1, cells8, -2},     {"tiff8_tiled.tif", 1, cells8, -3},
               {"tiff8_be.tif", 1, cells8, -3},      {"tiff1_pil.tif", 0, cells1, 0},
               {"tiff1_pil.tif", 2, cells1, 0},      {"tiff1_pil.tif", 1, cells1, -3}};
  for (const auto& c : cases) {
    const std::string target = std::string(c.file) + ".mode" + std::to_string(c.mode) + ".TMR";
    int16_t status = 99;
    relief::ImageToRelief(kPictures + c.file, target, c.mode, status);
    EXPECT_EQ(status, c.status) << c.file << " mode " << c.mode;
    if (c.status != 0) {
      EXPECT_FALSE(std::filesystem::exists(Path(target)));
      continue;
    }
    const TReliefFile r = ReadRelief(Path(target));
    ASSERT_TRUE(r.Valid()) << target;
    EXPECT_EQ(r.cells, c.cells) << target;
    const auto [lo, hi] = std::minmax_element(c.cells.begin(), c.cells.end());
    EXPECT_EQ(+r.head.RawMin, *lo) << target;
    EXPECT_EQ(+r.head.RawMax, *hi) << target;
    const bool sixteen = std::string(c.file) == "tiff16.tif";
    EXPECT_FLOAT_EQ(r.head.ZScale, sixteen ? 0.0001f : 0.01f) << target;
    EXPECT_FLOAT_EQ(r.head.StepX, sixteen ? 0.05f : float(25.4 / 300)) << target;
    EXPECT_EQ(core::ReliefHeaderName(r.head), core::PathComponent(c.file, 'N'));
  }
  // Both readers write the same bytes on the files our reader takes.
  for (const char* f : {"tiff8.tif", "tiff16.tif", "tiff8_strips.tif"})
    EXPECT_EQ(Read(std::string(f) + ".mode1.TMR"), Read(std::string(f) + ".mode2.TMR")) << f;

  // Colour becomes the grey of the normal scale; one bit 0 or 255.
  Shell("convert '" + kPictures + "bmp24.bmp' -compress lzw colour.tif && convert '" + kPictures +
        "bmp1.bmp' -compress none bw.tif");
  const std::string rgb = ImageMagick(Path("colour.tif"), "rgb"), bw = ImageMagick(Path("bw.tif"), "gray");
  int16_t status = 99;
  relief::ImageToRelief(Path("colour.tif"), "colour.TMR", 0, status);
  ASSERT_EQ(status, 0);
  TReliefFile r = ReadRelief(Path("colour.TMR"));
  ASSERT_EQ(r.cells.size() * 3, rgb.size());
  for (size_t i = 0; i < r.cells.size(); ++i) {
    const uint32_t c = RgbAt(rgb, i);
    ASSERT_EQ(r.cells[i], ui::GreyOfColor(c >> 16, c >> 8 & 0xFF, c & 0xFF, false)) << i;
  }
  relief::ImageToRelief(Path("bw.tif"), "bw.TMR", 0, status);
  ASSERT_EQ(status, 0);
  r = ReadRelief(Path("bw.TMR"));
  ASSERT_EQ(r.cells.size(), bw.size());
  for (size_t i = 0; i < bw.size(); ++i) ASSERT_EQ(r.cells[i], uint8_t(bw[i])) << i;
  EXPECT_EQ(std::count(r.cells.begin(), r.cells.end(), 0) + std::count(r.cells.begin(), r.cells.end(), 255),
            long(r.cells.size()));
}

TEST_F(PictureImport, OurTiffReaderChecksWhatItReads) {
  Begin("wait 100000\n");
  const std::vector<uint8_t> px = {1, 2, 3, 4, 5, 6};  // 3 x 2
  const auto unit = [](uint32_t u) { return TTag{296, 3, 1, u}; };
  const TTag xRes{282, 5, 1, 0}, yRes{283, 5, 1, 1};
  // Two strips of one row, the second first in the file, offsets as an inline SHORT table.
  std::vector<uint8_t> swapped = {4, 5, 6, 1, 2, 3};
  const struct {
    const char* what;
    std::vector<uint8_t> file;
    int16_t status;
    float stepX, stepY;
  } cases[] = {
      {"300/1 dpi, inch", TinyTiff(3, 2, 8, px, {xRes, yRes, unit(2)}, {{300, 1}, {300, 1}}), 0, 25.4f / 300,
       25.4f / 300},
      {"100/1 per cm, 50/1", TinyTiff(3, 2, 8, px, {xRes, yRes, unit(3)}, {{100, 1}, {50, 1}}), 0, 0.1f, 0.2f},
      {"no unit", TinyTiff(3, 2, 8, px, {xRes, yRes}, {{300, 1}, {300, 1}}), 0, 0.05f, 0.05f},
      {"a zero denominator", TinyTiff(3, 2, 8, px, {xRes, yRes, unit(2)}, {{300, 0}, {300, 1}}), 0, 0.05f, 0.05f},
      {"strips at their own offsets", TinyTiff(3, 2, 8, swapped, {{273, 3, 2, 11 | 8 << 16}, {278, 4, 1, 1},
                                                                  {279, 3, 2, 3 | 3 << 16}}),
       0, 0.05f, 0.05f},
      {"reduced resolution image", TinyTiff(3, 2, 8, px, {{254, 4, 1, 1}}), -3, 0, 0},
      {"page of a document", TinyTiff(3, 2, 8, px, {{254, 4, 1, 2}}), 0, 0.05f, 0.05f},
      {"RGB", TinyTiff(3, 2, 8, px, {{262, 3, 1, 2}}), -3, 0, 0},
      {"an extra sample", TinyTiff(3, 1, 8, px, {{277, 3, 1, 2}}), -3, 0, 0},
      {"12 bits", TinyTiff(3, 2, 12, px, {}), -3, 0, 0},
      {"signed samples", TinyTiff(3, 2, 8, px, {{339, 3, 1, 2}}), -3, 0, 0},
      {"tiles", TinyTiff(3, 2, 8, px, {{322, 3, 1, 16}}), -3, 0, 0},
      {"wider than a relief", TinyTiff(40000, 1, 8, px, {}), relief::kTiffTooLarge, 0, 0},
      {"turned wider than a relief", TinyTiff(1, 40000, 8, px, {{274, 3, 1, 6}}), relief::kTiffTooLarge, 0, 0},
      {"PackBits", TinyTiff(3, 2, 8, px, {{259, 3, 1, 32773}}), -2, 0, 0},
      {"a strip past the end", TinyTiff(3, 2, 8, px, {{273, 4, 1, 5000}}), -4, 0, 0},
      {"rows past the strip's bytes", TinyTiff(3, 2, 8, px, {{279, 4, 1, 4}}), -4, 0, 0},
      {"a directory past the end", {'I', 'I', 42, 0, 0xFF, 0xFF, 0, 0, 0}, -4, 0, 0},
      {"big-endian", {'M', 'M', 0, 42, 0, 0, 0, 8, 0}, -3, 0, 0},
  };
  for (const auto& c : cases) {
    Write("t.tif", c.file);
    std::filesystem::remove(Path("t.TMR"));
    int16_t status = 99;
    relief::ImageToRelief(Path("t.tif"), "t.TMR", 1, status);
    EXPECT_EQ(status, c.status) << c.what;
    if (c.status != 0) continue;
    const TReliefFile r = ReadRelief(Path("t.TMR"));
    ASSERT_TRUE(r.Valid()) << c.what;
    EXPECT_EQ(r.cells, (std::vector<int16_t>{1, 2, 3, 4, 5, 6})) << c.what;
    EXPECT_FLOAT_EQ(r.head.StepX, c.stepX) << c.what;
    EXPECT_FLOAT_EQ(r.head.StepY, c.stepY) << c.what;
  }
  // Mode 0 hands strips our reader finds short to libtiff, which takes a
  // byte count that understates a whole strip as the bogus value it is.
  Write("t.tif", TinyTiff(3, 2, 8, px, {{279, 4, 1, 4}}));
  std::filesystem::remove(Path("t.TMR"));
  int16_t status = 99;
  relief::ImageToRelief(Path("t.tif"), "t.TMR", 0, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadRelief(Path("t.TMR")).cells, (std::vector<int16_t>{1, 2, 3, 4, 5, 6}));
  // 16-bit samples: trunc((s - 32768) / 2).
  const std::vector<uint8_t> wide = {0, 0, 0xFF, 0xFF, 1, 0x80, 0xFF, 0x7F};
  Write("t16.tif", TinyTiff(4, 1, 16, wide, {}));
  status = 99;
  relief::ImageToRelief(Path("t16.tif"), "t16.TMR", 1, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ReadRelief(Path("t16.TMR")).cells, (std::vector<int16_t>{-16384, 16383, 0, 0}));
}

// ---- Steps --------------------------------------------------------------------------

TEST_F(PictureImport, StepsOfEveryRoad) {
  Begin("wait 100000\n");
  // BMP at 100 pixels per metre: 10 mm a pixel, divided while wider than 10 m.
  for (const auto& [width, step] : {std::pair{50, 10.0f}, {3000, 1.0f}, {30000, 0.1f}}) {
    platform::Image image;
    ASSERT_EQ(platform::CreateImage(image, width, 1, 1), platform::ImageError::None);
    image.pixelsPerMetreX = image.pixelsPerMetreY = 100;
    ASSERT_EQ(platform::WriteBmp(image, Path("wide.bmp")), platform::ImageError::None);
    float x = 0, y = 0;
    relief::BmpPixelStep(Path("wide.bmp"), x, y);
    EXPECT_FLOAT_EQ(x, step) << width;
    EXPECT_FLOAT_EQ(y, step) << width;
  }
  // GIF: the longer side is 100 mm.
  Shell("convert -size 100x50 xc:gray50 g.gif");
  ASSERT_TRUE(relief::PictureToReliefByExtension(Path("g.gif")));
  EXPECT_FLOAT_EQ(WorkRelief().head.StepX, 100.0f / 99);
  float x = 0, y = 0;
  relief::GifPixelStep(1, 1, x, y);
  EXPECT_FLOAT_EQ(x, 100);
  // JPEG: by the JFIF density and its units.
  Shell("convert '" + kPictures + "bmp24.bmp' ppm:p.ppm && cjpeg p.ppm > plain.jpg && "
        "convert p.ppm -units PixelsPerInch -density 300 inch.jpg && "
        "convert p.ppm -units PixelsPerCentimeter -density 118 cm.jpg");
  std::vector<uint8_t> noJfif = Read("plain.jpg");
  ASSERT_EQ(noJfif[3], 0xE0);
  noJfif.erase(noJfif.begin() + 2, noJfif.begin() + 4 + (noJfif[4] << 8 | noJfif[5]));  // the APP0 segment
  Write("nojfif.jpg", noJfif);
  for (const auto& [name, step] : {std::pair{"nojfif.jpg", 25.4f / 72}, {"plain.jpg", 25.4f / 72},
                                   {"inch.jpg", 25.4f / 300}, {"cm.jpg", 10.0f / 118}}) {
    relief::JpegPixelStep(Path(name), x, y);
    EXPECT_FLOAT_EQ(x, step) << name;
    EXPECT_FLOAT_EQ(y, step) << name;
  }
}

// ---- Failures -----------------------------------------------------------------------

TEST_F(PictureImport, FailuresLeaveBothReliefFilesAlone) {
  Begin("wait 100000\n");
  Shell("convert '" + kPictures + "bmp24.bmp' p.png && head -c 3000 '" + kPictures +
        "jpeg_baseline.jpg' > cut.jpg && convert '" + kPictures +
        "bmp24.bmp' -colorspace gray -compress lzw big.tif && head -c 5000 big.tif > cut.tif");
  ASSERT_GT(std::filesystem::file_size(Path("big.tif")), 5000u);
  Copy("bmp32.bmp", "b32.bmp");
  // Wider or higher than the readers or a relief take, made by netpbm row
  // by row. A Group-4 TIFF of 60000 x 60000 white pixels (each row coded
  // "as the one above", one bit) and a 16-bit picture turned by its tag that
  // would need 2 GiB held whole are written here byte by byte.
  Shell("pgmramp -lr 40000 4 > wide.pgm && pnmtojpeg wide.pgm > wide.jpg && pgmramp -lr 4 40000 | pnmtojpeg > tall.jpg && "
        "ppmtobmp wide.pgm > wide.bmp && pamtogif wide.pgm > wide.gif && ppmtopcx wide.pgm > wide.pcx");
  std::vector<uint8_t> group4(60000 / 8, 0xFF);
  group4.insert(group4.end(), {0x00, 0x10, 0x01});
  Write("g4.tif", TinyTiff(60000, 60000, 1, group4, {{259, 3, 1, 4}, {262, 3, 1, 0}}));
  ASSERT_NE(Shell("tiffinfo g4.tif 2>&1").find("Image Width: 60000 Image Length: 60000"), std::string::npos);
  Write("turned2g.tif", TinyTiff(32768, 32768, 16, {1, 2, 3, 4}, {{274, 3, 1, 6}}));
  // The limit the picture went beyond: a relief's (turned, PCX, TIFF), or
  // that of the readers of BMP, GIF and JPEG.
  const std::string tooLarge = "Text 6042\r\nText 6043 32768 x 65535", tooLargeRead = "Text 6042\r\nText 6043 32768 x 32768";
  for (const int width : {8191, 8192}) {
    platform::Image image;
    ASSERT_EQ(platform::CreateImage(image, width, 1, 8), platform::ImageError::None);
    std::string name = "w";
    name += std::to_string(width);
    platform::WriteBmp(image, Path(name + ".bmp"));
  }
  const struct {
    const char* what;
    std::string file;
    bool direct;  // the 8-bit BMP road
    std::string script;
    std::string message;  // the message box's text, or the path-error code shown
    int32_t code;
  } cases[] = {
      {"missing", Path("none.jpg"), false, "answer ok\n", "Text 2042\r\n" + Path("none.jpg"), 0},
      {"not a picture", Path("p.png"), false, "", "", 200},
      {"cut short", Path("cut.jpg"), false, "answer ok\n", "Text 28", 0},
      {"LZW TIFF cut short", Path("cut.tif"), false, "answer ok\n", "Text 28", 0},
      {"32 bits", Path("b32.bmp"), false, "", "", 200},
      {"Esc", kPictures + "bmp24.bmp", false, "key Esc\nanswer yes\n", "Text 29", 0},
      {"8192 wide on the direct road", Path("w8192.bmp"), true, "answer ok\n", "Text 26", 0},
      {"a JPEG 40000 wide", Path("wide.jpg"), false, "answer ok\n", tooLargeRead, 0},
      {"a JPEG 40000 high", Path("tall.jpg"), false, "answer ok\n", tooLargeRead, 0},
      {"a BMP 40000 wide", Path("wide.bmp"), false, "answer ok\n", tooLargeRead, 0},
      {"a GIF 40000 wide", Path("wide.gif"), false, "answer ok\n", tooLargeRead, 0},
      {"a PCX 40000 wide", Path("wide.pcx"), false, "answer ok\n", tooLarge, 0},
      {"a Group-4 TIFF of 60000 x 60000", Path("g4.tif"), false, "answer ok\n", tooLarge, 0},
      {"a TIFF that, turned, the memory cannot hold", Path("turned2g.tif"), false, "answer ok\n",
       "Text 6044\r\nText 6045", 0},
  };
  for (const auto& c : cases) {
    Begin(c.script.empty() ? "wait 100000\n" : c.script);
    WriteOldReliefs();
    const std::vector<uint8_t> work = Read("RELAR0.TMR"), backup = Read("RELAR0.BAK");
    const bool done = c.direct ? relief::GreyBmpToRelief(c.file, "RELAR0.TMR")
                               : relief::PictureToReliefByExtension(c.file);
    EXPECT_FALSE(done) << c.what;
    if (c.message.empty()) {
      EXPECT_TRUE(messages.empty()) << c.what;
    } else {
      ASSERT_EQ(messages.size(), 1u) << c.what;
      EXPECT_EQ(messages[0], c.message) << c.what;
    }
    EXPECT_EQ(pathErrors, c.code == 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.code}) << c.what;
    EXPECT_EQ(Read("RELAR0.TMR"), work) << c.what;
    EXPECT_EQ(Read("RELAR0.BAK"), backup) << c.what;
    EXPECT_FALSE(std::filesystem::exists(Path("RELIMP.TMR"))) << c.what;
  }
  Begin("wait 100000\n");
  EXPECT_TRUE(relief::GreyBmpToRelief(Path("w8191.bmp"), "RELAR0.TMR"));
  EXPECT_EQ(+WorkRelief().head.Columns, 8191);
  // A TIFF stored 40000 wide, shown upright by its orientation: it fits.
  Write("upright.tif", TinyTiff(40000, 2, 8, std::vector<uint8_t>(80000, 7), {{274, 3, 1, 6}}));
  Begin("wait 100000\n");
  ASSERT_TRUE(relief::PictureToReliefByExtension(Path("upright.tif")));
  EXPECT_EQ(+WorkRelief().head.Columns, 2);
  EXPECT_EQ(+WorkRelief().head.Rows, 40000);
}

// ---- The command --------------------------------------------------------------------

TEST_F(PictureImport, CommandPicksConvertsSizesAndFitsTheWorkArea) {
  const std::string picture = Copy("gif_grey.gif", "grey.gif");
  const relief::TScaleDialogPlace place = relief::ScaleDialogPlace();
  // The width typed as 50 mm; height and depth follow in proportion; OK.
  // (The conversion's Esc checks read the keys that come while it runs.)
  Begin("file-dialog " + picture + "\nwait 3000\nkey Ctrl+Y\ntext 50\nkey Enter\nclick " +
        std::to_string(place.right - 37) + " " + std::to_string(place.top + 15) + "\n");
  ASSERT_TRUE(relief::ImportImageAsRelief(true));
  const TReliefFile r = WorkRelief();
  ASSERT_TRUE(r.Valid());
  const float width = 50, height = 50.0f * float(r.head.Rows - 1) / float(r.head.Columns - 1);
  EXPECT_NEAR(r.head.StepX * float(r.head.Columns - 1), width, 1e-3);
  EXPECT_NEAR(r.head.StepY * float(r.head.Rows - 1), height, 1e-3);
  core::TWorkAreaParams w{};
  core::ReadParamBlock(core::kWorkAreaBlock, &w, int(sizeof w));
  EXPECT_NEAR(w.WorkAreaBox.max.x, width, 1e-3);
  EXPECT_NEAR(w.WorkAreaBox.max.y, height, 1e-3);
  EXPECT_EQ(+w.WorkAreaBox.min.x, 0.0f);
  EXPECT_NEAR(core::WorkAreaBox.max.x, width, 1e-3);
  // The folder of the picture is the next dialog's start.
  EXPECT_EQ(relief::PictureFolderSetting(), folder);
  // The next import, after a start from the settings kept on disk, proposes
  // the width given last: OK alone gives another picture 50 mm, its height
  // in its own proportion.
  std::vector<uint8_t> settings(static_cast<size_t>(core::kParamImageSize));
  for (int b = 0; b < core::kParamBlockCount; ++b)
    core::ReadParamBlock(b, settings.data() + core::ParamBlockOffset(b), core::ParamBlockSize(b));
  const std::string other = Copy("gif_interlaced.gif", "other.gif");
  Begin("file-dialog " + other + "\nwait 3000\nclick " + std::to_string(place.right - 37) + " " +
        std::to_string(place.top + 15) + "\n");
  for (int b = 0; b < core::kParamBlockCount; ++b)
    core::WriteParamBlock(b, settings.data() + core::ParamBlockOffset(b), core::ParamBlockSize(b));
  ASSERT_TRUE(relief::ImportImageAsRelief(true));
  const TReliefFile o = WorkRelief();
  ASSERT_TRUE(o.Valid());
  ASSERT_NE(o.head.Columns, r.head.Columns);
  EXPECT_NEAR(o.head.StepX * float(o.head.Columns - 1), width, 1e-3);
  EXPECT_NEAR(o.head.StepY * float(o.head.Rows - 1), 50.0f * float(o.head.Rows - 1) / float(o.head.Columns - 1), 1e-3);
}

// ---- Where the picture dialog starts ------------------------------------------------

// The first time the user's home folder (the factory settings name the
// program folder, which holds its own files, not the user's pictures), then
// the folder the last picture came from.
TEST_F(PictureImport, DialogStartsAtHomeThenWhereTheLastPictureCameFrom) {
  const std::string home = Path("home/"), photos = home + "photos/";
  std::filesystem::create_directories(photos);
  const std::string picture = Copy("gif_grey.gif", "home/photos/grey.gif");
  const test_support::ScopedEnv env("HOME", home);
  ASSERT_EQ(relief::PictureFolderSetting(), folder);
  // Down Down Enter: into "photos/" (".." comes first); again: the picture,
  // once its preview is drawn (the preview reads the keys that come meanwhile).
  Begin("wait 100\nkey Down\nkey Down\nkey Enter\nkey Down\nkey Down\nwait 300\nkey Enter\nwait 100000\n");
  std::string name;
  ASSERT_TRUE(relief::AskPictureFileName(name));
  EXPECT_EQ(name, picture);
  ASSERT_FALSE(ui::LastFileDialogView().foldersShown.empty());
  EXPECT_EQ(ui::LastFileDialogView().foldersShown.front(), home);
  // A fresh screen starts from the factory settings: the stored folder is put back.
  std::vector<uint8_t> stored(size_t(core::ParamBlockSize(10)));
  core::ReadParamBlock(10, stored.data(), int(stored.size()));
  // Esc once the picture's preview is drawn (an Esc during the drawing asks
  // whether to cancel it).
  Begin("wait 300\nkey Esc\nwait 100000\n");
  core::WriteParamBlock(10, stored.data(), int(stored.size()));
  EXPECT_FALSE(relief::AskPictureFileName(name));
  ASSERT_FALSE(ui::LastFileDialogView().foldersShown.empty());
  EXPECT_EQ(ui::LastFileDialogView().foldersShown.front(), photos);
}

// Pictures as other programs write them, each read as a viewer shows it:
// ImageMagick's colours laid over white, as the grey of the normal scale,
// within 2 of every cell, turned as its -auto-orient turns them (+repage:
// its transposes keep the stored page size, which -flatten would take as
// the picture's). 1-bit pictures with white or black as palette
// entry 0, a Group-4 TIFF (MinIsWhite), an 8-bit TIFF that says MinIsWhite
// (our reader and libtiff's), a PCX with a colour palette, TIFFs with alpha
// (premultiplied colour, grey of 8 and 16 bits, straight and associated,
// in strips and tiles) and a GIF with a see-through colour, black hiding
// under the see-through areas; TIFFs stored turned or mirrored with each
// orientation tag. A picture with
// see-through pixels says once that they stay white, and that "Invert"
// cuts them at full depth.
TEST_F(PictureImport, PicturesOfOtherProgramsGoInAsAViewerShowsThem) {
  const std::string pil = "/usr/bin/python3 -c \"from PIL import Image\n";
  // The rose with a black rectangle see-through and its right part half so.
  const std::string seeThrough =
      "r = Image.open('rose.png').convert('RGBA'); px = r.load()\n"
      "for y in range(46):\n for x in range(70):\n"
      "  if 10 <= x < 40 and 8 <= y < 30: px[x, y] = (0, 0, 0, 0)\n"
      "  elif x >= 50: px[x, y] = px[x, y][:3] + (128,)\n";
  const std::string grey = "convert see_through.png -colorspace gray -depth ";
  const struct {
    const char* file;
    std::string make;
    bool seeThrough;
  } cases[] = {
      {"white_first.bmp", "convert -size 40x30 xc:white -fill black -draw 'circle 20,15 20,5' -type bilevel BMP3:white_first.bmp", false},
      {"black_first.bmp", "convert rose: -monochrome BMP3:black_first.bmp", false},
      {"group4.tif", "convert rose: -monochrome -compress Group4 group4.tif", false},
      {"white_is_0.tif", "convert rose: -colorspace gray -negate -compress none white_is_0.tif && tiffset -s 262 0 white_is_0.tif", false},
      {"white_is_0_lzw.tif", "convert rose: -colorspace gray -negate -compress lzw white_is_0_lzw.tif && tiffset -s 262 0 white_is_0_lzw.tif", false},
      {"colours.pcx", "convert rose: -colors 64 colours.pcx", false},
      {"alpha.tif", pil + seeThrough + "r.save('alpha.tif')\"", true},
      {"grey_alpha.tif", pil + seeThrough + "r.convert('LA').save('grey_alpha.tif')\"", true},
      {"see_through.gif", pil + "p = Image.open('rose.png').convert('P', palette=Image.ADAPTIVE, colors=32); q = p.load()\n"
                           "for y in range(8, 30):\n for x in range(10, 40): q[x, y] = 31\n"
                           "c = p.getpalette(); c[93:96] = [0, 0, 0]; p.putpalette(c); p.save('see_through.gif', transparency=31)\"", true},
      // Grey with alpha in every layout alike: 8 bits associated, 16 bits
      // straight, associated and compressed, and in tiles.
      {"grey8_assoc.tif", grey + "8 -define tiff:alpha=associated grey8_assoc.tif", true},
      {"grey16_alpha.tif", grey + "16 -define tiff:alpha=unassociated -compress none grey16_alpha.tif", true},
      {"grey16_assoc_lzw.tif", grey + "16 -define tiff:alpha=associated -compress lzw grey16_assoc_lzw.tif", true},
      {"grey16_tiles.tif", grey + "16 -define tiff:alpha=unassociated -compress zip -define tiff:tile-geometry=16x16 grey16_tiles.tif",
       true},
      // The orientation tags on plain grey (our reader), and five on
      // colours in LZW (libtiff, in bands of rows).
      {"orient2.tif", "convert rose.png -colorspace gray -orient TopRight -compress none orient2.tif", false},
      {"orient3.tif", "convert rose.png -colorspace gray -orient BottomRight -compress none orient3.tif", false},
      {"orient4.tif", "convert rose.png -colorspace gray -orient BottomLeft -compress none orient4.tif", false},
      {"orient5.tif", "convert rose.png -colorspace gray -orient LeftTop -compress none orient5.tif", false},
      {"orient6.tif", "convert rose.png -colorspace gray -orient RightTop -compress none orient6.tif", false},
      {"orient7.tif", "convert rose.png -colorspace gray -orient RightBottom -compress none orient7.tif", false},
      {"orient8.tif", "convert rose.png -colorspace gray -orient LeftBottom -compress none orient8.tif", false},
      {"orient3_lzw.tif", "convert rose.png -orient BottomRight -compress lzw orient3_lzw.tif", false},
      {"orient4_lzw.tif", "convert rose.png -orient BottomLeft -compress lzw -define tiff:rows-per-strip=7 orient4_lzw.tif",
       false},
      {"orient6_lzw.tif", "convert rose.png -orient RightTop -compress lzw orient6_lzw.tif", false},
      {"orient5_lzw.tif", "convert rose.png -orient LeftTop -compress lzw -define tiff:rows-per-strip=5 orient5_lzw.tif", false},
      {"orient7_lzw.tif", "convert rose.png -orient RightBottom -compress lzw orient7_lzw.tif", false},
  };
  Shell("convert rose: rose.png");
  Shell(pil + seeThrough + "r.save('see_through.png')\"");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Begin(c.seeThrough ? "answer ok\n" : "wait 100000\n");
    Shell(c.make);
    const std::string rgb =
        Shell("convert '" + std::string(c.file) + "' -auto-orient +repage -background white -flatten -depth 8 rgb:-");
    const std::string width = Shell("convert '" + std::string(c.file) + "' -auto-orient -format %w info:");
    ASSERT_TRUE(relief::PictureToReliefByExtension(Path(c.file)));
    const TReliefFile r = WorkRelief();
    ASSERT_TRUE(r.Valid());
    ASSERT_EQ(rgb.size(), r.cells.size() * 3);
    EXPECT_EQ(std::to_string(r.head.Columns), width);
    int wrong = 0;
    for (size_t i = 0; i < r.cells.size() && wrong < 5; ++i) {
      const uint32_t v = RgbAt(rgb, i);
      const int want = ui::GreyOfColor(v >> 16, v >> 8 & 0xFF, v & 0xFF, false);
      if (std::abs(r.cells[i] - want) > 2 && wrong++ == 0)
        ADD_FAILURE() << "pixel " << i << ": " << r.cells[i] << ", a viewer shows " << want;
    }
    EXPECT_EQ(wrong, 0);
    ASSERT_EQ(messages.size(), c.seeThrough ? 1u : 0u);
    if (c.seeThrough) {
      // The white they stay, and what "Invert" makes of it.
      EXPECT_EQ(messages[0], "Text 6500\r\nText 6046");
    }
  }
}

}  // namespace

namespace {

// A JPEG head: SOI, then the segments given, then the scan's marker.
std::vector<uint8_t> JpegWith(std::initializer_list<std::vector<uint8_t>> segments) {
  std::vector<uint8_t> b = {0xFF, 0xD8};
  for (const auto& s : segments) b.insert(b.end(), s.begin(), s.end());
  b.insert(b.end(), {0xFF, 0xDA, 0x00, 0x02});
  return b;
}

// An APP1 EXIF segment whose IFD0 holds one entry (tag, type, count,
// value), in either byte order; `cut` bytes taken off its end.
std::vector<uint8_t> Exif(bool little, uint16_t tag, uint16_t type, uint32_t count, uint16_t value, size_t cut = 0) {
  std::vector<uint8_t> t;
  const auto u16 = [&](uint16_t v) {
    if (little) t.insert(t.end(), {uint8_t(v), uint8_t(v >> 8)});
    else t.insert(t.end(), {uint8_t(v >> 8), uint8_t(v)});
  };
  const auto u32 = [&](uint32_t v) { little ? (u16(uint16_t(v)), u16(uint16_t(v >> 16))) : (u16(uint16_t(v >> 16)), u16(uint16_t(v))); };
  t.insert(t.end(), {uint8_t(little ? 'I' : 'M'), uint8_t(little ? 'I' : 'M')});
  u16(42), u32(8), u16(1), u16(tag), u16(type), u32(count), u16(value), u16(0), u32(0);
  std::vector<uint8_t> d = {'E', 'x', 'i', 'f', 0, 0};
  d.insert(d.end(), t.begin(), t.end() - std::ptrdiff_t(cut));
  const size_t length = d.size() + 2;
  std::vector<uint8_t> s = {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)};
  s.insert(s.end(), d.begin(), d.end());
  return s;
}

}  // namespace

// The EXIF orientation as phones write it, in both byte orders, and what
// is no orientation (another tag, another type, a value beyond 8, an IFD
// cut short, an EXIF block after the scan) reads as 1.
TEST(JpegOrientation, ReadFromTheFirstExifBlockBeforeTheScan) {
  const std::vector<uint8_t> app0 = {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 1, 0, 72, 0, 72, 0, 0};
  std::vector<uint8_t> afterScan = JpegWith({});
  const std::vector<uint8_t> late = Exif(true, 0x0112, 3, 1, 6);
  afterScan.insert(afterScan.end(), late.begin(), late.end());
  const struct {
    const char* what;
    std::vector<uint8_t> file;
    uint16_t orientation;
  } cases[] = {
      {"little-endian 6", JpegWith({app0, Exif(true, 0x0112, 3, 1, 6)}), 6},
      {"big-endian 8", JpegWith({Exif(false, 0x0112, 3, 1, 8)}), 8},
      {"the first block counts", JpegWith({Exif(false, 0x0112, 3, 1, 3), Exif(true, 0x0112, 3, 1, 6)}), 3},
      {"another tag", JpegWith({Exif(true, 0x0110, 3, 1, 6)}), 1},
      {"a LONG", JpegWith({Exif(true, 0x0112, 4, 1, 6)}), 1},
      {"value 9", JpegWith({Exif(true, 0x0112, 3, 1, 9)}), 1},
      {"entry cut short", JpegWith({Exif(true, 0x0112, 3, 1, 6, 14)}), 1},
      {"after the scan", afterScan, 1},
      {"no JPEG", {0x00, 0x01, 0x02}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(relief::JpegOrientation(c.file), c.orientation) << c.what;
  }
}
