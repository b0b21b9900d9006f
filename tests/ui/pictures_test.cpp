/*
 * Tests the picture drawing in ui on a headless 480 x 300 screen. Each test fills the screen with
 * kBack, draws through one ui entry point and reads the result back, either pixel by pixel with Px
 * or as the bounding box of changed pixels with Drawn. Most pictures are built in memory as 8-bit
 * palette images and encoded to BMP or GIF; fixture files cover the formats the encoder does not
 * write. SetUp resets the core drawing, window, display and work-area state and makes the private
 * work folder current, so relative file names in the tests land there.
 */
#include "ui/pictures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/display_options.hpp"
#include "core/main_window.hpp"
#include "core/system_helpers.hpp"
#include "core/work_area.hpp"
#include "platform/backend.hpp"
#include "platform/files.hpp"
#include "platform/images.hpp"
#include "work_folder.hpp"

namespace {

namespace fs = std::filesystem;

// Drawn() and every "nothing drawn" check count any pixel that differs from this value as written,
// so a drawn pixel of exactly this colour would go unseen.
constexpr uint32_t kBack = 0x123456;  // the screen before each drawing
// An absolute path, so fixtures are still found after SetUp changes the current folder.
const std::string kFixtures = std::string(HOLVANE_TEST_FIXTURES) + "/pictures/";

// An 8-bit picture: palette entries as given (the rest black), pixels by a function.
platform::Image IndexedImage(int w, int h, const std::vector<uint32_t>& palette,
                             const std::function<uint8_t(int, int)>& index) {
  platform::Image img;
  // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns a
  // value; a failure is recorded and the image is still returned.
  EXPECT_EQ(platform::CreateImage(img, w, h, 8), platform::ImageError::None);
  // The palette vector must not be longer than img.palette, or the copy runs past its end.
  std::copy(palette.begin(), palette.end(), img.palette.begin());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.Row(y)[x] = index(x, y);
  return img;
}

std::vector<uint8_t> BmpBytes(const platform::Image& img) {
  std::vector<uint8_t> out;
  // EXPECT for the same reason as in IndexedImage: the caller still gets the bytes, possibly
  // empty.
  EXPECT_EQ(platform::EncodeBmp(img, out), platform::ImageError::None);
  return out;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // This ASSERT only returns from WriteBytes; the calling test goes on and fails later on the
  // missing file.
  ASSERT_EQ(platform::WriteFileReplacing(path, bytes.data(), bytes.size()), 0);
}

class Pictures : public test_support::WorkFolderTest {
 protected:
  Pictures() : WorkFolderTest("pics") {}

  void SetUp() override {
    // A script of one long wait, so nothing scripted happens while a test draws.
    platform::SetHost(platform::CreateHeadlessBackend(480, 300, "wait 100000\n"));
    core::ResetMainWindowState();
    core::ResetBaseDrawingState();
    core::ResetDisplayOptionsState();
    core::ResetWorkAreaState();
    core::AcquireScreenDC();
    // The screen limits come from the new 480 x 300 surface, so drawing calls clip to it.
    core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
    // Starts every test on a pure kBack screen, which Drawn() relies on.
    Clear();
    // Remembered so TearDown can restore it, since the tests change the current folder.
    oldFolder_ = platform::CurrentFolder();
    folder_ = folder;
    platform::SetCurrentFolder(folder_.string());
  }
  void TearDown() override {
    // Saved into the work folder while it is still current, before the old folder is restored.
    if (HasFailure())
      platform::SaveSurfacePng(platform::Host().Screen(), folder + "pictures_failed.png");
    platform::SetCurrentFolder(oldFolder_);
    core::ResetDisplayOptionsState();
    core::ResetWorkAreaState();
    core::ResetMainWindowState();
  }

  static void Clear() {
    auto& px = platform::Host().Screen().px;
    std::fill(px.begin(), px.end(), kBack);
  }
  static uint32_t Px(int x, int y) { return platform::Host().Screen().At(x, y); }
  static std::vector<uint32_t> Screen() { return platform::Host().Screen().px; }
  // The bounding box of every pixel that is no longer the background.
  static platform::Rect Drawn() {
    const platform::Surface& s = platform::Host().Screen();
    // Starts inverted: on an untouched 480 x 300 screen the result is {480, 300, -1, -1}, and the
    // tests read right == -1 as nothing drawn.
    platform::Rect r{s.width, s.height, -1, -1};
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        if (s.At(x, y) != kBack)
          r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x), std::max(r.bottom, y)};
    return r;
  }
  std::vector<std::string> FolderFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_)) names.push_back(e.path().filename().string());
    // Sorted so the comparison does not depend on the directory's listing order.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
  std::string oldFolder_;
};

