#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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

// A file name's character beyond the code page travels in the program's
// text as an escape (codepage.hpp): it is measured and drawn as the face's
// glyph of its code point, in the grid font one cell like any other. A code
// point the face lacks shows the face's sign for a missing glyph.
TEST(Fonts, EscapedCharactersDrawTheGlyphsOfTheirCodePoints) {
  struct Case {
    const char* text;
    std::vector<uint32_t> codePoints;
  };
  const Case cases[] = {
      {"Zdj\x8D" "0119cia", {'Z', 'd', 'j', 0x119, 'c', 'i', 'a'}},
      {"\x8D" "0158ezy", {0x158, 'e', 'z', 'y'}},
      {"\x8D" "0424\x8D" "043E\x8D" "0442\x8D" "043E", {0x424, 0x43E, 0x442, 0x43E}},
      {"\x8D" "5199\x8D" "771F", {0x5199, 0x771F}},
      {"x\x90" "FF\x8F" "01F339", {'x', 0xFFFD, 0x1F339}},
      {"\x80\x8D" "0080", {0x20AC, 0x80}},  // the euro's byte and the control its code point names
  };
  for (const FontSpec& fontSpec : {kGrid, kLabel}) {
    const auto font = GetFont(fontSpec);
    for (const Case& k : cases) {
      SCOPED_TRACE(fontSpec.face + " " + k.text);
      int width = 0;
      for (uint32_t cp : k.codePoints) width += font->Advance(cp);
      EXPECT_EQ(font->TextWidth(k.text), width);
      if (fontSpec == kGrid) {
        EXPECT_EQ(width, 8 * int(k.codePoints.size()));
      }
      Surface s(200, 30, 0xFFFFFF);
      Canvas c(s);
      c.SetFont(font);
      c.SetTextColor(0);
      c.SetBackgroundMode(BackgroundMode::Transparent);
      c.SetTextAlign(HAlign::Left, VAlign::Baseline);
      c.Text(10, 20, k.text);
      // Ink where the code points' glyphs cover a pixel, none where none does.
      std::vector<int> cover(s.px.size(), 0);
      int pen = 10;
      for (uint32_t cp : k.codePoints) {
        const GlyphBitmap& g = font->Glyph(cp);
        for (int y = 0; y < g.height; ++y)
          for (int x = 0; x < g.width; ++x) {
            const int px = pen + g.left + x, py = 20 + g.top + y;
            int& v = cover[size_t(py) * size_t(s.width) + size_t(px)];
            v = std::max<int>(v, g.coverage[size_t(y) * size_t(g.width) + size_t(x)]);
          }
        pen += font->Advance(cp);
      }
      int wrong = 0, inked = 0;
      for (size_t i = 0; i < s.px.size(); ++i) {
        inked += cover[i] > 0;
        wrong += (cover[i] >= 128 && s.px[i] == 0xFFFFFFu) || (cover[i] == 0 && s.px[i] != 0xFFFFFFu);
      }
      EXPECT_EQ(wrong, 0);
      EXPECT_GT(inked, 4 * int(k.codePoints.size()));
    }
    // The characters' own glyphs: not "?", nor a letter without its mark.
    EXPECT_NE(font->Glyph(0x119).coverage, font->Glyph('?').coverage);
    EXPECT_NE(font->Glyph(0x119).coverage, font->Glyph('e').coverage);
    EXPECT_NE(font->Glyph(0x119).coverage, font->Glyph(0xEA).coverage);
    EXPECT_NE(font->Glyph(0x80).coverage, font->Glyph(0x20AC).coverage);
    // Neither face has CJK: both characters show the one sign for a missing glyph.
    EXPECT_EQ(font->Glyph(0x5199).coverage, font->Glyph(0x771F).coverage);
    EXPECT_EQ(font->Glyph(0x5199).coverage, font->Glyph(0x10FFFF).coverage);
  }
}

// A face whose sign for a missing glyph is blank (as Type 1 faces' often
// is) shows "?" for a character it lacks, so that the character is not
// silently gone from a name.
TEST(Fonts, ABlankMissingGlyphSignShowsAQuestionMark) {
  const std::string file = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << file << " is not installed";
  const auto font = Font::FromFile(file, kLabel);
  ASSERT_TRUE(font->Valid());
  ASSERT_FALSE(font->Glyph('?').coverage.empty());
  for (uint32_t missing : {0x5199u, 0x10FFFFu}) {
    EXPECT_EQ(font->Glyph(missing).coverage, font->Glyph('?').coverage) << missing;
    EXPECT_EQ(font->Advance(missing), font->Advance('?')) << missing;
  }
  EXPECT_NE(font->Glyph(0x119).coverage, font->Glyph('?').coverage);  // a character it has is its own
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
