#include "photo/hatch_patterns.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/path_records.hpp"
#include "core/program_folders.hpp"
#include "drawing/curves.hpp"
#include "drawing/hatching.hpp"
#include "drawing/layers.hpp"
#include "drawing/path_clipping.hpp"
#include "drawing/vector_arrays.hpp"
#include "platform/files.hpp"

namespace photo {

namespace {

constexpr uint16_t kMsgBadPatternInput = 5140;
constexpr uint16_t kMsgHatchFailed = 5142;
constexpr uint16_t kMsgPatternTooDense = 5144;
constexpr double kTwoPi = 6.283185307179586;

using core::TPathRecord;

std::string WorkFile(const char* name) { return core::FolderJoin(core::WorkFolder, name); }

// Collects a pattern and writes it in place of the output at the end, so a
// failure leaves the old file whole.
class TPatternWriter {
 public:
  void Move(double x, double y) { records_.push_back(TPathRecord{11, float(x), float(y), 0.0f}); }
  void Line(double x, double y) { records_.push_back(TPathRecord{10, float(x), float(y), 0.0f}); }
  // A line that does not repeat the point written last.
  void LineNew(double x, double y) {
    const TPathRecord& last = records_.back();
    if (last.x == float(x) && last.y == float(y)) return;
    Line(x, y);
  }
  const TPathRecord& Last() const { return records_.back(); }
  bool Empty() const { return records_.empty(); }
  std::vector<TPathRecord>& Records() { return records_; }
  bool Save(const std::string& output) {
    if (drawing::SavePathRecords(output, records_)) return true;
    core::FileErrorState = 1;
    return false;
  }

 private:
  std::vector<TPathRecord> records_;
};

struct TCentre {
  double cx, cy, hw, hh;
};

TCentre CentreOf(const THatchArea& a) {
  return {(double(a.x0) + a.x1) / 2, (double(a.y0) + a.y1) / 2, (double(a.x1) - a.x0) / 2,
          (double(a.y1) - a.y0) / 2};
}

// ---- Hatching ------------------------------------------------------------------------
bool WriteHatchBoundary(const std::string& name, const THatchArea& a, float sx, float sy) {
  const float l = a.x0 + sx / 2, r = a.x1 - sx / 2, b = a.y0 + sy / 2, t = a.y1 - sy / 2;
  const std::array<core::TPathRecord2D, 5> box{{{11, l, b}, {10, r, b}, {10, r, t}, {10, l, t}, {10, l, b}}};
  return core::WriteWholeFile(name, std::string_view(reinterpret_cast<const char*>(box.data()), sizeof box));
}

// One hatch pass into the records (13-byte, z = 0); error: HatchArea's code,
// or kHatchNoData when a work file could not be written or read.
uint8_t HatchOnce(const THatchArea& a, float sx, float sy, float spacing, double angleDegrees, bool meander,
                  std::vector<TPathRecord>& out) {
  const std::string boundary = WorkFile(drawing::kHatchSourceFile);
  const std::string lines = WorkFile(drawing::kHatchResultFile);
  if (!WriteHatchBoundary(boundary, a, sx, sy)) return drawing::kHatchNoData;
  drawing::THatchParams p{};
  p.xmin = a.x0;
  p.xmax = a.x1;
  p.ymax = a.y1;
  p.ymin = a.y0;
  p.spacing = spacing;
  p.inset = spacing / 2;
  p.angle = float(std::fmod(angleDegrees, 360.0) * kTwoPi / 360.0);
  p.boxFromData = 1;
  p.connect = meander ? 1 : 0;
  p.fixedDirection = 1;
  uint8_t error = 0;
  drawing::HatchArea(boundary, lines, -1, p, error);
  if (error == 0) {
    std::string bytes;
    if (platform::ReadWholeFile(lines, bytes) != 0) {
      error = drawing::kHatchNoData;
    } else {
      const size_t n = bytes.size() / sizeof(core::TPathRecord2D);
      out.reserve(out.size() + n);
      for (size_t i = 0; i < n; ++i) {
        core::TPathRecord2D r;
        std::memcpy(&r, bytes.data() + i * sizeof r, sizeof r);
        out.push_back(TPathRecord{r.kind, r.x, r.y, 0.0f});
      }
    }
  }
  core::DeleteFileIfPresent(lines);
  return error;
}

// ---- The rounded spiral's corner filter --------------------------------------------
struct TCornerPoint {
  double x, y, a, b;
};

class TCornerFilter {
 public:
  TCornerFilter(TPatternWriter& out, double spacing) : out_(out), s_(spacing) {}

