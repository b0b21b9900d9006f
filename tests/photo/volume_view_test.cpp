#include "photo/volume_view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/tool_record.hpp"
#include "core/work_area.hpp"
#include "drawing/layers.hpp"
#include "photo/material_removal.hpp"
#include "relief/preview_relief.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_grids.hpp"
#include "relief/relief_header.hpp"
#include "relief/render_view.hpp"
#include "relief/relief_fixture.hpp"

namespace {

using core::TPathRecord;
using Records = std::vector<TPathRecord>;

std::string Centre(const core::TScreenRect& r) {
  return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
}

// A V tool of the path's own records, then the moves given.
Records WithTool(const Records& moves) {
  core::TToolRecord v{};
  core::InitToolRecord(v, 0);
  v.TipWidth = 0.1f, v.ConeAngle = 30, v.CuttingRadius = 1.5f, v.EngravingDepth = 0.5f, v.ToolNumber = 1;
  Records r;
  for (const TPathRecord& t : core::ToolToPathRecords(v)) r.push_back(t);
  r.insert(r.end(), moves.begin(), moves.end());
  return r;
}

class VolumeView : public relief_test::ReliefFixture {
 protected:
  std::vector<uint8_t> user, backup;

  void SetUp() override {
    ReliefFixture::SetUp();
    photo::ResetVolumeViewState();
    relief::ResetRenderViewState();
    relief_test::THead h;
    h.rows = 30, h.columns = 40, h.rawMax = 500, h.zScale = 0.01f;
    Write("RELAR0.TMR", relief_test::Int16Relief(h, [](int r, int k) { return int16_t(r * 10 + k); }));
    h.rows = 5;
    Write("RELAR0.BAK", relief_test::Int16Relief(h, [](int, int) { return int16_t(7); }));
    user = Read("RELAR0.TMR"), backup = Read("RELAR0.BAK");
  }
  void TearDown() override {
    photo::ResetVolumeViewState();
    relief::ResetRenderViewState();
    ReliefFixture::TearDown();
  }

  void Screen(const std::string& script) {
    Start(script, 800, 600);
    core::ViewWindow = {1, 0, 51, 620, 599};
    core::MouseX = 300, core::MouseY = 200;
    core::WorkAreaBox.min = {0, 0, 0}, core::WorkAreaBox.max = {0, 20, 20};
    drawing::ActiveLayer = 0;
  }

  std::string WritePath(const std::string& name, const Records& r) const {
    Write(name, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(r.data()),
                                     reinterpret_cast<const uint8_t*>(r.data() + r.size())));
    return Path(name);
  }

  // The user's relief and its undo backup are as they were.
  void ExpectUserReliefKept() const {
    EXPECT_EQ(Read("RELAR0.TMR"), user);
    EXPECT_EQ(Read("RELAR0.BAK"), backup);
  }
};

// The new relief's cells span the resolution's pixels of the view; a path
// whose lowest point lies 2 below zero is raised by 2.
TEST_F(VolumeView, CellsFollowTheViewAndALowPathIsRaised) {
  Screen("wait 100000\n");
  const std::string path =
      WritePath("low.TMP", WithTool({{11, 2, 2, 0}, {12, 2, 2, -2}, {12, 18, 18, -1}, {12, 18, 2, 0.5f}}));
  for (const int16_t resolution : {0, 2, 5}) {
    photo::TVolumeSettings s;
    s.limits = 1, s.resolution = resolution;
    relief::TPreviewRelief preview;
    ASSERT_TRUE(photo::RunMaterialRemoval(path, s));
    EXPECT_FLOAT_EQ(photo::LastVolumeRun.lastZOffset, 2.0f);
    core::TReliefHeader h{};
    relief::ReadReliefWorkHeader(h);
    // 16 mm over the 548 pixels of the view's height, `factor` pixels a cell.
    const double step = 16.0 / 548 * photo::RemovalCellFactor(resolution);
    EXPECT_NEAR(h.StepX, step, step / 100) << resolution;
    EXPECT_LT(h.RawMin, 0);  // material was removed
  }
  ExpectUserReliefKept();
}

