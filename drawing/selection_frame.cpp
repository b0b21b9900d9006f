/*
 * Draws the selection's grab frame and applies plane transforms to the selection work file. The
 * handle rectangles are computed from the box in world coordinates. The squares and the dotted
 * preview frame are drawn in XOR mode, so drawing the same figure a second time erases it, and
 * every draw is paired with an erase. Entry 9's shown flag marks that handles are on screen; Hide,
 * Erase and Drag all test it first. A drag polls input while the left button is held and moves a
 * dotted preview frame. On release it saves an undo point and passes a TPlaneTransform to
 * TransformSelectionFile, which flattens curves where needed, rewrites the file record by record
 * and redraws the selection.
 */
#include "drawing/selection_frame.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/path_files.hpp"
#include "core/work_backup.hpp"
#include "drawing/aux_lines.hpp"
#include "drawing/curve_files.hpp"
#include "drawing/layers.hpp"
#include "drawing/record_pages.hpp"
#include "drawing/selection.hpp"
#include "drawing/vector_files.hpp"
#include "drawing/work_files.hpp"
#include "drawing/work_view.hpp"
#include "ui/path_drawing.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace drawing {

// Handles of the stored selection; EraseStoredSelectionHandles works on this set, the other
// functions on the set passed to them.
THandleSet SelectionHandles{};
core::TBox2D SelectionBox{};
// Starts at 1; ResetSelectionFrameState sets it back to 1.
uint8_t SelectionHandlesOption = 1;

