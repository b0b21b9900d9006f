// The work view on the headless screen, judged by its pixels: the zoom
// menu's 100%, the relief background that takes over a redraw, pad moves at
// the edge of the work area, the active layer on top, the repaint after a
// wheel zoom, and the layer tools a new job resets only when allowed.
#include "drawing/work_view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/base_drawing.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/main_window.hpp"
#include "core/tool_record.hpp"
#include "drawing/drawing_fixture.hpp"
#include "drawing/layers.hpp"
#include "drawing/view_zoom.hpp"
#include "drawing/work_files.hpp"
#include "platform/images.hpp"
#include "ui/choice_menu.hpp"
#include "ui/display_mode_hooks.hpp"
#include "ui/view_input.hpp"

namespace {

using drawing_test::Records;
using drawing_test::WritePath;

uint8_t gReliefMode = 0;
constexpr uint32_t kReliefRgb = 0x00808000;

class WorkView : public drawing_test::DrawingFixture {
 protected:
  // Palette entries of their own for the fixed colours, so that every layer
  // shows in a colour of its own.
  void SetUp() override {
    DrawingFixture::SetUp();
    uint8_t rgb[3 * 32];
    for (int i = 0; i < 32; ++i) rgb[3 * i] = uint8_t(7 * i), rgb[3 * i + 1] = uint8_t(250 - 7 * i), rgb[3 * i + 2] = 99;
    core::SetPaletteColors(rgb, 0, 32);
  }
  void TearDown() override {
    if (HasFailure())
      platform::SaveSurfacePng(platform::Host().Screen(),
                               std::string("work_view_failed_") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
    DrawingFixture::TearDown();
  }
  static uint32_t Px(int x, int y) { return platform::Host().Screen().At(x, y) & 0xFFFFFF; }
  static uint32_t PxAt(float x, float y) {
    int16_t sx = 0, sy = 0;
    ui::WorldToScreen(x, y, sx, sy);
    return Px(sx, sy);
  }
  static uint32_t LayerRgb(int16_t n) { return core::DrawDC->Resolve(core::ColorOfNumber(ui::LayerColor(n))) & 0xFFFFFF; }
  static core::TBox2D Box(float x1, float y1, float x2, float y2) { return {{1, x1, y1}, {5, x2, y2}}; }
  // A horizontal line across the work area at height y.
  void Line(int16_t layer, float y) {
    WritePath(drawing::LayerFileName(layer), {{11, 10, y, 0}, {10, 90, y, 0}});
  }
};

TEST_F(WorkView, HundredPercentShowsExactlyTheWorkArea) {
  drawing::RedrawView("", Box(-200, -200, 400, 400), 2);
  ui::TChoiceMenu probe = drawing::ZoomMenuRecord();
  const ui::TChoiceMenuLayout layout = ui::LayoutChoiceMenu(probe, 21, 2, 0);
  const core::TScreenRect e = layout.entryRects[6];  // "100%"
  const std::string at = std::to_string((e.left + e.right) / 2) + " " + std::to_string((e.top + e.bottom) / 2);
  Start("wait 100\nmove " + at + "\ndrag " + at + " " + at + "\nwait 100000\n");
  drawing::RedrawView("", Box(-200, -200, 400, 400), 2);
  drawing::ZoomMenu("", 2, 0);

  const core::TBox2D v = ui::CurrentViewBox;
  EXPECT_EQ(+v.min.x, 0.0f);
  EXPECT_EQ(+v.min.y, 0.0f);
  EXPECT_EQ(+v.max.x, 100.0f);
  EXPECT_EQ(+v.max.y, 100.0f);
  // The view is as high as the work area and its margin; down the middle
  // column the work area's fill runs from its top to its bottom edge.
  int16_t cx = 0, top = 0, bottom = 0;
  ui::WorldToScreen(50, 100, cx, top);
  ui::WorldToScreen(50, 0, cx, bottom);
  EXPECT_LE(top - core::ViewWindow.top, ui::ViewMarginPx);
  EXPECT_LE(core::ViewWindow.bottom - bottom, ui::ViewMarginPx);
  const uint32_t fill = PxAt(50, 50);
  EXPECT_EQ(Px(cx, top + 2), fill);
  EXPECT_EQ(Px(cx, bottom - 2), fill);
  EXPECT_NE(Px(cx, top - 2), fill);
  EXPECT_NE(Px(cx, bottom + 2), fill);
}

TEST_F(WorkView, AReliefShownAndPresentTakesOverTheRedraw) {
  ui::DisplayModeHooks.DrawReliefMode = [](uint8_t mode) {
    gReliefMode = mode;
    core::FillBar(core::ViewWindow.left, core::ViewWindow.top, core::ViewWindow.right, core::ViewWindow.bottom,
                  kReliefRgb);
    return true;
  };
  Line(0, 50);
  drawing::CountLayerRecords();
  for (bool reliefOn : {false, true}) {
    gReliefMode = 0;
    WritePath(Path("RELAR0.TMR"), Records(reliefOn ? 20 : 0, {10, 0, 0, 0}));  // 260 bytes: more than its head
    core::DisplayModeFlags = 0x02;
    drawing::RedrawDrawing(0);
    EXPECT_EQ(core::DisplayMode, reliefOn ? 5 : 0) << reliefOn;
    EXPECT_EQ(gReliefMode, reliefOn ? 5 : 0) << reliefOn;
    EXPECT_EQ(PxAt(5, 5) == kReliefRgb, reliefOn) << reliefOn;
    EXPECT_EQ(PxAt(50, 50), LayerRgb(0)) << "the layers come over the relief";
  }
}

TEST_F(WorkView, PadMovesStopAtTheWorkAreaAndDrawNothing) {
  drawing::RedrawView("", core::WorkAreaBox, 0);
  ASSERT_LT(ui::ViewOriginX, 0.0f);
  core::FillBar(10, 60, 20, 70, 0x00FF0000);  // a mark a redraw would clear
  EXPECT_FALSE(drawing::ExecuteNavigatorChoice("", 0, 4));  // left, already past the edge
  EXPECT_FALSE(drawing::ExecuteNavigatorChoice("", 0, 8));  // down, likewise
  EXPECT_EQ(Px(15, 65), 0x00FF0000u);
  EXPECT_EQ(+ui::CurrentViewBox.min.x, 0.0f);

  drawing::RedrawView("", Box(40, 40, 60, 60), 0);
  const float width = ui::ViewEndX - ui::ViewOriginX;
  EXPECT_TRUE(drawing::ExecuteNavigatorChoice("", 0, 4));
  EXPECT_NEAR(+ui::CurrentViewBox.min.x, 40 - 0.7f * width, 1e-3f);
  EXPECT_NE(Px(15, 65), 0x00FF0000u);
}

TEST_F(WorkView, TheActiveLayerIsDrawnLast) {
  Line(0, 50);
  Line(1, 50);
  drawing::CountLayerRecords();
  for (uint8_t active : {uint8_t(0), uint8_t(1)}) {
    drawing::ActiveLayer = active;
    drawing::RedrawView("", core::WorkAreaBox, 0);
    EXPECT_EQ(PxAt(50, 50), LayerRgb(active)) << +active;
  }
  drawing::LayerVisible[1] = 0;
  drawing::RedrawView("", core::WorkAreaBox, 0);
  EXPECT_EQ(PxAt(50, 50), LayerRgb(0));
}

// The view of the tool paths as their tools' tracks: without a drawer of
// the tracks the paths themselves are drawn, never an empty grid.
TEST_F(WorkView, ToolPathsShowWithoutATrackDrawer) {
  const auto kept = ui::DisplayModeHooks.DrawVectorFileWithTool;
  ui::DisplayModeHooks.DrawVectorFileWithTool = nullptr;
  WritePath(drawing::ToolPathLayerFileName(0), {{11, 10, 40, 0}, {10, 90, 40, 0}});
  drawing::RedrawView("", core::WorkAreaBox, 4);
  ui::DisplayModeHooks.DrawVectorFileWithTool = kept;
  EXPECT_EQ(PxAt(50, 40), LayerRgb(0));
  EXPECT_NE(PxAt(50, 60), LayerRgb(0));
}

TEST_F(WorkView, AWheelZoomRepaintsThroughTheWorkView) {
  core::ViewRedrawHook = drawing::RepaintWorkView;
  Line(0, 30);
  drawing::CountLayerRecords();
  drawing::RedrawView("", core::WorkAreaBox, 0);
  const float scale = ui::ViewScaleX;
  ui::MouseWorldPoint = {0, 50, 50};
  core::WheelDelta = 120;
  ui::ApplyWheelDelta();
  EXPECT_NE(ui::ViewScaleX, scale);
  EXPECT_EQ(core::DisplayMode, 0);
  EXPECT_EQ(PxAt(50, 30), LayerRgb(0)) << "the line again, at its zoomed place";
  // Modes another picture owns are left alone.
  core::DisplayMode = 254;
  core::FillBar(10, 60, 20, 70, 0x00FF0000);
  drawing::RepaintWorkView();
  EXPECT_EQ(Px(15, 65), 0x00FF0000u);
}

TEST_F(WorkView, ANewJobResetsTheLayerToolsOnlyWhenAllowed) {
  auto table = std::make_unique<core::TToolTable>();
  core::ReadParamBlock(core::kToolTableBlock, table->data(), int(sizeof(core::TToolTable)));
  (*table)[3].Name.Set("Stichel");
  (*table)[60].Name.Set("Bohrer");
  core::WriteParamBlock(core::kToolTableBlock, table->data(), int(sizeof(core::TToolTable)));
  auto name = [&](int n) {
    core::ReadParamBlock(core::kToolTableBlock, table->data(), int(sizeof(core::TToolTable)));
    return (*table)[size_t(n)].Name.Get();
  };
  uint8_t block0[152] = {};
  core::ReadParamBlock(0, block0, 152);
  block0[103] &= uint8_t(~1);
  core::WriteParamBlock(0, block0, 152);
  core::FillBar(10, 60, 20, 70, 0x00FF0000);
  drawing::DeleteWorkFiles(drawing::kWorkLayerToolTable);  // byte 103 bit 0 clear: nothing at all
  EXPECT_EQ(name(3), "Stichel");
  EXPECT_EQ(Px(15, 65), 0x00FF0000u) << "no redraw";
  EXPECT_FALSE(std::filesystem::exists(Path("TRUV.PAR"))) << "no save";

  block0[103] |= 1;
  core::WriteParamBlock(0, block0, 152);
  drawing::DeleteWorkFiles(drawing::kWorkLayerToolTable);
  EXPECT_EQ(name(3), "");
  EXPECT_EQ(name(60), "Bohrer");
  EXPECT_NE(Px(15, 65), 0x00FF0000u);
}

}  // namespace
