#include "nc/nc_arc_moves.hpp"

#include <cmath>

#include "core/nearest_whole.hpp"
#include "drawing/plane_geometry.hpp"
#include "nc/nc_dialects.hpp"
#include "nc/nc_feed_moves.hpp"
#include "nc/nc_moves.hpp"
#include "nc/nc_numbers.hpp"
#include "nc/nc_output.hpp"
#include "nc/nc_words.hpp"
#include "ui/view_transform.hpp"

namespace nc {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = kTwoPi / 2.0;
// A radius block fixes its centre badly within this of a half turn (a small
// error of the end moves the centre far) and beyond the longest sweep (the
// short chord's direction turns the whole circle).
constexpr double kHalfTurnBand = kPi / 18.0;
constexpr double kLongestRadiusSweep = kPi * 5.0 / 3.0;
constexpr uint8_t kAbsoluteArcCentre = 1;
constexpr float kMillimetresPerInch = 25.4f;
constexpr float kCoarseArcResolution = 1000.0f;
constexpr int kTrimmedDecimals = 3, kFixedDecimals = 4;
constexpr double kSquaresMargin = 1.0e-6;

float RoundArcValue(const TPostProcessorContext& c, float v) {
  const double m = c.Dialect->arcResolution;
  return float(core::NearestWhole(double(v) * m) / m);
}

// hypot(dx, dy) < limit. The sum of squares decides where it lies clearly
// on one side (its error is a few parts in 10^16); hypot, a call of the
// library, only where it is within a millionth of the limit.
bool ShorterThan(double dx, double dy, double limit) {
  const double squares = dx * dx + dy * dy, limit2 = limit * limit;
  if (squares < limit2 * (1.0 - kSquaresMargin)) return true;
  if (squares > limit2 * (1.0 + kSquaresMargin)) return false;
  return std::hypot(dx, dy) < limit;
}

// The circle's radius at the start (the last written position) or at the
// end, as the program writes them, is below one output step: no circle.
bool HasNoRadius(const TPostProcessorContext& c, const core::TPathRecord& centre, const core::TPathRecord& end) {
  const double step = 1.0 / double(c.Dialect->resolution);
  const core::TPathRecord& last = c.LastOutputPosition;
  const double cx = centre.x, cy = centre.y;
  return ShorterThan(double(last.x) - cx, double(last.y) - cy, step) ||
         ShorterThan(double(RoundArcValue(c, end.x)) - cx, double(RoundArcValue(c, end.y)) - cy, step);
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

// Radius, start angle and sweep of the arc from (sx, sy) to the end about
// the centre: counter-clockwise sweeps in (0, 2 pi], clockwise ones in
// [-2 pi, 0); a start equal to the end is a full turn. False for a zero
// radius.
bool ArcSweep(bool counterClockwise, float cx, float cy, float ex, float ey, float sx, float sy, double& r,
              float& startAngle, double& sweep) {
  r = std::hypot(double(ex) - cx, double(ey) - cy);
  if (!(r > 0.0) || !std::isfinite(r)) return false;
  float ae = 0.0f;
  drawing::AngleOnCircle(startAngle, sx, sy, cx, float(r), cy);
  drawing::AngleOnCircle(ae, ex, ey, cx, float(r), cy);
  double s = counterClockwise ? double(ae) - startAngle + kTwoPi : double(ae) - startAngle - kTwoPi;
  while (s > kTwoPi) s -= kTwoPi;
  while (s < -kTwoPi) s += kTwoPi;
  sweep = s;
  return true;
}

// ---- Centre words ----

void AppendArcNumber(TPostProcessorContext& c, TNcText& out, TArcNumber form, float v) {
  switch (form) {
    case TArcNumber::Nc: AppendNcNumber(c, out, v); break;
    case TArcNumber::Fixed4: AppendFixedDecimals(c, out, v, kFixedDecimals); break;
    case TArcNumber::Trimmed3: AppendTrimmedDecimals(c, out, v, kTrimmedDecimals); break;
  }
}

void AppendCentreWords(TPostProcessorContext& c, const TArcForm& f, TNcText& words, float i, float j) {
  words += f.iOpen;
  AppendArcNumber(c, words, f.number, f.iSign * i * f.scale);
  words += f.iClose;
  words += f.jOpen;
  AppendArcNumber(c, words, f.number, f.jSign * j * f.scale);
  words += f.jClose;
}

// The centre and end words as the profile's arc form says; relative
// centres are always taken against the start, also when the end comes first.
void AppendFormArcWords(TPostProcessorContext& c, const TArcForm& f, core::TPathRecord& end, TNcText& words) {
  const core::TPathRecord centre = c.ArcCentreRecord;
  float i = centre.x, j = centre.y;
  if (f.relative) i -= c.LastOutputPosition.x, j -= c.LastOutputPosition.y;
  if (f.centreFirst) {
    AppendCentreWords(c, f, words, i, j);
    AppendArcEndWords(c, end, words);
  } else {
    AppendArcEndWords(c, end, words);
    AppendCentreWords(c, f, words, i, j);
  }
}

void AppendTableArcWords(TPostProcessorContext& c, core::TPathRecord& end, TNcText& words) {
  AppendFormArcWords(c, c.Dialect->arc, end, words);
}

// The settings choose: absolute centres before the end words, or centres
// relative to the start after them.
void AppendSettingsArcWords(TPostProcessorContext& c, core::TPathRecord& end, TNcText& words) {
  TArcForm f = c.Dialect->arc;
  const bool absolute = c.Settings.ArcCentreForm == kAbsoluteArcCentre;
  f.centreFirst = absolute;
  f.relative = !absolute;
  AppendFormArcWords(c, f, end, words);
}

// The centre word of each axis right behind its end word.
void AppendInterleavedArcWords(TPostProcessorContext& c, core::TPathRecord& end, TNcText& words) {
  const core::TPathRecord centre = c.ArcCentreRecord;
  core::TPathRecord& last = c.LastOutputPosition;
  const float x = RoundToControllerResolution(c, end.x);
  end.x = x;
  if (x != last.x) {
    last.x = x;
    words += " X";
    AppendNcNumber(c, words, x);
  }
  words += " I";
  AppendNcNumber(c, words, centre.x);
  const float y = RoundToControllerResolution(c, end.y);
  end.y = y;
  if (y != last.y) {
    last.y = y;
    words += NcYWord(c, y);
  }
  words += " J";
  AppendNcNumber(c, words, centre.y);
}

// Heidenhain's conversational circle: the centre block "CC", then the
// circle block "C" with the end and the sense.
void AppendHeidenhainArcWords(TPostProcessorContext& c, core::TPathRecord& end, TNcText& words) {
  const core::TPathRecord centre = c.ArcCentreRecord;
  TNcText cc("CC X");
  AppendNcNumber(c, cc, centre.x);
  cc += " Y";
  AppendNcNumber(c, cc, centre.y);
  WriteNcLine(c, cc);
  words = TNcText("C X");
  AppendNcNumber(c, words, end.x);
  words += " Y";
  AppendNcNumber(c, words, end.y);
  words += centre.z != 0.0f ? " DR+" : " DR-";
  if (c.Dialect->arc.feed == TArcFeed::AppendWithM) words += " R";
  c.LastOutputPosition.x = end.x;
  c.LastOutputPosition.y = end.y;
}

// Cobalm: each end word followed by its centre, and the depth repeated.
void AppendCobalmArcWords(TPostProcessorContext& c, core::TPathRecord& end, TNcText& words) {
  const core::TPathRecord centre = c.ArcCentreRecord;
  words += NcXWord(c, end.x);
  words += ' ';
  AppendNcNumber(c, words, centre.x);
  words += NcYWord(c, end.y);
  words += ' ';
  AppendNcNumber(c, words, centre.y);
  words += NcZWord(c, c.LastOutputPosition.z);
  c.LastOutputPosition.x = end.x;
  c.LastOutputPosition.y = end.y;
}

// The robot's circle: the point halfway along the arc, then the end.
void AppendKukaArcWords(TPostProcessorContext& c, core::TPathRecord& end, TNcText& words) {
  const core::TPathRecord centre = c.ArcCentreRecord;
  float mx = 0.0f, my = 0.0f;
  ArcMidPoint(centre.z != 0.0f, centre.x, centre.y, end.x, end.y, c.LastOutputPosition.x, c.LastOutputPosition.y,
              mx, my);
  words += "X ";
  AppendNcNumber(c, words, mx);
  words += ", Y ";
  AppendNcNumber(c, words, my);
  words += "},{";
  const TNcText x = NcXWord(c, end.x);
  if (!x.Empty()) words += x.View().substr(1);
  words += ',';
  words += NcYWord(c, end.y);
  words += '}';
  c.LastOutputPosition.x = end.x;
  c.LastOutputPosition.y = end.y;
}

void PlaceArcFeed(TPostProcessorContext& c, float feed, TNcText& words);

// Whether the arc turns counter-clockwise in the control's plane (its
// first axis the drawing's x, its second the y): the drawing's sense,
// turned over when one of the two words runs against its drawing axis.
bool CounterClockwiseInControlPlane(const TPostProcessorContext& c, bool counterClockwise) {
  const TNcDialect& d = *c.Dialect;
  const float yFactor = d.yAxis.timesRotaryFactor ? d.yAxis.factor * c.RotaryFactor : d.yAxis.factor;
  const bool mirrored = (d.xAxis.factor < 0.0f) != (yFactor < 0.0f);
  return counterClockwise != mirrored;
}

// The end words and the radius, negative beyond a half turn.
void AppendRadiusPiece(TPostProcessorContext& c, core::TPathRecord& end, double r, double sweep, TNcText& words) {
  AppendArcEndWords(c, end, words);
  words += " R";
  AppendArcNumber(c, words, c.Dialect->arc.number, float(std::fabs(sweep) > kPi ? -r : r));
}

// Cylinder interpolation takes an arc only by its radius in the unrolled
// plane (the length along the part and the length around it; the C words
// stay degrees, the radius is in millimetres). Arcs near a half turn or
// near a full one are cut into two pieces the radius fixes well; a full
// circle has no radius block at all.
void AppendRadiusArcWords(TPostProcessorContext& c, core::TPathRecord& end, TNcText& words) {
  const core::TPathRecord centre = c.ArcCentreRecord;
  const TNcDialect& d = *c.Dialect;
  const bool ccw = centre.z != 0.0f;
  const std::string_view word =
      CounterClockwiseInControlPlane(c, ccw) ? d.arcCounterClockwiseWord : d.arcClockwiseWord;
  words = TNcText(word);
  const float sx = c.LastOutputPosition.x, sy = c.LastOutputPosition.y;
  double r = 0.0, sweep = 0.0;
  float startAngle = 0.0f;
  ArcSweep(ccw, centre.x, centre.y, RoundArcValue(c, end.x), RoundArcValue(c, end.y), sx, sy, r, startAngle, sweep);
  double first = 0.0;
  if (std::fabs(std::fabs(sweep) - kPi) < kHalfTurnBand) first = sweep / 2.0;
  if (std::fabs(sweep) > kLongestRadiusSweep) first = sweep / 3.0;
  if (first != 0.0) {
    core::TPathRecord middle = end;
    middle.x = float(double(centre.x) + r * std::cos(double(startAngle) + first));
    middle.y = float(double(centre.y) + r * std::sin(double(startAngle) + first));
    TNcText piece(word);
    AppendRadiusPiece(c, middle, r, first, piece);
    PlaceArcFeed(c, c.XyFeed, piece);  // the body cuts arcs at the XY feed
    WriteNcLine(c, piece.View());
  }
  AppendRadiusPiece(c, end, r, sweep - first, words);
}

// ---- The profiles ----

void SetArcWords(TNcDialect& d, int n) {
  if (InControllers({1, 25, 30, 33, 45, 51, 81, 102, 103}, n)) d.arcClockwiseWord = "G02", d.arcCounterClockwiseWord = "G03";
  if (InControllers({9, 106}, n)) d.arcClockwiseWord = "CWABS", d.arcCounterClockwiseWord = "CCWABS";
  if (n == 31) d.arcClockwiseWord = "CIR", d.arcCounterClockwiseWord = "CIL";
  if (n == 44) d.arcClockwiseWord = d.arcCounterClockwiseWord = "CIRC {";  // the sense is in the mid-point
  if (InControllers({22, 47, 54, 68, 69, 70, 71, 73, 93, 99, 105}, n))
    d.arcClockwiseWord = d.arcCounterClockwiseWord = "";  // the circle block has its own word
}

void SetArcForm(TArcForm& f, int n) {
  using N = TArcNumber;
  const auto set = [&f](bool centreFirst, bool relative, TArcNumber number) {
    f.centreFirst = centreFirst, f.relative = relative, f.number = number;
  };
  if (InControllers({1, 4, 9, 106}, n)) set(true, false, N::Nc);
  if (InControllers({2, 18, 21, 26, 48, 62, 78}, n)) set(false, true, N::Fixed4);
  if (InControllers({24, 27, 28, 32, 34, 35, 36, 37, 38, 43, 49, 51, 52, 56, 60, 61, 64, 72, 83, 84, 89, 90, 104, 110},
                    n))
    set(false, true, N::Nc);
  if (n == 87) set(true, true, N::Nc);
  if (InControllers({20, 39, 55, 57, 59, 65, 66, 82, 85, 86, 88, 91, 94, 95, 96, 98, 103, 108, 109, 111}, n))
    set(true, true, N::Trimmed3);
  if (n == 76) set(true, true, N::Fixed4);
  if (InControllers({25, 29, 30, 33, 45, 81, 92}, n)) set(false, false, N::Nc);
  if (n == 67) set(false, false, N::Trimmed3);
  if (InControllers({42, 46, 50, 97}, n)) set(true, false, N::Trimmed3);
  if (n == 80) f.scale = 1.0f / kMillimetresPerInch;
  if (n == 11) set(false, false, N::Nc), f.iSign = -1.0f, f.jOpen = " K";
  if (n == 74) set(true, false, N::Nc), f.iOpen = " K=AC(", f.iClose = ")", f.jOpen = " J=AC(", f.jClose = ")",
               f.jSign = -1.0f;
  if (n == 75) set(true, false, N::Nc), f.iOpen = " I=AC(", f.iClose = ")", f.jOpen = " J=AC(", f.jClose = ")";
  f.bothEndWords = InControllers({6, 12}, n);
  if (InControllers({9, 31}, n)) f.feed = TArcFeed::Block;
  if (n == 38) f.feed = TArcFeed::Drop;
  if (InControllers({22, 47, 54}, n)) f.feed = TArcFeed::AppendWithM;
}

void SetArcWriter(TNcDialect& d, int n) {
  d.AppendArcWords = AppendTableArcWords;
  if (StartsFromDinIso(n) || InControllers({41, 58, 107}, n)) d.AppendArcWords = AppendSettingsArcWords;
  if (n == 14) d.AppendArcWords = AppendInterleavedArcWords;
  if (InControllers({22, 47, 54, 68, 69, 70, 71, 73, 93, 99, 105}, n)) d.AppendArcWords = AppendHeidenhainArcWords;
  if (n == 31) d.AppendArcWords = AppendCobalmArcWords;
  if (n == 44) d.AppendArcWords = AppendKukaArcWords;
  if (n == 102) d.AppendArcWords = AppendRadiusArcWords;
}

void PlaceArcFeed(TPostProcessorContext& c, float feed, TNcText& words) {
  const TArcFeed form = c.Dialect->arc.feed;
  if (feed == c.LastFeedWritten) {
    if (form == TArcFeed::AppendWithM) words += " F M";
    return;
  }
  c.LastFeedWritten = feed;
  switch (form) {
    case TArcFeed::Append: words += NcFeedWord(c); break;
    case TArcFeed::Block: WriteNcLine(c, NcFeedWord(c)); break;
    case TArcFeed::Drop: break;
    case TArcFeed::AppendWithM:
      words += NcFeedWord(c);
      words += " M";
      break;
  }
}

}  // namespace

void FillArcProfiles(TNcDialect* profiles, int count) {
  for (int n = 0; n < count; ++n) {
    TNcDialect& d = profiles[n];
    SetArcWords(d, n);
    SetArcForm(d.arc, n);
    SetArcWriter(d, n);
    if (InControllers({1, 4, 9, 14, 22, 24, 38, 42, 46, 47, 48, 49, 54, 67, 68, 69, 70, 71, 93, 99, 105, 106}, n))
      d.arcResolution = kCoarseArcResolution;
  }
}

double ArcLength(bool counterClockwise, float cx, float cy, float ex, float ey, float sx, float sy) {
  double r = 0.0, s = 0.0;
  float as = 0.0f;
  // A centre on the end point has no circle: it counts as no cut.
  if (!ArcSweep(counterClockwise, cx, cy, ex, ey, sx, sy, r, as, s)) return 0.0;
  return std::fabs(r * s);
}

void ArcMidPoint(bool counterClockwise, float cx, float cy, float ex, float ey, float sx, float sy, float& mx,
                 float& my) {
  double r = 0.0, s = 0.0;
  float as = 0.0f;
  mx = ex, my = ey;
  if (!ArcSweep(counterClockwise, cx, cy, ex, ey, sx, sy, r, as, s)) return;
  const double a = double(as) + s / 2.0;
  mx = float(double(cx) + r * std::cos(a));
  my = float(double(cy) + r * std::sin(a));
}

void AppendArcEndWords(TPostProcessorContext& c, core::TPathRecord& end, TNcText& words) {
  core::TPathRecord& last = c.LastOutputPosition;
  const bool both = c.Dialect->arc.bothEndWords;
  const float x = RoundArcValue(c, end.x);
  end.x = x;
  if (x != last.x || both) {
    last.x = x;
    AppendNcXWord(c, words, x);
  }
  const float y = RoundArcValue(c, end.y);
  end.y = y;
  if (y != last.y || both) {
    last.y = y;
    AppendNcYWord(c, words, y);
  }
}

void WriteNcArc(TPostProcessorContext& c, core::TPathRecord& end, float feed) {
  const core::TPathRecord centre = c.ArcCentreRecord;
  if (HasNoRadius(c, centre, end)) {  // LinuxCNC refuses the whole program for such a block
    WriteStraightInsteadOfArc(c, end, feed);
    return;
  }
  const TNcDialect& d = *c.Dialect;
  if (d.feedBlock.cuttingOnBlock && !c.HciPending) {
    WriteNcLine(c, "SCI");
    c.HciPending = true;
  }
  const bool ccw = centre.z != 0.0f;  // any sense but 0.0 turns counter-clockwise
  TNcText words(ccw ? d.arcCounterClockwiseWord : d.arcClockwiseWord);
  c.ToolPathLength += ArcLength(ccw, centre.x, centre.y, end.x, end.y, c.LastOutputPosition.x,
                                c.LastOutputPosition.y);
  d.AppendArcWords(c, end, words);
  if (d.feedBlock.m14BeforeCut && c.M15State != 1) {
    WriteNcLine(c, "M14");
    c.M15State = 1;
  }
  PlaceArcFeed(c, feed, words);
  WriteNcLine(c, words.View());
  c.PathPen.Flush();
  if (!(d.rotaryContours && c.Settings.NcMindFlag == 1)) ui::DrawWorldSquare(1, end.x, end.y);
  c.PathPen.MoveTo(end.x, end.y);
  CheckToolLife(c);
}

}  // namespace nc