// 6 x 4: index 0 (white) at the top left and on a diagonal, 1 red, 2 green.
platform::Image KeyedPicture() {
  // For example (1,0) and (0,1) have odd sums and get index 2 (green), while (2,0) gets 1 (red);
  // only (0,0) to (3,3) get index 0.
  return IndexedImage(6, 4, {0xFFFFFF, 0xFF0000, 0x00FF00},
                      [](int x, int y) { return uint8_t(x == y ? 0 : (x + y) % 2 + 1); });
}

TEST_F(Pictures, IndexedBmpLeavesOutTheTopLeftIndexOnlyWithKey256) {
  const platform::Image img = KeyedPicture();
  const std::vector<uint8_t> bmp = BmpBytes(img);
  // 256 leaves out pixels whose index equals the top left pixel's; -1 draws every pixel.
  for (int16_t key : {int16_t(256), int16_t(-1)}) {
    Clear();
    // Arguments are x 10, brightness 1.0, y 20, a column limit of 6 and a row limit of 100, so the
    // whole 6 x 4 picture fits.
    ui::DrawIndexedBmp(bmp, key, 10, 1.0f, 20, 6, 100);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        // Only with key 256 do the index-0 pixels keep the background.
        const bool left = key == 256 && img.Row(y)[x] == 0;
        EXPECT_EQ(Px(10 + x, 20 + y), left ? kBack : img.PixelRgb(x, y)) << key << " " << x << "," << y;
      }
    // Column 5 and row 3 both hold non-zero indices, so the box reaches 15 and 23 even with key
    // 256.
    EXPECT_EQ(Drawn().right, 10 + 5);
    EXPECT_EQ(Drawn().bottom, 20 + 3);
  }
}

TEST_F(Pictures, IndexedBmpLimitsColumnsAndDrawsOneRowMoreThanTheHeightLimit) {
  Clear();
  // Column limit 3 gives columns 0 to 2 (right 2); row limit 1 gives rows 0 and 1 (bottom 1).
  ui::DrawIndexedBmp(BmpBytes(KeyedPicture()), -1, 0, 1.0f, 0, 3, 1);
  EXPECT_EQ(Drawn().right, 2);
  EXPECT_EQ(Drawn().bottom, 1);
}

