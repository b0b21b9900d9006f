// The work area: the zero-point code of a box and the limits of a grid
// point, the margins in millimetres, the refusal of a work area too narrow,
// centring the work area on the zero point (the drawing and its text lines
// move along), and placing the drawing with the mouse, turned by F3.
#include "drawing/work_area_dialog.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/param_records.hpp"
#include "drawing/layers.hpp"
#include "drawing/text_head_file.hpp"
#include "drawing_fixture.hpp"
#include "ui/view_background.hpp"

namespace {

using drawing_test::Records;
using drawing_test::ReadPath;
using drawing_test::WritePath;

core::TBox2D Box(float x1, float y1, float x2, float y2) { return {{0, x1, y1}, {0, x2, y2}}; }

std::vector<std::string> shown;

class WorkArea : public drawing_test::DrawingFixture {
 protected:
  void SetUp() override {
    shown.clear();
    DrawingFixture::SetUp();
    test_support::WriteNumberedTexts(Path("TRUV.TX0"), 5200);
    Start("answer ok\nwait 100000\n");
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { shown.push_back(text); };
  }
};

TEST(ZeroPoint, CodeOfTheBoxAndItsMarker) {
  struct Case {
    core::TBox2D box;
    uint8_t code;
    int16_t marker;
  };
  const Case cases[] = {
      {Box(0, 0, 100, 100), 'L', 25},           {Box(-50, -50, 50, 50), 'Z' + 64, 23},
      {Box(0, -100, 100, 0), 'L' + 128, 19},    {Box(-100, -80, 0, 0), 'R' + 128, 21},
      {Box(10, 0, 100, 100), 0, drawing::kZeroMarkerFree},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drawing::ZeroPointCodeOf(c.box), +c.code) << c.box.min.x << " " << c.box.min.y;
    EXPECT_EQ(drawing::ZeroPointMarker(c.code), +c.marker) << int(c.code);
  }
}

TEST(ZeroPoint, EveryGridMarkerGivesBackItsOwnCode) {
  for (int16_t marker = drawing::kZeroMarkerFirst; marker < drawing::kZeroMarkerFree; ++marker) {
    core::TBox2D box{};
    drawing::LimitsFromSize(marker, 200, 80, box);
    EXPECT_EQ(drawing::ZeroPointMarker(drawing::ZeroPointCodeOf(box)), marker);
  }
}

TEST(ZeroPoint, TopRightWithWidthAndHeight) {
  core::TBox2D box{};
  drawing::LimitsFromSize(21, 200, 80, box);
  EXPECT_EQ(+box.min.x, -200.0f);
  EXPECT_EQ(+box.max.x, 0.0f);
  EXPECT_EQ(+box.min.y, -80.0f);
  EXPECT_EQ(+box.max.y, 0.0f);
}

TEST_F(WorkArea, MarginsArePercentWhenPositiveAndMillimetresWhenNegative) {
  core::WorkAreaBox = Box(0, 0, 200, 100);
  core::LayoutMargins = {{7, 10.0f, -5.0f}, {0, 0.0f, 0.0f}};
  const ui::TWorkAreaMargins m = ui::ComputeWorkAreaMargins();
  EXPECT_FLOAT_EQ(+m.left, 20.0f);
  EXPECT_FLOAT_EQ(+m.bottom, 5.0f);
}

TEST_F(WorkArea, ANarrowWorkAreaIsRefusedAndTheOldOneKept) {
  const core::TBox2D before = Box(0, 0, 100, 100);
  core::WorkAreaBox = Box(0, 0, 0.0005f, 50);
  EXPECT_FALSE(drawing::StoreWorkAreaLimits(before));
  EXPECT_EQ(+core::WorkAreaBox.max.x, 100.0f);
  ASSERT_EQ(shown.size(), 1u);
}

