// Tool tracks judged by their pixels at a fixed view of 4 pixels per mm:
// the round ends' corners by radius, the width of a V-cutter's track, a
// move above the surface that leaves no track, the shades of point mode,
// and the tool DrawVectorFileWithTool takes.
#include "drawing/tool_tracks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/param_store.hpp"
#include "core/param_records.hpp"
#include "core/tool_record.hpp"
#include "core/work_area.hpp"
#include "drawing/contour_fill.hpp"
#include "drawing/hooks.hpp"
#include "drawing/fill_view_fixture.hpp"
#include "drawing/layers.hpp"
#include "drawing/plane_geometry.hpp"
#include "drawing/tool_table.hpp"
#include "drawing/work_view.hpp"
#include "ui/display_mode_hooks.hpp"

namespace {

using core::TPathRecord;
using drawing_test::Records;

constexpr int16_t kColour = -4;  // colour 4 throughout, whatever the pens say
constexpr int16_t kCopy = 13;

class ToolTracks : public drawing_test::FillViewFixture {
 protected:
  void TearDown() override {
    drawing::ResetToolTracksState();
    FillViewFixture::TearDown();
  }
  static core::TToolRecord Tool(float tip, float cone, float depth) {
    core::TToolRecord t{};
    core::InitToolRecord(t, 4);
    t.TipWidth = tip, t.ConeAngle = cone, t.CornerRadius = 0, t.CuttingRadius = 5, t.EngravingDepth = depth;
    return t;
  }
  static uint32_t Track() { return Rgb(4); }
};

TEST_F(ToolTracks, CircleStepsFollowTheRadius) {
  struct Case {
    int32_t r;
    int16_t step;
    size_t corners;
  };
  const Case cases[] = {{1, 90, 4}, {2, 45, 8}, {3, 30, 12}, {4, 15, 24}, {5, 15, 24}, {6, 15, 24}, {0, 0, 0}};
  std::vector<platform::Point> points;
  for (const Case& c : cases) {
    drawing::TrackCirclePolygon(100, 100, c.r, points);
    EXPECT_EQ(points.size(), +c.corners) << c.r;
    if (c.r > 0) {
      EXPECT_EQ(drawing::TrackCircleStep(c.r), +c.step) << c.r;
    }
  }
  // Radius 1 is a square on its corners.
  drawing::TrackCirclePolygon(100, 100, 1, points);
  const std::vector<platform::Point> square = {{101, 100}, {100, 99}, {99, 100}, {100, 101}};
  ASSERT_EQ(points.size(), square.size());
  for (size_t i = 0; i < square.size(); ++i) EXPECT_TRUE(points[i].x == square[i].x && points[i].y == square[i].y) << i;
}

TEST_F(ToolTracks, AVCutterTrackIsTwiceItsHalfWidthPlusOneRowsHigh) {
  const core::TToolRecord vee = Tool(0, 30, 0);
  for (float depth : {0.5f, 1.0f, 2.0f, 4.0f}) {
    core::TToolRecord at = vee;
    at.EngravingDepth = depth;
    const int w = int(std::trunc(drawing::ToolCutWidth(at) * kScale));
    // By the depth record and lines, and by points at that depth.
    const Records byDepthRecord = {{156, 100, depth, 1}, {11, 20, 50, 0}, {10, 80, 50, 0}};
    const Records byPoints = {{11, 20, 50, 0}, {12, 20, 50, depth}, {12, 80, 50, depth}};
    for (const Records* path : {&byDepthRecord, &byPoints}) {
      ClearView();
      EXPECT_TRUE(drawing::DrawToolTrack(*path, 0, kCopy, vee, kColour));
      EXPECT_NEAR(RowsInColumn(50, Track()), 2 * w + 1, 1) << depth << (path == &byPoints ? " points" : " record");
      EXPECT_EQ(PxAt(50, 50 + (float(w) + 2.0f) / kScale), kWhite) << depth;
    }
  }
}

TEST_F(ToolTracks, APointAboveTheSurfaceAfterAMoveLeavesNoTrack) {
  struct Case {
    uint8_t flags;
    float z;
    bool drawn;
  };
  const Case cases[] = {{0, -1.0f, false}, {0, 0.5f, true}, {1, 0.5f, false}};
  const core::TToolRecord tool = Tool(1.0f, 0, 0);
  for (const Case& c : cases) {
    ClearView();
    const Records path = {{11, 20, 50, 0}, {12, 80, 50, c.z}};
    EXPECT_TRUE(drawing::DrawToolTrack(path, c.flags, kCopy, tool, kColour));
    EXPECT_EQ(CountInView(Track()) > 0, c.drawn) << +c.flags << " " << c.z;
  }
}

TEST_F(ToolTracks, PointModeShadesWidthsBelowAPixel) {
  drawing::TrackPointMode = 1;
  struct Case {
    float widthPx;   // the cut's half-width in pixels
    uint32_t shade;  // at the point; 0: the track colour
  };
  const Case cases[] = {{0.02f, 0xFFFFFF}, {0.12f, 0xE6E6FF}, {0.22f, 0xCCCCFF}, {0.32f, 0xB3B3FF},
                        {0.42f, 0x9999FF}, {0.52f, 0x8080FF}, {0.62f, 0x6666FF}, {0.72f, 0x4C4CFF},
                        {0.82f, 0x3232FF}, {0.92f, 0x1A1AFF}, {0.97f, 0x1A1AFF}, {1.5f, 0}};
  for (const Case& c : cases) {
    FixView(0, 0);
    core::FillBar(core::ViewWindow.left, core::ViewWindow.top, core::ViewWindow.right, core::ViewWindow.bottom,
                  0x000000);
    const Records path = {{11, 20, 50, 0}, {12, 20, 50, 0.1f}, {12, 40, 50, 0.1f}};
    EXPECT_TRUE(drawing::DrawToolTrack(path, 0, kCopy, Tool(c.widthPx / kScale, 0, 0), kColour));
    const uint32_t expected = c.shade != 0 ? c.shade : Track();
    EXPECT_EQ(PxAt(20, 50), expected) << c.widthPx;
    EXPECT_EQ(PxAt(40, 50), expected) << c.widthPx;
    if (c.shade != 0) {
      EXPECT_EQ(PxAt(30, 50), 0u) << "points only: " << c.widthPx;
    }
  }
}

TEST_F(ToolTracks, WithToolTakesThePlainCutterOrTheActiveLayersTool) {
  core::TToolRecord wide = Tool(1.0f, 0, 0);
  auto table = drawing::ReadToolTable();
  (*table)[3] = wide;
  drawing::WriteToolTable(*table);
  drawing::ActiveLayer = 3;
  drawing_test::WritePath(Path("track.tmp"), {{11, 20, 50, 0}, {10, 80, 50, 0}});
  struct Case {
    uint8_t flags;
    int rows;  // the plain cutter's 0.1 mm is below a pixel: a line
  };
  for (const Case c : {Case{0, 1}, Case{drawing::kTrackActiveLayerTool, 9}}) {
    ClearView();
    core::IoErrorCode = 5;
    EXPECT_TRUE(drawing::DrawVectorFileWithTool(Path("track.tmp"), c.flags, kColour));
    EXPECT_EQ(core::IoErrorCode, 0);
    EXPECT_EQ(RowsInColumn(50, Track()), +c.rows) << +c.flags;
  }
  ClearView();
  EXPECT_TRUE(drawing::DrawVectorFileWithTool(Path("none.tmp"), 0, kColour));
  EXPECT_EQ(CountInView(Track()), 0);
}

TEST_F(ToolTracks, PathsFarOutsideOrWithoutPlaceDrawOnlyWhatIsInView) {
  // A segment from far left to far right through the view, points without a
  // place, and widths a tool record makes absurd.
  const float nan = std::nanf("");
  const Records path = {{11, -1e30f, 50, 0}, {10, 1e30f, 50, 0},  {11, nan, nan, 0}, {10, 30, 30, 0},
                        {150, 1e30f, nan, 0}, {156, 0, 1e30f, 0}, {10, 60, 30, 0}};
  const int besideX = core::ViewWindow.right + 10, rowY = core::ViewWindow.bottom - 200;
  const uint32_t beside = Px(besideX, rowY);
  EXPECT_TRUE(drawing::DrawToolTrack(path, 0, kCopy, Tool(0.5f, 0, 0), kColour));
  EXPECT_EQ(PxAt(50, 50), Track());
  EXPECT_EQ(Px(besideX, rowY), beside) << "the track stays inside the view";
}

}  // namespace

