#include "drawing/hatching.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/path_records.hpp"
#include "drawing/pass_files.hpp"
#include "ui/info_lines.hpp"
#include "ui/view_transform.hpp"

namespace drawing {
namespace {

using core::TPathRecord2D;
using Records2D = std::vector<TPathRecord2D>;

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr float kBoxGrowth = 0.01f;
constexpr int32_t kStartDivisor = 6000;
constexpr int32_t kSmallestDivisor = 750;
constexpr int32_t kOneStripRecords = 15000;   // smaller sources are hatched as one strip
constexpr size_t kStripRecordLimit = 30000;
constexpr int kCrossingTries = 11;
constexpr size_t kMaxStripPieces = 45000;
constexpr double kJoinBand = 1.9;             // spacings between a path's end and the next piece
constexpr double kJoinReach = 36.0;           // spacings: the farthest a path is joined
constexpr double kParamLow = -0.0001, kParamHigh = 0.9999;
constexpr int kEscCheckSteps = 64;
constexpr int16_t kCopyMode = 13;
constexpr double kLeastRelativeSpacing = 1.0e-6;
constexpr float kLargestPlace = 1.0e37f;  // turned by any angle it stays a float

bool IsEdgeEnd(uint8_t kind) { return kind == 10 || kind == 12; }

// v as a count within lo..hi; NaN counts as lo.
int32_t CountWithin(double v, int32_t lo, int32_t hi) {
  if (!(v >= lo)) return lo;
  return v > hi ? hi : int32_t(v);
}

// A rotation about the drawing origin.
struct TTurn {
  explicit TTurn(double angle) : c(std::cos(angle)), s(std::sin(angle)), none(angle == 0.0) {}
  void Apply(float& x, float& y) const {
    if (none) return;
    const double nx = c * x - s * y, ny = s * x + c * y;
    x = float(nx);
    y = float(ny);
  }
  double c, s;
  bool none;
};

struct TBox {
  float xmin = FLT_MAX, xmax = -FLT_MAX, ymax = -FLT_MAX, ymin = FLT_MAX;
  void Add(float x, float y) {
    xmin = std::min(xmin, x), xmax = std::max(xmax, x);
    ymin = std::min(ymin, y), ymax = std::max(ymax, y);
  }
  void Grow(float by) { xmin -= by, xmax += by, ymin -= by, ymax += by; }
};

struct TPoint {
  float x, y;
};

// ---- Crossing test of the joining ----------------------------------------------------

// The edges of a strip (every consecutive pair of its records) in a grid of
// cells, so that a connection is tested only against the edges near it.
// Edges whose box covers many cells are kept in a list tested always.
class TEdgeGrid {
 public:
  void Build(const Records2D& records, double x0, double x1, double y0, double y1, double rowHeight) {
    records_ = &records;
    const size_t edges = records.size() > 1 ? records.size() - 1 : 0;
    // A box without a usable size becomes one cell: every edge is then tested.
    const bool sized = std::isfinite(x0) && std::isfinite(y0) && x1 - x0 > 0.0 && y1 - y0 > 0.0 &&
                       std::isfinite(x1 - x0) && std::isfinite(y1 - y0) && rowHeight > 0.0;
    const double width = sized ? x1 - x0 : 1.0, height = sized ? y1 - y0 : 1.0;
    ny_ = sized ? CountWithin(height / rowHeight, 1, 4096) : 1;
    nx_ = sized ? CountWithin(double(2 * edges) / ny_, 1, 4096) : 1;
    x0_ = sized ? x0 : 0.0, y0_ = sized ? y0 : 0.0, cw_ = width / nx_, ch_ = height / ny_;
    start_.assign(size_t(nx_) * size_t(ny_) + 1, 0);
    long_.clear();
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<int32_t> fill;
      if (pass == 1) {
        for (size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
        cells_.assign(size_t(start_.back()), 0);
        fill.assign(start_.begin(), start_.end() - 1);
      }
      for (size_t i = 1; i <= edges; ++i) Insert(int32_t(i), pass, fill);
    }
  }

