/*
 * Dashes the imported path records by the line types of the file. DashDxfContours runs every
 * record, in order, through one TDasher, which carries the selected pattern, the element it is in
 * and how much of that element is left from record to record, so dashes and gaps run on across the
 * segments of a contour. A kind 22 record selects a pattern by its x. Kinds 10 and 12 are cut at
 * each element boundary, with pen-up pieces written as kind 11. Every other kind passes through
 * unchanged.
 */
#include "exchange/dxf_line_types.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/path_records.hpp"
#include "exchange/dxf_import.hpp"

namespace exchange {

namespace {

using core::TPathRecord;

class TDasher {
 public:
  explicit TDasher(std::vector<TDxfLineTypeRecord> types) : types_(std::move(types)) {}
  void Put(const TPathRecord& r, std::vector<TPathRecord>& out);

 private:
  void Select(float x);
  void LoadElement();
  void Line(const TPathRecord& r, std::vector<TPathRecord>& out);
  std::vector<TDxfLineTypeRecord> types_;
  // -1 is no selection; count_ below 2 means solid drawing.
  int32_t current_ = -1;
  int count_ = 1, index_ = 0;
  float elements_[12] = {};
  double remaining_ = 0;
  bool penDown_ = true;
  // The pen starts as a kind 11 record at the origin until a first record moves it.
  TPathRecord last_{11, 0, 0, 0};
};

// Rounds x to a pattern index clamped to -1..1e6, with a non-finite x giving -1. Selecting the
// index already in use keeps the running dash state. An index outside the table leaves count_ at 1
// and draws solid.
void TDasher::Select(float x) {
  const int32_t n = std::isfinite(x) ? int32_t(std::clamp(std::round(x), -1.0f, 1e6f)) : -1;
  if (n == current_) return;
  current_ = n;
  count_ = 1;
  if (n < 0 || size_t(n) >= types_.size()) return;
  const TDxfLineTypeRecord& t = types_[size_t(n)];
  const float pattern = t.patternLength;
  double total = 0;
  const int count = std::min<int>(t.count, 12);
  for (int i = 0; i < count; ++i) {
    elements_[i] = t.elements[i];
    total += std::fabs(double(elements_[i]));
  }
  // A pattern of no length (or of zero elements only) draws solid: it would never advance.
  if (!(pattern > 0.0001f) || !(total > 0.0001)) return;
  count_ = count;
  index_ = 0;
  LoadElement();
}

void TDasher::LoadElement() {
  if (index_ >= count_) index_ = 0;
  const float e = elements_[index_++];
  remaining_ = std::fabs(double(e));
  penDown_ = e >= 0;
}

// Example: pattern 3, -2 from (0,0) to (10,0) writes a dash end at (3,0), a kind 11 record at
// (5,0), a dash end at (8,0) and a kind 11 record at (10,0). That leaves l at 0, so r itself is
// not written, and the next segment starts in a fresh 3-long dash.
void TDasher::Line(const TPathRecord& r, std::vector<TPathRecord>& out) {
  const double lx = last_.x, ly = last_.y, dx = double(r.x) - lx, dy = double(r.y) - ly;
  const double length = std::hypot(dx, dy);
  if (length == 0) {
    // A point (a move and a line to where it stands) is drawn whatever the dash.
    out.push_back(r);
    last_ = r;
    return;
  }
  double l = length;
  while (l > 0.001 && l >= remaining_ && std::isfinite(l)) {
    const double t = (length - l + remaining_) / length;
    const TPathRecord q{penDown_ ? r.kind : uint8_t(11), float(lx + dx * t), float(ly + dy * t), r.z};
    out.push_back(q);
    l -= remaining_;
    LoadElement();
    // Setting count_ to 1 makes Put pass every later 10 or 12 record straight through.
    if (int64_t(out.size()) > DxfRecordLimit) {
      count_ = 1;  // no more dashes: the rest runs solid
      break;
    }
  }
  // Whatever is left of the element after this segment carries over in remaining_ to the next one.
  if (l > 0 && penDown_) out.push_back(r);
  remaining_ -= l;
  last_ = r;
}

void TDasher::Put(const TPathRecord& r, std::vector<TPathRecord>& out) {
  switch (r.kind) {
    case 22: Select(r.x); return;
    case 11:
      out.push_back(r);
      last_ = r;
      return;
    case 10:
    case 12:
      // A single-element pattern also draws solid.
      if (count_ < 2) {
        out.push_back(r);
        last_ = r;
      } else {
        Line(r, out);
      }
      return;
    default: out.push_back(r); return;
  }
}

}  // namespace

std::vector<TPathRecord> DashDxfContours(std::vector<TDxfLineTypeRecord> types,
                                         const std::vector<TPathRecord>& records) {
  std::vector<TPathRecord> out;
  out.reserve(records.size());
  TDasher dasher(std::move(types));
  for (const TPathRecord& r : records) dasher.Put(r, out);
  return out;
}

}  // namespace exchange
