#include "relief/display_palette.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "core/base_drawing.hpp"
#include "core/param_defaults.hpp"
#include "core/height_palette.hpp"
#include "core/param_store.hpp"
#include "core/work_area.hpp"
#include "relief/palette_dialogs.hpp"
#include "relief/relief_fixture.hpp"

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

namespace {

using relief_test::ReliefFixture;

uint32_t RampEntry(int k) {
  const core::TPaletteEntry& e = core::PaletteData.entries[k];
  return uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
}

class Palettes : public UserPalettes {
 protected:
  void TearDown() override {
    core::ReliefContrast = 0;
    UserPalettes::TearDown();
  }
};

TEST_F(Palettes, RampsOfTheCodesAndTheContrastSetting) {
  ASSERT_EQ(core::PaletteColorCount, 245);
  for (int16_t code : {1006, 1234}) {  // an unknown code shows the grey ramp
    relief::SetPaletteKind(code);
    EXPECT_EQ(RampEntry(32), 0x000000u) << code;
    EXPECT_EQ(RampEntry(245), 0xFFFFFFu) << code;
    EXPECT_EQ(RampEntry(138), 0x7F7F7Fu) << code;  // nearest(255 x 106 / 213)
  }
  relief::SetPaletteKind(1007);
  EXPECT_EQ(RampEntry(32), 0xFFFFFFu);
  struct Case {
    int16_t contrast;
    int entry;
    uint32_t grey;
  };
  const Case cases[] = {
      {-5, 32, 255}, {-5, 33, 254}, {-5, 245, 42},  // one step per entry, not stretched
      {10, 32, 0},   {10, 100, 68}, {10, 245, 213},  // entry k gets k - 32
      {5, 32, 128},  {5, 100, 255},                  // x = 0.5: (k - 32) / 0.5 + 127.5, cut to 255
      {0, 32, 0},    {0, 245, 255},                  // no contrast: the plain ramp, no division by zero
      {20, 32, 0},   {20, 245, 0},                   // above 10 the ramp would go negative
  };
  for (const Case& c : cases) {
    core::ReliefContrast = c.contrast;
    relief::SetContrastGreyRamp();
    EXPECT_EQ(RampEntry(c.entry), c.grey * 0x010101u) << c.contrast << " entry " << c.entry;
  }
}

TEST_F(Palettes, HeightTablesLeadIntoTheRamp) {
  core::THeightTable t;
  core::BuildHeightPaletteTable(1000, 0, t);
  EXPECT_EQ(t[0], 42);
  EXPECT_EQ(t[1000], 255);
  EXPECT_EQ(t[500], 42 + 106);  // nearest(106.5), halves to even
  EXPECT_EQ(t[65535], 255);
  core::BuildHeightPaletteTable(5, 5, t);  // no range: 213 per unit
  EXPECT_EQ(t[0], 42);
  EXPECT_EQ(t[1], 255);
  core::BuildScaledHeightPaletteTable(1000, 0, t, 0.5f);
  EXPECT_EQ(t[1000], 42 + 106);
  core::TGreyRgbTable g;
  core::FillGreyRgbTable(g);
  EXPECT_EQ(g[7], 0x070707u);
}

// The colour table of exported pictures for each code: blue, green, red and
// a fourth byte that the plain ramps leave as it was.
TEST_F(Palettes, BmpColourTableOfEachCode) {
  const relief::TPaletteTable user = relief::UserPaletteTable(StoredPalette(2));
  struct Case {
    int16_t code;
    int entry;
    uint8_t red, green, blue;
    bool fourthWritten;
  };
  const Case cases[] = {
      {1006, 100, 100, 100, 100, false}, {1234, 100, 100, 100, 100, false},
      {1007, 100, 155, 155, 155, false}, {1008, 99, 66, 33, 0, false},
      {1009, 128, 128, 128, 192, true},  {1001, 200, 255, 255, 35, true},
      {1001, 10, 43, 3, 43, true},       {1003, 200, 255, 3, 163, true},
      {1002, 100, 3, 147, 111, true},    {1004, 100, 239, 255, 3, true},
      {1012, 128, user[128][0], user[128][1], user[128][2], true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    uint8_t block[120];
    core::ReadParamBlock(3, block, int(sizeof block));
    std::memcpy(block + 50, &c.code, 2);
    core::WriteParamBlock(3, block, int(sizeof block));
    std::vector<uint8_t> head(1078, 0xAA);
    relief::FillBmpColourTable(head);
    const uint8_t* e = head.data() + 54 + 4 * c.entry;
    EXPECT_EQ(e[0], c.blue);
    EXPECT_EQ(e[1], c.green);
    EXPECT_EQ(e[2], c.red);
    EXPECT_EQ(e[3], c.fourthWritten ? 0 : 0xAA);
    EXPECT_EQ(head[53], 0xAA);
  }
  std::vector<uint8_t> shortHead(1077, 0xAA);
  relief::FillBmpColourTable(shortHead);
  EXPECT_EQ(shortHead[60], 0xAA);
}

class PaletteDialogs : public ReliefFixture {};

// Entry 9 of the palette menu runs the user-palette editor; choosing row 3
// there and leaving with OK keeps code 1013 and its ramp after the menu.
TEST_F(PaletteDialogs, UserPaletteChosenInTheEditorStays) {
  Start("wait 1\n", 800, 600);
  core::ViewWindow = {1, 0, 51, 620, 599};
  core::MouseX = 300, core::MouseY = 200;
  ui::TChoiceMenu menu = relief::PaletteChoiceMenu();
  const ui::TChoiceMenuLayout layout = ui::LayoutChoiceMenu(menu, 21, 2, 0);
  const core::TScreenRect entry9 = layout.entryRects[8];
  const int ex = (entry9.left + entry9.right) / 2, ey = (entry9.top + entry9.bottom) / 2;
  const relief::TUserPaletteEditorLayout editor = relief::LayoutUserPaletteEditor(int16_t(ex), int16_t(ey));
  const auto centre = [](const core::TScreenRect& r) {
    return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
  };
  Start("wait 100\nclick " + std::to_string(ex) + " " + std::to_string(ey) + "\nwait 100\nclick " +
            centre(editor.bar[3]) + "\nwait 100\nclick " + centre(editor.ok) + "\nwait 100000\n",
        800, 600);
  core::ViewWindow = {1, 0, 51, 620, 599};
  core::MouseX = 300, core::MouseY = 200;
  int redraws = 0;
  relief::RunPaletteMenu([&] { ++redraws; });
  EXPECT_EQ(relief::StoredPaletteCode(), 1013);
  EXPECT_GE(redraws, 2);  // the click on the row, and the menu's end
  const relief::TPaletteTable table = relief::UserPaletteTable(relief::ReadUserPalettes()[3]);
  EXPECT_EQ(RampEntry(245), uint32_t(table[255][0]) << 16 | uint32_t(table[255][1]) << 8 | table[255][2]);
}


// The edit button opens the stepper panel of a palette; the right button
// cancels it and then the editor: the stored palettes and code stay.
TEST_F(PaletteDialogs, CancelledEditKeepsThePalettes) {
  Start("wait 1\n", 800, 600);
  core::ViewWindow = {1, 0, 51, 620, 599};
  const relief::TUserPaletteEditorLayout editor = relief::LayoutUserPaletteEditor(300, 200);
  const auto centre = [](const core::TScreenRect& r) {
    return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
  };
  Start("wait 100\nclick " + centre(editor.edit[2]) + "\nwait 100\nclick 10 10 right\nwait 100\nclick 10 10 right\n"
        "wait 100000\n", 800, 600);
  core::ViewWindow = {1, 0, 51, 620, 599};
  core::MouseX = 300, core::MouseY = 200;
  const relief::TUserPalettes before = relief::ReadUserPalettes();
  EXPECT_FALSE(relief::RunUserPaletteEditor({}));
  const relief::TUserPalettes after = relief::ReadUserPalettes();
  EXPECT_EQ(std::memcmp(before.data(), after.data(), sizeof before), 0);
  EXPECT_EQ(relief::StoredPaletteCode(), 1006);
}

}  // namespace