  bool AnyCrossing(const TPoint& p, const TPoint& q) const {
    for (int32_t e : long_)
      if (Crosses(p, q, e)) return true;
    int32_t ix0, ix1, iy0, iy1;
    if (!CellRange(p.x, p.y, q.x, q.y, ix0, ix1, iy0, iy1)) return false;
    for (int32_t iy = iy0; iy <= iy1; ++iy) {
      for (int32_t ix = ix0; ix <= ix1; ++ix) {
        const size_t c = size_t(iy) * size_t(nx_) + size_t(ix);
        for (int32_t k = start_[c]; k < start_[c + 1]; ++k)
          if (Crosses(p, q, cells_[size_t(k)])) return true;
      }
    }
    return false;
  }

 private:
  static constexpr int64_t kLongEdgeCells = 64;

  // A crossing at parameters within -0.0001..0.9999 lies within the boxes of
  // both segments grown by a ten-thousandth of their extent.
  static double Pad(double ax, double ay, double bx, double by) {
    return 0.0002 * std::max(std::fabs(bx - ax), std::fabs(by - ay)) + 1e-6;
  }

  int32_t Cell(double v, double origin, double size, int32_t n) const {
    return CountWithin(std::floor((v - origin) / size), 0, n - 1);
  }

  bool CellRange(double ax, double ay, double bx, double by, int32_t& ix0, int32_t& ix1, int32_t& iy0,
                 int32_t& iy1) const {
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return false;
    const double pad = Pad(ax, ay, bx, by);
    ix0 = Cell(std::min(ax, bx) - pad, x0_, cw_, nx_), ix1 = Cell(std::max(ax, bx) + pad, x0_, cw_, nx_);
    iy0 = Cell(std::min(ay, by) - pad, y0_, ch_, ny_), iy1 = Cell(std::max(ay, by) + pad, y0_, ch_, ny_);
    return true;
  }

  void Insert(int32_t e, int pass, std::vector<int32_t>& fill) {
    const TPathRecord2D& a = (*records_)[size_t(e - 1)];
    const TPathRecord2D& b = (*records_)[size_t(e)];
    int32_t ix0, ix1, iy0, iy1;
    const bool placed = CellRange(a.x, a.y, b.x, b.y, ix0, ix1, iy0, iy1);
    if (!placed || int64_t(ix1 - ix0 + 1) * int64_t(iy1 - iy0 + 1) > kLongEdgeCells) {
      if (pass == 0 && placed) long_.push_back(e);
      return;  // an edge without a position crosses nothing
    }
    for (int32_t iy = iy0; iy <= iy1; ++iy) {
      for (int32_t ix = ix0; ix <= ix1; ++ix) {
        const size_t c = size_t(iy) * size_t(nx_) + size_t(ix);
        if (pass == 0) ++start_[c + 1];
        else cells_[size_t(fill[c]++)] = e;
      }
    }
  }

  // The connection p -> q against the edge (e - 1, e): pairs lying wholly
  // above or below the connection are passed over.
  bool Crosses(const TPoint& p, const TPoint& q, int32_t e) const {
    const TPathRecord2D& a = (*records_)[size_t(e - 1)];
    const TPathRecord2D& b = (*records_)[size_t(e)];
    const float lo = std::min(p.y, q.y), hi = std::max(p.y, q.y);
    if ((a.y > hi && b.y > hi) || (a.y < lo && b.y < lo)) return false;
    const double rx = double(q.x) - p.x, ry = double(q.y) - p.y;
    const double sx = double(b.x) - a.x, sy = double(b.y) - a.y;
    const double den = rx * sy - ry * sx;
    if (den == 0.0) return false;
    const double wx = double(a.x) - p.x, wy = double(a.y) - p.y;
    const double t = (wx * sy - wy * sx) / den, u = (wx * ry - wy * rx) / den;
    return t >= kParamLow && t <= kParamHigh && u >= kParamLow && u <= kParamHigh;
  }

