// Exit closes the serial port and releases the driver through these hooks;
// the drivers built so far fill their slots of the table here.
#include "machine/hooks.hpp"

#include "core/program_hooks.hpp"
#include "machine/din_iso_driver.hpp"
#include "machine/machine_driver.hpp"
#include "machine/mcg_driver.hpp"
#include "machine/serial_port.hpp"

namespace machine {

void InstallHooks() {
  core::Hooks.CloseComPort = CloseComPort;
  core::Hooks.ReleaseMcgDriverState = ReleaseMcgDriverState;
  InstallDinIsoDriver();
  InstallMcgDriver();
}

}  // namespace machine
