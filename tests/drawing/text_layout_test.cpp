// Text lines over the box-glyph test font TESTBOX.VZE: measuring by length
// mode, the frame straight and on arcs, the rendered line against its
// measured length, and mirrored text reversed contour by contour.
#include "drawing/text_layout.hpp"
#include "drawing/text_lines.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "drawing/text_head_file.hpp"
#include "core/base_drawing.hpp"
#include "font_fixture.hpp"
#include "platform/backend.hpp"

namespace {

using drawing_test::FontFixture;
using drawing_test::Records;
using drawing_test::TPathRecord;

class TextLayout : public FontFixture {
 protected:
  core::TTextLinesHead head{};

  void SetUp() override {
    FontFixture::SetUp();
    drawing::ResetTextLayoutState();
    PutFont("TESTBOX.VZE", "TESTBOX.VZE");
    drawing::InitTextLinesHeader(head);
  }

  static core::TTextParams Line(const std::string& text, char mode = 'V', float length = 10.0f) {
    core::TTextParams p{};
    p.font.Set("TESTBOX.VZE");
    p.caseMode = 'K';
    p.height = 10.0f;
    p.lengthMode = uint8_t(mode);
    p.widthFactor = 1.0f;
    p.length = length;
    p.alignment = 76;  // left, baseline
    p.side = 'P';
    p.text.Set(text);
    return p;
  }

  static bool Near(const core::TTextPlacement& pl, int corner, double x, double y, double tol = 1e-3) {
    return std::abs(pl.corners[corner][0] - x) < tol && std::abs(pl.corners[corner][1] - y) < tol;
  }

  // The line laid out and rendered into records through a channel.
  Records Render(core::TTextParams& p) {
    core::TTextPlacement pl{};
    EXPECT_TRUE(drawing::LayoutTextLine(head, p, pl, 13, 15, false));
    int16_t channel = 0;
    core::OpenChannel(Path("line.TMP"), core::kChannelPathNew, channel, core::kAccessReadWrite);
    EXPECT_NE(channel, 0);
    core::RecordBuffers(core::kChannelPath, true);
    drawing::RenderTextLine(head, p, pl, uint16_t(channel));
    core::RecordBuffers(core::kChannelPath, false);
    core::CloseChannel(channel);
    return drawing_test::ReadPath(Path("line.TMP"));
  }
};

// Characters the font has no glyph for are named in one warning, with how
// many were left out; the same text laid out again does not warn again.
// The box shows Windows 1252: each character of the fonts' code page 437 by
// its letter there (Æ, æ, £), the diameter sign of DXF's "%%c" (437's
// 0xED) as 'ø', and a character 1252 lacks by its number.
TEST_F(TextLayout, CharactersWithoutAGlyphAreNamedOnce) {
  static std::vector<std::string> shown;
  shown.clear();
  core::MessageBoxObserver = [](const std::string&, const std::string& text) { shown.push_back(text); };
  Start("answer ok\nanswer ok\nwait 100000\n");
  core::TTextPlacement pl{};
  for (const char* text : {"A\x92" "A\x91\x92\xED\xB3", "A\x92" "A\x91\x92\xED\xB3", "AA", "A\x9C"}) {
    core::TTextParams p = Line(text);
    drawing::LayoutTextLine(head, p, pl, 13, 15, false);
  }
  core::MessageBoxObserver = nullptr;
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("Text 6222 5"), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find("\xC6 \xE6 \xF8 #179"), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find("Text 6222 1"), std::string::npos) << shown[1];
  EXPECT_NE(shown[1].find("\xA3"), std::string::npos) << shown[1];
}