namespace {

// Also keeps PanelTransform's size operation from dividing by a near-zero width or height.
constexpr float kThinBox = 0.0001f;  // a box thinner than this can only be moved
// Draw mode for every XOR drawing here; each figure drawn with it is drawn again later to restore
// the screen.
constexpr int16_t kXorOp = 7;
// Bit tested in both MouseButtons() and MouseButtonState.
constexpr uint8_t kLeftButton = 2;
constexpr uint16_t kDottedPattern = 0x3333;
// Undo kinds passed to SaveUndoState: 2 before a drag, 3 before a panel command that may also copy
// into the layer.
constexpr uint16_t kUndoSelectionOnly = 2, kUndoLayerAndSelection = 3;

std::string SelectionPath() { return WorkFilePath(kSelectionFileName); }

// Columns and rows of the squares: they lie outside the box so that they
// never cover its outline.
constexpr int16_t kSquareFrom[3] = {-7, -3, 1};

// Inclusive on all four sides of the view window.
bool InView(int16_t sx, int16_t sy) {
  const core::TScreenRect& v = core::ViewWindow;
  return sx >= v.left && sx <= v.right && sy >= v.top && sy <= v.bottom;
}

// Fills the eight outer squares; entry 4 (centre) and entry 9 (frame) are skipped. A second call
// with the same rectangles erases them, so the rectangles must not be recomputed between drawing
// and erasing.
void XorSquares(const THandleSet& handles) {
  core::SetDrawMode(kXorOp, core::XorColorNumber);
  core::SetFillStyle(1, core::XorColorNumber);
  for (int i = 0; i < 9; ++i) {
    if (i == 4) continue;
    const core::TScreenRect& r = handles[size_t(i)];
    core::DrawFilledRect(r.left, r.top, r.right, r.bottom);
  }
  core::SetCopyMode();
}

// Clears the flags without drawing; HitHandle then finds nothing.
void MarkInactive(THandleSet& handles) {
  for (core::TScreenRect& r : handles) r.shown = 0;
}

// The line style goes back to solid and the mode to copy, so drawing that follows is unaffected.
void XorDottedFrame(const core::TBox2D& box) {
  core::SetDrawMode(kXorOp, core::XorColorNumber);
  core::SetLineStyle(4, kDottedPattern, 1);
  ui::DrawWorldRect(box);
  core::SetLineStyle(0, 0, 1);
  core::SetCopyMode();
}

// ---- Records ------------------------------------------------------------------------

bool IsCurveKind(uint8_t kind) { return (kind >= 13 && kind <= 18) || kind == 20 || kind == 21 || kind == 25 || kind == 26; }
// Kinds 20 and 21 also pass IsCurveKind, so a transform that keeps only plain arcs still flattens
// them.
bool IsEllipticKind(uint8_t kind) { return kind == 20 || kind == 21; }

// Whether the selection holds a curve the transform cannot carry exactly.
bool NeedsFlattening(const TPlaneTransform& t) {
  // Both curve families survive, so the file is not read at all.
  if (t.keepsArcs && t.keepsEllipticArcs) return false;
  TChannel in;
  // An unopenable selection reports no flattening; the rewrite that follows fails on the same
  // open.
  if (!in.Open(SelectionPath(), core::kChannelPath)) return false;
  std::vector<core::TPathRecord> page(core::kPageRecords);
  uint16_t n = 0;
  // Pages of kPageRecords; a short page is the last one.
  while (in.Read(page.data(), core::kPageRecords, n) && n > 0) {
    for (uint16_t i = 0; i < n; ++i) {
      const uint8_t k = page[i].kind;
      if (IsEllipticKind(k) && !t.keepsEllipticArcs) return true;
      if (IsCurveKind(k) && !t.keepsArcs) return true;
    }
    if (n < core::kPageRecords) break;
  }
  return false;
}

// Reads the selection through a channel and writes the changed records to a TReplacingFile of the
// same name. A failed Put returns before Commit is called.
bool RewriteSelection(const TPlaneTransform& t) {
  const std::string name = SelectionPath();
  TChannel in;
  if (!in.Open(name, core::kChannelPath)) return false;
  TReplacingFile out(name);
  if (!out.IsOpen()) return false;
  std::vector<core::TPathRecord> page(core::kPageRecords);
  uint16_t n = 0;
  bool ok = true;
  // ok keeps the last Read result, so a failed read ends the loop and makes the result false.
  while ((ok = in.Read(page.data(), core::kPageRecords, n)) && n > 0) {
    for (uint16_t i = 0; i < n; ++i) {
      TransformRecord(page[i], t);
      if (!out.Put(page[i])) return false;
    }
    if (n < core::kPageRecords) break;
  }
  // The reading channel is closed before Commit, which writes under the name it still has open.
  in.Close();
  return ok && out.Commit();
}

// Any linear part may bend curves, so both keep flags start false; rotate and scale set them back
// where the figure stays similar.
TPlaneTransform Linear(double a, double b, double c, double d, float fx, float fy) {
  TPlaneTransform t;
  t.a = a, t.b = b, t.c = c, t.d = d;
  t.fixedX = fx, t.fixedY = fy;
  t.keepsArcs = false;
  t.keepsEllipticArcs = false;
  return t;
}

// ---- Dragging ------------------------------------------------------------------------

bool LeftHeld() { return (core::MouseButtons() & kLeftButton) != 0; }

// Only the scale drag snaps the pointer itself; the move drag snaps the shifted box instead.
core::TPathRecord2D SnappedPointer() {
  core::TPathRecord2D p = ui::MouseWorldPoint;
  SnapToAuxLines(p);
  return p;
}

// Both corners are scaled about the fixed sides and then sorted again, because a negative factor
// mirrors the box. Example: x from 0 to 10, fixed side 0, factor -0.5 gives 0 and -5, so min -5
// and max 0.
core::TBox2D ScaledBox(const core::TBox2D& box, int entry, float sx, float sy) {
  float fx = 0, fy = 0;
  FixedSidesOfHandle(box, entry, fx, fy);
  core::TBox2D r = box;
  const float x1 = fx + (box.min.x - fx) * sx, x2 = fx + (box.max.x - fx) * sx;
  const float y1 = fy + (box.min.y - fy) * sy, y2 = fy + (box.max.y - fy) * sy;
  r.min.x = std::min(x1, x2), r.max.x = std::max(x1, x2);
  r.min.y = std::min(y1, y2), r.max.y = std::max(y1, y2);
  return r;
}

// Erases the squares, then moves the dotted preview until the button is released. The file is
// transformed only when a factor is not 1. The box is then recomputed from the file and the
// handles are drawn for it.
void DragScaleSelection(THandleSet& handles, core::TBox2D& box, int entry) {
  XorSquares(handles);
  float sx = 1, sy = 1;
  core::TBox2D shown = box;
  XorDottedFrame(shown);
  while (LeftHeld()) {
    ui::PollViewInput();
    const core::TPathRecord2D p = SnappedPointer();
    float nx = sx, ny = sy;
    DragScaleFactors(box, entry, p.x, p.y, nx, ny);
    // Unchanged factors skip two XOR redraws; the loop still polls.
    if (nx == sx && ny == sy) continue;
    sx = nx, sy = ny;
    XorDottedFrame(shown);
    shown = ScaledBox(box, entry, sx, sy);
    XorDottedFrame(shown);
  }
  // The undo point is taken before the file changes.
  core::SaveUndoState(kUndoSelectionOnly);
  XorDottedFrame(shown);
  if (sx != 1 || sy != 1) {
    float fx = 0, fy = 0;
    FixedSidesOfHandle(box, entry, fx, fy);
    TransformSelectionFile(ScaleTransform(fx, fy, sx, sy), true);
    VectorFileBox2DBuffered(SelectionPath(), true, box);
  }
  DrawSelectionHandles(box, handles);
}

// Offsets are measured from the pointer's world position at the press. The Ctrl constraint applies
// while CtrlKeyReleased returns false.
void DragMoveSelection(THandleSet& handles, core::TBox2D& box, bool saveUndo) {
  XorSquares(handles);
  const core::TPathRecord2D start = ui::MouseWorldPoint;
  core::TBox2D shown = box;
  XorDottedFrame(shown);
  while (LeftHeld()) {
    ui::PollViewInput();
    float dx = ui::MouseWorldPoint.x - start.x, dy = ui::MouseWorldPoint.y - start.y;
    ConstrainDragOffset(dx, dy, !core::CtrlKeyReleased());
    core::TBox2D moved = box;
    moved.min.x = box.min.x + dx, moved.max.x = box.max.x + dx;
    moved.min.y = box.min.y + dy, moved.max.y = box.max.y + dy;
    SnapBoxToAuxLines(moved);
    // The preview is redrawn only when the snapped box's min corner moved.
    if (moved.min.x == shown.min.x && moved.min.y == shown.min.y) continue;
    XorDottedFrame(shown);
    shown = moved;
    XorDottedFrame(shown);
  }
  if (saveUndo) core::SaveUndoState(kUndoSelectionOnly);
  XorDottedFrame(shown);
  // MoveSelectionRecords takes dy before dx; a zero offset leaves the file and the screen
  // untouched.
  MoveSelectionRecords(true, shown.min.y - box.min.y, shown.min.x - box.min.x);
  box = shown;
  DrawSelectionHandles(box, handles);
}

// Scans entries 0 to 9 and returns the first shown entry under the pointer. Squares therefore win
// over the frame, and the centre entry 4, though never drawn, is hit before frame 9 inside the
// box.
int HitHandle(const THandleSet& handles) {
  for (int i = 0; i < 10; ++i) {
    const core::TScreenRect& r = handles[size_t(i)];
    if (r.shown != 0 && core::MouseX >= r.left && core::MouseX <= r.right && core::MouseY >= r.top &&
        core::MouseY <= r.bottom)
      return i;
  }
  return -1;
}

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

// Operation 1 moves: in mode 2 the values are the target of the reference point, otherwise an
// offset. Operation 2 rotates by v[0] degrees about (v[1], v[2]), which is relative to the
// reference point in mode 1. Operation 3 scales by percent: 50 gives 0.5. Operation 4 sets the
// size: width 20 and v[0] 40 give 2, and a thin side gives 0. Any other operation slants.
TPlaneTransform PanelTransform(const core::TBox2D& box, TTransformSettings& s) {
  const core::TPathRecord2D ref = ReferencePointOfBox(box, s.referencePoint);
  float* v = s.values;
  const float w = box.max.x - box.min.x, h = box.max.y - box.min.y;
  switch (s.operation) {
    case 1:
      if (s.mode == 2) return MoveTransform(v[0] - ref.x, v[1] - ref.y);
      return MoveTransform(v[0], v[1]);
    case 2: {
      const float cx = s.mode == 1 ? ref.x + v[1] : v[1], cy = s.mode == 1 ? ref.y + v[2] : v[2];
      return RotateTransform(cx, cy, Radians(v[0]));
    }
    case 3: return ScaleTransform(ref.x, ref.y, v[0] / 100.0f, v[1] / 100.0f);
    case 4: return ScaleTransform(ref.x, ref.y, w > kThinBox ? v[0] / w : 0.0f, h > kThinBox ? v[1] / h : 0.0f);
    default: return SlantTransform(ref.x, ref.y, Radians(v[0]), Radians(v[1]));
  }
}

}  // namespace

