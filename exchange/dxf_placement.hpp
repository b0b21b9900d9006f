#pragma once
// Where a DXF entity lands: the affine map of an INSERT (its block's base
// point, scales, turn and normal) and the entity taken through it. Inserts
// in block definitions are placed as they are read, so a nested insert's
// entities go through each level's map in turn: curves are kept as a centre
// and two conjugate half axes, which any affine map (shear included) takes
// exactly, and become the principal axes of their ellipse only when written.
#include "exchange/dxf_entities.hpp"

namespace exchange {

// x' = xx x + xy y + tx, y' = yx x + yy y + ty, z' = zz z + tz.
struct TDxfMatrix {
  double xx = 1, xy = 0, yx = 0, yy = 1, tx = 0, ty = 0, zz = 1, tz = 0;
  double turn = 0;  // the insert's turn (radians): texts turn by it
};

struct TDxfInsertPlacement {
  double baseX = 0, baseY = 0, baseZ = 0;  // the block's base point
  double x = 0, y = 0, z = 0;              // the insertion point
  double scaleX = 1, scaleY = 1, scaleZ = 1, turn = 0;
  double normalZ = 1;  // negative: seen from below, x and z run along -X and -Z
};
TDxfMatrix DxfInsertMatrix(const TDxfInsertPlacement& p);
// The map of an entity drawn seen from below (its x axis along -X).
TDxfMatrix DxfMirrorX();

// The entity through the map: a polyline segment becomes a LINE or (bulged)
// an ARC first, a CIRCLE or ARC becomes conic.
void TransformDxfEntity(TDxfEntity& e, const TDxfMatrix& m);

// A conic curve by the principal axes of its ellipse: centre, radii, the
// turn of the first axis, the parameter from start to end counter-clockwise
// (both in 0..2 pi). A curve whose map mirrored it runs the other way along
// the principal form (flipped). A circle (equal radii within round-off) has
// axis 0 and its angles are angles about the centre.
struct TDxfEllipseForm {
  double cx, cy, rx, ry, axis, start, end;
  bool flipped;
};
TDxfEllipseForm DxfEllipseFormOf(const TDxfEntity& e);

}  // namespace exchange
