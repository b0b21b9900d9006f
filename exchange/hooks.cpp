// The file dialog's previews and the commands reach the format readers and
// writers through the hook tables filled here.
#include "exchange/hooks.hpp"

#include "exchange/sor_program.hpp"

namespace exchange {

void InstallHooks() { InstallPreviewHooks(); }

}  // namespace exchange
