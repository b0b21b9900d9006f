#pragma once
// SDL2 as a table of functions, loaded when the first real window is
// wanted. A headless run (scripts, tests, the benchmarks) never loads SDL2
// and the sound, X11 and Wayland libraries it pulls in: linked to the
// program, they cost every run a good share of its start-up.
#include <SDL.h>

#include <string>

// Declared by SDL_syswm.h, which brings the X11 headers along.
struct SDL_SysWMinfo;

// The SDL2 functions the program calls, without their "SDL_" prefix.
#define HOLVANE_SDL_FUNCTIONS(X)                                                                                       \
  X(Init) X(InitSubSystem) X(Quit) X(SetHint) X(CreateWindow) X(DestroyWindow) X(SetWindowTitle) X(SetWindowIcon)      \
  X(GetWindowSize) X(GetWindowSurface) X(UpdateWindowSurfaceRects) X(CreateRGBSurfaceWithFormat)                            \
  X(CreateRGBSurfaceWithFormatFrom) X(FreeSurface) X(UpperBlit) X(CreateColorCursor) X(CreateSystemCursor)             \
  X(FreeCursor) X(SetCursor) X(ShowCursor) X(WarpMouseInWindow) X(CaptureMouse) X(StartTextInput) X(GetModState)       \
  X(PumpEvents) X(PeepEvents) X(WaitEventTimeout) X(GetTicks) X(GetPerformanceCounter) X(GetPerformanceFrequency)      \
  X(Delay) X(OpenAudioDevice) X(CloseAudioDevice) X(PauseAudioDevice) X(QueueAudio) X(ClearQueuedAudio)                \
  X(RWFromFile) X(LoadWAV_RW) X(FreeWAV) X(BuildAudioCVT) X(ConvertAudio) X(GetClipboardText) X(SetClipboardText)      \
  X(GetQueuedAudioSize) X(GetCurrentVideoDriver) X(free)

namespace platform {

struct SdlLibrary {
#define HOLVANE_SDL_POINTER(name) decltype(&::SDL_##name) name = nullptr;
  HOLVANE_SDL_FUNCTIONS(HOLVANE_SDL_POINTER)
#undef HOLVANE_SDL_POINTER
  SDL_bool(SDLCALL* GetWindowWMInfo)(SDL_Window*, SDL_SysWMinfo*) = nullptr;
};

// The library with every function found, loaded on the first call and kept
// for the rest of the run; nullptr when it cannot be loaded (then `why`
// says why, and the program runs without a window).
const SdlLibrary* LoadSdl(std::string& why);

}  // namespace platform
