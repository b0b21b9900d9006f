#pragma once
// Teaching positions by moving the machine: the set-up dialogs (park
// position, measuring position, tool places, fixtures) let the user jog
// the axes and take the reached position as the value of a field.
#include <cstdint>
#include <string_view>

#include "core/machine_record.hpp"
#include "machine/machine_job.hpp"

namespace machine {

// Bits of axisFlags: 1 X, 2 Y, 4 Z, 8 A taught; 0x10 the dialog is wanted
// (without it nothing happens); 0x40 the move to the park position is
// offered at the end.
inline constexpr uint8_t kJogX = 0x01, kJogY = 0x02, kJogZ = 0x04, kJogA = 0x08, kJogWanted = 0x10,
                         kJogOfferPark = 0x40;

// Opens the machine, runs the panel and closes the machine again. The job's
// tool table goes to the driver (callers without a job pass an empty one).
// On return the taught axes hold the reached values, the others are kept;
// core::IoErrorCode is 1 when the user cancelled.
void RunJogDialog(std::string_view caption, std::string_view prompt, uint8_t axisFlags, uint8_t panelMode,
                  float& x, float& y, float& z, float& a, core::TMachineRecord& rec, TMachineJob& job, bool pause);

// The panel itself on an open machine connection: OK gives all four values
// the reached position, cancel keeps them and sets core::IoErrorCode to 1.
void DrawJogPanel(std::string_view caption, std::string_view prompt, float& x, float& y, float& z, float& a,
                  core::TMachineRecord& rec, uint8_t panelMode, uint8_t axisFlags);

}  // namespace machine
