#include "machine/surface_projection.hpp"

#include "machine/machine_driver.hpp"

namespace machine {

void ProjectEngravingOntoSurface(std::string& jobFile, core::TMachineRecord& rec, float& highest) {
  (void)jobFile, (void)rec;
  highest = 0;
  MachineErrorCode = 1;
}

}  // namespace machine
