// Exit closes the serial port and releases the driver through these hooks;
// the drivers built so far fill their slots of the table here.
#include "machine/hooks.hpp"

#include "core/program_hooks.hpp"
#include "machine/din_iso_driver.hpp"
#include "machine/engraver_driver.hpp"
#include "machine/fixture_table.hpp"
#include "machine/job_run.hpp"
#include "machine/kuhlmann_driver.hpp"
#include "machine/machine_screen.hpp"
#include "machine/machine_driver.hpp"
#include "machine/mcg_driver.hpp"
#include "machine/mimaki_driver.hpp"
#include "machine/pcnc_driver.hpp"
#include "machine/probe_engrave.hpp"
#include "machine/relief_scan.hpp"
#include "machine/restart_point.hpp"
#include "machine/serial_port.hpp"
#include "machine/teach_in.hpp"
#include "machine/tool_length_wizard.hpp"
#include "machine/tool_places.hpp"
#include "machine/vhf_driver.hpp"

namespace machine {

void InstallHooks() {
  core::Hooks.CloseComPort = CloseComPort;
  core::Hooks.ReleaseMcgDriverState = ReleaseMcgDriverState;
  InstallDinIsoDriver();
  InstallMcgDriver();
  InstallMimakiDriver();
  InstallVhfDriver();
  InstallKuhlmannDriver();
  InstallPcNcDriver();
  InstallEngraverDrivers();
  ChooseRestartPointHook = ChooseRestartPoint;
  MachineScreenEntries.EditFixtures = EditFixtures;
  MachineScreenEntries.EditToolPlaces = EditToolPlaces;
  MachineScreenEntries.EditToolLengths = EditToolLengths;
  MachineScreenEntries.RunToolLengthWizard = RunToolLengthWizard;
  MachineScreenEntries.TeachInPoints = TeachInPoints;
  MachineScreenEntries.ScanReliefByProbe = ScanReliefByProbe;
  MachineScreenEntries.RunProbeEngraveMenu = RunProbeEngraveMenu;
}

}  // namespace machine
