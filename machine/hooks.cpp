// Exit closes the serial port and releases the driver through these hooks;
// the drivers built so far fill their slots of the table here.
#include "machine/hooks.hpp"

#include "core/program_hooks.hpp"
#include "machine/din_iso_driver.hpp"
#include "machine/job_run.hpp"
#include "machine/machine_driver.hpp"
#include "machine/mcg_driver.hpp"
#include "machine/restart_point.hpp"
#include "machine/serial_port.hpp"

namespace machine {

void InstallHooks() {
  core::Hooks.CloseComPort = CloseComPort;
  core::Hooks.ReleaseMcgDriverState = ReleaseMcgDriverState;
  InstallDinIsoDriver();
  InstallMcgDriver();
  ChooseRestartPointHook = ChooseRestartPoint;
}

}  // namespace machine
