#pragma once
// The connection to the window system under an SDL window, for waiting on
// it directly.
struct SDL_Window;

namespace platform {

struct SdlLibrary;

// The X11 connection's file descriptor; -1 under any other window system.
int WindowConnectionFd(const SdlLibrary& sdl, SDL_Window* window);

// Xlib ends the process from inside its handler of a lost connection (the
// server ended, the display dropped), and the exit's clean-up talks to the
// dead server again and spins. Under X11 `lost` is called there instead; it
// must not return (the process ends if it does). A no-op elsewhere.
void WatchWindowConnection(void (*lost)());

}  // namespace platform
