/*
 * Loads a path file whole, keeps only its point records (kinds 10-12) and cuts them into contours
 * at each kind 11, then either writes them back reversed or appends them to another file oriented.
 * To orient a contour, TOrienter takes a horizontal line through the middle of its height, nudged
 * off every record's height. The leftmost crossing with the contour's own edges gives its running
 * direction. The parity of crossings with all edges of the file left of that point, found through
 * the row buckets of TEdgeRows, tells outer from hole. Failures land in FileErrorState, and for
 * loads also in IoErrorCode.
 */
#include "drawing/contour_order.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/path_records.hpp"
#include "drawing/pass_files.hpp"
#include "drawing/vector_arrays.hpp"
#include "ui/info_lines.hpp"
#include "ui/progress_bar.hpp"
#include "ui/view_transform.hpp"

namespace drawing {
namespace {

using core::TPathRecord;
using Records = std::vector<TPathRecord>;

constexpr int16_t kCopyMode = 13;
// Step by which the judging line is raised off a record's height; with kMaxRaises it moves at most
// 0.02 above the middle.
constexpr double kRaise = 0.00002;
constexpr int kMaxRaises = 1000;
// Band around the leftmost crossing: non-strict counts the contour's own crossing too, strict
// leaves out crossings within 0.0005 of it.
constexpr double kCrossingSlack = 0.0005;
constexpr int16_t kOuterColour = 10, kHoleColour = 9;
constexpr size_t kShortestContour = 4;  // contours of 3 records or less are dropped

bool IsPoint(uint8_t kind) { return kind == 10 || kind == 11 || kind == 12; }

// The whole file through the quiet family; a failure is also left in
// IoErrorCode, where ShowPathError looks.
bool LoadWhole(const std::string& name, Records& records) {
  TVectorArray arr;
  if (!LoadVectorArray2(name, arr)) {
    core::IoErrorCode = core::FileErrorState;
    return false;
  }
  // Only the first count items are records; the rest of the array is dropped before it is moved
  // out.
  arr.items.resize(size_t(arr.count));
  records = std::move(arr.items);
  return true;
}

void Save(const std::string& name, Records& records) {
  // Copied so that callers reading only FileErrorState see a failed save.
  if (!SavePathRecords(name, records)) core::FileErrorState = int16_t(core::IoErrorCode);
}

// [first, end) ranges of the contours among the point records.
struct TRange {
  size_t first, end;
};

std::vector<TRange> ContoursOf(const Records& points) {
  std::vector<TRange> contours;
  for (size_t i = 0; i < points.size(); ++i) {
    // Index 0 opens a contour even when it is not kind 11; every range holds at least one record,
    // so back() is always valid.
    if (i == 0 || points[i].kind == 11) contours.push_back({i, i});
    contours.back().end = i + 1;
  }
  return contours;
}

void DrawContour(const TPathRecord* first, const TPathRecord* end) {
  for (const TPathRecord* r = first; r != end; ++r) {
    if (r == first) ui::WorldMoveTo(r->x, r->y);
    else ui::WorldLineTo(r->x, r->y);
  }
}

// The contour's points backwards, the old last point first as kind 11 with
// startZ, the others kind 10 with their own z.
void AppendReversed(const TPathRecord* first, const TPathRecord* end, float startZ, Records& out) {
  // Needs first != end, since out[from] becomes the new start; ranges from ContoursOf always hold
  // one. E.g. A(11) B C gives C(11, startZ), B(10), A(10).
  const size_t from = out.size();
  for (const TPathRecord* r = end; r != first;) {
    --r;
    out.push_back(TPathRecord{10, r->x, r->y, r->z});
  }
  out[from].kind = 11;
  out[from].z = startZ;
}

// The edges of the source (each point with the next, unless the next starts
// a contour) by the rows of y they span, for the crossings of a test line.
class TEdgeRows {
 public:
  explicit TEdgeRows(const Records& points) : points_(points) {
    // An edge is stored as the index i of its end point, joining i-1 to i; a record that starts a
    // contour closes no edge.
    for (size_t i = 1; i < points.size(); ++i)
      if (points[i].kind != 11) edges_.push_back(uint32_t(i));
    float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
    for (const TPathRecord& r : points) {
      const float y = r.y;
      if (std::isfinite(y)) lo = std::min(lo, y), hi = std::max(hi, y);
    }
    y0_ = lo;
    const double height = double(hi) - lo;
    // About four edges per row, at most 65536 rows; a flat or empty file gets one row. E.g. 1000
    // edges over a height of 50 give 250 rows of 0.2.
    rows_ = height > 0.0 ? std::clamp<size_t>(edges_.size() / 4, 1, size_t(1) << 16) : 1;
    // Fewer rows where tall edges would fill too many of them.
    while (rows_ > 1 && Insertions(height) > 8 * edges_.size() + 1000000) rows_ /= 2;
    rowHeight_ = height > 0.0 ? height / double(rows_) : 1.0;
    // Counting sort: start_[row + 1] counts a row's edges, the prefix sums turn start_[row] into
    // its first slot in cells_, and fill places each edge there.
    start_.assign(rows_ + 1, 0);
    for (uint32_t e : edges_) ForRows(e, [&](size_t row) { ++start_[row + 1]; });
    for (size_t k = 1; k <= rows_; ++k) start_[k] += start_[k - 1];
    cells_.resize(start_.back());
    std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
    for (uint32_t e : edges_) ForRows(e, [&](size_t row) { cells_[fill[row]++] = e; });
  }

