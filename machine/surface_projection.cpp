#include "machine/surface_projection.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/path_files.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "core/work_area.hpp"
#include "drawing/curves.hpp"
#include "drawing/work_view.hpp"
#include "machine/machine_driver.hpp"
#include "machine/mcg_driver.hpp"
#include "relief/new_relief.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_header.hpp"
#include "ui/info_lines.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_transform.hpp"

namespace machine {

namespace {

constexpr int16_t kTextInsertProbe = 823;
constexpr int16_t kTextGridTooLarge = 5441, kTextRowTooLong = 5442, kTextLineTooLong = 5443,
                  kTextLineTooShort = 5444, kTextTooManyPoints = 5445, kTextBadResolution = 5446;
constexpr int kEscEvery = 20;
constexpr float kOnNode = 0.05f;          // mm: a point this close to a grid line marks only that line
// A grid of 2000 x 2000 nodes is a 1 m square at 0.5 mm, far more than the
// 10000 points a probing may take; larger boxes come from damaged files.
constexpr int64_t kMaxGridCells = 4 << 20;
// Finer division of one segment buys nothing a machine could engrave; the
// bound keeps a damaged file's far-off points from filling the disk.
constexpr int32_t kMaxSegmentParts = 10000;

std::string Text(int16_t n) { return core::LanguageText(n, -core::kTextColumns); }

float Distance(float x0, float y0, float x1, float y1) { return std::hypot(x1 - x0, y1 - y0); }

bool IsPointKind(uint8_t kind) { return kind == 10 || kind == 11 || kind == 12; }
bool IsDrawKind(uint8_t kind) { return kind == 10 || kind == 12; }

// A float index into 0..hi; NaN and values out of range are held to the ends.
int32_t HeldIndex(float v, int32_t hi) {
  if (!(v > 0)) return 0;
  if (v >= float(hi)) return hi;
  return int32_t(v);
}

// Parts of a segment: 1 up to the step, else one more than whole steps.
int32_t PartsOf(float length, float step) {
  if (!(length > step)) return 1;
  const float parts = std::trunc(length / step) + 1;
  return parts < float(kMaxSegmentParts) ? int32_t(parts) : kMaxSegmentParts;
}

int16_t& Node(relief::TReliefGrid& g, int32_t c, int32_t r) { return g.raw[size_t(r) * g.Columns() + size_t(c)]; }
int16_t NodeAt(const relief::TReliefGrid& g, int32_t c, int32_t r) {
  return g.raw[size_t(r) * g.Columns() + size_t(c)];
}

// One axis of the grid: the nodes from one step below the smallest value
// to at least one step beyond the largest.
int32_t AxisNodes(float lo, float hi, float step) {
  const float origin = lo - step, e = (hi - origin) / step;
  if (!(e < float(core::kMaxReliefRows))) return -1;
  const int32_t k = int32_t(std::trunc(e));
  return (float(k) == e ? k + 1 : k + 2) + 1;
}

}  // namespace

// ---- The objects of a job ------------------------------------------------------------

TToolCode DecodeToolCode(float z) {
  // A damaged file may hold anything: codes are whole numbers in 0..99999.
  const float held = std::isfinite(z) ? std::clamp(z, 0.0f, 99999.0f) : 0.0f;
  const int32_t c = int32_t(std::nearbyint(held));
  TToolCode t;
  if (c >= 9000) {
    t.probeLine = true;
    t.line = int16_t(c == 9999 ? kDefaultProbeLine : c - 9000);
  } else {
    t.line = int16_t(c / 100);
    t.tool = int16_t(c % 100);
  }
  return t;
}

bool IndexProjectionObjects(const std::string& job, const std::string& indexed, TProjectionIndex& index) {
  index = {};
  int16_t in = 0, out = 0;
  core::OpenChannel(job, core::kChannelPath, in, core::kAccessRead);
  if (in == 0) return false;
  core::OpenChannel(indexed, core::kChannelPathNew, out, core::kAccessWrite);
  if (out == 0) {
    core::CloseChannel(in);
    return false;
  }
  std::vector<core::TPathRecord> page(core::kPageRecords);
  int32_t at = 0, lastStart = 0;
  bool inLine = false;          // the last tool code named a probe line
  int openLine = -1, openObject = -1;
  bool ok = true;
  for (;;) {
    uint16_t read = 0, written = 0;
    if (!core::ReadRecordsInto(in, page.data(), core::kPageRecords, read)) ok = false;
    if (read == 0) break;
    for (uint16_t i = 0; i < read; ++i, ++at) {
      core::TPathRecord& r = page[i];
      if (r.kind == 1) lastStart = at;
      if (r.kind == 157) {
        const TToolCode t = DecodeToolCode(r.z);
        inLine = t.probeLine;
        if (t.probeLine) {
          openLine = -1;
          if (int(index.lines.size()) < kMaxProjectionEntries) {
            const auto p = int16_t(index.points.size());
            index.lines.push_back({t.line, p, p});
            openLine = int(index.lines.size()) - 1;
          }
        } else {
          r.z = float(t.tool);
          // A second tool record inside an object belongs to that object.
          if (openObject < 0 && int(index.objects.size()) < kMaxProjectionEntries) {
            index.objects.push_back({t.line, lastStart, -1});
            openObject = int(index.objects.size()) - 1;
          }
        }
      } else if (inLine) {
        if (openLine >= 0 && IsPointKind(r.kind) && int(index.points.size()) < kMaxProbePoints) {
          index.points.push_back(r);
          index.lines[size_t(openLine)].end = int16_t(index.points.size());
        }
        if (r.kind == 9) openLine = -1;
      } else if (r.kind == 9 && openObject >= 0) {
        index.objects[size_t(openObject)].last = at;
        openObject = -1;
      }
    }
    if (!core::WriteRecordsFrom(out, page.data(), read, written) || written != read) {
      ok = false;
      break;
    }
    if (read < core::kPageRecords) break;
  }
  core::CloseChannel(in);
  core::CloseChannel(out);
  // An object the file ends inside runs to its last record.
  for (TEngravingObject& o : index.objects)
    if (o.last < 0) o.last = at - 1;
  return ok;
}

int FindProbeLine(const TProjectionIndex& index, int16_t line) {
  int fallback = -1;
  for (size_t j = 0; j < index.lines.size(); ++j) {
    if (index.lines[j].line == line) return int(j);
    if (index.lines[j].line == kDefaultProbeLine) fallback = int(j);
  }
  return fallback;
}

// ---- Grid projection ----------------------------------------------------------------

core::TBox3D ProjectionObjectBox(const core::TPathRecord* records, size_t count) {
  core::TBox3D box;
  core::InitBoundingBox(box);
  float x0 = box.min.x, y0 = box.min.y, z0 = box.min.z, x1 = box.max.x, y1 = box.max.y, z1 = box.max.z;
  for (size_t i = 0; i < count; ++i) {
    const core::TPathRecord r = records[i];
    if (IsPointKind(r.kind) || r.kind == 17 || r.kind == 18) {
      x0 = std::min(x0, +r.x), x1 = std::max(x1, +r.x);
      y0 = std::min(y0, +r.y), y1 = std::max(y1, +r.y);
    }
    if (r.kind == 12) z0 = std::min(z0, +r.z), z1 = std::max(z1, +r.z);
    if (r.kind == 156) z1 = std::max(z1, +r.y);
  }
  box.min.x = x0, box.min.y = y0, box.min.z = z0, box.max.x = x1, box.max.y = y1, box.max.z = z1;
  return box;
}

bool LayOutSurfaceGrid(const core::TBox3D& box, float step, relief::TReliefGrid& grid) {
  grid = {};
  const float x0 = box.min.x, y0 = box.min.y, x1 = box.max.x, y1 = box.max.y;
  const float z0 = box.min.z, z1 = box.max.z;
  if (!(step > 0.0001f) || !(x0 <= x1) || !(y0 <= y1) || !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0))
    return false;
  const int32_t columns = AxisNodes(x0, x1, step), rows = AxisNodes(y0, y1, step);
  if (columns < 0 || rows < 0 || int64_t(columns) * rows > kMaxGridCells) return false;
  const float range = std::isfinite(z1 - z0) ? std::max(z1 - z0, 100.0f) : 100.0f;
  const float zScale = relief::ReliefZScaleForRange(range);
  const float rawMax = std::min(std::trunc(range / zScale), 32767.0f);
  if (!relief::InitReliefHeader(grid.header, rows, columns, kUnmeasuredNode, int16_t(rawMax), step, step, zScale,
                                x0 - step, y0 - step, 0, "TastRel"))
    return false;
  if (!relief::AllocInt16ReliefGrid(grid)) return false;
  relief::FillInt16ReliefGrid(grid, kUnmeasuredNode);
  return true;
}

