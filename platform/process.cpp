#include "platform/process.hpp"

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/files.hpp"

extern char** environ;

namespace platform {
namespace {

constexpr int kHeapBlockLimit = 32 << 20;   // the largest block served from the heap (glibc's upper bound)
constexpr int kHeapKeptFree = 128 << 20;    // free memory at the heap's top kept before it is given back
constexpr int kHeapGrowthPad = 16 << 20;    // each growth of the heap adds this much beyond the request
// Children started without waiting; reaped by pid only, so that children
// other parts of the process start are never taken from them.
std::vector<pid_t> StartedChildren;

// Owns the spawn attributes and file actions for one call.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

void PrepareSpawn(SpawnSetup& s, bool quiet) {
  if (quiet) {
    posix_spawn_file_actions_addopen(&s.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&s.actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&s.actions, 1, 2);
  }
  // Open serial ports and files of ours must not stay open in a browser
  // that outlives the program.
  posix_spawn_file_actions_addclosefrom_np(&s.actions, 3);
  // The child starts with no blocked signals and default actions, whatever
  // the window library did to ours.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGUSR1, SIGUSR2})
    sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&s.attr, &none);
  posix_spawnattr_setsigdefault(&s.attr, &defaults);
  posix_spawnattr_setflags(&s.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

int Spawn(const std::vector<std::string>& argv, bool quiet, pid_t& pid, const std::string& folder = {}) {
  if (argv.empty() || argv[0].empty()) return ENOENT;
  std::vector<std::string> osArgs;
  osArgs.reserve(argv.size());
  for (const auto& a : argv) osArgs.push_back(ToOsName(a));
  std::vector<char*> ptrs;
  for (auto& a : osArgs) ptrs.push_back(a.data());
  ptrs.push_back(nullptr);
  SpawnSetup setup;
  PrepareSpawn(setup, quiet);
  // The child's own working folder; ours stays as it is. A folder that
  // cannot be entered fails the start, as a missing program does.
  const std::string osFolder = folder.empty() ? std::string() : ToOsName(folder);
  if (!osFolder.empty()) posix_spawn_file_actions_addchdir_np(&setup.actions, osFolder.c_str());
  // glibc reports a failed exec (missing or not executable program) here.
  return posix_spawnp(&pid, osArgs[0].c_str(), &setup.actions, &setup.attr, ptrs.data(), environ);
}

int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

bool StartProgram(const std::vector<std::string>& argv, int& err, const std::string& folder) {
  ReapFinishedChildren();
  pid_t pid = 0;
  err = Spawn(argv, false, pid, folder);
  if (err) return false;
  StartedChildren.push_back(pid);
  return true;
}

bool RunProcessAndWait(const std::vector<std::string>& argv, bool hidden, int& exitCode, int& err) {
  exitCode = -1;
  pid_t pid = 0;
  err = Spawn(argv, hidden, pid);
  if (err) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      err = errno;
      return false;
    }
  }
  exitCode = DecodeStatus(status);
  return true;
}

bool OpenDocument(const std::string& pathOrUrl) {
  const char* opener = std::getenv("HOLVANE_OPEN_COMMAND");
  // xdg-open takes an argument that starts with "-" for an option.
  const std::string arg = (!pathOrUrl.empty() && pathOrUrl[0] == '-') ? "./" + pathOrUrl : pathOrUrl;
  int err = 0;
  return StartProgram({opener && *opener ? opener : "xdg-open", arg}, err);
}

void ReapFinishedChildren() {
  size_t kept = 0;
  for (pid_t pid : StartedChildren) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    // 0: still running. -1 with ECHILD: someone else reaped it; forget it.
    if (r == 0 || (r < 0 && errno == EINTR)) StartedChildren[kept++] = pid;
  }
  StartedChildren.resize(kept);
}

size_t UnreapedChildCount() { return StartedChildren.size(); }

void TuneHeapForLargeBuffers() {
  // Failures leave glibc's defaults, which are correct, only slower.
  mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
  mallopt(M_TRIM_THRESHOLD, kHeapKeptFree);
  mallopt(M_TOP_PAD, kHeapGrowthPad);
}

}  // namespace platform
