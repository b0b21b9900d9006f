// The NC output's upward wiring. Called once at start-up, after photo's.
#pragma once

namespace nc {

void InstallHooks();

}  // namespace nc
