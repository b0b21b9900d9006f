#include "ui/view_transform.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/main_window.hpp"
#include "platform/backend.hpp"
#include "ui/path_drawing.hpp"

namespace {

constexpr uint32_t kBackground = 0x405060;

// The view at 2 pixels per mm in the window (10, 10)-(210, 110): world
// (x, y) lies at pixel (10 + 2x, 110 - 2y); the view shows (0, 0)-(100, 50).
void SetTestView() {
  core::ViewWindow = {0, 10, 10, 210, 110};
  ui::ViewScaleX = ui::ViewScaleY = 2;
  ui::ViewOriginX = ui::ViewOriginY = 0;
  ui::ViewEndX = 100, ui::ViewEndY = 50;
}

class ViewTransform : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetHost(platform::CreateHeadlessBackend(320, 240, "wait 100000\n"));
    core::ResetMainWindowState();
    core::ResetBaseDrawingState();
    ui::ResetViewTransformState();
    ui::ResetPathDrawingState();
    core::AcquireScreenDC();
    core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
    SetTestView();
    core::SetDrawColor(261);
    Clear();
  }
  void TearDown() override {
    ui::ClearViewHook = nullptr;
    core::ResetMainWindowState();
  }

  static platform::Surface& Screen() { return platform::Host().Screen(); }
  static void Clear() { std::fill(Screen().px.begin(), Screen().px.end(), kBackground); }
  static int Changed() {
    int n = 0;
    for (uint32_t p : Screen().px) n += p != kBackground;
    return n;
  }
  static bool Set(int x, int y) { return Screen().At(x, y) != kBackground; }
};

TEST_F(ViewTransform, WorldToScreenClampsFarPoints) {
  ui::ViewScaleX = ui::ViewScaleY = 10;
  int16_t sx = 0, sy = 0;
  ui::WorldToScreen(-1000000.0f, 0, sx, sy);  // 1 km left of the view
  EXPECT_EQ(sx, -32000);
  ui::WorldToScreen(0, -1000000.0f, sx, sy);  // 1 km below
  EXPECT_EQ(sy, 32000);
  ui::WorldToScreen(3.0f, 4.0f, sx, sy);
  EXPECT_EQ(sx, 40);
  EXPECT_EQ(sy, 70);
  // Values no pixel can hold are limited, never converted as they are.
  ui::WorldToScreen(std::numeric_limits<float>::infinity(), -3e38f, sx, sy);
  EXPECT_EQ(sx, 32000);
  EXPECT_EQ(sy, 32000);
}

TEST_F(ViewTransform, FitViewToRectCases) {
  struct Case {
    core::TScreenRect window;
    float x1, y1, x2, y2;
    float scale, originX, originY, endX, endY;
  };
  const Case cases[] = {
      // An empty rectangle: the unit view of 40 x 30 mm.
      {{0, 0, 0, 800, 400}, 5, 5, 5, 5, 1, 0, 0, 40, 30},
      // A window too narrow to show anything.
      {{0, 0, 0, 5, 400}, 0, 0, 100, 10, 1, 0, 0, 1, 1},
      // 100 x 10 mm: the width decides, (400 - 8) / 50 pixels per mm, 4 pixels of margin.
      {{0, 0, 0, 800, 400}, 0, 0, 100, 10, 7.84f, -4 / 7.84f, -4 / 7.84f, 800 / 7.84f - 4 / 7.84f,
       400 / 7.84f - 4 / 7.84f},
      // No usable numbers: as an empty rectangle.
      {{0, 0, 0, 800, 400}, std::nanf(""), 0, 10, 10, 1, 0, 0, 40, 30},
  };
  int cleared = 0;
  static int* clearedCount = nullptr;
  clearedCount = &cleared;
  ui::ClearViewHook = [] { ++*clearedCount; };
  for (const Case& c : cases) {
    core::ViewWindow = c.window;
    core::TBox2D box{{1, c.x1, c.y1}, {5, c.x2, c.y2}};
    ui::WorldPenX = 7, ui::WorldPenLifted = 0;
    ui::FitViewToRect(box);
    EXPECT_FLOAT_EQ(ui::ViewScaleX, c.scale);
    EXPECT_FLOAT_EQ(ui::ViewScaleY, c.scale);
    EXPECT_FLOAT_EQ(ui::ViewOriginX, c.originX);
    EXPECT_FLOAT_EQ(ui::ViewOriginY, c.originY);
    EXPECT_NEAR(ui::ViewEndX, c.endX, 1e-4);
    EXPECT_NEAR(ui::ViewEndY, c.endY, 1e-4);
    EXPECT_EQ(ui::WorldPenX, 0);
    EXPECT_EQ(ui::WorldPenLifted, 1);
  }
  EXPECT_EQ(cleared, 4);
  // The lower left corner of the 100 x 10 mm rectangle sits 4 pixels inside.
  core::ViewWindow = {0, 0, 0, 800, 400};
  ui::FitViewToRect({{1, 0, 0}, {5, 100, 10}});
  int16_t sx = 0, sy = 0;
  ui::WorldToScreen(0, 0, sx, sy);
  EXPECT_EQ(sx, 4);
  EXPECT_EQ(sy, 396);
  EXPECT_EQ(+ui::CurrentViewBox.max.x, 100);
}

