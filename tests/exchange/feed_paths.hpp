#pragma once
// Tool paths as polylines in 3D, and how far one lies from another: what the
// import tests compare with the paths of other programs (LinuxCNC's
// canonical moves, the same program in another format).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "core/path_records.hpp"

namespace exchange_test {

struct TPoint3 {
  double x, y, z;
};

inline double SegmentDistance(const TPoint3& p, const TPoint3& a, const TPoint3& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z, l = dx * dx + dy * dy + dz * dz;
  const double t = l == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / l, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy), p.z - (a.z + t * dz));
}

// How far points lie from a polyline. Points along its segments every
// eighth of a 0.5 mm cube file the segments in their cubes, so that long
// paths compare in about linear time: a distance up to 0.4 mm is exact, a
// larger one may be told larger (at least 0.5 mm).
class TPolylineNear {
 public:
  explicit TPolylineNear(const std::vector<TPoint3>& line) : line_(line) {
    for (size_t i = 1; i < line.size(); ++i) {
      const TPoint3 &a = line[i - 1], &b = line[i];
      const double length = std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
      const int n = int(std::min(1e6, std::ceil(length / (kCube / 8)))) + 1;
      for (int k = 0; k <= n; ++k) {
        const double t = double(k) / n;
        std::vector<size_t>& filed = cubes_[Key({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t})];
        if (filed.empty() || filed.back() != i) filed.push_back(i);
      }
    }
  }
  double Distance(const TPoint3& p) const {
    double best = kCube;
    const auto [cx, cy, cz] = Key(p);
    for (int64_t x = cx - 1; x <= cx + 1; ++x)
      for (int64_t y = cy - 1; y <= cy + 1; ++y)
        for (int64_t z = cz - 1; z <= cz + 1; ++z) {
          const auto found = cubes_.find({x, y, z});
          if (found == cubes_.end()) continue;
          for (const size_t i : found->second) best = std::min(best, SegmentDistance(p, line_[i - 1], line_[i]));
        }
    return best;
  }

 private:
  static constexpr double kCube = 0.5;
  using TKey = std::tuple<int64_t, int64_t, int64_t>;
  static TKey Key(const TPoint3& p) {
    return {int64_t(std::floor(p.x / kCube)), int64_t(std::floor(p.y / kCube)), int64_t(std::floor(p.z / kCube))};
  }
  const std::vector<TPoint3>& line_;
  std::map<TKey, std::vector<size_t>> cubes_;
};

// The largest distance of a point of one polyline from the other.
inline double Farthest(const std::vector<TPoint3>& from, const std::vector<TPoint3>& to) {
  const TPolylineNear near(to);
  double worst = 0;
  for (const TPoint3& p : from) worst = std::max(worst, near.Distance(p));
  return worst;
}

// A path's cuts from the start of its first feed on, as heights (the
// drawing keeps the depth, -Z): the feeds, and the rapids as points where
// cuts start.
inline std::vector<TPoint3> FeedPath(const std::vector<core::TPathRecord>& records) {
  std::vector<TPoint3> ours;
  bool cut = false, moved = false;
  TPoint3 start{};
  for (const core::TPathRecord& r : records) {
    const TPoint3 p{r.x, r.y, -double(r.z)};
    if (r.kind == 27 || r.kind == 11) {
      if (cut) ours.push_back(p);
      start = p, moved = true;
    } else if (r.kind == 12) {
      if (!cut && moved) ours.push_back(start);
      ours.push_back(p), cut = true;
    }
  }
  return ours;
}

}  // namespace exchange_test
