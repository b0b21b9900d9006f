#include "platform/folder_names.hpp"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

namespace {

constexpr size_t kKeptFolders = 8;
constexpr size_t kMostKeptNames = 8192;  // a larger folder is read at each lookup
constexpr uint32_t kWatchedChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

struct TKeptFolder {
  std::string folder;
  dev_t device = 0;
  ino_t inode = 0;
  int watch = -1;
  bool current = false;  // names as the folder has them now
  uint64_t used = 0;
  std::vector<std::string> names;
};

struct TFolderNames {
  std::mutex lock;
  int events = -1;  // the inotify instance
  bool unwatched = false;  // the kernel offers none: every lookup reads its folder
  uint64_t clock = 0;
  std::vector<TKeptFolder> kept;
};

TFolderNames& State() {
  static TFolderNames state;
  return state;
}

bool ListFolder(const std::string& osFolder, std::vector<std::string>& names) {
  DIR* d = opendir(osFolder.empty() ? "." : osFolder.c_str());
  if (!d) return false;
  names.clear();
  while (const dirent* e = readdir(d))
    if (!IsDotOrDotDot(e->d_name)) names.emplace_back(e->d_name);
  closedir(d);
  return true;
}

std::string Pick(const std::vector<std::string>& names, const std::string& name) {
  const std::string* best = nullptr;
  for (const std::string& n : names)
    if (EqualNoAsciiCase(n, name) && (best == nullptr || n < *best)) best = &n;
  return best ? *best : std::string();
}

std::string ReadAndPick(const std::string& osFolder, const std::string& name) {
  std::vector<std::string> names;
  return ListFolder(osFolder, names) ? Pick(names, name) : std::string();
}

// A watch no kept folder uses any more goes.
void DropWatch(TFolderNames& s, TKeptFolder& k) {
  const int watch = k.watch;
  k.watch = -1;
  k.current = false;
  if (watch < 0) return;
  for (const TKeptFolder& other : s.kept)
    if (other.watch == watch) return;
  inotify_rm_watch(s.events, watch);
}

// One reported change to a kept folder's names: an entry made or removed
// (a rename is both) is made or removed in the kept names too, taken in the
// order the changes were made; anything else has the folder read again.
void TakeEvent(TKeptFolder& k, const inotify_event& e) {
  constexpr uint32_t kMade = IN_CREATE | IN_MOVED_TO, kGone = IN_DELETE | IN_MOVED_FROM;
  if ((e.mask & IN_IGNORED) != 0) k.watch = -1;  // the kernel took the watch off
  if (!k.current) return;
  if ((e.mask & (kMade | kGone)) == 0 || e.len == 0 || (e.mask & ~(kMade | kGone | IN_ISDIR)) != 0) {
    k.current = false;
    return;
  }
  const std::string name(e.name, strnlen(e.name, e.len));
  const auto at = std::find(k.names.begin(), k.names.end(), name);
  if ((e.mask & kMade) != 0 && at == k.names.end()) k.names.push_back(name);
  if ((e.mask & kGone) != 0 && at != k.names.end()) {
    *at = std::move(k.names.back());
    k.names.pop_back();
  }
  if (k.names.size() > kMostKeptNames) k.current = false;
}

// Every change reported since the last look.
void TakeEvents(TFolderNames& s) {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = read(s.events, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;  // EAGAIN: nothing more
    for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      for (TKeptFolder& k : s.kept) {
        if ((e->mask & IN_Q_OVERFLOW) != 0) k.current = false;  // changes were lost
        if (e->wd == k.watch) TakeEvent(k, *e);
      }
      at += ssize_t(sizeof(inotify_event) + e->len);
    }
  }
}

TKeptFolder& Slot(TFolderNames& s, const std::string& osFolder) {
  for (TKeptFolder& k : s.kept)
    if (k.folder == osFolder) return k;
  if (s.kept.size() < kKeptFolders) {
    s.kept.push_back({});
  } else {
    TKeptFolder* oldest = &s.kept.front();
    for (TKeptFolder& k : s.kept)
      if (k.used < oldest->used) oldest = &k;
    DropWatch(s, *oldest);
    std::swap(*oldest, s.kept.back());
  }
  TKeptFolder& k = s.kept.back();
  k = TKeptFolder{};
  k.folder = osFolder;
  return k;
}

}  // namespace

bool IsDotOrDotDot(const char* n) { return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)); }

bool EqualNoAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string FolderEntryNoCase(const std::string& osFolder, const std::string& name) {
  if (osFolder.empty() || osFolder[0] != '/') {  // kept by its full path, as the current folder may change
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr || here[0] != '/') return ReadAndPick(osFolder, name);
    return FolderEntryNoCase(osFolder.empty() ? std::string(here) : std::string(here) + "/" + osFolder, name);
  }
  TFolderNames& s = State();
  std::lock_guard<std::mutex> lock(s.lock);
  if (s.events < 0 && !s.unwatched) {
    s.events = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    s.unwatched = s.events < 0;
  }
  struct stat st {};
  if (s.unwatched || ::stat(osFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ReadAndPick(osFolder, name);
  TakeEvents(s);
  TKeptFolder& k = Slot(s, osFolder);
  k.used = ++s.clock;
  // Another folder under the same path (the old one moved or removed): its
  // own watch and entries.
  if (k.watch >= 0 && (k.device != st.st_dev || k.inode != st.st_ino)) DropWatch(s, k);
  if (k.current) return Pick(k.names, name);
  if (k.watch < 0) {
    // Watched before it is read: a change while it is read shows next time.
    k.watch = inotify_add_watch(s.events, osFolder.c_str(), kWatchedChanges);
    k.device = st.st_dev;
    k.inode = st.st_ino;
    if (k.watch < 0) return ReadAndPick(osFolder, name);
  }
  std::vector<std::string> names;
  if (!ListFolder(osFolder, names)) return {};
  std::string found = Pick(names, name);
  k.current = names.size() <= kMostKeptNames;
  k.names = k.current ? std::move(names) : std::vector<std::string>{};
  return found;
}

void StopWatchingFolders() {
  int events = -1;
  {
    TFolderNames& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    events = s.events;
    s.events = -1;
    s.unwatched = true;
    s.kept.clear();
  }
  if (events < 0) return;
  try {
    std::thread([events] { close(events); }).detach();
  } catch (const std::system_error&) {
    close(events);  // no thread to spare: the wait is here
  }
}

void ResetFolderNames() {
  TFolderNames& s = State();
  std::lock_guard<std::mutex> lock(s.lock);
  if (s.events >= 0) close(s.events);
  s.events = -1;
  s.unwatched = false;
  s.clock = 0;
  s.kept.clear();
}

}  // namespace platform
