#include "drawing/tool_tracks.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/work_area.hpp"
#include "drawing/plane_geometry.hpp"
#include "drawing/tool_table.hpp"
#include "ui/info_lines.hpp"
#include "ui/view_transform.hpp"

namespace drawing {

int16_t TrackPointMode = 0;

namespace {

using core::TPathRecord;

constexpr int16_t kRopCopy = 13;
constexpr int16_t kColorTwelve = 12;
constexpr int16_t kSolidBrush = 1;
constexpr int32_t kEscCheckRecords = 128;
constexpr float kClipMarginPx = 100.0f;  // tracks are drawn this far beyond the view, so their round ends show
constexpr float kMaxWidthPx = 1000.0f;   // wider tracks cover the whole view anyway
constexpr float kDepthTolerance = 0.001f;
constexpr int32_t kMaxPenLayer = 50;

// The shades of a track narrower than a pixel, by tenths of a pixel: from
// white (no width) to nearly full blue.
constexpr std::array<uint32_t, 10> kShades = {0xFFFFFF, 0xE6E6FF, 0xCCCCFF, 0xB3B3FF, 0x9999FF,
                                              0x8080FF, 0x6666FF, 0x4C4CFF, 0x3232FF, 0x1A1AFF};

bool Finite(const TPathRecord& r) { return std::isfinite(r.x) && std::isfinite(r.y); }

// A width in pixels the rasterizer can take; a missing one is none.
float UsableWidth(float w) { return w >= 0.0f ? std::min(w, kMaxWidthPx) : 0.0f; }

struct TPixel {
  double x, y;
};

class TTrack {
 public:
  TTrack(uint8_t flags, int16_t rop, const core::TToolRecord& tool, int16_t colour)
      : flags_(flags), rop_(rop), colour_(colour), tool_(tool) {
    mode_ = flags & kTrackModeMask;
    pointMode_ = (TrackPointMode & 1) != 0;
    scale_ = ui::ViewScaleX;
    const float margin = kClipMarginPx / scale_;
    wx0_ = ui::ViewOriginX - margin, wx1_ = ui::ViewEndX + margin;
    wy0_ = ui::ViewOriginY - margin, wy1_ = ui::ViewEndY + margin;
    height_ = double(core::ViewWindow.bottom - core::ViewWindow.top);
    trackColour_ = (flags & kTrackColorTwelve) != 0 ? kColorTwelve : int16_t(std::abs(int32_t(colour)));
    const float depth = tool_.EngravingDepth;
    threshold_ = std::max(depth - kDepthTolerance, 0.0f);
    width_ = WidthAt(depth);
  }

  bool Run(std::span<const TPathRecord> records) {
    ApplyColour();
    for (size_t i = 0; i < records.size(); ++i) {
      Take(records[i]);
      if ((i + 1) % kEscCheckRecords == 0 && ui::CheckEscCancel()) return false;
    }
    return true;
  }

 private:
  // The half-width of the cut at a depth, in pixels: the tip's in the
  // constant track modes, else whole pixels of ToolCutWidth.
  float WidthAt(float depth) {
    if (mode_ != 0) return UsableWidth(tool_.TipWidth * scale_);
    tool_.EngravingDepth = std::max(depth, 0.0f);
    return UsableWidth(std::trunc(ToolCutWidth(tool_) * scale_));
  }

  void Take(const TPathRecord& r) {
    switch (r.kind) {
      case 10: LineTo(r); break;
      case 11: MoveTo(r); break;
      case 12: PointTo(r); break;
      case 128: PenRecord(r); break;
      case 150: case 151: case 156: ToolRecord(r); break;
      default: break;
    }
  }

  void MoveTo(const TPathRecord& r) {
    if (Finite(r)) penX_ = r.x, penY_ = r.y;
    lastWidth_ = 0.0f;
  }

  void LineTo(const TPathRecord& r) {
    if (!Finite(r)) return;
    if (pointMode_)
      PointStroke(r.x, r.y);
    else
      Segment(r.x, r.y, width_, width_);
    lastWidth_ = width_;
    penX_ = r.x, penY_ = r.y;
  }

  void PointTo(const TPathRecord& r) {
    if (!Finite(r)) return;
    const float z = r.z;
    if (mode_ == 1 && z >= threshold_ && lastWidth_ > 1.0f) return LineTo(r);
    if (mode_ != 0 || (z < 0.0f && lastWidth_ < 2.0f)) {
      penX_ = r.x, penY_ = r.y;
      return;
    }
    DepthTrack(r.x, r.y, z);
  }

