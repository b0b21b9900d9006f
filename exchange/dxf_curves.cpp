/*
 * Turns a DXF spline into a polyline. With control points, it uses them and their knots as a
 * rational B-spline evaluated in homogeneous form. Without them, it interpolates the fit points
 * with a cubic that has end tangents. Evaluation runs De Boor's scheme on the span found by binary
 * search. Flattening halves each nonempty knot span until its midpoint lies within the tolerance
 * of the chord, with a depth floor and ceiling and a cap on output points. The interpolation
 * solves a banded collocation system without row exchanges. When no curve can be built, the
 * control or fit points come back as they are.
 */
#include "exchange/dxf_curves.hpp"

#include <algorithm>
#include <cmath>

namespace exchange {
namespace {

// The local arrays of Evaluate and Basis hold kMaxDegree + 1 entries, so FlattenDxfSpline refuses
// higher degrees.
constexpr int kMaxDegree = 11;
constexpr int kLeastDepth = 2;  // every knot span in at least four pieces
// At most 2^18 pieces per knot span.
constexpr int kMostDepth = 18;

// A B-spline in homogeneous form (x w, y w, w).
struct TSpline {
  int degree = 3;
  // wx and wy hold each control point multiplied by its weight; Evaluate divides by the
  // interpolated weight at the end.
  std::vector<double> knots, wx, wy, w;
  size_t Count() const { return w.size(); }
};

bool Finite(const std::vector<double>& v) {
  return std::all_of(v.begin(), v.end(), [](double d) { return std::isfinite(d); });
}

// The knots as the file gives them when they fit the control points, else
// a clamped uniform vector.
std::vector<double> UsableKnots(const std::vector<double>& given, size_t count, int p) {
  // Given knots are kept only when there are count + p + 1 of them, all finite and nondecreasing,
  // with a nonempty domain. Otherwise, for 5 points of degree 3, i - 3 clamped to 0..2 gives
  // 0,0,0,0,1,2,2,2,2, a domain of 0..2.
  const size_t want = count + size_t(p) + 1;
  if (given.size() == want && Finite(given) && std::is_sorted(given.begin(), given.end()) &&
      given[size_t(p)] < given[count])
    return given;
  std::vector<double> knots(want);
  for (size_t i = 0; i < want; ++i)
    knots[i] = double(std::clamp<int64_t>(int64_t(i) - p, 0, int64_t(count) - p));
  return knots;
}

// The span k with knots[k] <= u < knots[k + 1] within the curve's domain.
// n control points of degree p.
size_t SpanOf(const std::vector<double>& knots, size_t p, size_t n, double u) {
  // Searching only knots[p..n) and clamping to n - 1 puts u at the domain's end into the last
  // span. With knots 0,0,0,0,1,2,2,2,2, p = 3 and n = 5: u = 0.5 gives span 3, and u = 2 gives
  // span 4.
  const auto it = std::upper_bound(knots.begin() + std::ptrdiff_t(p), knots.begin() + std::ptrdiff_t(n), u);
  const size_t k = size_t(it - knots.begin());
  return std::clamp(k == 0 ? p : k - 1, p, n - 1);
}

// De Boor's algorithm.
TDxfPoint Evaluate(const TSpline& s, double u) {
  const int p = s.degree;
  const size_t k = SpanOf(s.knots, size_t(p), s.Count(), u);
  double dx[kMaxDegree + 1], dy[kMaxDegree + 1], dw[kMaxDegree + 1];
  for (int j = 0; j <= p; ++j) {
    // Control points k - p .. k are the only ones acting on span k.
    const size_t i = k - size_t(p) + size_t(j);
    dx[j] = s.wx[i], dy[j] = s.wy[i], dw[j] = s.w[i];
  }
  for (int r = 1; r <= p; ++r) {
    for (int j = p; j >= r; --j) {
      const size_t i = k - size_t(p) + size_t(j);
      const double denominator = s.knots[i + size_t(p - r) + 1] - s.knots[i];
      // A zero-length knot interval gives weight 0 instead of a division by zero.
      const double a = denominator > 0 ? (u - s.knots[i]) / denominator : 0.0;
      dx[j] = (1 - a) * dx[j - 1] + a * dx[j];
      dy[j] = (1 - a) * dy[j - 1] + a * dy[j];
      dw[j] = (1 - a) * dw[j - 1] + a * dw[j];
    }
  }
  // A zero final weight is taken as 1.
  const double w = dw[p] != 0 ? dw[p] : 1.0;
  return {dx[p] / w, dy[p] / w};
}

double DistanceToChord(const TDxfPoint& q, const TDxfPoint& a, const TDxfPoint& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
  // For a chord of zero length, the distance to its start is used instead.
  if (l == 0) return std::hypot(q.x - a.x, q.y - a.y);
  return std::fabs((q.x - a.x) * dy - (q.y - a.y) * dx) / l;
}

class TSubdivider {
 public:
  TSubdivider(const TSpline& s, double tolerance, size_t maxPoints, std::vector<TDxfPoint>& out)
      : s_(s), tolerance_(tolerance), max_(maxPoints), out_(out) {}
  void Piece(double a, const TDxfPoint& pa, double b, const TDxfPoint& pb, int depth) {
    // Once out holds maxPoints, every further piece is dropped, so the curve's end can be missing.
    if (out_.size() >= max_) return;
    const double m = (a + b) / 2;
    const TDxfPoint pm = Evaluate(s_, m);
    // The depth floor guards against a piece whose midpoint happens to lie on the chord while the
    // rest bulges. Past kMostDepth a piece is kept whatever its deviation.
    if (depth < kLeastDepth || (depth < kMostDepth && DistanceToChord(pm, pa, pb) > tolerance_)) {
      Piece(a, pa, m, pm, depth + 1);
      Piece(m, pm, b, pb, depth + 1);
      return;
    }
    // Only the end point is appended. Its start was appended by the piece before or by Flatten, so
    // no point is doubled.
    out_.push_back(pb);
  }

