#include <gtest/gtest.h>

#include <string>

#include "platform/canvas.hpp"
#include "platform/fonts.hpp"

namespace platform {
namespace {

const FontSpec kGrid{"Courier New", 16, 8, 500, true, 0};
const FontSpec kLabel{"Arial", 14, 6, 600, false, 0};
const FontSpec kSmall{"Tahoma", 14, 5, 500, false, 0};
const FontSpec kCaption{"Tahoma", 14, 5, 600, false, 0};

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive; right < 0 = none
  int count = 0;
};

Ink InkOf(const Surface& s, uint32_t background) {
  Ink ink;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if (s.At(x, y) != background) {
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
        ++ink.count;
      }
  return ink;
}

TEST(Fonts, WindowsFacesResolveToTheirStandIns) {
  const std::pair<FontSpec, const char*> cases[] = {{kGrid, "/LiberationMono-Regular.ttf"},
                                                    {kLabel, "/LiberationSans-Bold.ttf"},
                                                    {kSmall, "/DejaVuSans.ttf"},
                                                    {kCaption, "/DejaVuSans-Bold.ttf"}};
  for (const auto& [fontSpec, file] : cases) {
    const auto font = GetFont(fontSpec);
    ASSERT_TRUE(font->Valid()) << fontSpec.face;
    EXPECT_TRUE(EndsWith(font->FilePath(), file)) << fontSpec.face << " -> " << font->FilePath();
    EXPECT_EQ(GetFont(fontSpec), font);  // cached
  }
}

TEST(Fonts, GridFontAdvancesEightPixelsPerCharacter) {
  const auto font = GetFont(kGrid);
  EXPECT_EQ(font->TextWidth("iiii"), 32);
  EXPECT_EQ(font->TextWidth("MMMM"), 32);
  EXPECT_EQ(font->TextWidth("\xE4\xF6\xFC\xDF"), 32);
  EXPECT_EQ(font->Ascent(), 12);
}

TEST(Fonts, ProportionalFontsFollowTheAverageWidth) {
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
  for (const FontSpec& fontSpec : {kLabel, kSmall, kCaption}) {
    const auto font = GetFont(fontSpec);
    const double average = font->TextWidth(alphabet) / 26.0;
    EXPECT_GT(average, fontSpec.width * 0.8) << fontSpec.face;
    EXPECT_LT(average, fontSpec.width * 1.35) << fontSpec.face;
    EXPECT_LT(font->TextWidth("iiii"), font->TextWidth("MMMM"));
  }
  FontSpec wide = kLabel;
  wide.width = 12;
  EXPECT_GT(GetFont(wide)->TextWidth(alphabet), GetFont(kLabel)->TextWidth(alphabet) * 3 / 2);
}

TEST(Fonts, TextStaysInItsAlignedCell) {
  struct Case {
    HAlign h;
    VAlign v;
    int cellLeft, cellTop;  // for a 32 x 16 cell at reference point (40, 30)
  };
  const Case cases[] = {{HAlign::Left, VAlign::Top, 40, 30},
                        {HAlign::Center, VAlign::Top, 24, 30},
                        {HAlign::Right, VAlign::Bottom, 8, 14},
                        {HAlign::Left, VAlign::Baseline, 40, 18}};
  for (const Case& k : cases) {
    Surface s(100, 60, 0xFFFFFF);
    Canvas c(s);
    c.SetFont(GetFont(kGrid));
    c.SetTextColor(0);
    c.SetBackgroundMode(BackgroundMode::Transparent);
    c.SetTextAlign(k.h, k.v);
    c.Text(40, 30, "MgMg");
    const Ink ink = InkOf(s, 0xFFFFFF);
    ASSERT_GT(ink.count, 40);
    EXPECT_GE(+ink.left, k.cellLeft);
    EXPECT_LE(+ink.right, k.cellLeft + 31);
    EXPECT_GE(+ink.top, k.cellTop);
    EXPECT_LE(+ink.bottom, k.cellTop + 15);
    EXPECT_GT(+ink.bottom, k.cellTop + 12);  // the g descends below the baseline at 12
  }
}

TEST(Fonts, OpaqueBackgroundFillsTheCell) {
  Surface s(60, 30, 0x000000);
  Canvas c(s);
  c.SetFont(GetFont(kGrid));
  c.SetTextColor(0xFF0000);
  c.SetBackgroundColor(0x00FF00);
  c.SetBackgroundMode(BackgroundMode::Opaque);
  c.Text(5, 4, "Ab");
  const Ink ink = InkOf(s, 0);
  EXPECT_EQ(+ink.left, 5);
  EXPECT_EQ(+ink.right, 20);
  EXPECT_EQ(+ink.top, 4);
  EXPECT_EQ(+ink.bottom, 19);
  EXPECT_EQ(ink.count, 16 * 16);
}

TEST(Fonts, XorTextTwiceRestoresAndRotationTurnsIt) {
  for (int escapement : {0, 900, 450}) {
    FontSpec fontSpec = kLabel;
    fontSpec.escapement = escapement;
    Surface s(120, 120, 0x336699);
    const Surface original = s;
    Canvas c(s);
    c.SetFont(GetFont(fontSpec));
    c.SetRop(Rop::Xor);
    c.SetTextColor(0xFFFFFF);
    c.SetBackgroundMode(BackgroundMode::Transparent);
    c.Text(60, 60, "Holvane");
    const Ink ink = InkOf(s, 0x336699);
    ASSERT_GT(ink.count, 20) << escapement;
    if (escapement == 0) {
      EXPECT_GT(ink.right - ink.left, 2 * (ink.bottom - ink.top));
    }
    if (escapement == 900) {
      EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left));
      EXPECT_LE(+ink.top, 60 - 30);  // the text runs upwards
    }
    for (uint32_t p : s.px) ASSERT_TRUE(p == 0x336699u || p == (0x336699u ^ 0xFFFFFFu));  // no blending
    c.Text(60, 60, "Holvane");
    EXPECT_EQ(s.px, original.px) << escapement;
  }
}