TEST_F(Pictures, IndexedBmpFileMatchesTheBmpReaderOnAnImageMagickPicture) {
  const std::string file = kFixtures + "bmp8.bmp";
  std::string bytes;
  ASSERT_EQ(platform::ReadWholeFile(file, bytes), 0);
  platform::Image ref;
  // The platform BMP reader is the reference for what the drawing must show.
  ASSERT_EQ(platform::ReadBmp({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, ref),
            platform::ImageError::None);
  // Limits of 320 x 300 leave the fixture unclipped, so every sampled pixel can be compared.
  ui::DrawIndexedBmpFile(file, -1, 0, 1.0f, 0, 320, 300);
  // Samples every 7th row and 5th column instead of every pixel.
  for (int y = 0; y < ref.height; y += 7)
    for (int x = 0; x < ref.width; x += 5) ASSERT_EQ(Px(x, y), ref.PixelRgb(x, y)) << x << "," << y;
}

TEST_F(Pictures, BrightnessLightensEachChannelRoundingHalvesToEven) {
  struct Case {
    float f;
    uint8_t c, expected;
  };
  // Each case pins an exact output channel for a brightness factor and an input grey; factor 1.0
  // leaves 7 as 7.
  const Case cases[] = {{2.0f, 0, 127}, {2.0f, 255, 254}, {2.0f, 1, 128}, {2.0f, 3, 128}, {1.4f, 0, 72},
                        {1.4f, 255, 254}, {2.8f, 0, 164}, {3.0f, 0, 170}, {3.0f, 255, 255}, {1.0f, 7, 7}};
  for (const Case& c : cases) {
    Clear();
    // Multiplying by 0x010101 puts c in all three channels.
    const uint32_t grey = c.c * 0x010101u;
    // Column 0 is index 0 (red) and column 1 the grey under test.
    const auto img = IndexedImage(2, 1, {0xFF0000, grey}, [](int x, int) { return uint8_t(x); });
    // Key 256 leaves out column 0; a row limit of 0 still draws one row (limit plus one), so only
    // (6, 5) changes.
    ui::DrawIndexedBmp(BmpBytes(img), 256, 5, c.f, 5, 2, 0);
    EXPECT_EQ(Px(6, 5), c.expected * 0x010101u) << c.f << " " << int(c.c);
    EXPECT_EQ(Px(5, 5), kBack);
  }
}

TEST_F(Pictures, DamagedOrUnsupportedBmpDrawsNothing) {
  const std::vector<uint8_t> good = BmpBytes(KeyedPicture());
  // Writes the low bytes of v into the copy, least significant first, at the standard BMP header
  // offsets (0 signature, 10 data offset, 18 width, 22 height, 26 planes).
  auto with = [&](size_t at, uint32_t v, int bytes) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < bytes; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
    return b;
  };
  std::string bmp24, rle;
  ASSERT_EQ(platform::ReadWholeFile(kFixtures + "bmp24.bmp", bmp24), 0);
  ASSERT_EQ(platform::ReadWholeFile(kFixtures + "bmp8_rle.bmp", rle), 0);
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"24 bits", {bmp24.begin(), bmp24.end()}},
      {"RLE8", {rle.begin(), rle.end()}},
      {"not BM", with(0, 'X', 1)},
      {"2 planes", with(26, 2, 2)},
      {"width 8192", with(18, 8192, 4)},
      {"width 0", with(18, 0, 4)},
      {"height 0", with(22, 0, 4)},
      {"height -4", with(22, uint32_t(-4), 4)},
      {"height beyond the file", with(22, 5, 4)},
      {"data offset beyond the file", with(10, 0xFFFFFFF0u, 4)},
      {"cut short", {good.begin(), good.end() - 1}},
      {"head only", {good.begin(), good.begin() + 1077}},
  };
  // The screen is not cleared between cases, so a case that draws also fails every later one.
  for (const auto& [name, bytes] : cases) {
    // Each damaged input is tried with both keys and two brightness factors.
    ui::DrawIndexedBmp(bytes, 256, 0, 1.0f, 0, 100, 100);
    ui::DrawIndexedBmp(bytes, -1, 0, 2.0f, 0, 100, 100);
    EXPECT_EQ(Drawn().right, -1) << name;
  }
  ui::DrawIndexedBmpFile("missing.bmp", -1, 0, 1.0f, 0, 100, 100);
  // A 24-bit file is refused through the file entry point as well.
  ui::DrawIndexedBmpFile(kFixtures + "bmp24.bmp", -1, 0, 1.0f, 0, 100, 100);
  EXPECT_EQ(Drawn().right, -1);
}

// A member 185 x 10 whose only transparent pixel is the top left one.
void WriteArchiveWithWidePicture() {
  // Only (0,0) has x + y == 0, so the top left pixel is the only index-0 pixel.
  const auto img = IndexedImage(185, 10, {0xFFFFFF, 0xFF0000}, [](int x, int y) { return uint8_t(x + y > 0); });
  // The member is stored as "WIDE.BMP" and looked up below as "wide.bmp", so the lookup must
  // ignore case.
  WriteBytes(ui::kPictureArchiveName, ui::EncodePictureArchive({{"WIDE.BMP", BmpBytes(img)}}));
}

TEST_F(Pictures, ArchivePictureSitsInTheLowerRightCornerWhenItFits) {
  WriteArchiveWithWidePicture();
  struct Case {
    int16_t x2, margin;
    bool drawn;
    int left, top;  // of the picture's first whole row (row 1)
  };
  // Panel (0, 0)-(x2, 100); the picture is 185 x 10.
  const Case cases[] = {
      {200, 0, false, 0, 0},        // 200 - 30 is not more than 185
      {200, -1, true, 10, 86},      // x2 - 190, y2 - 10 - 5 (+1 for row 1)
      {300, 0, true, 100, 76},      // x2 - 185 - 15, y2 - 10 - 15
      {400, 50, true, 150, 76},     // x2 - 185 - 65
      {196, -1, true, 6, 86},
      {195, -1, false, 0, 0},       // 195 - 10 is not more than 185
  };
  for (const Case& c : cases) {
    Clear();
    // Arguments are the panel corners, the member name, key 256, brightness 1.0, the picture size
    // 185 x 10 and the margin.
    ui::DrawArchivePicture(0, 0, c.x2, 100, "wide.bmp", 256, 1.0f, 185, 10, c.margin);
    const platform::Rect r = Drawn();
    if (!c.drawn) {
      EXPECT_EQ(+r.right, -1) << c.x2 << " " << c.margin;
      continue;
    }
    // Row 1 starts with a red pixel, so the box's left edge is the picture's left column.
    EXPECT_EQ(+r.left, +c.left) << c.x2 << " " << c.margin;
    // Row 0 is still drawn apart from its top left pixel, so the box begins one row above row 1.
    EXPECT_EQ(+r.top, c.top - 1);
    EXPECT_EQ(+r.right, c.left + 184);
    EXPECT_EQ(Px(c.left, c.top - 1), kBack);  // the transparent top left pixel
    EXPECT_EQ(Px(c.left, c.top), 0xFF0000u);
  }
}