// ---- Handles ------------------------------------------------------------------------

void ComputeSelectionHandles(const core::TBox2D& box, THandleSet& handles) {
  // Row 0 takes max y, so entry 0 is the top-left corner on screen.
  const float xs[3] = {box.min.x, (box.min.x + box.max.x) / 2, box.max.x};
  const float ys[3] = {box.max.y, (box.min.y + box.max.y) / 2, box.min.y};
  for (int i = 0; i < 9; ++i) {
    const int col = i % 3, row = i / 3;
    int16_t sx = 0, sy = 0;
    ui::WorldToScreen(xs[col], ys[row], sx, sy);
    // Both coordinates move to kHandleOutside, even when only one lies outside the view.
    if (!InView(sx, sy)) sx = kHandleOutside, sy = kHandleOutside;
    const int16_t l = int16_t(sx + kSquareFrom[col]), t = int16_t(sy + kSquareFrom[row]);
    // Each square runs from (l, t) to (l+6, t+6), shown 1.
    handles[size_t(i)] = {1, l, t, int16_t(l + 6), int16_t(t + 6)};
  }
  int16_t l = 0, t = 0, r = 0, b = 0;
  ui::WorldToScreen(box.min.x, box.max.y, l, t);
  ui::WorldToScreen(box.max.x, box.min.y, r, b);
  const core::TScreenRect& v = core::ViewWindow;
  // The frame is clamped to one pixel beyond each view edge, so a box larger than the view still
  // gives a rectangle of view size.
  handles[9] = {1, std::max(l, int16_t(v.left - 1)), std::max(t, int16_t(v.top - 1)),
                std::min(r, int16_t(v.right + 1)), std::min(b, int16_t(v.bottom + 1))};
}