TEST_F(WorkArea, CentreOnZeroMovesWorkAreaLayersAndTextLines) {
  core::WorkAreaBox = Box(10, 20, 110, 70);
  WritePath(drawing::LayerFileName(2), {{11, 10, 20, 0}, {10, 30, 40, 0}});
  core::TTextLinesHead head{};
  drawing::InitTextLinesHeader(head);
  core::TTextLine line{};
  drawing::InitNewTextParams(line.params);
  line.params.x = 60, line.params.y = 45;
  line.params.text.Set("A");
  head.lineCount = 1;
  std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
  bytes.append(reinterpret_cast<const char*>(&line), sizeof line);
  std::ofstream(drawing::TextLinesFileName(), std::ios::binary) << bytes;

  drawing::CentreWorkAreaOnZero();

  EXPECT_EQ(+core::WorkAreaBox.min.x, -50.0f);
  EXPECT_EQ(+core::WorkAreaBox.max.x, 50.0f);
  EXPECT_EQ(+core::WorkAreaBox.min.y, -25.0f);
  EXPECT_EQ(+core::WorkAreaBox.max.y, 25.0f);
  const Records r = ReadPath(drawing::LayerFileName(2));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_FLOAT_EQ(+r[0].x, -50.0f);
  EXPECT_FLOAT_EQ(+r[0].y, -25.0f);
  EXPECT_FLOAT_EQ(+r[1].x, -30.0f);
  EXPECT_FLOAT_EQ(+r[1].y, -5.0f);
  const std::string after = test_support::ReadFile(drawing::TextLinesFileName());
  core::TTextParams moved;
  std::memcpy(&moved, after.data() + sizeof head, sizeof moved);
  EXPECT_FLOAT_EQ(+moved.x, 0.0f);
  EXPECT_FLOAT_EQ(+moved.y, 0.0f);
  core::TWorkAreaParams w{};
  core::ReadParamBlock(core::kWorkAreaBlock, &w, int(sizeof w));
  EXPECT_EQ(+w.WorkAreaBox.min.x, -50.0f);
}

// F3 twice turns the outline and the lines by 60 degrees; the click places it.
TEST_F(WorkArea, PlacingWithTwoF3TurnsTheDrawingSixtyDegrees) {
  core::WorkAreaBox = Box(0, 0, 100, 100);
  ui::FitViewToRect(core::WorkAreaBox);
  WritePath(drawing::LayerFileName(0), {{11, 20, 20, 0}, {10, 60, 20, 0}, {10, 60, 40, 0}});
  int16_t sx = 0, sy = 0;
  ui::WorldToScreen(50, 50, sx, sy);
  Start("key F3\nkey F3\nclick " + std::to_string(sx) + " " + std::to_string(sy) + "\nwait 100000\n");
  drawing::PlaceDrawingWithMouse();
  const Records r = ReadPath(drawing::LayerFileName(0));
  ASSERT_EQ(r.size(), 3u);
  const double turned = std::atan2(r[1].y - r[0].y, r[1].x - r[0].x) * 180.0 / M_PI;
  EXPECT_NEAR(turned, 60.0, 0.01);
  EXPECT_NEAR(std::hypot(r[1].x - r[0].x, r[1].y - r[0].y), 40.0, 0.01);
}

TEST_F(WorkArea, EscWhilePlacingChangesNoFile) {
  const Records drawing = {{11, 20, 20, 0}, {10, 60, 20, 0}};
  WritePath(drawing::LayerFileName(0), drawing);
  const std::string before = test_support::ReadFile(drawing::LayerFileName(0));
  Start("key F3\nkey Esc\nwait 100000\n");
  drawing::PlaceDrawingWithMouse();
  EXPECT_EQ(test_support::ReadFile(drawing::LayerFileName(0)), before);
}

}  // namespace

namespace {

// The dialog: a width of 0.005 typed and OK given is refused with the
// warning; the old work area and its settings stay.
TEST_F(WorkArea, OkWithATinyWidthWarnsAndKeepsTheOldArea) {
  core::WorkAreaBox = Box(0, 0, 100, 100);
  core::TWorkAreaParams before{};
  core::ReadParamBlock(core::kWorkAreaBlock, &before, int(sizeof before));
  Start("key Down\ntext 0.005\nkey F1\nanswer ok\nwait 100000\n");
  shown.clear();
  drawing::WorkAreaDialog();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("Text 1610"), std::string::npos) << shown[0];
  EXPECT_EQ(+core::WorkAreaBox.max.x, 100.0f);
  core::TWorkAreaParams after{};
  core::ReadParamBlock(core::kWorkAreaBlock, &after, int(sizeof after));
  EXPECT_EQ(std::memcmp(&before, &after, sizeof after), 0);
}

// Esc leaves every file and setting as it was.
TEST_F(WorkArea, EscInTheDialogChangesNothing) {
  WritePath(drawing::LayerFileName(0), {{11, 20, 20, 0}, {10, 60, 20, 0}});
  const std::string layer = test_support::ReadFile(drawing::LayerFileName(0));
  const core::TBox2D area = core::WorkAreaBox;
  Start("key Down\ntext 250\nkey Esc\nwait 100000\n");
  drawing::WorkAreaDialog();
  EXPECT_EQ(std::memcmp(&area, &core::WorkAreaBox, sizeof area), 0);
  EXPECT_EQ(test_support::ReadFile(drawing::LayerFileName(0)), layer);
}

}  // namespace