TEST_F(ViewTransform, CursorCircleFollowsTheScale) {
  core::ViewWindow = {0, 0, 0, 800, 400};
  ui::CursorCircleRadius = 2.5f;
  ui::FitViewToRect({{1, 0, 0}, {5, 100, 10}});  // 7.84 pixels per mm
  EXPECT_EQ(ui::CursorCirclePixels, 20);
  EXPECT_EQ(ui::CursorCircleTable[0][0], 20);
  EXPECT_EQ(ui::CursorCircleTable[0][1], 0);
  EXPECT_EQ(ui::CursorCircleTable[10][0], 0);  // a quarter turn
  EXPECT_EQ(ui::CursorCircleTable[10][1], 20);
  EXPECT_EQ(ui::CursorCircleTable[20][0], -20);
}

TEST_F(ViewTransform, LineClippedAtTheEdgeRestartsWithAMoveAtTheCrossing) {
  ui::WorldMoveTo(10, 10);
  ui::WorldLineTo(1000, 10);  // far to the right
  ui::WorldLineTo(10, 20);    // back inside, crossing the right edge at y = 19.09
  EXPECT_EQ(ui::WorldPenX, 10);
  EXPECT_EQ(ui::WorldPenY, 20);
  EXPECT_EQ(ui::WorldPenLifted, 0);
  EXPECT_EQ(ui::LastDrawnKind, 10);
  const std::vector<uint32_t> drawn = Screen().px;

  Clear();
  core::DrawLine(30, 90, 210, 90);  // up to the edge
  core::DrawLine(210, 72, 30, 70);  // from the crossing, 110 - round(38.18)
  EXPECT_EQ(drawn, Screen().px);
}

TEST_F(ViewTransform, InvisibleAndMissingSegmentsDrawNothing) {
  ui::WorldMoveTo(-50, -50);
  ui::WorldLineTo(-10, 200);  // wholly left of the view
  ui::WorldLineTo(std::nanf(""), 10);
  ui::WorldLineTo(20, 10);  // from a point that has no place: the pen was lifted
  EXPECT_EQ(Changed(), 0);
  EXPECT_EQ(ui::WorldPenLifted, 1);
  ui::WorldLineTo(30, 10);
  EXPECT_TRUE(Set(50, 90));
  EXPECT_FALSE(Set(49, 90));
}

TEST_F(ViewTransform, SinglePointDrawsMarkerSevenAndLeavesThePenLifted) {
  for (uint8_t mode : {uint8_t(1), uint8_t(0)}) {
    Clear();
    ui::PointMarkerMode = mode;
    ui::WorldMoveTo(20, 20);
    ui::WorldLineToOrPoint(20, 20);
    EXPECT_EQ(ui::WorldPenLifted, 1);
    EXPECT_EQ(ui::LastDrawnKind, 10);
    const std::vector<uint32_t> drawn = Screen().px;
    Clear();
    if (mode > 0) ui::DrawWorldMarker(7, 20, 20);
    EXPECT_EQ(drawn, Screen().px) << int(mode);
  }
  EXPECT_EQ(Changed(), 0);
}

