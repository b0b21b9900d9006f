#pragma once
// The program's wiring: each folder above core/ fills its own hooks, in
// layer order. The program entry and the test of the wiring share it, so
// that the test sees exactly what the program starts with.
#include "drawing/hooks.hpp"
#include "exchange/hooks.hpp"
#include "machine/hooks.hpp"
#include "nc/hooks.hpp"
#include "photo/hooks.hpp"
#include "relief/hooks.hpp"
#include "ui/hooks.hpp"

namespace app {

inline void InstallProgramHooks() {
  ui::InstallHooks();
  drawing::InstallHooks();
  relief::InstallHooks();
  photo::InstallHooks();
  nc::InstallHooks();
  machine::InstallHooks();
  exchange::InstallHooks();
}

}  // namespace app
