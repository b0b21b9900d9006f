// The real window on SDL2: video through the window surface, keyboard,
// mouse and wheel translated into window messages, sounds and beeps through
// SDL audio, the clipboard. The program draws into our own Surface; what
// changed of it is shown at most every 16 ms while the program polls (every
// 200 ms while long work looks for Esc), and before it blocks. SDL2 itself
// is loaded only when this backend is created (sdl_library).
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/backend.hpp"
#include "platform/script.hpp"
#include "platform/sdl_library.hpp"
#include "platform/window_connection.hpp"

namespace platform {
namespace {

constexpr uint32_t kPresentIntervalMs = 16;
// While long work runs, a frame is shown at most this often: showing waits
// for the window system, which on a loaded machine may not get a core for a
// while, and a progress bar needs no more.
constexpr uint32_t kWorkPresentIntervalMs = 200;
constexpr uint32_t kUndrawnCheckMs = 1000;
constexpr uint32_t kForcedPumpMs = 100;
// A wait for input blocks at most this long in one piece without a script
// or a sound: SIGTERM does not end SDL's wait, and is looked at in between.
constexpr int kWaitSliceMs = 100;
// With a script or a sound: its next step, or the end of the sound, is due on time.
constexpr int kShortWaitSliceMs = 10;
// Less than 50 microseconds of processor time between two peeks: the caller
// does nothing but poll. Processor time, not the clock: on a loaded machine
// a polling loop often loses its core between two peeks, and by the clock
// that would look like work and keep it from waiting.
constexpr int64_t kSpinLimitNs = 50'000;
constexpr int64_t kCallerWorkCapNs = 10'000'000;
// The audio device is closed once its sound has ended this long ago (the
// last buffer handed to the device is still playing when the queue runs
// empty), so that its thread stops waking the process.
constexpr uint32_t kAudioCloseDelayMs = 300;

int64_t ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// HOLVANE_NO_IDLE_WAIT=1 keeps idle loops from ever waiting: a run that
// spins, to show that the idle checks of the tests can fail.
bool IdleWaitDisabled() {
  const char* v = std::getenv("HOLVANE_NO_IDLE_WAIT");
  return v != nullptr && v[0] == '1';
}

// Set once SDL2 is loaded, before the first backend is made.
const SdlLibrary* gSdl = nullptr;
const SdlLibrary& Sdl() { return *gSdl; }

// 16 x 16 cursor pictures: '#' black, '.' white, ' ' transparent.
constexpr std::array<const char*, 16> kReliefCursor = {
    "       #        ", "      #.#       ", "     #...#      ", "    #.....#     ",
    "   #.......#    ", "  #####.#####   ", "      #.#       ", "      #.#       ",
    "      #.#       ", "      #.#       ", "      #.#       ", "   ####.####    ",
    "   #.......#    ", "    #.....#     ", "     #...#      ", "      ###       "};
constexpr std::array<const char*, 16> kHelpCursor = {
    "#               ", "##     #####    ", "#.#   #.....#   ", "#..#  #.###.#   ",
    "#...#   # #.#   ", "#....#   #.#    ", "#.....# #.#     ", "#......##.#     ",
    "#....#  #.#     ", "#.##.#  ###     ", "##  #.# #.#     ", "    #.# ###     ",
    "     #.#        ", "     ##         ", "                ", "                "};

SDL_Cursor* MakeCursor(const std::array<const char*, 16>& art, int hotX, int hotY) {
  SDL_Surface* s = Sdl().CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
  if (s == nullptr) return nullptr;
  auto* px = static_cast<uint32_t*>(s->pixels);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const char c = art[size_t(y)][x];
      px[y * (s->pitch / 4) + x] = c == '#' ? 0xFF000000u : c == '.' ? 0xFFFFFFFFu : 0u;
    }
  SDL_Cursor* cur = Sdl().CreateColorCursor(s, hotX, hotY);
  Sdl().FreeSurface(s);
  return cur;
}

// The program's icon: a V-shaped engraving tool over a blue-grey plate.
SDL_Surface* MakeIcon() {
  SDL_Surface* s = Sdl().CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
  if (s == nullptr) return nullptr;
  auto* px = static_cast<uint32_t*>(s->pixels);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      uint32_t c = y >= 24 ? 0xFFC0C0C8u : 0u;
      const int half = (22 - y) / 2;
      if (y < 23 && std::abs(x - 16) <= half && y >= 2) c = y < 10 ? 0xFF303040u : 0xFF18A0EEu;
      px[y * (s->pitch / 4) + x] = c;
    }
  return s;
}

