#include "nc/nc_point_adjustments.hpp"

#include "nc/nc_numbers.hpp"
#include "nc/nc_program_lines.hpp"

namespace nc {

namespace {

constexpr int32_t kStationToolBase = 1000;
constexpr int kStationBits = 9;
constexpr float kStationOffsetX[kStationBits] = {0, 0, 0, 0, 0, 32, 64, 96, 128};
constexpr float kStationOffsetY[kStationBits] = {0, 32, 64, 96, 128, 128, 128, 128, 128};

}  // namespace

void ApplyDepthOffset(TPostProcessorContext& c, float& depth) {
  depth -= c.DepthOffset;
  if (depth < 0.0f) depth = 0.0f;
}

void MultiCamStationOffset(const TPostProcessorContext& c, float& x, float& y) {
  if (c.ToolNumber <= kStationToolBase) return;
  const uint16_t n = uint16_t(c.ToolNumber - kStationToolBase);
  for (int bit = 0; bit < kStationBits; ++bit) {
    if ((n & (1u << bit)) == 0) continue;
    x += kStationOffsetX[bit];
    y += kStationOffsetY[bit];
    return;
  }
}

void ApplyRotaryYOrigin(const TPostProcessorContext& c, core::TPathRecord& r) {
  if (c.Settings.NcMindFlag == 1) r.y -= c.RotaryYOrigin;
}

void IncludeDinFile(TPostProcessorContext& c, bool start) {
  if (c.Settings.NcMindFlag != 1) return;
  IncludeTextFile(c, start ? "ErgaenzStart.DIN" : "ErgaenzEnde.DIN");
}

bool SameXyPoint(const TPostProcessorContext& c, const core::TPathRecord& r, const core::TPathRecord& reference) {
  const float x = RoundToControllerResolution(c, reference.x);
  const float y = RoundToControllerResolution(c, reference.y);
  return r.x == x && r.y == y;
}

}  // namespace nc
