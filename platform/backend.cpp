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

bool Backend::TakeQueued(Message& msg) {
  if (QueueEmpty()) {
    queue_.clear();
    queueHead_ = 0;
    return false;
  }
  msg = queue_[queueHead_++];
  const bool press = msg.id == kMsgLButtonDown || msg.id == kMsgRButtonDown || msg.id == kMsgMButtonDown;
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
}

bool TerminationRequested() { return gTermination != 0; }

void ResetTerminationRequest() { gTermination = 0; }

}  // namespace platform
