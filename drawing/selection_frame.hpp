#pragma once
// The frame of the selection ("VekAR1.TMP") on the screen: grab handles on
// the 3 x 3 grid of its box, dragging them to scale or move the selection,
// and the transforms of the transform panel (move, rotate, scale, size,
// slant about a reference point of the box).
//
// A transform changes point coordinates only: tool, pen, colour and object
// records keep their values, and an arc (kind 13: radius, start angle,
// sweep) is turned with a rotation and scaled with an equal positive scale.
// Curves that a transform cannot carry exactly are flattened first.
#include <array>
#include <cstdint>

#include "core/app_shell.hpp"
#include "core/path_records.hpp"

namespace drawing {

// Entries 0-8: the grab handles of the grid in reading order (0 top-left,
// 4 centre, 8 bottom-right; top is the box's maximum y). Entry 9: the frame.
using THandleSet = std::array<core::TScreenRect, 10>;
inline constexpr int16_t kHandleOutside = -10;  // where a grid point outside the view goes

extern THandleSet SelectionHandles;
extern core::TBox2D SelectionBox;       // the box the handles were drawn for
extern uint8_t SelectionHandlesOption;  // 0: handles are neither drawn nor usable

// The ten entries for a box in the current view, all active.
void ComputeSelectionHandles(const core::TBox2D& box, THandleSet& handles);
// Computes the entries and XOR-fills the eight outer squares (option on).
void DrawSelectionHandles(const core::TBox2D& box, THandleSet& handles);
void ShowSelectionHandles(THandleSet& handles, core::TBox2D& box);
void HideSelectionHandles(THandleSet& handles, core::TBox2D& box);
void EraseStoredSelectionHandles();
// True when a handle took the left button (Shift not held, handles shown).
bool DragSelectionHandle(THandleSet& handles, core::TBox2D& box, bool saveUndo);

// Reference points 1-9 of the box, in reading order like the handles.
core::TPathRecord2D ReferencePointOfBox(const core::TBox2D& box, int16_t point);

// An affine map about a fixed point: p' = fixed + M (p - fixed) + offset.
struct TPlaneTransform {
  double a = 1, b = 0, c = 0, d = 1;  // x' = a dx + b dy, y' = c dx + d dy
  double fixedX = 0, fixedY = 0;
  double offsetX = 0, offsetY = 0;
  float arcTurn = 0;   // radians added to an arc's start angle
  float arcScale = 1;  // factor of an arc's radius
  bool keepsArcs = true;           // arcs and other curves stay curves
  bool keepsEllipticArcs = true;   // only a move keeps kinds 20 and 21
};

TPlaneTransform MoveTransform(float dx, float dy);
TPlaneTransform RotateTransform(float cx, float cy, float radians);
TPlaneTransform ScaleTransform(float fx, float fy, float sx, float sy);
// x := x - (y - ry) tan h, then y := y + (x - rx) tan v with the new x.
TPlaneTransform SlantTransform(float rx, float ry, float hRadians, float vRadians);

// True for records whose x and y are a point.
bool IsPointRecord(uint8_t kind);
void TransformRecord(core::TPathRecord& r, const TPlaneTransform& t);
// Rewrites the selection file: curves flattened first where the transform
// needs it, the old drawing painted out when eraseFirst, the result drawn in
// the selection colour. False (file unchanged) when a write failed.
bool TransformSelectionFile(const TPlaneTransform& t, bool eraseFirst);
// Moves every point of the selection; nothing for (0, 0).
void MoveSelectionRecords(bool eraseFirst, float dy, float dx);

// The drag's factors: the pointer's position along the moving side over the
// box's extent; both become the one of smaller magnitude at a corner.
void DragScaleFactors(const core::TBox2D& box, int entry, float px, float py, float& sx, float& sy);
// With Ctrl the smaller of the two offsets becomes 0.
void ConstrainDragOffset(float& dx, float& dy, bool ctrl);
// The sides a scaling handle keeps fixed.
void FixedSidesOfHandle(const core::TBox2D& box, int entry, float& fx, float& fy);

// The transform panel's operation applied to the selection; settings in
// TransformSettings (drawing/work_files.hpp). copy: the untransformed
// records stay in the active layer. Takes undo state 3 first.
void ApplySelectionTransform(core::TBox2D& box, bool copy);

void ResetSelectionFrameState();

}  // namespace drawing
