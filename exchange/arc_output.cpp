#include "exchange/arc_output.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include <cstring>

#include "core/checked_files.hpp"
#include "core/param_store.hpp"
#include "core/work_file_names.hpp"
#include "drawing/curve_passes.hpp"
#include "drawing/layers.hpp"
#include "drawing/path_finish.hpp"
#include "drawing/plane_geometry.hpp"

namespace exchange {

namespace {
constexpr double kPi = std::numbers::pi;
}

float PathCoordinate(double v) {
  if (v != v) return 0.0f;
  return float(std::clamp(v, -double(FLT_MAX), double(FLT_MAX)));
}

core::TPathRecord PathPoint(uint8_t kind, double x, double y, double z) {
  return {kind, PathCoordinate(x), PathCoordinate(y), PathCoordinate(z)};
}

double ArcPointAngle(double px, double py, double cx, double cy, double r) {
  const double t = (px - cx) / r;
  double a = kPi / 2 - std::atan(t / std::sqrt(std::fabs(1.00001 - t * t)));
  if (py < cy) a = 2 * kPi - a;
  return a;
}

int ArcChordCount(double radius, double sweep) {
  constexpr double kDeviation = 0.001;
  const double step = 2 * std::acos(std::max(-1.0, 1 - kDeviation / radius));
  return int(std::clamp(std::ceil(std::fabs(sweep) / step), 1.0, kMaxArcPoints));
}

double FoldArcSweep(double sweep) {
  if (sweep > 2 * kPi) return sweep - 2 * kPi;
  if (sweep < -2 * kPi) return sweep + 2 * kPi;
  return sweep;
}

bool ArcThroughThreePoints(double x1, double y1, double x2, double y2, double x3, double y3, TArc& arc) {
  core::TPathRecord circle{};
  drawing::CircleThroughThreePoints(PathPoint(10, x1, y1), PathPoint(10, x2, y2), PathPoint(10, x3, y3), circle);
  if (circle.kind == 0) return false;
  const double cx = circle.x, cy = circle.y;
  const double r = std::hypot(x1 - cx, y1 - cy);
  if (!(r > 0) || !std::isfinite(r)) return false;
  const double a1 = ArcPointAngle(x1, y1, cx, cy, r), a3 = ArcPointAngle(x3, y3, cx, cy, r);
  const double turn = (y1 - y2) * x3 - (x1 - x2) * y3 + x1 * y2 - y1 * x2;
  arc.cx = cx;
  arc.cy = cy;
  arc.r = r;
  arc.start = a1;
  arc.sweep = FoldArcSweep(turn > 0 ? a3 - a1 + 2 * kPi : a3 - a1 - 2 * kPi);
  return true;
}

void TraceArc(const TArc& arc, bool leadingMove, TArcPointFn point, void* context, const bool* stop) {
  const auto at = [&](uint8_t kind, double a) {
    point(context, kind, arc.cx + arc.r * std::cos(a), arc.cy + arc.r * std::sin(a));
  };
  double d = arc.density;
  if (!(std::fabs(d) > 0) || !std::isfinite(d)) d = 1;
  d = std::fabs(d);
  if (leadingMove) at(11, arc.start);
  const double m = arc.sweep * d;
  if (std::fabs(m) > 2) {
    const double step = m < 0 ? -1 / d : 1 / d;
    const int64_t n = int64_t(std::nearbyint(std::min(std::fabs(m), kMaxArcPoints))) - 1;
    for (int64_t k = 1; k <= n && !(stop && *stop); ++k) at(10, arc.start + double(k) * step);
  } else {
    at(10, arc.start + arc.sweep / 2);
  }
  at(10, arc.start + arc.sweep);
}

std::string FitExportArcs(const std::string& pathFile, const std::string& fitted, bool circles, int32_t arcForm) {
  constexpr int kGeneralBlock = 0, kToleranceOffset = 27;
  uint8_t general[kToleranceOffset + 4] = {};
  core::ReadParamBlock(kGeneralBlock, general, int(sizeof general));
  float tolerance = 0;
  std::memcpy(&tolerance, general + kToleranceOffset, sizeof tolerance);
  if (!(tolerance > 0)) return pathFile;
  // The snapping rewrites its source: it works on a copy.
  const std::string copy = drawing::WorkFilePath(core::kPathWorkFile4);
  if (!core::CopyWholeFile(pathFile, copy)) return pathFile;
  const bool fittedOk = drawing::FinishToolPathFile(copy, fitted, arcForm, float(2 * kPi), tolerance, 10000.0f);
  core::DeleteFileIfPresent(copy);
  if (!fittedOk) return pathFile;
  if (circles) drawing::RecogniseCirclesInVectorFile(fitted, tolerance);
  return fitted;
}

}  // namespace exchange
