/*
 * Raises the number of drawing layers: the count is capped at one above the highest layer number,
 * each new layer without a file gets an empty one, and the new count goes into the work-area
 * parameter block.
 */
#include "drawing/layer_count.hpp"

#include <algorithm>

#include "core/checked_files.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/path_files.hpp"
#include "core/work_area.hpp"
#include "drawing/layers.hpp"

namespace drawing {

void RaiseLayerCount(int16_t n) {
  // The per-layer tables end at layer 50; a larger number is never valid.
  n = std::min<int16_t>(n, core::kMaxLayerNumber + 1);
  // n counts layers while LayerCount is the highest layer number, so n = 12 makes LayerCount 11;
  // an n not above LayerCount + 1 changes nothing.
  if (n - 1 <= LayerCount) return;
  const int16_t first = int16_t(LayerCount + 1);
  LayerCount = uint8_t(n - 1);
  for (int16_t k = first; k <= LayerCount; ++k) {
    const std::string name = LayerFileName(k);
    if (!core::FileExists(name)) core::CreateEmptyFile(name);
  }
  core::TWorkAreaParams w{};
  core::ReadParamBlock(core::kWorkAreaBlock, &w, int(sizeof w));
  w.LayerCount = n;
  core::WriteParamBlock(core::kWorkAreaBlock, &w, int(sizeof w));
}

}  // namespace drawing
