// The main screen of the real program, run headless: commands chosen in the
// side menu, and a picture of the screen after start-up.
#include <stdio.h>

#include <array>
#include <vector>

#include "app/program_run.hpp"

namespace {

using program_run::ProgramRun;
using test_support::ReadFile;
using program_run::RunResult;

int Matches(const std::string& text, const std::regex& re) {
  return int(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

// The side menu (block 2) at 1024 x 768 starts at y 51; entry i covers
// y 51 + 17 (i + 1) + 1 and 16 rows below. Entry 19 is UnDo, hotkey "R".
// The photo wizard opens first: the right button closes it.
TEST_F(ProgramRun, SideMenuClickAndHotkeyRunAndJournalTheCommand) {
  const RunResult r = Run("wait 2500\nclick 500 400 right\nwait 300\nclick 900 400\nwait 300\ntext R\nwait 300\n");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const std::string journal = ReadFile((program_ / "MENUREC.TXT").string());
  const std::regex undoLine(R"(#0632 : \d\d\.\d\d\.\d\d  \d\d:\d\d:\d\d h  UnDo\s*\r\n)");
  EXPECT_EQ(Matches(journal, undoLine), 2) << journal;
  // The command loop went on after each and ended on the close request.
  EXPECT_EQ(Count(r.stderrText, "exit question answered yes"), 1) << r.stderrText;
}

// The side menu's line i at 1024 x 768: its middle row.
int SideLineY(int i) { return 51 + 17 * (i + 1) + 1 + 8; }
// Inside the top line's second title ("Datei") at 1024 x 768.
constexpr int kFileTitleX = 90;

// Decodes a PNG to 8-bit RGB through ImageMagick.
bool ReadRgb(const fs::path& png, int width, int height, std::vector<uint8_t>& rgb) {
  const std::string cmd = "convert '" + png.string() + "' -depth 8 rgb:-";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return false;
  rgb.assign(size_t(width) * size_t(height) * 3, 0);
  const size_t got = ::fread(rgb.data(), 1, rgb.size(), p);
  return ::pclose(p) == 0 && got == rgb.size();
}

TEST_F(ProgramRun, MainScreenAt1280x800) {
  // Kept in the build's test output for the developers to look at.
  const fs::path shot = test_support::OutputFile("main_screen_1280x800.png");
  fs::remove(shot);
  const RunResult r = Run("wait 2500\nshot " + shot.string() + "\n", "1280x800");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(ReadRgb(shot, 1280, 800, rgb));
  auto at = [&](int x, int y) {
    const size_t i = (size_t(y) * 1280 + size_t(x)) * 3;
    return std::array<int, 3>{rgb[i], rgb[i + 1], rgb[i + 2]};
  };
  const std::array<int, 3> band{220, 220, 255};
  EXPECT_EQ(at(600, 40), band);  // the top band, left of the button row
  EXPECT_EQ(at(500, 50), (std::array<int, 3>{0, 0, 0}));  // the line under it
  // The command loop shows the work area in the relief view: its red
  // outline from x 18, the view's own background inside, the rulers beside.
  EXPECT_EQ(at(500, 500), (std::array<int, 3>{225, 225, 255}));
  EXPECT_EQ(at(18, 700), (std::array<int, 3>{203, 11, 11}));
  EXPECT_EQ(at(20, 60), (std::array<int, 3>{180, 200, 230}));
  // The side column starts at x 1103 (1279 - 176) with its left line; the
  // photo wizard's menu stands over it at the right edge of the view.
  EXPECT_EQ(at(1103, 60), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(at(1103, 700), band);
  EXPECT_EQ(at(1250, 300), (std::array<int, 3>{192, 192, 200}));
}

// A drop-down list left open waits on the virtual clock as on the real one:
// ten seconds of it pass, and the list is still open after them.
TEST_F(ProgramRun, OpenDropDownListWaitsOnTheVirtualClock) {
  const fs::path out = root_ / "list";
  fs::create_directories(out);
  // The wizard closed; settings (side menu entry 22), then the colour scheme
  // field of its first page.
  const RunResult r = Run("wait 2500\nclick 600 400 right\nwait 500\nclick 1190 451\nwait 500\nclick 740 329\n"
                          "wait 500\nshot " +
                              (out / "open.png").string() + "\nwait 10000\nshot " + (out / "later.png").string() +
                              "\nkey Esc\nwait 300\nkey Esc\nwait 300\nkey Esc\n",
                          "1280x800");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  for (const char* shot : {"open.png", "later.png"}) {
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ReadRgb(out / shot, 1280, 800, rgb)) << shot;
    const size_t i = (size_t(400) * 1280 + 701) * 3;  // inside the list, left of the field boxes
    EXPECT_EQ((std::array<int, 3>{rgb[i], rgb[i + 1], rgb[i + 2]}), (std::array<int, 3>{255, 255, 255})) << shot;
  }
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.stderrText, m, std::regex(R"(\[t=(\d+)\] exit question)"))) << r.stderrText;
  EXPECT_GE(std::stoi(m[1]), 13500);
}

// Pixels that differ between two pictures of the same size inside a rectangle.
int DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int x1, int y1, int x2,
                    int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
      n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    }
  return n;
}

