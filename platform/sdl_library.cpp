#include "platform/sdl_library.hpp"

#include <dlfcn.h>

namespace platform {
namespace {

// The run-time name of SDL2's shared library (its soname).
constexpr const char* kSdlSoname = "libSDL2-2.0.so.0";

template <typename Function>
bool Resolve(void* handle, const char* name, Function& slot, std::string& why) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    why = std::string(kSdlSoname) + " has no " + name;
    return false;
  }
  slot = reinterpret_cast<Function>(symbol);
  return true;
}

bool Load(SdlLibrary& sdl, std::string& why) {
  // Never closed: SDL keeps threads and handlers of its own until the exit.
  void* handle = dlopen(kSdlSoname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    why = error != nullptr ? error : kSdlSoname;
    return false;
  }
#define HOLVANE_SDL_RESOLVE(name) \
  if (!Resolve(handle, "SDL_" #name, sdl.name, why)) return false;
  HOLVANE_SDL_FUNCTIONS(HOLVANE_SDL_RESOLVE)
#undef HOLVANE_SDL_RESOLVE
  return Resolve(handle, "SDL_GetWindowWMInfo", sdl.GetWindowWMInfo, why);
}

}  // namespace

const SdlLibrary* LoadSdl(std::string& why) {
  static SdlLibrary sdl;
  static std::string failure;
  static const bool loaded = Load(sdl, failure);
  why = failure;
  return loaded ? &sdl : nullptr;
}

}  // namespace platform
