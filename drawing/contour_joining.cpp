#include "drawing/contour_joining.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/path_records.hpp"
#include "drawing/contour_order.hpp"
#include "drawing/layers.hpp"
#include "drawing/vector_arrays.hpp"
#include "ui/path_drawing.hpp"
#include "ui/progress_bar.hpp"
#include "ui/view_transform.hpp"

namespace drawing {
namespace {

using core::TPathRecord;
using Records = std::vector<TPathRecord>;

constexpr size_t kLeastRecords = 4;
constexpr size_t kMaxPieces = 65535;
constexpr double kBridgeGap = 0.005;  // wider gaps always get a line across
constexpr double kKeptGap = 0.001;    // with keep, gaps from this wide get one
constexpr float kFirstTolerance = 0.01f, kLastTolerance = 1.0f;
constexpr int16_t kCopyMode = 13;
constexpr int16_t kClosedColour = 13, kOpenColour = 14, kReversedColour = 12;

bool IsPoint(uint8_t kind) { return kind == 10 || kind == 11 || kind == 12; }

bool Save(const std::string& name, Records& records) {
  const bool saved = SavePathRecords(name, records);
  if (!saved) core::IoErrorCode = kJoinShortWrite;
  return saved;
}

void DrawRecords(const TPathRecord* first, const TPathRecord* end, int16_t colour) {
  core::SetDrawMode(kCopyMode, colour);
  for (const TPathRecord* r = first; r != end; ++r) ui::DrawVectorRecord(*r);
  ui::FlushPathPolyline();
}

struct TPiece {
  size_t first = 0, end = 0, endPoint = 0;  // records [first, end); endPoint: its last point record
  float sx = 0, sy = 0, ex = 0, ey = 0;
  double length = 0;
  size_t points = 0;  // point records
};

// Fewer point records make no contour (the orienting drops them).
constexpr size_t kLeastContourPoints = 4;

double Distance(float ax, float ay, float bx, float by) {
  const double dx = double(ax) - bx, dy = double(ay) - by;
  return std::sqrt(dx * dx + dy * dy);
}

// The start and end points of the pieces in a grid of cells one tolerance
// wide: a chain's end finds every point within the tolerance in the nine
// cells around it. Entry 2j is piece j's start, 2j + 1 its end.
class TEndGrid {
 public:
  TEndGrid(const std::vector<TPiece>& pieces, double cell) : pieces_(pieces), cell_(cell) {
    for (size_t j = 0; j < pieces.size(); ++j) {
      Add(pieces[j].sx, pieces[j].sy, uint32_t(2 * j));
      Add(pieces[j].ex, pieces[j].ey, uint32_t(2 * j + 1));
    }
    std::sort(entries_.begin(), entries_.end());
  }

  // The nearest candidate to (x, y) among S (entry -1, considered first,
  // when allowed) and the ends of the free pieces, nearer than the limit;
  // equal distances go to the earlier candidate. best: the entry, or -2
  // when none.
  void Nearest(float x, float y, float sx, float sy, bool startAllowed, const std::vector<uint8_t>& used,
               double& distance, int64_t& best) const {
    distance = startAllowed ? Distance(x, y, sx, sy) : kNowhere;
    best = -1;
    if (!(distance < kNowhere)) best = -2, distance = kNowhere;
    int64_t cx = 0, cy = 0;
    if (!CellOf(x, y, cx, cy)) return;
    for (int64_t i = cx - 1; i <= cx + 1; ++i) {
      for (int64_t k = cy - 1; k <= cy + 1; ++k) {
        const uint64_t key = Key(i, k);
        auto it = std::lower_bound(entries_.begin(), entries_.end(), std::make_pair(key, uint32_t(0)));
        for (; it != entries_.end() && it->first == key; ++it) {
          const uint32_t e = it->second;
          if (used[e / 2] != 0) continue;
          const TPiece& p = pieces_[e / 2];
          const double d = e % 2 == 0 ? Distance(x, y, p.sx, p.sy) : Distance(x, y, p.ex, p.ey);
          if (d < distance || (d == distance && best >= 0 && int64_t(e) < best)) distance = d, best = e;
        }
      }
    }
  }

 private:
  static constexpr double kCellLimit = double(int64_t(1) << 30);
  static constexpr double kNowhere = std::numeric_limits<double>::infinity();

  bool CellOf(float x, float y, int64_t& cx, int64_t& cy) const {
    const double fx = std::floor(x / cell_), fy = std::floor(y / cell_);
    if (!std::isfinite(fx) || !std::isfinite(fy)) return false;
    cx = int64_t(std::clamp(fx, -kCellLimit, kCellLimit));
    cy = int64_t(std::clamp(fy, -kCellLimit, kCellLimit));
    return true;
  }

