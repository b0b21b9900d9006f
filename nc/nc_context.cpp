#include "nc/nc_context.hpp"

namespace nc {

core::TNcControllerOptions ControllerOptionsOf(const TPostProcessorContext& c, int controller) {
  const int slot = controller >= 0 && controller < core::kControllerSlots ? controller : core::kControllerSlots - 1;
  return c.Settings.ControllerOptions[slot];
}

core::TNcControllerOptions RunControllerOptions(const TPostProcessorContext& c) {
  return ControllerOptionsOf(c, c.ControllerType);
}

}  // namespace nc
