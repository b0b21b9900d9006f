// The 3D line projection of the relief, drawn into its off-screen image at
// views the tests set, and into the headless screen's view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/app_shell.hpp"
#include "core/height_palette.hpp"
#include "platform/backend.hpp"
#include "relief/relief_projection.hpp"
#include "relief_fixture.hpp"
#include "ui/line_edit.hpp"
#include "ui/view_transform.hpp"

namespace {

using relief::TProjectionAngles;
using relief::TProjectionImage;
using relief_test::Int16Relief;
using relief_test::ReliefFixture;
using relief_test::THead;

class ReliefProjection : public ReliefFixture {
 protected:
  // A view of `scale` pixels per mm with world (ox, oy) at the image's lower left.
  static void SetView(float ox, float oy, float scale, int size) {
    ui::ViewOriginX = ox, ui::ViewOriginY = oy, ui::ViewScaleX = ui::ViewScaleY = scale;
    ui::ViewEndX = ox + float(size) / scale, ui::ViewEndY = oy + float(size) / scale;
  }
  TProjectionImage Render(int16_t mode, TProjectionAngles a, int size = 200, int32_t first = -1, int32_t last = 1 << 20) {
    TProjectionImage im;
    im.Reset(size, size);
    relief::RenderReliefProjection(Path("RELAR0.TMR"), mode, a, first, last, im);
    return im;
  }
  static int Count(const TProjectionImage& im, uint8_t v) {
    int n = 0;
    for (uint8_t p : im.pixels) n += p == v;
    return n;
  }
};

TEST_F(ReliefProjection, EmptyReliefDrawsNothing) {
  SetView(0, 0, 10, 200);
  const THead heads[] = {{.rows = 0, .columns = 5}, {.rows = 5, .columns = 0}};
  for (const THead& h : heads) {
    Write("RELAR0.TMR", Int16Relief(h, [](int, int) { return int16_t(0); }));
    for (int16_t mode = 0; mode <= 5; ++mode) {
      const TProjectionImage im = Render(mode, {30, 40});
      EXPECT_EQ(Count(im, relief::kProjectionBackground), 200 * 200) << mode;
    }
  }
}

// Tilt 0 is the plan: each cell at its plane position whatever its height;
// tilt near 90 is a side view, the cell's height giving its image row.
TEST_F(ReliefProjection, TiltZeroIsAPlanAndNinetyASideView) {
  const THead h{.rows = 8, .columns = 8, .rawMin = 0, .rawMax = 63, .stepX = 2, .stepY = 2, .zScale = 0.25f};
  const auto cell = [](int r, int k) { return int16_t(r * 8 + k); };
  Write("RELAR0.TMR", Int16Relief(h, cell));
  SetView(0, 0, 10, 200);
  core::THeightTable colours;
  core::BuildHeightPaletteTable(63, 0, colours);
  const TProjectionImage plan = Render(relief::kProjectionRowPoints, {0, 0});
  int drawn = 0;
  for (int r = 0; r < 8; ++r)  // 2 mm apart are 20 pixels
    for (int k = 0; k < 8; ++k) {
      const int x = k * 20, y = 200 - (8 - r) * 20;
      EXPECT_EQ(plan.At(x, y), colours[size_t(cell(r, k))]) << r << " " << k;
      ++drawn;
    }
  EXPECT_EQ(Count(plan, relief::kProjectionBackground), 200 * 200 - drawn);
  // Seen from the side the row lines show the heights: row r runs from
  // z = 2 r mm up by 0.25 mm a column, i.e. 200 - nearest(10 z) pixels.
  const TProjectionImage side = Render(relief::kProjectionRowPoints, {0, 89.99f});
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 8; ++k) {
      const double y = (8 - r) * 2 * std::cos(89.99 * 3.14159265358979 / 180) + cell(r, k) * 0.25 * std::sin(89.99 * 3.14159265358979 / 180);
      const int row = 200 - int(std::nearbyint(y * 10));
      if (row >= 200) continue;  // on the image's lower edge: outside it
      EXPECT_EQ(side.At(k * 20, row), colours[size_t(cell(r, k))]) << r << " " << k;
    }
}

// The quads of a row are painted from the end the rotation brings nearer:
// a relief symmetric about its middle column gives mirrored pictures at
// +30 and -30 degrees, its ridge hiding the lines behind it alike.
TEST_F(ReliefProjection, HiddenLineOrderFollowsTheRotation) {
  const THead h{.rows = 21, .columns = 21, .rawMin = 0, .rawMax = 400, .stepX = 1, .stepY = 1, .zScale = 0.02f};
  Write("RELAR0.TMR", Int16Relief(h, [](int r, int k) { return int16_t(r == 10 || k == 10 ? 400 : 0); }));
  // World x of the relief's centre (10 mm) on the middle of an odd-width image.
  const int size = 201;
  SetView(10.0f - 100.0f / 8, -5, 8, size);
  const TProjectionImage plus = Render(relief::kProjectionHiddenLines, {30, 50}, size);
  const TProjectionImage minus = Render(relief::kProjectionHiddenLines, {-30, 50}, size);
  int differ = 0, lines = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      differ += plus.At(x, y) != minus.At(size - 1 - x, y);
      lines += plus.At(x, y) == relief::kProjectionLine;
    }
  EXPECT_GT(lines, 500);
  EXPECT_LT(differ, lines / 50) << "of " << lines;
  // The ridge's faces cover lines of the rows behind it.
  const TProjectionImage behind = Render(relief::kProjectionHiddenLines, {30, 50}, size, -1, 8);
  int hidden = 0;
  for (size_t i = 0; i < behind.pixels.size(); ++i)
    hidden += behind.pixels[i] == relief::kProjectionLine && plus.pixels[i] == relief::kProjectionFace;
  EXPECT_GT(hidden, 20);
}