  static uint64_t Key(int64_t cx, int64_t cy) {
    constexpr int64_t kBias = int64_t(1) << 31;
    return uint64_t(cx + kBias) << 32 | uint64_t(cy + kBias);
  }

  void Add(float x, float y, uint32_t entry) {
    int64_t cx = 0, cy = 0;
    if (CellOf(x, y, cx, cy)) entries_.push_back({Key(cx, cy), entry});
  }

  const std::vector<TPiece>& pieces_;
  const double cell_;
  std::vector<std::pair<uint64_t, uint32_t>> entries_;
};

class TJoinPass {
 public:
  TJoinPass(const Records& in, uint8_t keep, float tolerance, bool show)
      : in_(in), keep_(keep != 0), tolerance_(tolerance), show_(show) {}

  // False with the code in IoErrorCode.
  bool Run(Records& out, int32_t& openCount) {
    openCount = 0;
    size_t lead = in_.size();
    for (size_t i = 0; i < in_.size(); ++i) {
      if (in_[i].kind == 11) {
        lead = std::min(lead, i);
        pieces_.push_back({i, i, i, in_[i].x, in_[i].y, in_[i].x, in_[i].y});
      }
      if (!pieces_.empty()) {
        TPiece& p = pieces_.back();
        p.end = i + 1;
        if (IsPoint(in_[i].kind)) {
          p.length += Distance(p.ex, p.ey, in_[i].x, in_[i].y);
          p.endPoint = i, p.ex = in_[i].x, p.ey = in_[i].y;
          ++p.points;
        }
      }
    }
    // Records before the first contour belong to no piece: they go first.
    out.assign(in_.begin(), in_.begin() + std::ptrdiff_t(lead));
    std::erase_if(pieces_, [](const TPiece& p) { return p.end - p.first < 2; });
    if (pieces_.size() > kMaxPieces) {
      core::IoErrorCode = kJoinTooManyPieces;
      return false;
    }
    used_.assign(pieces_.size(), 0);
    if (show_) ui::ProgressStart(int32_t(in_.size()));
    // Closed pieces first. A piece of no length (a point) is no end of
    // anything: it stays as it is, open.
    for (size_t j = 0; j < pieces_.size(); ++j) {
      const TPiece& p = pieces_[j];
      if (p.ex == p.sx && p.ey == p.sy && (p.points >= kLeastContourPoints || !(p.length > 0))) {
        used_[j] = 1;
        CopyForwards(p, 11, out);
      }
    }
    const TEndGrid grid(pieces_, std::max(double(tolerance_), 1e-4));
    for (size_t i = 0; i < pieces_.size(); ++i) {
      if (used_[i] != 0) continue;
      const size_t chainStart = out.size();
      used_[i] = 1;
      CopyForwards(pieces_[i], 11, out);
      const bool closed = GrowChain(grid, pieces_[i], out);
      if (!closed) ++openCount;
      if (show_) {
        DrawRecords(out.data() + chainStart, out.data() + out.size(), closed ? kClosedColour : kOpenColour);
        ui::ProgressStep(int32_t(pieces_[i].end));
      }
    }
    return true;
  }

 private:
  // Extends the chain at its end until it closes (true) or no free end lies
  // within the tolerance.
  // The chain may close on its own start only as a real contour: enough
  // point records, and a gap small beside the chain (a short piece within
  // the tolerance of its own start is no closed contour).
  bool GrowChain(const TEndGrid& grid, const TPiece& first, Records& out) {
    float ex = first.ex, ey = first.ey;
    double length = first.length;
    size_t points = first.points;
    for (;;) {
      double d = 0.0;
      int64_t best = -2;
      const double gap = Distance(ex, ey, first.sx, first.sy);
      const bool startAllowed = points + (gap > 0.0 ? 1 : 0) >= kLeastContourPoints && 4.0 * gap <= length;
      grid.Nearest(ex, ey, first.sx, first.sy, startAllowed, used_, d, best);
      if (best == -2 || !(d <= tolerance_)) return false;
      if (best == -1) {
        if (d > 0.0) out.push_back(TPathRecord{10, first.sx, first.sy, 0.0f});
        return true;
      }
      const TPiece& p = pieces_[size_t(best) / 2];
      used_[size_t(best) / 2] = 1;
      length += p.length + d;
      points += p.points;
      if (best % 2 == 0) {
        CopyForwards(p, d > kBridgeGap || (keep_ && d >= kKeptGap) ? 10 : 0, out);
        ex = p.ex, ey = p.ey;
      } else {
        CopyBackwards(p, keep_ && d >= kKeptGap, out);
        ex = p.sx, ey = p.sy;
      }
    }
  }