// Entries are recomputed even with the option off, so hit tests and the frame flag stay current.
void DrawSelectionHandles(const core::TBox2D& box, THandleSet& handles) {
  ComputeSelectionHandles(box, handles);
  if (SelectionHandlesOption != 0) {
    core::HideCrosshair();
    XorSquares(handles);
  }
}

// With a non-empty selection the box is read from the file first and the pending flag cleared.
// Otherwise the entries are only marked inactive.
void ShowSelectionHandles(THandleSet& handles, core::TBox2D& box) {
  if (HasSelection != 0 && PathFileRecords(SelectionPath()) > 0) {
    VectorFileBox2DBuffered(SelectionPath(), false, box);
    DrawSelectionHandles(box, handles);
    SelectionHandlesPending = 0;
  } else {
    MarkInactive(handles);
  }
}

// Erases the squares drawn by DrawSelectionHandles; nothing happens when entry 9 shows none are on
// screen.
void HideSelectionHandles(THandleSet& handles, core::TBox2D& /*box*/) {
  if (handles[9].shown == 0) return;
  if (SelectionHandlesOption != 0) {
    core::HideCrosshair();
    XorSquares(handles);
  }
  MarkInactive(handles);
}

// Unlike HideSelectionHandles, this leaves the crosshair alone and clears only entry 9's flag.
void EraseStoredSelectionHandles() {
  if (SelectionHandles[9].shown == 0) return;
  if (SelectionHandlesOption != 0) XorSquares(SelectionHandles);
  SelectionHandles[9].shown = 0;
}