// The work view through the slots drawing/hooks.cpp fills: mode 2 shows the
// closed contours of the active layer filled (the open one only drawn), mode
// 4 a tool-path layer as its tool's track under the path itself. The picture is kept
// in test_output/ to look at.
class FillAndTracksInTheWorkView : public drawing_test::FillViewFixture {
 protected:
  void TearDown() override {
    ui::DisplayModeHooks = ui::TDisplayModeHooks{};
    FillViewFixture::TearDown();
  }
};

TEST_F(FillAndTracksInTheWorkView, ModesTwoAndFourShowFillAndTrack) {
  drawing::InstallHooks();
  ASSERT_EQ(+ui::DisplayModeHooks.FillActiveLayerContours, &drawing::FillActiveLayerContours);
  ASSERT_EQ(+ui::DisplayModeHooks.DrawVectorFileWithTool, &drawing::DrawVectorFileWithTool);
  Records layer = drawing_test::Square(10, 10, 45, 45);
  for (const TPathRecord& r : drawing_test::Square(20, 20, 35, 35)) layer.push_back(r);
  for (const TPathRecord& r : drawing_test::Square(55, 60, 90, 90)) layer.push_back(r);
  layer.pop_back();  // the last square left open
  drawing_test::WritePath(drawing::LayerFileName(0), layer);
  drawing::CountLayerRecords();
  uint8_t block[152] = {};
  core::ReadParamBlock(0, block, sizeof block);
  block[100] |= 0x10;
  core::WriteParamBlock(0, block, sizeof block);
  const uint32_t fill = Rgb(drawing::CurrentLayerColor());

  drawing::RedrawView("", core::WorkAreaBox, 2);
  EXPECT_EQ(PxAt(15, 30), fill);
  EXPECT_NE(PxAt(27, 27), fill) << "the hole";
  EXPECT_NE(PxAt(70, 75), fill) << "the open contour";
  platform::SaveSurfacePng(platform::Host().Screen(), test_support::OutputFile("fill_mode_2.png"));

  // Mode 4: tool-path layer 1 as the track of the active layer's V-cutter,
  // deeper to the right.
  auto table = drawing::ReadToolTable();
  core::TToolRecord& vee = (*table)[0];
  vee.TipWidth = 0.1f, vee.ConeAngle = 30, vee.CornerRadius = 0, vee.CuttingRadius = 5;
  drawing::WriteToolTable(*table);
  core::TCorrectionParams c{};
  core::ReadParamBlock(7, &c, int(sizeof c));
  c.PathDrawMode = drawing::kTrackActiveLayerTool;
  c.LayerShown[1] = 1;
  core::WriteParamBlock(7, &c, int(sizeof c));
  drawing_test::WritePath(drawing::ToolPathLayerFileName(1),
                          {{11, 55, 20, 0}, {12, 60, 20, 0.2f}, {12, 85, 35, 2.0f}, {12, 90, 10, 0.5f}});
  drawing::RedrawView("", core::WorkAreaBox, 4);
  int16_t sx = 0, sy = 0;
  ui::WorldToScreen(85, 35, sx, sy);
  EXPECT_EQ(Px(sx + 3, sy), Rgb(ui::LayerColor(1))) << "a track wider than the path";
  platform::SaveSurfacePng(platform::Host().Screen(), test_support::OutputFile("track_mode_4.png"));
}