void MarkGridPoint(relief::TReliefGrid& grid, float x, float y) {
  const core::TReliefHeader& h = grid.header;
  const float s = h.StepX, ox = h.OriginX, oy = h.OriginY;
  // The first and last of the (up to two) columns and rows around the point.
  auto span = [s](float v, float origin, int32_t nodes, int32_t& lo, int32_t& hi) {
    lo = HeldIndex((v - origin) / s, nodes - 2);
    hi = lo + 1;
    if (std::fabs(v - (origin + float(lo) * s)) <= kOnNode) hi = lo;
    else if (std::fabs(v - (origin + float(hi) * s)) <= kOnNode) lo = hi;
  };
  int32_t c0, c1, r0, r1;
  span(x, ox, grid.Columns(), c0, c1);
  span(y, oy, grid.Rows(), r0, r1);
  for (int32_t r = r0; r <= r1; ++r)
    for (int32_t c = c0; c <= c1; ++c) {
      if (Node(grid, c, r) == 1) continue;
      Node(grid, c, r) = 1;
      ui::DrawWorldSquare(1, ox + float(c) * s, oy + float(r) * s);
    }
}

bool MarkObjectOnGrid(relief::TReliefGrid& grid, const core::TPathRecord* records, size_t count) {
  const float s = grid.header.StepX;
  float px = 0, py = 0;
  bool lifted = true;
  for (size_t i = 0; i < count; ++i) {
    const core::TPathRecord r = records[i];
    if (i % kEscEvery == kEscEvery - 1 && ui::CheckEscCancel()) {
      core::IoErrorCode = 1;
      return false;
    }
    if (r.kind == 11) lifted = true;
    if (IsDrawKind(r.kind)) {
      if (lifted) MarkGridPoint(grid, px, py);
      lifted = false;
      const int32_t n = PartsOf(Distance(px, py, r.x, r.y), s);
      for (int32_t k = 1; k <= n; ++k) {
        const float t = float(k) / float(n);
        MarkGridPoint(grid, px + (r.x - px) * t, py + (r.y - py) * t);
      }
    }
    // The previous point is that of the record before, whatever its kind.
    px = r.x, py = r.y;
  }
  return true;
}