  const Records2D* records_ = nullptr;
  int32_t nx_ = 1, ny_ = 1;
  double x0_ = 0.0, y0_ = 0.0, cw_ = 1.0, ch_ = 1.0;
  std::vector<int32_t> start_, cells_, long_;
};

// ---- Pieces of a strip and the nearest free one --------------------------------------

struct TPiece {
  TPoint start, end;
};

// The pieces grouped by the height of their start, each group sorted by the
// start's x (then file order), with the free pieces found by skipping the
// used ones (union-find in both directions).
class TPieceIndex {
 public:
  explicit TPieceIndex(const std::vector<TPiece>& pieces) : pieces_(pieces) {
    const size_t n = pieces.size();
    order_.resize(n);
    for (size_t i = 0; i < n; ++i) order_[i] = int32_t(i);
    std::sort(order_.begin(), order_.end(), [&](int32_t a, int32_t b) {
      const TPoint &pa = pieces[size_t(a)].start, &pb = pieces[size_t(b)].start;
      if (pa.y != pb.y) return pa.y > pb.y;
      if (pa.x != pb.x) return pa.x < pb.x;
      return a < b;
    });
    position_.resize(n);
    for (size_t k = 0; k < n; ++k) position_[size_t(order_[k])] = int32_t(k);
    for (size_t k = 0; k < n; ++k)
      if (k == 0 || pieces[size_t(order_[k])].start.y != pieces[size_t(order_[k - 1])].start.y)
        groups_.push_back(int32_t(k));
    groups_.push_back(int32_t(n));
    right_.resize(n + 1);
    left_.resize(n + 1);
    for (size_t k = 0; k <= n; ++k) right_[k] = int32_t(k), left_[k] = int32_t(k);
  }

  void Use(int32_t piece) {
    const int32_t k = position_[size_t(piece)];
    right_[size_t(k)] = k + 1;
    left_[size_t(k + 1)] = k;  // left_ is shifted by one: slot k + 1 stands for position k
  }

  // The free piece whose start is nearest to e among those whose start
  // lies less than band from e in y, at a squared distance below reach2;
  // equal distances go to the earlier piece. -1 when there is none.
  int32_t Nearest(const TPoint& e, double band, double reach2) {
    best_ = -1;
    bestD2_ = reach2;
    const size_t groupCount = groups_.size() - 1;
    // Groups run from the highest start down: find the first below e.y + band.
    size_t lo = 0, hi = groupCount;
    while (lo < hi) {
      const size_t mid = (lo + hi) / 2;
      if (double(GroupY(mid)) - e.y >= band) lo = mid + 1;
      else hi = mid;
    }
    for (size_t g = lo; g < groupCount && double(e.y) - GroupY(g) < band; ++g) SearchGroup(g, e);
    return best_;
  }

 private:
  float GroupY(size_t g) const { return pieces_[size_t(order_[size_t(groups_[g])])].start.y; }

  int32_t FreeAtOrRight(int32_t k) {
    int32_t r = k;
    while (right_[size_t(r)] != r) r = right_[size_t(r)];
    while (right_[size_t(k)] != r) {
      const int32_t next = right_[size_t(k)];
      right_[size_t(k)] = r;
      k = next;
    }
    return r;
  }

  // The last free position at or left of k; -1 when none.
  int32_t FreeAtOrLeft(int32_t k) {
    int32_t s = k + 1, r = s;
    while (left_[size_t(r)] != r) r = left_[size_t(r)];
    while (left_[size_t(s)] != r) {
      const int32_t next = left_[size_t(s)];
      left_[size_t(s)] = r;
      s = next;
    }
    return r - 1;
  }

