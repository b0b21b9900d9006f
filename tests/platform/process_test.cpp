/*
 * Runs real programs through the process helpers on POSIX. RunProcessAndWait starts an argument
 * vector and reports the exit code or an errno, while StartProgram starts one without waiting, and
 * finished children are collected later through ReapFinishedChildren. OpenDocument starts the
 * opener named by HOLVANE_OPEN_COMMAND, and TuneHeapForLargeBuffers is checked inside a forked
 * child. Results are seen through files that touch creates in a fresh temporary folder.
 */
#include "platform/process.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>
#include <cstring>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform;

namespace {

struct TempFolder {
  std::string path;
  TempFolder() {
    // mkdtemp replaces the six X's in place and creates a folder that no other run shares.
    std::string tmpl = (fs::temp_directory_path() / "holvane_process_XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempFolder() {
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// A set, so the comparison ignores directory order.
std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Children of StartProgram end on their own; wait (boundedly) until all are collected.
bool AllChildrenReaped() {
  // At most 1000 rounds 10 ms apart, about ten seconds, before giving up.
  for (int i = 0; i < 1000; ++i) {
    ReapFinishedChildren();
    if (UnreapedChildCount() == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

TEST(Process, ArgumentsReachTheProgramUnparsed) {
  TempFolder t;
  int code = -1, err = -1;
  // The name holds a space and a semicolon; a single file with exactly that name shows the string
  // reached touch as one argument, with no shell splitting it.
  ASSERT_TRUE(RunProcessAndWait({"touch", t / "a b;c"}, true, code, err));
  EXPECT_EQ(err, 0);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Listing(t.path), std::set<std::string>{"a b;c"});
}

TEST(Process, ExitCodesAndFailures) {
  // A shell that kills itself with SIGTERM is reported as 128 + 15, the shell's convention for a
  // death by signal.
  const std::tuple<std::vector<std::string>, int> cases[] = {
      {{"sh", "-c", "exit 3"}, 3},
      {{"sh", "-c", "exit 0"}, 0},
      {{"sh", "-c", "kill -TERM $$"}, 128 + 15},
  };
  for (const auto& [argv, expected] : cases) {
    int code = -1, err = -1;
    ASSERT_TRUE(RunProcessAndWait(argv, false, code, err)) << argv[2];
    EXPECT_EQ(code, expected) << argv[2];
  }

  TempFolder t;
  // Written without the execute bit, so starting it fails with EACCES; an empty vector fails with
  // ENOENT.
  std::ofstream(t / "not-executable") << "#!/bin/sh\n";
  const std::tuple<std::vector<std::string>, int> failures[] = {
      {{"holvane-no-such-program"}, ENOENT},
      {{t / "missing"}, ENOENT},
      {{t / "not-executable"}, EACCES},
      {std::vector<std::string>{}, ENOENT},
  };
  for (const auto& [argv, expected] : failures) {
    // Both helpers must fail the same way and leave the same errno.
    int code = 0, err = 0;
    EXPECT_FALSE(RunProcessAndWait(argv, true, code, err));
    EXPECT_EQ(err, expected);
    EXPECT_FALSE(StartProgram(argv, err));
    EXPECT_EQ(err, expected);
  }
}

TEST(Process, StartedProgramsAreReaped) {
  TempFolder t;
  int err = -1;
  ASSERT_TRUE(StartProgram({"touch", t / "started"}, err));
  EXPECT_EQ(err, 0);
  ASSERT_TRUE(AllChildrenReaped());
  EXPECT_TRUE(fs::exists(t / "started"));
}

TEST(Process, OpenDocumentHandsOverOneArgument) {
  TempFolder t;
  const fs::path saved = fs::current_path();
  // touch is the opener here, with the temporary folder as working directory so the relative name
  // -n lands there; the listing shows it became a file rather than an option.
  setenv("HOLVANE_OPEN_COMMAND", "touch", 1);
  fs::current_path(t.path);
  EXPECT_TRUE(OpenDocument(t / "help page.html"));
  EXPECT_TRUE(OpenDocument("-n"));  // not an option of the opener
  ASSERT_TRUE(AllChildrenReaped());
  // Restored before the folder is removed when t goes out of scope.
  fs::current_path(saved);
  EXPECT_EQ(Listing(t.path), (std::set<std::string>{"help page.html", "-n"}));
  setenv("HOLVANE_OPEN_COMMAND", "holvane-no-such-opener", 1);
  // A missing opener is reported as failure by the call itself.
  EXPECT_FALSE(OpenDocument("x"));
  unsetenv("HOLVANE_OPEN_COMMAND");
}

// The heap after its tuning: a large block comes from the heap, its pages
// stay with the process when it is freed (the break does not move back),
// the next block of that size takes the same place, and blocks small and
// large, old and new, stay usable. Run in a child: the tuning is once per
// process.
TEST(Process, TunedHeapKeepsLargeFreedBlocksForTheNext) {
#if defined(HOLVANE_SANITIZED)
  GTEST_SKIP() << "the sanitizer's allocator does not use the program break";
#else
  // EXPECT_EXIT runs the block in a child process and passes only on exit code 0. Blocks allocated
  // before tuning must keep their bytes. The 24 MiB block must end between the old and new break,
  // the break must stay put after free, and the block must be handed back at the same address.
  EXPECT_EXIT(
      {
        constexpr size_t kLarge = size_t(24) << 20;
        std::vector<char*> old;
        for (int i = 0; i < 64; ++i) old.push_back(static_cast<char*>(std::malloc(size_t(100 + 37 * i))));
        for (size_t i = 0; i < old.size(); ++i) std::memset(old[i], int(i), size_t(100 + 37 * i));
        const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
        TuneHeapForLargeBuffers();
        auto* large = static_cast<unsigned char*>(std::malloc(kLarge));
        const auto at = reinterpret_cast<uintptr_t>(large);
        const auto grown = reinterpret_cast<uintptr_t>(sbrk(0));
        bool ok = large != nullptr && at + kLarge > before && at + kLarge <= grown;  // below the break, which it moved
        if (ok) std::memset(large, 7, kLarge);
        std::free(large);
        ok = ok && reinterpret_cast<uintptr_t>(sbrk(0)) == grown;
        void* again = std::malloc(kLarge);
        ok = ok && again == large;
        std::free(again);
        for (size_t i = 0; ok && i < old.size(); ++i)
          for (size_t k = 0; k < 100 + 37 * i; ++k) ok = ok && old[i][k] == char(i);
        for (int i = 0; ok && i < 1000; ++i) {
          void* p = std::malloc(size_t(16 + i * 13));
          ok = p != nullptr;
          std::free(p);
        }
        for (char* p : old) std::free(p);
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
#endif
}