TCollectResult CollectGridPoints(const relief::TReliefGrid& grid, TProbePointList& list) {
  const core::TReliefHeader& h = grid.header;
  const float s = h.StepX;
  list.count = 0;
  std::vector<int32_t> row;
  row.reserve(kMaxRowNodes);
  bool forwards = true;
  int32_t n = 0;
  for (int32_t r = 0; r < grid.Rows(); ++r) {
    row.clear();
    for (int32_t c = 0; c < grid.Columns(); ++c) {
      if (NodeAt(grid, c, r) <= 0) continue;
      if (int(row.size()) == kMaxRowNodes) return TCollectResult::RowTooLong;
      row.push_back(c);
    }
    if (row.empty()) continue;
    if (n + int32_t(row.size()) > kMaxProbePoints) {
      core::IoErrorCode = 1;
      return TCollectResult::TooManyPoints;
    }
    if (!forwards) std::reverse(row.begin(), row.end());
    for (const int32_t c : row) {
      list.x[n] = h.OriginX + float(c) * s;
      list.y[n] = h.OriginY + float(r) * s;
      list.z[n] = 0;
      ++n;
    }
    forwards = !forwards;
  }
  list.count = int16_t(n);
  return TCollectResult::Done;
}

void EnterGridHeights(relief::TReliefGrid& grid, const TProbePointList& list) {
  core::TReliefHeader& h = grid.header;
  const float s = h.StepX, zScale = h.ZScale;
  const int32_t columns = grid.Columns(), rows = grid.Rows();
  int16_t lo = 32767, hi = -32768;
  auto nodeOf = [&](int i, int32_t& c, int32_t& r) {
    c = HeldIndex(std::nearbyint((list.x[i] - h.OriginX) / s), columns - 1);
    r = HeldIndex(std::nearbyint((list.y[i] - h.OriginY) / s), rows - 1);
  };
  // Held above the hole and unmeasured marks, so a deep point stays a height.
  auto valueOf = [&](int i) {
    const float v = std::nearbyint(-list.z[i] / zScale);
    return int16_t(v >= 32767 ? 32767 : v > core::kReliefRawLow ? v : core::kReliefRawLow);
  };
  auto fill = [&](int32_t c, int32_t r, int16_t v) {
    if (c >= 0 && c < columns && r >= 0 && r < rows && Node(grid, c, r) == kUnmeasuredNode) Node(grid, c, r) = v;
  };
  for (int i = 0; i < list.count; ++i) {
    int32_t c, r;
    nodeOf(i, c, r);
    const int16_t v = valueOf(i);
    Node(grid, c, r) = v;
    fill(c - 1, r, v), fill(c + 1, r, v), fill(c, r - 1, v), fill(c, r + 1, v);
    lo = std::min(lo, v), hi = std::max(hi, v);
  }
  for (int i = 0; i < list.count; ++i) {
    int32_t c, r;
    nodeOf(i, c, r);
    const int16_t v = valueOf(i);
    fill(c - 1, r - 1, v), fill(c + 1, r - 1, v), fill(c - 1, r + 1, v), fill(c + 1, r + 1, v);
  }
  for (int16_t& v : grid.raw)
    if (v == kUnmeasuredNode) v = 0;
  h.RawMin = std::min<int16_t>(lo, 0), h.RawMax = std::max<int16_t>(hi, 0);
  h.ZMin = float(h.RawMin) * zScale, h.ZMax = float(h.RawMax) * zScale;
}