  // To a point at depth z, from the last width to the width there.
  void DepthTrack(float x, float y, float z) {
    tool_.EngravingDepth = std::max(z, 0.0f);
    const float w = UsableWidth(ToolCutWidth(tool_) * scale_);
    const float width = std::trunc(w);
    if (pointMode_ && width == 0.0f) {
      // A tenth of a pixel rounds to the next shade; 0.95 and more is the darkest.
      const long shade = std::clamp(std::lround(10.0f * (w - width)), 0L, long(kShades.size() - 1));
      core::SetPenRGB(kShades[size_t(shade)]);
      PointStroke(x, y);
      core::SetPenColor(trackColour_);
    } else {
      Segment(x, y, lastWidth_, width);
    }
    lastWidth_ = width;
    penX_ = x, penY_ = y;
  }

  void PenRecord(const TPathRecord& r) {
    if (!(r.x >= 0.0f && r.x <= float(kMaxPenLayer))) return;
    if (colour_ > 0 && (flags_ & kTrackColorTwelve) == 0) trackColour_ = ui::LayerColor(int16_t(std::lround(r.x)));
    ApplyColour();
  }

  void ToolRecord(const TPathRecord& r) {
    if ((flags_ & kTrackNoToolRecords) != 0) return;
    core::DecodeToolAttribute(r, tool_);
    if (r.kind == 151 && colour_ > 0 && (flags_ & kTrackColorTwelve) == 0) {
      trackColour_ = ui::RecordColorNumber(r);
      ApplyColour();
    }
    if (r.kind == 156) {
      const float depth = r.y;
      threshold_ = std::max(depth - kDepthTolerance, 0.0f);
      width_ = WidthAt(depth);
    }
  }

  void ApplyColour() {
    core::SetFillStyle(kSolidBrush, trackColour_);
    core::SetLineStyle(0, platform::kDashSolid, 1);
    core::SetRasterOp(rop_);
  }

  TPixel Pixel(double x, double y) const {
    return {(x - double(ui::ViewOriginX)) * scale_, height_ - (y - double(ui::ViewOriginY)) * scale_};
  }

  int OutCode(double x, double y) const {
    int code = 0;
    if (y < wy0_) code |= 1;
    else if (y > wy1_) code |= 2;
    if (x < wx0_) code |= 4;
    else if (x > wx1_) code |= 8;
    return code;
  }

  // Cohen-Sutherland against the widened view; false when nothing is left.
  bool Clip(double& x0, double& y0, double& x1, double& y1, bool& startClipped) const {
    int c0 = OutCode(x0, y0), c1 = OutCode(x1, y1);
    for (int pass = 0; pass < 8; ++pass) {
      if ((c0 | c1) == 0) return true;
      if ((c0 & c1) != 0) return false;
      const int c = c0 != 0 ? c0 : c1;
      double x = 0, y = 0;
      if (c & 3) {
        y = (c & 1) ? wy0_ : wy1_;
        x = x0 + (x1 - x0) * (y - y0) / (y1 - y0);
      } else {
        x = (c & 4) ? wx0_ : wx1_;
        y = y0 + (y1 - y0) * (x - x0) / (x1 - x0);
      }
      if (c == c0) x0 = x, y0 = y, c0 = OutCode(x, y), startClipped = true;
      else x1 = x, y1 = y, c1 = OutCode(x, y);
    }
    return false;
  }

  // From the pen to (x, y), w0 wide at the pen and w1 at the end.
  void Segment(float x, float y, float w0, float w1) {
    const double ax = penX_, ay = penY_;
    double x0 = ax, y0 = ay, x1 = x, y1 = y;
    bool startClipped = false;
    if (!Clip(x0, y0, x1, y1, startClipped)) return;
    // The widths where the clipped part begins and ends.
    const double dx = double(x) - ax, dy = double(y) - ay, dd = dx * dx + dy * dy;
    const auto at = [&](double px, double py) {
      return dd > 0 ? float(w0 + (w1 - w0) * (((px - ax) * dx + (py - ay) * dy) / dd)) : w1;
    };
    const float v0 = at(x0, y0), v1 = at(x1, y1);
    const TPixel a = Pixel(x0, y0), b = Pixel(x1, y1);
    if (startClipped) Circle(a, v0);
    if (w0 == 0.0f && w1 == 0.0f) return PlainLine(a, b);
    Band(a, b, v0, v1);
    Circle(b, v1);
  }

  // The quadrilateral between the two ends, and along a changing width the
  // circles that round its steps.
  void Band(TPixel a, TPixel b, float w0, float w1) {
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len > 0) {
      const double nx = -(b.y - a.y) / len, ny = (b.x - a.x) / len;
      const platform::Point quad[4] = {Round(a.x + nx * w0, a.y + ny * w0), Round(b.x + nx * w1, b.y + ny * w1),
                                       Round(b.x - nx * w1, b.y - ny * w1), Round(a.x - nx * w0, a.y - ny * w0)};
      core::DrawPolygon(4, quad);
    }
    const double steps = std::fabs(double(w1) - double(w0));
    if (steps <= 1.0 || len < steps) return;
    const double sign = w1 > w0 ? 1.0 : -1.0;
    for (double i = 1; i < steps; i += 2) {
      const double t = i / steps;
      Circle({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}, float(w0 + sign * i));
    }
  }