TEST_F(ViewTransform, MarkersOnTheBorderAreDrawnOutsideNot) {
  struct Case {
    float x, y;
    bool drawn;
  };
  // Pixel (10 + 2x, 110 - 2y) in the window (10, 10)-(210, 110), borders included.
  const Case cases[] = {{0, 25, true},    {-0.5f, 25, false}, {100, 25, true}, {100.5f, 25, false},
                        {50, 0, true},    {50, -0.5f, false}, {50, 50, true},  {50, 50.5f, false},
                        {std::nanf(""), 25, false}};
  for (const Case& c : cases) {
    Clear();
    ui::DrawWorldMarker(11, c.x, c.y);
    EXPECT_EQ(Changed(), c.drawn ? 1 : 0) << c.x << ", " << c.y;
  }
  Clear();
  ui::DrawWorldMarker(16, 50, 25);
  ui::DrawWorldMarker(-1, 50, 25);
  EXPECT_EQ(Changed(), 0);
}

TEST_F(ViewTransform, MarkerFiguresHaveTheirSizes) {
  struct Case {
    int16_t kind;
    int pixels;
  };
  // Counted from the figures: outlines of the given half sizes, lines with
  // their end pixels left out, and single pixels.
  const Case cases[] = {{0, 16}, {1, 40}, {2, 9}, {5, 1}, {9, 42}, {11, 1}, {12, 72}, {13, 24}, {14, 8}};
  for (const Case& c : cases) {
    Clear();
    ui::DrawWorldMarker(c.kind, 50, 25);
    EXPECT_EQ(Changed(), c.pixels) << "kind " << c.kind;
  }
}

// A square of half size h: the rings of half sizes h and h - 1, none of
// the centre alone; drawn twice in XOR the screen is as before.
TEST_F(ViewTransform, SquareIsTwoRingsWithoutTheCentre) {
  const struct {
    int16_t half;
    int pixels;
  } cases[] = {{0, 0}, {1, 8}, {2, 8 + 16}, {3, 16 + 24}};
  for (const auto& c : cases) {
    Clear();
    core::SetDrawMode(13, 261);
    ui::DrawWorldSquare(c.half, 50, 25);
    EXPECT_EQ(Changed(), c.pixels) << c.half;
    EXPECT_EQ(Set(110, 60), false) << c.half;
    core::SetDrawMode(7, 261);
    ui::DrawWorldSquare(c.half, 50, 25);
    ui::DrawWorldSquare(c.half, 50, 25);
    EXPECT_EQ(Changed(), c.pixels) << c.half;
  }
}

TEST_F(ViewTransform, RecordMarkerLeavesOutPointsOnTheEdges) {
  struct Case {
    uint8_t kind;
    float x, y;
    bool drawn;
  };
  const Case cases[] = {{11, 0, 25, false}, {11, 100, 25, false}, {10, 50, 0, false}, {10, 50, 50, false},
                        {11, 0.5f, 25, true}, {10, 50, 49.5f, true}, {27, 50, 25, true}};
  for (const Case& c : cases) {
    Clear();
    ui::DrawRecordMarker({c.kind, c.x, c.y, 0});
    EXPECT_EQ(Changed() > 0, c.drawn) << int(c.kind) << " " << c.x << ", " << c.y;
    if (c.drawn) {
      EXPECT_EQ(core::CurrentColorNumber, c.kind == 10 ? 4 : 2);
    }
  }
}

TEST_F(ViewTransform, LabelIsPlacedBesideThePointAndInsideTheWindow) {
  ui::DrawWorldLabel("A", 274, 50, 25);  // pixel (110, 60): the label lies right of and below it
  EXPECT_GT(Changed(), 0);
  EXPECT_TRUE(Set(113, 62));  // the white box starts at (s - 1, t - 1) = (113, 62)
  EXPECT_FALSE(Set(108, 62));
  Clear();
  ui::DrawWorldLabel("A", 274, 99, 25);  // near the right edge: placed to the left
  EXPECT_GT(Changed(), 0);
  for (int y = 0; y < 240; ++y) EXPECT_FALSE(Set(211, y));
  Clear();
  ui::DrawWorldLabel("A", 274, 120, 25);  // beyond the right edge
  EXPECT_EQ(Changed(), 0);
}

