#pragma once
// The option pages of the controller dialog: input forms for the option
// record of the highlighted controller and the fields of the NC settings
// that only some dialects read. Each page works on the dialog's copy of the
// NC settings (block 14) and returns the exit code its form ended with
// (3: Esc, nothing stored).
#include <cstdint>

#include "core/nc_settings.hpp"

namespace nc {

inline constexpr uint16_t kHelpControllerPage = 7800;  // general and lathe page
inline constexpr uint16_t kHelpFiveAxisPage = 7805;

// The general page: tool-change word, rotary letter, the axis the rotary
// axis replaces, then the fields of the controller. Accepted, it stores the
// fields and writes the whole copy as block 14 at once. On opening a stored
// RotaryReplacesAxis below 1 becomes 2 and AuxDeviceChoice below 1 becomes 1,
// in the copy, also when the page is then left with Esc.
uint8_t EditControllerOptions(core::TNcSettings& settings, int controller);
// Controller 100: the tool-change word only; block 14 is left to the dialog.
uint8_t EditLatheControllerOptions(core::TNcSettings& settings, int controller);
// Controllers with a five-axis page: tool-change word and the signs of the
// B and C axes (an entry of 0 or more stores +1, below 0 -1); block 14 is
// left to the dialog.
uint8_t EditFiveAxisControllerOptions(core::TNcSettings& settings, int controller);
// Controller 32's turret: the mode (Integr.4, Integr.6, Revolver) and the
// option. Accepted, it stores the mode as MazakTurretSetting (16, 17 or 2,
// 4 more with the option) and writes the copy as block 14: the only setting
// a program run keeps. Esc changes nothing.
uint8_t AskMazakTurret(core::TNcSettings& settings);

}  // namespace nc