  // Each crossing of the line y with an edge, strictly inside the edge.
  template <typename Visit>
  void Crossings(double y, Visit visit) const {
    // Lines outside the file's y range cross nothing; a NaN y fails both tests.
    if (!(y >= y0_) || !(y <= y0_ + rowHeight_ * double(rows_))) return;
    const size_t row = std::min(rows_ - 1, size_t((y - y0_) / rowHeight_));
    for (uint32_t k = start_[row]; k < start_[row + 1]; ++k) {
      const TPathRecord &a = points_[cells_[k] - 1], &b = points_[cells_[k]];
      if (a.y == b.y) continue;
      const double t = (y - a.y) / (double(b.y) - a.y);
      // Strictly inside: a line through an end point is not counted, which is why Judge raises its
      // line off every record height.
      if (t > 0.0 && t < 1.0) visit(double(a.x) + t * (double(b.x) - a.x));
    }
  }

 private:
  template <typename Visit>
  void ForRows(uint32_t e, Visit visit) const {
    const TPathRecord &a = points_[e - 1], &b = points_[e];
    if (!std::isfinite(a.y) || !std::isfinite(b.y)) return;  // crosses no line
    const float ya = a.y, yb = b.y;
    const size_t r0 = Row(std::min(ya, yb)), r1 = Row(std::max(ya, yb));
    for (size_t r = r0; r <= r1; ++r) visit(r);
  }

  size_t Row(double y) const {
    const double r = std::floor((y - y0_) / rowHeight_);
    // Below y0_ or NaN goes to row 0; from the top row up, to the last row.
    if (!(r >= 0.0)) return 0;
    return r >= double(rows_ - 1) ? rows_ - 1 : size_t(r);
  }

  size_t Insertions(double height) const {
    size_t total = 0;
    const double h = height / double(rows_);
    for (uint32_t e : edges_) {
      const double span = std::fabs(double(points_[e].y) - points_[e - 1].y);
      const double rows = span / h;
      total += rows >= 0.0 ? size_t(std::min(rows, double(rows_))) + 1 : 1;
    }
    return total;
  }

  const Records& points_;
  std::vector<uint32_t> edges_;
  double y0_ = 0.0, rowHeight_ = 1.0;
  size_t rows_ = 1;
  std::vector<uint32_t> start_, cells_;
};

class TOrienter {
 public:
  TOrienter(const Records& points, uint8_t strict) : points_(points), rows_(points), strict_(strict != 0) {
    // Every point's height, sorted for the binary search that keeps the judging line off records.
    for (const TPathRecord& r : points) heights_.push_back(r.y);
    std::sort(heights_.begin(), heights_.end());
  }

