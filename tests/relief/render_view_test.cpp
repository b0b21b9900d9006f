#include "relief/render_view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/param_store.hpp"
#include "relief/preview_relief.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_header.hpp"
#include "relief_fixture.hpp"

namespace {

using relief_test::ReliefFixture;

std::string Centre(const core::TScreenRect& r) {
  return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
}

// A hill in the middle of a flat relief.
std::vector<uint8_t> Hill(uint16_t rows, uint16_t columns) {
  relief_test::THead h;
  h.rows = rows, h.columns = columns, h.rawMin = 0, h.rawMax = 1000, h.stepX = h.stepY = 0.1f, h.zScale = 0.001f;
  return relief_test::Int16Relief(h, [&](int r, int k) {
    const double d = std::hypot(r - rows / 2.0, k - columns / 2.0) / (std::min(rows, columns) / 2.0);
    return int16_t(d < 1 ? 1000 * (1 - d * d) : 0);
  });
}

int gPadCalls = 0;
float gReduceFactor = 0;

class RenderView : public ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    relief::ResetRenderViewState();
    relief::ReliefOperations = {};
    gPadCalls = 0, gReduceFactor = 0;
  }
  void TearDown() override {
    relief::ReliefOperations = {};
    relief::ResetRenderViewState();
    ReliefFixture::TearDown();
  }

  relief::TRenderOptions Options(uint8_t heightCode, float tilt) const {
    relief::TRenderOptions o;
    o.heightCode = heightCode, o.sizeOption = 2, o.smoothing = 3, o.tilt = tilt;
    o.light = relief::RenderLight(30, -30, 1000, 12);
    return o;
  }

  void SetAngles(float tilt, float rotation, float lightX) {
    relief::TRenderSettings s = relief::ReadRenderSettings();
    s.tilt = tilt, s.rotation = rotation, s.lightX = lightX, s.lightY = 0, s.lightDistance = 1000;
    relief::WriteRenderSettings(s);
  }

  // Where the view's menu entries lie for the mouse at (300, 200).
  core::TScreenRect Entry(int n, const relief::TRenderSettings& s, bool angled) const {
    ui::TChoiceMenu m;
    m.x = 300, m.y = 200 - 32;
    relief::FillRenderMenu(m, s, angled);
    return ui::LayoutChoiceMenu(m, 21, 2, 0).entryRects[size_t(n - 1)];
  }

  // Start() loads the factory settings: the angles are set after it.
  void RunView(const std::string& script, float tilt, float rotation, float lightX) {
    Start(script, 800, 600);
    SetAngles(tilt, rotation, lightX);
    core::ViewWindow = {1, 0, 51, 620, 599};
    core::MouseX = 300, core::MouseY = 200;
    core::Hooks.ViewNavigatorPad = [](const std::string&, uint8_t) { ++gPadCalls; };
    relief::RunReliefRenderView();
  }
};

TEST_F(RenderView, HeightFactorActsOnlyOnATiltedView) {
  Write("RELAR0.TMR", Hill(40, 60));
  const auto render = [&](uint8_t code, float tilt) {
    EXPECT_TRUE(relief::RenderReliefPreview(Path("RELAR0.TMR"), Path("out.tmr"), Path("scratch.tmr"),
                                            Options(code, tilt), -1));
    return Read("out.tmr");
  };
  EXPECT_EQ(render(1, 0), render(4, 0));
  EXPECT_NE(render(1, 0.5f), render(4, 0.5f));
  EXPECT_EQ(relief::LastRender.renders, 4);
}

