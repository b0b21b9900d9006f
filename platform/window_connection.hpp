#pragma once
// The connection to the window system under an SDL window, for waiting on
// it directly.
struct SDL_Window;

namespace platform {

struct SdlLibrary;

// The X11 connection's file descriptor; -1 under any other window system.
int WindowConnectionFd(const SdlLibrary& sdl, SDL_Window* window);

}  // namespace platform
