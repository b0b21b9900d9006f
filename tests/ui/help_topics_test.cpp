/*
 * Tests lookup of numbered help topics in V4HELP.TXT and the second file V4HELPDE.TXT, the help
 * window's size, scrolling and painting, picture lines, pointer tips, and command help written out
 * as a text file. Help files are placed and read back through the program-folder fixture's Put and
 * Get. The fixture's TearDown resets the help window state so one test's prepared window does not
 * reach the next. A THelpTopic holds its lines in an array, of which only the first lineCount
 * count.
 */
#include "ui/help_topics.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "platform/canvas.hpp"
#include "platform/images.hpp"
#include "program_folder.hpp"
#include "ui/help_window.hpp"

namespace {

using ui_test::ProgramFolderTest;

// Every line, the last one included, ends in CRLF, as the help files are read.
std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// Only the counted lines are compared; entries past lineCount may still hold read text, as the
// 400-line test shows.
std::vector<std::string> TopicLines(const ui::THelpTopic& t) {
  return std::vector<std::string>(t.lines.begin(), t.lines.begin() + t.lineCount);
}

class HelpTopics : public ProgramFolderTest {
 protected:
  void TearDown() override {
    // The help window state is put back before the base fixture's own teardown runs.
    ui::ResetHelpWindowState();
    ProgramFolderTest::TearDown();
  }
};

TEST_F(HelpTopics, HeadingsTakeTheirNumberFromCharactersTwoToFive) {
  struct Case {
    std::vector<std::string> file;
    bool found;
    std::vector<std::string> lines;
  };
  // "#12 Title" gives "12 T" in characters 2..5, which is no number. "#12" and "# 12" both read as
  // 12. A topic runs up to the next line that starts with '#'.
  const Case cases[] = {
      // "#12 Title" is no heading; the search goes on to "#0012 Title".
      {{"#12 Title", "not this", "#0012 Title", "A", "B", "#0013", "end"}, true, {"A", "B"}},
      {{"#12", "A", "#"}, true, {"A"}},
      {{"#12 Title", "A", "#"}, false, {}},
      {{"#0012", "A", "B"}, true, {"A"}},  // the file's last line belongs to no topic
      {{"# 12", "A", "#"}, true, {"A"}},
  };
  for (const Case& c : cases) {
    Put("V4HELP.TXT", Lines(c.file));
    ui::THelpTopic t;
    // In the third case no line parses as heading 12, so the lookup fails and no lines are
    // counted.
    EXPECT_EQ(ui::LookupMainHelpTopic(12, t), c.found) << c.file[0];
    EXPECT_EQ(TopicLines(t), c.lines) << c.file[0];
  }
}

TEST_F(HelpTopics, ATopicShowsAtMostFourHundredLines) {
  std::vector<std::string> file = {"#0012 Long"};
  for (int i = 1; i <= 450; ++i) file.push_back("line " + std::to_string(i));
  file.push_back("#");
  Put("V4HELP.TXT", Lines(file));
  ui::THelpTopic t;
  ASSERT_TRUE(ui::LookupMainHelpTopic(12, t));
  EXPECT_EQ(t.lineCount, 400);
  EXPECT_EQ(t.lines[399], "line 400");
  EXPECT_EQ(t.lines[400], "line 401");  // read, not counted
}

TEST_F(HelpTopics, IncludesComeFromTheMainFileAndBadOnesAreDropped) {
  std::vector<std::string> main = {"#0012 Twelve", "T1", "T2", "#0020 Long"};
  // Topic 20 holds 300 lines, L0 to L299, so two includes of it overflow the limit.
  for (int i = 0; i < 300; ++i) main.push_back(std::string(1, 'L').append(std::to_string(i)));
  main.push_back("#");
  Put("V4HELP.TXT", Lines(main));
  // Topic 30 exists only in the second file; its includes still read the first.
  Put("V4HELPDE.TXT", Lines({"#0012 Zwoelf", "Z1", "#0030 Dreissig", "$0012", "$0000", "$9999", "$12ab", "x",
                             "#0031 Viel", "$0020", "$0020", "#"}));
  ui::THelpTopic t;
  ui::FindFullHelpTopic(30, t);
  // "$0012" pulls in topic 12 from the main file, not the second file's own topic 12. "$0000",
  // "$9999" and "$12ab" add nothing.
  EXPECT_EQ(TopicLines(t), (std::vector<std::string>{"T1", "T2", "x"}));
  ui::FindFullHelpTopic(31, t);
  // The first "$0020" fills indexes 0..299 and the second continues at 300, so index 400 holds
  // L100 and the count stops at 401.
  EXPECT_EQ(t.lineCount, 401);
  EXPECT_EQ(t.lines[400], "L100");
  // A topic in neither file: the message in the session's language under a
  // caption of its number (without a text set the words are the program's own).
  ui::FindFullHelpTopic(44, t);
  const std::string said = core::LanguageText(6509, -39);
  // An empty language text means no text set is loaded, so the program's own words are expected.
  EXPECT_EQ(TopicLines(t), (std::vector<std::string>{said.empty() ? "Help not found!" : said}));
  EXPECT_EQ(t.heading.rfind("#0044 ", 0), 0u) << t.heading;
}

TEST_F(HelpTopics, TheWindowFitsItsLinesAtTheTopLeftOrScrolls) {
  const std::string heading = "#0001 Title";
  ui::THelpLines lines;
  lines[0] = "a", lines[1] = "a much longer line of the topic", lines[2] = "%fixed";
  // Three lines give a height of 14 * (2 + 2) - 1 = 55. The width is the widest of the quoted
  // title plus 48, the longest text line, and the '%' line at 8 * 6, plus 14.
  ui::PrepareHelpWindowData(heading, 3, lines);
  ui::THelpWindowGeometry g = ui::GetHelpWindowGeometry();
  EXPECT_EQ(g.clientHeight, 55);
  const int widest = std::max<int>({core::LabelTextWidth("'Title'") + 48,
                                    core::LabelTextWidth("a much longer line of the topic"), 8 * 6});
  EXPECT_EQ(g.clientWidth, widest + 14);
  EXPECT_EQ(g.left, 0);
  EXPECT_EQ(g.top, 0);
  EXPECT_EQ(g.scrollRange, 0);
  EXPECT_EQ(g.title, "'Title'");

  // 480 pixels high: at most 479 div 14 - 4 = 30 as the last row.
  for (int i = 0; i < 40; ++i) lines[size_t(i)] = "x";
  ui::PrepareHelpWindowData(heading, 40, lines);
  g = ui::GetHelpWindowGeometry();
  // Forty rows do not fit, so the height stops at row 30, the width grows by 18, and the scroll
  // range covers all 40 rows with the same formula.
  EXPECT_EQ(g.clientHeight, 14 * (30 + 2) - 1);
  EXPECT_EQ(g.clientWidth, core::LabelTextWidth("'Title'") + 48 + 18 + 14);
  EXPECT_EQ(g.scrollRange, 14 * (40 + 2) - 1);

  // The wheel scrolls, a right click on the text closes the window.
  Start("wait 100\nwheel -1\nwait 100\nclick 60 200 right\nwait 100000\n");
  ui::PrepareHelpWindowData(heading, 40, lines);
  const platform::Surface before = platform::Host().Screen();
  ui::ShowHelpWindowForm();
  // One wheel step moves the view 42 pixels, three rows of 14. Painting before and after the
  // scroll gives at least two paints.
  EXPECT_EQ(ui::LastHelpWindowView().scrollPosition, 42);
  EXPECT_GE(ui::LastHelpWindowView().paints, 2);
  EXPECT_TRUE(platform::Host().Screen().px == before.px);  // the screen beneath is back
}

TEST_F(HelpTopics, APictureLineWithANameOnlyDrawsTwoFiftySixByEightyOverSixRows) {
  struct Case {
    const char* line;
    int16_t width, height, rows;
  };
  // Unless both numbers parse, the picture keeps 256 by 80. Rows are height / 14 rounded up: 80
  // gives 6, 50 gives 4, 28 gives 2.
  const Case cases[] = {
      {"&_Pic", 256, 80, 6},         {"&_Pic 100 50", 100, 50, 4}, {"&_Pic 100", 256, 80, 6},
      {"&_Pic x 50", 256, 80, 6},    {"&_Pic  30  28", 30, 28, 2},
  };
  for (const Case& c : cases) {
    const ui::THelpPicture p = ui::ParseHelpPictureLine(c.line);
    EXPECT_EQ(p.name, "_Pic") << c.line;
    EXPECT_EQ(p.width, c.width) << c.line;
    EXPECT_EQ(p.height, c.height) << c.line;
    EXPECT_EQ(p.rows, c.rows) << c.line;
  }
  // The 300 by 100 bitmap is drawn as 256 by 80 at (8, 14), so x 264 and y 94 lie outside it.
  core::RegisterBitmapResource("_Pic", platform::Surface(300, 100, 0xFF0000));
  ui::THelpLines lines;
  lines[0] = "&_Pic", lines[1] = "next";
  ui::PrepareHelpWindowData("#0001 P", 2, lines);
  platform::Surface s(400, 140, 0);
  platform::Canvas canvas(s);
  core::DrawDC = &canvas;
  // Painting goes to the private surface; AcquireScreenDC afterwards points drawing back at the
  // screen.
  ui::SetUpPaintDC();
  ui::PaintHelpWindowText();
  core::AcquireScreenDC();
  auto at = [&](int x, int y) { return s.px[size_t(y) * 400 + size_t(x)]; };
  EXPECT_EQ(at(8, 14), 0xFF0000u);
  EXPECT_EQ(at(8 + 255, 14 + 79), 0xFF0000u);
  EXPECT_NE(at(8 + 256, 14 + 40), 0xFF0000u);
  EXPECT_NE(at(8 + 40, 14 + 80), 0xFF0000u);
  // The next line stands in row 6: dark pixels from y 14 + 84 on, none in the gap above.
  auto darkIn = [&](int y1, int y2) {
    // A low blue channel in columns 8..59 marks text pixels.
    for (int y = y1; y < y2; ++y)
      for (int x = 8; x < 60; ++x)
        if ((at(x, y) & 0xFF) < 0x60) return true;
    return false;
  };
  EXPECT_FALSE(darkIn(14 + 80, 14 + 84));
  EXPECT_TRUE(darkIn(14 + 84, 14 + 98));
  // Removing _Pic keeps the registered bitmap out of later tests.
  core::ClearBitmapResources();
}

TEST_F(HelpTopics, TipsOpenBelowThePointerOrAboveItNearTheViewsBottom) {
  // A line starting with '|' stops the tip text. Topic 13 thus shows only its note, and topic 14's
  // bare '|' leaves nothing to show.
  Put("V4HELP.TXT", Lines({"#0012 Tip", "short text", "more of it", "", "the full help", "#0013 Bar",
                           "|the bar ends the tip", "behind it", "#0014 None", "|", "#"}));
  auto topic = std::make_unique<ui::THelpTopic>();
  ASSERT_TRUE(ui::LookupMainHelpTopic(12, *topic));
  struct Case {
    int16_t mouseY;
    bool below;
  };
  // At y 100 the tip fits below the pointer; 20 pixels above the view's bottom it has to open
  // above.
  for (const Case c : {Case{100, true}, Case{int16_t(core::ViewWindow.bottom - 20), false}}) {
    core::MouseX = 300;
    core::MouseY = c.mouseY;
    ui::THelpTipLayout t;
    ASSERT_TRUE(ui::LayoutHelpTip(*topic, t));
    EXPECT_EQ(t.lastRow, 3);  // two lines, the empty one, the note
    const int height = 14 * (t.lastRow + 1) - 1;
    // Four rows give 14 * 4 - 1 = 55 pixels. Below, the tip starts 32 under the pointer; above, it
    // ends 32 over it, for example 100 - 32 - 55.
    EXPECT_EQ(t.top, c.below ? c.mouseY + 32 : c.mouseY - 32 - height) << c.mouseY;
    EXPECT_EQ(t.bottom - t.top, height);
    // The tip's right edge lines up with the pointer's x of 300.
    EXPECT_EQ(t.right, 300);
  }
  // Drawn and left open; the caller closes it and gets the screen back.
  core::MouseY = 100;
  const platform::Surface before = platform::Host().Screen();
  ui::TScreenWindow w;
  // ShowHelpTip draws the tip and leaves it open; only CloseWindow restores the pixels beneath.
  ASSERT_TRUE(ui::ShowHelpTip(12, w));
  EXPECT_EQ(w.lines, 4);
  EXPECT_FALSE(platform::Host().Screen().px == before.px);
  ui::CloseWindow(w);
  EXPECT_TRUE(platform::Host().Screen().px == before.px);
  EXPECT_TRUE(ui::ShowHelpTip(13, w));   // only the note
  ui::CloseWindow(w);
  EXPECT_FALSE(ui::ShowHelpTip(14, w));  // nothing to show
  EXPECT_EQ(w.lines, 0);
  EXPECT_FALSE(ui::ShowHelpTip(99, w));
}

TEST_F(HelpTopics, TheTextFileFormDropsMarkersAndPictures) {
  Put("V4HELP.TXT", Lines({"#0012 The title", "!red", "%grid", "|blue", "&_Pic 1 1", "plain", "", "last", "#"}));
  Start("wait 100\nkey Esc\nwait 100000\n");  // the editor shows the file; Esc closes it
  uint8_t block0[103];
  // Setting bit 0 of byte 102 in parameter block 0 makes ShowCommandHelp write the topic as a text
  // file. The block is read first so its other bytes stay as they were.
  core::ReadParamBlock(0, block0, 103);
  block0[102] |= 1;
  core::WriteParamBlock(0, block0, 103);
  core::CommandCode = 12;
  ui::ShowCommandHelp();
  // The heading keeps only its words, the '!', '%' and '|' markers are stripped, the '&' picture
  // line and the closing '#' are left out.
  EXPECT_EQ(Get("V4HELP.TMP"), Lines({"The title", "red", "grid", "blue", "plain", "", "last"}));
  // ShowCommandHelp clears the command code and the mouse message position when it is done.
  EXPECT_EQ(core::CommandCode, 0);
  EXPECT_EQ(core::MouseMessageX, 0);
}

}  // namespace