  // The piece as it is; its first record as kind 11 when it starts a chain,
  // as a kind-10 line across the gap when bridged (firstKind 10), or left
  // out (firstKind 0).
  void CopyForwards(const TPiece& p, uint8_t firstKind, Records& out) const {
    for (size_t k = p.first; k < p.end; ++k) {
      TPathRecord r = in_[k];
      if (k == p.first) {
        if (firstKind == 0) continue;
        r.kind = firstKind;
      }
      out.push_back(r);
    }
  }

  // The piece backwards, its points as lines; its end point (the join) is
  // left out unless kept.
  void CopyBackwards(const TPiece& p, bool withEndPoint, Records& out) const {
    for (size_t k = p.end; k-- > p.first;) {
      if (k == p.endPoint && !withEndPoint) continue;
      TPathRecord r = in_[k];
      if (IsPoint(r.kind)) r.kind = 10;
      out.push_back(r);
    }
  }

  const Records& in_;
  const bool keep_;
  const float tolerance_;
  const bool show_;
  std::vector<TPiece> pieces_;
  std::vector<uint8_t> used_;
};

// Contours of the point records (points before the first kind 11 form one).
template <typename Visit>
void ForEachContour(const Records& records, Visit visit) {
  Records contour;
  for (const TPathRecord& r : records) {
    if (!IsPoint(r.kind)) continue;
    if (r.kind == 11 && !contour.empty()) visit(contour), contour.clear();
    contour.push_back(r);
  }
  if (!contour.empty()) visit(contour);
}

}  // namespace

void JoinContoursPass(const std::string& source, const std::string& destination, uint8_t keep, float tolerance,
                      int32_t& openCount, uint8_t show) {
  openCount = 0;
  Records in;
  if (!LoadPathRecords(source, in)) return;
  if (in.size() < kLeastRecords) {
    core::IoErrorCode = kJoinNoData;
    return;
  }
  Records out;
  if (!TJoinPass(in, keep, tolerance, show == 1).Run(out, openCount)) return;
  const bool enough = out.size() >= 2;
  if (Save(destination, out) && !enough) core::IoErrorCode = kJoinNoData;
}

void SplitClosedAndOpenContours(const std::string& source, const std::string& closedDestination,
                                const std::string& openDestination, uint8_t show) {
  Records in;
  if (!LoadPathRecords(source, in)) return;
  Records closed, open;
  if (show == 1) ui::ProgressStart(int32_t(in.size()));
  size_t seen = 0;
  ForEachContour(in, [&](const Records& c) {
    // Too few records to be oriented: kept with the open ones.
    const bool isClosed =
        c.size() >= kLeastContourPoints && c.back().x == c.front().x && c.back().y == c.front().y;
    Records& to = isClosed ? closed : open;
    to.insert(to.end(), c.begin(), c.end());
    if (!isClosed) DrawRecords(c.data(), c.data() + c.size(), kOpenColour);
    seen += c.size();
    if (show == 1) ui::ProgressStep(int32_t(seen));
  });
  if (Save(closedDestination, closed)) Save(openDestination, open);
}

void JoinOpenContours(const std::string& fileName) {
  core::IoErrorCode = 0;
  const std::string input = WorkFilePath(kJoinInputFile), output = WorkFilePath(kJoinOutputFile);
  std::string source = fileName;
  for (float tolerance = kFirstTolerance;; tolerance *= 4.0f) {
    int32_t open = 0;
    JoinContoursPass(source, output, 1, tolerance, open, 0);
    if (core::IoErrorCode != 0 || open == 0 || tolerance * 4.0f > kLastTolerance) break;
    // The next pass extends the chains at their other end.
    if (!CopyFileBytes(output, input, false)) return;
    ReverseContourDirections(input, kReversedColour);
    if (core::IoErrorCode != 0) return;
    source = input;
  }
  if (core::IoErrorCode != 0) return;  // the file is as it was; ShowPathError shows why
  // Open contours first, then the oriented closed ones, gathered beside the
  // file so that it is replaced only by the whole result.
  const std::string gathered = WorkFilePath(kJoinOpenFile);
  SplitClosedAndOpenContours(output, input, gathered, 0);
  if (core::IoErrorCode != 0) return;
  OrientContours(input, gathered, 0, 0, 0);
  if (core::FileErrorState > 0) {
    if (core::IoErrorCode == 0) core::IoErrorCode = core::FileErrorState;
    return;
  }
  CopyFileBytes(gathered, fileName, false);
}

}  // namespace drawing
