#include "machine/machine_driver.hpp"

namespace machine {

MachineDriverRecord* MachineDriverState = nullptr;

void ReleaseMcgDriverState() { MachineDriverState = nullptr; }

}  // namespace machine
