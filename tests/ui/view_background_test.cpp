#include "ui/view_background.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/main_window.hpp"
#include "core/program_entry.hpp"
#include "core/work_area.hpp"
#include "platform/backend.hpp"
#include "platform/images.hpp"
#include "ui/headless_screen.hpp"
#include "ui/path_drawing.hpp"
#include "ui/view_transform.hpp"

namespace {

constexpr uint32_t kRulerRgb = 0xB4C8E6;
constexpr uint32_t kLegendRgb = 0xDCDCFF;
constexpr uint32_t kSentinel = 0x123456;

// A 480 x 260 screen; the view (40, 40)-(440, 240), 400 x 200 pixels.
class ViewBackground : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetHost(platform::CreateHeadlessBackend(480, 260, "wait 100000\n"));
    core::ResetMainWindowState();
    core::ResetBaseDrawingState();
    core::ResetCrosshairState();
    core::ResetAppShellState();
    core::ResetWorkAreaState();
    core::ResetProgramEntryState();
    ui::ResetViewTransformState();
    ui::ResetPathDrawingState();
    ui::ResetViewBackgroundState();
    core::AcquireScreenDC();
    core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
    ui_test::SetDistinctPaletteColors();
    core::ViewWindow = {1, 40, 40, 440, 240};
    Screen().px.assign(Screen().px.size(), kSentinel);
  }
  void TearDown() override {
    if (HasFailure()) platform::SaveSurfacePng(Screen(), std::string("view_background_failed_") + Name() + ".png");
    core::ResetMainWindowState();
  }

  static const char* Name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
  static platform::Surface& Screen() { return platform::Host().Screen(); }
  static uint32_t Px(int x, int y) { return Screen().At(x, y); }
  static uint32_t Rgb(int16_t colour) { return core::DrawDC->Resolve(core::ColorOfNumber(colour)); }

  // Scale in pixels per mm and the world point at the view's lower left.
  static void SetView(float scale, float originX, float originY) {
    const core::TScreenRect& w = core::ViewWindow;
    ui::ViewScaleX = ui::ViewScaleY = scale;
    ui::ViewOriginX = originX;
    ui::ViewOriginY = originY;
    ui::ViewEndX = originX + float(w.right - w.left) / scale;
    ui::ViewEndY = originY + float(w.bottom - w.top) / scale;
  }

  static std::vector<uint32_t> Patch(int x, int y, int w, int h) {
    std::vector<uint32_t> p;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) p.push_back(Px(i, j));
    return p;
  }
};

TEST(RulerSteps, StepAndDecimalsFollowTheScale) {
  struct Case {
    float scale;
    double step;
    int16_t decimals;
  };
  const Case cases[] = {{2.6f, 20, 0}, {2600, 0.05, 2}, {10, 5, 0}, {96, 1, 1}, {0, 1, 0}};
  for (const Case& c : cases) {
    const ui::TRulerStep s = ui::RulerTickStep(c.scale);
    EXPECT_NEAR(s.step, c.step, c.step * 1e-6) << c.scale;
    EXPECT_EQ(s.decimals, c.decimals) << c.scale;
  }
}

TEST(RulerSteps, NumbersLoseTrailingZerosAndThePoint) {
  struct Case {
    double value;
    int16_t decimals;
    const char* text;
  };
  const Case cases[] = {{12.5, 2, "12.5"}, {20.0, 1, "20"}, {0.05, 2, "0.05"}, {0, 2, "0"},
                        {150, 1, "150"},   {100, 0, "100"}, {1.25, 3, "1.25"}};
  for (const Case& c : cases) EXPECT_EQ(ui::FormatRulerNumber(c.value, c.decimals), c.text) << c.value;
}

