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