TEST_F(ReliefProjection, ZoomWithoutARectangleKeepsTheView) {
  const THead h{.rows = 10, .columns = 10, .rawMin = 0, .rawMax = 9, .stepX = 1, .stepY = 1, .zScale = 0.1f};
  Write("RELAR0.TMR", Int16Relief(h, [](int r, int) { return int16_t(r); }));
  // What the rectangle prompt alone leaves on the screen when Esc answers it.
  const auto run = [](bool draw) {
    ui_test::StartHeadlessScreen("wait 100\nkey Esc\nwait 100000\n", 640, 480);
    core::ViewWindow = {1, 0, 0, 204, 204};
    SetView(-3, -4, 5, 200);
    core::TBox2D rect{};
    bool ok = true;
    if (draw) EXPECT_FALSE(relief::DrawReliefProjection(false, relief::kProjectionRowLines));
    else ui::PickRectangle(rect, ok);
    EXPECT_EQ(ui::ViewOriginX, -3.0f);
    EXPECT_EQ(ui::ViewScaleX, 5.0f);
    return platform::Host().Screen().px;
  };
  const std::vector<uint32_t> prompt = run(false);
  EXPECT_EQ(run(true), prompt);
}

// Zoomed 10,000 times into one cell, every kind finishes at once and draws
// only inside the image; the screen outside the view stays as it was.
TEST_F(ReliefProjection, HugeZoomIsClippedBeforeStepping) {
  const THead h{.rows = 400, .columns = 600, .rawMin = 0, .rawMax = 1000, .stepX = 0.5f, .stepY = 0.5f, .zScale = 0.01f};
  Write("RELAR0.TMR", Int16Relief(h, [](int r, int k) { return int16_t((r * 7 + k * 13) % 1001); }));
  const auto head = relief_test::HeadBytes(h);
  core::TReliefHeader header;
  std::memcpy(&header, head.data(), sizeof header);
  core::ViewWindow = {1, 0, 0, 404, 304};
  platform::Surface& screen = platform::Host().Screen();
  for (int16_t mode = 1; mode <= 4; ++mode) {
    // The cell at (100 mm, 100 mm) fills the view: 0.5 mm over 400 pixels is
    // 800 pixels per mm, about 10,000 times the scale that shows the relief.
    SetView(100, 100, 800, 400);
    int32_t first = 0, last = 0;
    relief::ProjectionRowRange(header, {20, 35}, first, last);
    TProjectionImage im;
    im.Reset(400, 300);
    std::fill(screen.px.begin(), screen.px.end(), 0x123456u);
    relief::RenderReliefProjection(Path("RELAR0.TMR"), mode, {20, 35}, first, last, im);
    relief::ShowProjectionImage(im);
    EXPECT_EQ(im.pixels.size(), 400u * 300u);
    EXPECT_LT(Count(im, relief::kProjectionBackground), 400 * 300) << mode;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (x < 2 || y < 2 || x >= 402 || y >= 302) {
          ASSERT_EQ(+screen.px[size_t(y) * 640 + size_t(x)], 0x123456u) << mode << " " << x << "," << y;
        }
  }
}

// A big relief's coloured surface is sampled where its cells are smaller
// than a pixel: the picture is the one every cell gives, at the screen's
// resolution: the same pixels covered but along the outline and the hills'
// silhouettes (a pixel in a thousand), and the same colours within a few
// palette steps (a smooth relief).
TEST_F(ReliefProjection, SampledSurfaceLooksLikeEveryCellDrawn) {
  const THead h{.rows = 900, .columns = 1200, .rawMin = 0, .rawMax = 1000, .stepX = 0.1f, .stepY = 0.1f, .zScale = 0.01f};
  Write("RELAR0.TMR", Int16Relief(h, [](int r, int k) {
          return int16_t(500 + 250 * std::sin(k * 0.01) + 250 * std::cos(r * 0.013 + k * 0.004));
        }));
  SetView(-10, -20, 2.0f, 300);  // 0.2 pixels a cell
  const TProjectionAngles angles{30, 60};
  const TProjectionImage sampled = Render(relief::kProjectionSurface, angles, 300);
  relief::SurfaceLeastQuadPixels = 0;
  const TProjectionImage every = Render(relief::kProjectionSurface, angles, 300);
  relief::SurfaceLeastQuadPixels = relief::kSurfaceLeastQuadPixels;
  const auto covered = [](const TProjectionImage& im, int x, int y) {
    return im.pixels[size_t(y) * size_t(im.width) + size_t(x)] != relief::kProjectionBackground;
  };
  int both = 0, differ = 0, outline = 0;
  double colourDifference = 0;
  for (int y = 2; y < 298; ++y)
    for (int x = 2; x < 298; ++x) {
      const bool a = covered(sampled, x, y), b = covered(every, x, y);
      if (a != b) {
        // Only next to the outline: some neighbour of the full picture differs.
        bool edge = false;
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -2; dx <= 2; ++dx) edge = edge || covered(every, x + dx, y + dy) != b;
        outline += edge;
        differ += !edge;
        continue;
      }
      if (!a) continue;
      ++both;
      colourDifference += std::abs(int(sampled.pixels[size_t(y) * 300 + size_t(x)]) - int(every.pixels[size_t(y) * 300 + size_t(x)]));
    }
  EXPECT_GT(both, 20000);
  EXPECT_LE(differ, both / 1000) << outline << " on the outline";
  EXPECT_LT(colourDifference / both, 3.0);
  RecordProperty("mean colour difference", std::to_string(colourDifference / both));
}

}  // namespace
