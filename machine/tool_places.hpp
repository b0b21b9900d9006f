#pragma once
// The tool places of the changer: where each of the 99 tools sits, the point
// in front of it the spindle approaches from, the travel height between them,
// and the table of tool-length offsets. Positions are taught by jogging the
// machine (F2 or the middle button in a place's row). Both dialogs store
// block 22 when they close, whatever was changed.
#include <cstdint>
#include <string_view>

#include "core/machine_record.hpp"
#include "machine/machine_job.hpp"

namespace machine {

// The teaching by jog: RunJogDialog; a test may put a recorder in its place
// (ResetToolPlacesState puts it back).
using PlaceJogFn = void (*)(std::string_view caption, std::string_view prompt, uint8_t axisFlags, uint8_t panelMode,
                            float& x, float& y, float& z, float& a, core::TMachineRecord& rec, TMachineJob& job,
                            bool pause);
extern PlaceJogFn PlaceJog;

void EditToolPlaces(core::TMachineRecord& rec, TMachineJob& job);
void EditToolLengths(core::TMachineRecord& rec, TMachineJob& job);

// The scroll steps: one place back/on within 1..99 and five with their
// ends; the offset table's page start within 1..92 by one and by eight.
int StepToolPlace(int place, int by);
int StepOffsetPage(int start, int by);

void ResetToolPlacesState();

}  // namespace machine
