#include "platform/process.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using namespace platform;

namespace {

struct TempFolder {
  std::string path;
  TempFolder() {
    std::string tmpl = (fs::temp_directory_path() / "holvane_process_XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Children of StartProgram end on their own; wait (boundedly) until all are collected.
bool AllChildrenReaped() {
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
  ASSERT_TRUE(RunProcessAndWait({"touch", t / "a b;c"}, true, code, err));
  EXPECT_EQ(err, 0);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Listing(t.path), std::set<std::string>{"a b;c"});
}

TEST(Process, ExitCodesAndFailures) {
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
  std::ofstream(t / "not-executable") << "#!/bin/sh\n";
  const std::tuple<std::vector<std::string>, int> failures[] = {
      {{"holvane-no-such-program"}, ENOENT},
      {{t / "missing"}, ENOENT},
      {{t / "not-executable"}, EACCES},
      {std::vector<std::string>{}, ENOENT},
  };
  for (const auto& [argv, expected] : failures) {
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
  setenv("HOLVANE_OPEN_COMMAND", "touch", 1);
  fs::current_path(t.path);
  EXPECT_TRUE(OpenDocument(t / "help page.html"));
  EXPECT_TRUE(OpenDocument("-n"));  // not an option of the opener
  ASSERT_TRUE(AllChildrenReaped());
  fs::current_path(saved);
  EXPECT_EQ(Listing(t.path), (std::set<std::string>{"help page.html", "-n"}));
  setenv("HOLVANE_OPEN_COMMAND", "holvane-no-such-opener", 1);
  EXPECT_FALSE(OpenDocument("x"));
  unsetenv("HOLVANE_OPEN_COMMAND");
}