TEST(Fonts, MissingFontDrawsNothing) {
  const auto font = Font::FromFile("/nonexistent/font.ttf", kLabel);
  EXPECT_FALSE(font->Valid());
  EXPECT_EQ(font->TextWidth("abc"), 0);
  Surface s(40, 20, 0x123456);
  const Surface original = s;
  Canvas c(s);
  c.SetFont(font);
  c.SetBackgroundMode(BackgroundMode::Opaque);
  c.Text(2, 2, "abc");
  EXPECT_EQ(s.px, original.px);
  EXPECT_EQ(c.TextWidth("abc"), 0);
}

// The words a screen shows: texts drawn cell by cell read as one line, a
// text drawn over is no longer seen, one the clip cuts is marked cut, and
// nothing is kept unless asked for.
TEST(Fonts, KeptTextsAreWhatTheScreenShows) {
  Surface s(300, 100, 0xFFFFFF);
  Canvas c(s);
  c.SetFont(GetFont(kGrid));
  c.SetBackgroundMode(BackgroundMode::Transparent);
  c.Text(0, 0, "lost");
  EXPECT_TRUE(s.texts.empty());
  KeepDrawnTexts = true;
  const std::string label = "Width [%]:";
  for (size_t i = 0; i < label.size(); ++i) c.Text(10 + 8 * int32_t(i), 10, label.substr(i, 1) + " ");
  c.Text(130, 10, "12.5");
  c.Text(10, 40, "covered");
  c.FillRect({20, 40, 30, 56}, 0x000000);
  c.SetClip({0, 70, 50, 100});
  c.Text(10, 75, "clipped");
  KeepDrawnTexts = false;
  std::vector<std::string> seen;
  for (const DrawnText& t : VisibleTexts(s))
    seen.push_back(std::to_string(t.box.left) + " " + std::to_string(t.box.top) + (t.cut ? " cut " : " whole ") + t.cp1252);
  const std::vector<std::string> expected = {"10 10 whole Width [%]: ", "130 10 whole 12.5", "10 75 cut clipped"};
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace platform