  void Consider(int32_t k, const TPoint& e) {
    const int32_t piece = order_[size_t(k)];
    const TPoint& s = pieces_[size_t(piece)].start;
    const double dx = double(s.x) - e.x, dy = double(s.y) - e.y;
    const double d2 = dx * dx + dy * dy;
    if (d2 < bestD2_ || (d2 == bestD2_ && best_ >= 0 && piece < best_)) {
      bestD2_ = d2;
      best_ = piece;
    }
  }

  void SearchGroup(size_t g, const TPoint& e) {
    const int32_t first = groups_[g], end = groups_[g + 1];
    const auto begin = order_.begin() + first, stop = order_.begin() + end;
    const int32_t k = int32_t(std::lower_bound(begin, stop, e.x, [&](int32_t piece, float x) {
                                return pieces_[size_t(piece)].start.x < x;
                              }) - order_.begin());
    const int32_t r = FreeAtOrRight(k);
    if (r < end) Consider(r, e);
    int32_t l = FreeAtOrLeft(k - 1);
    if (l < first) return;
    // Among equal starts the earliest piece comes first in the group.
    const float x = pieces_[size_t(order_[size_t(l)])].start.x;
    for (; l >= first && pieces_[size_t(order_[size_t(l)])].start.x == x; l = FreeAtOrLeft(l - 1)) Consider(l, e);
  }

  const std::vector<TPiece>& pieces_;
  std::vector<int32_t> order_, position_, groups_, right_, left_;
  int32_t best_ = -1;
  double bestD2_ = 0.0;
};

// ---- The hatch engine ----------------------------------------------------------------

class THatcher {
 public:
  THatcher(THatchParams& params, uint8_t& error, int16_t colour, Records2D& source, Records2D& out)
      : p_(params), error_(error), colour_(colour), src_(source), out_(out), back_(params.angle) {}

  void Run() {
    spacing_ = p_.spacing;
    nudge_ = spacing_ / 20.0;
    reach2_ = (kJoinReach * spacing_) * (kJoinReach * spacing_);
    band_ = kJoinBand * spacing_;
    const int32_t count = int32_t(src_.size());
    int32_t divisor = kStartDivisor;
    double stripHeight = StripHeight(count, divisor);
    y_ = double(p_.ymax) - spacing_ / 8.0;
    double lowerEdge = p_.ymax;
    Records2D kept;
    if (count >= kOneStripRecords) IndexBlocks();
    while (lowerEdge > p_.ymin && error_ == kHatchDone) {
      double top = p_.ymax, bottom = p_.ymin;
      const Records2D* strip = &src_;
      if (count >= kOneStripRecords) {
        top = lowerEdge;
        for (;;) {
          bottom = top - stripHeight;
          if (SelectStrip(top, bottom, kept)) break;
          divisor /= 2;
          if (divisor < kSmallestDivisor) {
            error_ = kHatchTooDense;
            return;
          }
          stripHeight = StripHeight(count, divisor);
        }
        strip = &kept;
      }
      if (bottom < p_.ymin) bottom = p_.ymin;
      if (colour_ >= 0) core::SetDrawMode(kCopyMode, colour_);
      HatchStrip(*strip, top, bottom);
      if (!(y_ < lowerEdge)) break;  // a strip too thin for the coordinates' precision
      lowerEdge = y_;
    }
  }

 private:
  // The heights of each block of records and the record before it, so that
  // the strip selection passes over blocks far from the strip.
  static constexpr size_t kBlock = 64;
  struct TBlockRange {
    float lo, hi;
  };
  void IndexBlocks() {
    blocks_.assign(src_.size() / kBlock + 1, TBlockRange{0.0f, 0.0f});
    for (size_t b = 1; b * kBlock + kBlock <= src_.size(); ++b) {
      float lo = src_[b * kBlock - 1].y, hi = lo;
      bool placed = std::isfinite(lo);
      for (size_t i = b * kBlock; i < b * kBlock + kBlock; ++i) {
        const float y = src_[i].y;
        lo = std::min(lo, y), hi = std::max(hi, y);
        placed = placed && std::isfinite(y);
      }
      // A height without a value counts as inside any strip: never passed over.
      blocks_[b] = placed ? TBlockRange{lo, hi} : TBlockRange{-INFINITY, INFINITY};
    }
  }

