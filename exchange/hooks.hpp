// The exchange formats' upward wiring. Called once at start-up.
#pragma once

namespace exchange {

void InstallHooks();

}  // namespace exchange
