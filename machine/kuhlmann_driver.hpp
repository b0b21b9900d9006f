#pragma once
// Machine type 5: a Kuhlmann engraving machine. Text commands in
// millimetres ("Z " moves, "AB" arcs, "V" feed in m/min, "FD" spindle speed
// steps, "FK" outputs, "FT" waits, "WZ" tool change). The connect configures
// the machine (resolutions, travel, options) and asks for its state; the
// driver can probe the tool length and read the machine's position. Linear
// moves pass through the arc-run collector unless its tolerance is 0.
#include <cstdint>
#include <string>
#include <string_view>

namespace machine {

// The spindle speed step 0..127 of a speed: up to 127 the step itself,
// above it an rpm value looked up in the machine's table of upper bounds.
int KuhlmannSpindleStep(float speed);

// The line the driver answers to the machine's "OX " reply: the first number
// of the reply divided by 3, two decimals, width 2.
std::string KuhlmannOxLine(std::string_view reply);
// x, y, z of an "OT" reply: its first three numbers (0 where one is missing).
void KuhlmannPositionOf(std::string_view reply, float& x, float& y, float& z);

// Fills the slot of type 5.
void InstallKuhlmannDriver();

}  // namespace machine
