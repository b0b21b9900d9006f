#pragma once
// The connection to the window system under an SDL window, for waiting on
// it directly.
struct SDL_Window;

namespace platform {

// The X11 connection's file descriptor; -1 under any other window system.
int WindowConnectionFd(SDL_Window* window);

}  // namespace platform
