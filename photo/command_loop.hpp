#pragma once
// The product's outer loop: start-up, the main loop with its exit question,
// and the command loop that executes what the screen asks for.
#include <cstdint>
#include <string>

namespace photo {

extern std::string BuildIdentity;  // the identification text before ";"

void SetEditionIdentity(const std::string& ident, uint8_t flag);
void StartUp(const std::string& ident);
void MainLoop();
void CommandLoop(bool startWizard);

}  // namespace photo
