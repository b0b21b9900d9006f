// The file descriptor of the window system's connection, kept apart from
// the backend: the X11 headers define names (None, Status, True ...) that
// clash with the program's own.
#include "platform/window_connection.hpp"

#include <SDL_syswm.h>

#include "platform/sdl_library.hpp"

namespace platform {

int WindowConnectionFd(const SdlLibrary& sdl, SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window != nullptr && sdl.GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
    return ConnectionNumber(info.info.x11.display);
#else
  (void)sdl;
  (void)window;
#endif
  return -1;
}

}  // namespace platform