TEST_F(TextLayout, LengthModesSetWidthFactorAndFrame) {
  // "AAAA" is 40 mm long at 10 mm with factor 1 and no spacing.
  struct Case {
    char mode;
    float length, width, frame;
  } const cases[] = {{'B', 60, 1.5f, 60}, {'T', 30, 0.75f, 30}, {'T', 50, 1.0f, 50}, {'V', 7, 1.0f, 40}};
  for (const Case& c : cases) {
    core::TTextParams p = Line("AAAA", c.mode, c.length);
    core::TTextPlacement pl{};
    ASSERT_TRUE(drawing::LayoutTextLine(head, p, pl, 13, 15, false));
    EXPECT_NEAR(+p.widthFactor, +c.width, 1e-6) << c.mode << c.length;
    EXPECT_NEAR(pl.corners[1][0] - pl.corners[0][0], +c.frame, 1e-4) << c.mode << c.length;
    EXPECT_TRUE(Near(pl, 2, c.frame, 10)) << c.mode << c.length;
  }
  // No spacing after the last character, whatever control code follows it;
  // switching the size up and back restores the scale.
  core::TTextParams plain = Line("AB"), trailing = Line("AB\x18\x1d\x18\x1d");
  plain.spacing = trailing.spacing = 2.0f;
  float h = 0, l1 = 0, l2 = 0;
  drawing::MeasureTextLine(head, plain, h, l1);
  drawing::MeasureTextLine(head, trailing, h, l2);
  EXPECT_FLOAT_EQ(l1, 18.0f);
  EXPECT_FLOAT_EQ(l2, l1);
}

TEST_F(TextLayout, SideNTurnsStraightTextAboutTheReferencePoint) {
  for (uint8_t align : {76, 90, 146, 204, 210}) {
    for (float angle : {0.0f, 30.0f}) {
      core::TTextParams p = Line("AVB");
      p.x = 20, p.y = 30, p.angle = angle, p.alignment = align, p.slant = 10;
      core::TTextPlacement onP{}, onN{};
      ASSERT_TRUE(drawing::LayoutTextLine(head, p, onP, 13, 15, false));
      p.side = 'N';
      ASSERT_TRUE(drawing::LayoutTextLine(head, p, onN, 13, 15, false));
      for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(Near(onN, k, 40 - onP.corners[k][0], 60 - onP.corners[k][1])) << int(align) << " " << angle << " " << k;
    }
  }
}

TEST_F(TextLayout, NegativeRadiusPutsTheCentreAtTheReferencePoint) {
  const double h = 10;
  for (char side : {'N', 'P'}) {
    for (uint8_t align : {76, 90, 82, 140, 154, 204, 218}) {
      core::TTextParams p = Line("AVBT");
      p.x = 12, p.y = -7, p.angle = 20, p.radius = -50, p.side = uint8_t(side), p.alignment = align;
      core::TTextPlacement pl{};
      ASSERT_TRUE(drawing::LayoutTextLine(head, p, pl, 13, 15, false));
      ASSERT_EQ(+pl.arcFlag, 1);
      const double reduction = (align & 0xC0) == 0x80 ? h / 2 : (align & 0xC0) == 0xC0 ? h : 0;
      const double r1 = 50 - reduction + (side == 'P' ? h : 0);
      EXPECT_NEAR(+pl.arc1Radius, r1, 1e-4) << side << int(align);
      // Both arcs and all four corners lie on circles about (x, y).
      const double cx = pl.corners[0][0] - r1 * std::cos(pl.arc1Start);
      const double cy = pl.corners[0][1] - r1 * std::sin(pl.arc1Start);
      EXPECT_NEAR(cx, 12, 1e-3) << side << int(align);
      EXPECT_NEAR(cy, -7, 1e-3) << side << int(align);
      const double radii[4] = {pl.arc1Radius, pl.arc1Radius, pl.arc2Radius, pl.arc2Radius};
      for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(std::hypot(pl.corners[k][0] - 12, pl.corners[k][1] + 7), radii[k], 1e-3) << side << int(align) << k;
      EXPECT_NEAR(std::abs(pl.arc2Radius - pl.arc1Radius), h, 1e-4);
    }
  }
  // A circle smaller than the alignment's reduction has no room for the
  // text: nothing is laid out, and nothing rendered.
  core::TTextParams p = Line("AB");
  p.radius = -4, p.alignment = 140;
  core::TTextPlacement pl{};
  pl.corners[0][0] = 5;
  EXPECT_FALSE(drawing::LayoutTextLine(head, p, pl, 13, 15, false));
  EXPECT_EQ(+pl.corners[0][0], 0.0f);
  EXPECT_EQ(+pl.arcFlag, 0);
  int16_t channel = 0;
  core::OpenChannel(Path("none.TMP"), core::kChannelPathNew, channel, core::kAccessReadWrite);
  core::RecordBuffers(core::kChannelPath, true);
  drawing::RenderTextLine(head, p, pl, uint16_t(channel));
  core::RecordBuffers(core::kChannelPath, false);
  core::CloseChannel(channel);
  EXPECT_TRUE(drawing_test::ReadPath(Path("none.TMP")).empty());
  p.alignment = 76;
  EXPECT_TRUE(drawing::LayoutTextLine(head, p, pl, 13, 15, false));
}

