#pragma once
// Tool paths as polylines in 3D, and how far one lies from another: what the
// import tests compare with the paths of other programs (LinuxCNC's
// canonical moves, the same program in another format).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/path_records.hpp"
#include "test_support.hpp"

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

// LinuxCNC's interpreter on a program's text, in the test's folder (with
// its trailing slash) with the fixtures' tool table: its exit code (0:
// accepted) and its canonical moves.
inline int JudgeByRs274(const std::string& folder, const std::string& program, std::string& canon) {
  std::ofstream(folder + "judged.ngc", std::ios::binary | std::ios::trunc) << program;
  std::filesystem::copy_file(std::string(HOLVANE_TEST_FIXTURES) + "/gcode/tool.tbl", folder + "tool.tbl",
                             std::filesystem::copy_options::overwrite_existing);
  return test_support::Rs274(folder, folder + "judged.ngc", canon);
}

// rs274's feed path (from the start of the first feed on, where a rapid
// led there) in mm, arcs sampled every 0.5 degrees, whole turns and the
// axis across the plane (a helix) included.
inline std::vector<TPoint3> CanonFeedPath(const std::string& canon) {
  std::vector<TPoint3> path;
  TPoint3 at{0, 0, 0};
  bool traversed = false;
  std::string plane = "XY";
  double scale = 1;
  std::istringstream lines(canon);
  for (std::string line; std::getline(lines, line);) {
    const size_t open = line.find('(');
    if (open == std::string::npos) continue;
    const std::string name = line.substr(line.rfind(' ', open) + 1, open - line.rfind(' ', open) - 1);
    std::vector<double> v;
    std::istringstream args(line.substr(open + 1));
    for (std::string a; std::getline(args, a, ',');) v.push_back(std::atof(a.c_str()) * scale);
    if (name == "USE_LENGTH_UNITS") scale = line.find("CANON_UNITS_INCHES") != std::string::npos ? 25.4 : 1.0;
    if (name == "SELECT_PLANE") plane = line.substr(line.find("CANON_PLANE_") + 12, 2);
    if ((name == "STRAIGHT_FEED" || name == "ARC_FEED") && path.empty() && traversed) path.push_back(at);
    traversed = traversed || name == "STRAIGHT_TRAVERSE";
    if (name == "STRAIGHT_TRAVERSE" || name == "STRAIGHT_FEED") {
      at = {v[0], v[1], v[2]};
      if (name == "STRAIGHT_FEED" || !path.empty()) path.push_back(at);
    }
    if (name != "ARC_FEED") continue;
    // first end, second end, first centre, second centre, turn, axis end.
    const double turn = v[4] / scale;
    auto toPlane = [&](const TPoint3& p, double& a, double& b, double& c) {
      if (plane == "XZ") a = p.z, b = p.x, c = p.y;
      else if (plane == "YZ") a = p.y, b = p.z, c = p.x;
      else a = p.x, b = p.y, c = p.z;
    };
    double sa = 0, sb = 0, sc = 0;
    toPlane(at, sa, sb, sc);
    const double r = std::hypot(sa - v[2], sb - v[3]);
    const double a0 = std::atan2(sb - v[3], sa - v[2]);
    double sweep = std::atan2(v[1] - v[3], v[0] - v[2]) - a0;
    if (turn > 0 && sweep <= 0) sweep += 2 * std::numbers::pi;
    if (turn < 0 && sweep >= 0) sweep -= 2 * std::numbers::pi;
    sweep += (turn > 0 ? 2 : -2) * std::numbers::pi * (std::fabs(turn) - 1);
    const int n = std::max(1, int(std::fabs(sweep) / (std::numbers::pi / 360)));
    for (int k = 1; k <= n; ++k) {
      // The last point is the end as printed: the next arc starts there (a
      // full circle is one whose end is its start as printed).
      const double t = double(k) / n;
      const double a = k == n ? v[0] : v[2] + r * std::cos(a0 + sweep * t);
      const double b = k == n ? v[1] : v[3] + r * std::sin(a0 + sweep * t);
      const double c = k == n ? v[5] : sc + (v[5] - sc) * t;
      if (plane == "XZ") at = {b, c, a};
      else if (plane == "YZ") at = {c, a, b};
      else at = {a, b, c};
      path.push_back(at);
    }
  }
  return path;
}

}  // namespace exchange_test
