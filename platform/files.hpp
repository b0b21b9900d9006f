#pragma once
// File and folder calls with the results a Windows program expects: existing
// names are found without regard to ASCII case, attributes come as the
// Windows bits, folders are searched with "*" and "?" patterns.
//
// Names going in and coming out are Windows-1252 bytes, as the program holds
// every text; they become UTF-8 only where they are handed to the operating
// system (the Os* helpers). Paths use "/". Errors are errno numbers (0 = no
// error) so that core/ can map them onto its own codes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Attribute bits of directory searches and attribute calls.
inline constexpr uint32_t kFileAttrReadOnly = 0x01;
inline constexpr uint32_t kFileAttrHidden = 0x02;
inline constexpr uint32_t kFileAttrSystem = 0x04;
inline constexpr uint32_t kFileAttrVolume = 0x08;
inline constexpr uint32_t kFileAttrDirectory = 0x10;
inline constexpr uint32_t kFileAttrArchive = 0x20;
inline constexpr uint32_t kFileAttrAny = 0x3F;

// Windows-1252 name -> the UTF-8 name the operating system sees.
std::string ToOsName(std::string_view cp1252);
// UTF-8 name from the operating system -> Windows-1252; a character the
// code page lacks (or a byte that is no UTF-8) becomes an escape that
// ToOsName turns back into the same bytes (codepage.hpp), and that the
// screen fonts draw as that one character.
std::string FromOsName(std::string_view utf8);

// The path as it exists on disk: when the exact path does not exist, each
// component is matched without regard to ASCII case in its folder (the first
// match in sorted order wins). From the first component that matches nothing
// on, the path keeps exactly the given spelling, so new files get the name
// the program gives them.
std::string ResolveExistingPath(const std::string& path);
// ResolveExistingPath, converted for the operating system: the name to pass
// to fopen() and friends.
std::string OsPath(const std::string& path);

bool FileExists(const std::string& path);    // a file; folders do not count
bool FolderExists(const std::string& path);  // a folder
// A regular file (links followed) that this user may execute.
bool IsExecutableFile(const std::string& path);
// Size in bytes of a file; -1 when there is none (or it is a folder).
int64_t FileSize(const std::string& path);

// What a file is now, for caches of what was read from it: device, inode,
// size, modification time (ns) and how often this process has opened that
// file (device and inode) for writing. The count sees what the clock's
// granularity hides: a rewrite in place of the same size within one tick,
// or an inode number that a file made after a deleted one takes again. A
// rename onto a name shows as another inode. Counts are kept in slots by a
// hash of device and inode: files sharing a slot share the count, which only
// drops such a cache more often. Writers in other processes are seen by the
// file's size, times and inode.
struct FileIdentity {
  uint64_t device = 0, inode = 0;
  int64_t size = -1, modifiedNs = 0;
  uint32_t writes = 0;
  bool operator==(const FileIdentity&) const = default;
};
// False (id cleared) when there is no such file.
bool ReadFileIdentity(const std::string& path, FileIdentity& id);
// Called by everything here that opens a file for writing, with what fstat
// gave for the open file.
void NoteFileWritten(uint64_t device, uint64_t inode);

int DeleteFile(const std::string& path);
// One rename(2): an existing file of the new name is replaced in the same
// step, never erased first.
int RenameFile(const std::string& from, const std::string& to);
// Copies a file over (or to) the target through WriteFileReplacing.
int CopyFile(const std::string& from, const std::string& to);
// One folder; EEXIST when a folder (or file) of that name exists.
int MakeFolder(const std::string& path);
// Every missing folder along the path.
int MakeFolderPath(const std::string& path);
int RemoveFolder(const std::string& path);  // an empty folder