TEST_F(Pictures, GifMemberIsDecodedInMemoryWithoutTemporaryFiles) {
  const auto img = IndexedImage(4, 3, {0x0000FF, 0x00FF00, 0xFFFF00}, [](int x, int y) { return uint8_t((x + y) % 3); });
  std::vector<uint8_t> gif;
  ASSERT_EQ(platform::EncodeGif(img, gif), platform::ImageError::None);
  // The second member holds three bytes that no decoder accepts.
  WriteBytes(ui::kPictureArchiveName, ui::EncodePictureArchive({{"logo.gif", gif}, {"other.bmp", {1, 2, 3}}}));
  // Even with key -1, the GIF member is expected to keep index-0 pixels as background, unlike the
  // BMP drawing above.
  ui::ShowArchivePicture(ui::kPictureArchiveName, "LOGO.GIF", 30, 40, 10, 10, -1, 1.0f);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(Px(30 + x, 40 + y), img.Row(y)[x] == 0 ? kBack : img.PixelRgb(x, y)) << x << "," << y;
  // Damaged and missing members draw nothing.
  const std::vector<uint32_t> before = Screen();
  // None of these three calls may change any pixel.
  ui::ShowArchivePicture(ui::kPictureArchiveName, "OTHER.BMP", 0, 0, 10, 10, 256, 1.0f);
  ui::ShowArchivePicture(ui::kPictureArchiveName, "NONE.GIF", 0, 0, 10, 10, 256, 1.0f);
  ui::ShowArchivePicture("NOARCHIVE.DAT", "LOGO.GIF", 0, 0, 10, 10, 256, 1.0f);
  EXPECT_EQ(Screen(), before);
  // Only the archive is left in the current folder, so decoding wrote no temporary files there.
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{ui::kPictureArchiveName});
}

TEST_F(Pictures, ConvertGifToBmpKeepsThePixels) {
  // The output name is relative, so it is written into the work folder.
  ASSERT_TRUE(ui::ConvertGifToBmp(kFixtures + "gif_colour.gif", "out.BMP"));
  platform::Image gif, bmp;
  ASSERT_EQ(platform::ReadImageFile(kFixtures + "gif_colour.gif", gif), platform::ImageError::None);
  ASSERT_EQ(platform::ReadImageFile("out.BMP", bmp), platform::ImageError::None);
  // The result is checked as an 8-bit palette BMP of the GIF's width, sampled every third pixel.
  ASSERT_EQ(bmp.bitsPerPixel, 8);
  ASSERT_EQ(bmp.width, gif.width);
  for (int y = 0; y < gif.height; y += 3)
    for (int x = 0; x < gif.width; x += 3) ASSERT_EQ(bmp.PixelRgb(x, y), gif.PixelRgb(x, y));
  // A BMP given as GIF input fails, and no output file is created.
  EXPECT_FALSE(ui::ConvertGifToBmp(kFixtures + "bmp8.bmp", "out2.BMP"));
  EXPECT_FALSE(fs::exists(folder_ / "out2.BMP"));
}