  void Feed(double x, double y, double a, double b) {
    window_[0] = window_[1];
    window_[1] = window_[2];
    window_[2] = {x, y, a, b};
    if (++fed_ >= 3) Corner();
  }
  void Finish() { Write(window_[2].x, window_[2].y); }

 private:
  void Write(double x, double y) {
    const TPathRecord& last = out_.Last();
    if (std::fabs(double(last.x) - x) < 0.001 && std::fabs(double(last.y) - y) < 0.001) return;
    out_.Line(x, y);
  }

  void Corner() {
    const TCornerPoint& p0 = window_[0];
    const TCornerPoint& p1 = window_[1];
    const TCornerPoint& p2 = window_[2];
    const bool alongX = std::fabs(p1.x - p0.x) > std::fabs(p1.y - p0.y);
    const double r1 = alongX ? p1.a : p1.b;
    const double r2 = alongX ? p1.b : p1.a;
    if (s_ / 2 > r1 || s_ / 2 > r2) {
      Write(p1.x, p1.y);
      return;
    }
    const double l1 = std::hypot(p1.x - p0.x, p1.y - p0.y);
    const double l2 = std::hypot(p2.x - p1.x, p2.y - p1.y);
    double sx, sy, tx, ty;
    long c1, c2;
    if (2 * r1 > l1 || l1 <= 0) {
      sx = (p0.x + p1.x) / 2;
      sy = (p0.y + p1.y) / 2;
      c1 = std::lround(l1 / s_ / 2);
    } else {
      sx = p1.x - (p1.x - p0.x) * r1 / l1;
      sy = p1.y - (p1.y - p0.y) * r1 / l1;
      c1 = std::lround(r1 / s_);
    }
    if (2 * r2 > l2 || l2 <= 0) {
      tx = (p1.x + p2.x) / 2;
      ty = (p1.y + p2.y) / 2;
      c2 = std::lround(l2 / s_ / 2);
    } else {
      tx = p1.x + (p2.x - p1.x) * r2 / l2;
      ty = p1.y + (p2.y - p1.y) * r2 / l2;
      c2 = std::lround(r2 / s_);
    }
    const long n = std::clamp(std::max(c1, c2), 2L, 100L);
    Write(sx, sy);
    for (long i = 1; i <= n; ++i) {
      const double t = double(i) / double(n), u = 1 - t;
      Write(u * u * sx + 2 * u * t * p1.x + t * t * tx, u * u * sy + 2 * u * t * p1.y + t * t * ty);
    }
  }