NamedKey NamedKeyOf(SDL_Keycode k, char& ch) {
  ch = 0;
  if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9) || k == SDLK_SPACE) {
    ch = char(k);
    return NamedKey::Character;
  }
  if (k >= SDLK_F1 && k <= SDLK_F12) return NamedKey(int(NamedKey::F1) + int(k - SDLK_F1));
  switch (k) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return NamedKey::Enter;
    case SDLK_ESCAPE: return NamedKey::Esc;
    case SDLK_TAB: return NamedKey::Tab;
    case SDLK_BACKSPACE: return NamedKey::Backspace;
    case SDLK_DELETE: return NamedKey::Delete;
    case SDLK_INSERT: return NamedKey::Insert;
    case SDLK_HOME: return NamedKey::Home;
    case SDLK_END: return NamedKey::End;
    case SDLK_PAGEUP: return NamedKey::PgUp;
    case SDLK_PAGEDOWN: return NamedKey::PgDn;
    case SDLK_UP: return NamedKey::Up;
    case SDLK_DOWN: return NamedKey::Down;
    case SDLK_LEFT: return NamedKey::Left;
    case SDLK_RIGHT: return NamedKey::Right;
    case SDLK_LCTRL: case SDLK_RCTRL: return NamedKey::Control;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return NamedKey::Shift;
    case SDLK_LALT: return NamedKey::Alt;
    default: return NamedKey::None;
  }
}

class SdlBackend final : public Backend {
 public:
  SdlBackend(int w, int h, bool fixed, std::vector<ScriptStep> steps, bool scripted)
      : width_(w), height_(h), fixed_(fixed), idleWaitDisabled_(IdleWaitDisabled()) {
    if (scripted) script_ = std::make_unique<ScriptRunner>(std::move(steps));
  }
  ~SdlBackend() override {
    if (WindowSystemLost()) return;  // the process ends; SDL would only wait on the dead connection
    StopSound();
    if (audio_ != 0) Sdl().CloseAudioDevice(audio_);
    for (SDL_Cursor* c : cursors_)
      if (c != nullptr) Sdl().FreeCursor(c);
    DestroyWindow();
    Sdl().Quit();
  }