 private:
  const TSpline& s_;
  const double tolerance_;
  const size_t max_;
  std::vector<TDxfPoint>& out_;
};

std::vector<TDxfPoint> Flatten(const TSpline& s, double tolerance, size_t maxPoints) {
  std::vector<TDxfPoint> out;
  const size_t p = size_t(s.degree), n = s.Count();
  // The first point is the start of the domain, knots[p].
  out.push_back(Evaluate(s, s.knots[p]));
  TSubdivider subdivider(s, tolerance, maxPoints, out);
  for (size_t k = p; k < n; ++k) {
    const double a = s.knots[k], b = s.knots[k + 1];
    // Repeated knots give empty spans, which are skipped.
    if (!(b > a)) continue;
    subdivider.Piece(a, Evaluate(s, a), b, Evaluate(s, b), 0);
  }
  return out;
}

std::vector<TDxfPoint> Polyline(const std::vector<double>& xs, const std::vector<double>& ys) {
  std::vector<TDxfPoint> out;
  // Coordinates without a partner in the other list are dropped.
  for (size_t i = 0; i < xs.size() && i < ys.size(); ++i) out.push_back({xs[i], ys[i]});
  return out;
}

// The B-spline basis functions N[k - p .. k] at u (span k).
void Basis(const std::vector<double>& knots, size_t k, int p, double u, double* n) {
  double left[kMaxDegree + 1], right[kMaxDegree + 1];
  // Each degree j is built from the values of degree j - 1. saved carries the share passed to the
  // next function, and a zero denominator contributes 0.
  n[0] = 1;
  for (int j = 1; j <= p; ++j) {
    left[j] = u - knots[k + 1 - size_t(j)];
    right[j] = knots[k + size_t(j)] - u;
    double saved = 0;
    for (int r = 0; r < j; ++r) {
      const double d = right[r + 1] + left[j - r];
      const double t = d != 0 ? n[r] / d : 0.0;
      n[r] = saved + right[r + 1] * t;
      saved = left[j - r] * t;
    }
    n[j] = saved;
  }
}

// A banded system solved by elimination without row exchanges (the
// collocation matrices of B-splines need none); false on a vanishing pivot.
class TBandSystem {
 public:
  TBandSystem(size_t n, size_t lower, size_t upper)
      : n_(n), lower_(lower), width_(lower + upper + 1), a_(n * width_, 0.0), bx_(n), by_(n) {}
  // Entry (row, col) sits at offset col - row + lower within its row.
  void Set(size_t row, size_t col, double v) { a_[row * width_ + (col + lower_ - row)] = v; }
  double Get(size_t row, size_t col) const { return a_[row * width_ + (col + lower_ - row)]; }
  bool InBand(size_t row, size_t col) const { return col + lower_ >= row && col + lower_ - row < width_; }
  void SetRight(size_t row, double x, double y) { bx_[row] = x, by_[row] = y; }
  bool Solve(std::vector<double>& x, std::vector<double>& y) {
    const size_t upper = width_ - lower_ - 1;
    for (size_t c = 0; c < n_; ++c) {
      const double pivot = Get(c, c);
      // A pivot of magnitude 1e-12 or less, or NaN, ends the solve with false.
      if (!(std::fabs(pivot) > 1e-12)) return false;
      for (size_t r = c + 1; r < n_ && r <= c + lower_; ++r) {
        const double f = Get(r, c) / pivot;
        if (f == 0) continue;
        // Without row exchanges, fill-in reaches at most column c + upper, which lies in the band
        // of every row below c.
        for (size_t k = c; k < n_ && k <= c + upper; ++k)
          if (InBand(r, k)) Set(r, k, Get(r, k) - f * Get(c, k));
        bx_[r] -= f * bx_[c], by_[r] -= f * by_[c];
      }
    }
    x.assign(n_, 0), y.assign(n_, 0);
    for (size_t c = n_; c-- > 0;) {
      double sx = bx_[c], sy = by_[c];
      for (size_t k = c + 1; k < n_ && k <= c + upper; ++k) sx -= Get(c, k) * x[k], sy -= Get(c, k) * y[k];
      x[c] = sx / Get(c, c), y[c] = sy / Get(c, c);
    }
    return Finite(x) && Finite(y);
  }