TEST_F(TextLayout, RenderedStraightTextSpansItsMeasuredLength) {
  struct Case {
    const char* what;
    std::string text;
    char mode = 'V', caseMode = 'K';
    float spacing = 0, width = 1, height = 10, length = 10;
  } const cases[] = {
      {"kerning", "AVAT"},
      {"spacing and kerning", "TVAVB", 'V', 'K', 2.5f},
      {"a space, spacing", "To A", 'V', 'K', 1.0f, 1.3f, 7.0f},
      {"small capitals", "aBaT", 'V', 'G', 1.5f},
      {"spacing emphasis", "A\x13" "BA\x13" "BT", 'V', 'K', 2.0f, 1.2f},
      {"size up", "A\x18" "BA\x18" "T", 'V', 'K', 1.0f},
      {"size down", "A\x19" "BV\x19" "T", 'V', 'K', 1.0f, 0.8f},
      {"nudges", "A\x1a" "B\x1b\x1b" "T", 'V', 'K', 0.5f},
      {"widening", "A\x1d" "BA\x1d" "T", 'V', 'K', 1.0f, 1.1f, 12.0f},
      {"all codes", "a\x13\x18" "B\x1d" "A\x19" "T\x1a" "o\x1d\x19\x18\x13" "V", 'V', 'G', 0.7f, 0.9f},
      {"fitted to a length", "AVB\x1d" "T\x1d" "A", 'B', 'K', 1.0f, 1.0f, 10.0f, 77.0f},
  };
  Start("answer ok\nwait 100000\n");  // the box font has no capital O for the small capitals' o
  for (const Case& c : cases) {
    core::TTextParams p = Line(c.text, c.mode, c.length);
    p.caseMode = uint8_t(c.caseMode), p.spacing = c.spacing, p.widthFactor = c.width, p.height = c.height;
    p.x = 3, p.y = 4;
    const Records r = Render(p);
    ASSERT_FALSE(r.empty()) << c.what;
    float minX = r[0].x, maxX = r[0].x;
    for (const TPathRecord& q : r) {
      const float x = q.x;  // a copy: the record is packed
      minX = std::min(minX, x), maxX = std::max(maxX, x);
    }
    EXPECT_NEAR(minX, 3.0, 1e-4) << c.what;
    EXPECT_NEAR(maxX - minX, +p.length, 1e-4) << c.what;
    if (c.mode == 'B') {
      EXPECT_NEAR(+p.length, 77.0, 1e-6);
    }
  }
}

TEST_F(TextLayout, MirroredTextComesOutReversedPerContour) {
  // 'L' is the stroke (0,10) -> (0,0) -> (5,0); mirrored at factor -1 it
  // runs leftwards, and each stroke comes out from its end to its start.
  core::TTextParams p = Line("LL");
  p.widthFactor = -1.0f;
  const core::TTextParams before = p;
  const Records r = Render(p);
  const Records expected = {{11, -5, 0, 0},  {10, 0, 0, 0},  {10, 0, 10, 0},
                            {11, -10, 0, 0}, {10, -5, 0, 0}, {10, -5, 10, 0}};
  ASSERT_EQ(r.size(), expected.size());
  for (size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(+r[i].kind, +expected[i].kind) << i;
    EXPECT_NEAR(+r[i].x, +expected[i].x, 1e-5) << i;
    EXPECT_NEAR(+r[i].y, +expected[i].y, 1e-5) << i;
    EXPECT_EQ(+r[i].z, 0.0f) << i;
  }
  // The parameters come back as they were laid out.
  EXPECT_EQ(+p.widthFactor, +before.widthFactor);
  EXPECT_FLOAT_EQ(+p.length, -10.0f);
}

