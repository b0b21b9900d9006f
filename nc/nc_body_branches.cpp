#include "nc/nc_body_branches.hpp"

#include "nc/nc_dialects.hpp"
#include "nc/nc_infeed.hpp"

namespace nc {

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
    d.asksCompensation = n == 12;
    d.asksCobalmOption = n == 31;
    d.refusesToolChanges = n == 31 || n == 44;
    d.needsRotaryDiameter = n == 74 || n == 102;
    if (n == 9 || n == 106) d.rotaryStep = TRotaryStep::IselScaled;
    if (n == 74) d.rotaryStep = TRotaryStep::ControlTurns;
    if (n == 102) d.rotaryStep = TRotaryStep::CylinderC;
    if (n == 103) d.rotaryStep = TRotaryStep::FaceC;
    if (n == 46) d.pathTransform = TPathTransform::QuarterTurn;
    if (n == 55) d.pathTransform = TPathTransform::ContourMarkers;
  }
}

bool RotaryContoursOn(const TPostProcessorContext& c) {
  return c.Dialect->rotaryContours && c.Settings.NcMindFlag == 1;
}

void DepthOffsetStep(TPostProcessorContext& c, float& depth) {
  if (c.Dialect->depthOffset) ApplyDepthOffset(c, depth);
}

void DepthOffsetStep(TPostProcessorContext& c, core::TPathRecord& r) {
  float z = r.z;  // the record is packed: its field is no float&
  DepthOffsetStep(c, z);
  r.z = z;
}

void StationOffsetStep(const TPostProcessorContext& c, core::TPathRecord& r) {
  if (!c.Dialect->stationOffsets) return;
  float x = r.x, y = r.y;
  MultiCamStationOffset(c, x, y);
  r.x = x, r.y = y;
}

void RotaryYOriginStep(const TPostProcessorContext& c, core::TPathRecord& r) {
  if (RotaryContoursOn(c)) ApplyRotaryYOrigin(c, r);
}

void DinFileStep(TPostProcessorContext& c, bool start) {
  if (RotaryContoursOn(c)) IncludeDinFile(c, start);
}

}  // namespace nc
