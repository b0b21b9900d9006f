/*
 * Reads the auxiliary lines from settings block 1 on every call: 55 x positions, 55 y positions,
 * then a show flag and a snap flag. It snaps single points and whole boxes to those lines, tells
 * whether the pointer is near one, and draws them dotted over the view. The snap limit is a fixed
 * number of pixels converted to world units. SnapToAuxLines is gated only by core::AuxLineSnapOn.
 * The box snap and the cursor test require both flags of the block.
 */
#include "drawing/aux_lines.hpp"

#include <cmath>
#include <cstring>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/param_store.hpp"
#include "core/work_area.hpp"
#include "ui/line_edit.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace drawing {
namespace {

constexpr int16_t kAuxLineColor = 1;

// Both axes use the horizontal scale: at 2 pixels per unit the 10-pixel limit becomes 5 units.
float SnapLimit() { return float(kAuxSnapPixels) / ui::ViewScaleX; }

// The line of the list nearest to v, strictly closer than limit; the first
// one on equal distances. distance: its distance, or limit.
bool NearestLine(const std::array<float, kAuxLinesPerAxis>& list, float v, float limit, float& position, float& distance) {
  distance = limit;
  bool found = false;
  // The list ends at its first entry at or below kAuxLineUnused, so entries after such a gap are
  // never tried.
  for (int i = 0; i < kAuxLinesPerAxis && list[size_t(i)] > kAuxLineUnused; ++i) {
    const float d = std::fabs(list[size_t(i)] - v);
    // The test is strict and distance starts at limit, so a line exactly at the limit is not
    // caught, and on a tie the earlier line keeps its place.
    if (d < distance) {
      distance = d;
      position = list[size_t(i)];
      found = true;
    }
  }
  return found;
}

struct TProbe {
  float from, to, distance;  // unsnapped and snapped position, distance of the line
};

TProbe Probe(const std::array<float, kAuxLinesPerAxis>& list, float v, float limit) {
  // With no line in reach, from equals to and distance stays limit, so this probe can only be
  // chosen with a shift of zero.
  TProbe p{v, v, limit};
  NearestLine(list, v, limit, p.to, p.distance);
  return p;
}

// One axis of the box snap: the minimum edge a, the maximum edge b or the
// centre line; returns the shift to apply.
float BoxShift(const std::array<float, kAuxLinesPerAxis>& list, float lo, float hi, float limit) {
  const TProbe a = Probe(list, lo, limit), b = Probe(list, hi, limit);
  // The centre is taken between the edges as they would snap. With lo 0, hi 10, limit 2 and one
  // line at 11: a finds nothing, b snaps to 11 at distance 1, the centre 5.5 finds nothing, so b
  // is chosen and the shift is +1.
  const TProbe c = Probe(list, (a.to + b.to) / 2.0f, limit);
  // On equal distances the maximum edge wins over the centre, both over the minimum edge.
  const TProbe& chosen = a.distance >= c.distance ? (c.distance >= b.distance ? b : c)
                                                  : (a.distance >= b.distance ? b : a);
  return chosen.distance < limit ? chosen.to - chosen.from : 0.0f;
}

}  // namespace

TAuxLines ReadAuxLines() {
  // Layout: x floats in bytes 0 to 219, y floats in bytes 220 to 439, the show flag at 440 and the
  // snap flag at 441.
  uint8_t raw[kAuxLinesBlockSize] = {};
  core::ReadParamBlock(kAuxLinesBlock, raw, kAuxLinesBlockSize);
  TAuxLines lines;
  std::memcpy(lines.x.data(), raw, sizeof(float) * kAuxLinesPerAxis);
  std::memcpy(lines.y.data(), raw + sizeof(float) * kAuxLinesPerAxis, sizeof(float) * kAuxLinesPerAxis);
  lines.shown = raw[440];
  lines.snap = raw[441];
  return lines;
}

void SnapPointToAuxLines(const TAuxLines& lines, core::TPathRecord2D& point, float& dx, float& dy, float limit) {
  float at = 0.0f;
  // Each axis snaps on its own, so a point can move in x only, in y only, or in both; any snap
  // marks it kind 10.
  if (NearestLine(lines.x, point.x, limit, at, dx)) point.x = at, point.kind = 10;
  if (NearestLine(lines.y, point.y, limit, at, dy)) point.y = at, point.kind = 10;
}

void SnapToAuxLines(core::TPathRecord2D& point) {
  if (core::AuxLineSnapOn == 0) return;
  float dx = 0.0f, dy = 0.0f;
  SnapPointToAuxLines(ReadAuxLines(), point, dx, dy, SnapLimit());
}

bool CursorNearAuxLine() {
  const TAuxLines lines = ReadAuxLines();
  if (lines.shown == 0 || lines.snap == 0) return false;
  core::TPathRecord2D p = ui::MouseWorldPoint;
  float dx = 0.0f, dy = 0.0f;
  const float limit = SnapLimit();
  SnapPointToAuxLines(lines, p, dx, dy, limit);
  // An axis with no line leaves its distance at limit, so either axis catching a line makes this
  // true.
  return dx < limit || dy < limit;
}

void SnapBoxToAuxLines(core::TBox2D& box) {
  const TAuxLines lines = ReadAuxLines();
  if (lines.shown == 0 || lines.snap == 0) return;
  const float limit = SnapLimit();
  const float sx = BoxShift(lines.x, box.min.x, box.max.x, limit);
  const float sy = BoxShift(lines.y, box.min.y, box.max.y, limit);
  // The same shift goes to both edges, so the box keeps its size.
  box.min.x = box.min.x + sx, box.max.x = box.max.x + sx;
  box.min.y = box.min.y + sy, box.max.y = box.max.y + sy;
}

// SnapToAuxLines is handed over as the callback that snaps each corner of the band.
void PickRectangleWithSnap(core::TBox2D& rect, bool& ok) { ui::PickRectangle(rect, ok, SnapToAuxLines); }

void DrawAuxLines() {
  const TAuxLines lines = ReadAuxLines();
  if (lines.shown == 0) return;
  const core::TScreenRect& v = core::ViewWindow;
  core::SetDrawColor(kAuxLineColor);
  core::SetLineStyle(4, 0x3333, 1);
  for (int i = 0; i < kAuxLinesPerAxis && lines.x[size_t(i)] > kAuxLineUnused; ++i) {
    const float x = lines.x[size_t(i)];
    // Lines outside the visible world range are skipped rather than clipped.
    if (x < ui::ViewOriginX || x > ui::ViewEndX) continue;
    const int32_t sx = v.left + ui::RoundPixel((x - ui::ViewOriginX) * ui::ViewScaleX);
    core::DrawLine(int16_t(sx), v.top, int16_t(sx), v.bottom);
  }
  for (int i = 0; i < kAuxLinesPerAxis && lines.y[size_t(i)] > kAuxLineUnused; ++i) {
    const float y = lines.y[size_t(i)];
    if (y < ui::ViewOriginY || y > ui::ViewEndY) continue;
    // Screen y is measured up from the bottom edge, because world y grows upward while screen rows
    // grow downward.
    const int32_t sy = v.bottom - ui::RoundPixel((y - ui::ViewOriginY) * ui::ViewScaleY);
    core::DrawLine(v.left, int16_t(sy), v.right, int16_t(sy));
  }
  core::SetLineStyle(0, 0, 1);
}

}  // namespace drawing