TEST_F(TextLayout, ArcTextStandsOnItsArc) {
  // Glyph feet on arc 1: the first box's lower corners lie on it.
  for (char side : {'N', 'P'}) {
    core::TTextParams p = Line("AB");
    p.radius = 40, p.angle = 90, p.side = uint8_t(side), p.alignment = 90;
    core::TTextPlacement pl{};
    ASSERT_TRUE(drawing::LayoutTextLine(head, p, pl, 13, 15, false));
    const double cx = pl.corners[0][0] - pl.arc1Radius * std::cos(pl.arc1Start);
    const double cy = pl.corners[0][1] - pl.arc1Radius * std::sin(pl.arc1Start);
    const Records r = Render(p);
    ASSERT_GE(r.size(), 5u);
    for (int k : {0, 1})
      EXPECT_NEAR(std::hypot(r[size_t(k)].x - cx, r[size_t(k)].y - cy), +pl.arc1Radius, 0.5) << side << k;
    EXPECT_NEAR(std::abs(pl.arc1Sweep), 16.0 / 40.0, 1e-5) << side;
  }
}

TEST_F(TextLayout, FrameOutsideTheView) {
  core::TTextParams p = Line("AB");
  core::TTextPlacement pl{};
  p.x = (ui::ViewOriginX + ui::ViewEndX) / 2, p.y = (ui::ViewOriginY + ui::ViewEndY) / 2;
  drawing::LayoutTextLine(head, p, pl, 13, 15, false);
  EXPECT_FALSE(drawing::TextFrameOutsideView(pl));
  const float w = ui::ViewEndX - ui::ViewOriginX, h = ui::ViewEndY - ui::ViewOriginY;
  for (auto [dx, dy] : {std::pair{-w, 0.0f}, {w, 0.0f}, {0.0f, -h}, {0.0f, h}}) {
    p.x = (ui::ViewOriginX + ui::ViewEndX) / 2 + dx, p.y = (ui::ViewOriginY + ui::ViewEndY) / 2 + dy;
    drawing::LayoutTextLine(head, p, pl, 13, 15, false);
    EXPECT_TRUE(drawing::TextFrameOutsideView(pl)) << dx << " " << dy;
  }
}

// A document's line in the preview: drawn from its parameters alone; a line
// that fails the range check draws nothing.
TEST_F(TextLayout, DocumentLineDrawnInTheView) {
  ui::FitViewToRect({{1, 0, 0}, {5, 60, 40}});
  core::SetDrawColor(15);
  const platform::Surface& screen = platform::Host().Screen();
  auto pixels = [&] {
    std::vector<uint32_t> all;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) all.push_back(screen.At(x, y));
    return all;
  };
  auto changed = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
  };
  core::TTextParams p = Line("AVB");
  p.x = 5, p.y = 10;
  core::TTextParams bad = p;
  bad.height = std::numeric_limits<float>::quiet_NaN();
  const std::vector<uint32_t> before = pixels();
  drawing::RenderDocumentTextLine(reinterpret_cast<const uint8_t*>(&head), reinterpret_cast<const uint8_t*>(&bad));
  EXPECT_EQ(changed(before, pixels()), 0u);
  drawing::RenderDocumentTextLine(reinterpret_cast<const uint8_t*>(&head), reinterpret_cast<const uint8_t*>(&p));
  EXPECT_GT(changed(before, pixels()), 100u);
  EXPECT_FALSE(std::filesystem::exists(Path("VekAR4.TMP")));
}

}  // namespace
