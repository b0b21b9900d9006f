// Names looked up without regard to case. The program's files are named as
// on a system that ignores case, so a name that is not in its folder as
// written is looked for among the folder's entries; the work folder is
// looked into hundreds of times a run, mostly for files that are not there.
// A folder's entries are kept and followed: the kernel tells of every entry
// made, removed or renamed in a watched folder (inotify), by this process or
// any other, before the call that made the change returns, and the kept
// names take each change in turn.
#pragma once

#include <string>
#include <string_view>

namespace platform {

bool EqualNoAsciiCase(std::string_view a, std::string_view b);
bool IsDotOrDotDot(const char* name);  // "." or ".."


// The entry of osFolder ("" for the current folder) whose name equals name
// ignoring ASCII case, the first in byte order when several do; "" when
// none does or the folder cannot be read. An absolute folder's entries are
// kept and followed; where the kernel cannot watch it, or lost track of its
// changes, the folder is read.
std::string FolderEntryNoCase(const std::string& osFolder, const std::string& name);

// Forgets the kept entries and stops watching (for tests).
void ResetFolderNames();

// For the program's end: the kept entries go and every later lookup reads
// its folder. Closing the kernel's watch waits for the kernel to retire its
// marks, several milliseconds here; that wait runs on a thread of its own
// while the end goes on, instead of in the exit after everything else.
void StopWatchingFolders();

}  // namespace platform
