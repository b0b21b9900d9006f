#include "platform/process.hpp"

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/files.hpp"

extern char** environ;

namespace platform {
namespace {

constexpr int kHeapBlockLimit = 32 << 20;   // the largest block served from the heap (glibc's upper bound)
constexpr int kHeapKeptFree = 128 << 20;    // free memory at the heap's top kept before it is given back
constexpr int kHeapGrowthPad = 16 << 20;    // each growth of the heap adds this much beyond the request
// The heap's first growth: address space only, backed by memory where it is
// touched. Less than kHeapKeptFree, so that it is never given back.
constexpr int kHeapReserve = 96 << 20;
constexpr uintptr_t kHugePage = 2 << 20;
// The part of the reserve faulted in ahead, on a thread of its own, while
// the start-up goes on: where a page fault costs many microseconds (a
// virtual machine), the first large buffers (the screen, a relief) no longer
// pay for their pages on the main thread.
constexpr uintptr_t kHeapPrefault = 16 << 20;
constexpr int kMadvisePopulateWrite = 23;  // Linux 5.14 on; older kernels refuse it, which changes nothing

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

int Spawn(const std::vector<std::string>& argv, bool quiet, pid_t& pid) {
  if (argv.empty() || argv[0].empty()) return ENOENT;
  std::vector<std::string> osArgs;
  osArgs.reserve(argv.size());
  for (const auto& a : argv) osArgs.push_back(ToOsName(a));
  std::vector<char*> ptrs;
  for (auto& a : osArgs) ptrs.push_back(a.data());
  ptrs.push_back(nullptr);
  SpawnSetup setup;
  PrepareSpawn(setup, quiet);
  // glibc reports a failed exec (missing or not executable program) here.
  return posix_spawnp(&pid, osArgs[0].c_str(), &setup.actions, &setup.attr, ptrs.data(), environ);
}

int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

bool StartProgram(const std::vector<std::string>& argv, int& err) {
  ReapFinishedChildren();
  pid_t pid = 0;
  err = Spawn(argv, false, pid);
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

namespace {

// Writes nothing: pages already there stay as they are, missing ones come
// in zeroed, as a first touch would bring them.
void PrefaultHeapAhead(uintptr_t first, uintptr_t bytes) {
  if (bytes == 0) return;
  try {
    std::thread([first, bytes] {
      madvise(reinterpret_cast<void*>(first), bytes, kMadvisePopulateWrite);
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the pages come in as they are touched.
  }
}

// The heap's next growth starts on a huge page: the part of a huge page
// between the break and the boundary could only take small pages, a fault
// each. The skipped addresses are never touched, so they cost no memory;
// malloc takes the moved break for another's growth and goes on above it.
void SkipToHugePageBoundary() {
  const auto brk = reinterpret_cast<uintptr_t>(sbrk(0));
  if (brk == uintptr_t(-1)) return;
  const uintptr_t gap = ((brk + kHugePage - 1) & ~(kHugePage - 1)) - brk;
  if (gap != 0) sbrk(intptr_t(gap));
}

}  // namespace

void TuneHeapForLargeBuffers() {
  // Failures leave glibc's defaults, which are correct, only slower.
  mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
  mallopt(M_TRIM_THRESHOLD, kHeapKeptFree);
  mallopt(M_TOP_PAD, kHeapGrowthPad);
  BackHeapWithHugePages();
}

void BackHeapWithHugePages() {
  // One growth of the heap by the reserve (a block too large for the heap's
  // free top, freed at once: the top is kept), then huge pages for it. The
  // kernel follows the advice only where transparent huge pages are allowed
  // on advice; elsewhere (and under an allocator that does not use the
  // program break) nothing changes.
  SkipToHugePageBoundary();
  const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
  mallopt(M_TOP_PAD, kHeapReserve);
  void* volatile block = std::malloc(size_t(kHeapBlockLimit) / 2);
  std::free(block);
  mallopt(M_TOP_PAD, kHeapGrowthPad);
  const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
  const uintptr_t first = (before + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t last = after & ~(kHugePage - 1);
  if (before == uintptr_t(-1) || after == uintptr_t(-1) || last <= first) return;
  madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  PrefaultHeapAhead(first, std::min<uintptr_t>(last - first, kHeapPrefault));
}

}  // namespace platform