  double StripHeight(int32_t count, int32_t divisor) const {
    return (double(p_.ymax) - p_.ymin) / (float(count) / float(divisor));
  }

  // The records that touch the strip: a record is kept when it or the one
  // before it lies inside, or when the edge between them crosses the strip;
  // of a run of records outside on one side only the last one is kept, just
  // before the next kept record. False when 30,000 or more would be kept.
  bool SelectStrip(double top, double bottom, Records2D& kept) const {
    kept.clear();
    TPathRecord2D remembered{};
    bool waiting = false;
    bool previousInside = true;  // the record before the first counts as inside
    float previousY = 0.0f;
    const size_t n = src_.size();
    for (size_t i = 0; i < n; ++i) {
      // A block whose records (and the one before it) all lie on one side
      // of the strip keeps nothing: only its last record is remembered.
      if (i % kBlock == 0 && i + kBlock <= n && i > 0) {
        const TBlockRange& b = blocks_[i / kBlock];
        if (b.lo > top || b.hi < bottom) {
          i += kBlock - 1;
          remembered = src_[i];
          waiting = true;
          previousInside = false;
          previousY = src_[i].y;
          continue;
        }
      }
      const TPathRecord2D& r = src_[i];
      const bool inside = !(r.y > top || r.y < bottom);
      bool keep = inside || previousInside;
      if (!keep && r.y != previousY) {
        const double t = (top - previousY) / (double(r.y) - previousY);
        keep = t >= 0.0 && t <= 1.0;
      }
      if (keep) {
        if (waiting) kept.push_back(remembered);
        waiting = false;
        kept.push_back(r);
        if (kept.size() >= kStripRecordLimit) return false;
      } else {
        remembered = r;  // a run of outside records shrinks to its last one
        waiting = true;
      }
      previousInside = inside;
      previousY = r.y;
    }
    return true;
  }

  // ---- Lines of one strip -----------------------------------------------------------
  void HatchStrip(const Records2D& strip, double top, double bottom) {
    joined_ = p_.connect != 0;
    const uint8_t directionFlag = joined_ ? 0 : p_.fixedDirection;
    bool leftToRight = directionFlag != 0;
    bool firstLine = true, nudgeDown = true, lastLineFree = true, bottomLineFree = true;
    outside_ = true;
    hasPending_ = false;
    stripOut_.clear();
    while (y_ > bottom && error_ == kHatchDone) {
      if (directionFlag == 0) leftToRight = !leftToRight;
      if (!FindCrossings(strip, nudgeDown)) {
        leftToRight = !leftToRight;  // the line is given up
      } else {
        if (firstLine || outside_) {
          const double x = firstLine || leftToRight ? p_.xmin : p_.xmax;
          PendMove(x);
          lastEntry_ = lastExit_ = x;
          firstLine = false;
        }
        WalkLine(leftToRight);
      }
      y_ -= spacing_;
      // The last line of the strip moves up to just above its bottom, once:
      // after a line nudged up by half a spacing it would come back to the
      // same height again and again.
      if (bottomLineFree && y_ <= bottom && y_ > bottom - spacing_ / 2.0) {
        y_ = bottom + spacing_ / 8.0;
        bottomLineFree = false;
      }
      if (joined_ && lastLineFree && double(p_.ymin) - y_ >= 0.0 && double(p_.ymin) - y_ <= 0.75 * spacing_) {
        y_ = double(p_.ymin) + 0.01;  // one more line just inside the box
        lastLineFree = false;
      }
      if (leftToRight && ui::CheckEscCancel()) error_ = kHatchCancelled;
    }
    if (joined_) JoinStrip(strip, top, bottom);
  }