  bool Init() {
    Sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    Sdl().SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    Sdl().SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");  // the mouse held only while a button is down
    if (Sdl().Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    // SDL would show the window surface through a texture of its 2D renderer
    // (OpenGL, in software where there is no graphics card), which draws
    // the whole window for every change. X11 takes the changed parts from
    // shared memory as they are.
    const char* driver = Sdl().GetCurrentVideoDriver();
    if (driver != nullptr && std::string_view(driver) == "x11")
      Sdl().SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Sdl().InitSubSystem(SDL_INIT_AUDIO);  // no sound is no failure
    return true;
  }

  bool CreateWindow(std::string_view title, bool maximised) override {
    std::string t(title);
    Uint32 flags = SDL_WINDOW_SHOWN;
    int x = 50, y = 50, w = 768, h = 596;
    if (fixed_) {
      flags |= SDL_WINDOW_BORDERLESS;
      x = 0, y = 0, w = width_, h = height_;
    } else {
      flags |= SDL_WINDOW_RESIZABLE | (maximised ? SDL_WINDOW_MAXIMIZED : 0);
    }
    window_ = Sdl().CreateWindow(t.c_str(), x, y, w, h, flags);
    if (window_ == nullptr) return false;
    if (SDL_Surface* icon = MakeIcon()) {
      Sdl().SetWindowIcon(window_, icon);
      Sdl().FreeSurface(icon);
    }
    Sdl().GetWindowSize(window_, &w, &h);
    screen_ = Surface(w, h, 0xD0D0D0);
    wholeDue_ = true;
    windowSurface_ = nullptr;
    Sdl().StartTextInput();
    cursors_[0] = Sdl().CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    cursors_[1] = Sdl().CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
    cursors_[2] = MakeCursor(kReliefCursor, 7, 7);
    cursors_[3] = MakeCursor(kHelpCursor, 0, 0);
    connectionFd_ = WindowConnectionFd(Sdl(), window_);
    if (connectionFd_ >= 0) WatchWindowConnection(OnWindowSystemLost);
    PumpSdl();  // let the window appear and report its real size
    queue_.push_back({kMsgPaint, 0, 0, {0, 0, screen_.width, screen_.height}});
    return true;
  }

  void SetTitle(std::string_view title) override {
    if (window_ != nullptr) Sdl().SetWindowTitle(window_, std::string(title).c_str());
  }

  void DestroyWindow() override {
    if (window_ != nullptr) Sdl().DestroyWindow(window_);
    window_ = nullptr;
    connectionFd_ = -1;
  }

  Surface& Screen() override { return screen_; }

  // What the program drew is found by the canvas's record of it (see
  // ShowChanges): nothing to note here.
  void Present() override {}

  // As in the headless backend: a script step only at the pump after the one
  // that found the queue empty.
  bool PeekMessage(Message& msg) override {
    // The caller's work between two peeks, smoothed.
    const int64_t callerWork = std::min(ThreadCpuNs() - lastPeekEndNs_, kCallerWorkCapNs);
    callerWorkNs_ += (double(callerWork) - callerWorkNs_) / 8;
    const bool got = Peek(msg, true);
    lastPeekEndNs_ = ThreadCpuNs();
    return got;
  }

  bool PeekMessageDuringWork(Message& msg) override {
    emptyPeeks_ = 0;  // work, not an idle loop
    if (QueueEmpty()) {
      const uint32_t now = Sdl().GetTicks();
      if (now - lastWorkLook_ < kWorkLookMs) return false;
      lastWorkLook_ = now;
    }
    return Peek(msg, false);
  }

  bool Peek(Message& msg, bool mayWait) {
    // An idle wait has just looked at the window system when it had to.
    if (!pumpedByWait_) PumpSdl();
    pumpedByWait_ = false;
    if (QueueEmpty() && script_) {
      if (StepDue(idlePeeks_)) {
        idlePeeks_ = 0;
        script_->Feed(Sdl().GetTicks(), queue_, screen_, mayWait && emptyPeeks_ >= kIdlePeeksForIdleStep,
                      Sdl().GetTicks() - idleSince_);
      } else {
        ++idlePeeks_;
      }
      CheckStillWaiting();
    }
    PresentIfDue(mayWait ? kPresentIntervalMs : kWorkPresentIntervalMs);
    CloseAudioWhenDone();
    if (TakeQueued(msg)) {
      emptyPeeks_ = 0;
      return true;
    }
    if (mayWait) WaitIfIdle();
    return false;
  }

  void WaitMessage() override {
    if (emptyPeeks_ == 0) idleSince_ = Sdl().GetTicks();
    ShowChanges(false);
    while (QueueEmpty() && !TerminationRequested()) {
      SDL_Event e;
      if (Sdl().WaitEventTimeout(&e, WaitSliceMs())) Translate(e);
      PumpSdl();
      if (script_ && QueueEmpty()) {
        script_->Feed(Sdl().GetTicks(), queue_, screen_, true, Sdl().GetTicks() - idleSince_);
        CheckStillWaiting();
      }
      PresentIfDue();
      CloseAudioWhenDone();
      if (!QueueEmpty()) return;
    }
  }

  void WaitMessageUntil(uint32_t tick) override {
    ShowChanges(false);
    while (QueueEmpty() && !TerminationRequested()) {
      const int32_t left = int32_t(tick - Sdl().GetTicks());
      if (left <= 0) return;
      SDL_Event e;
      if (Sdl().WaitEventTimeout(&e, std::min(left, WaitSliceMs()))) Translate(e);
      PumpSdl();
      if (script_ && QueueEmpty()) {
        script_->Feed(Sdl().GetTicks(), queue_, screen_);
        CheckStillWaiting();
      }
      PresentIfDue();
      CloseAudioWhenDone();
    }
  }

  uint32_t TickCount() override { return Sdl().GetTicks(); }

  void Sleep(uint32_t ms) override {
    PresentIfDue();
    Sdl().Delay(ms);
  }

  void SetCursor(CursorKind kind) override {
    if (kind == CursorKind::Hidden) {
      Sdl().ShowCursor(SDL_DISABLE);
      return;
    }
    Sdl().ShowCursor(SDL_ENABLE);
    const size_t i = kind == CursorKind::Arrow ? 0 : kind == CursorKind::Cross ? 1 : kind == CursorKind::Relief ? 2 : 3;
    if (cursors_[i] != nullptr) Sdl().SetCursor(cursors_[i]);
  }

  void WarpPointer(int x, int y) override {
    if (window_ != nullptr) Sdl().WarpMouseInWindow(window_, x, y);
  }

  // The program asks for the mouse while its commands and dialogs run, for
  // as long as they run. Held that long, a capture is an X pointer grab: the
  // window manager's close, move and minimise buttons and every other
  // application lose the mouse. What the program needs of it is what the
  // capture gave on Windows: a drag that leaves the window still reports
  // its moves and its release. SDL captures the mouse by itself exactly
  // while a button is held (its auto capture, switched on in Init), so a
  // wish for more is not passed on.
  void CaptureMouse(bool) override {}

  void PlayWav(const std::string& path) override {
    sounds_.push_back(path);
    SDL_AudioSpec wavSpec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (Sdl().LoadWAV_RW(Sdl().RWFromFile(path.c_str(), "rb"), 1, &wavSpec, &buf, &len) == nullptr) return;
    if (OpenAudio()) {
      SDL_AudioCVT cvt;
      if (Sdl().BuildAudioCVT(&cvt, wavSpec.format, wavSpec.channels, wavSpec.freq, audioSpec_.format, audioSpec_.channels,
                            audioSpec_.freq) >= 0) {
        std::vector<Uint8> data(size_t(len) * size_t(cvt.len_mult > 0 ? cvt.len_mult : 1));
        std::copy(buf, buf + len, data.begin());
        cvt.buf = data.data();
        cvt.len = int(len);
        if (cvt.needed == 0 || Sdl().ConvertAudio(&cvt) == 0) {
          Sdl().ClearQueuedAudio(audio_);
          Sdl().QueueAudio(audio_, data.data(), Uint32(cvt.needed ? cvt.len_cvt : int(len)));
          Sdl().PauseAudioDevice(audio_, 0);
          audioEmptySince_ = 0;
        }
      }
    }
    Sdl().FreeWAV(buf);
  }

  void StopSound() override {
    sounds_.emplace_back(kSoundStopped);
    if (audio_ != 0) Sdl().ClearQueuedAudio(audio_);
  }

  void Beep(int kind) override {
    beeps_.push_back(kind);
    if (!OpenAudio()) return;
    // A short tone; the pitch tells the kinds apart.
    const double freq = kind == 5 ? 440.0 : kind == 4 ? 660.0 : kind == 6 ? 740.0 : 880.0;
    const int n = audioSpec_.freq / 8;
    std::vector<int16_t> samples(size_t(n) * audioSpec_.channels);
    for (int i = 0; i < n; ++i) {
      const double fade = 1.0 - double(i) / n;
      const auto v = int16_t(6000.0 * fade * std::sin(2.0 * M_PI * freq * i / audioSpec_.freq));
      for (int c = 0; c < audioSpec_.channels; ++c) samples[size_t(i) * audioSpec_.channels + size_t(c)] = v;
    }
    Sdl().QueueAudio(audio_, samples.data(), Uint32(samples.size() * sizeof(int16_t)));
    Sdl().PauseAudioDevice(audio_, 0);
    audioEmptySince_ = 0;
  }

  std::string Clipboard() override {
    char* t = Sdl().GetClipboardText();
    std::string r = t != nullptr ? t : "";
    Sdl().free(t);
    return r;
  }

  void SetClipboard(std::string_view utf8) override { Sdl().SetClipboardText(std::string(utf8).c_str()); }

  bool Headless() const override { return false; }

 private:
  bool OpenAudio() {
    if (audio_ != 0) return true;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    audio_ = Sdl().OpenAudioDevice(nullptr, 0, &want, &audioSpec_, 0);
    audioEmptySince_ = 0;
    return audio_ != 0;
  }

  // An open device keeps its thread waking for every buffer, sound or not.
  void CloseAudioWhenDone() {
    if (audio_ == 0) return;
    if (Sdl().GetQueuedAudioSize(audio_) != 0) {
      audioEmptySince_ = 0;
      return;
    }
    const uint32_t now = Sdl().GetTicks() | 1;  // 0 means "not yet empty"
    if (audioEmptySince_ == 0) audioEmptySince_ = now;
    if (now - audioEmptySince_ < kAudioCloseDelayMs) return;
    Sdl().CloseAudioDevice(audio_);
    audio_ = 0;
  }

  // A loop that only polls (a dialog waiting for its user) would keep a core
  // busy: once it has found nothing many times in a row, doing next to
  // nothing between two looks, each look waits a few milliseconds for an
  // event. Long work looks for Esc through the work pump, which never
  // waits; other polls inside a computation come after more work than a
  // loop that only polls does, and are not held back either.
  void WaitIfIdle() {
    if (emptyPeeks_ == 0) idleSince_ = Sdl().GetTicks();
    if (emptyPeeks_ < kIdlePeeksBeforeLongWait) ++emptyPeeks_;
    const uint32_t wait = IdleWaitMs(emptyPeeks_);
    if (wait == 0 || callerWorkNs_ > double(kSpinLimitNs) || idleWaitDisabled_) return;
    if (connectionFd_ < 0) {
      SDL_Event e;
      if (Sdl().WaitEventTimeout(&e, int(wait))) Translate(e);
      return;
    }
    // Under X11 the wait is on the connection itself: a wait that ends with
    // nothing to read costs one system call instead of a round of looks
    // (SDL's own timed wait looks several times). Events that reached the
    // client library by another way, and SDL's own, are taken by the pump
    // due at least every kForcedPumpMs.
    pollfd p{connectionFd_, POLLIN, 0};
    const bool readable = poll(&p, 1, int(wait)) > 0;
    if (readable || pumpDue_ || Sdl().GetTicks() - lastPump_ >= kForcedPumpMs) PumpSdl();
    pumpedByWait_ = true;
  }

  void CheckStillWaiting() {
    if (script_->AutoCloseSent() && script_->Exhausted() && Sdl().GetTicks() - script_->AutoCloseTime() > 60000)
      FailRun("the program still waits for input after the script ended and the close request was answered");
  }

  // One look at the window system per pump (each SDL_PollEvent would look
  // again), then what it brought.
  void PumpSdl() {
    lastPump_ = Sdl().GetTicks();
    pumpDue_ = false;
    Sdl().PumpEvents();
    SDL_Event e;
    while (Sdl().PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Translate(e);
  }

  void Translate(const SDL_Event& e) {
    InputTranslator& t = translator_;
    switch (e.type) {
      case SDL_QUIT:
        queue_.push_back({kMsgClose, 0, 0, {}});
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          wholeDue_ = true;  // SDL makes a new window surface
          if (e.window.data1 != screen_.width || e.window.data2 != screen_.height) ResizeScreen(e.window.data1, e.window.data2);
          queue_.push_back({kMsgPaint, 0, 0, {0, 0, screen_.width, screen_.height}});
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          wholeDue_ = true;  // the window system lost the picture: show it again
          queue_.push_back({kMsgPaint, 0, 0, {0, 0, screen_.width, screen_.height}});
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        KeyPress k;
        k.key = NamedKeyOf(e.key.keysym.sym, k.ch);
        if (k.key == NamedKey::None) break;
        const Uint16 mod = e.key.keysym.mod;
        k.ctrl = (mod & KMOD_CTRL) != 0;
        k.alt = (mod & KMOD_LALT) != 0 && (mod & KMOD_MODE) == 0;
        k.shift = (mod & KMOD_SHIFT) != 0;
        k.repeat = e.key.repeat != 0;
        if (e.type == SDL_KEYDOWN) t.KeyDown(k, queue_);
        else t.KeyUp(k, queue_);
        break;
      }
      case SDL_TEXTINPUT: {
        const SDL_Keymod mod = Sdl().GetModState();
        const bool ctrl = (mod & KMOD_CTRL) != 0 && (mod & KMOD_RALT) == 0;
        const bool alt = (mod & KMOD_LALT) != 0;
        if (!ctrl && !alt) t.Text(e.text.text, queue_);  // AltGr characters are text
        break;
      }
      case SDL_MOUSEMOTION:
        mouseX_ = e.motion.x, mouseY_ = e.motion.y;
        t.MouseMove(mouseX_, mouseY_, queue_);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const MouseButton b = e.button.button == SDL_BUTTON_LEFT ? MouseButton::Left
                              : e.button.button == SDL_BUTTON_RIGHT ? MouseButton::Right
                              : e.button.button == SDL_BUTTON_MIDDLE ? MouseButton::Middle
                                                                      : MouseButton::None;
        mouseX_ = e.button.x, mouseY_ = e.button.y;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // SDL stamps each event with its own clock, which TickCount reads too.
        if (down && b == MouseButton::Left) pressTimes_.push_back(e.button.timestamp);
        t.MouseButtonEvent(b, down, mouseX_, mouseY_, queue_);
        if (down && e.button.clicks == 2 && b != MouseButton::None && !QueueEmpty()) {
          Message& m = queue_.back();
          m.id = m.id + 2;  // the down message of a second click becomes the double-click message
        }
        break;
      }
      case SDL_MOUSEWHEEL:
        t.Wheel(e.wheel.y, mouseX_, mouseY_, queue_);
        break;
      default:
        break;
    }
  }

