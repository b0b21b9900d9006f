#include "relief/relief_mirror.hpp"

#include <algorithm>

#include "core/checked_files.hpp"

namespace relief {

namespace {

constexpr int16_t kRefusedMode = 2;
constexpr uint8_t kMirrorHeights = 3;

bool HasData(int16_t v) { return v > core::kReliefHoleRaw; }

}  // namespace

void MirrorReliefGrid(TReliefGrid& grid, uint8_t mode) {
  if (mode != kMirrorHeights || grid.IsFloat()) return;
  int32_t low = 32767, high = -32767;
  for (const int16_t v : grid.raw)
    if (HasData(v)) low = std::min<int32_t>(low, v), high = std::max<int32_t>(high, v);
  if (low > high) return;
  const int32_t sum = high - low >= 32768 ? 0 : high + low;
  for (int16_t& v : grid.raw)
    if (HasData(v)) v = int16_t(std::clamp(sum - v, -32766, 32767));
  grid.header.RawMin = int16_t(std::clamp(sum - high, -32766, 32767));
  grid.header.RawMax = int16_t(std::clamp(sum - low, -32766, 32767));
}

bool MirrorReliefFile(const std::string& source, const std::string& target, uint8_t mode) {
  core::FileErrorState = 0;
  if (mode != kMirrorHeights) {
    core::FileErrorState = kRefusedMode;
    return false;
  }
  TReliefGrid grid;
  if (ReliefFileHasFloatRows(source)) LoadFloatReliefAsInt16Grid(source, grid);
  else LoadInt16ReliefGrid(source, grid);
  if (core::FileErrorState != 0 || grid.raw.empty()) return false;
  MirrorReliefGrid(grid, mode);
  return SaveInt16ReliefRows(grid, target, false);
}

}  // namespace relief