TEST_F(ViewTransform, SnapGridDotsOrNothingWhenTooDense) {
  ui::SnapGridStepX = ui::SnapGridStepY = 0.1f;
  ui::ViewScaleX = ui::ViewScaleY = 30;
  ui::SnapGridShown = 1;
  ui::DrawSnapGrid();
  EXPECT_EQ(ui::SnapGridShown, 0);
  EXPECT_EQ(Changed(), 0);

  SetTestView();
  ui::SnapGridStepX = ui::SnapGridStepY = 10;  // 20 pixels apart
  ui::DrawSnapGrid();
  EXPECT_EQ(ui::SnapGridShown, 1);
  // Columns 30, 50, ..., 190 (not the left border, not the right one); rows
  // 110 (the bottom border), 90, ..., 30 (not the top border).
  EXPECT_EQ(Changed(), 9 * 5);
  EXPECT_TRUE(Set(30, 110));
  EXPECT_TRUE(Set(190, 30));
  EXPECT_FALSE(Set(10, 90));
  EXPECT_FALSE(Set(30, 10));
}

TEST_F(ViewTransform, LayerAndRecordColours) {
  struct Case {
    int16_t layer;
    int16_t workArea;
    uint8_t colour;
  };
  const Case cases[] = {{0, 261, 8}, {0, 274, 7}, {27, 261, 8}, {50, 274, 7}, {-3, 261, 6},
                        {1, 261, 6}, {10, 261, 13}, {11, 261, 16}, {26, 261, 31}, {77, 261, 8}};
  for (const Case& c : cases) {
    ui::WorkAreaColor = c.workArea;
    EXPECT_EQ(ui::LayerColor(c.layer), c.colour) << c.layer;
  }
  ui::WorkAreaColor = 261;
  EXPECT_EQ(ui::LayerLabelColor(6), 274);  // colour 14, a light one
  EXPECT_EQ(ui::LayerLabelColor(1), 15);

  auto rgb = [](int r, int g, int b) { return int32_t(r | g << 8 | b << 16); };
  EXPECT_EQ(ui::ColorNumberOfRgb(rgb(128, 0, 0)), 6);
  EXPECT_EQ(ui::ColorNumberOfRgb(rgb(128, 128, 0)), 15);
  EXPECT_EQ(ui::ColorNumberOfRgb(rgb(0, 0, 0)), 0);
  EXPECT_EQ(ui::ColorNumberOfRgb(rgb(255, 255, 0)), 14);
  for (int16_t n = 0; n <= 14; ++n) {
    if (n != 4) {
      EXPECT_EQ(ui::ColorNumberOfRgb(core::RgbOfColorNumber(n)), n);
    }
  }

  core::TPathRecord colour{151, 0, 0, 0};
  const int32_t blue = rgb(0, 0, 255);
  std::memcpy(reinterpret_cast<uint8_t*>(&colour) + 9, &blue, 4);  // the bytes, not a float value
  EXPECT_EQ(ui::RecordColorNumber(colour), 9);
  colour.kind = 150;
  EXPECT_EQ(ui::RecordColorNumber(colour), 0);
}

TEST_F(ViewTransform, ViewStateRoundTrips) {
  ui::WorldPenX = 3;
  ui::TViewState saved{};
  ui::SaveViewState(saved);
  core::ViewWindow = {1, 0, 0, 640, 480};
  core::ScreenMaxX = 639;
  ui::FitViewToRect({{1, 0, 0}, {5, 300, 200}});
  ui::RestoreViewState(saved);
  EXPECT_EQ(ui::ViewScaleX, 2);
  EXPECT_EQ(ui::ViewEndX, 100);
  EXPECT_EQ(ui::WorldPenX, 3);
  EXPECT_EQ(+core::ViewWindow.right, 210);
  EXPECT_EQ(+core::ViewWindow.shown, 0);
  EXPECT_EQ(core::ScreenMaxX, 319);
}

}  // namespace
