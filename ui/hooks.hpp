// The toolkit's upward wiring: what core asks of the view, the windows, the
// info area, the progress bar and the menus. Called once at start-up.
#pragma once

namespace ui {

void InstallHooks();

}  // namespace ui
