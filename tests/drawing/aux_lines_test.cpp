// Snapping to the auxiliary lines: the 10-pixel limit, ties, the end of a
// list, the box rule, and the rubber band on the virtual clock (a quick
// release is a click, a held button that moves is a drag).
#include "drawing/aux_lines.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/work_area.hpp"
#include "drawing/drawing_fixture.hpp"
#include "ui/view_input.hpp"

namespace {

// Fixture helpers store the line lists in the parameter block, give the world size of one screen
// pixel, and turn a world point into the "x y" screen text that the input scripts take.
class AuxLines : public drawing_test::DrawingFixture {
 protected:
  // Each axis list is padded to kAuxLinesPerAxis entries with -10000 and stored x list first, y
  // list right after, four bytes a value. Bytes 440 and 441 carry the shown and snap flags, which
  // later tests switch off.
  static void SetLines(const std::vector<float>& xs, const std::vector<float>& ys, uint8_t shown = 1,
                       uint8_t snap = 1) {
    uint8_t raw[drawing::kAuxLinesBlockSize] = {};
    std::vector<float> x(drawing::kAuxLinesPerAxis, -10000.0f), y = x;
    std::copy(xs.begin(), xs.end(), x.begin());
    std::copy(ys.begin(), ys.end(), y.begin());
    std::memcpy(raw, x.data(), 4 * x.size());
    std::memcpy(raw + 4 * x.size(), y.data(), 4 * y.size());
    raw[440] = shown;
    raw[441] = snap;
    core::WriteParamBlock(drawing::kAuxLinesBlock, raw, int(sizeof raw));
  }
  static float Px() { return 1.0f / ui::ViewScaleX; }  // one pixel in mm
  static std::string At(float x, float y) {
    int16_t sx = 0, sy = 0;
    ui::WorldToScreen(x, y, sx, sy);
    return std::to_string(sx) + " " + std::to_string(sy);
  }
};

// A point exactly 10 pixels off keeps its x and kind 1, while a snapped point takes the line's x
// and kind 10. At equal distance the earlier line wins, and a -10000 entry ends the list even when
// a real value follows it. With no y lines, dy comes back as the full limit.
TEST_F(AuxLines, PointsSnapStrictlyWithinTheLimit) {
  const float limit = 10 * Px();
  struct Case {
    const char* name;
    std::vector<float> xs;
    float x;
    float want;
    uint8_t kind;
  };
  const Case cases[] = {
      {"3 pixels away", {20}, 20 + 3 * Px(), 20, 10},
      {"exactly 10 pixels: no snap", {20}, 20 + limit, 20 + limit, 1},
      {"equal distances: the earlier line", {20.25f, 19.75f}, 20, 20.25f, 10},
      {"the nearer of two", {30, 21}, 20, 21, 10},
      {"a list ended at its first entry", {-10000, 20}, 20, 20, 1},
  };
  for (const Case& c : cases) {
    drawing::TAuxLines lines;
    lines.x.fill(-10000.0f);
    lines.y.fill(-10000.0f);
    std::copy(c.xs.begin(), c.xs.end(), lines.x.begin());
    core::TPathRecord2D p{1, c.x, 50};
    float dx = 0, dy = 0;
    drawing::SnapPointToAuxLines(lines, p, dx, dy, limit);
    EXPECT_FLOAT_EQ(+p.x, c.want) << c.name;
    EXPECT_EQ(+p.kind, +c.kind) << c.name;
    EXPECT_FLOAT_EQ(+p.y, 50.0f) << c.name;
    EXPECT_FLOAT_EQ(dy, limit) << c.name;
  }
}

// The box moves whole along x by the shift of whichever edge or centre line is nearest. For this
// box from 10 to 30, a line at 20 plus one pixel moves both edges one pixel. When both edges are 3
// pixels from a line, the maximum edge decides.
TEST_F(AuxLines, BoxesSnapByTheNearestEdgeOrTheirCentre) {
  const float p = Px();
  struct Case {
    const char* name;
    std::vector<float> xs;
    float shift;
  };
  const Case cases[] = {
      {"both edges 3 pixels from a line: the maximum edge", {10 - 3 * p, 30 + 3 * p}, 3 * p},
      {"the minimum edge nearer", {10 - 2 * p, 30 + 5 * p}, -2 * p},
      {"the centre line", {20 + 1 * p}, 1 * p},
      {"nothing within 10 pixels", {10 - 12 * p}, 0},
  };
  for (const Case& c : cases) {
    SetLines(c.xs, {});
    core::TBox2D box{{1, 10, 0}, {5, 30, 5}};
    drawing::SnapBoxToAuxLines(box);
    EXPECT_NEAR(+box.min.x, 10 + c.shift, 1e-4f) << c.name;
    EXPECT_NEAR(+box.max.x, 30 + c.shift, 1e-4f) << c.name;
    EXPECT_FLOAT_EQ(+box.min.y, 0.0f) << c.name;
  }
  SetLines({10 - 3 * p}, {}, 1, 0);  // snapping off
  core::TBox2D box{{1, 10, 0}, {5, 30, 5}};
  drawing::SnapBoxToAuxLines(box);
  EXPECT_FLOAT_EQ(+box.min.x, 10.0f);
}

// Both corners lie within 10 pixels of a vertical and a horizontal line, so every accepted
// rectangle snaps to 20..60 by 30..50. Corner a has the larger y and b the smaller, yet the result
// still has min below max.
TEST_F(AuxLines, RubberBandByClickOrDragWithSnappedCorners) {
  SetLines({20, 60}, {30, 50});
  core::AuxLineSnapOn = 1;
  const float p = Px();
  // Corners 3 pixels off the lines; the far point lies well away from every line.
  const std::string a = At(20 + 3 * p, 50 - 3 * p), b = At(60 - 2 * p, 30 + 2 * p), far = At(90, 90);
  struct Case {
    const char* name;
    std::string script;
    bool ok;
  };
  const Case cases[] = {
      {"click, then click", "click " + a + "\nmove " + b + "\nclick " + b, true},
      // A release under 200 ms is a click, however far the pointer went.
      {"quick release far away", "drag " + a + " " + far + "\nmove " + b + "\nclick " + b, true},
      {"held 300 ms, then moved: a drag", "press " + a + "\nwait 300\nmove " + b + "\nrelease " + b, true},
      {"a drag of zero height", "press " + a + "\nwait 300\nmove " + At(60, 50) + "\nrelease " + At(60, 50),
       false},
      {"Esc at the first corner", "key Esc", false},
  };
  for (const Case& c : cases) {
    Start("wait 100\n" + c.script + "\nwait 100000\n");
    core::TBox2D r{};
    // ok starts as the opposite of the expected answer, so each case proves that the picker wrote
    // it.
    bool ok = !c.ok;
    drawing::PickRectangleWithSnap(r, ok);
    EXPECT_EQ(ok, c.ok) << c.name;
    if (!c.ok) continue;
    EXPECT_FLOAT_EQ(+r.min.x, 20.0f) << c.name;
    EXPECT_FLOAT_EQ(+r.min.y, 30.0f) << c.name;
    EXPECT_FLOAT_EQ(+r.max.x, 60.0f) << c.name;
    EXPECT_FLOAT_EQ(+r.max.y, 50.0f) << c.name;
  }
}

TEST_F(AuxLines, TheCursorIsNearOnlyWhenTheLinesAreShownAndCaught) {
  const float p = Px();
  ui::MouseWorldPoint = core::TPathRecord2D{0, 20 + 5 * p, 70};
  SetLines({20}, {}, 1, 1);
  EXPECT_TRUE(drawing::CursorNearAuxLine());
  SetLines({20}, {}, 0, 1);
  EXPECT_FALSE(drawing::CursorNearAuxLine());
  SetLines({20 + 16 * p}, {70 + 12 * p}, 1, 1);
  EXPECT_FALSE(drawing::CursorNearAuxLine());
}

}  // namespace