  // The crossings of the line with the strip's edges, sorted. A record on
  // the line or an odd count moves the line by the nudge (down until the
  // strip's first success, up after it) and tries again; the 11th failure
  // gives the line up.
  bool FindCrossings(const Records2D& strip, bool& nudgeDown) {
    for (int attempt = 0; attempt < kCrossingTries; ++attempt) {
      if (attempt > 0) y_ += nudgeDown ? -nudge_ : nudge_;
      if (CrossingsAt(strip)) {
        nudgeDown = false;
        return true;
      }
    }
    crossings_.clear();
    return false;
  }

  bool CrossingsAt(const Records2D& strip) {
    crossings_.clear();
    const size_t n = strip.size();
    for (size_t i = 0; i < n; ++i) {
      const TPathRecord2D& r = strip[i];
      if (double(r.y) == y_) return false;
      if (i == 0 || !IsEdgeEnd(r.kind)) continue;
      const TPathRecord2D& q = strip[i - 1];
      if (r.y == q.y) continue;
      const double t = (y_ - q.y) / (double(r.y) - q.y);
      if (t > 0.0 && t < 1.0) crossings_.push_back(float(q.x + t * (double(r.x) - q.x)));
    }
    if (crossings_.size() % 2 != 0) return false;
    // A crossing without a position (from a point without one) sorts last
    // and is passed over on the line.
    std::sort(crossings_.begin(), crossings_.end(), [](float a, float b) { return a < b || (b != b && a == a); });
    return true;
  }

  bool Beyond(double x, double reference, bool leftToRight) const {
    return leftToRight ? x > reference : !(x > reference);
  }

  void WalkLine(bool leftToRight) {
    const bool inside = p_.boxFromData != 0;  // hatching the contours' inside
    const double sign = leftToRight == inside ? 1.0 : -1.0;
    const double inset = p_.inset;
    const size_t n = crossings_.size();
    for (size_t k = 0; k < n; ++k) {
      const double x = crossings_[leftToRight ? k : n - 1 - k];
      if (!(x > p_.xmin && x < p_.xmax)) continue;
      if (outside_) {
        const double entry = x + sign * inset;
        if (Beyond(entry, lastExit_, leftToRight)) {
          inside ? PendMove(entry) : Line(entry);
          lastEntry_ = entry;
        }
      } else {
        const double exit = x - sign * inset;
        if (Beyond(exit, lastEntry_, leftToRight)) {
          inside ? Line(exit) : PendMove(exit);
          lastExit_ = exit;
        }
      }
      outside_ = !outside_;
    }
    if (n == 0) outside_ = true;
    if (outside_) {
      const double far = leftToRight ? p_.xmax : p_.xmin;
      inside ? PendMove(far) : Line(far);
    }
  }

  void PendMove(double x) {
    pendingX_ = float(x);
    pendingY_ = float(y_);
    hasPending_ = true;
  }

  void Line(double x) {
    if (hasPending_) Emit(11, pendingX_, pendingY_);
    hasPending_ = false;
    Emit(10, float(x), float(y_));
  }

  void Emit(uint8_t kind, float x, float y) {
    if (joined_) {
      stripOut_.push_back(TPathRecord2D{kind, x, y});
      if (colour_ < 0) return;
    }
    back_.Apply(x, y);
    if (!joined_) out_.push_back(TPathRecord2D{kind, x, y});
    if (kind == 11) ui::WorldMoveTo(x, y);
    else ui::WorldLineTo(x, y);
  }

