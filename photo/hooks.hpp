// The product's upward wiring: its identity and its start. Called once at start-up.
#pragma once

namespace photo {

void InstallHooks();

}  // namespace photo