TEST_F(Pictures, ThumbnailOf100x50In60x60WithMargin5) {
  // Index (x + y) mod 256 with a distinct colour per index.
  std::vector<uint32_t> palette(256);
  // Red rises with the index and green falls, so all 256 entries differ; blue 7 keeps them away
  // from kBack.
  for (uint32_t i = 0; i < 256; ++i) palette[i] = 0x010000u * i + 0x000100u * (255 - i) + 7;
  // The uint8_t cast wraps x + y at 256.
  const auto img = IndexedImage(100, 50, palette, [](int x, int y) { return uint8_t(x + y); });
  WriteBytes("thumb.bmp", BmpBytes(img));
  // Rectangle 100..160 on both axes with a margin of 5 leaves an inner area starting at 105.
  ui::DrawPictureThumbnail("thumb.bmp", {0, 100, 100, 160, 160}, 5);
  const platform::Rect r = Drawn();
  EXPECT_EQ(+r.left, 105);
  EXPECT_EQ(+r.right, 155);  // 51 columns
  EXPECT_EQ(+r.top, 106);    // row 0 of the inner rectangle stays empty
  EXPECT_EQ(+r.bottom, 129);  // rows 1 to 24
  // Output column j shows source column 2j (at most 99); row 1 source row 2, row 2 source row 3.
  for (int j : {0, 1, 25, 49, 50}) {
    // Column j = 50 would ask for source column 100, beyond the picture, so it is clamped to 99.
    const int sx = std::min(2 * j, 99);
    // For j = 25 the source column is 50, so row 106 shows palette[52] and row 107 palette[53].
    EXPECT_EQ(Px(105 + j, 106), palette[uint8_t(sx + 2)]) << j;
    EXPECT_EQ(Px(105 + j, 107), palette[uint8_t(sx + 3)]) << j;
  }
  // A repaint request ends the drawing after the first source row, which draws nothing.
  Clear();
  // Set before the call, so the drawing sees a repaint request from its start.
  core::RepaintFlag = 2;
  ui::DrawPictureThumbnail("thumb.bmp", {0, 100, 100, 160, 160}, 5);
  EXPECT_EQ(Drawn().right, -1);
}

TEST_F(Pictures, ThumbnailByExtensionAndPixelFormat) {
  // Named with a BMP extension but holding a GIF: drawing goes by the extension, so this draws
  // nothing.
  fs::copy_file(kFixtures + "gif_colour.gif", folder_ / "gif_named.BMP");
  fs::copy_file(kFixtures + "bmp8.bmp", folder_ / "bmp8.png");
  // The upper-case "JPEG" extension is still recognised.
  fs::copy_file(kFixtures + "jpeg_grey.jpg", folder_ / "grey.JPEG");
  struct Case {
    std::string file;
    bool drawn, grey;
  };
  const Case cases[] = {
      {kFixtures + "bmp8.bmp", true, false},       {kFixtures + "gif_colour.gif", true, false},
      {kFixtures + "jpeg_grey.jpg", true, true},   {"grey.JPEG", true, true},
      {kFixtures + "jpeg_baseline.jpg", true, true}, {kFixtures + "bmp24.bmp", true, true},
      {kFixtures + "bmp32.bmp", true, true},       {kFixtures + "bmp1.bmp", true, true},
      {kFixtures + "bmp4.bmp", false, false},      {kFixtures + "bmp16_565.bmp", false, false},
      {"gif_named.BMP", false, false},             {"bmp8.png", false, false},
      {"missing.gif", false, false},
  };
  for (const Case& c : cases) {
    Clear();
    // A margin of 2 in the 10..110 x 10..90 rectangle bounds the drawing to 12..108 across and at
    // most 88 down.
    ui::DrawPictureThumbnail(c.file, {0, 10, 10, 110, 90}, 2);
    const platform::Rect r = Drawn();
    EXPECT_EQ(r.right >= 0, c.drawn) << c.file;
    if (!c.drawn) continue;
    EXPECT_GE(+r.left, 12) << c.file;
    EXPECT_LE(+r.right, 108) << c.file;
    EXPECT_LE(+r.bottom, 88) << c.file;
    if (!c.grey) continue;
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x) {
        const uint32_t p = Px(x, y);
        if (p != kBack) {
          // Grey means all three channels equal the blue one.
          ASSERT_EQ(p, (p & 0xFF) * 0x010101u) << c.file;
        }
      }
  }
}