  // The program lays its screen out once, for the size it found at start:
  // a later size keeps what is drawn (the program repaints only what it
  // knows of) and shows grey where the window grew.
  void ResizeScreen(int width, int height) {
    std::vector<uint32_t> px(size_t(width) * size_t(height), 0xD0D0D0);
    const int w = std::min(width, screen_.width), h = std::min(height, screen_.height);
    for (int y = 0; y < h; ++y)
      std::copy_n(screen_.px.begin() + ptrdiff_t(size_t(y) * size_t(screen_.width)), w,
                  px.begin() + ptrdiff_t(size_t(y) * size_t(width)));
    screen_.width = width;
    screen_.height = height;
    screen_.px = std::move(px);
  }

  // How long a wait for input may block in one piece.
  int WaitSliceMs() const {
    if (audio_ != 0) return kShortWaitSliceMs;
    if (!script_) return kWaitSliceMs;
    // A script's held-back step is due at a known time; other steps may be due at any poll.
    const auto due = script_->PendingWaitEnd();
    if (!due) return kShortWaitSliceMs;
    return std::clamp(int(int32_t(*due - Sdl().GetTicks())), kShortWaitSliceMs, kWaitSliceMs);
  }

  // The program draws straight into the surface, and its canvas notes where
  // (Surface::touched). What changed there, against the frame last shown, is
  // handed to the window: a caret or a moving banner costs its own few
  // pixels, not the whole frame. And only a frame drawn on since the last
  // look is looked at; every kUndrawnCheckMs the whole frame is compared, so
  // a change made some other way is still shown.
  void PresentIfDue(uint32_t interval = kPresentIntervalMs) {
    const uint32_t now = Sdl().GetTicks();
    if (now - lastPresent_ < interval) return;
    lastPresent_ = now;
    const bool drawn = screen_.generation != lookedAtGeneration_;
    if (!wholeDue_ && !drawn && now - lastFullLook_ < kUndrawnCheckMs) return;
    ShowChanges(now - lastFullLook_ >= kUndrawnCheckMs);
  }