float GridDepthAt(const relief::TReliefGrid& grid, float x, float y) {
  const core::TReliefHeader& h = grid.header;
  const float s = h.StepX, u = (x - h.OriginX) / s, w = (y - h.OriginY) / s;
  if (!(u >= 0 && w >= 0 && u < float(grid.Columns() - 1) && w < float(grid.Rows() - 1))) return 0;
  const int32_t c = int32_t(u), r = int32_t(w);
  const float fx = u - float(c), fy = w - float(r);
  const float v00 = NodeAt(grid, c, r), v10 = NodeAt(grid, c + 1, r);
  const float v01 = NodeAt(grid, c, r + 1), v11 = NodeAt(grid, c + 1, r + 1);
  const float h0 = v00 + (v10 - v00) * fx, h1 = v01 + (v11 - v01) * fx;
  return -(h0 + (h1 - h0) * fy) * h.ZScale;
}

// ---- Profile projection ----------------------------------------------------------------

TResampleResult ResampleProbeLine(const core::TPathRecord* points, size_t count, float resolution,
                                  TProbePointList& list, int32_t& parts, float& spacing) {
  list.count = 0;
  parts = 0, spacing = 0;
  if (!(resolution > 0)) return TResampleResult::BadResolution;
  if (count == 0) return TResampleResult::TooShort;
  double length = 0;
  for (size_t i = 1; i < count; ++i) {
    if (IsDrawKind(points[i].kind)) length += Distance(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    // A second contour in a probe line gives no single direction outwards.
    else if (points[i].kind == 11 && length > 0) return TResampleResult::BrokenLine;
  }
  const double n = std::nearbyint(length / resolution);
  if (!(n >= 1)) return TResampleResult::TooShort;
  if (n >= kMaxProbePoints) return TResampleResult::TooManyPoints;
  parts = int32_t(n);
  const float d = float(length / n);
  spacing = d;
  int32_t k = 0;
  auto append = [&](float x, float y) {
    if (k >= kMaxProbePoints) return false;
    list.x[k] = x, list.y[k] = y, list.z[k] = 0;
    ++k;
    return true;
  };
  append(points[0].x, points[0].y);
  float a = 0;
  for (size_t i = 1; i < count; ++i) {
    const core::TPathRecord p = points[i], q = points[i - 1];
    if (!IsDrawKind(p.kind)) continue;
    a += Distance(q.x, q.y, p.x, p.y);
    float sx = q.x, sy = q.y;
    while (a > 0.001f && a > d) {
      const float nx = sx + (p.x - sx) * d / a, ny = sy + (p.y - sy) * d / a;
      if (!append(nx, ny)) return TResampleResult::TooManyPoints;
      sx = nx, sy = ny;
      a -= d;
    }
  }
  if (d / 2 < a && !append(points[count - 1].x, points[count - 1].y)) return TResampleResult::TooManyPoints;
  list.count = int16_t(k);
  return TResampleResult::Done;
}

bool ProbeLineRunsOutwards(const TProbePointList& list, float refX, float refY) {
  float last = -1;
  for (int i = 0; i < list.count; ++i) {
    const float r = Distance(refX, refY, list.x[i], list.y[i]);
    if (r < last - 0.001f) return false;
    last = std::max(last, r);
  }
  return true;
}

std::vector<core::TPathRecord> BuildRadialProfile(const TProbePointList& list, float refX, float refY,
                                                  float& highest) {
  float top = 0;
  for (int i = 0; i < list.count; ++i) top = std::min(top, +list.z[i]);
  highest = top;
  std::vector<core::TPathRecord> points(size_t(std::max(+list.count, 0)));
  for (int i = 0; i < list.count; ++i)
    points[size_t(i)] = {12, Distance(refX, refY, list.x[i], list.y[i]), top - list.z[i], 0};
  const int q = list.count > 0 ? kMaxProbePoints / list.count : 0;
  if (q < 2) return points;
  std::vector<core::TPathRecord> dense;
  drawing::InterpolateAkimaSpline(points.data(), list.count, int16_t(std::min(q, 80)), dense);
  return dense;
}

float ProfileDepthAt(const TProfileSurface& surface, float x, float y) {
  const core::TBox2D& u = surface.usable;
  if (!(x >= u.min.x && x <= u.max.x && y >= u.min.y && y <= u.max.y)) return 0;
  const std::vector<core::TPathRecord>& p = surface.profile;
  if (p.size() < 2) return 0;
  const float r = Distance(surface.refX, surface.refY, x, y);
  if (r > p.back().x) return 0;
  size_t k = 1;
  while (k + 1 < p.size() && p[k].x < r) ++k;
  const core::TPathRecord a = p[k - 1], b = p[k];
  const float t = std::max(r - a.x, 0.0001f), span = std::max(b.x - a.x, t);
  return -(a.y + (b.y - a.y) * t / span);
}

// ---- Projecting an object ---------------------------------------------------------------

void TProjectionWriter::Put(const core::TPathRecord& r) {
  records.push_back(r);
  if (channel != 0 && records.size() >= capacity) Flush();
}

void TProjectionWriter::Flush() {
  if (channel == 0 || records.empty()) return;
  uint16_t written = 0;
  if (!core::WriteRecordsFrom(channel, records.data(), uint16_t(records.size()), written) ||
      written != records.size())
    failed = true;
  records.clear();
}

bool ProjectObjectRecords(const core::TPathRecord* records, size_t count, const TDepthAt& depthAt,
                          const TProjectionMode& mode, TProjectionWriter& out) {
  out.capacity = mode.bufferRecords;
  float px = 0, py = 0, pz = 0;  // the previous point and its own Z
  bool lifted = true, held = false;
  float engraving = 0, lastZ = 0;
  core::TPathRecord heldBack{};
  auto emit = [&](const core::TPathRecord& r) {
    out.Put(r);
    if (r.kind == 12) lastZ = r.z;
  };
  for (size_t i = 0; i < count; ++i) {
    if (i % kEscEvery == kEscEvery - 1 && ui::CheckEscCancel()) return false;
    core::TPathRecord r = records[i];
    if (r.kind == 156) {
      engraving = r.y;
      out.Put(r);
      continue;
    }
    if (r.kind == 155) {
      r.x = mode.toolMark;
      out.Put(r);
      continue;
    }
    if (r.kind == 11) {
      lifted = true;
      px = r.x, py = r.y, pz = r.z;
      continue;
    }
    if (!IsDrawKind(r.kind)) {
      out.Put(r);
      continue;
    }
    const bool flat = r.kind == 10;
    if (flat) r.z = engraving, r.kind = 12;
    const bool onPrevious = r.x == px && r.y == py;
    if (lifted) {
      const float zStart = flat || onPrevious ? r.z : 0.0f;
      emit({11, px, py, 0});
      emit({12, px, py, depthAt(px, py) + zStart});
      pz = zStart;
      lifted = false;
    }
    if (!onPrevious) {
      const float dx = r.x - px, dy = r.y - py;
      const float along = mode.largerAxis ? std::max(std::fabs(dx), std::fabs(dy)) : std::hypot(dx, dy);
      const int32_t n = PartsOf(along, mode.step);
      held = false;
      for (int32_t k = 1; k <= n; ++k) {
        const float t = float(k) / float(n);
        const float x = k == n ? r.x : px + dx * t, y = k == n ? r.y : py + dy * t;
        const core::TPathRecord p{12, x, y, depthAt(x, y) + pz + (r.z - pz) * t};
        if (p.z == lastZ) {
          // A flat stretch needs only its last point: hold it back until
          // the height changes or the segment ends.
          if (k < n) {
            heldBack = p, held = true;
            continue;
          }
        } else if (held) {
          emit(heldBack);
        }
        held = false;
        emit(p);
      }
    } else if (r.z != pz) {
      emit({12, r.x, r.y, depthAt(r.x, r.y) + r.z});
    }
    px = r.x, py = r.y, pz = r.z;
  }
  return true;
}

// ---- The run on the machine --------------------------------------------------------------

namespace {

// The records first..last of a path file; empty after a read error.
std::vector<core::TPathRecord> LoadRecords(const std::string& name, int32_t first, int32_t last) {
  std::vector<core::TPathRecord> records;
  if (first < 0 || last < first) return records;
  int16_t in = 0;
  core::OpenChannel(name, core::kChannelPath, in, core::kAccessRead);
  if (in == 0) return records;
  core::SeekChannel(in, first);
  std::vector<core::TPathRecord> page(core::kPageRecords);
  int64_t left = int64_t(last) - first + 1;
  while (left > 0) {
    uint16_t read = 0;
    const auto want = uint16_t(std::min<int64_t>(left, core::kPageRecords));
    if (!core::ReadRecordsInto(in, page.data(), want, read) || read == 0) break;
    records.insert(records.end(), page.begin(), page.begin() + read);
    left -= read;
  }
  core::CloseChannel(in);
  return records;
}

void Refuse(TProjectionRun& run, int16_t text) {
  core::ShowErrorBox(Text(text));
  run.failure = kErrReadFailed;
}

// The machine's error, or the user's stop, ends the run.
bool Stopped(TProjectionRun& run) {
  if (run.failure == 0 && MachineErrorCode != 0) run.failure = MachineErrorCode;
  return run.failure != 0;
}

// The probed grid in place of the relief work file. The run holds one
// undo point, and "RELAR0.BAK" keeps the relief from before the run when
// several grid objects follow one another.
void SaveGridAsWorkRelief(TProjectionRun& run, const relief::TReliefGrid& grid) {
  const std::string staging = relief::ReliefFilePath(relief::kReliefStagingName);
  core::DeleteFileIfPresent(staging);
  if (relief::SaveInt16ReliefGrid(grid, staging, true) &&
      relief::InstallReliefFile(staging, relief::ReliefWorkFileName(), run.reliefSaved))
    run.reliefSaved = true;
  core::DeleteFileIfPresent(staging);
}

}  // namespace

void ProbePointList(core::TMachineRecord& rec, TProbeSettings& settings, TProbePointList& list) {
  if (list.count <= 0) return;
  ui::PaintIdleInfoArea(0);
  auto rapidAbove = [&rec](float x, float y) {
    float z = 0;
    MapToMachineAxes(rec, x, y, z);
    ProbeRapidTo(rec, x, y, 0);
  };
  rapidAbove(list.x[0], list.y[0]);
  TStartHeight h;
  for (int i = 0; i < list.count && MachineErrorCode == 0; ++i) {
    float x = list.x[i], y = list.y[i], z = h.start;
    MapToMachineAxes(rec, x, y, z);
    const float travel = ProbeAtPoint(rec, x, y, z);
    if (MachineErrorCode != 0) break;
    const float depth = TrackStartHeight(h, travel, settings);
    // Text cell (1, 1): the info area's first line, in the colours of its texts.
    ui::WriteGridText(1, 1,
                      "X=" + ui::FloatText(0, 3, list.x[i]) + " Y=" + ui::FloatText(0, 3, list.y[i]) +
                          " Z=" + ui::FloatText(0, 3, depth),
                      261, 12);
    ui::DrawWorldMarker(1, list.x[i], list.y[i]);
    list.z[i] = depth;
  }
  if (MachineErrorCode == 0) rapidAbove(list.x[list.count - 1], list.y[list.count - 1]);
}

bool ProjectObjectByGrid(TProjectionRun& run, int32_t first, int32_t last) {
  const std::vector<core::TPathRecord> records = LoadRecords(run.source, first, last);
  const TProjectionMode mode{run.settings.resolutionX, true, 33, 5000};
  const core::TBox3D box = ProjectionObjectBox(records.data(), records.size());
  const float x0 = box.min.x, x1 = box.max.x;
  if (!(x0 <= x1)) {
    // Nothing drawn: nothing to probe, the records go through as they are.
    const bool done = ProjectObjectRecords(records.data(), records.size(), [](float, float) { return 0.0f; },
                                           mode, run.out);
    run.out.Flush();
    if (!done) run.failure = kErrUserStop;
    return done;
  }
  relief::TReliefGrid grid;
  if (!LayOutSurfaceGrid(ProjectionObjectBox(records.data(), records.size()), run.settings.resolutionX, grid)) {
    Refuse(run, run.settings.resolutionX > 0 ? kTextGridTooLarge : kTextBadResolution);
    return false;
  }
  if (!MarkObjectOnGrid(grid, records.data(), records.size())) {
    run.failure = kErrUserStop;
    return false;
  }
  auto list = std::make_unique<TProbePointList>();
  switch (CollectGridPoints(grid, *list)) {
    case TCollectResult::Done: break;
    case TCollectResult::RowTooLong: Refuse(run, kTextRowTooLong); return false;
    case TCollectResult::TooManyPoints: Refuse(run, kTextTooManyPoints); core::IoErrorCode = 1; return false;
  }
  if (list->count > 0) {
    if (IsProbeMachine(*run.rec)) ProbePointList(*run.rec, run.settings, *list);
    // A grid probed only in part says nothing true about the surface.
    if (Stopped(run)) return false;
    StoreLastProbeXY(*run.rec, list->x[list->count - 1], list->y[list->count - 1]);
  }
  EnterGridHeights(grid, *list);
  const bool done = ProjectObjectRecords(
      records.data(), records.size(), [&grid](float x, float y) { return GridDepthAt(grid, x, y); }, mode, run.out);
  run.out.Flush();
  if (!done) {
    core::IoErrorCode = 1;
    run.failure = kErrUserStop;
    return false;
  }
  // Without a probe nothing was measured: the user's relief stays.
  if (IsProbeMachine(*run.rec)) SaveGridAsWorkRelief(run, grid);
  return true;
}

bool ProjectObjectByProfile(TProjectionRun& run, const TProjectionIndex& index, int32_t first, int32_t last,
                            int32_t firstPoint, int32_t endPoint) {
  auto list = std::make_unique<TProbePointList>();
  int32_t parts = 0;
  float spacing = 0;
  const int32_t size = int32_t(index.points.size());
  firstPoint = std::clamp(firstPoint, 0, size), endPoint = std::clamp(endPoint, firstPoint, size);
  switch (ResampleProbeLine(index.points.data() + firstPoint, size_t(endPoint - firstPoint),
                            run.settings.resolutionX, *list, parts, spacing)) {
    case TResampleResult::Done: break;
    case TResampleResult::BrokenLine:
      core::ShowErrorBox("Fehler in Polylinie!");
      run.failure = kErrReadFailed;
      return false;
    case TResampleResult::TooShort: Refuse(run, kTextLineTooShort); return false;
    case TResampleResult::TooManyPoints: Refuse(run, kTextLineTooLong); return false;
    case TResampleResult::BadResolution: Refuse(run, kTextBadResolution); return false;
  }
  const float refX = run.settings.projectionOffsetA, refY = run.settings.projectionOffsetB;
  if (!ProbeLineRunsOutwards(*list, refX, refY)) {
    core::ShowErrorBox("Richtungsfehler in Polylinie!");
    run.failure = kErrReadFailed;
    return false;
  }
  if (IsProbeMachine(*run.rec)) ProbePointList(*run.rec, run.settings, *list);
  if (Stopped(run)) return false;
  TProfileSurface surface;
  surface.profile = BuildRadialProfile(*list, refX, refY, run.highest);
  surface.usable = run.usable, surface.refX = refX, surface.refY = refY;
  const std::vector<core::TPathRecord> records = LoadRecords(run.source, first, last);
  const TProjectionMode mode{run.margin, false, 32, 500};
  const bool done = ProjectObjectRecords(
      records.data(), records.size(), [&surface](float x, float y) { return ProfileDepthAt(surface, x, y); }, mode,
      run.out);
  run.out.Flush();
  if (!done) run.failure = kErrUserStop;
  return done;
}

void ProbeAndProjectObjects(TProjectionRun& run, const TProjectionIndex& index) {
  const core::TMachineRecord& rec = *run.rec;
  const bool probing = IsProbeMachine(rec);
  relief::TUndoPointOnChange undo;
  if (probing) {
    MachineErrorCode = 0;
    OpenProbeMachine(rec);
    if (MachineErrorCode == 0) PauseMcgMachine(rec, false);
    if (Stopped(run)) {
      CloseProbeMachine(rec);
      MachineErrorCode = run.failure;
      return;
    }
    core::ShowWarning("Bitte Taster einsetzen\r\n" + Text(kTextInsertProbe));
  }
  for (const TEngravingObject& o : index.objects) {
    const int j = FindProbeLine(index, o.line);
    if (j < 0) {
      ProjectObjectByGrid(run, o.first, o.last);
    } else {
      const TProbeLineEntry& line = index.lines[size_t(j)];
      if (ProjectObjectByProfile(run, index, o.first, o.last, line.first, line.end) && line.end > line.first)
        StoreLastProbeXY(*run.rec, index.points[size_t(line.end - 1)].x, index.points[size_t(line.end - 1)].y);
    }
    if (run.out.failed && run.failure == 0) run.failure = kErrOutputFile;
    // Nothing of a stopped run is engraved, so probing further objects
    // would only move the machine for nothing.
    if (run.failure != 0) break;
  }
  if (probing) CloseProbeMachine(rec);
  MachineErrorCode = run.failure;
}

void ProjectEngravingOntoSurface(std::string& jobFile, core::TMachineRecord& rec, float& highest) {
  highest = 0;
  drawing::RedrawView(jobFile, core::WorkAreaBox, 1);
  TProjectionRun run;
  run.rec = &rec;
  run.source = core::WorkFolder + kProjectionIndexName;
  TProjectionIndex index;
  const bool indexed = IndexProjectionObjects(jobFile, run.source, index);
  if (!indexed || index.objects.empty()) {
    if (indexed) core::ShowErrorBox("Datenfehler!");
    core::IoErrorCode = 1;
    MachineErrorCode = kErrReadFailed;
    jobFile = run.source;
    return;
  }
  const std::string target = core::WorkFolder + kProjectionTarget;
  core::OpenChannel(target, core::kChannelPathNew, run.out.channel, core::kAccessWrite);
  if (run.out.channel == 0) {
    MachineErrorCode = kErrOutputFile;
    jobFile = target;
    return;
  }
  uint8_t block[25] = {};
  core::ReadParamBlock(5, block, int(sizeof block));
  float m0 = 0, m1 = 0;
  std::memcpy(&m0, block + 17, 4), std::memcpy(&m1, block + 21, 4);
  run.margin = (m0 + m1) / 2;
  if (!(run.margin > 0.001f) || !std::isfinite(run.margin)) run.margin = 0.1f;
  run.usable = core::WorkAreaBox;
  run.usable.min.x -= run.margin / 2, run.usable.min.y -= run.margin / 2;
  run.usable.max.x += run.margin / 2, run.usable.max.y += run.margin / 2;
  core::ReadParamBlock(kProbeBlock, &run.settings, int(sizeof run.settings));
  ProbeAndProjectObjects(run, index);
  run.out.Flush();
  core::CloseChannel(run.out.channel);
  if (run.out.failed && MachineErrorCode == 0) MachineErrorCode = kErrOutputFile;
  highest = run.highest;
  jobFile = target;
}

}  // namespace machine
