#pragma once
// Starting other programs. Always an argument vector handed to the program
// itself, never a shell command line, so blanks, quotes and ";" in file names
// are just characters. Arguments are Windows-1252 like every program text and
// reach the program as UTF-8. Errors are errno numbers.
#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// Starts argv[0] (searched on PATH unless it holds a "/") and returns at
// once. The child is not waited for; finished children are collected by the
// next call and by ReapFinishedChildren. False with err when the program
// could not be started (missing, not executable). A folder given is the
// child's working folder (a relative argv[0] is then found from there);
// without one it works in ours.
bool StartProgram(const std::vector<std::string>& argv, int& err, const std::string& folder = {});

// Starts the program and waits for it without a time limit. True when it was
// started and its exit status read; exitCode is then its exit code, or 128 +
// the signal number when a signal ended it. `hidden` connects its standard
// input and output to /dev/null (it has no window to hide on this system).
bool RunProcessAndWait(const std::vector<std::string>& argv, bool hidden, int& exitCode, int& err);

// Opens a file or a link with the desktop's program for it (xdg-open, or the
// program named by HOLVANE_OPEN_COMMAND). True when that program started.
bool OpenDocument(const std::string& pathOrUrl);

// This process's heap for a program of large, short-lived buffers (picture
// rows, reliefs, record pages): blocks up to 32 MB come from the heap and
// freed memory stays with the process up to 128 MB, so that a buffer freed
// and taken again reuses pages already mapped instead of faulting in fresh
// zeroed ones every time (each fault costs microseconds, far more in a
// virtual machine). Called once as the program starts.
//
// Huge pages are not asked for. Where a virtual machine hands its free
// memory back to the host (free page reporting, which reports free blocks
// of 2 MB and more), a fresh 2 MB page is nearly always one the host has to
// fault in again, page by page: 16 MB of it took 45 ms where small pages,
// taken from memory the machine freed in small pieces, took 5-17 ms.
void TuneHeapForLargeBuffers();

// Collects children of StartProgram that have ended; the message pump calls it.
void ReapFinishedChildren();
// Children of StartProgram not collected yet.
size_t UnreapedChildCount();

}  // namespace platform
