#include "nc/nc_arc_moves.hpp"

#include <cmath>

#include "nc/nc_dialects.hpp"
#include "nc/nc_moves.hpp"
#include "nc/nc_numbers.hpp"
#include "nc/nc_output.hpp"
#include "nc/nc_words.hpp"
#include "ui/view_transform.hpp"

namespace nc {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The angle 0..2 pi of (px, py) about the centre on a circle of radius r;
// the cosine is clamped, so a point off the circle still has an angle.
// (The drawing's plane geometry offers the same helper; this one serves
// the arc writer until both meet in one place.)
double AngleAbout(double px, double py, double cx, double cy, double r) {
  const double g = (px - cx) / r;
  double a = g >= 1.0 ? 0.0 : g <= -1.0 ? M_PI : std::acos(g);
  if (py < cy) a = kTwoPi - a;
  return a;
}

float RoundArcValue(const TPostProcessorContext& c, float v) {
  const double m = c.Dialect->arcResolution;
  return float(std::nearbyint(double(v) * m) / m);
}

}  // namespace

double ArcLength(bool counterClockwise, float cx, float cy, float ex, float ey, float sx, float sy) {
  const double r = std::hypot(double(ex) - cx, double(ey) - cy);
  // A centre on the end point has no circle: it counts as no cut.
  if (!(r > 0.0) || !std::isfinite(r)) return 0.0;
  const double as = AngleAbout(sx, sy, cx, cy, r), ae = AngleAbout(ex, ey, cx, cy, r);
  double s = counterClockwise ? ae - as + kTwoPi : ae - as - kTwoPi;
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
