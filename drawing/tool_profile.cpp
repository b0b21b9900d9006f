// The cross-section picture of a tool.
#include "drawing/tool_profile.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base_drawing.hpp"
#include "core/string_helpers.hpp"
#include "drawing/plane_geometry.hpp"
#include "ui/info_lines.hpp"
#include "ui/own_windows.hpp"
#include "ui/pictures.hpp"

namespace drawing {
namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;
constexpr double kArcStart = 4.712389;  // 3 pi / 2: straight below the arc's centre
constexpr double kShaftHeight = 1000.0;  // the shaft leaves the box at any scale

// Step 5: the corner arc, from the tip's edge up towards the flank.
void AddCorner(const core::TToolRecord& t, double tip, double radius, std::vector<TProfilePoint>& outline) {
  const double corner = t.CornerRadius;
  if (corner <= 0) return;
  const double q = (radius - tip) / corner, c = (90.0 - double(t.ConeAngle)) * kDegree;
  const double sweep = q >= 1 ? c : std::min(std::asin(std::max(q, 0.0)), c);
  AddArcPoints(sweep, corner, outline);
}

// Step 7: the flank from the last point up to the radius or to the height.
void AddFlank(const core::TToolRecord& t, TToolProfile& p) {
  const double r = p.radius;
  const double h = std::max(5 * r, double(t.EngravingDepth));
  const TProfilePoint last = p.outline.back();
  const double a = double(t.ConeAngle) * kDegree;
  const double s = std::max(std::sin(a), 0.0001);
  const double c = last.y + std::cos(a) * (r - last.x) / s;
  if (c > h) {
    p.outline.push_back({last.x + (r - last.x) * h / c, h});
    p.top = h;
  } else {
    p.outline.push_back({r, c});
    p.top = std::max(c + 2 * r, h);
  }
}

// Step 8: the shaft, then the other side mirrored back to the tip.
void AddShaftAndMirror(TToolProfile& p) {
  p.outline.push_back({p.radius, kShaftHeight});
  for (size_t i = p.outline.size(); i-- > 0;) p.outline.push_back({-p.outline[i].x, p.outline[i].y});
}

struct TProfileScale {
  int16_t cx = 0, yb = 0, yt = 0;
  double k = 1;
  platform::Point Map(const TProfilePoint& p) const {
    const double y = std::clamp(p.y * k, -30000.0, 30000.0);
    return {int32_t(cx + std::lround(p.x * k)), int32_t(std::max<long>(yb - std::lround(y), yt))};
  }
};

void DrawMaterial(int16_t left, int16_t right, int16_t bottom, const TProfileScale& s, double depth) {
  const int32_t ys = std::max<int32_t>(int32_t(s.yb - std::lround(depth * s.k)), s.yt);
  const int32_t xy[] = {left + 2, ys, right - 2, ys, right - 2, bottom - 2, left + 2, bottom - 2};
  core::SetDrawColor(274);
  core::SetFillStyle(1, 7);
  core::DrawPolygon(4, xy);
}

void DrawStepLines(int16_t left, int16_t top, int16_t right, const TProfileScale& s, const core::TToolRecord& t) {
  if (std::lround(double(t.StepDepth) * s.k) <= 0) return;
  core::SetDrawColor(9);
  for (const double d : ToolProfileStepDepths(t)) {
    const long y = s.yb - std::lround(d * s.k);
    if (y >= s.yb) break;
    if (y >= top) core::DrawLine(int16_t(left + 2), int16_t(y), int16_t(right - 2), int16_t(y));
  }
}

void DrawOutline(const TToolProfile& p, const TProfileScale& s) {
  std::vector<platform::Point> pts;
  pts.reserve(p.outline.size());
  for (const TProfilePoint& q : p.outline) pts.push_back(s.Map(q));
  core::SetDrawColor(1);
  core::SetFillStyle(1, 11);
  core::DrawPolygon(int32_t(pts.size()), pts.data());
}

void DrawAxis(int16_t top, int16_t bottom, int16_t cx) {
  core::SetDrawColor(12);
  core::SetLineStyle(4, 0xF18F, 1);
  core::DrawLine(cx, bottom, cx, top);
  core::SetLineStyle(0, 0xFFFF, 1);
}

// The figure's short value labels, in the session's language.
enum : int16_t {
  kLabelTip = 6570, kLabelAngle, kLabelCorner, kLabelDepth, kLabelFeed, kLabelRetract, kLabelReach, kLabelStep,
  kLabelStep2, kLabelStep3,
};

void DrawValue(int16_t left, int16_t& y, int16_t label, float value) {
  const std::string text = ui::FloatText(6, 3, value);
  ui::DrawFigureLabel(int16_t(left + 6), y, label);
  core::DrawLabelText(int16_t(left + 80 - core::LabelTextWidth(text)), y, text);
  y = int16_t(y + 16);
}

void DrawValues(int16_t left, int16_t top, int16_t right, const core::TToolRecord& t, uint8_t mode, double w) {
  core::SetDrawColor(274);
  core::DrawLabelText(int16_t(left + 6), int16_t(top + 4),
                      core::CutTextToPixelWidth(t.Name.Get(), right - (left + 6)));
  int16_t y = int16_t(top + 20);
  DrawValue(left, y, kLabelTip, t.TipWidth);
  DrawValue(left, y, kLabelAngle, t.ConeAngle);
  DrawValue(left, y, kLabelCorner, t.CornerRadius);
  DrawValue(left, y, kLabelDepth, t.EngravingDepth);
  if (mode == kProfileFeed) DrawValue(left, y, kLabelFeed, t.FeedXY);
  if (mode != kProfileShort) {
    DrawValue(left, y, kLabelRetract, t.RetractHeight);
    DrawValue(left, y, kLabelReach, float(w));
  }
  if (mode != kProfileSteps) return;
  y = int16_t(y + 16);
  DrawValue(left, y, kLabelStep, t.StepDepth);
  DrawValue(left, y, kLabelStep2, t.StepValue2);
  DrawValue(left, y, kLabelStep3, t.StepValue3);
}

}  // namespace

