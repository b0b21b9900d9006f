// Runs the real program headless in a copy of its folder, from another
// working folder, driven by scripts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct RunResult {
  int exitCode = -1;
  std::string stderrText;
};

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("holvane_run_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    program_ = root_ / "program";
    elsewhere_ = root_ / "elsewhere";
    fs::create_directories(elsewhere_);
    fs::copy(HOLVANE_PROGRAM_DIR, program_, fs::copy_options::recursive);
    // The built folder may hold what an earlier run left: start from the installation alone.
    for (const auto& e : fs::directory_iterator(program_)) {
      const std::string name = e.path().filename().string();
      const std::string ext = e.path().extension().string();
      if (name == "MENUREC.TXT" || (name.rfind("TRUV", 0) == 0 && ext == ".PAR") || ext == ".TMP" || ext == ".BAK" ||
          ext == ".TMR")
        fs::remove_all(e.path());
    }
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(root_);
  }

  RunResult Run(const std::string& script) {
    const fs::path scriptPath = root_ / "script.txt";
    std::ofstream(scriptPath) << script;
    const fs::path errPath = root_ / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, elsewhere_.c_str());
    std::vector<std::string> env = {"HOLVANE_HEADLESS=1", "HOLVANE_SCRIPT=" + scriptPath.string(),
                                    "HOLVANE_SIZE=1024x768", "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string exe = (program_ / "holvane").string();
    char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
    pid_t pid = 0;
    RunResult r;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data()) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.stderrText = ReadFile(errPath);
    return r;
  }

  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  fs::path root_, program_, elsewhere_;
};

TEST_F(ProgramRun, CloseAndYesEndsCleanly) {
  std::ofstream(program_ / "PLayer3.TMP") << "old tool";
  const RunResult r = Run("wait 2500\nclose\nanswer yes\n");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(fs::file_size(program_ / "TRUV.PAR"), 63913u);
  ASSERT_TRUE(fs::exists(program_ / "RELAR0.BAK"));
  EXPECT_EQ(fs::file_size(program_ / "RELAR0.BAK"), 0u);
  for (int n = 0; n <= 11; ++n) EXPECT_FALSE(fs::exists(program_ / ("PLayer" + std::to_string(n) + ".TMP"))) << n;
  const std::string journal = ReadFile(program_ / "MENUREC.TXT");
  EXPECT_EQ(Count(journal, "#0000 : Ende: "), 1) << journal;
  EXPECT_TRUE(std::regex_search(journal, std::regex(R"(#0000 : Ende:  \d\d\.\d\d\.\d\d  \d\d:\d\d:\d\d h \r\n)")))
      << journal;
  // Everything went to the program's folder, nothing to the folder it was started from.
  EXPECT_TRUE(fs::is_empty(elsewhere_));
}

TEST_F(ProgramRun, NoKeepsTheProgramAndAsksAgainOnTheNextClose) {
  const RunResult r = Run("wait 2500\nclose\nanswer no\nwait 500\nclose\nanswer yes\n");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "exit question answered no"), 1) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "exit question answered yes"), 1) << r.stderrText;
  EXPECT_EQ(Count(ReadFile(program_ / "MENUREC.TXT"), "Ende: "), 1);
}

TEST_F(ProgramRun, CloseDuringTheStartPauseIsAnsweredAfterStartUp) {
  const RunResult r = Run("wait 100\nclose\nanswer yes\n");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.stderrText, m, std::regex(R"(\[t=(\d+)\] exit question answered yes)")))
      << r.stderrText;
  // The pause is not cut short by a close request: about two seconds of polls.
  EXPECT_GE(std::stoi(m[1]), 2000);
}

TEST_F(ProgramRun, ScriptThatRunsOutEndsTheRunWithYes) {
  const RunResult r = Run("wait 2500\n");
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
}

TEST_F(ProgramRun, MessageBoxWithoutAnAnswerFailsTheRun) {
  const RunResult r = Run("wait 2500\nclose\nwait 1000\nkey a\n");
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.stderrText.find("no answer"), std::string::npos) << r.stderrText;
}

TEST_F(ProgramRun, BadScriptFailsBeforeTheWindowOpens) {
  const RunResult r = Run("wait 10\njump 3\n");
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.stderrText.find("line 2"), std::string::npos) << r.stderrText;
  EXPECT_FALSE(fs::exists(program_ / "MENUREC.TXT"));
}

}  // namespace
