#pragma once
// Teaching positions by moving the machine: the set-up dialogs (park
// position, measuring position, tool places, fixtures) let the user jog
// the axes and take the reached position as the value of a field. The job
// run and the probing routines use the panel alone on a connection they
// already hold (the touch-off of a tool length).
#include <cstdint>
#include <string>
#include <string_view>

#include "core/app_shell.hpp"
#include "core/machine_record.hpp"
#include "machine/machine_job.hpp"

namespace machine {

// Bits of axisFlags: 1 X, 2 Y, 4 Z, 8 A taught (Z and A also decide whether
// the Z/A block can be made active); 0x10 the dialog is wanted (without it
// nothing happens); 0x20 no question about the park position afterwards;
// 0x40 the tool in the spindle must be the current tool; 0x80 with the
// pause: to the park position at Z 0 before the pause and before resuming.
inline constexpr uint8_t kJogX = 0x01, kJogY = 0x02, kJogZ = 0x04, kJogA = 0x08, kJogWanted = 0x10,
                         kJogNoParkQuestion = 0x20, kJogCheckTool = 0x40, kJogParkAroundPause = 0x80;

// panelMode: low two bits 1 the hand-control button, 2 the probe button;
// 0x04 no lift to Z 0 when the panel opens and closes.
inline constexpr uint8_t kJogHandButton = 1, kJogProbeButton = 2, kJogNoLift = 0x04;

// Opens the machine, runs the panel and closes the machine again. The job's
// tool table goes to the driver (callers without a job pass an empty one).
// On return the taught axes hold the reached values, the others are kept;
// core::IoErrorCode is 1 when the user cancelled.
void RunJogDialog(std::string_view caption, std::string_view prompt, uint8_t axisFlags, uint8_t panelMode,
                  float& x, float& y, float& z, float& a, core::TMachineRecord& rec, TMachineJob& job, bool pause);

// The panel itself on an open machine connection: OK gives all four values
// the taught position, cancel keeps them and sets core::IoErrorCode to 1.
void DrawJogPanel(std::string_view caption, std::string_view prompt, float& x, float& y, float& z, float& a,
                  core::TMachineRecord& rec, uint8_t panelMode, uint8_t axisFlags);

// The prompt the panel shows: an empty one names the taught axes
// ("Input XYZ").
std::string JogPromptText(std::string_view prompt, uint8_t axisFlags);

// The panel's rectangle on a screen of the given size (pixels, corners
// included): at the right edge, below the menus.
core::TScreenRect JogPanelRect(int16_t screenWidth, int16_t screenHeight);

}  // namespace machine