// The rulers mark 0; the X ruler labels without sign, the upright one with
// its minus below the origin.
TEST_F(ViewBackground, RulersMarkZeroAndLabelWithoutSign) {
  SetView(2.6f, -100, -30);  // ticks every 20 mm, 52 pixels
  ui::ClearView();
  const int top = 40, left = 40;
  // X ruler: the tick at 0 (x 300) in colour 1, the others black.
  EXPECT_EQ(Px(300, top - 5), Rgb(1));
  EXPECT_EQ(Px(92, top - 5), Rgb(274));  // -80
  EXPECT_EQ(Px(326, top - 2), Rgb(274));  // half step
  EXPECT_EQ(Px(326, top - 6), kRulerRgb);
  EXPECT_EQ(Px(left - 14, 100), 0xFFFFFFu);  // white edge of the y ruler
  // -20 and +20 carry the same label.
  const int m20 = 40 + 208, p20 = 40 + 312;
  const auto minus = Patch(m20 + 1, top - 14, 20, 13), plus = Patch(p20 + 1, top - 14, 20, 13);
  EXPECT_EQ(minus, plus);
  EXPECT_NE(Patch(m20 + 1, top - 14, 20, 13), std::vector<uint32_t>(20 * 13, kRulerRgb));
  // The label at 0 is "0" in colour 1.
  const auto zero = Patch(301, top - 13, 20, 13);
  core::DrawDC->FillRect({301, top - 13, 321, top}, kRulerRgb);
  core::SetDrawColor(1);
  core::DrawLabelTextSized(304, int16_t(top - 10), "0", 6, 12);
  EXPECT_EQ(Patch(301, top - 13, 20, 13), zero);
  // Y ruler: world 0 lies 78 pixels above the bottom.
  EXPECT_EQ(Px(left - 5, 240 - 78), Rgb(1));
  EXPECT_EQ(Px(left - 5, 240 - 78 - 52), Rgb(274));
  // Y labels are written upwards from their last character: -20 (tick at
  // y 214) and +20 (y 110) share their "20", and only -20 has a third
  // character above it, its minus.
  const auto digits = [&](int q) { return Patch(27, q - 19, 9, 19); };
  const auto above = [&](int q) { return Patch(27, q - 31, 9, 10); };
  EXPECT_EQ(digits(214), digits(110));
  EXPECT_NE(above(214), std::vector<uint32_t>(9 * 10, kRulerRgb));
  EXPECT_EQ(above(110), std::vector<uint32_t>(9 * 10, kRulerRgb));
  // The view itself: background and the right border in colour 8.
  EXPECT_EQ(Px(200, 100), ui::ViewBackgroundRgb);
  EXPECT_EQ(Px(440, 100), Rgb(8));
}

TEST_F(ViewBackground, NoRulersWithoutTheFlagOrAtTheLeftEdge) {
  const core::TScreenRect windows[] = {{0, 40, 40, 440, 240}, {1, 0, 40, 440, 240}};
  for (const core::TScreenRect& w : windows) {
    core::ViewWindow = w;
    Screen().px.assign(Screen().px.size(), kSentinel);
    SetView(2.6f, 0, 0);
    ui::ClearView();
    EXPECT_EQ(Px(200, 33), kSentinel) << int(w.shown) << " " << w.left;
    EXPECT_EQ(Px(200, 100), ui::ViewBackgroundRgb);
  }
}

TEST_F(ViewBackground, MarginsArePercentOrMillimetresAndFit) {
  struct Case {
    float left, bottom, right, top;
    ui::TWorkAreaMargins mm;
  };
  // The work area is 200 x 100 mm.
  const Case cases[] = {
      {10, 0, -5, 0, {20, 0, 5, 0}},
      {80, 0, 40, 0, {160 * 199.0f / 240, 0, 80 * 199.0f / 240, 0}},
      {0, 50, 0, -60, {0, 50 * 99.0f / 110, 0, 60 * 99.0f / 110}},
      {0, 0, 0, 0, {0, 0, 0, 0}},
  };
  core::WorkAreaBox = {{1, 0, 0}, {5, 200, 100}};
  for (const Case& c : cases) {
    core::LayoutMargins = {{3, c.left, c.bottom}, {0, c.right, c.top}};
    const ui::TWorkAreaMargins m = ui::ComputeWorkAreaMargins();
    EXPECT_NEAR(+m.left, +c.mm.left, 1e-3) << c.left;
    EXPECT_NEAR(+m.bottom, +c.mm.bottom, 1e-3) << c.bottom;
    EXPECT_NEAR(+m.right, +c.mm.right, 1e-3) << c.right;
    EXPECT_NEAR(+m.top, +c.mm.top, 1e-3) << c.top;
  }
}