  // ---- Joining the pieces of a strip --------------------------------------------------
  void JoinStrip(const Records2D& strip, double top, double bottom) {
    std::vector<TPiece> pieces;
    int64_t start = -1;
    for (size_t j = 0; j < stripOut_.size(); ++j) {
      const TPathRecord2D& r = stripOut_[j];
      if (r.kind != 10) start = int64_t(j);
      else if (start >= 0) pieces.push_back({{stripOut_[size_t(start)].x, stripOut_[size_t(start)].y}, {r.x, r.y}});
    }
    if (pieces.size() > kMaxStripPieces) {
      error_ = kHatchTooManyPieces;
      return;
    }
    if (pieces.empty()) return;
    TEdgeGrid edges;
    edges.Build(strip, p_.xmin, p_.xmax, bottom - 2.0 * spacing_, top + 2.0 * spacing_, spacing_);
    TPieceIndex index(pieces);
    std::vector<uint8_t> used(pieces.size(), 0);
    const size_t firstOut = out_.size();
    int steps = 0;
    auto take = [&](int32_t j) {
      used[size_t(j)] = 1;
      index.Use(j);
    };
    for (size_t i = 0; i < pieces.size() && error_ == kHatchDone; ++i) {
      if (used[i] != 0) continue;
      take(int32_t(i));
      Put(11, pieces[i].start);
      Put(10, pieces[i].end);
      const TPiece* current = &pieces[i];
      TPoint end = current->end;
      for (;;) {
        if (++steps % kEscCheckSteps == 0 && ui::CheckEscCancel()) {
          error_ = kHatchCancelled;
          break;
        }
        const int32_t j = index.Nearest(end, band_, reach2_);
        if (j < 0) break;
        const TPiece& next = pieces[size_t(j)];
        if (edges.AnyCrossing(end, next.start)) {
          // Along the current piece to the height of the next start, then
          // straight across, when that does not cross an edge either.
          const float lo = std::min(current->start.x, current->end.x);
          const float hi = std::max(current->start.x, current->end.x);
          const TPoint foot{next.start.x, end.y};
          if (!(next.start.x >= lo && next.start.x <= hi) || edges.AnyCrossing(foot, next.start)) break;
          Put(10, foot);
        }
        Put(10, next.start);
        Put(10, next.end);
        take(j);
        current = &next;
        end = next.end;
      }
    }
    for (size_t k = firstOut; k < out_.size(); ++k) {
      float x = out_[k].x, y = out_[k].y;  // through locals: the record is packed
      back_.Apply(x, y);
      out_[k].x = x, out_[k].y = y;
    }
  }

  void Put(uint8_t kind, const TPoint& p) { out_.push_back(TPathRecord2D{kind, p.x, p.y}); }

