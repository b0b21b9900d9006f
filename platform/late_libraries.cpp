#include "platform/late_libraries.hpp"

#include <dlfcn.h>

namespace platform {
namespace {

// The run-time names of the shared libraries (their sonames).
constexpr const char* kCupsSoname = "libcups.so.2";
constexpr const char* kCairoSoname = "libcairo.so.2";
constexpr const char* kTiffSoname = "libtiff.so.6";

// Never closed: they keep threads, handlers or caches of their own until the exit.
void* Open(const char* soname, std::string& why) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    why = error != nullptr ? error : soname;
  }
  return handle;
}

template <typename Function>
bool Resolve(void* handle, const char* soname, const char* name, Function& slot, std::string& why) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    why = std::string(soname) + " has no " + name;
    return false;
  }
  slot = reinterpret_cast<Function>(symbol);
  return true;
}

#define HOLVANE_LATE_RESOLVE(name) \
  if (!Resolve(handle, soname, #name, library.name, why)) return false;

bool Load(CupsLibrary& library, std::string& why) {
  const char* soname = kCupsSoname;
  void* handle = Open(soname, why);
  if (handle == nullptr) return false;
  HOLVANE_CUPS_FUNCTIONS(HOLVANE_LATE_RESOLVE)
  return true;
}

bool Load(CairoLibrary& library, std::string& why) {
  const char* soname = kCairoSoname;
  void* handle = Open(soname, why);
  if (handle == nullptr) return false;
  HOLVANE_CAIRO_FUNCTIONS(HOLVANE_LATE_RESOLVE)
  return true;
}

bool Load(TiffLibrary& library, std::string& why) {
  const char* soname = kTiffSoname;
  void* handle = Open(soname, why);
  if (handle == nullptr) return false;
  HOLVANE_TIFF_FUNCTIONS(HOLVANE_LATE_RESOLVE)
  return true;
}

#undef HOLVANE_LATE_RESOLVE

}  // namespace

namespace {

template <typename Library>
const Library* LoadOnce(std::string& why) {
  static Library library;
  static std::string failure;
  static const bool loaded = Load(library, failure);
  why = failure;
  return loaded ? &library : nullptr;
}

}  // namespace

const CupsLibrary* LoadCups(std::string& why) { return LoadOnce<CupsLibrary>(why); }
const CairoLibrary* LoadCairo(std::string& why) { return LoadOnce<CairoLibrary>(why); }
const TiffLibrary* LoadTiff(std::string& why) { return LoadOnce<TiffLibrary>(why); }

}  // namespace platform