  void PlainLine(TPixel a, TPixel b) {
    const platform::Point p = Round(a.x, a.y), q = Round(b.x, b.y);
    if (p.x == q.x && p.y == q.y)
      core::DrawLine(int16_t(p.x), int16_t(p.y), int16_t(p.x + 1), int16_t(p.y));
    else
      core::DrawLine(int16_t(p.x), int16_t(p.y), int16_t(q.x), int16_t(q.y));
  }

  // Two pixels at the point, when it lies in the view.
  void PointStroke(float x, float y) {
    if (OutCode(x, y) != 0) return;
    const platform::Point p = Round(Pixel(x, y).x, Pixel(x, y).y);
    core::DrawLine(int16_t(p.x), int16_t(p.y), int16_t(p.x + 2), int16_t(p.y));
  }

  void Circle(TPixel c, float r) {
    const platform::Point centre = Round(c.x, c.y);
    TrackCirclePolygon(centre.x, centre.y, int32_t(std::lround(UsableWidth(r))), circle_);
    if (!circle_.empty()) core::DrawPolygon(int32_t(circle_.size()), circle_.data());
  }

  static platform::Point Round(double x, double y) { return {int32_t(std::lround(x)), int32_t(std::lround(y))}; }

  uint8_t flags_;
  int16_t rop_, colour_;
  core::TToolRecord tool_;
  int mode_ = 0;
  bool pointMode_ = false;
  float scale_ = 1.0f;
  double wx0_ = 0, wx1_ = 0, wy0_ = 0, wy1_ = 0, height_ = 0;
  int16_t trackColour_ = 0;
  float threshold_ = 0.0f, width_ = 0.0f, lastWidth_ = 0.0f;
  float penX_ = 0.0f, penY_ = 0.0f;
  std::vector<platform::Point> circle_;
};

// Viewport and pen of the view for the time of a track, the screen's after.
class TViewportGuard {
 public:
  TViewportGuard() { core::SetViewportToView(); }
  ~TViewportGuard() {
    core::SetViewportToScreen();
    core::SetLineStyle(0, platform::kDashSolid, 1);
    core::SetCopyMode();
  }
  TViewportGuard(const TViewportGuard&) = delete;
  TViewportGuard& operator=(const TViewportGuard&) = delete;
};

}  // namespace

int16_t TrackCircleStep(int32_t r) { return r > 5 ? 15 : int16_t(60 / (10 * std::max(r, 1)) * 15); }

void TrackCirclePolygon(int32_t cx, int32_t cy, int32_t r, std::vector<platform::Point>& points) {
  points.clear();
  if (r <= 0) return;
  r = std::min(r, int32_t(kMaxWidthPx));
  const int16_t step = TrackCircleStep(r);
  for (int32_t a = 0; a < 359; a += step) {
    const double t = double(a) * M_PI / 180.0;
    points.push_back({cx + int32_t(std::lround(r * std::cos(t))), cy - int32_t(std::lround(r * std::sin(t)))});
  }
}

bool DrawToolTrack(std::span<const TPathRecord> records, uint8_t modeFlags, int16_t rop,
                   const core::TToolRecord& tool, int16_t colour) {
  if (records.size() < 2 || !(ui::ViewScaleX > 0.0f)) return true;
  TViewportGuard guard;
  ui::WorldMoveTo(0, 0);
  TTrack track(modeFlags, rop, tool, colour);
  return track.Run(records);
}

bool DrawToolTrack(const TVectorArray& arr, uint8_t modeFlags, int16_t rop, const core::TToolRecord& tool,
                   int16_t colour) {
  const size_t n = size_t(std::clamp<int32_t>(arr.count, 0, int32_t(arr.items.size())));
  return DrawToolTrack(std::span<const TPathRecord>(arr.items.data(), n), modeFlags, rop, tool, colour);
}

bool DrawVectorFileToolTrack(const std::string& fileName, uint8_t modeFlags, int16_t colour,
                             core::TToolRecord& tool) {
  TVectorArray arr;
  const bool loaded = LoadVectorArray(fileName, arr);
  const bool done = !loaded || DrawToolTrack(arr, modeFlags, kRopCopy, tool, colour);
  FreeVectorArray(arr);
  return done;
}

bool DrawVectorFileWithTool(const std::string& fileName, uint8_t modeFlags, int16_t colour) {
  if (!core::FileNameExists(fileName)) return true;
  core::IoErrorCode = 0;
  core::TToolRecord tool{};
  if ((modeFlags & kTrackActiveLayerTool) != 0) {
    ActiveLayerTool(tool);
  } else {
    tool.Version = core::kToolRecordVersion;
    tool.RetractHeight = 0.5f;
    tool.TipWidth = 0.1f;
    tool.CuttingRadius = 2.0f;
  }
  return DrawVectorFileToolTrack(fileName, modeFlags, colour, tool);
}

void ResetToolTracksState() { TrackPointMode = 0; }

}  // namespace drawing
