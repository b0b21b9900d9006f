// Machine control's upward wiring: what exit asks of the port and the driver.
#pragma once

namespace machine {

void InstallHooks();

}  // namespace machine