  // `whole`: compares the whole frame, not only the part drawn on.
  void ShowChanges(bool whole) {
    const uint32_t now = Sdl().GetTicks();
    lastPresent_ = now;
    lookedAtGeneration_ = screen_.generation;
    const Rect all = Bounds(screen_);
    Rect changed;
    if (wholeDue_ || shown_.size() != screen_.px.size()) {
      wholeDue_ = false;
      shown_ = screen_.px;
      changed = all;
    } else {
      if (whole) lastFullLook_ = now;
      changed = TakeChanges(whole ? all : Intersect(screen_.touched, all));
    }
    screen_.touched = {0, 0, 0, 0};
    if (!changed.Empty()) Show(changed);
  }

  // The box around the pixels of `look` that differ from the frame last
  // shown; they are copied into it.
  Rect TakeChanges(const Rect& look) {
    int32_t top = -1, bottom = 0, left = look.right, right = look.left;
    const size_t n = size_t(look.Width());
    for (int32_t y = look.top; y < look.bottom; ++y) {
      const uint32_t* now = screen_.Row(y) + look.left;
      uint32_t* was = shown_.data() + size_t(y) * size_t(screen_.width) + look.left;
      if (std::equal(now, now + n, was)) continue;
      if (top < 0) top = y;
      bottom = y + 1;
      int32_t l = 0, r = int32_t(n);
      while (now[l] == was[l]) ++l;
      while (now[r - 1] == was[r - 1]) --r;
      left = std::min(left, look.left + l), right = std::max(right, look.left + r);
      std::copy(now + l, now + r, was + l);
    }
    if (top < 0) return {0, 0, 0, 0};
    return {left, top, right, bottom};
  }

