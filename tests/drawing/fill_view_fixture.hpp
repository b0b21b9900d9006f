#pragma once
// A fixed view for judging fills and tracks by their pixels: 4 pixels per
// millimetre, world (0, 0) at the view's lower left corner, a white
// background, and a PNG of the screen when a test fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/main_window.hpp"
#include "drawing/drawing_fixture.hpp"
#include "platform/backend.hpp"
#include "platform/images.hpp"
#include "ui/view_transform.hpp"

namespace drawing_test {

class FillViewFixture : public DrawingFixture {
 protected:
  static constexpr float kScale = 4.0f;
  static constexpr uint32_t kWhite = 0xFFFFFF;

  void SetUp() override {
    DrawingFixture::SetUp();
    FixView(0.0f, 0.0f);
  }
  void TearDown() override {
    if (HasFailure())
      platform::SaveSurfacePng(platform::Host().Screen(),
                               std::string("fill_view_failed_") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
    DrawingFixture::TearDown();
  }

  // World (x0, y0) at the lower left corner, the view cleared to white.
  static void FixView(float x0, float y0) {
    const core::TScreenRect& v = core::ViewWindow;
    ui::ViewScaleX = ui::ViewScaleY = kScale;
    ui::ViewOriginX = x0, ui::ViewOriginY = y0;
    ui::ViewEndX = x0 + float(v.right - v.left) / kScale;
    ui::ViewEndY = y0 + float(v.bottom - v.top) / kScale;
    ClearView();
  }
  static void ClearView() {
    const core::TScreenRect& v = core::ViewWindow;
    core::FillBar(v.left, v.top, v.right, v.bottom, kWhite);
  }

  static uint32_t Px(int x, int y) { return platform::Host().Screen().At(x, y) & 0xFFFFFF; }
  static uint32_t PxAt(float x, float y) {
    int16_t sx = 0, sy = 0;
    ui::WorldToScreen(x, y, sx, sy);
    return Px(sx, sy);
  }
  static uint32_t Rgb(int16_t colour) { return core::DrawDC->Resolve(core::ColorOfNumber(colour)) & 0xFFFFFF; }
  // The pixels of the view, row by row.
  static std::vector<uint32_t> ViewPixels() {
    const core::TScreenRect& v = core::ViewWindow;
    std::vector<uint32_t> out;
    for (int y = v.top; y <= v.bottom; ++y)
      for (int x = v.left; x <= v.right; ++x) out.push_back(Px(x, y));
    return out;
  }
  // Pixels of one colour in the view's column at world x.
  static int RowsInColumn(float x, uint32_t rgb) {
    int16_t sx = 0, sy = 0;
    ui::WorldToScreen(x, 0, sx, sy);
    int rows = 0;
    for (int y = core::ViewWindow.top; y <= core::ViewWindow.bottom; ++y) rows += Px(sx, y) == rgb ? 1 : 0;
    return rows;
  }
  static int CountInView(uint32_t rgb) {
    int n = 0;
    for (uint32_t p : ViewPixels()) n += p == rgb ? 1 : 0;
    return n;
  }
};

// A closed axis-parallel rectangle as one contour.
inline Records Square(float x1, float y1, float x2, float y2) {
  return {{11, x1, y1, 0}, {10, x2, y1, 0}, {10, x2, y2, 0}, {10, x1, y2, 0}, {10, x1, y1, 0}};
}

}  // namespace drawing_test
