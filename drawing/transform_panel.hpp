#pragma once
// The transform panel at the right edge of the screen: move, rotate, scale
// in percent, set size or slant the selection about one of nine reference
// points of its box, applied to the selection or to a copy of it. The
// panel's values are kept in TransformSettings for the next time.
#include <cstdint>

#include "core/path_records.hpp"
#include "drawing/selection_frame.hpp"

namespace drawing {

// Runs the panel for the box; true when applied. copy (out): the user chose
// "UmfDupliz". copyAllowed 0 hides that button.
bool RunTransformDialog(const core::TBox2D& box, uint8_t copyAllowed, bool& copy);
// Nothing without a selection; otherwise the panel, then the transform.
void TransformSelection(THandleSet& handles, core::TBox2D& box, uint8_t copyAllowed);

}  // namespace drawing
