#pragma once
// The fixture table: the zero points of the 20 fixtures on the machine table
// and the number of the fixture in use, edited in one dialog. From any of its
// fields F2 or the middle button measures the zero point of the fixture in
// use with the edge-probing menu. OK, F1 or a click outside the window keep
// the changes and store block 22; cancel (the question, or Esc in a field)
// puts back both the caller's record and block 22 as they were at opening,
// so a probe that stored settings meanwhile is undone as well.
#include <cstdint>

#include "core/machine_record.hpp"
#include "machine/machine_job.hpp"

namespace machine {

// The fixture in use brought into 1..20: a damaged settings file may hold
// any byte there, and it addresses the table.
uint8_t FixtureInUse(const core::TMachineRecord& rec);

// The zero-point measurement F2 starts: RunEdgeProbingMenu; a test may put
// a recorder in its place (ResetFixtureTableState puts it back).
using FixtureProbeMenuFn = void (*)(core::TMachineRecord& rec, TMachineJob& job, uint8_t fixture, uint8_t& state,
                                    int16_t row, int16_t column);
extern FixtureProbeMenuFn FixtureProbeMenu;

void EditFixtures(core::TMachineRecord& rec, TMachineJob& job);

void ResetFixtureTableState();

}  // namespace machine
