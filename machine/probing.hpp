#pragma once
// Touching the workpiece with a switching probe in the spindle of a LANG
// MCG machine: the small set of operations the probing functions (relief
// scanning, surface probing, edge cycles, probe-then-engrave) share. They
// talk to the machine only through the driver operations and the jog panel.
//
// Coordinates are mm; machine Z counts downwards from 0 at the top of the
// travel, so a probe travel and a depth are positive downwards.
#include <cstdint>

#include "core/machine_record.hpp"

namespace machine {

inline constexpr int kProbeBlock = 16;

#pragma pack(push, 1)
// Settings block 16: what the probing forms share.
struct TProbeSettings {
  float x0, y0, z0;          // lower-left corner of the scan rectangle; z0: smallest depth after a scan
  float x1, y1, z1;          // upper-right corner; z1: largest depth after a scan
  float resolutionX, resolutionY;
  float minTravel, maxTravel;  // the wanted window of the probe travel
  float columns, rows;         // of the last scan (whole numbers)
  float projectionOffsetA, projectionOffsetB;
  float probeLength;           // 0: not entered yet
};
#pragma pack(pop)
static_assert(sizeof(TProbeSettings) == 60);

bool IsProbeMachine(const core::TMachineRecord& rec);
// OpenMachine for a LANG MCG machine (no tool record); nothing otherwise.
// The caller clears MachineErrorCode before and tests it after.
void OpenProbeMachine(const core::TMachineRecord& rec);
// A workpiece point into machine axes, in place: the axis letters, the
// current fixture's offsets and the length of the tool in the spindle.
void MapToMachineAxes(const core::TMachineRecord& rec, float& x, float& y, float& z);
// The mapped x and y of (x, y, 0) become the record's last known position.
void StoreLastProbeXY(core::TMachineRecord& rec, float x, float y);
void ProbeRapidTo(const core::TMachineRecord& rec, float x, float y, float z);
// Clears a pending error first, so the retract is tried even after a
// failed or cancelled series.
void ProbeRetractToPark(const core::TMachineRecord& rec, float x, float y);
// The travel down to contact from (x, y, z); -1 after a serial error.
float ProbeAtPoint(const core::TMachineRecord& rec, float x, float y, float z);
// Closes and reports (and clears) a pending machine error.
void CloseProbeMachine(const core::TMachineRecord& rec);
// The jog panel with "Position eingeben": on OK x, y, z hold the taught
// machine position, on cancel they are unchanged.
void TeachProbePosition(core::TMachineRecord& rec, float& x, float& y, float& z);

// Start-height tracking of a series of probe readings: each measuring run
// starts at `start`; a travel short of the window raises the next start by
// the shortfall, a longer one lowers it by the excess. The depth of a
// reading is measured below the first start height.
struct TStartHeight {
  float start = 0;
  float first = 0;
};
// The depth of a reading of `travel` from the current start; moves the
// start for the next reading and widens z0/z1 of `settings` by the depth.
float TrackStartHeight(TStartHeight& h, float travel, TProbeSettings& settings);

}  // namespace machine
