/*
 * Tests the code that turns BMP, GIF and JPEG files into grids of grey values and the code that
 * redirects drawing into a bitmap and saves it by file extension. Grey is 30·R + 59·G + 11·B. The
 * normal scale divides it by 100, while the fine scale keeps it whole for pictures without a
 * palette. Where ImageMagick is installed, its decoded pixels and its compare tool serve as the
 * reference. The hand-written BMPs pin exact values, and the failure cases check the grid is empty
 * and which value, if any, lands in core::IoErrorCode. The drawing tests fill the headless screen
 * with a sentinel colour so any pixel that leaks onto it is caught.
 */
#include "ui/picture_grids.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/main_window.hpp"
#include "platform/backend.hpp"
#include "platform/images.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using ui::TPictureGrid;

const std::string kPictures = std::string(HOLVANE_TEST_FIXTURES) + "/pictures/";

struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp replaces the trailing XXXXXX in the buffer in place, so the string's own writable
    // buffer is passed.
    std::string pattern = (fs::temp_directory_path() / "holvane_grids_XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  // Removes the folder and everything a test wrote into it.
  ~TempDir() { fs::remove_all(path); }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
  bool IsEmpty() const { return fs::is_empty(path); }
};

using test_support::RunCommand;

bool HaveImageMagick() {
  // Static, so the three tools are probed only once per run; all three must answer for the
  // ImageMagick checks to run.
  static const bool have = std::system("identify -version >/dev/null 2>&1") == 0 &&
                           std::system("convert -version >/dev/null 2>&1") == 0 &&
                           std::system("compare -version >/dev/null 2>&1") == 0;
  return have;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// BMP fields are little-endian, so bytes are pushed low byte first whatever the host order.
void Put16(std::vector<uint8_t>& d, uint16_t v) { d.insert(d.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(std::vector<uint8_t>& d, uint32_t v) {
  d.insert(d.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}

// A BMP written field by field: file head, 40-byte information head, the
// colour table (or the three bit-field masks) and the rows as given.
std::vector<uint8_t> HandWrittenBmp(int width, int height, uint16_t bits, uint32_t compression,
                                    const std::vector<uint32_t>& table, const std::vector<uint8_t>& rows) {
  // The pixel data starts after the 14-byte file head, the 40-byte information head and 4 bytes
  // for each table entry or mask.
  const uint32_t offset = 14 + 40 + uint32_t(table.size()) * 4;
  std::vector<uint8_t> d = {'B', 'M'};
  // The file size field: the pixel data offset plus the row bytes.
  Put32(d, offset + uint32_t(rows.size()));
  Put32(d, 0);
  Put32(d, offset);
  Put32(d, 40);
  Put32(d, uint32_t(width));
  Put32(d, uint32_t(height));
  Put16(d, 1);
  Put16(d, bits);
  Put32(d, compression);
  Put32(d, uint32_t(rows.size()));
  // The horizontal and vertical resolution, 2835 pixels per metre each.
  Put32(d, 2835);
  Put32(d, 2835);
  // With compression 3 the three table words are channel masks, not colours, so the colours-used
  // count is 0.
  Put32(d, compression == 3 ? 0 : uint32_t(table.size()));
  Put32(d, 0);
  for (uint32_t t : table) Put32(d, t);
  d.insert(d.end(), rows.begin(), rows.end());
  return d;
}

using Loader = void (*)(const std::string&, bool, int32_t&, int32_t&, TPictureGrid&);

// Runs a loader with the width and height preset to -1 and checks they come back equal to the
// grid's own size, with exactly width × height cells (a negative size counts as 0).
TPictureGrid Load(Loader load, const std::string& path, bool fine) {
  TPictureGrid grid;
  int32_t w = -1, h = -1;
  load(path, fine, w, h, grid);
  EXPECT_EQ(w, grid.width);
  EXPECT_EQ(h, grid.height);
  EXPECT_EQ(grid.cells.size(), size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0));
  return grid;
}

class PictureGrids : public ::testing::Test {
 protected:
  // IoErrorCode is global, so it is cleared before each test to see only that test's errors.
  void SetUp() override { core::IoErrorCode = 0; }
};

// ImageMagick decodes each fixture to RGB; the grid must be the grey of those
// pixels by our formula (15/16-bit channels cut to their stored bits, as the
// bitmap holds them; palette pictures always in the normal scale).
TEST_F(PictureGrids, FixturesGiveTheGreyOfImageMagicksPixels) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick not installed";
  struct Case {
    const char* file;
    Loader load;
    uint32_t mask;
    bool palette;
  };
  const Case cases[] = {
      {"bmp1.bmp", ui::LoadBmpGreyGrid, 0xFFFFFF, true},
      {"bmp4.bmp", ui::LoadBmpGreyGrid, 0xFFFFFF, true},
      {"bmp8.bmp", ui::LoadBmpGreyGrid, 0xFFFFFF, true},
      {"bmp16_555.bmp", ui::LoadBmpGreyGrid, 0xF8F8F8, false},
      {"bmp16_565.bmp", ui::LoadBmpGreyGrid, 0xF8FCF8, false},
      {"bmp24.bmp", ui::LoadBmpGreyGrid, 0xFFFFFF, false},
      {"gif_colour.gif", ui::LoadGifGreyGrid, 0xFFFFFF, true},
      {"jpeg_grey.jpg", ui::LoadJpegGreyGrid, 0xFFFFFF, true},
      {"jpeg_baseline.jpg", ui::LoadJpegGreyGrid, 0xFFFFFF, false},
  };
  for (const Case& c : cases) {
    const std::string path = kPictures + c.file;
    // The DCT method is fixed to islow so the reference JPEG pixels don't depend on ImageMagick's
    // default; rgb:- writes raw 8-bit R, G, B bytes to standard output.
    const std::string raw =
        RunCommand("convert -define jpeg:dct-method=islow '" + path + "' -depth 8 rgb:- 2>/dev/null");
    for (bool fine : {false, true}) {
      SCOPED_TRACE(std::string(c.file) + (fine ? " fine" : " normal"));
      const TPictureGrid grid = Load(c.load, path, fine);
      ASSERT_FALSE(grid.Empty());
      ASSERT_EQ(raw.size(), grid.cells.size() * 3);
      const bool scaled = fine && !c.palette;
      int wrong = 0;
      for (size_t i = 0; i < grid.cells.size(); ++i) {
        // The mask keeps only the bits a 15- or 16-bit pixel stores: 0xF8 keeps the top 5 bits of
        // a channel and 0xFC the top 6, as for the green of 565.
        const uint32_t r = uint8_t(raw[3 * i]) & (c.mask >> 16), g = uint8_t(raw[3 * i + 1]) & (c.mask >> 8 & 255),
                       b = uint8_t(raw[3 * i + 2]) & (c.mask & 255);
        // White in the normal scale: (30 + 59 + 11) × 255 / 100 = 255; in the fine scale it stays
        // 25500.
        const int32_t want = (30 * r + 59 * g + 11 * b) / (scaled ? 1 : 100);
        // Only the first wrong pixel is reported, so a broken picture gives one message and a
        // count.
        if (grid.cells[i] != want && wrong++ == 0)
          ADD_FAILURE() << "pixel " << i << ": " << grid.cells[i] << ", want " << want;
      }
      EXPECT_EQ(wrong, 0);
    }
  }
  EXPECT_EQ(core::IoErrorCode, 0);
}

TEST_F(PictureGrids, OneBitPicturesGiveOnly0And255InBothScales) {
  for (bool fine : {false, true}) {
    // A 1-bit picture has a palette, so even the fine scale must give just black 0 and white 255.
    const TPictureGrid grid = Load(ui::LoadBmpGreyGrid, kPictures + "bmp1.bmp", fine);
    const std::set<int16_t> values(grid.cells.begin(), grid.cells.end());
    EXPECT_EQ(values, (std::set<int16_t>{0, 255})) << fine;
  }
}

TEST_F(PictureGrids, ExactGreyValues) {
  TempDir dir;
  // 16-bit words, 2 pixels a row (stride 4): all bits set, then 0.
  const std::vector<uint8_t> white16 = {0xFF, 0xFF, 0x00, 0x00};
  // 0x7FFF sets the three 5-bit fields of 555 to 248 each, so the grey is 248 × 100 / 100 = 248.
  const std::vector<uint8_t> white15 = {0xFF, 0x7F, 0x00, 0x00};
  WriteBytes(dir / "w565.bmp", HandWrittenBmp(2, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, white16));
  // Compression 0 with 16 bits has no masks and is read as 5-5-5.
  WriteBytes(dir / "w555.bmp", HandWrittenBmp(2, 1, 16, 0, {}, white15));
  // 8 bits: palette entry 5 pure blue, entry 2 pure red; pixels 5, 2, 0, 5.
  std::vector<uint32_t> table(256, 0x00808080);
  // Blue 255 gives 11 × 255 / 100 = 28, red gives 30 × 255 / 100 = 76, and the grey 128 fill stays
  // 128; the picture has a palette, so the fine row is the same.
  table[5] = 0x000000FF;  // B, G, R, 0 in the file
  table[2] = 0x00FF0000;
  WriteBytes(dir / "pal8.bmp", HandWrittenBmp(4, 1, 8, 0, table, {5, 2, 0, 5}));

  struct Case {
    std::string path;
    bool fine;
    std::vector<int16_t> row;
  };
  const std::string rgb24 = kPictures + "grid_rgb24.bmp";  // red, white, blue, black, green, (200, 100, 50)
  // Green is 59 × 255 = 15045; (200, 100, 50) gives 6000 + 5900 + 550 = 12450, which is 124 in the
  // normal scale.
  const Case cases[] = {
      {rgb24, false, {76, 255, 28, 0, 150, 124}},
      {rgb24, true, {7650, 25500, 2805, 0, 15045, 12450}},
      {dir / "w565.bmp", false, {250, 0}},  // 248, 252, 248
      {dir / "w565.bmp", true, {25036, 0}},
      {dir / "w555.bmp", false, {248, 0}},
      {dir / "pal8.bmp", false, {28, 76, 128, 28}},
      {dir / "pal8.bmp", true, {28, 76, 128, 28}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (c.fine ? " fine" : ""));
    const TPictureGrid grid = Load(ui::LoadBmpGreyGrid, c.path, c.fine);
    ASSERT_EQ(grid.height, 1);
    EXPECT_EQ(std::vector<int16_t>(grid.Row(0), grid.Row(0) + grid.width), c.row);
  }
  // ImageMagick reads the hand-written palette picture as we mean it.
  if (HaveImageMagick()) {
    EXPECT_EQ(RunCommand("convert '" + dir / "pal8.bmp" + "' -format '%[pixel:p{0,0}] %[pixel:p{1,0}]' info:"),
              "srgb(0,0,255) srgb(255,0,0)");
  }
}

TEST_F(PictureGrids, RowsRunTopDown) {
  // A bottom-up file: the stored first row (index 1) is the picture's last.
  std::vector<uint32_t> table(256, 0);
  table[1] = 0x00FFFFFF;
  TempDir dir;
  // Each 1-pixel row of 8 bits is padded to 4 bytes, so 8 bytes hold the two rows, and the row
  // with index 1 (white) is stored first.
  WriteBytes(dir / "two.bmp", HandWrittenBmp(1, 2, 8, 0, table, {1, 0, 0, 0, 0, 0, 0, 0}));
  const TPictureGrid grid = Load(ui::LoadBmpGreyGrid, dir / "two.bmp", false);
  ASSERT_EQ(grid.height, 2);
  // At takes x then y, and row 0 is the top of the picture, so the white row appears at y = 1.
  EXPECT_EQ(grid.At(0, 0), 0);
  EXPECT_EQ(grid.At(0, 1), 255);
}

TEST_F(PictureGrids, ThirtyTwoBitPicturesGiveNoGridAndError200) {
  for (const char* file : {"bmp32.bmp", "bmp32_v5.bmp"}) {
    core::IoErrorCode = 0;
    const TPictureGrid grid = Load(ui::LoadBmpGreyGrid, kPictures + file, true);
    EXPECT_TRUE(grid.Empty()) << file;
    // Unlike an unreadable file, a 32-bit BMP is reported through IoErrorCode as 200.
    EXPECT_EQ(core::IoErrorCode, 200) << file;
  }
}

TEST_F(PictureGrids, UnreadableFilesGiveNoGridAndNoError) {
  TempDir dir;
  std::ifstream in(kPictures + "jpeg_baseline.jpg", std::ios::binary);
  std::vector<uint8_t> jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The JPEG is cut to 600 bytes, so its head can be read but the image data is incomplete.
  jpeg.resize(600);
  WriteBytes(dir / "cut.jpg", jpeg);
  WriteBytes(dir / "empty.bmp", {});
  struct Case {
    Loader load;
    std::string path;
  };
  const Case cases[] = {
      {ui::LoadBmpGreyGrid, dir / "missing.bmp"},
      {ui::LoadBmpGreyGrid, ""},
      {ui::LoadBmpGreyGrid, dir / "empty.bmp"},
      {ui::LoadBmpGreyGrid, dir.path.string()},               // a folder
      {ui::LoadBmpGreyGrid, kPictures + "gif_colour.gif"},   // another format than the loader's
      {ui::LoadGifGreyGrid, kPictures + "bmp8.bmp"},
      {ui::LoadJpegGreyGrid, dir / "cut.jpg"},
  };
  for (const Case& c : cases) {
    const TPictureGrid grid = Load(c.load, c.path, false);
    EXPECT_TRUE(grid.Empty()) << c.path;
  }
  // None of these failures may set an error code; they only give an empty grid.
  EXPECT_EQ(core::IoErrorCode, 0);
}

TEST_F(PictureGrids, OtherFormatsAndBrokenImagesGiveNoGrid) {
  platform::Image odd;
  ASSERT_EQ(platform::CreateImage(odd, 4, 4, 8), platform::ImageError::None);
  // The image is made as 8 bits and then relabelled as 2 bits, a depth the conversion must refuse;
  // the width comes back 0.
  odd.bitsPerPixel = 2;
  int32_t w = 9, h = 9;
  TPictureGrid grid;
  ui::BitmapToGreyGrid(odd, false, w, h, grid);
  EXPECT_TRUE(grid.Empty());
  EXPECT_EQ(w, 0);
  // Too few pixel bytes for its size: refused, not read past.
  platform::Image shortImage;
  ASSERT_EQ(platform::CreateImage(shortImage, 4, 4, 24), platform::ImageError::None);
  // A 4 × 4 picture at 24 bits needs at least 48 pixel bytes; 10 are left.
  shortImage.bits.resize(10);
  ui::BitmapToGreyGrid(shortImage, false, w, h, grid);
  EXPECT_TRUE(grid.Empty());
  EXPECT_EQ(core::IoErrorCode, 0);
}

TEST_F(PictureGrids, FreeReleasesTheGrid) {
  TPictureGrid grid = Load(ui::LoadBmpGreyGrid, kPictures + "bmp8.bmp", false);
  ASSERT_FALSE(grid.Empty());
  // Afterwards the grid must hold no cells and report a height of 0.
  ui::FreePictureGrid(0, grid.height, grid);
  EXPECT_TRUE(grid.Empty());
  EXPECT_EQ(grid.height, 0);
  ui::FreePictureGrid(0, 0, grid);  // an empty grid: nothing happens
  EXPECT_TRUE(grid.Empty());
}

TEST(DrawingColours, AtMost256ColoursKeepTheirExactValues) {
  for (int n : {1, 256, 257}) {
    platform::Surface s(n, 2);
    // Two identical rows of n distinct colours; with 257 colours no 256-entry palette can hold
    // them all, so the result must report false.
    for (int i = 0; i < n; ++i) s.px[size_t(i)] = s.px[size_t(n + i)] = uint32_t(i) * 0x0307 + 0x10000;
    platform::Image indexed;
    const bool exact = ui::DrawingToIndexedImage(s, indexed);
    EXPECT_EQ(exact, n <= 256) << n;
    if (!exact) continue;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < n; ++x) ASSERT_EQ(indexed.PixelRgb(x, y), s.At(x, y)) << n;
  }
}

// Drawing into a picture file, on a headless screen whose pixels must stay
// untouched while the bitmap is the drawing target.
class BitmapDrawing : public ::testing::Test {
 protected:
  // The screen is filled with this colour after setup, so any other pixel value means drawing
  // reached the screen.
  static constexpr uint32_t kSentinel = 0x123456;
  void SetUp() override {
    platform::SetHost(platform::CreateHeadlessBackend(200, 150, "wait 100000\n"));
    // The state is reset before the screen DC is acquired and the client size read into ScreenMaxX
    // and ScreenMaxY, so each test starts from the same drawing state.
    core::ResetMainWindowState();
    core::ResetBaseDrawingState();
    core::AcquireScreenDC();
    core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
    core::IoErrorCode = 0;
    platform::Host().Screen().px.assign(platform::Host().Screen().px.size(), kSentinel);
  }
  void TearDown() override { core::ResetMainWindowState(); }

  bool ScreenUntouched() const {
    for (uint32_t p : platform::Host().Screen().px)
      if (p != kSentinel) return false;
    return true;
  }
};

// A few colours: a filled panel, lines in palette colours and text.
void DrawFewColours() {
  // Everything drawn stays inside the 120 × 80 bitmap the tests create; the pen colours and fill
  // colour are palette numbers, and the bar adds one direct RGB colour.
  core::SetFillStyle(1, 15);
  core::DrawFilledRect(0, 0, 119, 79);
  core::SetPenColor(12);
  core::DrawLine(5, 5, 110, 70);
  core::SetPenColor(1);
  core::DrawRectOutline(10, 10, 60, 40);
  core::FillBar(70, 20, 100, 60, 0x3080C0);
}

// A colour ramp of far more than 256 colours.
void DrawManyColours() {
  // Red grows by 2 per column and green by 3 per row, so all 120 × 80 = 9600 pixels differ, far
  // beyond 256.
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) core::DrawPixelRGB(int16_t(x), int16_t(y), uint32_t(x * 2) << 16 | uint32_t(y * 3) << 8 | 0x40);
}

