#include "nc/nc_body_branches.hpp"

#include "nc/nc_dialects.hpp"
#include "nc/nc_feed_moves.hpp"
#include "nc/nc_numbers.hpp"
#include "nc/nc_program_lines.hpp"

namespace nc {

namespace {

constexpr int32_t kStationToolBase = 1000;
constexpr int kStationBits = 9;
constexpr float kStationOffsetX[kStationBits] = {0, 0, 0, 0, 0, 32, 64, 96, 128};
constexpr float kStationOffsetY[kStationBits] = {0, 32, 64, 96, 128, 128, 128, 128, 128};

}  // namespace

void FillBodyProfiles(TNcDialect* profiles, int count) {
  for (int n = 0; n < count; ++n) {
    TNcDialect& d = profiles[n];
    d.depthOffset = n == 5;
    d.stationOffsets = n == 25;
    d.rotaryContours = n == 55;
    d.drillCycleInclude = n == 78;
    d.skipRepeatedPoint = n == 12;
    d.warnsOnAxisC = n == 108;
    d.toolListUpperCase = n == 102 || n == 103;
    d.toolListFeedVariables = n == 37;
    if (n == 46) d.pathTransform = TPathTransform::QuarterTurn;
    if (n == 55) d.pathTransform = TPathTransform::ContourMarkers;
  }
}

void ApplyDepthOffset(const TPostProcessorContext& c, float& depth) {
  if (!c.Dialect->depthOffset) return;
  depth -= c.DepthOffset;
  if (depth < 0.0f) depth = 0.0f;
}

void MultiCamStationOffset(const TPostProcessorContext& c, core::TPathRecord& r) {
  if (!c.Dialect->stationOffsets || c.ToolNumber <= kStationToolBase) return;
  const uint16_t n = uint16_t(c.ToolNumber - kStationToolBase);
  for (int bit = 0; bit < kStationBits; ++bit) {
    if ((n & (1u << bit)) == 0) continue;
    r.x += kStationOffsetX[bit];
    r.y += kStationOffsetY[bit];
    return;
  }
}

bool RotaryContoursOn(const TPostProcessorContext& c) {
  return c.Dialect->rotaryContours && c.Settings.NcMindFlag == 1;
}

void ApplyRotaryYOrigin(const TPostProcessorContext& c, core::TPathRecord& r) {
  if (RotaryContoursOn(c)) r.y -= c.RotaryYOrigin;
}

void IncludeDinFile(TPostProcessorContext& c, bool start) {
  if (RotaryContoursOn(c)) IncludeTextFile(c, start ? "ErgaenzStart.DIN" : "ErgaenzEnde.DIN");
}

bool SameXyPoint(const TPostProcessorContext& c, const core::TPathRecord& r, const core::TPathRecord& reference) {
  return r.x == RoundToControllerResolution(c, reference.x) && r.y == RoundToControllerResolution(c, reference.y);
}

}  // namespace nc
