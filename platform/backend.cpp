#include "platform/backend.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/script.hpp"

namespace platform {
namespace {

std::unique_ptr<Backend> gHost;
void (*gHostReplaced)() = nullptr;
volatile std::sig_atomic_t gTermination = 0;
void (*gWindowSystemLostHandler)() = nullptr;
bool gWindowSystemLost = false;

void OnTerminate(int) { gTermination = 1; }

bool ParseSize(const char* text, int& w, int& h) {
  if (text == nullptr) return false;
  int a = 0, b = 0;
  if (std::sscanf(text, "%dx%d", &a, &b) != 2 || a < 320 || b < 240 || a > 8192 || b > 8192) return false;
  w = a, h = b;
  return true;
}

}  // namespace

Backend::~Backend() = default;

void Backend::PostMessage(const Message& msg) { queue_.push_back(msg); }

namespace {

constexpr uint32_t kButtonBits = kMkLButton | kMkRButton | kMkMButton;

// The buttons held after a mouse message (its key-state bits), or -1 for a
// message that says nothing of them.
int64_t ButtonsAfter(const Message& m) {
  switch (m.id) {
    case kMsgMouseMove:
    case kMsgLButtonDown: case kMsgLButtonUp: case kMsgLButtonDblClk:
    case kMsgRButtonDown: case kMsgRButtonUp: case kMsgRButtonDblClk:
    case kMsgMButtonDown: case kMsgMButtonUp: case kMsgMButtonDblClk:
      return m.wParam & kButtonBits;
    default:
      return -1;
  }
}

bool IsPress(uint32_t id) {
  return id == kMsgLButtonDown || id == kMsgRButtonDown || id == kMsgMButtonDown || id == kMsgLButtonDblClk ||
         id == kMsgRButtonDblClk || id == kMsgMButtonDblClk;
}

}  // namespace

bool Backend::ButtonsStillYoung() {
  if (pumpsSinceChange_ < kPressSeenPumps) return true;
  // The time only within a bound of pumps: a clock that stands (a test's)
  // holds nothing for ever.
  return pumpsSinceChange_ < kPressHeldPumpsAtMost && TickCount() - changeTick_ < kPressSeenMs;
}

bool Backend::TakeQueued(Message& msg) {
  if (QueueEmpty()) {
    queue_.clear();
    queueHead_ = 0;
    ++pumpsSinceChange_;
    return false;
  }
  // The buttons as they changed last are held for the loops to see before
  // the next change is handed on.
  const int64_t after = ButtonsAfter(queue_[queueHead_]);
  const bool change = after >= 0 && uint32_t(after) != buttons_;
  if (change && ButtonsStillYoung()) {
    ++pumpsSinceChange_;
    return false;
  }
  msg = queue_[queueHead_++];
  if (msg.id == kMsgLButtonDown || msg.id == kMsgLButtonDblClk) {
    ++leftPresses_;
    leftPressTime_ = pressTimes_.empty() ? TickCount() : pressTimes_.front();
    if (!pressTimes_.empty()) pressTimes_.pop_front();
  }
  if (change) {
    buttons_ = uint32_t(after);
    changeTick_ = TickCount();
    pumpsSinceChange_ = 0;
  }
  const bool press = IsPress(msg.id);
  stepGap_ = press ? kIdlePeeksAfterPress : kIdlePeeksBetweenSteps;
  return true;
}

Backend& Host() {
  if (!gHost) gHost = CreateBackendFromEnvironment();
  return *gHost;
}

void SetHost(std::unique_ptr<Backend> backend) {
  if (gHost && gHostReplaced != nullptr) gHostReplaced();
  gHost = std::move(backend);
}

void SetHostReplacedListener(void (*listener)()) { gHostReplaced = listener; }

bool HostCreated() { return gHost != nullptr; }

std::unique_ptr<Backend> CreateBackendFromEnvironment() {
  std::string script;
  if (const char* path = std::getenv("HOLVANE_SCRIPT"); path != nullptr && *path != 0) {
    std::ifstream in(path, std::ios::binary);
    if (!in) FailRun(std::string("cannot read the script ") + path);
    std::stringstream ss;
    ss << in.rdbuf();
    script = ss.str();
    // Check the script before the window opens: a bad line is a failed run.
    std::vector<ScriptStep> steps;
    std::string error;
    if (!ParseScript(script, steps, error)) FailRun(std::string(path) + ": " + error);
  }
  int w = 1024, h = 768;
  const bool sized = ParseSize(std::getenv("HOLVANE_SIZE"), w, h);
  const char* headless = std::getenv("HOLVANE_HEADLESS");
  const bool wantHeadless = headless != nullptr && std::strcmp(headless, "1") == 0;
  const bool haveDisplay = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
  if (!wantHeadless && haveDisplay) {
    if (auto sdl = CreateSdlBackend(sized ? w : 0, sized ? h : 0, sized, script)) return sdl;
    std::fprintf(stderr, "holvane: no window could be opened; running headless\n");
  }
  return CreateHeadlessBackend(w, h, script);
}

void FailRun(std::string_view why) {
  std::fprintf(stderr, "holvane: %.*s\n", int(why.size()), why.data());
  std::fflush(stderr);
  std::_Exit(3);
}

void InstallTerminationHandler() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnTerminate;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  // A closed terminal (SIGHUP) and Ctrl+C (SIGINT) end the program as
  // SIGTERM does, its settings saved. One the starting shell set to be
  // ignored stays ignored: "nohup" asks to outlive the terminal, and a
  // background job is not meant to hear the terminal's Ctrl+C.
  for (const int sig : {SIGHUP, SIGINT}) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }
}

bool TerminationRequested() { return gTermination != 0; }

void ResetTerminationRequest() { gTermination = 0; }

void SetWindowSystemLostHandler(void (*handler)()) { gWindowSystemLostHandler = handler; }

void OnWindowSystemLost() {
  gWindowSystemLost = true;
  std::fprintf(stderr, "holvane: the connection to the window system is lost; ending\n");
  std::fflush(stderr);
  if (gWindowSystemLostHandler != nullptr) gWindowSystemLostHandler();
  std::_Exit(1);
}

bool WindowSystemLost() { return gWindowSystemLost; }

}  // namespace platform