// A private folder under the system's temporary folder, removed with all it
// holds when the object goes: for conversions that must not touch the work
// files. Path() ends in "/"; empty when no folder could be made. Its files
// are thrown away, never read after a crash: writers need not wait for them
// to reach the disk (InScratchFolder).
class TScratchFolder {
 public:
  TScratchFolder();
  ~TScratchFolder();
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;
  bool Ready() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// True when the path lies in a scratch folder that still exists.
bool InScratchFolder(const std::string& path);

std::string CurrentFolder();  // full path without a trailing "/" (but "/" itself)
int SetCurrentFolder(const std::string& path);
std::string ExecutableFolder();  // folder of the running program, ending in "/"
// The full path of a name relative to the current folder, with "." and ".."
// folded and repeated "/" removed; a trailing "/" stays. An empty name gives
// the current folder followed by "/".
std::string FullPath(const std::string& path);
// The one name of an existing file or folder as the system reaches it:
// every link followed, "." and ".." taken after the links they follow (so
// "A/link/../x" is the "x" beside the link's target, not "A/x"). Empty when
// the path does not exist.
std::string RealPath(const std::string& path);

// Files: kFileAttrArchive, plus kFileAttrReadOnly when the owner may not
// write. Folders: kFileAttrDirectory.
int GetFileAttributes(const std::string& path, uint32_t& attributes);
// Only the read-only bit has an effect: set, it takes away every write
// permission; clear, it gives the owner write permission back.
int SetFileAttributes(const std::string& path, uint32_t attributes);

// One entry of a directory search.
struct FindEntry {
  std::string name;          // Windows-1252, without folder
  int64_t size = 0;          // bytes; 0 for folders
  bool isFolder = false;
  uint32_t attributes = 0;   // as GetFileAttributes
  int64_t modifiedTime = 0;  // seconds since 1970-01-01 UTC
};

// A running search: the matching entries, taken when it starts.
struct FindState {
  bool started = false;
  std::vector<FindEntry> entries;
  size_t next = 0;
};

// Starts a search for folder/pattern; the pattern's last component may hold
// "*" and "?" (matched without regard to ASCII case; "x.*" also matches "x").
// Files are found whatever the mask; folders only when it holds
// kFileAttrDirectory. "." and ".." are never reported. 0 and the first entry,
// or ENOENT when nothing matches (state.started stays false then).
int FindFirst(const std::string& pattern, uint32_t attributeMask, FindState& state,
              FindEntry& entry);
// 0 and the next entry, or ENOENT at the end and for a search never started.
int FindNext(FindState& state, FindEntry& entry);
void FindClose(FindState& state);
// Whether a name matches a search pattern, as FindFirst compares them.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// Bytes free to the user on the file system that holds the folder; -1 only
// when the system cannot tell.
int64_t FreeBytes(const std::string& folder);
// A seam for tests: FreeBytes answers bytes while it is 0 or more; a
// negative value gives the file system's answers back.
void InjectFreeBytes(int64_t bytes);

// The whole file into bytes.
int ReadWholeFile(const std::string& path, std::string& bytes);
// Writes a file in place of another without ever leaving half a file: a
// temporary file in the same folder is written and flushed to disk, renamed
// over the target, and the folder is flushed. On failure the old file stays
// as it was and the temporary file is removed.
int WriteFileReplacing(const std::string& path, std::string_view bytes);
int WriteFileReplacing(const std::string& path, const void* data, size_t size);

}  // namespace platform

namespace platform {

// A second name for an existing file (both names in the same file system);
// EEXIST when the new name is taken.
int MakeHardLink(const std::string& from, const std::string& to);
// Flushes a folder's entries to disk, so that renames in it survive a crash.
int FlushFolder(const std::string& folder);

// A file written piece by piece in place of another, without ever leaving
// half a file: Begin creates a temporary file beside the target, Write
// appends to it, Commit flushes it to disk, gives it the old file's mode and
// renames it over the target. A failed Commit, Abandon or the destructor
// remove the temporary file and leave the old file as it was.
class TReplacingFile {
 public:
  TReplacingFile() = default;
  ~TReplacingFile();
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  int Begin(const std::string& path);
  int Write(const void* data, size_t size);
  int Commit();
  void Abandon();
  int Descriptor() const { return fd_; }
  const std::string& TemporaryName() const { return temp_; }  // OS name; empty when none

 private:
  std::string target_, folder_, temp_;
  int fd_ = -1;
  bool hadOld_ = false;
  uint32_t oldMode_ = 0;
};

}  // namespace platform