// The handles give up the click when ShiftKeyReleased is false, when no frame is shown, or when
// the left button is not set. With the option at 0 a hit is reported as taken but nothing is
// dragged.
bool DragSelectionHandle(THandleSet& handles, core::TBox2D& box, bool saveUndo) {
  if (!core::ShiftKeyReleased() || handles[9].shown == 0 || (core::MouseButtonState & kLeftButton) == 0) return false;
  const int hit = HitHandle(handles);
  if (hit < 0) return false;
  if (SelectionHandlesOption == 0) return true;
  core::HideCrosshair();
  // A thin side would make DragScaleFactors divide by almost nothing.
  const bool thin = box.max.x - box.min.x < kThinBox || box.max.y - box.min.y < kThinBox;
  if (thin || hit == 4 || hit == 9) DragMoveSelection(handles, box, saveUndo);
  else DragScaleSelection(handles, box, hit);
  return true;
}

// Point 3 gives (max.x, max.y), the top right; values outside 1 to 9 are clamped, so 0 acts as 1.
// The record kind is 10.
core::TPathRecord2D ReferencePointOfBox(const core::TBox2D& box, int16_t point) {
  const int i = std::clamp<int>(point, 1, 9) - 1;
  const float xs[3] = {box.min.x, (box.min.x + box.max.x) / 2, box.max.x};
  const float ys[3] = {box.max.y, (box.min.y + box.max.y) / 2, box.min.y};
  return core::TPathRecord2D{10, xs[i % 3], ys[i / 3]};
}

// ---- Transforms ------------------------------------------------------------------------

TPlaneTransform MoveTransform(float dx, float dy) {
  // The matrix stays the identity and both keep flags stay true, so a move never flattens curves.
  TPlaneTransform t;
  t.offsetX = dx, t.offsetY = dy;
  return t;
}

// Matrix [c -s; s c] turns points by the angle; arcs keep their kind with the angle added to their
// start, while kinds 20 and 21 stay flattened.
TPlaneTransform RotateTransform(float cx, float cy, float radians) {
  const double c = std::cos(double(radians)), s = std::sin(double(radians));
  TPlaneTransform t = Linear(c, -s, s, c, cx, cy);
  t.arcTurn = radians;
  t.keepsArcs = true;
  return t;
}

// sx = sy = 2 keeps arcs and doubles their radius; sx = -1 or sx ≠ sy flattens them first.
TPlaneTransform ScaleTransform(float fx, float fy, float sx, float sy) {
  TPlaneTransform t = Linear(sx, 0, 0, sy, fx, fy);
  // A similar figure keeps its arcs; a mirror or a distortion does not.
  if (sx == sy && sx > 0) {
    t.keepsArcs = true;
    t.arcScale = sx;
  }
  return t;
}

// Both keep flags stay false, so every curve is flattened before a slant.
TPlaneTransform SlantTransform(float rx, float ry, float hRadians, float vRadians) {
  const double th = std::tan(double(hRadians)), tv = std::tan(double(vRadians));
  // x' = dx - th dy; y' = dy + tv x'  (about the reference point)
  return Linear(1, -th, tv, 1 - tv * th, rx, ry);
}

// Only these kinds move; other kinds keep x and y, except kind 13, which TransformRecord handles
// apart.
bool IsPointRecord(uint8_t kind) {
  switch (kind) {
    case 1: case 5: case 10: case 11: case 12: case 14: case 15: case 16:
    case 17: case 18: case 19: case 25: case 26: case 27:
      return true;
    default:
      return false;
  }
}

void TransformRecord(core::TPathRecord& r, const TPlaneTransform& t) {
  if (IsPointRecord(r.kind)) {
    // Deltas from the fixed point in double; both new coordinates are computed from these original
    // deltas, so the slant's two-step form lives entirely in c and d.
    const double dx = double(r.x) - t.fixedX, dy = double(r.y) - t.fixedY;
    // Terms of a zero coefficient are left out, so an axis the transform
    // does not touch keeps its bits.
    double x = dx, y = dy;
    if (t.a != 1 || t.b != 0) x = t.a * dx + (t.b != 0 ? t.b * dy : 0.0);
    if (t.c != 0 || t.d != 1) y = (t.c != 0 ? t.c * dx : 0.0) + t.d * dy;
    r.x = float(t.fixedX + x + t.offsetX);
    r.y = float(t.fixedY + y + t.offsetY);
  } else if (r.kind == 13) {
    r.x *= t.arcScale;
    r.y += t.arcTurn;
  }
}

