/*
 * Carries out the shared probing operations by passing each one to the machine driver or the jog
 * panel. The only arithmetic here is mapping a workpiece point into machine axes and tracking the
 * start height over a series of probes. Callers clear MachineErrorCode, open the machine, then
 * move and probe, and close it at the end, which reports any pending error.
 */
#include "machine/probing.hpp"

#include <algorithm>
#include <cstddef>

#include "core/checked_files.hpp"
#include "machine/fixture_table.hpp"
#include "machine/job_run.hpp"
#include "machine/jog_dialog.hpp"
#include "machine/machine_driver.hpp"

namespace machine {

// These pin the machine record's layout to fixed byte offsets, so a change to core::TMachineRecord
// that moves these fields fails to compile.
static_assert(offsetof(core::TMachineRecord, LastX) == 336 && offsetof(core::TMachineRecord, ParkX) == 345);
static_assert(offsetof(core::TMachineRecord, AxisLetters) == 365 && offsetof(core::TMachineRecord, SpindleTool) == 433);
static_assert(offsetof(core::TMachineRecord, Joystick) == 292);

bool IsProbeMachine(const core::TMachineRecord& rec) { return rec.MachineType == kLangMcg; }

void OpenProbeMachine(const core::TMachineRecord& rec) {
  if (IsProbeMachine(rec)) OpenMachine(rec, core::TToolRecord{});
}

void MapToMachineAxes(const core::TMachineRecord& rec, float& x, float& y, float& z) {
  // The copies are needed because x is overwritten before y and z are chosen; each axis has to be
  // picked from the unmapped values.
  const float ix = x, iy = y, iz = z;
  x = AxisByLetter(ix, iy, iz, rec.AxisLetters[0], ix);
  y = AxisByLetter(ix, iy, iz, rec.AxisLetters[1], iy);
  z = AxisByLetter(ix, iy, iz, rec.AxisLetters[2], iz);
  // A damaged fixture number is brought into the table; a tool number out
  // of range adds nothing.
  const core::TFixture& fixture = rec.Fixtures[FixtureInUse(rec) - 1];
  x += fixture.X, y += fixture.Y, z += fixture.Z;
  const int16_t tool = rec.SpindleTool;
  // Only a spindle tool numbered 1..kToolPlaceCount indexes the tool table, and its length offset
  // is subtracted from Z.
  if (tool >= 1 && tool <= core::kToolPlaceCount) z -= rec.ToolPlaces[tool - 1].ToolLengthOffset;
}

void StoreLastProbeXY(core::TMachineRecord& rec, float x, float y) {
  // z is only a placeholder; just the mapped x and y are kept.
  float z = 0;
  MapToMachineAxes(rec, x, y, z);
  rec.LastX = x, rec.LastY = y;
}

void ProbeRapidTo(const core::TMachineRecord& rec, float x, float y, float z) { MachineMoveTo(rec, true, x, y, z); }

void ProbeRetractToPark(const core::TMachineRecord& rec, float x, float y) {
  MachineErrorCode = 0;
  // Lifts to Z 0, the top of the travel, at the current XY before crossing to the park position,
  // so the probe never moves sideways at probing depth.
  MachineMoveTo(rec, true, x, y, 0);
  MachineMoveTo(rec, true, rec.ParkX, rec.ParkY, 0);
}

float ProbeAtPoint(const core::TMachineRecord& rec, float x, float y, float z) {
  return MachineProbeAt(rec, x, y, z);
}

void CloseProbeMachine(const core::TMachineRecord& rec) {
  CloseMachineNormal(rec);
  ReportMachineError();
}

void TeachProbePosition(core::TMachineRecord& rec, float& x, float& y, float& z) {
  float tx = x, ty = y, tz = z, a = 0;
  // The jog panel leaving code 1 counts as cancel. Clearing it first keeps a stale code from
  // reading as a cancel, and clearing it after hands the caller no error.
  core::IoErrorCode = 0;
  DrawJogPanel("Position eingeben", "Input XYZ", tx, ty, tz, a, rec, rec.Joystick == 'J' ? 1 : 0,
               kJogX | kJogY | kJogZ | kJogA);
  if (core::IoErrorCode != 1) x = tx, y = ty, z = tz;
  core::IoErrorCode = 0;
}

float TrackStartHeight(TStartHeight& h, float travel, TProbeSettings& settings) {
  // With window 2..5 and start = first = 10: a travel of 1 gives depth 1 and raises the next start
  // to 9. A travel of 7 from 9 then gives depth 6 and lowers the start to 11.
  const float depth = travel + h.start - h.first;
  if (travel < settings.minTravel) h.start -= settings.minTravel - travel;
  else if (travel > settings.maxTravel) h.start += travel - settings.maxTravel;
  // Unary plus yields a value, because std::min and std::max take references, which cannot bind to
  // a member of the packed struct. z0 and z1 are only widened, so they keep whatever range they
  // held before the series.
  settings.z0 = std::min(+settings.z0, depth);
  settings.z1 = std::max(+settings.z1, depth);
  return depth;
}

}  // namespace machine
