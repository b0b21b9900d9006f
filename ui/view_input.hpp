#pragma once
// The mouse as the view reads it, and waiting for the buttons' release.
namespace ui {

// One poll: the pointer position into MouseX/MouseY and the button state.
void PollViewInput();
// Waits until no mouse button is held.
void WaitMouseRelease();

}  // namespace ui