// The order is: flatten in place, paint the old figure in the work-area colour, rewrite, draw
// again in the selection colour. The redraw happens even when the rewrite failed.
bool TransformSelectionFile(const TPlaneTransform& t, bool eraseFirst) {
  const std::string name = SelectionPath();
  core::HideCrosshair();
  if (NeedsFlattening(t)) FlattenVectorFileCurves(name, name, kSelectionColor, 0);
  if (eraseFirst) ui::DrawVectorFile(name, 13, ui::WorkAreaColor, 0);
  const bool ok = RewriteSelection(t);
  ui::DrawVectorFile(name, 13, kSelectionColor, 0);
  return ok;
}

// A zero move returns before any drawing.
void MoveSelectionRecords(bool eraseFirst, float dy, float dx) {
  if (dx == 0 && dy == 0) return;
  TransformSelectionFile(MoveTransform(dx, dy), eraseFirst);
}

// Entry 5 on x from 0 to 10 with the pointer at 15 gives sx = 1.5, and sy is left as passed in. At
// a corner both factors take the value of smaller magnitude: 2 and -0.5 both become -0.5. Width or
// height must not be 0.
void DragScaleFactors(const core::TBox2D& box, int entry, float px, float py, float& sx, float& sy) {
  const float w = box.max.x - box.min.x, h = box.max.y - box.min.y;
  const int col = entry % 3, row = entry / 3;
  const bool xActive = col != 1, yActive = row != 1;
  if (xActive) sx = col == 2 ? (px - box.min.x) / w : (box.max.x - px) / w;
  if (yActive) sy = row == 0 ? (py - box.min.y) / h : (box.max.y - py) / h;
  if (xActive && yActive) {
    const float f = std::fabs(sx) < std::fabs(sy) ? sx : sy;
    sx = sy = f;
  }
}

// With equal magnitudes dy becomes 0.
void ConstrainDragOffset(float& dx, float& dy, bool ctrl) {
  if (!ctrl) return;
  if (std::fabs(dx) < std::fabs(dy)) dx = 0;
  else dy = 0;
}

// A column 2 handle moves the max side and keeps min.x; columns 0 and 1 keep max.x, which does not
// matter for column 1, whose factor stays 1. Rows work the same way with row 0 keeping min.y.
void FixedSidesOfHandle(const core::TBox2D& box, int entry, float& fx, float& fy) {
  const int col = entry % 3, row = entry / 3;
  fx = col == 2 ? box.min.x : box.max.x;
  fy = row == 0 ? box.min.y : box.max.y;
}

// Without a selection nothing happens, not even the undo point. With copy, the originals go into
// the active layer in the layer's colour before the transform. The screen is erased only without
// copy, so the copied originals stay visible.
void ApplySelectionTransform(core::TBox2D& box, bool copy) {
  if (HasSelection == 0 || PathFileRecords(SelectionPath()) == 0) return;
  // One undo point for the whole command: the copy into the layer included.
  core::SaveUndoState(kUndoLayerAndSelection);
  if (copy) {
    core::CopyVectorFile(SelectionPath(), CurrentLayerFileName(), core::kCopyDraw, CurrentLayerColor());
    UpdateCurrentLayerCount();
  }
  const TPlaneTransform t = PanelTransform(box, TransformSettings);
  // A rotation by 0 also counts as the identity: its b is -0.0, which compares equal to 0.
  const bool identity = t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.offsetX == 0 && t.offsetY == 0;
  if (!identity) TransformSelectionFile(t, !copy);
  VectorFileBox2DBuffered(SelectionPath(), true, box);
}

// Back to the values the definitions give at start-up.
void ResetSelectionFrameState() {
  SelectionHandles = THandleSet{};
  SelectionBox = core::TBox2D{};
  SelectionHandlesOption = 1;
}

}  // namespace drawing
