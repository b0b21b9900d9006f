/*
 * Implements Windows-style file calls on POSIX: each public path is turned from Windows-1252 into
 * UTF-8 and resolved without regard to case by OsPath before the system call, and names read back
 * pass through FromOsName. Whole-file writes and copies go through TReplacingFile, which writes a
 * dot-named temporary file beside the target, syncs it, renames it over the target and syncs the
 * folder. A table of atomic counters, indexed by a hash of device and inode, counts writes for
 * ReadFileIdentity. FindFirst collects and sorts every match at once; FindNext only walks that
 * list.
 */
#include "platform/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/codepage.hpp"
#include "platform/folder_names.hpp"

namespace platform {
namespace {

// Closes a descriptor when the scope ends, so an early return cannot leak it.
struct FdGuard {
  int fd = -1;
  ~FdGuard() {
    if (fd >= 0) close(fd);
  }
  // Hands the descriptor to the caller and disarms the guard.
  int Release() {
    int r = fd;
    fd = -1;
    return r;
  }
};

struct DirGuard {
  DIR* dir = nullptr;
  ~DirGuard() {
    if (dir) closedir(dir);
  }
};

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Orders by ASCII-lowercased bytes, then by length, then by raw bytes, so names differing only in
// case still get a fixed order: "A" comes before "a" because 'A' is 0x41. Example: "abc" against
// "ABD" compares 'c' with 'd' and gives true.
bool LessNoCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto ca = uint8_t(AsciiLower(a[i])), cb = uint8_t(AsciiLower(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

bool NameExists(const std::string& osPath) {
  struct stat st;
  // lstat, so a dangling symbolic link counts as an existing name.
  return lstat(osPath.c_str(), &st) == 0;
}



// ResolveExistingPath on operating-system names.
std::string ResolveOs(const std::string& p) {
  if (p.empty() || NameExists(p)) return p;
  // Mostly the folder is there as written and only the name differs (or is
  // missing): one look into that folder instead of a walk from the root.
  const size_t last = p.rfind('/');
  // The shortcut needs a slash that is neither the first nor the last character: "/x" and "dir/"
  // take the full walk.
  if (last != std::string::npos && last > 0 && last + 1 < p.size()) {
    const std::string folder = p.substr(0, last), leaf = p.substr(last + 1);
    // "." and ".." are never matched as names; a folder missing as written also falls through to
    // the walk.
    if (leaf != "." && leaf != ".." && NameExists(folder)) {
      const std::string use = FolderEntryNoCase(folder, leaf);
      // When no entry matches (empty result) the leaf keeps its given spelling.
      return folder + '/' + (use.empty() ? leaf : use);
    }
  }
  std::string out;
  size_t pos = 0;
  // An absolute path starts the walk at "/", a relative one at the current folder (out empty).
  if (p[0] == '/') out = "/", pos = 1;
  for (;;) {
    const size_t slash = p.find('/', pos);
    const std::string comp = p.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    // Empty components (from "//" or a trailing "/"), "." and ".." are copied unchanged.
    if (!comp.empty() && comp != "." && comp != "..") {
      std::string use = comp;
      if (!NameExists(out + comp)) {
        use = FolderEntryNoCase(out, comp);
        // From the first component that matches nothing on, the rest of p is appended as given.
        if (use.empty()) return out + p.substr(pos);
      }
      out += use;
    } else {
      out += comp;
    }
    if (slash == std::string::npos) return out;
    out += '/';
    pos = slash + 1;
  }
}

int StatOs(const std::string& osPath, struct stat& st) {
  return stat(osPath.c_str(), &st) == 0 ? 0 : errno;
}

uint32_t AttributesOf(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return kFileAttrDirectory;
  // Only the owner's write bit decides read-only; hidden and system bits never appear.
  return kFileAttrArchive | ((st.st_mode & S_IWUSR) ? 0u : kFileAttrReadOnly);
}

int WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= size_t(n);
  }
  return 0;
}

// Copies until read returns 0; WriteAll covers short writes, and EINTR is retried on both sides.
int CopyFdContents(int from, int to) {
  char buf[65536];
  for (;;) {
    const ssize_t n = read(from, buf, sizeof buf);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (int err = WriteAll(to, buf, size_t(n))) return err;
  }
}

// Creates a new temporary file beside the target; its name starts with a dot
// so that directory listings of the program do not show it.
int CreateTempBeside(const std::string& osFolder, const std::string& base, std::string& tmp, int& fd) {
  // The name is folder + ".~" + at most 64 bytes of the base + pid + counter; O_EXCL makes a taken
  // name fail with EEXIST, and the next counter is tried, up to 100 times.
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = osFolder + ".~" + base.substr(0, 64) + "." + std::to_string(getpid()) + "." +
          std::to_string(++counter) + ".tmp";
    fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    struct stat st;
    // The temporary file is counted under its own device and inode; after the rename that inode
    // carries the target's name, so the count goes with it.
    if (fd >= 0 && fstat(fd, &st) == 0) NoteFileWritten(uint64_t(st.st_dev), uint64_t(st.st_ino));
    if (fd >= 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

void SyncFolder(const std::string& osFolder) {
  // Makes the rename itself durable; a file system that cannot sync folders
  // has still done the rename, so a failure here is not one of the write.
  FdGuard d{open(osFolder.empty() ? "." : osFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (d.fd >= 0) fsync(d.fd);
}

// Writes the target through a temporary file; `body` fills the open file.
template <typename Body>
int ReplaceFile(const std::string& path, Body body) {
  TReplacingFile file;
  if (int err = file.Begin(path)) return err;
  // Returning before Commit leaves the destructor of file to Abandon the temporary file.
  if (int err = body(file.Descriptor())) return err;  // the destructor removes the temporary file
  return file.Commit();
}

// "?" one character, "*" any run; ASCII case ignored.
bool MatchPlain(std::string_view p, std::string_view n) {
  // Greedy matching with backtracking to the last '*': on a mismatch the star takes one more name
  // character and matching resumes after it. Example: "*.t?t" on "a.b.txt" first pairs '.' at
  // index 1, fails at 'b', then lets the star take "a.b" and matches ".txt".
  size_t pi = 0, ni = 0, starP = std::string_view::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == '*') {
      starP = pi++;
      starN = ni;
    } else if (pi < p.size() && (p[pi] == '?' || AsciiLower(p[pi]) == AsciiLower(n[ni]))) {
      ++pi, ++ni;
    } else if (starP != std::string_view::npos) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // Trailing stars have already been skipped, as they match an empty rest.
  return pi == p.size();
}

// The folder keeps its trailing '/', so a name can be appended directly; without a slash the
// folder is empty, meaning the current one.
std::string SplitFolder(const std::string& path, std::string& name) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    name = path;
    return {};
  }
  name = path.substr(slash + 1);
  return path.substr(0, slash + 1);
}

}  // namespace

std::string ToOsName(std::string_view cp1252) { return Cp1252ToUtf8(cp1252); }

// A character the code page lacks, or a byte that is no UTF-8, becomes an
// escape that ToOsName turns back into the same bytes (codepage.hpp), not a
// "?": every name a listing gives leads back to its file.
std::string FromOsName(std::string_view utf8) { return Utf8ToCp1252Escaped(utf8); }

// Conversion comes before resolution, so case matching compares the operating system's UTF-8
// names.
std::string OsPath(const std::string& path) { return ResolveOs(ToOsName(path)); }

std::string ResolveExistingPath(const std::string& path) { return FromOsName(OsPath(path)); }

bool FileExists(const std::string& path) {
  struct stat st;
  return StatOs(OsPath(path), st) == 0 && !S_ISDIR(st.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat st;
  return StatOs(OsPath(path), st) == 0 && S_ISDIR(st.st_mode);
}

bool IsExecutableFile(const std::string& path) {
  const std::string os = OsPath(path);
  struct stat st;
  // stat follows links, so a link to an executable regular file counts.
  return StatOs(os, st) == 0 && S_ISREG(st.st_mode) && access(os.c_str(), X_OK) == 0;
}

int64_t FileSize(const std::string& path) {
  struct stat st;
  // A failed stat also gives -1.
  if (StatOs(OsPath(path), st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return int64_t(st.st_size);
}

namespace {

constexpr size_t kWriteCountSlots = 1024;
std::array<std::atomic<uint32_t>, kWriteCountSlots> WriteCounts{};

// Device and inode are mixed by two multiplications; h >> 54 keeps the top 10 bits, 0..1023, which
// the modulo leaves as they are.
std::atomic<uint32_t>& WriteCountSlot(uint64_t device, uint64_t inode) {
  uint64_t h = (inode ^ (device * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
  return WriteCounts[size_t(h >> 54) % kWriteCountSlots];
}

}  // namespace

void NoteFileWritten(uint64_t device, uint64_t inode) {
  // Relaxed order: only the count matters, not its ordering with other memory.
  WriteCountSlot(device, inode).fetch_add(1, std::memory_order_relaxed);
}

bool ReadFileIdentity(const std::string& path, FileIdentity& id) {
  id = FileIdentity{};
  struct stat st;
  if (StatOs(OsPath(path), st) != 0 || !S_ISREG(st.st_mode)) return false;
  id.device = uint64_t(st.st_dev), id.inode = uint64_t(st.st_ino);
  id.size = int64_t(st.st_size);
  // Example: 5 s and 250 ns give 5000000250.
  id.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec);
  // Equal identities taken before and after mean no write this process counted in between, unless
  // another file shares the slot.
  id.writes = WriteCountSlot(id.device, id.inode).load(std::memory_order_relaxed);
  return true;
}

int DeleteFile(const std::string& path) {
  return unlink(OsPath(path).c_str()) == 0 ? 0 : errno;
}

int RenameFile(const std::string& from, const std::string& to) {
  const std::string src = OsPath(from);
  std::string dst = OsPath(to);
  // Renaming "a.txt" to "A.TXT" finds the source itself as the target;
  // the new spelling is what is wanted then.
  if (dst == src) dst = ToOsName(to);
  return rename(src.c_str(), dst.c_str()) == 0 ? 0 : errno;
}

int CopyFile(const std::string& from, const std::string& to) {
  // The source is opened first, so a missing source fails before any temporary file exists.
  FdGuard src{open(OsPath(from).c_str(), O_RDONLY | O_CLOEXEC)};
  if (src.fd < 0) return errno;
  struct stat st;
  if (fstat(src.fd, &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  // The copy takes the old target's mode when there was one (Begin records it), not the source's.
  return ReplaceFile(to, [&](int fd) { return CopyFdContents(src.fd, fd); });
}

int MakeFolder(const std::string& path) {
  const std::string os = OsPath(path);
  // Checked with lstat, so a file or a dangling link of that name also gives EEXIST.
  if (NameExists(os)) return EEXIST;
  return mkdir(os.c_str(), 0777) == 0 ? 0 : errno;
}

int MakeFolderPath(const std::string& path) {
  const std::string os = OsPath(path);
  // Example: "/a/b/c" tries "/a", "/a/b", then "/a/b/c" at the end; prefixes ending in '/' (from
  // "//") are skipped, and EEXIST from a folder made meanwhile is not an error.
  for (size_t pos = 1; pos <= os.size(); ++pos) {
    if (pos < os.size() && os[pos] != '/') continue;
    const std::string prefix = os.substr(0, pos);
    if (prefix.empty() || prefix.back() == '/' || NameExists(prefix)) continue;
    if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return errno;
  }
  // A last component that exists as a file is skipped by NameExists above; this check turns it
  // into ENOTDIR.
  return FolderExists(path) ? 0 : ENOTDIR;
}

int RemoveFolder(const std::string& path) {
  return rmdir(OsPath(path).c_str()) == 0 ? 0 : errno;
}

std::string CurrentFolder() {
  std::string buf(256, '\0');
  // The buffer doubles on ERANGE; any other failure gives "/".
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return "/";
    buf.resize(buf.size() * 2);
  }
  buf.resize(std::strlen(buf.c_str()));
  return FromOsName(buf);
}

int SetCurrentFolder(const std::string& path) {
  return chdir(OsPath(path).c_str()) == 0 ? 0 : errno;
}

std::string ExecutableFolder() {
  std::string buf(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
  // Without the link, the current folder is used.
  if (n <= 0) return CurrentFolder() + "/";
  buf.resize(size_t(n));
  // Kept through the last '/', so the result ends in "/".
  return FromOsName(buf.substr(0, buf.rfind('/') + 1));
}

std::string FullPath(const std::string& path) {
  std::string cwd = CurrentFolder();
  // Purely textual, with no links followed. Example: current folder "/home/u" and "../x/./y/" give
  // "/home/x/y/".
  if (path.empty()) return cwd == "/" ? cwd : cwd + "/";
  const std::string whole = path[0] == '/' ? path : cwd + "/" + path;
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= whole.size()) {
    size_t slash = whole.find('/', pos);
    if (slash == std::string::npos) slash = whole.size();
    const std::string comp = whole.substr(pos, slash - pos);
    if (comp == "..") {
      // ".." at the root stays at the root.
      if (!parts.empty()) parts.pop_back();
    } else if (!comp.empty() && comp != ".") {
      parts.push_back(comp);
    }
    pos = slash + 1;
  }
  std::string out;
  for (const auto& part : parts) out += "/" + part;
  // No parts left (as for "/" or "/..") gives "/".
  if (out.empty() || path.back() == '/') out += "/";
  return out;
}

std::string RealPath(const std::string& path) {
  // With nullptr, realpath allocates the result, freed below.
  char* real = realpath(OsPath(path).c_str(), nullptr);
  if (real == nullptr) return {};
  const std::string name = FromOsName(real);
  std::free(real);
  return name;
}

int GetFileAttributes(const std::string& path, uint32_t& attributes) {
  struct stat st;
  attributes = 0;
  if (int err = StatOs(OsPath(path), st)) return err;
  attributes = AttributesOf(st);
  return 0;
}

int SetFileAttributes(const std::string& path, uint32_t attributes) {
  const std::string os = OsPath(path);
  struct stat st;
  if (int err = StatOs(os, st)) return err;
  // All permission bits, setuid, setgid and sticky included, are kept.
  mode_t mode = st.st_mode & 07777;
  if (attributes & kFileAttrReadOnly)
    mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
  else
    mode |= S_IWUSR;
  // No chmod when the mode already fits.
  if (mode == (st.st_mode & 07777)) return 0;
  return chmod(os.c_str(), mode) == 0 ? 0 : errno;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // Example: "*.*" against "README" fails here for want of a dot, then "*" alone matches.
  if (MatchPlain(pattern, name)) return true;
  // Windows lets "*.*" and "x.*" match names that have no dot at all.
  return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
         name.find('.') == std::string_view::npos &&
         MatchPlain(pattern.substr(0, pattern.size() - 2), name);
}

int FindFirst(const std::string& pattern, uint32_t attributeMask, FindState& state,
              FindEntry& entry) {
  FindClose(state);
  std::string namePattern;
  const std::string folder = SplitFolder(pattern, namePattern);
  const std::string osFolder = OsPath(folder);
  DirGuard d{opendir(osFolder.empty() ? "." : osFolder.c_str())};
  // A file used as a folder reads as nothing found.
  if (!d.dir) return errno == ENOTDIR ? ENOENT : errno;
  while (const dirent* e = readdir(d.dir)) {
    if (IsDotOrDotDot(e->d_name)) continue;
    FindEntry found;
    found.name = FromOsName(e->d_name);
    // Matched on the Windows-1252 name, the form callers see.
    if (!WildcardMatch(namePattern, found.name)) continue;
    struct stat st;
    // stat follows links; for a dangling link lstat describes the link itself; an entry neither
    // call can stat is skipped.
    if (StatOs(osFolder + e->d_name, st) != 0 && lstat((osFolder + e->d_name).c_str(), &st) != 0)
      continue;
    found.isFolder = S_ISDIR(st.st_mode);
    if (found.isFolder && !(attributeMask & kFileAttrDirectory)) continue;
    found.size = found.isFolder ? 0 : int64_t(st.st_size);
    found.attributes = AttributesOf(st);
    found.modifiedTime = int64_t(st.st_mtime);
    state.entries.push_back(std::move(found));
  }
  // Sorting makes the order independent of the order readdir returns.
  std::sort(state.entries.begin(), state.entries.end(),
            [](const FindEntry& a, const FindEntry& b) { return LessNoCase(a.name, b.name); });
  // started stays false, so later FindNext calls give ENOENT.
  if (state.entries.empty()) return ENOENT;
  state.started = true;
  return FindNext(state, entry);
}

int FindNext(FindState& state, FindEntry& entry) {
  if (!state.started || state.next >= state.entries.size()) return ENOENT;
  entry = state.entries[state.next++];
  return 0;
}

void FindClose(FindState& state) {
  state.started = false;
  state.entries.clear();
  state.next = 0;
}

namespace {
int64_t InjectedFreeBytes = -1;
}  // namespace

void InjectFreeBytes(int64_t bytes) { InjectedFreeBytes = bytes; }

int64_t FreeBytes(const std::string& folder) {
  // An injected value of 0 or more takes the place of statvfs.
  if (InjectedFreeBytes >= 0) return InjectedFreeBytes;
  struct statvfs vfs;
  const std::string os = OsPath(folder);
  if (statvfs(os.empty() ? "." : os.c_str(), &vfs) != 0) return -1;
  // f_bavail counts the blocks free to unprivileged users, in units of f_frsize.
  return int64_t(vfs.f_bavail) * int64_t(vfs.f_frsize);
}

int ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  FdGuard f{open(OsPath(path).c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0) return errno;
  struct stat st;
  if (fstat(f.fd, &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  // The size only reserves space; reading goes on until read returns 0, and on an error bytes is
  // left empty.
  bytes.reserve(size_t(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = read(f.fd, buf, sizeof buf);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      bytes.clear();
      return errno;
    }
    bytes.append(buf, size_t(n));
  }
}

int WriteFileReplacing(const std::string& path, std::string_view bytes) {
  return ReplaceFile(path, [&](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); });
}

int WriteFileReplacing(const std::string& path, const void* data, size_t size) {
  return WriteFileReplacing(path, std::string_view(static_cast<const char*>(data), size));
}

}  // namespace platform

namespace platform {

int MakeHardLink(const std::string& from, const std::string& to) {
  // Both names are resolved, so a target existing in another case gives EEXIST.
  return link(OsPath(from).c_str(), OsPath(to).c_str()) == 0 ? 0 : errno;
}

int FlushFolder(const std::string& folder) {
  // An empty folder means the current folder.
  const std::string os = folder.empty() ? std::string(".") : OsPath(folder);
  FdGuard d{open(os.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (d.fd < 0) return errno;
  return fsync(d.fd) == 0 ? 0 : errno;
}

namespace {

// The full paths of the scratch folders alive, each ending in "/".
std::vector<std::string> LiveScratchFolders;

}  // namespace

TScratchFolder::TScratchFolder() {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  // When the system's temporary folder is unknown, /tmp is used; mkdtemp replaces the XXXXXX in
  // place.
  std::string pattern = ((ec ? std::filesystem::path("/tmp") : base) / "holvane-scratch-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern + "/";
  // Only a folder actually made is registered, as a full path for InScratchFolder.
  if (!path_.empty()) LiveScratchFolders.push_back(FullPath(path_));
}

TScratchFolder::~TScratchFolder() {
  if (path_.empty()) return;
  const std::string full = FullPath(path_);
  // Searched from the back and only one entry is removed, so equal paths registered twice are
  // taken out one per object.
  for (size_t i = LiveScratchFolders.size(); i-- > 0;)
    if (LiveScratchFolders[i] == full) {
      LiveScratchFolders.erase(LiveScratchFolders.begin() + ptrdiff_t(i));
      break;
    }
  std::error_code ec;
  // The error_code form does not throw; a failure to remove is ignored.
  std::filesystem::remove_all(path_, ec);
}

bool InScratchFolder(const std::string& path) {
  if (LiveScratchFolders.empty()) return false;
  const std::string full = FullPath(path);
  // Each registered folder ends in "/", so a prefix match cannot take in a sibling whose name only
  // begins the same way.
  return std::any_of(LiveScratchFolders.begin(), LiveScratchFolders.end(),
                     [&](const std::string& folder) { return full.compare(0, folder.size(), folder) == 0; });
}

}  // namespace platform

namespace platform {

TReplacingFile::~TReplacingFile() { Abandon(); }

int TReplacingFile::Begin(const std::string& path) {
  // Any temporary file from an earlier Begin is removed first.
  Abandon();
  target_ = OsPath(path);
  const size_t slash = target_.rfind('/');
  folder_ = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
  const std::string base = target_.substr(folder_.size());
  // A target ending in '/' leaves an empty base.
  if (base.empty()) return EISDIR;
  struct stat old;
  hadOld_ = stat(target_.c_str(), &old) == 0;
  if (hadOld_ && S_ISDIR(old.st_mode)) return EISDIR;
  // Only permission bits are kept, for Commit's fchmod.
  oldMode_ = hadOld_ ? uint32_t(old.st_mode & 07777) : 0;
  return CreateTempBeside(folder_, base, temp_, fd_);
}

int TReplacingFile::Write(const void* data, size_t size) {
  if (fd_ < 0) return EBADF;
  return WriteAll(fd_, static_cast<const char*>(data), size);
}

int TReplacingFile::Commit() {
  if (fd_ < 0) return EBADF;
  int err = 0;
  // The steps run as mode, fsync, close, rename; the first failure skips the rest and the
  // temporary file is unlinked, leaving the target as it was.
  if (hadOld_ && fchmod(fd_, mode_t(oldMode_)) != 0) err = errno;
  if (!err && fsync(fd_) != 0) err = errno;
  const int fd = fd_;
  // Cleared before close, so Abandon never closes this descriptor a second time.
  fd_ = -1;
  if (close(fd) != 0 && !err) err = errno;
  if (!err && rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
  if (err) {
    unlink(temp_.c_str());
    temp_.clear();
    return err;
  }
  temp_.clear();
  // The folder is synced after the rename; a failure there is not reported.
  SyncFolder(folder_);
  return 0;
}

void TReplacingFile::Abandon() {
  // Repeated calls do nothing more, since fd_ and temp_ are cleared.
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
}

}  // namespace platform
