#include "relief/display_palette.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "core/base_drawing.hpp"
#include "core/param_defaults.hpp"
#include "core/param_store.hpp"

namespace {

using relief::TUserPalette;

TUserPalette StoredPalette(int index) {
  uint8_t block[relief::kUserPaletteCount * sizeof(TUserPalette)];
  core::ReadParamBlock(74, block, int(sizeof block));
  TUserPalette p;
  std::memcpy(&p, block + size_t(index) * sizeof p, sizeof p);
  return p;
}

void StorePalette(int index, const TUserPalette& p) {
  uint8_t block[relief::kUserPaletteCount * sizeof(TUserPalette)];
  core::ReadParamBlock(74, block, int(sizeof block));
  std::memcpy(block + size_t(index) * sizeof p, &p, sizeof p);
  core::WriteParamBlock(74, block, int(sizeof block));
}

uint32_t Entry(int k) {
  const core::TPaletteEntry& e = core::PaletteData.entries[k];
  return uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
}

uint32_t Rgb(const relief::TPaletteTable& t, int i) {
  return uint32_t(t[size_t(i)][0]) << 16 | uint32_t(t[size_t(i)][1]) << 8 | t[size_t(i)][2];
}

class UserPalettes : public ::testing::Test {
 protected:
  void SetUp() override { core::LoadParamDefaults(); }
  void TearDown() override {
    core::ResetParamStoreState();
    core::ResetBaseDrawingState();
  }
};

// The factory palettes as curves: palette 0 is a brightened grey, the others
// lean to the colour whose control is raised; every table runs from black.
TEST_F(UserPalettes, FactoryCurves) {
  const relief::TPaletteTable grey = relief::UserPaletteTable(StoredPalette(0));
  for (int i = 1; i < 256; ++i) {
    EXPECT_EQ(grey[size_t(i)][0], grey[size_t(i)][1]) << i;
    EXPECT_EQ(grey[size_t(i)][1], grey[size_t(i)][2]) << i;
    EXPECT_GE(grey[size_t(i)][0], grey[size_t(i - 1)][0]) << i;
  }
  EXPECT_EQ(Rgb(grey, 0), 0u);
  EXPECT_GT(grey[64][0], 64);  // the master control of 100 lifts the middle
  const relief::TPaletteTable blue = relief::UserPaletteTable(StoredPalette(2));
  EXPECT_GT(blue[128][2], blue[128][0] + 40);
  EXPECT_EQ(blue[128][0], blue[128][1]);
  const relief::TPaletteTable green = relief::UserPaletteTable(StoredPalette(3));
  EXPECT_GT(green[128][1], green[128][2] + 40);
}

// The screen ramp of code 1010 + k takes the table across the ramp entries;
// the invert flag turns it round. A damaged record gives no fault.
TEST_F(UserPalettes, ScreenRampAndInvert) {
  const int n = core::PaletteColorCount;
  TUserPalette p = StoredPalette(2);
  const relief::TPaletteTable table = relief::UserPaletteTable(p);
  auto ramp = [] {
    relief::SetPaletteKind(1012);
    return std::pair{Entry(32), Entry(core::PaletteColorCount)};
  };
  const auto [low, high] = ramp();
  EXPECT_EQ(low, Rgb(table, 0));
  EXPECT_EQ(high, Rgb(table, 255));
  p.invert = 1;
  StorePalette(2, p);
  const auto [lowInverted, highInverted] = ramp();
  EXPECT_EQ(lowInverted, Rgb(table, 255));
  EXPECT_EQ(highInverted, Rgb(table, 0));
  ASSERT_GT(n, 32);

  TUserPalette broken{};
  const uint32_t nanBits = 0x7FC00000;
  std::memcpy(&broken.master, &nanBits, sizeof nanBits);
  broken.red = 1e30f;
  StorePalette(5, broken);
  relief::SetPaletteKind(1015);
  const relief::TPaletteTable t = relief::UserPaletteTable(broken);
  EXPECT_EQ(Rgb(t, 200), 0u);
}

}  // namespace
