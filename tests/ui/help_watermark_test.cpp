// The help window's watermark never stands on its text: it goes as low as
// it can at the right where no line runs, and is left out where every place
// would touch a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/base_drawing.hpp"
#include "platform/canvas.hpp"
#include "program_folder.hpp"
#include "ui/help_window.hpp"
#include "ui/picture_archive.hpp"

namespace {

constexpr uint32_t kHelpYellow = 0xFFFFB4;

class HelpWatermark : public ui_test::ProgramFolderTest {
 protected:
  void TearDown() override {
    ui::ResetHelpWindowState();
    ProgramFolderTest::TearDown();
  }
  // The text painted as the window paints it, with the picture archive
  // (and so the logo) or without it.
  platform::Surface Paint(bool withLogo) {
    const std::string archive = folder + ui::kPictureArchiveName;
    std::filesystem::remove(archive);
    if (withLogo)
      std::filesystem::copy_file(std::string(HOLVANE_PROGRAM_DIR) + "/" + ui::kPictureArchiveName, archive);
    const ui::THelpWindowData& d = *ui::HelpWindowData;
    platform::Surface s(d.right - d.left + 1, d.bottom - d.top + 1, 0);
    platform::Canvas canvas(s);
    core::DrawDC = &canvas;
    ui::SetUpPaintDC();
    ui::PaintHelpWindowText();
    core::AcquireScreenDC();
    return s;
  }
};

TEST_F(HelpWatermark, StandsWhereNoLineRunsOrNowhere) {
  const std::string longLine(60, 'W');
  const struct {
    const char* what;
    int shortLines, longLines;  // short lines first, then long ones to the end
    bool logo;
  } cases[] = {
      {"short lines: at the bottom right", 12, 0, true},
      {"long lines at the end: above them", 12, 4, true},
      {"long lines everywhere: none", 0, 12, false},
  };
  for (const auto& c : cases) {
    ui::THelpLines lines;
    int n = 0;
    lines[size_t(n++)] = std::string(60, 'W');  // the widest line sets the window's width
    for (int i = 0; i < c.shortLines; ++i) lines[size_t(n++)] = "Short line";
    for (int i = 0; i < c.longLines; ++i) lines[size_t(n++)] = longLine;
    ui::PrepareHelpWindowData("#0001 Topic", int16_t(n), lines);
    const platform::Surface plain = Paint(false), marked = Paint(true);
    ASSERT_EQ(plain.px.size(), marked.px.size());
    // The logo is what the archive adds; the text is what is not yellow without it.
    int left = plain.width, top = plain.height, right = -1, bottom = -1;
    for (int y = 0; y < plain.height; ++y)
      for (int x = 0; x < plain.width; ++x) {
        const size_t i = size_t(y) * size_t(plain.width) + size_t(x);
        if (plain.px[i] == marked.px[i]) continue;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    EXPECT_EQ(right >= 0, c.logo) << c.what;
    if (right < 0) continue;
    int textUnderLogo = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x)
        textUnderLogo += plain.px[size_t(y) * size_t(plain.width) + size_t(x)] != kHelpYellow;
    EXPECT_EQ(textUnderLogo, 0) << c.what << ": logo at " << left << "," << top << " - " << right << "," << bottom;
    // As low as it can: with short lines only, at the bottom of the text.
    if (c.longLines == 0) {
      EXPECT_GT(bottom, plain.height - 40) << c.what;
    }
  }
}

}  // namespace
