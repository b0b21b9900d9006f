// The relief engine's upward wiring. Called once at start-up.
#pragma once

namespace relief {

void InstallHooks();

}  // namespace relief
