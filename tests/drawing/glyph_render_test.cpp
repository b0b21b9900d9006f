// Glyph stroke rendering over the test font TESTALL.VZE, which holds every
// stroke record: the records each glyph gives, the long forms, splines, the
// placement transform, and drawing without a channel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/base_drawing.hpp"
#include "font_fixture.hpp"
#include "platform/backend.hpp"

namespace {

using drawing_test::FontFixture;
using drawing_test::Records;
using drawing_test::TPathRecord;

constexpr float kPi = 3.14159265358979f;

class GlyphRender : public FontFixture {
 protected:
  void SetUp() override {
    FontFixture::SetUp();
    PutFont("TESTALL.VZE", "TESTALL.VZE");
    drawing::LoadEngravingFont("TESTALL.VZE");
  }
  static bool Passes(const Records& r, float x, float y) {
    for (const TPathRecord& p : r)
      if (std::abs(p.x - x) < 1e-4f && std::abs(p.y - y) < 1e-4f) return true;
    return false;
  }
};

TEST_F(GlyphRender, RecordsOfEachKindOfGlyph) {
  // A move and a line: kinds 11 and 10; a lone move: nothing.
  const Records a = Render(Params('A'));
  ASSERT_EQ(a.size(), 2u);
  EXPECT_TRUE(drawing_test::SameRecord(a[0], {11, 1, 0, 0}));
  EXPECT_TRUE(drawing_test::SameRecord(a[1], {10, 1, 5, 0}));
  EXPECT_TRUE(Render(Params('B')).empty());
  EXPECT_TRUE(Render(Params(' ')).empty());
  EXPECT_TRUE(Render(Params(31)).empty());
  EXPECT_TRUE(Render(Params(300)).empty());

  // An arc that ends within 0.02 of its contour's start closes exactly on it.
  const Records c = Render(Params('C'));
  ASSERT_GT(c.size(), 10u);
  EXPECT_TRUE(drawing_test::SameRecord(c.front(), {11, 4, 3, 0}));
  EXPECT_TRUE(drawing_test::SameRecord(c.back(), {10, 4, 3, 0}));

  // Clockwise arc (0,0) -> (2,-2), radian arc -> (1,-1), the pen record as
  // stored, and nothing after the end record.
  const Records e = Render(Params('E'));
  ASSERT_GE(e.size(), 4u);
  EXPECT_TRUE(drawing_test::SameRecord(e.front(), {11, 0, 0, 0}));
  EXPECT_TRUE(Passes(e, 2, -2));
  EXPECT_NEAR(+e[e.size() - 2].x, 1.0f, 1e-5f);
  EXPECT_NEAR(+e[e.size() - 2].y, -1.0f, 1e-5f);
  EXPECT_TRUE(drawing_test::SameRecord(e.back(), {128, 3, 7, 0}));
  EXPECT_FALSE(Passes(e, 9, 9));
}

TEST_F(GlyphRender, LongFormsGiveTheRecordsOfTheShortForms) {
  drawing::TGlyphRenderParams p = Params('D', 2.0f);
  p.x0 = 7, p.y0 = -3, p.widthFactor = 1.3f, p.slant = 0.2f, p.rotation = 0.4f;
  const Records shortForms = Render(p);
  p.code = 'd';
  const Records longForms = Render(p);
  ASSERT_GT(shortForms.size(), 20u);  // a line, a Bezier, a curve segment and a spline
  ASSERT_EQ(shortForms.size(), longForms.size());
  EXPECT_EQ(std::memcmp(shortForms.data(), longForms.data(), shortForms.size() * sizeof(TPathRecord)), 0);
}

TEST_F(GlyphRender, SplinePassesEveryThroughPointAndRepeatsGiveNoNaN) {
  const Records s = Render(Params('S'));
  EXPECT_TRUE(drawing_test::SameRecord(s.front(), {11, 0, 0, 0}));
  for (auto [x, y] : {std::pair{2.0f, 3.0f}, {4.0f, 4.0f}, {6.0f, 3.0f}, {8.0f, 0.0f}})
    EXPECT_TRUE(Passes(s, x, y)) << x << " " << y;
  EXPECT_FALSE(Passes(s, 9, -1));  // the closing handle is a direction only

  const Records z = Render(Params('Z'));
  for (const TPathRecord& r : z) EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y));
  EXPECT_TRUE(Passes(z, 2, 2));
  EXPECT_TRUE(Passes(z, 3, 1));
}

TEST_F(GlyphRender, PlacementTable) {
  // 'A' runs from (1, 0) to (1, 5); its advance is 5, so the centre pivot is 2.5.
  struct Case {
    const char* name;
    float x0, y0, scale, width, slant, shear, rotation;
    uint8_t centre;
    float ax, ay, bx, by;
  };
  const Case cases[] = {
      {"scale, width, origin", 10, 20, 2, 1.5f, 0, 0, 0, 0, 13, 20, 13, 30},
      {"slant", 0, 0, 1, 1, 0.5f, 0, 0, 0, 1, 0, 3.5f, 5},
      {"rotation", 0, 0, 1, 1, 0, 0, kPi / 2, 0, 0, 1, -5, 1},
      {"centre without rotation or shear", 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 5},
      {"shear about the centre", 0, 0, 1, 1, 0, 0.5f, 0, 1, 1, -0.75f, 1, 4.25f},
      {"rotation with centre", 0, 0, 1, 1, 0, 0, kPi / 2, 1, 0, 1, -5, 1},
  };
  for (const Case& c : cases) {
    drawing::TGlyphRenderParams p{0, 'A', c.x0, c.y0, c.scale, c.width, c.slant, c.shear, c.rotation, c.centre, 0};
    const Records r = Render(p);
    ASSERT_EQ(r.size(), 2u) << c.name;
    EXPECT_NEAR(+r[0].x, +c.ax, 1e-5f) << c.name;
    EXPECT_NEAR(+r[0].y, +c.ay, 1e-5f) << c.name;
    EXPECT_NEAR(+r[1].x, +c.bx, 1e-5f) << c.name;
    EXPECT_NEAR(+r[1].y, +c.by, 1e-5f) << c.name;
  }
  // The centre flag moves the origin in place: by minus the image of (0, 0)
  // under the rotation about (2.5, 0).
  drawing::TGlyphRenderParams p{0, 'A', 0, 0, 1, 1, 0, 0, kPi / 2, 1, 0};
  drawing::RenderGlyph(p);
  EXPECT_NEAR(+p.x0, -2.5f, 1e-5f);
  EXPECT_NEAR(+p.y0, 2.5f, 1e-5f);
}

TEST_F(GlyphRender, ChannelZeroDrawsWithoutRecords) {
  ui::FitViewToRect({{1, 0, 0}, {5, 10, 10}});
  core::SetDrawColor(15);
  const platform::Surface& screen = platform::Host().Screen();
  std::vector<uint32_t> before;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) before.push_back(screen.At(x, y));

  int16_t channel = 0;
  core::OpenChannel(Path("open.TMP"), core::kChannelPathNew, channel, core::kAccessReadWrite);
  core::RecordBuffers(core::kChannelPath, true);
  drawing::TGlyphRenderParams p = Params('C');
  p.draw = 1;
  drawing::RenderGlyph(p);
  core::RecordBuffers(core::kChannelPath, false);
  core::CloseChannel(channel);

  size_t changed = 0;
  for (int y = 0, i = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x, ++i) changed += screen.At(x, y) != before[size_t(i)];
  EXPECT_GT(changed, 50u);
  EXPECT_EQ(std::filesystem::file_size(Path("open.TMP")), 0u);
}

}  // namespace