  TPatternWriter& out_;
  double s_;
  std::array<TCornerPoint, 3> window_{};
  int fed_ = 0;
};

// The point where the ray from the centre through (px, py) leaves the area;
// the sides in the order bottom, right, top, left, the first hit wins.
void RayToBorder(const THatchArea& a, double cx, double cy, double& px, double& py) {
  const double dx = px - cx, dy = py - cy;
  const std::array<std::array<double, 4>, 4> sides{{{a.x0, a.y0, a.x1, a.y0},
                                                    {a.x1, a.y0, a.x1, a.y1},
                                                    {a.x1, a.y1, a.x0, a.y1},
                                                    {a.x0, a.y1, a.x0, a.y0}}};
  for (const auto& s : sides) {
    const double ex = s[2] - s[0], ey = s[3] - s[1];
    const double det = dx * (-ey) - dy * (-ex);
    if (det == 0) continue;
    const double qx = s[0] - cx, qy = s[1] - cy;
    const double t = (qx * (-ey) - qy * (-ex)) / det;  // along the ray
    const double u = (dx * qy - dy * qx) / det;        // along the side
    if (t >= 0 && u >= 0 && u <= 1) {
      px = cx + t * dx;
      py = cy + t * dy;
      return;
    }
  }
}

bool Rays(const std::string& output, const THatchArea& area, float spacing, bool fan) {
  if (!CheckHatchPatternInput(area, spacing)) return false;
  const TCentre c = CentreOf(area);
  const double q = double(spacing) / std::max(c.hw, c.hh);
  const double n = std::max(1.0, std::nearbyint(kTwoPi / q));
  const long count = long(std::min(n, 1.0e7));
  TPatternWriter out;
  // Angle k is 2 pi - k 2 pi / n; the last ray, at angle 0, closes the round.
  for (long k = 0; k <= count; ++k) {
    const double a = kTwoPi - double(k) * kTwoPi / double(count);
    double ox = c.cx + std::cos(a) * c.hw, oy = c.cy + std::sin(a) * c.hh;
    RayToBorder(area, c.cx, c.cy, ox, oy);
    if (!fan) {
      out.Move(c.cx, c.cy);
      out.Line(ox, oy);
    } else if (k % 2 == 0) {
      if (out.Empty()) out.Move(c.cx, c.cy);
      else out.LineNew(c.cx, c.cy);
      out.LineNew(ox, oy);
    } else {
      out.LineNew(ox, oy);
      out.LineNew(c.cx, c.cy);
    }
  }
  return out.Save(output);
}

}  // namespace

bool CheckHatchPatternInput(const THatchArea& a, float spacing) {
  const bool usable = spacing > 0 && std::isfinite(spacing) && std::isfinite(a.x0) && std::isfinite(a.x1) &&
                      std::isfinite(a.y0) && std::isfinite(a.y1) && a.x1 > a.x0 && a.y1 > a.y0;
  // A spacing that is a number above 0 can still be so small for the area
  // that the pattern would fill the disk before it ends.
  const bool dense = usable && std::max(double(a.x1) - a.x0, double(a.y1) - a.y0) / spacing > kMaxPatternLines;
  if (usable && !dense) return true;
  core::ShowErrorText(usable ? kMsgPatternTooDense : kMsgBadPatternInput);
  core::FileErrorState = 1;
  return false;
}

bool HatchParallelLines(const std::string& output, char code, const THatchArea& area, float sx, float sy,
                        float spacing, float angleDegrees) {
  if (!CheckHatchPatternInput(area, spacing)) return false;
  const bool meander = code == 'B' || code == 'Y';
  const bool crossed = code == 'y' || code == 'Y';
  std::vector<TPathRecord> records;
  uint8_t error = HatchOnce(area, sx, sy, spacing, angleDegrees, meander, records);
  if (error == 0 && crossed) error = HatchOnce(area, sx, sy, spacing, double(angleDegrees) + 90.0, meander, records);
  core::DeleteFileIfPresent(WorkFile(drawing::kHatchSourceFile));
  if (error != 0) {
    core::ShowErrorBox(core::ErrorTextOf(kMsgHatchFailed) + " " + std::to_string(int(error)));
    core::FileErrorState = 1;
    return false;
  }
  if (drawing::SavePathRecords(output, records)) return true;
  core::FileErrorState = 1;
  return false;
}

bool ConcentricRectangles(const std::string& output, const THatchArea& a, float spacing) {
  if (!CheckHatchPatternInput(a, spacing)) return false;
  const double s = spacing;
  const double mw = (double(a.x1) - a.x0 - s) / 2, mh = (double(a.y1) - a.y0 - s) / 2;
  TPatternWriter out;
  if (mw > 0 && mh > 0) {
    const double m = std::min(mw, mh);
    double left = a.x0 + m, bottom = a.y0 + m, right = a.x1 - m, top = a.y1 - m;
    const auto rectangle = [&] {
      out.Move(left, top);
      out.Line(left, bottom);
      out.Line(right, bottom);
      out.Line(right, top);
      out.Line(left, top);
    };
    const double stop = a.x0 + 0.1 * s;
    do {
      rectangle();
      left -= s;
      bottom -= s;
      right += s;
      top += s;
    } while (left >= stop);
    rectangle();
  }
  return out.Save(output);
}

bool ConcentricCircles(const std::string& output, const THatchArea& a, float spacing) {
  if (!CheckHatchPatternInput(a, spacing)) return false;
  const TCentre c = CentreOf(a);
  const double s = spacing;
  const double rmax = std::max(c.hw, c.hh) * 1.415 - 0.1 * s;
  TPatternWriter out;
  auto arc = std::make_unique<drawing::TCurvePoints>();
  double r = s;
  do {  // the first circle even when it reaches past the corners
    out.Move(c.cx + r, c.cy);
    uint16_t count = 0;
    drawing::FlattenArc(*arc, count, float(c.cx + r), float(c.cy), 0.0f, float(r), float(r), 0.0f, float(kTwoPi));
    for (uint16_t i = 0; i < count; ++i) out.Line((*arc)[i].x, (*arc)[i].y);
    r += s;
  } while (r <= rmax);
  // The circles go out to the corners; the clip keeps what lies inside.
  const std::string unclipped = WorkFile(kHatchClipFile);
  if (!out.Save(unclipped)) return false;
  core::IoErrorCode = 0;
  drawing::ClipVectorFile(unclipped, output, 0, a.x0, a.y0, a.x1, a.y1, 0.0f, 0.0f);
  if (core::IoErrorCode != 0) {
    core::FileErrorState = 1;
    return false;
  }
  return true;
}

bool EllipticSpiral(const std::string& output, const THatchArea& a, float spacing, float angleStep) {
  if (!CheckHatchPatternInput(a, spacing)) return false;
  TCentre c = CentreOf(a);
  if (std::fabs(c.cx) < 0.1) c.cx = 0;
  if (std::fabs(c.cy) < 0.1) c.cy = 0;
  const double s = spacing;
  const double rx = c.hw * 1.415, ry = c.hh * 1.415;
  // Growth of the two radii per radian: s per turn along the longer axis.
  double gx, gy;
  if (rx > ry) {
    gx = s / kTwoPi;
    gy = gx * ry / rx;
  } else {
    gy = s / kTwoPi;
    gx = gy * rx / ry;
  }
  const bool automatic = !(double(angleStep) > kSpiralAutoStepLimit * (1 + 1e-6));
  const double chord = std::min(0.5, 10 * std::max(s, ((double(a.x1) - a.x0) + (double(a.y1) - a.y0)) / 1000));
  const double da = angleStep;
  double angle = 0, xr = s / 2, yr = s / 2;
  double prevX = c.cx, prevY = c.cy;
  bool penUp = true;
  int outside = 0;
  TPatternWriter out;
  while (xr < rx) {
    double px = c.cx + std::cos(angle) * xr, py = c.cy + std::sin(angle) * yr;
    const double qx = std::clamp(px, double(a.x0), double(a.x1)), qy = std::clamp(py, double(a.y0), double(a.y1));
    const bool clamped = qx != px || qy != py;
    px = qx;
    py = qy;
    outside = clamped ? std::min(outside + 1, 2) : 0;
    if (outside == 0) {
      if (penUp) {
        out.Move(prevX, prevY);
        penUp = false;
      }
      out.Line(px, py);
    } else if (outside == 1) {
      if (!penUp) out.Line(px, py);
      penUp = true;
      prevX = px;
      prevY = py;
    } else {
      prevX = px;
      prevY = py;
    }
    const double step = automatic ? std::min(2 * chord / (xr + yr), 0.2617994) : da;
    angle += step;
    if (angle >= kTwoPi) angle -= kTwoPi;
    xr += step * gx;
    yr += step * gy;
  }
  return out.Save(output);
}

bool RadialRays(const std::string& output, const THatchArea& area, float spacing) {
  return Rays(output, area, spacing, false);
}

bool RadialFan(const std::string& output, const THatchArea& area, float spacing) {
  return Rays(output, area, spacing, true);
}

bool RoundedRectSpiral(const std::string& output, const THatchArea& a, float spacing) {
  if (!CheckHatchPatternInput(a, spacing)) return false;
  const TCentre c = CentreOf(a);
  const double s = spacing;
  double dx, dy;
  if (c.hh < c.hw) {
    dx = s;
    dy = s * c.hh / c.hw;
  } else {
    dx = s * c.hw / c.hh;
    dy = s;
  }
  const double x0 = a.x0, y0 = a.y0, x1 = a.x1, y1 = a.y1;
  double left = c.cx, right = c.cx, bottom = c.cy, top = c.cy;
  TPatternWriter out;
  out.Move(c.cx, c.cy);
  TCornerFilter corners(out, s);
  corners.Feed(c.cx, c.cy, c.cx - x0, c.cy - y0);
  bool doneL = false, doneR = false, doneB = false, doneT = false;
  for (bool first = true; !(doneL && doneR && doneB && doneT); first = false) {
    if (!first) {
      if (right >= x1) {
        right = x1;
        doneR = true;
      }
      corners.Feed(right, bottom, x1 - right, bottom - y0);
      if (top >= y1) {
        top = y1;
        doneT = true;
      }
      corners.Feed(right, top, x1 - right, y1 - top);
      if (left <= x0) {
        left = x0;
        doneL = true;
      }
      corners.Feed(left, top, left - x0, y1 - top);
    }
    bottom -= dy;
    if (bottom <= y0) {
      bottom = y0;
      doneB = true;
    }
    corners.Feed(left, bottom, left - x0, bottom - y0);
    left -= dx;
    right += dx;
    top += dy;
  }
  corners.Finish();
  return out.Save(output);
}

}  // namespace photo
