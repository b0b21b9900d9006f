#include "photo/projection_view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/base_drawing.hpp"
#include "drawing/layers.hpp"
#include "photo_fixture.hpp"
#include "ui/projection_pad.hpp"
#include "ui/rotation_panel.hpp"
#include "ui/view_transform.hpp"

namespace {

using core::TPathRecord;
using TRecords = std::vector<TPathRecord>;

constexpr int16_t kLayer = 1;  // drawn in colour 6, apart from the travel colours

class ProjectionView : public photo_test::PhotoFixture {
 protected:
  void SetUp() override {
    PhotoFixture::SetUp();
    drawing::ActiveLayer = kLayer;
    ui::ViewIsSet = 1;
  }
  void TearDown() override {
    drawing::ActiveLayer = 0;
    PhotoFixture::TearDown();
  }

  void WritePath(const TRecords& records) const {
    std::vector<uint8_t> bytes(records.size() * sizeof(TPathRecord));
    if (!bytes.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
    Write("VekAR1.TMP", bytes);
  }
  // Block 5 as the next run starts with it (the screen's start loads the defaults).
  void Angles(float rotation, float tilt, uint8_t mode) {
    pending.rotation = rotation, pending.tilt = tilt, pending.displayMode = mode;
    hasPending = true;
  }
  ui::TProjectionViewSettings pending;
  bool hasPending = false;
  // The rotation panel's OK button.
  static std::string PanelOk() {
    const ui::TRotationPanelRect r = ui::RotationPanelRect();
    return std::to_string(r.x2 - 123 + 30) + " " + std::to_string(r.y1 + 40 + 140);
  }
  // A fresh screen for the script; the view and ViewIsSet go on as they were,
  // as between two commands of one run.
  void Run(uint8_t flags, const std::string& script) {
    ui::TViewState view;
    ui::SaveViewState(view);
    const uint8_t viewIsSet = ui::ViewIsSet;
    Start("wait 50\n" + script);
    ui::RestoreViewState(view);
    ui::ViewIsSet = viewIsSet;
    core::ViewWindow = {0, 0, 51, int16_t(core::ScreenMaxX - 177), core::ScreenMaxY};
    if (hasPending) ui::WriteProjectionViewSettings(pending);
    hasPending = false;
    photo::ProjectionView3D(flags);
  }
  // The projection the command used, rebuilt from block 5 and the file's box.
  drawing::TProjection3D State(const core::TBox3D& box) const {
    const ui::TProjectionViewSettings s = ui::ReadProjectionViewSettings();
    drawing::TProjection3D p;
    const float k = std::numbers::pi_v<float> / 180;
    p.cosRotation = std::cos(s.rotation * k), p.sinRotation = std::sin(s.rotation * k);
    p.cosTilt = std::cos(s.tilt * k), p.sinTilt = std::sin(s.tilt * k);
    p.centre.x = (box.min.x + box.max.x) / 2, p.centre.y = (box.min.y + box.max.y) / 2;
    return p;
  }
  // Whether the pixel of a point in space, or one beside it, has the RGB.
  static bool Shows(const drawing::TProjection3D& p, float x, float y, float z, uint32_t rgb) {
    float u, v;
    drawing::ProjectPoint3D(p, x, y, z, u, v);
    int16_t sx, sy;
    ui::WorldToScreen(u, v, sx, sy);
    const platform::Surface& screen = platform::Host().Screen();
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = sx + dx, y = sy + dy;  // a point off the screen shows nowhere
        if (x >= 0 && y >= 0 && x < screen.width && y < screen.height && (screen.At(x, y) & 0xFFFFFFu) == rgb)
          return true;
      }
    return false;
  }
  static uint32_t Rgb(int16_t n) {
    const core::TPaletteEntry& e = core::PaletteData.entries[n];
    return uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
  }
};

// A square path at depth 2 between two travel moves: 156 sets the depth.
const TRecords kSquare = {{156, 0, 2, 0},   {11, 0, 0, 0},   {10, 40, 0, 0}, {10, 40, 30, 0},
                         {11, 80, 30, 0},  {10, 80, 60, 0}, {11, 0, 60, 0}};
const core::TBox3D kSquareBox{{1, 0, 0, 0}, {5, 80, 60, 2}};

TEST_F(ProjectionView, NoDataShowsText42) {
  ObserveBoxes();
  Run(8, "answer ok\n");
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_NE(BoxTexts()[0].find("42"), std::string::npos) << BoxTexts()[0];
  WritePath({});
  Run(8, "answer ok\n");
  EXPECT_EQ(BoxTexts().size(), 2u) << "an empty file is no data either";
}

// Mode 1 draws travel moves and retracts in colour 7 and the plunges; mode
// 0 hides them (and asks the level, Esc: none).
TEST_F(ProjectionView, DisplayModeShowsOrHidesTravel) {
  WritePath(kSquare);
  struct Case {
    uint8_t mode;
    const char* extra;
    bool travelShown;
  } cases[] = {{1, "", true}, {0, "wait 50\nkey Esc\n", false}};
  for (const auto& c : cases) {
    Angles(30, 60, c.mode);
    Run(8, "click " + PanelOk() + "\n" + c.extra);
    const drawing::TProjection3D p = State(kSquareBox);
    const uint32_t cut = Rgb(ui::LayerColor(kLayer));
    EXPECT_TRUE(Shows(p, 40, 15, 2, cut)) << "the cut at its depth";
    EXPECT_EQ(Shows(p, 60, 30, 0, Rgb(7)), +c.travelShown) << int(c.mode) << " travel";
    EXPECT_EQ(Shows(p, 40, 30, 1, Rgb(7)), +c.travelShown) << int(c.mode) << " retract";
    EXPECT_EQ(Shows(p, 80, 30, 1, cut), +c.travelShown) << int(c.mode) << " plunge";
    EXPECT_EQ(ui::ViewIsSet, 2);
  }
}

// The Z level in mode 0: the form's value, limited; the grid only below zmax.
TEST_F(ProjectionView, ZLevelIsLimitedToTheBox) {
  WritePath(kSquare);
  struct Case {
    const char* typed;
    float stored;
    bool grid;
  } cases[] = {{"1", 1, true}, {"5", drawing::kNoZLevel, false}, {"-3", 0, true}};
  for (const auto& c : cases) {
    Angles(0, 60, 0);
    Run(8, "click " + PanelOk() + "\nwait 50\ntext " + c.typed + "\nkey Enter\n");
    EXPECT_FLOAT_EQ(ui::ReadProjectionViewSettings().zLevel, +c.stored) << c.typed;
    const drawing::TProjection3D p = State(kSquareBox);
    const float level = c.stored >= drawing::kNoZLevel ? 1 : c.stored;
    EXPECT_EQ(Shows(p, 8, 23, level, Rgb(11)), +c.grid) << c.typed << ": a grid line x = 8 at the level";
  }
}

TEST_F(ProjectionView, Depth156SetsTheLinesDepth) {
  WritePath({{11, 0, 0, 0}, {156, 0, 0.4f, 0}, {10, 80, 0, 7}, {10, 80, 60, 7}});
  Angles(0, 60, 1);
  Run(8, "click " + PanelOk() + "\n");
  const drawing::TProjection3D p = State({{1, 0, 0, 0}, {5, 80, 60, 0.4f}});
  EXPECT_TRUE(Shows(p, 40, 0, 0.4f, Rgb(ui::LayerColor(kLayer))));
  EXPECT_FALSE(Shows(p, 40, 0, 7, Rgb(ui::LayerColor(kLayer)))) << "not at its own z";
}

// The plan by depth: one depth gives the palette's last colour throughout;
// two depths give both ends of the ramp.
TEST_F(ProjectionView, PlanColoursFollowTheDepth) {
  struct Case {
    TRecords path;
    float x, y;
    int16_t colour;
  } cases[] = {
      {{{11, 0, 0, 0}, {10, 80, 0, 0}, {10, 80, 60, 0}}, 40, 0, int16_t(core::PaletteColorCount)},
      {{{156, 0, 0, 0}, {11, 0, 0, 0}, {10, 30, 0, 0}, {156, 0, 3, 0}, {11, 0, 60, 0}, {10, 30, 60, 0}},
       15, 0, int16_t(core::PaletteColorCount)},
      {{{156, 0, 0, 0}, {11, 0, 0, 0}, {10, 30, 0, 0}, {156, 0, 3, 0}, {11, 0, 60, 0}, {10, 30, 60, 0}},
       15, 60, 32},
  };
  for (const auto& c : cases) {
    WritePath(c.path);
    Angles(0, 0, 1);
    Run(8, "click " + PanelOk() + "\n");
    int16_t sx, sy;
    ui::WorldToScreen(c.x, c.y, sx, sy);
    EXPECT_EQ(platform::Host().Screen().At(sx, sy) & 0xFFFFFFu, Rgb(c.colour)) << c.x << " " << c.y;
  }
  const photo::TDepthColourScale s = photo::SetDepthColourScale(0, 3);
  EXPECT_EQ(photo::DepthColourNumber(s, std::nanf("")), 0) << "not a number: limited, no endless segment";
  EXPECT_EQ(photo::DepthColourNumber(s, -1e30f), 245);
}

// Zoom a second time goes straight to the rectangle; a cancelled rectangle
// leaves the view and draws the box alone.
TEST_F(ProjectionView, ZoomRectangle) {
  WritePath(kSquare);
  Angles(0, 60, 1);
  Run(8, "click " + PanelOk() + "\n");
  const float scale = ui::ViewScaleX;
  const uint32_t panels = ui::RotationReadoutDraws();
  Run(9, "click 100 100\nwait 50\nclick 300 250\n");
  EXPECT_EQ(ui::RotationReadoutDraws(), panels) << "no panel";
  EXPECT_GT(ui::ViewScaleX, scale) << "zoomed in";
  ui::ViewIsSet = 1;
  const float zoomed = ui::ViewScaleX;
  Run(9, "click " + PanelOk() + "\nwait 50\nkey Esc\nwait 3000\n");
  EXPECT_EQ(ui::RotationReadoutDraws(), panels + 1);
  EXPECT_FLOAT_EQ(ui::ViewScaleX, zoomed) << "the view stays";
  const drawing::TProjection3D p = State(kSquareBox);
  EXPECT_FALSE(Shows(p, 40, 15, 2, Rgb(ui::LayerColor(kLayer)))) << "no paths";
}

}  // namespace