 private:
  size_t n_, lower_, width_;
  std::vector<double> a_, bx_, by_;
};

struct TVec {
  double x = 0, y = 0;
};
TVec operator-(TVec a, TVec b) { return {a.x - b.x, a.y - b.y}; }
TVec operator*(double f, TVec a) { return {f * a.x, f * a.y}; }
TVec operator+(TVec a, TVec b) { return {a.x + b.x, a.y + b.y}; }
// Absolute value: the tangent weights only use the size of the turn between two differences.
double Cross(TVec a, TVec b) { return std::fabs(a.x * b.y - a.y * b.x); }

// The tangent at the first (end = false) or last fit point from five
// points (Akima's estimate, with the differences extended past the ends).
TVec FivePointTangent(const std::vector<TDxfPoint>& pts, bool end) {
  const size_t n = pts.size();
  std::vector<TVec> q(n + 3);
  // q[1..n-1] are the differences of neighbouring points. q[0] and q[n+2] extend them linearly
  // before the first point, and q[n] and q[n+1] after the last, so each end sees four differences.
  for (size_t k = 0; k + 1 < n; ++k) q[k + 1] = {pts[k + 1].x - pts[k].x, pts[k + 1].y - pts[k].y};
  q[0] = 2 * q[1] - q[2];
  q[n] = 2 * q[n - 1] - q[n - 2];
  q[n + 1] = 2 * q[n] - q[n - 1];
  q[n + 2] = 2 * q[0] - q[1];  // the difference before the first
  const size_t k = end ? n - 1 : 0;
  const TVec before = k == 0 ? q[n + 2] : q[k - 1];
  const double v1 = Cross(before, q[k]), v2 = Cross(q[k + 1], q[k + 2]);
  // alpha weighs the two differences meeting at the end point by how much the neighbouring pairs
  // turn. When neither pair turns, as on a straight run, the plain average is used.
  const double alpha = v1 + v2 > 0 ? v1 / (v1 + v2) : 0.5;
  return (1 - alpha) * q[k] + alpha * q[k + 1];
}

bool Scaled(TVec& v, double length) {
  const double l = std::hypot(v.x, v.y);
  if (!(l > 0) || !std::isfinite(l)) return false;
  v = (length / l) * v;
  return true;
}

// Global interpolation with end derivatives: m fit points give m + 2
// control points on "natural" knots from chord-length parameters.
bool InterpolateFitPoints(const TDxfSplineData& d, const std::vector<TDxfPoint>& pts, TSpline& s) {
  const size_t m = pts.size();
  std::vector<double> t(m, 0.0);
  double total = 0;
  // Chord-length parameters: points (0,0), (3,0), (3,1) lie at distances 0, 3 and 4 and give t =
  // 0, 0.75, 1. Setting t[m - 1] to exactly 1 undoes rounding.
  for (size_t k = 1; k < m; ++k) total += std::hypot(pts[k].x - pts[k - 1].x, pts[k].y - pts[k - 1].y), t[k] = total;
  if (!(total > 0) || !std::isfinite(total)) return false;
  for (double& v : t) v /= total;
  t[m - 1] = 1.0;
  // Given tangents are used only when both are there; otherwise both ends are estimated.
  TVec start = d.hasStartTangent && d.hasEndTangent ? TVec{d.startTangent[0], d.startTangent[1]}
                                                    : FivePointTangent(pts, false);
  TVec end = d.hasStartTangent && d.hasEndTangent ? TVec{d.endTangent[0], d.endTangent[1]}
                                                  : FivePointTangent(pts, true);
  // Tangents are scaled to the total chord length, since the parameter covers that length in 0..1.
  // A zero or non-finite tangent fails the interpolation.
  if (!Scaled(start, total) || !Scaled(end, total)) return false;
  const int p = 3;
  const size_t count = m + 2;
  s.degree = p;
  // The knots are four zeros, the interior parameters t[1..m-2], then four ones: m + 6 = count + p
  // + 1 knots.
  s.knots.assign(size_t(p) + 1, 0.0);
  for (size_t k = 1; k + 1 < m; ++k) s.knots.push_back(t[k]);
  s.knots.insert(s.knots.end(), size_t(p) + 1, 1.0);
  // Rows go in this order, one per control point: point 0, start derivative, points 1..m-2, end
  // derivative, point m-1.
  TBandSystem system(count, 4, 4);
  size_t row = 0;
  bool banded = true;
  auto fitRow = [&](size_t k) {
    const size_t span = SpanOf(s.knots, size_t(p), count, t[k]);
    double n[kMaxDegree + 1];
    Basis(s.knots, span, p, t[k], n);
    for (int j = 0; j <= p; ++j) {
      const size_t col = span - size_t(p) + size_t(j);
      if (system.InBand(row, col)) system.Set(row, col, n[j]);
      else banded = banded && n[j] == 0;
    }
    system.SetRight(row++, pts[k].x, pts[k].y);
  };
  fitRow(0);
  // At a clamped start the derivative is p / knots[p+1] times P1 - P0, so P1 - P0 = D * knots[p+1]
  // / p. For t = 0, 0.75, 1 this gives f0 = 0.25 and f1 = 0.25 / 3.
  const double f0 = s.knots[size_t(p) + 1] / p, f1 = (1.0 - s.knots[count - 1]) / p;
  system.Set(row, 0, -1), system.Set(row, 1, 1), system.SetRight(row++, start.x * f0, start.y * f0);
  for (size_t k = 1; k + 1 < m; ++k) fitRow(k);
  system.Set(row, count - 2, -1), system.Set(row, count - 1, 1), system.SetRight(row++, end.x * f1, end.y * f1);
  fitRow(m - 1);
  if (!banded || !system.Solve(s.wx, s.wy)) return false;
  // The interpolated curve is not rational: every weight is 1.
  s.w.assign(count, 1.0);
  return true;
}

}  // namespace

std::vector<TDxfPoint> FlattenDxfSpline(const TDxfSplineData& d, double tolerance, size_t maxPoints) {
  const size_t count = std::min(d.controlX.size(), d.controlY.size());
  const int p = d.degree;
  // The control-point path needs a degree of 1..11, at least p + 1 points and finite coordinates.
  if (count >= 2 && p >= 1 && p <= kMaxDegree && count >= size_t(p) + 1 && Finite(d.controlX) &&
      Finite(d.controlY)) {
    TSpline s;
    s.degree = p;
    s.knots = UsableKnots(d.knots, count, p);
    // Weights count only when there is one per point, all finite and positive. Otherwise every
    // weight is 1.
    const bool weighted = d.weights.size() == count && Finite(d.weights) &&
                          std::all_of(d.weights.begin(), d.weights.end(), [](double w) { return w > 0; });
    for (size_t i = 0; i < count; ++i) {
      const double w = weighted ? d.weights[i] : 1.0;
      s.wx.push_back(d.controlX[i] * w), s.wy.push_back(d.controlY[i] * w), s.w.push_back(w);
    }
    return Flatten(s, tolerance, maxPoints);
  }
  // Control points that fail those checks, such as three points for degree 3, come back as their
  // polygon.
  if (count >= 2) return Polyline(d.controlX, d.controlY);
  std::vector<TDxfPoint> fit = Polyline(d.fitX, d.fitY);
  TSpline s;
  // Fit points are interpolated only when at least three finite ones are there. Fewer points, or a
  // failed solve, return the fit points as they are.
  if (fit.size() >= 3 && Finite(d.fitX) && Finite(d.fitY) && InterpolateFitPoints(d, fit, s))
    return Flatten(s, tolerance, maxPoints);
  return fit;
}

}  // namespace exchange
