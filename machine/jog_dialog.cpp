#include "machine/jog_dialog.hpp"

#include "core/checked_files.hpp"

namespace machine {

// The panel is not drawn yet: every caller sees a cancel and keeps its
// values.
void RunJogDialog(std::string_view, std::string_view, uint8_t axisFlags, uint8_t, float&, float&, float&, float&,
                  core::TMachineRecord&, TMachineJob&, bool) {
  if ((axisFlags & kJogWanted) != 0) core::IoErrorCode = 1;
}

void DrawJogPanel(std::string_view, std::string_view, float&, float&, float&, float&, core::TMachineRecord&, uint8_t,
                  uint8_t) {
  core::IoErrorCode = 1;
}

}  // namespace machine
