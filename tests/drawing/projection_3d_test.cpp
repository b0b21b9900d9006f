/*
 * These tests cover the 3D projection. BeginProjection3D fits a 100 x 60 x 10 box at a rotation
 * and tilt, ProjectPoint3D maps space to plane coordinates, and the move, line and travel calls
 * draw through the projection. The drawn pixels are read back via WorldToScreen and
 * PixelPaletteIndex, and SetUp makes palette colours distinct so a pixel's index tells which
 * colour drew it. RotatePoint3D is tested alone, without the fixture.
 */
#include "drawing/projection_3d.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "core/base_drawing.hpp"
#include "drawing/plane_geometry.hpp"
#include "drawing_fixture.hpp"

namespace {

using drawing::TProjection3D;

class Projection3D : public drawing_test::DrawingFixture {
 protected:
  void SetUp() override {
    DrawingFixture::SetUp();
    // Distinct palette colours keep lineColor, aboveLevelColor and travelColor apart when pixels
    // are compared.
    ui_test::SetDistinctPaletteColors();
  }
  // A 100 x 60 x 10 box fitted at the angles.
  TProjection3D Begin(float rotation, float tilt, char travel) {
    TProjection3D s;
    // The box is given by its two corners, (0, 0, 0) and (100, 60, 10).
    const core::TBox3D box{{1, 0, 0, 0}, {5, 100, 60, 10}};
    drawing::BeginProjection3D(box, s, 0, rotation, tilt, travel, true, false);
    return s;
  }
  // The colour number of the pixel of a point in space.
  static int16_t PixelAt(const TProjection3D& s, float x, float y, float z) {
    float u, v;
    drawing::ProjectPoint3D(s, x, y, z, u, v);
    int16_t sx, sy;
    ui::WorldToScreen(u, v, sx, sy);
    return core::PixelPaletteIndex(sx, sy);
  }
  // An identity map, so the expected values read as colour numbers beside the palette indices.
  static int16_t Colour(int16_t n) { return n; }
};

TEST_F(Projection3D, AnglesGivePlanAndSideViews) {
  // With rotation 0 and tilt 0, the plan view must return x and y unchanged to the last bit, with
  // z ignored.
  TProjection3D s = Begin(0, 0, 'J');
  const float points[][3] = {{12.3f, 45.6f, 7.1f}, {-3.3f, 0.1f, 0}, {99.9f, 59.7f, 2.5f}};
  for (const auto& p : points) {
    float u, v;
    drawing::ProjectPoint3D(s, p[0], p[1], p[2], u, v);
    EXPECT_EQ(std::memcmp(&u, &p[0], 4), 0) << "plan x bit for bit";
    EXPECT_EQ(std::memcmp(&v, &p[1], 4), 0) << "plan y bit for bit";
  }
  // Tilting by 90 degrees turns the view to the side, where v becomes -z.
  s = Begin(0, 90, 'J');
  for (const auto& p : points) {
    float u, v;
    drawing::ProjectPoint3D(s, p[0], p[1], p[2], u, v);
    EXPECT_NEAR(v, -p[2], 1e-4) << "tilt 90: v = -z";
  }
  // A turn of 30 degrees is the plane rotation about the box centre.
  s = Begin(30, 0, 'J');
  // x and y are overwritten by RotatePointAbout about the box centre (50, 30), then compared with
  // the projected u and v.
  float x = 80, y = 10, u, v;
  drawing::ProjectPoint3D(s, x, y, 0, u, v);
  drawing::RotatePointAbout(x, y, core::TPathRecord{10, 50, 30, 0}, 30 * std::numbers::pi_v<float> / 180);
  EXPECT_NEAR(u, x, 1e-4);
  EXPECT_NEAR(v, y, 1e-4);
}

TEST_F(Projection3D, ColoursFollowTheLevelAndTheTravelFlag) {
  TProjection3D s = Begin(0, 0, 'N');
  // The line colour is chosen against centre.z.
  s.centre.z = 5;  // the Z level
  struct Case {
    float z0, z1;
    int16_t colour;
  } cases[] = {{5, 5, s.lineColor}, {6, 4, s.aboveLevelColor}, {2, 8, s.aboveLevelColor}, {1, 2, s.lineColor}};
  float y = 10;
  // Each case draws on its own row, y = 10, 20, 30, 40, sampled midway at x = 50.
  for (const auto& c : cases) {
    drawing::ProjectionMoveTo(s, 20, y, c.z0);
    drawing::ProjectionLineTo(s, 80, y, c.z1);
    EXPECT_EQ(PixelAt(s, 50, y, 0), Colour(c.colour)) << c.z0 << " -> " << c.z1;
    y += 10;
  }
  // Without distinct colours the case checks above would prove nothing.
  ASSERT_NE(+s.lineColor, +s.aboveLevelColor);
  // Travel off: moves only; on: drawn in the travel colour.
  drawing::ProjectionMoveTo(s, 20, 55, 0);
  // With travel off, nothing is drawn, but the pen still moves to (80, 55); the next line starts
  // there and is sampled at y = 52.5.
  drawing::ProjectionTravelTo(s, 80, 55, 0);
  EXPECT_NE(PixelAt(s, 50, 55, 0), Colour(s.travelColor));
  drawing::ProjectionLineTo(s, 80, 50, 0);
  EXPECT_EQ(PixelAt(s, 80, 52.5f, 0), Colour(s.lineColor)) << "the pen went on from the travel's end";
  s.travel = 1;
  // From (80, 50) to (20, 57), the midpoint is x = 50, y = 53.5.
  drawing::ProjectionTravelTo(s, 20, 57, 0);
  EXPECT_EQ(PixelAt(s, 50, 53.5f, 0), Colour(s.travelColor));
}

TEST_F(Projection3D, BoxAndOriginAreDrawn) {
  TProjection3D s = Begin(0, 60, 'J');  // edges along the pixel rows and columns
  // Begin has already drawn the box edges in kProjectionBoxColor.
  EXPECT_EQ(PixelAt(s, 50, 0, 0), Colour(drawing::kProjectionBoxColor)) << "front bottom edge";
  EXPECT_EQ(PixelAt(s, 100, 30, 10), Colour(drawing::kProjectionBoxColor)) << "right bottom edge";
  drawing::ProjectionMoveTo(s, 0, 0, 0);
  core::SetDrawColor(3);
  drawing::ProjectionLineTo(s, 100, 0, 0);  // a path over the front edge
  // The end call redraws the box, so the edge pixel returns to the box colour over the path drawn
  // in colour 3.
  drawing::EndProjection3D(s);
  EXPECT_EQ(PixelAt(s, 50, 0, 0), Colour(drawing::kProjectionBoxColor)) << "redrawn over the paths";
}

TEST(RotatePoint3D, TurnsAndLeavesAlone) {
  const core::TPathRecord origin{0, 0, 0, 0};
  float x = 1, y = 0, z = 0;
  // The first angle turns about z, taking (1, 0, 0) to (0, 1, 0). The second angle turns about x,
  // taking (0, 1, 0) to (0, 0, 1).
  drawing::RotatePoint3D(x, y, z, origin, std::numbers::pi_v<float> / 2, 0);
  EXPECT_NEAR(x, 0, 1e-6);
  EXPECT_NEAR(y, 1, 1e-6);
  EXPECT_NEAR(z, 0, 1e-6);
  x = 0, y = 1, z = 0;
  drawing::RotatePoint3D(x, y, z, origin, 0, std::numbers::pi_v<float> / 2);
  EXPECT_NEAR(y, 0, 1e-6);
  EXPECT_NEAR(z, 1, 1e-6);
  const float p[3] = {0.1f, -7.3f, 1e-3f};
  x = p[0], y = p[1], z = p[2];
  // Zero angles must leave the point bit for bit, whatever the centre.
  drawing::RotatePoint3D(x, y, z, core::TPathRecord{10, 3.3f, 4.4f, 5.5f}, 0, 0);
  EXPECT_EQ(std::memcmp(&x, &p[0], 4), 0);
  EXPECT_EQ(std::memcmp(&y, &p[1], 4), 0);
  EXPECT_EQ(std::memcmp(&z, &p[2], 4), 0);
  x = 2, y = 1, z = 0;  // about a centre
  // A half turn about (1, 1) takes (2, 1) to (0, 1).
  drawing::RotatePoint3D(x, y, z, core::TPathRecord{10, 1, 1, 0}, std::numbers::pi_v<float>, 0);
  EXPECT_NEAR(x, 0, 1e-6);
  EXPECT_NEAR(y, 1, 1e-6);
}

}  // namespace