// Each channel to the nearest of 0, 51, ..., 255: the 6 x 6 x 6 colour cube.
platform::Surface CubeColours(const platform::Surface& s) {
  platform::Surface out = s;
  for (uint32_t& p : out.px) {
    uint32_t q = 0;
    // Adding 25 before dividing rounds to the nearest step: a channel of 100 gives 125 / 51 = 2,
    // so 102.
    for (int shift = 0; shift < 24; shift += 8) q |= ((p >> shift & 255) + 25) / 51 * 51 << shift;
    p = q;
  }
  return out;
}

TEST_F(BitmapDrawing, SavedPicturesMatchTheDrawing) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick not installed";
  TempDir dir;
  struct Case {
    const char* name;
    void (*draw)();
    const char* format;  // identify's name
    bool lossy;
  };
  const Case cases[] = {
      {"few.BMP", DrawFewColours, "BMP", false},   {"few.jpg", DrawFewColours, "JPEG", true},
      {"few.GIF", DrawFewColours, "GIF", false},   {"many.bmp", DrawManyColours, "BMP", false},
      {"many.Jpg", DrawManyColours, "JPEG", true}, {"many.gif", DrawManyColours, "GIF", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Before BeginBitmapDrawing, DrawDC is the screen; the call hands it back in saved and points
    // DrawDC at the bitmap's canvas.
    platform::Canvas* const screen = core::DrawDC;
    ui::TDrawingBitmapPtr bitmap;
    platform::Canvas* saved = nullptr;
    ui::BeginBitmapDrawing(bitmap, 120, 80, saved);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(saved, screen);
    EXPECT_EQ(core::DrawDC, bitmap->canvas.get());
    c.draw();
    // The pixels are copied now because FinishBitmapDrawing releases the bitmap, which the check
    // after it confirms.
    platform::Surface drawn = bitmap->surface;
    const std::string path = dir / c.name;
    ui::FinishBitmapDrawing(path, 90, bitmap, saved);
    EXPECT_FALSE(bitmap);
    EXPECT_EQ(core::DrawDC, screen);
    EXPECT_EQ(core::IoErrorCode, 0);
    EXPECT_TRUE(ScreenUntouched());

    const std::string id = RunCommand("identify -format '%m %w %h' '" + path + "' 2>&1");
    // Only the first word of identify's answer is compared, up to the length of the expected
    // format name.
    EXPECT_EQ(id.substr(0, id.find(' ')).substr(0, std::strlen(c.format)), c.format) << id;
    EXPECT_EQ(id.substr(id.find(' ') + 1), "120 80") << id;

    platform::Image exact;
    // DrawingToIndexedImage tells whether the drawing fits in 256 exact colours, which decides the
    // expected GIF content below.
    const bool fewColours = ui::DrawingToIndexedImage(drawn, exact);
    EXPECT_EQ(fewColours, c.draw == DrawFewColours);
    // A many-colour GIF is expected to hold the drawing rounded to the 6 × 6 × 6 cube; BMPs and
    // few-colour GIFs must match the drawing pixel for pixel.
    const platform::Surface want = (!c.lossy && !fewColours && c.format[0] == 'G') ? CubeColours(drawn) : drawn;
    const std::string ref = dir / (std::string(c.name) + ".ref.png");
    ASSERT_EQ(platform::SaveSurfacePng(want, ref), platform::ImageError::None);
    // AE counts differing pixels and must be 0; for JPEG, PSNR must be above 35 or inf when the
    // images are identical.
    const std::string metric = c.lossy ? "PSNR" : "AE";
    const std::string out = RunCommand("compare -metric " + metric + " '" + path + "' '" + ref + "' null: 2>&1");
    if (c.lossy)
      EXPECT_TRUE(out == "inf" || std::atof(out.c_str()) > 35.0) << out;
    else
      EXPECT_EQ(out, "0") << out;
  }
}

