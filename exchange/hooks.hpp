// The exchange formats' upward wiring. Called once at start-up.
#pragma once

namespace exchange {

void InstallHooks();
// Every reader and writer built so far into its slot of the format table.
void InstallFormatEntries();

}  // namespace exchange
