#pragma once
// Small helpers every folder's tests share: private folders, whole files,
// numbered text files and the count of message boxes shown.
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.hpp"

extern "C" char** environ;

namespace test_support {

// A fresh private folder (with its trailing slash) under the temporary
// folder, named as the system names it: a temporary folder reached through
// a symbolic link or ".." is resolved, as the current folder the code under
// test reads back always is.
inline std::string MakeTempFolder(const std::string& prefix) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
  return std::filesystem::canonical(mkdtemp(tmpl.data())).string() + "/";
}

// A file of the pictures some tests keep for the developers to look at, in
// the build's test folder ("test_output/"), whatever the current folder of
// the run: a test leaves nothing in its current folder, HOME or TMPDIR.
inline std::string OutputFile(const std::string& name) {
  std::error_code ec;
  std::filesystem::create_directories(HOLVANE_TEST_OUTPUT, ec);
  return (std::filesystem::path(HOLVANE_TEST_OUTPUT) / name).string();
}

// The whole file; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One line of a script's "texts" step: the cell box in pixels, whether the
// text was drawn whole (not cut by the clip or the screen edge), and the
// text in UTF-8 as drawn, its blanks kept.
struct TShownText {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool whole = false;
  std::string text;
};

// The texts a "texts" step wrote; none when the file cannot be read.
inline std::vector<TShownText> ShownTexts(const std::string& path) {
  std::vector<TShownText> shown;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    TShownText t;
    std::string how;
    fields >> t.left >> t.top >> t.right >> t.bottom >> how;
    std::getline(fields, t.text);
    if (!t.text.empty() && t.text[0] == ' ') t.text.erase(0, 1);  // the field separator
    t.whole = how == "whole";
    shown.push_back(std::move(t));
  }
  return shown;
}

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A JPEG file given an EXIF block (APP1 right after the start marker) that
// holds only the orientation, as phones write it; false when the file is no
// JPEG. The picture itself is not touched (a big one is never decoded).
inline bool AddExifOrientation(const std::string& path, uint16_t orientation) {
  std::vector<uint8_t> jpeg = ReadFileBytes(path);
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return false;
  // "Exif\0\0", a little-endian TIFF head, one IFD of one entry: 0x0112 SHORT 1.
  const std::vector<uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0,
                                     1, 0, 0, 0, uint8_t(orientation), uint8_t(orientation >> 8), 0, 0, 0, 0, 0, 0};
  const size_t length = exif.size() + 2;
  std::vector<uint8_t> segment = {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)};
  segment.insert(segment.end(), exif.begin(), exif.end());
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(jpeg.data()),
                                                                 std::streamsize(jpeg.size()));
  return true;
}

// A text file of numbered texts: text n reads "Text n".
inline void WriteNumberedTexts(const std::string& path, int count) {
  std::string file;
  for (int n = 0; n < count; ++n) {
    std::string line = "Text " + std::to_string(n);
    line.resize(40, ' ');
    file += line + "\r\n";
  }
  std::ofstream(path, std::ios::binary) << file;
}

// Message boxes shown so far: each sounds the warning beep first.
inline size_t MessageBoxesShown() {
  size_t n = 0;
  for (int kind : platform::Host().Beeps()) n += kind == 4;
  return n;
}

// An environment variable set for a scope, and put back as it was after it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_) ::setenv(name_, old_.c_str(), 1);
    else ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// Standard output of a command; "" when it cannot run.
inline std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ::pclose(p);
  return out;
}

// Runs argv (found on PATH) in `folder`, with HOME there too, input from
// /dev/null and output dropped; its exit code, -1 when it did not run.
inline int RunInFolder(const std::string& folder, const std::vector<std::string>& argv) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "HOME=", 5) != 0) env.emplace_back(*e);
  env.push_back("HOME=" + folder);
  std::vector<char*> envp, args;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> copy = argv;
  for (std::string& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int err = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// rs274, LinuxCNC's G-code reader, judges `program` in `folder` (with its
// trailing slash), with the tool table "tool.tbl" the caller wrote there:
// its exit code (0: accepted), and its canonical moves in `canon`. rs274
// keeps file names in short buffers (a long name is cut, and its parameter
// file is then written beside the folder under the cut name), so it runs in
// the folder on a copy of the program, every name short; its parameter
// file and its tool table's memory map (in HOME) stay in the folder.
inline int Rs274(const std::string& folder, const std::string& program, std::string& canon) {
  std::error_code ec;
  std::filesystem::copy_file(program, folder + "rs274_in.ngc", std::filesystem::copy_options::overwrite_existing, ec);
  std::filesystem::remove(folder + "rs274_canon.txt", ec);
  const int exitCode = RunInFolder(folder, {"rs274", "-g", "-v", "rs274.var", "-t", "tool.tbl", "rs274_in.ngc",
                                            "rs274_canon.txt"});
  canon = ReadFile(folder + "rs274_canon.txt");
  return exitCode;
}

// The queue tests run only on the CUPS scheduler of the tests' own, which
// tools/test.sh starts (CUPS_SERVER names its socket) with the capture
// backend: never on the machine's own scheduler and printers.
inline bool TestCupsRuns() {
  const char* backend = std::getenv("HOLVANE_TEST_CUPS_BACKEND");
  return backend != nullptr && std::getenv("CUPS_SERVER") != nullptr && std::filesystem::exists(backend);
}

// One queue test at a time on the tests' scheduler: a queue another test
// adds or removes meanwhile would move the rows of the printer list under a
// test's click. The lock lies in the scheduler's folder, which goes with it.
class CupsQueueLock {
 public:
  CupsQueueLock() {
    const char* server = std::getenv("CUPS_SERVER");
    if (server == nullptr) return;
    const std::string lock = (std::filesystem::path(server).parent_path() / "queues.lock").string();
    fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~CupsQueueLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  CupsQueueLock(const CupsQueueLock&) = delete;
  CupsQueueLock& operator=(const CupsQueueLock&) = delete;

 private:
  int fd_ = -1;
};

// What the tests' scheduler knows of its queues and jobs, and the last lines
// of its error log: printed when a job did not arrive.
inline std::string CupsState() {
  std::string state = RunCommand("lpstat -t 2>&1; lpstat -W all -o 2>&1");
  if (const char* server = std::getenv("CUPS_SERVER"))
    state += RunCommand("tail -n 20 '" + (std::filesystem::path(server).parent_path() / "log" / "error_log").string() +
                        "' 2>&1");
  return state;
}

// Goldens are rewritten from what the code writes now, instead of compared,
// when HOLVANE_WRITE_GOLDENS is set (then read the diff before committing).
inline bool WriteGoldens() { return std::getenv("HOLVANE_WRITE_GOLDENS") != nullptr; }

}  // namespace test_support
