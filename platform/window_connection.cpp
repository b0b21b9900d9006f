// The file descriptor of the window system's connection, kept apart from
// the backend: the X11 headers define names (None, Status, True ...) that
// clash with the program's own.
#include "platform/window_connection.hpp"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdlib>

#include "platform/sdl_library.hpp"

namespace platform {
namespace {

void (*gLost)() = nullptr;

#if defined(SDL_VIDEO_DRIVER_X11)
int OnConnectionLost(Display*) {
  static bool inside = false;  // the clean-up of a lost connection must not begin again
  if (gLost != nullptr && !inside) {
    inside = true;
    gLost();
  }
  std::_Exit(1);
}
#endif

}  // namespace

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

void WatchWindowConnection(void (*lost)()) {
#if defined(SDL_VIDEO_DRIVER_X11)
  gLost = lost;
  // Xlib came with SDL's X11 driver, loaded at run time: it is looked up, not linked.
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (x11 == nullptr) return;
  using SetHandler = XIOErrorHandler (*)(XIOErrorHandler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler"))) set(OnConnectionLost);
  dlclose(x11);  // the load SDL made keeps it
#else
  (void)lost;
#endif
}

}  // namespace platform
