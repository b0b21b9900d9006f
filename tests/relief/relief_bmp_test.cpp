/*
 * Checks the BMP writers by parsing header fields from the raw bytes and reading pixels back
 * through ImageMagick. ReliefToGreyBmp maps each raw height linearly from the head's range onto a
 * 256-entry palette, and SaveScreenRectAsBmp captures a screen rectangle.
 */
#include "relief/relief_bmp.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/base_drawing.hpp"
#include "relief/picture_fixture.hpp"

namespace {

using relief_test::ImageMagick;
using relief_test::Int16Relief;
using relief_test::RgbAt;

class ReliefBmp : public relief_test::PictureFixture {};

// Reads a little-endian 32-bit field at byte offset at.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}

// The colour of palette entry i of the written file.
uint32_t TableColour(const std::vector<uint8_t>& bmp, size_t i) {
  // The palette starts after the 14-byte file header and 40-byte info header, with 4 bytes per
  // entry stored as blue, green, red.
  const uint8_t* e = &bmp[54 + 4 * i];
  return uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
}

TEST_F(ReliefBmp, ReliefRowsArePaddedAndReadBackByImageMagick) {
  Begin("wait 100000\n");
  // 5 wide, raw -10..20; two cells lie outside the head's range.
  const auto raw = [](int r, int k) { return int16_t(r == 2 && k == 4 ? 40 : r == 0 && k == 0 ? -30 : 3 * r + 5 * k - 10); };
  Write("RELAR0.TMR", Int16Relief({3, 5, -10, 20, 0.1f, 0.2f, 0.01f}, raw));
  ASSERT_TRUE(relief::ReliefToGreyBmp("RELAR0.TMR", Path("out.bmp")));
  const std::vector<uint8_t> bmp = Read("out.bmp");
  // 1078 is 54 header bytes plus 256 palette entries of 4 bytes; 5 one-byte pixels pad to 8.
  ASSERT_EQ(bmp.size(), 1078u + 3 * 8);  // rows of 8 bytes
  EXPECT_EQ(U32(bmp, 2), bmp.size());
  EXPECT_EQ(U32(bmp, 10), 1078u);
  EXPECT_EQ(U32(bmp, 34), 3u * 8);
  // A 0.1 mm step is 10000 pixels per metre; stepY of 0.2 mm gives 5000.
  EXPECT_EQ(U32(bmp, 38), 10000u);  // pixels per metre of 0.1 mm
  EXPECT_EQ(U32(bmp, 42), 5000u);
  EXPECT_NE(relief_test::Run("identify -verbose '" + Path("out.bmp") + "'").find("Geometry: 5x3+0+0"), std::string::npos);
  const std::string rgb = ImageMagick(Path("out.bmp"), "rgb");
  ASSERT_EQ(rgb.size(), 15u * 3);
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 5; ++k) {
      // Example: raw(1,2) = 3, so (3+10)*255/30 = 110. The clamp covers the -30 and 40 cells.
      const int level = std::clamp((raw(r, k) + 10) * 255 / 30, 0, 255);
      EXPECT_EQ(RgbAt(rgb, size_t(r * 5 + k)), TableColour(bmp, size_t(level))) << r << "," << k;
    }
  // A flat relief gives level 0 everywhere.
  Write("flat.TMR", Int16Relief({2, 2, 7, 7, 1, 1, 0.01f}, [](int, int) { return int16_t(7); }));
  ASSERT_TRUE(relief::ReliefToGreyBmp("flat.TMR", Path("flat.bmp")));
  const std::vector<uint8_t> flat = Read("flat.bmp");
  // Two pixels pad to a 4-byte row.
  ASSERT_EQ(flat.size(), 1078u + 2 * 4);
  for (size_t i = 1078; i < flat.size(); ++i) EXPECT_EQ(flat[i], 0) << i;
}

TEST_F(ReliefBmp, ScreenRectangleAt300Dpi) {
  Begin("wait 100000\n");
  core::SetFillStyle(1, 4);
  core::DrawFilledRect(10, 10, 29, 19);
  ASSERT_TRUE(relief::SaveScreenRectAsBmp(Path("view.bmp"), 5, 5, 34, 24));
  const std::vector<uint8_t> bmp = Read("view.bmp");
  // The inclusive corners 5..34 and 5..24 give 30 by 20 pixels.
  EXPECT_EQ(U32(bmp, 18), 30u);
  EXPECT_EQ(U32(bmp, 22), 20u);
  // 300 dots per inch is 11811 pixels per metre.
  EXPECT_EQ(U32(bmp, 38), 11811u);
  core::TPaletteEntry four{};
  core::ReadScreenPaletteEntries(4, 1, &four);
  const uint32_t colour = uint32_t(four.red) << 16 | uint32_t(four.green) << 8 | four.blue;
  const std::string rgb = ImageMagick(Path("view.bmp"), "rgb");
  ASSERT_EQ(rgb.size(), 30u * 20 * 3);
  int inside = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      // The filled rectangle 10..29 by 10..19, shifted by the capture origin 5, covers 20 by 10 =
      // 200 pixels.
      const bool in = x >= 5 && x <= 24 && y >= 5 && y <= 14;
      if (in) {
        ASSERT_EQ(RgbAt(rgb, size_t(y * 30 + x)), colour) << x << "," << y;
      }
      inside += in;
    }
  EXPECT_EQ(inside, 200);
}

}  // namespace
