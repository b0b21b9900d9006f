#include "nc/nc_arc_moves.hpp"

#include <cmath>

#include "drawing/plane_geometry.hpp"
#include "nc/nc_dialects.hpp"
#include "nc/nc_moves.hpp"
#include "nc/nc_numbers.hpp"
#include "nc/nc_output.hpp"
#include "nc/nc_words.hpp"
#include "ui/view_transform.hpp"

namespace nc {

namespace {

constexpr double kTwoPi = 6.283185307179586;

float RoundArcValue(const TPostProcessorContext& c, float v) {
  const double m = c.Dialect->arcResolution;
  return float(std::nearbyint(double(v) * m) / m);
}

// The circle's radius at the start (the last written position) or at the
// end, as the program writes them, is below one output step: no circle.
bool HasNoRadius(const TPostProcessorContext& c, const core::TPathRecord& centre, const core::TPathRecord& end) {
  const double step = 1.0 / double(c.Dialect->resolution);
  const core::TPathRecord& last = c.LastOutputPosition;
  const double cx = centre.x, cy = centre.y;
  const double rs = std::hypot(double(last.x) - cx, double(last.y) - cy);
  const double re = std::hypot(double(RoundArcValue(c, end.x)) - cx, double(RoundArcValue(c, end.y)) - cy);
  return rs < step || re < step;
}

// What an arc without a circle becomes: a straight feed to its end at the
// depth the tool is at (arcs are planar), nothing when it ends where it
// starts.
void WriteStraightInsteadOfArc(TPostProcessorContext& c, core::TPathRecord& end, float feed) {
  end.x = RoundToControllerResolution(c, end.x);
  end.y = RoundToControllerResolution(c, end.y);
  const core::TPathRecord& last = c.LastOutputPosition;
  if (end.x == last.x && end.y == last.y) return;
  end.z = last.z;
  AddPathLength(c, end);
  c.PathPen.LineTo(end.x, end.y);
  EmitFeedMove(c, end, c.RotaryTriple, feed);
  CheckToolLife(c);
}

}  // namespace

double ArcLength(bool counterClockwise, float cx, float cy, float ex, float ey, float sx, float sy) {
  const double r = std::hypot(double(ex) - cx, double(ey) - cy);
  // A centre on the end point has no circle: it counts as no cut.
  if (!(r > 0.0) || !std::isfinite(r)) return 0.0;
  float as = 0.0f, ae = 0.0f;
  drawing::AngleOnCircle(as, sx, sy, cx, float(r), cy);
  drawing::AngleOnCircle(ae, ex, ey, cx, float(r), cy);
  double s = counterClockwise ? double(ae) - as + kTwoPi : double(ae) - as - kTwoPi;
  while (s > kTwoPi) s -= kTwoPi;
  while (s < -kTwoPi) s += kTwoPi;
  return std::fabs(r * s);
}

void AppendArcEndWords(TPostProcessorContext& c, core::TPathRecord& end, TNcText& words) {
  core::TPathRecord& last = c.LastOutputPosition;
  const float x = RoundArcValue(c, end.x);
  end.x = x;
  if (x != last.x) {
    last.x = x;
    words += NcXWord(c, x);
  }
  const float y = RoundArcValue(c, end.y);
  end.y = y;
  if (y != last.y) {
    last.y = y;
    words += NcYWord(c, y);
  }
}

void WriteNcArc(TPostProcessorContext& c, core::TPathRecord& end, float feed) {
  const core::TPathRecord centre = c.ArcCentreRecord;
  if (HasNoRadius(c, centre, end)) {  // LinuxCNC refuses the whole program for such a block
    WriteStraightInsteadOfArc(c, end, feed);
    return;
  }
  const bool ccw = centre.z != 0.0f;
  TNcText words(ccw ? c.Dialect->arcCounterClockwiseWord : c.Dialect->arcClockwiseWord);
  c.ToolPathLength += ArcLength(ccw, centre.x, centre.y, end.x, end.y, c.LastOutputPosition.x,
                                c.LastOutputPosition.y);
  c.Dialect->AppendArcWords(c, end, words);
  if (feed != c.LastFeedWritten) {
    c.LastFeedWritten = feed;
    words += NcFeedWord(c);
  }
  WriteNcLine(c, words.View());
  c.PathPen.Flush();
  ui::DrawWorldSquare(1, end.x, end.y);
  c.PathPen.MoveTo(end.x, end.y);
  CheckToolLife(c);
}

}  // namespace nc
