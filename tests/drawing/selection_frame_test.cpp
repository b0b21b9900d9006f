// The selection's frame: where the handle squares lie, what a drag of a
// handle does to the selection file, the transforms of the panel about
// their reference points, and that tool, pen and arc records survive a
// transform with their values (only points move).
#include "drawing/selection_frame.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/input_polling.hpp"
#include "drawing/drawing_fixture.hpp"
#include "drawing/transform_panel.hpp"
#include "drawing/vector_files.hpp"
#include "drawing/work_files.hpp"
#include "ui/view_input.hpp"

namespace {

using drawing_test::ReadPath;
using drawing_test::Records;
using drawing_test::SameRecord;
using drawing_test::TPathRecord;
using drawing_test::WritePath;

class SelectionFrame : public drawing_test::DrawingFixture {
 protected:
  // The undo store is allocated and its hooks are pointed at the drawing's layer and selection
  // globals, so RestoreUndoPoint can find the files. TearDown undoes this in reverse order.
  void SetUp() override {
    DrawingFixture::SetUp();
    drawing::ResetSelectionFrameState();
    drawing::ResetTransformSettings();
    core::ResetWorkBackupState();
    core::AllocUndoStore();
    core::UndoHooks = {};
    core::UndoHooks.LayerCount = [] { return drawing::LayerCount; };
    core::UndoHooks.ActiveLayer = [] { return drawing::ActiveLayer; };
    core::UndoHooks.LayerFileName = drawing::LayerFileName;
    core::UndoHooks.HasSelection = [] { return drawing::HasSelection != 0; };
    core::UndoHooks.SetHasSelection = [](bool on) { drawing::HasSelection = on ? 1 : 0; };
  }
  void TearDown() override {
    core::FreeUndoStore();
    core::UndoHooks = {};
    core::ResetWorkBackupState();
    drawing::ResetSelectionFrameState();
    drawing::ResetTransformSettings();
    DrawingFixture::TearDown();
  }
  std::string Sel() const { return Path("VekAR1.TMP"); }
  // A test selection is both the file and the HasSelection flag; a file alone would not count.
  void Select(const Records& r) {
    WritePath(Sel(), r);
    drawing::HasSelection = 1;
  }
  static core::TBox2D Box(float x1, float y1, float x2, float y2) { return {{1, x1, y1}, {5, x2, y2}}; }
  // The box is measured from the selection file just before the transform, so reference points
  // follow the current contents.
  void Apply(int16_t op, int16_t mode, int16_t ref, float x, float y, float z, bool copy = false) {
    drawing::TransformSettings.operation = op;
    drawing::TransformSettings.mode = mode;
    drawing::TransformSettings.referencePoint = ref;
    drawing::TransformSettings.values[0] = x;
    drawing::TransformSettings.values[1] = y;
    drawing::TransformSettings.values[2] = z;
    core::TBox2D box{};
    drawing::VectorFileBox2DBuffered(Sel(), true, box);
    drawing::ApplySelectionTransform(box, copy);
  }
  // Sx and Sy convert one axis each; the other coordinate is passed as 0 and ignored.
  static int16_t Sx(float x) {
    int16_t sx = 0, sy = 0;
    ui::WorldToScreen(x, 0, sx, sy);
    return sx;
  }
  static int16_t Sy(float y) {
    int16_t sx = 0, sy = 0;
    ui::WorldToScreen(0, y, sx, sy);
    return sy;
  }
  // Runs the script's press and hands the held button to the drag.
  bool Drag(const std::string& script) {
    // The long wait keeps the script from running out during the drag.
    Start(script + "\nwait 100000\n");
    // Input is polled at most 50 times, until MouseButtons() reports 2, so a script whose press
    // never arrives cannot hang the test.
    for (int i = 0; i < 50 && core::MouseButtons() != 2; ++i) ui::PollViewInput();
    drawing::ShowSelectionHandles(drawing::SelectionHandles, drawing::SelectionBox);
    return drawing::DragSelectionHandle(drawing::SelectionHandles, drawing::SelectionBox, true);
  }
};

TEST_F(SelectionFrame, NineSquaresLieOutsideTheBoxAroundItsGrid) {
  const core::TBox2D box = Box(20, 30, 60, 50);
  drawing::THandleSet h{};
  // Handles 0 to 8 are 7-pixel squares on the 3 x 3 grid of corners and midpoints. The column
  // comes from i % 3, running left to right; the row comes from i / 3, running from the top (y 50)
  // down. Index 9 is the frame itself.
  drawing::ComputeSelectionHandles(box, h);
  const int16_t xs[3] = {Sx(20), Sx(40), Sx(60)}, ys[3] = {Sy(50), Sy(40), Sy(30)};
  // The offsets -7, -3 and +1 put the left squares just outside the left edge, centre the middle
  // ones, and put the right squares just outside the right edge, so all lie outside the box.
  const int16_t from[3] = {-7, -3, 1};
  for (int i = 0; i < 9; ++i) {
    const core::TScreenRect& r = h[size_t(i)];
    EXPECT_EQ(+r.shown, 1) << i;
    EXPECT_EQ(+r.left, xs[i % 3] + from[i % 3]) << i;
    EXPECT_EQ(+r.right, r.left + 6) << i;
    EXPECT_EQ(+r.top, ys[i / 3] + from[i / 3]) << i;
    EXPECT_EQ(+r.bottom, r.top + 6) << i;
  }
  EXPECT_EQ(+h[9].left, xs[0]);
  EXPECT_EQ(+h[9].bottom, ys[2]);

  // A box reaching far beyond the view: its outer grid points go to
  // (-10, -10), the frame stops one pixel outside the view.
  drawing::ComputeSelectionHandles(Box(-5000, -5000, 5000, 5000), h);
  // Clamped to -10, the first square's left is -10 - 7 = -17, while the last square's left is -10
  // + 1 = -9.
  EXPECT_EQ(+h[0].left, -17);
  EXPECT_EQ(+h[0].top, -17);
  EXPECT_EQ(+h[8].left, -9);
  EXPECT_EQ(+h[8].top, -9);
  EXPECT_EQ(+h[9].left, core::ViewWindow.left - 1);
  EXPECT_EQ(+h[9].right, core::ViewWindow.right + 1);
  EXPECT_EQ(+h[9].top, core::ViewWindow.top - 1);
  EXPECT_EQ(+h[9].bottom, core::ViewWindow.bottom + 1);
}

TEST_F(SelectionFrame, TheTopRightHandleScalesAboutTheBottomLeft) {
  Select({{11, 20, 30, 0}, {10, 80, 60, 0}});
  // Half the width and a third of the height: the corner takes the smaller, 1/3.
  const std::string from = std::to_string(Sx(80) + 3) + " " + std::to_string(Sy(60) - 3);
  const std::string to = std::to_string(Sx(50)) + " " + std::to_string(Sy(40));
  // Dragging to (50, 40) gives a width factor of 30/60 = 0.5 and a height factor of 10/30 = 1/3.
  // The corner applies the smaller to both axes, with the bottom-left fixed; the 0.02 tolerance
  // covers pixel rounding.
  ASSERT_TRUE(Drag("press " + from + "\nmove " + to + "\nrelease " + to));
  const Records r = ReadPath(Sel());
  ASSERT_EQ(r.size(), 2u);
  EXPECT_FLOAT_EQ(+r[0].x, 20);
  EXPECT_FLOAT_EQ(+r[0].y, 30);
  const float f = (float(r[1].y) - 30) / 30;
  EXPECT_NEAR(f, 1.0f / 3, 0.02f);
  EXPECT_NEAR((float(r[1].x) - 20) / 60, f, 1e-5f);  // both axes alike
}

TEST_F(SelectionFrame, AThinSelectionIsOnlyMovedByAnyHandle) {
  Select({{11, 20, 30, 0}, {10, 20, 60, 0}});  // no width
  const std::string from = std::to_string(Sx(20) + 3) + " " + std::to_string(Sy(60) - 3);
  // The drag goes 43 pixels right. With no width there is nothing to scale, so the line only moves
  // and keeps its height of 30.
  const std::string to = std::to_string(Sx(20) + 43) + " " + std::to_string(Sy(60) - 3);
  ASSERT_TRUE(Drag("press " + from + "\nmove " + to + "\nrelease " + to));
  const Records r = ReadPath(Sel());
  ASSERT_EQ(r.size(), 2u);
  EXPECT_FLOAT_EQ(+r[0].x, +r[1].x);  // still a vertical line
  EXPECT_GT(+r[0].x, 20.0f);
  EXPECT_FLOAT_EQ(r[1].y - r[0].y, 30.0f);
}

TEST_F(SelectionFrame, CtrlKeepsADragOnItsMainAxis) {
  struct Case {
    float dx, dy;
    bool ctrl;
    float wantX, wantY;
  };
  // With Ctrl, the smaller component is zeroed: (10, 3) becomes (10, 0) and (-2, 7) becomes (0,
  // 7). Without Ctrl the offset is unchanged.
  const Case cases[] = {{10, 3, true, 10, 0}, {-2, 7, true, 0, 7}, {10, 3, false, 10, 3}};
  for (const Case& c : cases) {
    float dx = c.dx, dy = c.dy;
    drawing::ConstrainDragOffset(dx, dy, c.ctrl);
    EXPECT_EQ(dx, +c.wantX);
    EXPECT_EQ(dy, +c.wantY);
  }
}

TEST_F(SelectionFrame, PanelOperationsAboutTheirReferencePoints) {
  const Records square = {{11, 10, 10, 0}, {10, 30, 10, 0}, {10, 30, 20, 0}, {10, 10, 20, 0}};
  struct Case {
    const char* name;
    int16_t op, mode, ref;
    float x, y, z;
    Records want;
  };
  // From these results: point 7 is the bottom-left (10, 10), 9 is the bottom-right (30, 10), and 5
  // is the centre (20, 15). Slant 45 shifts each point left by its height above y 10, so the top
  // edge moves from 10..30 to 0..20.
  const Case cases[] = {
      {"move by offsets", 1, 1, 5, 5, -2, 0, {{11, 15, 8, 0}, {10, 35, 8, 0}, {10, 35, 18, 0}, {10, 15, 18, 0}}},
      {"move point 7 to a target", 1, 2, 7, 0, 0, 0, {{11, 0, 0, 0}, {10, 20, 0, 0}, {10, 20, 10, 0}, {10, 0, 10, 0}}},
      {"rotate 90 about point 7", 2, 1, 7, 90, 0, 0,
       {{11, 10, 10, 0}, {10, 10, 30, 0}, {10, 0, 30, 0}, {10, 0, 10, 0}}},
      {"scale 50/200 about point 9", 3, 2, 9, 50, 200, 0,
       {{11, 20, 10, 0}, {10, 30, 10, 0}, {10, 30, 30, 0}, {10, 20, 30, 0}}},
      {"size 40 x 5 about point 5", 4, 2, 5, 40, 5, 0,
       {{11, 0, 12.5f, 0}, {10, 40, 12.5f, 0}, {10, 40, 17.5f, 0}, {10, 0, 17.5f, 0}}},
      {"slant 45/0 about point 7", 5, 2, 7, 45, 0, 0,
       {{11, 10, 10, 0}, {10, 30, 10, 0}, {10, 20, 20, 0}, {10, 0, 20, 0}}},
  };
  for (const Case& c : cases) {
    Select(square);
    Apply(c.op, c.mode, c.ref, c.x, c.y, c.z);
    const Records r = ReadPath(Sel());
    ASSERT_EQ(r.size(), c.want.size()) << c.name;
    for (size_t i = 0; i < r.size(); ++i) {
      EXPECT_EQ(+r[i].kind, +c.want[i].kind) << c.name << " " << i;
      EXPECT_NEAR(+r[i].x, +c.want[i].x, 1e-4) << c.name << " " << i;
      EXPECT_NEAR(+r[i].y, +c.want[i].y, 1e-4) << c.name << " " << i;
    }
  }
}

TEST_F(SelectionFrame, ScaleOfOneHundredPercentKeepsTheFileButStoresAnUndoPoint) {
  const Records odd = {{11, 0.1f, 1.0f / 3, 0}, {10, 123.456f, -7.77f, 0}, {10, 1e-7f, 99999, 0}};
  Select(odd);
  const std::string before = test_support::ReadFile(Sel());
  Apply(3, 2, 5, 100, 100, 0);
  // Values such as 1/3 and 1e-7 would likely change if recomputed, so equal bytes show the file
  // was not rewritten. The undo point is still stored.
  EXPECT_EQ(test_support::ReadFile(Sel()), before);
  EXPECT_TRUE(core::RestoreUndoPoint());
}

TEST_F(SelectionFrame, SizeOfAZeroWidthBoxPutsXOnTheReferencePoint) {
  Select({{11, 5, 0, 0}, {10, 5, 10, 0}});
  // A zero-width box cannot be scaled to 50 wide, so x stays on the reference point at 5, while
  // the height of 10 doubles to 20.
  Apply(4, 2, 3, 50, 20, 0);
  const Records r = ReadPath(Sel());
  ASSERT_EQ(r.size(), 2u);
  EXPECT_FLOAT_EQ(+r[0].x, 5);
  EXPECT_FLOAT_EQ(+r[1].x, 5);
  EXPECT_FLOAT_EQ(+r[0].y, -10);  // twice the height, hanging from the top
  EXPECT_FLOAT_EQ(+r[1].y, 10);
}

TEST_F(SelectionFrame, ApplyToACopyLeavesTheOriginalsInTheLayer) {
  const Records lines = {{11, 0, 0, 0}, {10, 10, 0, 0}};
  WritePath(Path("Layer0.TMP"), {{11, 50, 50, 0}, {10, 60, 60, 0}});
  Select(lines);
  // With copy set, the originals are appended to the layer after its own two records, and the
  // selection moves by 100.
  Apply(1, 1, 5, 100, 0, 0, true);
  const Records layer = ReadPath(drawing::CurrentLayerFileName());
  ASSERT_EQ(layer.size(), 4u);
  EXPECT_TRUE(SameRecord(layer[2], lines[0]));
  EXPECT_TRUE(SameRecord(layer[3], lines[1]));
  EXPECT_FLOAT_EQ(+ReadPath(Sel())[1].x, 110);

  // One UnDo takes back the copy and the move together; ReDo brings both.
  ASSERT_TRUE(core::RestoreUndoPoint());
  EXPECT_EQ(ReadPath(drawing::CurrentLayerFileName()).size(), 2u);
  EXPECT_FLOAT_EQ(+ReadPath(Sel())[1].x, 10);
  ASSERT_TRUE(core::RestoreRedoPoint());
  EXPECT_EQ(ReadPath(drawing::CurrentLayerFileName()).size(), 4u);
  EXPECT_FLOAT_EQ(+ReadPath(Sel())[1].x, 110);
}

TEST_F(SelectionFrame, AToolPathKeepsItsToolPenAndArcRecords) {
  // A tool record (SnR in x), pen, colour and object records, an arc of
  // radius 4 from 0 rad sweeping pi/2: a move must not add to any of them.
  const Records path = {{157, 2, 0.5f, 3}, {128, 3, 0, 0},    {151, 255, 0, 0}, {6, 1, 2, 3},
                        {7, 4, 5, 6},       {9, 7, 8, 9},      {130, 1, 1, 1},   {134, 2, 2, 2},
                        {150, 1, 2, 3},     {158, 4, 5, 6},    {11, 10, 0, 0},   {13, 4, 0, 1.5707964f},
                        {10, 6, 4, 0}};
  struct Case {
    const char* name;
    int16_t op;
    float x;
    float radius, startAngle;
  };
  const float halfPi = std::numbers::pi_v<float> / 2;
  const Case cases[] = {{"move", 1, 7, 4, 0}, {"rotate 90", 2, 90, 4, halfPi}, {"scale 50 %", 3, 50, 2, 0}};
  for (const Case& c : cases) {
    Select(path);
    // Mode 1 and reference 7 for every case. For the scale, y is 50 too, so both axes shrink to 50
    // %.
    Apply(c.op, 1, 7, c.x, c.op == 3 ? 50 : 0, 0);
    const Records r = ReadPath(Sel());
    ASSERT_EQ(r.size(), path.size()) << c.name;
    // Records 0 to 9 must come back identical.
    for (size_t i = 0; i < 10; ++i) EXPECT_TRUE(SameRecord(r[i], path[i])) << c.name << " record " << i;
    // The arc record keeps x as radius, y as start angle and z as sweep. A move keeps radius 4 and
    // start 0, a 90-degree rotation adds pi/2 to the start, a 50 % scale halves the radius to 2,
    // and the sweep never changes.
    EXPECT_EQ(+r[11].kind, 13) << c.name;
    EXPECT_NEAR(+r[11].x, +c.radius, 1e-5) << c.name;
    EXPECT_NEAR(+r[11].y, +c.startAngle, 1e-5) << c.name;
    EXPECT_FLOAT_EQ(+r[11].z, 1.5707964f) << c.name;
  }
}

TEST_F(SelectionFrame, CurvesAreFlattenedBeforeASlantButNotBeforeAMove) {
  const Records curved = {{11, 0, 0, 0}, {13, 5, 0, 3.1415927f}, {10, -10, 0, 0}, {20, 3, 2, 0}, {21, 0, 1, 0}};
  Select(curved);
  // A move keeps the curve records (13 and 20) byte for byte.
  Apply(1, 1, 5, 1, 1, 0);
  Records r = ReadPath(Sel());
  ASSERT_EQ(r.size(), curved.size());
  EXPECT_TRUE(SameRecord(r[1], curved[1]));
  EXPECT_TRUE(SameRecord(r[3], curved[3]));
  // After the slant, no kind-13 or kind-21 record remains and the file holds more records than
  // before.
  Apply(5, 2, 7, 10, 0, 0);
  r = ReadPath(Sel());
  for (const TPathRecord& rec : r) {
    EXPECT_NE(+rec.kind, 13);
    EXPECT_NE(+rec.kind, 21);
  }
  EXPECT_GT(r.size(), curved.size());
}

TEST_F(SelectionFrame, UndoStateTwoOfADragComesBackWithUnDo) {
  Select({{11, 20, 30, 0}, {10, 80, 60, 0}});
  const std::string before = test_support::ReadFile(Sel());
  // Pressing in the middle of the frame, away from every handle, moves the selection; undo must
  // restore the bytes.
  const std::string from = std::to_string(Sx(50)) + " " + std::to_string(Sy(45));  // the frame: a move
  const std::string to = std::to_string(Sx(50) + 40) + " " + std::to_string(Sy(45));
  ASSERT_TRUE(Drag("press " + from + "\nmove " + to + "\nrelease " + to));
  EXPECT_NE(test_support::ReadFile(Sel()), before);
  ASSERT_TRUE(core::RestoreUndoPoint());
  EXPECT_EQ(test_support::ReadFile(Sel()), before);
}

TEST_F(SelectionFrame, AFailedRewriteLeavesTheSelectionAsItWas) {
  const Records lines = {{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 5, 0}};
  // A failure in either the write or the rename must leave the selection file untouched and make
  // TransformSelectionFile return false.
  const core::FaultPoint faults[] = {core::FaultPoint::Write, core::FaultPoint::Rename};
  for (core::FaultPoint f : faults) {
    Select(lines);
    const std::string before = test_support::ReadFile(Sel());
    // The observer discards the error message so nothing waits for an answer.
    core::MessageBoxObserver = [](const std::string&, const std::string&) {};
    core::InjectFileFault(f, 5);
    EXPECT_FALSE(drawing::TransformSelectionFile(drawing::MoveTransform(3, 4), true));
    EXPECT_EQ(test_support::ReadFile(Sel()), before);
    // The injected fault is cleared before the next iteration injects the other one.
    core::ResetCheckedFilesState();
  }
}

TEST_F(SelectionFrame, ThePanelRotatesTheSelectionByATypedAngle) {
  Select({{11, 10, 10, 0}, {10, 30, 10, 0}, {10, 30, 20, 0}});
  // The panel stands at the right edge below the menus (left 463, top 64 on
  // this 640 x 480 screen): the rotate button, the angle field, "Mass".
  Start("wait 100\nshot " + Path("panel.png") +
        "\nclick 517 102\nclick 540 170\ntext 90\nkey Enter\nkey Esc\nclick 594 382\nwait 100000\n");
  drawing::TransformSelection(drawing::SelectionHandles, drawing::SelectionBox, 1);
  const Records r = ReadPath(Sel());
  ASSERT_EQ(r.size(), 3u);
  // About the centre (20, 15) of the box: (10, 10) goes to (25, 5).
  EXPECT_NEAR(+r[0].x, 25, 1e-4);
  EXPECT_NEAR(+r[0].y, 5, 1e-4);
  // The panel keeps the operation, the typed angle and copyOption in TransformSettings after it
  // closes.
  EXPECT_EQ(+drawing::TransformSettings.operation, 2);
  EXPECT_FLOAT_EQ(+drawing::TransformSettings.values[0], 90);
  EXPECT_EQ(+drawing::TransformSettings.copyOption, 2);
}

}  // namespace