TEST_F(Pictures, BannerColumnsScrollOneStepPerIntervalOnTheVirtualClock) {
  const auto img = IndexedImage(3, 2, {0xFF0000, 0x00FF00, 0x0000FF}, [](int x, int) { return uint8_t(x); });
  std::vector<uint8_t> gif;
  ASSERT_EQ(platform::EncodeGif(img, gif), platform::ImageError::None);
  WriteBytes("banner.gif", gif);
  core::TBitmap whole;
  ui::TBannerColumns columns;
  // Fills the whole picture and one single-column bitmap per picture column, plus one empty entry
  // at the end.
  ui::LoadGifFileHandles("banner.gif", whole, columns);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->width, 3);
  ASSERT_EQ(columns.size(), 4u);
  EXPECT_FALSE(columns[3]);
  const uint32_t colour[3] = {0xFF0000, 0x00FF00, 0x0000FF};

  int16_t phase = 0;
  // Sleep advances the backend's clock, so TickCountMs moves only when the test says so.
  uint32_t lastTick = core::TickCountMs();
  auto rowAt50 = [] { return std::vector<uint32_t>{Px(50, 60), Px(51, 60), Px(52, 60)}; };
  platform::Host().Sleep(40);
  // A negative interval of 40 ms scrolls left; a step needs more than 40 ms since lastTick.
  ui::ScrollPictureBanner(50, 2, 60, -40, phase, lastTick, columns);
  EXPECT_EQ(Drawn().right, -1);  // 40 ms are not more than 40
  EXPECT_EQ(phase, 0);
  platform::Host().Sleep(1);
  ui::ScrollPictureBanner(50, 2, 60, -40, phase, lastTick, columns);
  EXPECT_EQ(phase, 2);
  // A step stores the current tick, so the next interval counts from it.
  EXPECT_EQ(lastTick, core::TickCountMs());
  // Column 0 wraps round to the right end.
  EXPECT_EQ(rowAt50(), (std::vector<uint32_t>{colour[1], colour[2], colour[0]}));  // one column to the left
  platform::Host().Sleep(41);
  ui::ScrollPictureBanner(50, 2, 60, -40, phase, lastTick, columns);
  EXPECT_EQ(rowAt50(), (std::vector<uint32_t>{colour[2], colour[0], colour[1]}));
  platform::Host().Sleep(41);
  // Moving right undoes one left step, giving the same row as after the first step.
  ui::ScrollPictureBanner(50, 2, 60, 40, phase, lastTick, columns);  // a positive interval moves right
  EXPECT_EQ(phase, 2);
  EXPECT_EQ(rowAt50(), (std::vector<uint32_t>{colour[1], colour[2], colour[0]}));

  // In picture mode 0, neither the scroll nor the end touches phase or columns.
  core::PictureMode = 0;
  platform::Host().Sleep(100);
  ui::ScrollPictureBanner(50, 2, 60, -40, phase, lastTick, columns);
  ui::EndPictureBanner(50, 2, 60, columns);
  EXPECT_EQ(phase, 2);
  EXPECT_EQ(columns.size(), 4u);
  core::PictureMode = 2;
  // In mode 2 the end redraws the picture unshifted and frees the columns.
  ui::EndPictureBanner(50, 2, 60, columns);
  EXPECT_EQ(rowAt50(), (std::vector<uint32_t>{colour[0], colour[1], colour[2]}));
  EXPECT_TRUE(columns.empty());
}

TEST_F(Pictures, BannerLoadersByFormatAndPictureMode) {
  core::TBitmap whole;
  ui::TBannerColumns columns;
  core::PictureMode = 0;
  // In mode 0 the BMP loader gives no picture, while the JPEG loader below does.
  ui::LoadBmpFileHandles(kFixtures + "bmp8.bmp", whole, columns);
  EXPECT_FALSE(whole);
  ui::LoadJpegFileHandles(kFixtures + "jpeg_baseline.jpg", whole, columns);
  ASSERT_TRUE(whole);
  EXPECT_EQ(columns.size(), size_t(whole->width) + 1);
  core::PictureMode = 2;
  ui::LoadBmpFileHandles(kFixtures + "bmp24.bmp", whole, columns);
  ASSERT_TRUE(whole);
  // 321 entries for a 320-pixel-wide picture: one per column plus the empty last one.
  ASSERT_EQ(columns.size(), 321u);
  for (int x : {0, 100, 319}) {
    // Each column bitmap holds, in its column 0, the picture's column x.
    for (int y : {0, 120, 239}) ASSERT_EQ(columns[size_t(x)]->At(0, y), whole->At(x, y));
  }
  ui::TBannerColumns none;
  core::TBitmap nothing;
  // The GIF loader leaves both outputs empty for a file that is not a GIF.
  ui::LoadGifFileHandles(kFixtures + "bmp24.bmp", nothing, none);  // not a GIF
  EXPECT_FALSE(nothing);
  EXPECT_TRUE(none.empty());
}

TEST(UpperCaseText, ChangesOnlyAsciiLetters) {
  std::string s = "abc_Xyz-\x84\x94\xe4.gif";
  // Bytes 0x80 and above are left as they are.
  ui::UpperCaseText(s);
  EXPECT_EQ(s, "ABC_XYZ-\x84\x94\xe4.GIF");
}

}  // namespace
