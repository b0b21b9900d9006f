// The drawing's upward wiring: layers, selection and redraw as core and the
// toolkit ask for them. Called once at start-up, after ui::InstallHooks.
#pragma once

namespace drawing {

void InstallHooks();

}  // namespace drawing