void AddArcPoints(double sweep, double radius, std::vector<TProfilePoint>& outline) {
  const TProfilePoint last = outline.empty() ? TProfilePoint{} : outline.back();
  const TProfilePoint centre{last.x, last.y + radius};
  const auto add = [&](double a) { outline.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)}); };
  const double d = std::fabs(10 * sweep);
  if (d > 2) {
    const long n = std::lround(d);
    for (long k = 1; k <= n - 1; ++k) add(kArcStart + 0.1 * double(k));
  } else {
    add(kArcStart + sweep / 2);
  }
  add(kArcStart + sweep);
}

TToolProfile ToolProfileOutline(const core::TToolRecord& tool) {
  core::TToolRecord t = tool;
  TToolProfile p;
  p.cutWidth = ToolCutWidth(t);
  const double snr = t.CuttingRadius;
  if (!(snr > 0)) return p;
  p.empty = false;
  const double tip = std::min(double(t.TipWidth), snr);
  p.radius = (t.ConeAngle > 0 || t.CornerRadius > 0) ? snr : p.cutWidth;
  if (p.radius < 0.01) p.radius = 0.01;
  p.outline.push_back({0, 0});
  if (tip > 0) p.outline.push_back({tip, 0});
  AddCorner(t, tip, p.radius, p.outline);
  AddFlank(t, p);
  AddShaftAndMirror(p);
  return p;
}

std::vector<double> ToolProfileStepDepths(const core::TToolRecord& tool) {
  std::vector<double> depths;
  const double step = tool.StepDepth, depth = tool.EngravingDepth;
  if (!(step > 0 && step < depth)) return depths;
  for (int n = 1; depth - n * step > 1e-9; ++n) depths.push_back(depth - n * step);
  return depths;
}

void DrawToolProfile(int16_t left, int16_t top, int16_t right, int16_t bottom, const core::TToolRecord& tool,
                     uint8_t mode) {
  ui::DrawFieldBox(left, top, right, bottom, 0);
  core::TToolRecord t = tool;
  const TToolProfile p = ToolProfileOutline(t);
  if (p.empty) return;
  TProfileScale s;
  s.cx = int16_t((left + right) / 2);
  s.yb = int16_t(bottom - 10);
  s.yt = int16_t(top + 10);
  s.k = std::min(double(right - 10 - s.cx) / p.radius, double(s.yb - s.yt) / p.top);
  DrawMaterial(left, right, bottom, s, std::max(0.0f, float(t.EngravingDepth)));
  if (mode == kProfileSteps) DrawStepLines(left, top, right, s, t);
  DrawOutline(p, s);
  DrawAxis(top, bottom, s.cx);
  DrawValues(left, top, right, t, mode, p.cutWidth);
}

void DrawToolPicture(int16_t left, int16_t top, int16_t right, int16_t bottom, const core::TToolRecord& tool,
                     uint8_t mode) {
  core::TToolRecord copy;
  std::memcpy(&copy, &tool, sizeof copy);
  DrawToolProfile(left, top, right, bottom, copy, mode);
}

}  // namespace drawing