TEST_F(ViewBackground, DisplayBitsChooseTheMarks) {
  // Work area (0, 0)-(100, 50) at 2 px/mm: (60, 120)-(260, 220) on the screen,
  // its middle at (160, 170); a layout frame 10 mm inside the left and
  // bottom edges runs along y 200.
  core::WorkAreaBox = {{1, 0, 0}, {5, 100, 50}};
  struct Case {
    uint8_t bits, stored;
    bool frame, centre, zero;
  };
  const Case cases[] = {{0, 0, false, false, false}, {1, 1, true, false, false}, {2, 2, false, true, false},
                        {4, 4, false, false, true},  {12, 7, true, true, true}};
  for (const Case& c : cases) {
    Screen().px.assign(Screen().px.size(), kSentinel);
    SetView(2, -10, -10);
    core::LayoutMargins = {{c.bits, -10, -10}, {0, 0, 0}};
    ui::DrawWorkArea(true);
    EXPECT_EQ(+core::LayoutMargins.min.kind, c.stored) << int(c.bits);
    EXPECT_EQ(Px(100, 150), Rgb(261)) << "fill " << int(c.bits);
    EXPECT_EQ(Px(100, 220), Rgb(4)) << "outline " << int(c.bits);
    int frame = 0;
    for (int x = 81; x < 159; ++x) frame += Px(x, 200) == Rgb(4);
    EXPECT_EQ(frame > 0, c.frame) << int(c.bits);
    EXPECT_LT(frame, 159 - 81) << "the frame is dashed";
    EXPECT_EQ(Px(160, 218) == Rgb(4) && Px(62, 170) == Rgb(4), c.centre) << int(c.bits);
    EXPECT_EQ(Px(52, 220) == Rgb(14), c.zero) << int(c.bits);
  }
}

TEST_F(ViewBackground, FillStopsOneInsideTheBorderAndSkipsAreasOutside) {
  SetView(1, 0, 0);  // the view shows (0, 0)-(400, 200)
  const core::TBox2D outside[] = {{{1, 0, 300}, {5, 400, 400}},     // above
                                  {{1, 0, -300}, {5, 400, -1}},     // below
                                  {{1, -300, 0}, {5, -1, 200}},     // left
                                  {{1, 401, 0}, {5, 600, 200}}};    // right
  for (const core::TBox2D& box : outside) {
    Screen().px.assign(Screen().px.size(), kSentinel);
    core::WorkAreaBox = box;
    ui::FillWorkArea();
    int changed = 0;
    for (uint32_t p : Screen().px) changed += p != kSentinel;
    EXPECT_EQ(changed, 0) << box.min.x << " " << box.min.y;
  }
  Screen().px.assign(Screen().px.size(), kSentinel);
  core::WorkAreaBox = {{1, -50, -50}, {5, 500, 300}};
  ui::FillWorkArea();
  EXPECT_EQ(Px(41, 41), Rgb(261));
  EXPECT_EQ(Px(439, 239), Rgb(261));
  EXPECT_EQ(Px(40, 100), kSentinel);
  EXPECT_EQ(Px(200, 40), kSentinel);
  EXPECT_EQ(Px(440, 100), kSentinel);
  EXPECT_EQ(Px(200, 240), kSentinel);
}

TEST_F(ViewBackground, GridLinesFollowTheRulerStep) {
  SetView(2.6f, -10, -10);  // 20 mm steps
  core::WorkAreaBox = {{1, 0, 0}, {5, 100, 50}};
  ui::WorkAreaGridLines = 1;
  ui::FillWorkArea();
  // The line at x = 20 mm, dotted in colour 7: some of its pixels, not all.
  const int x = 40 + 78;
  int on = 0;
  for (int y = 150; y < 200; ++y) on += Px(x, y) == Rgb(7);
  EXPECT_GT(on, 10);
  EXPECT_LT(on, 50);
  EXPECT_EQ(Px(x + 1, 170), Rgb(261));
}

bool HideLayerThree(int16_t layer) { return layer != 3; }
uint8_t TwentyLayers() { return 20; }

TEST_F(ViewBackground, LegendBoxesOnlyWhileTheyEndAboveTheViewBottom) {
  core::LegendRect = {1, 0, 40, 20, 240};
  ui::LayerCountHook = TwentyLayers;
  ui::LayerVisibleHook = HideLayerThree;
  SetView(2.6f, 0, 0);
  ui::ClearView();
  // Boxes at y 40, 60, ..., 200: the one at 220 would end on the bottom edge.
  for (int16_t layer = 0; layer <= 8; ++layer) {
    const int y = 40 + 20 * layer;
    const uint32_t fill = layer == 3 ? Rgb(15) : Rgb(int16_t(ui::LayerColor(layer)));
    EXPECT_EQ(Px(3, y + 3), fill) << layer;
    EXPECT_EQ(Px(0, y + 10), Rgb(15)) << layer;           // outline
    EXPECT_EQ(Px(19, y + 10), 0x6B3D04u) << layer;        // inner shadow
  }
  EXPECT_EQ(Px(3, 225), kLegendRgb);
  EXPECT_EQ(Px(0, 230), kLegendRgb);
}

}  // namespace
