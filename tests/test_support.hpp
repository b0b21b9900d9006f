#pragma once
// Small helpers every folder's tests share: private folders, whole files,
// numbered text files and the count of message boxes shown.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/backend.hpp"

namespace test_support {

// A fresh private folder (with its trailing slash) under the temporary folder.
inline std::string MakeTempFolder(const std::string& prefix) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
  return std::string(mkdtemp(tmpl.data())) + "/";
}

// The whole file; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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

// The queue tests run only on the CUPS scheduler of the tests' own, which
// tools/test.sh starts (CUPS_SERVER names its socket) with the capture
// backend: never on the machine's own scheduler and printers.
inline bool TestCupsRuns() {
  const char* backend = std::getenv("HOLVANE_TEST_CUPS_BACKEND");
  return backend != nullptr && std::getenv("CUPS_SERVER") != nullptr && std::filesystem::exists(backend);
}

// Goldens are rewritten from what the code writes now, instead of compared,
// when HOLVANE_WRITE_GOLDENS is set (then read the diff before committing).
inline bool WriteGoldens() { return std::getenv("HOLVANE_WRITE_GOLDENS") != nullptr; }

}  // namespace test_support
