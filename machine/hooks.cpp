// Exit closes the serial port and releases the driver through these hooks.
#include "machine/hooks.hpp"

#include "core/program_hooks.hpp"
#include "machine/machine_driver.hpp"
#include "machine/serial_port.hpp"

namespace machine {

void InstallHooks() {
  core::Hooks.CloseComPort = CloseComPort;
  core::Hooks.ReleaseMcgDriverState = ReleaseMcgDriverState;
}

}  // namespace machine