// Leaving the resolution menu selects the series: six passes, coarse to
// fine; the viewer tools then run on the finest, and the user's relief is
// back when the view ends.
TEST_F(VolumeView, LeavingTheResolutionMenuRunsTheSeries) {
  Screen("wait 1\n");
  ui::TChoiceMenu menu;
  menu.x = 300, menu.y = 200 - 32;
  photo::FillVolumeViewMenu(menu, photo::ReadVolumeSettings());
  const ui::TChoiceMenuLayout layout = ui::LayoutChoiceMenu(menu, 21, 2, 0);
  const std::string path = WritePath("groove.TMP", WithTool({{11, 2, 10, 0}, {12, 2, 10, 0.5f}, {12, 18, 14, 0.5f}}));
  Screen("wait 100\nclick " + Centre(layout.entryRects[1]) + "\nwait 100\nclick 790 590 right\nwait 100\nclick " +
         Centre(layout.entryRects[2]) +
         // The series polls for Esc and may take a click meant for the viewer tools.
         "\nwait 500\nclick 790 590 right\nwait 500\nclick 790 590 right\nwait 500\nclick 790 590 right\nwait 100000\n");
  photo::MaterialRemovalPreview(path);
  EXPECT_EQ(photo::ReadVolumeSettings().resolution, photo::kSeriesResolution);
  EXPECT_EQ(photo::LastVolumeRun.passes, 6);
  EXPECT_EQ(photo::LastVolumeRun.lastResolution, 0);
  ExpectUserReliefKept();
}

// Every other road out of a preview leaves the user's relief as it was: no
// usable tool (error 508), a box below 0.1 mm, the pass after a raster run
// with and without its render.
TEST_F(VolumeView, EveryRoadLeavesTheUserReliefAlone) {
  Screen("answer ok\nwait 100000\n");
  const size_t boxes = Boxes();
  photo::TVolumeSettings s;
  s.limits = 0, s.resolution = 5;
  {
    relief::TPreviewRelief preview;  // a line path and the factory tool of the layer: no tip
    EXPECT_FALSE(photo::RunMaterialRemoval(WritePath("bare.TMP", {{11, 1, 1, 0}, {10, 5, 5, 0}, {10, 9, 1, 0}}), s));
  }
  EXPECT_EQ(Boxes(), boxes + 1);
  ExpectUserReliefKept();

  s.limits = 1;
  {
    relief::TPreviewRelief preview;
    EXPECT_FALSE(photo::RunMaterialRemoval(WritePath("dot.TMP", WithTool({{11, 5, 5, 0}, {12, 5.05f, 5, 1}})), s));
  }
  ExpectUserReliefKept();

  const std::string path = WritePath("raster.TMP", WithTool({{11, 2, 10, 0}, {12, 2, 10, 0.5f}, {12, 18, 10, 0.5f}}));
  for (const bool show : {false, true}) {
    const int32_t renders = relief::LastRender.renders, passes = photo::LastVolumeRun.passes;
    photo::PreviewPathMaterialRemoval(path, show, 1.0f);
    EXPECT_EQ(photo::LastVolumeRun.passes, passes + 1);
    EXPECT_EQ(relief::LastRender.renders, renders + (show ? 1 : 0));
    ExpectUserReliefKept();
  }
  const int32_t passes = photo::LastVolumeRun.passes;
  photo::PreviewPathMaterialRemoval(WritePath("plain.TMP", {{11, 1, 1, 0}, {10, 5, 5, 0}}), true, 1.0f);
  EXPECT_EQ(photo::LastVolumeRun.passes, passes);  // no tool records: nothing happens
  const relief::TRenderSettings r = relief::ReadRenderSettings();
  EXPECT_EQ(r.lightX, 30.0f);
  EXPECT_EQ(r.heightCode, 4);
  ExpectUserReliefKept();
}

// Esc within a pass brings back the relief before it (the previous pass of
// a series); the user's relief is untouched when the preview ends.
TEST_F(VolumeView, EscInAPassBringsThePassBeforeBack) {
  Records moves = {{11, 1, 1, 0}};
  for (int i = 0; i < 40000; ++i) moves.push_back({12, 1 + (i % 2) * 18.0f, 1 + i * 0.00045f, 0.5f});
  const std::string path = WritePath("long.TMP", WithTool(moves));
  Screen("wait 100000\n");
  core::TBox3D box{};
  box.max = {0, 20, 20, 1};
  {
    relief::TPreviewRelief preview;
    core::TToolRecord tool{};
    ASSERT_TRUE(photo::SimulatePathOnNewRelief(path, tool, false, box, 5, 0, false));
    const std::vector<uint8_t> first = test_support::ReadFileBytes(relief::ReliefWorkFileName());
    Screen("key Esc\nanswer yes\nwait 100000\n");
    EXPECT_FALSE(photo::SimulatePathOnNewRelief(path, tool, false, box, 4, 0, false));
    EXPECT_EQ(core::IoErrorCode, 1);
    EXPECT_EQ(test_support::ReadFileBytes(relief::ReliefWorkFileName()), first);
  }
  ExpectUserReliefKept();
}

}  // namespace
