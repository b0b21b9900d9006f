#include "ui/view_transform.hpp"

#include <cmath>

#include "core/app_shell.hpp"
#include "core/crosshair.hpp"

namespace ui {

float ViewScaleX = 1, ViewScaleY = 1;
float ViewOriginX = 0, ViewOriginY = 0;
float ViewEndX = 1, ViewEndY = 1;
core::TBox2D CurrentViewBox{};
uint8_t ViewMarginPx = 8;
float WorldPenX = 0, WorldPenY = 0;
uint8_t WorldPenLifted = 1;
float CursorCircleRadius = 0;

namespace {

void SetUnitView(float endX, float endY) {
  ViewScaleX = ViewScaleY = 1;
  ViewOriginX = ViewOriginY = 0;
  ViewEndX = endX;
  ViewEndY = endY;
}

}  // namespace

void FitViewToRect(const core::TBox2D& rect) {
  const core::TScreenRect& v = core::ViewWindow;
  const int w = v.right - v.left, h = v.bottom - v.top;
  if (w < 10 || h < 10) {
    SetUnitView(1, 1);
  } else {
    const float x1 = rect.min.x, y1 = rect.min.y;
    const float a = (rect.max.x - x1) * float(h) / float(w);
    const float b = rect.max.y - y1;
    const float m = std::max(a, b);
    if (m <= 0.001f) {
      SetUnitView(40, 30);
    } else {
      ViewScaleY = (float(h) - float(ViewMarginPx)) / m;
      ViewScaleX = ViewScaleY;
      ViewOriginX = x1 - float(ViewMarginPx / 2) / ViewScaleX;
      ViewOriginY = y1 - float(ViewMarginPx / 2) / ViewScaleY;
      ViewEndX = ViewOriginX + float(w) / ViewScaleX;
      ViewEndY = ViewOriginY + float(h) / ViewScaleY;
      CurrentViewBox = rect;
    }
  }
  WorldPenX = WorldPenY = 0;
  WorldPenLifted = 1;
  core::CursorCirclePixels = uint16_t(std::nearbyint(CursorCircleRadius * ViewScaleX));
  BuildCircleTemplate();
}

void BuildCircleTemplate() {
  const float r = float(core::CursorCirclePixels);
  core::CursorCircleTable[0][0] = int32_t(std::nearbyint(r));
  core::CursorCircleTable[0][1] = 0;
  float angle = 0;
  for (int k = 1; k < 40; ++k) {
    angle += 0.15707964f;
    core::CursorCircleTable[k][0] = int32_t(std::nearbyint(r * std::cos(angle)));
    core::CursorCircleTable[k][1] = int32_t(std::nearbyint(r * std::sin(angle)));
  }
}

void ResetViewTransformState() {
  SetUnitView(1, 1);
  CurrentViewBox = {};
  ViewMarginPx = 8;
  WorldPenX = WorldPenY = 0;
  WorldPenLifted = 1;
  CursorCircleRadius = 0;
}

}  // namespace ui