TEST_F(BitmapDrawing, OtherExtensionsWriteNothingAndFreeTheBitmap) {
  TempDir dir;
  // None of these names ends in .bmp, .jpg or .gif, and in dot.bmp/a the .bmp belongs to a folder
  // name, so nothing is written, yet the bitmap is still freed and DrawDC restored.
  for (const char* name : {"a.png", "a.jpeg", "a", "a.bmp.txt", "dot.bmp/a"}) {
    ui::TDrawingBitmapPtr bitmap;
    platform::Canvas* saved = nullptr;
    ui::BeginBitmapDrawing(bitmap, 30, 20, saved);
    ASSERT_TRUE(bitmap);
    DrawFewColours();
    ui::FinishBitmapDrawing(dir / name, 90, bitmap, saved);
    EXPECT_FALSE(bitmap) << name;
    EXPECT_EQ(core::DrawDC, saved) << name;
  }
  EXPECT_TRUE(dir.IsEmpty());
  EXPECT_EQ(core::IoErrorCode, 0);
  EXPECT_TRUE(ScreenUntouched());
}

TEST_F(BitmapDrawing, FailuresSetError102) {
  TempDir dir;
  platform::Canvas* const screen = core::DrawDC;
  struct Case {
    int32_t width, height;
    std::string name;
    uint8_t quality;
  };
  // Zero or negative sizes, a width of 40000 and a folder that does not exist all end with error
  // 102 and DrawDC back on the screen.
  const Case cases[] = {
      {0, 10, dir / "zero.bmp", 90},        // no bitmap: drawing goes nowhere
      {10, -1, dir / "neg.gif", 90},
      {40000, 10, dir / "wide.jpg", 90},
      {10, 10, dir / "no/such/folder.bmp", 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core::IoErrorCode = 0;
    ui::TDrawingBitmapPtr bitmap;
    platform::Canvas* saved = nullptr;
    ui::BeginBitmapDrawing(bitmap, c.width, c.height, saved);
    EXPECT_EQ(saved, screen);
    // When no bitmap was created, DrawDC is left null, so the drawing below goes to no target at
    // all.
    if (!bitmap) {
      EXPECT_EQ(core::DrawDC, nullptr);
    }
    DrawFewColours();
    ui::FinishBitmapDrawing(c.name, c.quality, bitmap, saved);
    EXPECT_EQ(core::IoErrorCode, 102);
    EXPECT_EQ(core::DrawDC, screen);
  }
  EXPECT_TRUE(dir.IsEmpty());
  EXPECT_TRUE(ScreenUntouched());
}

TEST_F(BitmapDrawing, JpegQualityZeroStillWrites) {
  TempDir dir;
  ui::TDrawingBitmapPtr bitmap;
  platform::Canvas* saved = nullptr;
  ui::BeginBitmapDrawing(bitmap, 16, 16, saved);
  // Nothing is drawn and the quality is 0, yet a JPEG must still be written and read back as 16
  // pixels wide.
  ui::FinishBitmapDrawing(dir / "q0.JPG", 0, bitmap, saved);
  EXPECT_EQ(core::IoErrorCode, 0);
  platform::ImageInfo info;
  EXPECT_EQ(platform::ReadImageInfoFile(dir / "q0.JPG", info), platform::ImageError::None);
  EXPECT_EQ(info.width, 16);
}

}  // namespace