  void Show(const Rect& part) {
    pumpDue_ = true;  // showing talks to the window system, which may bring events along
    if (window_ == nullptr) return;
    SDL_Surface* target = Sdl().GetWindowSurface(window_);
    if (target == nullptr) return;
    SDL_Rect r{part.left, part.top, part.Width(), part.Height()};
    if (target != windowSurface_) {  // a new surface holds nothing yet
      windowSurface_ = target;
      r = {0, 0, screen_.width, screen_.height};
    }
    SDL_Surface* src = Sdl().CreateRGBSurfaceWithFormatFrom(screen_.px.data(), screen_.width, screen_.height, 32,
                                                          screen_.width * 4, SDL_PIXELFORMAT_RGB888);
    if (src == nullptr) return;
    SDL_Rect d = r;
    Sdl().UpperBlit(src, &r, target, &d);
    Sdl().FreeSurface(src);
    Sdl().UpdateWindowSurfaceRects(window_, &r, 1);
  }

  int width_, height_;
  bool fixed_;
  bool idleWaitDisabled_;
  SDL_Window* window_ = nullptr;
  Surface screen_;
  InputTranslator translator_;
  std::array<SDL_Cursor*, 4> cursors_{};
  SDL_AudioDeviceID audio_ = 0;
  SDL_AudioSpec audioSpec_{};
  uint32_t lastPresent_ = 0;
  bool wholeDue_ = true;  // the window lacks the picture: hand it all
  std::vector<uint32_t> shown_;  // the frame last handed to the window
  SDL_Surface* windowSurface_ = nullptr;  // the window's, as last drawn on
  uint64_t lookedAtGeneration_ = 0;
  uint32_t lastFullLook_ = 0;
  int idlePeeks_ = kIdlePeeksBetweenSteps;
  int emptyPeeks_ = 0;         // in a row
  int64_t lastPeekEndNs_ = 0;  // the thread's processor time
  double callerWorkNs_ = 0;    // smoothed
  uint32_t lastWorkLook_ = 0;
  uint32_t idleSince_ = 0;  // ticks at the first of the empty peeks in a row
  uint32_t audioEmptySince_ = 0;  // ticks, 0 while a sound plays
  int connectionFd_ = -1;      // of X11, for the idle wait
  bool pumpedByWait_ = false;  // the idle wait before this peek saw to the pump
  uint32_t lastPump_ = 0;
  bool pumpDue_ = false;
  int mouseX_ = 0, mouseY_ = 0;
};

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend(int width, int height, bool fixedSize, std::string_view scriptText) {
  std::vector<ScriptStep> steps;
  std::string error;
  if (!ParseScript(scriptText, steps, error)) FailRun("script " + error);
  gSdl = LoadSdl(error);
  if (gSdl == nullptr) {
    std::fprintf(stderr, "holvane: %s\n", error.c_str());
    return nullptr;
  }
  auto b = std::make_unique<SdlBackend>(width, height, fixedSize, std::move(steps), !scriptText.empty());
  if (!b->Init()) return nullptr;
  return b;
}

}  // namespace platform