// The pointer rests on the side menu's UnDo line without moving: once the
// tip delay (one second from the factory) has run out, the tip is drawn
// beside the pointer although no input came; F1 then opens the line's help
// topic in the help window at the top left.
TEST_F(ProgramRun, ATipAppearsWhileThePointerRestsAndF1OpensItsTopic) {
  const fs::path out = root_ / "tip";
  fs::create_directories(out);
  const std::string shot = "\nshot " + out.string() + "/";
  const RunResult r = Run("wait 2500\nclick 500 400 right\nwait 300\nmove 900 400\nwait 300" + shot +
                          "early.png\nwait 1500" + shot + "rested.png\nkey F1\nwait 300" + shot +
                          "help.png\nkey Esc\nwait 300\n");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  std::vector<uint8_t> early, rested, help;
  ASSERT_TRUE(ReadRgb(out / "early.png", 1024, 768, early));
  ASSERT_TRUE(ReadRgb(out / "rested.png", 1024, 768, rested));
  ASSERT_TRUE(ReadRgb(out / "help.png", 1024, 768, help));
  // The tip opens left of the pointer, above or below it.
  EXPECT_GT(DifferingPixels(early, rested, 1024, 500, 250, 899, 600), 4000);
  // Nothing else moved (the logo at the top right scrolls by the clock).
  EXPECT_EQ(DifferingPixels(early, rested, 1024, 0, 0, 760, 240), 0);
  EXPECT_GT(DifferingPixels(rested, help, 1024, 0, 0, 300, 200), 10000);
  // F1 opened help; it ran no command (only the hover was journalled, if anything).
  EXPECT_EQ(Count(ReadFile((program_ / "MENUREC.TXT").string()), "#0632"), 0);
}

// The top line's titles open their menu blocks in the side menu: a click
// on "Datei" shows block 45, whose lines save and load the tool library;
// F10 opens the first title's block (the main menu), Alt+D "Datei" again.
TEST_F(ProgramRun, TopLineTitlesOpenTheirMenusAndTheToolLibraryLinesWork) {
  const fs::path library = elsewhere_ / "tools.WZB";
  const std::string fileTitle = "click " + std::to_string(kFileTitleX) + " 10\nwait 300\n";
  const RunResult r = Run("wait 2500\nclick 500 400 right\nwait 300\n" + fileTitle + "file-dialog " +
                          library.string() + "\nclick 900 " + std::to_string(SideLineY(9)) +
                          "\nwait 500\nkey F10\nwait 300\nclick 900 " + std::to_string(SideLineY(19)) +
                          "\nwait 500\nkey Alt+D\nwait 300\nfile-dialog " + library.string() + "\nclick 900 " +
                          std::to_string(SideLineY(8)) + "\nwait 500\n");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(fs::file_size(library), 28204u);
  const std::string journal = ReadFile((program_ / "MENUREC.TXT").string());
  // Saved from block 45, UnDo from block 2 after F10, loaded from block 45 after Alt+D.
  const size_t save = journal.find("#3095 :"), undo = journal.find("#0632 :"), load = journal.find("#3096 :");
  ASSERT_NE(save, std::string::npos) << journal;
  ASSERT_NE(undo, std::string::npos) << journal;
  ASSERT_NE(load, std::string::npos) << journal;
  EXPECT_LT(save, undo);
  EXPECT_LT(undo, load);
}

}  // namespace
