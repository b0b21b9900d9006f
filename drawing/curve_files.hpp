#pragma once
// A path file with its curves turned into straight records: arcs (13),
// elliptic arcs (20, 21), cubic Bezier pieces (14-16), Akima splines
// through points (17, 18) and B-spline segments (25, 26).
#include <cstdint>
#include <string>

namespace drawing {

// flags bit 0: the points made from curves become 3D points (kind 12) at
// the z of the point the curve starts from.
inline constexpr uint8_t kFlattenAs3D = 1;

// Copies source into target with every curve flattened, repeated points
// (closer than 0.001 mm at the same z) merged, moves that lead nowhere
// dropped, pens mapped onto the layers (PenLayer) and unknown kinds left
// out; draws what it writes in colour. Esc ends the copy after the block at
// hand, keeping what was written. The target is replaced only by a complete
// (or cancelled) copy; a failure keeps the old target.
void FlattenVectorFileCurves(const std::string& source, const std::string& target, int16_t colour, uint8_t flags);

}  // namespace drawing
