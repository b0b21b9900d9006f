/*
 * Turns a profile drawn in a path file into a table of equally spaced heights. LoadProfileTable
 * picks the record layout by extension, keeps at most 2000 records without header kinds, samples
 * them with BuildProfileTable at scale 1 into a table built on the heap, and copies the heights,
 * length, step and end height out.
 */
#include "drawing/profile_table.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/checked_files.hpp"

namespace drawing {
namespace {

using core::TPathRecord;
using core::TPathRecord2D;

bool IsHeaderKind(uint8_t kind) { return kind >= 135 && kind <= 139; }

// The extension of the file-name part, as written.
std::string ExtensionAsWritten(const std::string& name) {
  // A dot before the last slash is no extension: "dir.v/file" gives none. The match in
  // ProfilePoints is case-sensitive, so ".lg1" gives no points.
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return name.substr(dot);
}

// Up to kMaxProfilePoints records of the file; fewer when it is shorter.
template <typename R>
std::vector<R> FirstRecords(const std::string& name) {
  std::vector<R> records;
  // After a clean read the earlier IoErrorCode is put back, so a successful load leaves it as it
  // was.
  const int32_t before = core::IoErrorCode;
  core::IoErrorCode = 0;
  core::TFile f;
  core::FileAssign(f, name);
  core::FileReset(f, int32_t(sizeof(R)), core::kAccessRead);
  if (core::IoErrorCode != 0) return records;  // the code stays for the caller
  const int32_t count = std::min(core::FileRecordCount(f), kMaxProfilePoints);
  records.resize(size_t(std::max(count, 0)));
  int32_t read = 0;
  if (!records.empty()) core::FileBlockReadLong(f, records.data(), count, read);
  core::FileClose(f);
  // Trimmed to the records actually read, so a short read gives fewer points.
  records.resize(size_t(std::max(read, 0)));
  if (core::IoErrorCode == 0) core::IoErrorCode = before;
  return records;
}

std::vector<TPathRecord2D> ProfilePoints(const std::string& name) {
  std::vector<TPathRecord2D> points;
  const std::string ext = ExtensionAsWritten(name);
  if (ext == ".LG1" || ext == ".TMP") {
    for (const TPathRecord& r : FirstRecords<TPathRecord>(name))
      if (!IsHeaderKind(r.kind)) points.push_back(TPathRecord2D{r.kind, r.x, r.y});
  } else if (ext == ".V2R" || ext == ".PLI") {
    points = FirstRecords<TPathRecord2D>(name);
    const auto body = std::find_if(points.begin(), points.end(), [](const TPathRecord2D& r) {
      return !IsHeaderKind(r.kind);
    });
    points.erase(points.begin(), body);
  }
  return points;
}

}  // namespace

void BuildProfileTable(const TPathRecord2D* points, int32_t count, TProfileTable& table, float lengthScale,
                       float heightScale) {
  if (count < 1) {
    table.length = 0.0f;
    table.step = 1.0f;
    table.endHeight = kLeastEndHeight;
    std::fill(std::begin(table.heights), std::end(table.heights), 0.0f);
    return;
  }
  const TPathRecord2D& last = points[count - 1];
  table.length = last.x;
  table.endHeight = last.y < kLeastEndHeight ? kLeastEndHeight : last.y;
  table.step = table.length / float(kProfileHeights - 1);
  // i only moves forward as x grows, so one pass serves all heights; an x exactly on a point stops
  // there and takes that point's y. Points (0, 0), (10, 5): step 10/9999, and height 5000, near x
  // 5.0, is about 2.5.
  int32_t i = 1;
  for (int k = 1; k < kProfileHeights; ++k) {
    const float x = table.step * float(k);
    while (i < count && x > points[i].x) ++i;
    float h = table.endHeight;
    if (i < count) {
      const TPathRecord2D &a = points[i - 1], &b = points[i];
      // Two points with one x, a vertical step, take the later y, which also avoids dividing by
      // zero.
      h = b.x == a.x ? b.y : b.y - (b.y - a.y) * (b.x - x) / (b.x - a.x);
    }
    table.heights[k] = h * heightScale;
  }
  // Height 0 copies height 1 rather than the first point's y.
  table.heights[0] = table.heights[1];
  table.length *= lengthScale;
  table.step *= lengthScale;
  table.endHeight *= heightScale;
}

void ProfileTableMax(const TProfileTable& table, float& max) {
  max = *std::max_element(std::begin(table.heights), std::end(table.heights));
}

void LoadProfileTable(const std::string& fileName, TProfileHeights& heights, float& length, float& step,
                      float& endHeight) {
  const std::vector<TPathRecord2D> points = ProfilePoints(fileName);
  const auto table = std::make_unique<TProfileTable>();
  BuildProfileTable(points.data(), int32_t(points.size()), *table, 1.0f, 1.0f);
  std::copy(std::begin(table->heights), std::end(table->heights), heights.begin());
  length = table->length;
  step = table->step;
  endHeight = table->endHeight;
}

}  // namespace drawing
