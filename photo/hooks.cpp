// The program's entry in core hands over to the product through these hooks.
#include "photo/hooks.hpp"

#include "core/program_hooks.hpp"
#include "photo/command_loop.hpp"

namespace photo {

void InstallHooks() {
  core::Hooks.SetEditionIdentity = SetEditionIdentity;
  core::Hooks.StartUp = StartUp;
}

}  // namespace photo
