#pragma once
// Machine type 0: a MIMAKI plotter-type engraver. HP-GL style commands, each
// ended by CR: an initialisation string, 3D moves "ZM" in motor steps, the
// speeds "VS" and "!VZ" and the spindle "!MC". No state of its own: a
// command goes out only while the serial status is 0, which after a serial
// error stays set until the port is opened again.
namespace machine {

inline constexpr const char* kMimakiInit = "DF;IN;ZP0;!MC0;IP;SC;IW;RO;VS;";

// Fills the slot of type 0.
void InstallMimakiDriver();

}  // namespace machine
