#include "ui/top_line.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/main_window.hpp"
#include "core/program_entry.hpp"
#include "platform/backend.hpp"
#include "ui/own_windows.hpp"

namespace {

// A menu block line: label in columns 1-15, hotkey in 36, code in 37-40.
std::string MenuLine(const std::string& label, char hotkey, int code) {
  std::string line = label;
  line.resize(35, ' ');
  line += hotkey;
  std::string c = std::to_string(code);
  line += std::string(4 - c.size(), ' ') + c;
  return line;
}

class TopLine : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetHost(platform::CreateHeadlessBackend(1024, 768, "wait 100000\n"));
    core::ResetMainWindowState();
    core::ResetBaseDrawingState();
    core::ResetCrosshairState();
    core::ResetInputState();
    core::ResetAppShellState();
    core::ResetProgramEntryState();
    ui::ResetOwnWindowsState();
    ui::ResetTopLineState();
    core::AcquireScreenDC();
    core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
    core::CursorMode = 2;
    core::TopLineRect = {1, 0, 0, core::ScreenMaxX, 24};
  }
  void TearDown() override {
    core::ResetMainWindowState();
    ui::ResetTopLineState();
  }
  static std::array<std::string, 26> Block(int titles, const std::string& label) {
    std::array<std::string, 26> lines;
    for (int k = 0; k < 26; ++k)
      lines[size_t(k)] = k < titles ? MenuLine(label + std::to_string(k + 1), 'A' + char(k), 9901 + k)
                                    : std::string(40, ' ');
    return lines;
  }
};

TEST_F(TopLine, EightTitlesEndTheTitleArea) {
  ui::BuildTopMenuLine(Block(8, "Titel"));
  EXPECT_EQ(ui::TopLineText.substr(0, 15), "Titel1  Titel2 ");
  EXPECT_EQ(ui::TopLineText.back(), '8');
  EXPECT_EQ(+ui::TopTitles[1].x, 0);
  EXPECT_EQ(+ui::TopTitles[2].column, 8);
  EXPECT_EQ(+ui::TopTitles[2].x, core::SmallTextWidth("Titel1  "));
  EXPECT_EQ(+ui::TopTitles[3].code, 9903);
  EXPECT_EQ(+ui::TopTitles[3].hotkey, 'C');
  // Titles 9..25 sit at the text end (with the two blanks of title 8).
  const int16_t end = core::SmallTextWidth(ui::TopLineText + "  ");
  for (int k = 9; k <= 25; ++k) EXPECT_EQ(+ui::TopTitles[size_t(k)].x, end) << k;
  EXPECT_EQ(ui::TitleAreaWidth(), end);
  // A short line leaves room for every status picture, the logo and the palette bar.
  EXPECT_EQ(ui::TopLineStatusFlags & 0x0E, 0x0E);
  EXPECT_EQ(+core::TopLineRect.right, 1023 - 76);
  EXPECT_EQ(ui::MenuLogoX, 1023 - 75 - 123);
  EXPECT_EQ(ui::PaletteBarX, 1023 - 75 - 142);
}

TEST_F(TopLine, LongLineLeavesNoRoomForPictures) {
  // 110 characters of the small font need a narrower screen to crowd it.
  core::ScreenMaxX = 400;
  core::TopLineRect.right = 400;
  ui::BuildTopMenuLine(Block(25, "Sehr langer T"));
  EXPECT_EQ(ui::TopLineText.size(), 110u);
  EXPECT_EQ(ui::TopLineStatusFlags & 0x0E, 0);
  EXPECT_EQ(+core::TopLineRect.right, 400);
  EXPECT_EQ(ui::MenuLogoX, 0);
  EXPECT_EQ(ui::PaletteBarX, 0);
}

TEST_F(TopLine, ControlFlagsRedrawOnlyOnChange) {
  ui::BuildTopMenuLine(Block(3, "T"));
  core::ScreenControlFlags = 0;
  ui::SetScreenControlFlags(1);
  EXPECT_EQ(core::ScreenControlFlags, 1);
  // Inactive: the mouse on the titles does nothing.
  ui::SetScreenControlFlags(0);
  core::MouseX = 10;
  core::MouseY = 5;
  core::MouseButtonState = 2;
  core::CommandCode = 77;
  ui::TrackTopMenuLine();
  EXPECT_EQ(ui::TopTitleHighlighted, 0);
  EXPECT_EQ(core::CommandCode, 77);
  // Active, side menu layout: one pass highlights the title and clears the command.
  ui::SetScreenControlFlags(1);
  core::HoverAreaMode = 1;
  ui::TrackTopMenuLine();
  EXPECT_EQ(ui::TopTitleHighlighted, 1);
  EXPECT_EQ(core::CommandCode, 0);
  EXPECT_EQ(core::MouseButtonState, 0);
}

// WCAG contrast of two 0xRRGGBB colours.
double Contrast(uint32_t a, uint32_t b) {
  auto lum = [](uint32_t c) {
    auto ch = [](uint32_t v) {
      const double s = double(v & 0xFF) / 255.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * ch(c >> 16) + 0.7152 * ch(c >> 8) + 0.0722 * ch(c);
  };
  const double la = lum(a), lb = lum(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The titles stand out from their band whether the line rests or takes
// the pointer (white on the band was 1.3:1); the product's line (flags 4
// with its menus open to the pointer) takes clicks.
TEST_F(TopLine, TitlesAreReadableAndTheProductLineTakesClicks) {
  const struct {
    uint8_t flags, opensMenus;
    bool live;
  } cases[] = {{0, 0, false}, {1, 0, true}, {4, 1, true}, {4, 0, false}};
  for (const auto& c : cases) {
    ui::TopLineOpensMenus = c.opensMenus;
    core::ScreenControlFlags = c.flags;
    ui::BuildTopMenuLine(Block(3, "Titel"));
    const platform::Surface& screen = platform::Host().Screen();
    const uint32_t band = screen.At(2, 2) & platform::kRgbMask;
    double best = 1.0;
    for (int y = 3; y <= 15; ++y)
      for (int x = 8; x < ui::TitleAreaWidth(); ++x) best = std::max(best, Contrast(band, screen.At(x, y) & platform::kRgbMask));
    EXPECT_GE(best, 4.5) << int(c.flags) << "/" << int(c.opensMenus);
    EXPECT_EQ(ui::TopLineLive(), c.live);
    EXPECT_EQ(ui::ClickTopTitle(2), c.live);
    if (c.live) {
      EXPECT_EQ(core::MouseButtonState, 2);
      EXPECT_GT(core::MouseX, +ui::TopTitles[2].x);
      EXPECT_LE(core::MouseX, +ui::TopTitles[3].x);
    }
    core::MouseButtonState = 0;
  }
  ui::TopLineOpensMenus = 1;
  EXPECT_FALSE(ui::ClickTopTitle(4));  // no fourth title
}

}  // namespace
