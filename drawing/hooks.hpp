// The drawing's upward wiring: layers, selection and redraw as core and the
// toolkit ask for them. Called once at start-up, after ui::InstallHooks.
#pragma once

namespace drawing {

void InstallHooks();

// The documents' peers: the property texts and the object file reader.
// Part of InstallHooks; tests of whole documents call it alone.
void WireDocumentPeers();

}  // namespace drawing
