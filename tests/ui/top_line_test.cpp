#include "ui/top_line.hpp"

#include <gtest/gtest.h>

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

}  // namespace
