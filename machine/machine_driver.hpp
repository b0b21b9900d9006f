#pragma once
// The state of the open machine driver (nullptr: none open).
namespace machine {

struct MachineDriverRecord;
extern MachineDriverRecord* MachineDriverState;

// Closes the transfer window of the serial machine driver of machine type 2
// and frees its state; nothing for another driver or none.
void ReleaseMcgDriverState();

}  // namespace machine