// A fine tilted or turned view whose picture would pass a relief's columns
// or the cells a render may take is projected at the finest step that fits,
// not refused.
TEST_F(RenderView, AFineAngledViewTooLargeForAPictureIsProjectedAtTheFinestStepThatFits) {
  constexpr double kDegree = 3.14159265358979323846 / 180;
  const struct {
    const char* what;
    int32_t rows, columns;
    double tilt, rotation;
    bool columnsLimit;  // the relief's columns bound it, else the cells
  } cases[] = {{"20000 columns at 30 degrees tilt", 2, 20000, 30, 0, true},
               {"3500 x 3500 at the factory 30/30 degrees", 3500, 3500, 30, 30, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    relief::TReliefGrid grid;
    ASSERT_TRUE(relief::InitReliefHeader(grid.header, c.rows, c.columns, 0, 1000, 0.1f, 0.1f, 0.001f, 0, 0, 0, "t"));
    ASSERT_TRUE(relief::AllocInt16ReliefGrid(grid));
    relief::FillInt16ReliefGrid(grid, 500);
    core::IoErrorCode = 0, core::FileErrorState = 0;
    relief::ProjectReliefGrid(grid, float(c.tilt * kDegree), float(c.rotation * kDegree), 1.0f, 2);
    ASSERT_EQ(core::IoErrorCode, 0);
    EXPECT_EQ(core::FileErrorState, 0);
    const double columns = grid.Columns(), rows = grid.Rows();
    EXPECT_EQ(core::ReliefHeaderName(grid.header), "ProjAnsicht");
    EXPECT_LE(columns, core::kMaxReliefColumns);
    EXPECT_LE(columns * rows, 64.0e6);
    // The finest that fits: within a few percent of the bound.
    EXPECT_GE(c.columnsLimit ? columns / core::kMaxReliefColumns : columns * rows / 64.0e6, 0.98);
    // Both directions coarsened alike: the picture keeps its proportions
    // (the thin strip's rows are widened to the least a picture has).
    if (!c.columnsLimit) {
      EXPECT_NEAR(grid.header.StepX / grid.header.StepY, 1.0, 1e-3);
    }
  }
}

// A top view of 2000 columns with size option 1 is shaded from the copy
// reduced by half; option 2 and a smaller relief take the relief itself.
TEST_F(RenderView, LargeReliefRendersFromAReducedCopy) {
  Write("RELAR0.TMR", Hill(20, 2000));
  relief::ReliefOperations.ReduceReliefFile = [](const std::string&, const std::string& target, float factor) {
    gReduceFactor = factor;
    relief_test::THead h;
    h.rows = 10, h.columns = 1000, h.rawMax = 1000, h.stepX = h.stepY = 0.2f, h.zScale = 0.001f;
    const std::vector<uint8_t> b = relief_test::Int16Relief(h, [](int, int k) { return int16_t(k); });
    return core::WriteWholeFile(target, std::string(b.begin(), b.end()));
  };
  relief::TRenderOptions o = Options(2, 0);
  o.sizeOption = 1;
  ASSERT_TRUE(relief::RenderReliefPreview(Path("RELAR0.TMR"), Path("out.tmr"), Path("half.tmr"), o, -1));
  EXPECT_FLOAT_EQ(gReduceFactor, 0.5f);
  EXPECT_EQ(relief::LastRender.columns, 1000);
  gReduceFactor = 0;
  o.sizeOption = 2;
  ASSERT_TRUE(relief::RenderReliefPreview(Path("RELAR0.TMR"), Path("out.tmr"), Path("half.tmr"), o, -1));
  EXPECT_EQ(gReduceFactor, 0.0f);
  EXPECT_EQ(relief::LastRender.columns, 2000);
}

// Esc on the projection panel: the next render is a top view, block 5
// keeps its angles; the user's relief is the same afterwards.
TEST_F(RenderView, EscOnTheProjectionPanelGivesATopViewAndKeepsTheAngles) {
  Write("RELAR0.TMR", Hill(40, 60));
  const std::vector<uint8_t> user = Read("RELAR0.TMR");
  SetAngles(30, 20, 30);
  const relief::TRenderSettings s = relief::ReadRenderSettings();
  RunView("wait 100\nclick " + Centre(Entry(1, s, true)) + "\nwait 100\nclick 700 300 right\nwait 100\nclick " +
          Centre(Entry(6, s, false)) + "\nwait 100\nclick 10 10 right\nwait 100000\n",
          30, 20, 30);
  EXPECT_EQ(relief::LastRender.renders, 1);
  EXPECT_EQ(relief::LastRender.tilt, 0.0f);
  EXPECT_EQ(relief::LastRender.rotation, 0.0f);
  EXPECT_EQ(relief::LastRender.columns, 60);
  EXPECT_EQ(relief::ReadRenderSettings().tilt, 30.0f);
  EXPECT_EQ(relief::ReadRenderSettings().rotation, 20.0f);
  EXPECT_EQ(Read("RELAR0.TMR"), user);
  EXPECT_EQ(gPadCalls, 0);
}

// After an accepted light the zoom entry renders instead of opening the
// view pad; the next zoom opens the pad.
TEST_F(RenderView, ZoomAfterALightChangeRendersFirst) {
  Write("RELAR0.TMR", Hill(40, 60));
  const std::vector<uint8_t> user = Read("RELAR0.TMR");
  SetAngles(0, 0, 30);
  const relief::TRenderSettings s = relief::ReadRenderSettings();
  Start("wait 1\n", 800, 600);
  core::ViewWindow = {1, 0, 51, 620, 599};
  const relief::TRenderLightLayout light = relief::RenderLightDialogLayout();
  RunView("wait 100\nclick " + Centre(Entry(6, s, false)) + "\nwait 100\nclick " + Centre(Entry(2, s, false)) +
          "\nwait 100\nclick " + Centre(light.buttons[9]) + "\nwait 100\nclick " + Centre(Entry(6, s, false)) +
          "\nwait 100\nclick " + Centre(Entry(6, s, false)) + "\nwait 100\nclick 10 10 right\nwait 100000\n",
          0, 0, 30);
  EXPECT_EQ(relief::LastRender.renders, 2);  // the first zoom, and the one after the light
  EXPECT_EQ(gPadCalls, 1);
  EXPECT_EQ(Read("RELAR0.TMR"), user);
}

// A render cancelled with Esc says so on the info line and leaves the
// view's menu open: the next zoom renders; the user's relief stays.
TEST_F(RenderView, ACancelledRenderKeepsTheMenuOpen) {
  Write("RELAR0.TMR", Hill(400, 300));
  const std::vector<uint8_t> user = Read("RELAR0.TMR");
  SetAngles(0, 0, 30);
  const relief::TRenderSettings s = relief::ReadRenderSettings();
  RunView("wait 100\nclick " + Centre(Entry(6, s, false)) + "\nkey Esc\nanswer yes\nwait 100\nclick " +
              Centre(Entry(6, s, false)) + "\nwait 100\nclick 10 10 right\nwait 100000\n",
          0, 0, 30);
  EXPECT_EQ(relief::LastRender.renders, 1);
  EXPECT_EQ(Boxes(), 1u);  // the Esc question, no message besides
  EXPECT_EQ(gPadCalls, 0);
  EXPECT_EQ(Read("RELAR0.TMR"), user);
}

// WX at 85 and button 4 held: 90, not 95; OK stores it and makes the light.
TEST_F(RenderView, LightAnglesStayWithinNinetyDegrees) {
  SetAngles(0, 0, 85);
  Start("wait 1\n", 800, 600);
  core::ViewWindow = {1, 0, 51, 620, 599};
  const relief::TRenderLightLayout l = relief::RenderLightDialogLayout();
  Start("wait 100\npress " + Centre(l.buttons[3]) + "\nwait 700\nrelease " + Centre(l.buttons[3]) +
            "\nwait 100\nclick " + Centre(l.buttons[9]) + "\nwait 100000\n",
        800, 600);
  SetAngles(0, 0, 85);
  core::ViewWindow = {1, 0, 51, 620, 599};
  core::TPathRecord light{};
  ASSERT_TRUE(relief::RunRenderLightDialog(light));
  EXPECT_EQ(relief::ReadRenderSettings().lightX, 90.0f);
  EXPECT_EQ(light.kind, 12);
  EXPECT_NEAR(light.x, -1000.0f, 0.01f);
  EXPECT_NEAR(light.z, 1000.0f, 0.01f);
}

}  // namespace