  // Whether the contour is an outer one, and whether it runs counter-
  // clockwise, judged on a horizontal line through the middle of its height.
  void Judge(const TRange& c, bool& outer, bool& counterClockwise) const {
    float lo = points_[c.first].y, hi = lo;
    for (size_t i = c.first; i < c.end; ++i) {
      const float v = points_[i].y;
      lo = std::min(lo, v), hi = std::max(hi, v);
    }
    double y = (double(lo) + hi) / 2.0;
    // A record on the line would count as a crossing of two edges or none.
    for (int n = 0; n < kMaxRaises && std::binary_search(heights_.begin(), heights_.end(), y); ++n) y += kRaise;
    double leftmost = std::numeric_limits<double>::infinity();
    counterClockwise = true;
    // Only the contour's own edges, for its direction; the parity below counts the edges of the
    // whole file, its own included.
    for (size_t i = c.first + 1; i < c.end; ++i) {
      const TPathRecord &a = points_[i - 1], &b = points_[i];
      if (a.y == b.y) continue;
      const double t = (y - a.y) / (double(b.y) - a.y);
      if (!(t > 0.0 && t < 1.0)) continue;
      const double x = double(a.x) + t * (double(b.x) - a.x);
      if (x < leftmost) {
        leftmost = x;
        counterClockwise = a.y > b.y;  // the leftmost edge runs downward
      }
    }
    const double limit = strict_ ? leftmost - kCrossingSlack : leftmost + kCrossingSlack;
    size_t count = 0;
    rows_.Crossings(y, [&](double x) { count += x < limit; });
    // Non-strict, the limit lies just right of the leftmost crossing, so that crossing counts:
    // alone a contour gives 1 (outer); inside one enclosing contour it gets one more crossing on
    // the left, 2 (hole). Strict leaves it out, so even means outer.
    outer = strict_ ? count % 2 == 0 : count % 2 == 1;
    if (!std::isfinite(leftmost)) outer = true;  // a contour no line crosses: written as it is
  }

 private:
  const Records& points_;
  TEdgeRows rows_;
  const bool strict_;
  std::vector<double> heights_;
};

}  // namespace

void ReverseVectorFilePath(const std::string& fileName) {
  core::FileErrorState = 0;
  Records records;
  // An empty or unreadable file is not rewritten.
  if (!LoadWhole(fileName, records) || records.empty()) return;
  std::reverse(records.begin(), records.end());
  // Records of every kind are kept, all turned into points.
  for (TPathRecord& r : records) r.kind = 10;
  records.front().kind = 11;
  Save(fileName, records);
}

void ReverseContourDirections(const std::string& fileName, int16_t colour) {
  core::FileErrorState = 0;
  Records records;
  if (!LoadWhole(fileName, records)) return;
  Records points;
  for (const TPathRecord& r : records)
    if (IsPoint(r.kind)) points.push_back(r);
  Records out;
  out.reserve(points.size());
  // The mode is set once; each reversed contour is drawn as soon as it is built.
  if (colour >= 0) core::SetDrawMode(kCopyMode, colour);
  for (const TRange& c : ContoursOf(points)) {
    const size_t from = out.size();
    AppendReversed(points.data() + c.first, points.data() + c.end, points[c.first].z, out);
    if (colour >= 0) DrawContour(&out[from], out.data() + out.size());
  }
  Save(fileName, out);
}

void OrientContours(const std::string& source, const std::string& destination, uint8_t mark, uint8_t show,
                    uint8_t strict) {
  core::FileErrorState = 0;
  Records records;
  // Two records or fewer: nothing is appended and FileErrorState stays 0.
  if (!LoadWhole(source, records) || records.size() <= 2) return;
  Records points;
  for (const TPathRecord& r : records)
    if (IsPoint(r.kind)) points.push_back(r);
  const TOrienter orienter(points, strict);
  const std::vector<TRange> contours = ContoursOf(points);
  Records out;
  out.reserve(points.size());
  if (show == 1) ui::ProgressStart(int32_t(points.size()));
  for (const TRange& c : contours) {
    if (c.end - c.first >= kShortestContour) {
      bool outer = true, counterClockwise = true;
      orienter.Judge(c, outer, counterClockwise);
      const size_t from = out.size();
      const TPathRecord *first = points.data() + c.first, *end = points.data() + c.end;
      // An outer contour already counter-clockwise or a hole already clockwise is copied as it is;
      // otherwise it is reversed, the new start keeping the old last point's z.
      if (outer == counterClockwise) out.insert(out.end(), first, end);
      else AppendReversed(first, end, end[-1].z, out);
      if (mark == 1) out[from].z = outer ? kOuterMark : kHoleMark;
      if (show == 1) {
        core::SetDrawMode(kCopyMode, outer ? kOuterColour : kHoleColour);
        DrawContour(&out[from], out.data() + out.size());
        ui::ProgressStep(int32_t(c.end));
      }
    }
    // Checked after every contour, dropped short ones too.
    if (ui::CheckEscCancel()) {
      core::FileErrorState = 1;
      break;
    }
  }
  // Runs after Esc as well, so the contours judged so far reach the destination.
  if (!AppendRecords(destination, out)) core::FileErrorState = int16_t(core::IoErrorCode);
}

}  // namespace drawing