  THatchParams& p_;
  uint8_t& error_;
  const int16_t colour_;
  Records2D& src_;
  Records2D& out_;
  const TTurn back_;
  double spacing_ = 1.0, nudge_ = 0.05, reach2_ = 0.0, band_ = 0.0;
  double y_ = 0.0;
  bool joined_ = false;
  bool outside_ = true;
  bool hasPending_ = false;
  float pendingX_ = 0.0f, pendingY_ = 0.0f;
  double lastEntry_ = 0.0, lastExit_ = 0.0;
  std::vector<float> crossings_;
  Records2D stripOut_;
  std::vector<TBlockRange> blocks_;
};

// The extent of the points of kinds 10 and 12, grown by 0.01.
TBox DataBox(const Records2D& records) {
  TBox box;
  for (const TPathRecord2D& r : records)
    if (IsEdgeEnd(r.kind)) box.Add(r.x, r.y);
  box.Grow(kBoxGrowth);
  return box;
}

bool HoldsData(const TBox& data, const THatchParams& p) {
  return data.xmin + kBoxGrowth >= p.xmin && data.xmax - kBoxGrowth <= p.xmax &&
         data.ymax - kBoxGrowth <= p.ymax && data.ymin + kBoxGrowth >= p.ymin;
}

// Lines must advance: a spacing lost against the size of the coordinates
// would never leave the box.
bool SpacingAdvances(const THatchParams& p) {
  if (!(p.spacing > 0.0f) || !std::isfinite(p.spacing)) return false;
  const float extent = std::max({std::fabs(p.xmin), std::fabs(p.xmax), std::fabs(p.ymin), std::fabs(p.ymax)});
  return p.spacing >= extent * kLeastRelativeSpacing;
}

// With an angle the source is hatched turned by -angle, so that the lines
// run along x; in box mode the box outline joins the source first, and the
// area between box and contours is then hatched by the even-odd rule.
void TurnSource(const std::string& source, Records2D& records, THatchParams& p) {
  const TPathRecord2D outline[5] = {{11, p.xmin, p.ymin}, {10, p.xmax, p.ymin}, {10, p.xmax, p.ymax},
                                    {10, p.xmin, p.ymax}, {10, p.xmin, p.ymin}};
  if (p.boxFromData == 0) {
    records.insert(records.end(), outline, outline + 5);
    p.boxFromData = 1;
  }
  const TTurn turn(-double(p.angle));
  TBox box;
  for (int k = 0; k < 4; ++k) {
    float x = outline[k].x, y = outline[k].y;
    turn.Apply(x, y);
    box.Add(x, y);
  }
  box.Grow(kBoxGrowth);
  p.xmin = box.xmin, p.xmax = box.xmax, p.ymax = box.ymax, p.ymin = box.ymin;
  for (TPathRecord2D& r : records) {
    float x = r.x, y = r.y;
    turn.Apply(x, y);
    r.x = x, r.y = y;
  }
  ReplaceRecords(source, records);
}

}  // namespace

void HatchArea(const std::string& source, const std::string& destination, int16_t colour, THatchParams& params,
               uint8_t& error) {
  error = kHatchDone;
  Records2D records;
  if (!ReadRecords(source, records) || records.empty()) error = kHatchNoData;
  if (!(std::fabs(params.angle) < kTwoPi)) error = kHatchBadParams;
  if (!(params.inset >= 0.0f)) params.inset = 0.0f;
  if (error != kHatchDone) return;

  const TBox data = DataBox(records);
  if (params.boxFromData == 1) {
    params.xmin = data.xmin, params.xmax = data.xmax, params.ymax = data.ymax, params.ymin = data.ymin;
  } else if (!HoldsData(data, params)) {
    error = kHatchOutsideBox;
    return;  // nothing is written, the source is left as it was
  }
  // Lines are laid across the box, turned about the origin: it needs a
  // finite place in the plane (a source without points has none).
  const float extent = std::max({std::fabs(params.xmin), std::fabs(params.xmax), std::fabs(params.ymin),
                                 std::fabs(params.ymax)});
  if (!(extent <= kLargestPlace)) {
    error = params.boxFromData == 1 ? kHatchNoData : kHatchBadParams;
    return;
  }
  if (params.ymax >= params.ymin && !SpacingAdvances(params)) {
    error = kHatchBadParams;
    return;
  }
  if (params.angle != 0.0f) TurnSource(source, records, params);

  Records2D out;
  THatcher(params, error, colour, records, out).Run();
  ReplaceRecords(destination, out);
}

void Expand2DRecordFile(const std::string& source, const std::string& destination, bool append) {
  Records2D in;
  if (!ReadRecords(source, in)) {
    core::FileErrorState = int16_t(core::IoErrorCode);
    return;
  }
  std::vector<core::TPathRecord> out(in.size());
  for (size_t i = 0; i < in.size(); ++i) out[i] = core::TPathRecord{in[i].kind, in[i].x, in[i].y, 0.0f};
  const bool written = append ? AppendRecords(destination, out) : ReplaceRecords(destination, out);
  if (!written) core::FileErrorState = int16_t(core::IoErrorCode);
}

}  // namespace drawing
