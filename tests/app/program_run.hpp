#pragma once
// Runs the real program headless in a copy of its folder, from another
// working folder, driven by a script.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include "test_support.hpp"
#include "work_folder.hpp"

extern char** environ;

namespace fs = std::filesystem;

namespace program_run {

struct RunResult {
  int exitCode = -1;
  std::string stderrText;
};

class ProgramRun : public test_support::WorkFolderTest {
 protected:
  ProgramRun() : WorkFolderTest("run") {}

  void SetUp() override {
    root_ = folder;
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
    // A run in the built folder may have switched the language: start from the German set.
    RestoreGermanSet();
  }
  void RestoreGermanSet() const {
    for (const auto& [from, to] : {std::pair{"TRUVMDE.TXT", "TRUV.TXT"}, std::pair{"TRUV_DE.TX0", "TRUV.TX0"},
                                   std::pair{"V4HELPDE.TXT", "V4HELP.TXT"}})
      if (fs::exists(program_ / from)) fs::copy_file(program_ / from, program_ / to, fs::copy_options::overwrite_existing);
  }

  // The locale decides the language of a first start; every run here is one.
  RunResult Run(const std::string& script, const std::string& size = "1024x768",
                const std::string& lang = "de_DE.UTF-8", const std::vector<std::string>& moreEnv = {}) {
    const fs::path scriptPath = root_ / "script.txt";
    std::ofstream(scriptPath) << script;
    const fs::path errPath = root_ / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, elsewhere_.c_str());
    std::vector<std::string> env = {"HOLVANE_HEADLESS=1", "HOLVANE_SCRIPT=" + scriptPath.string(),
                                    "HOLVANE_SIZE=" + size, "PATH=/usr/bin:/bin", "LANG=" + lang};
    env.insert(env.end(), moreEnv.begin(), moreEnv.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The program, or a launcher (absolute path first) that starts it as its last argument.
    std::vector<std::string> args = launcher_;
    args.push_back((program_ / "holvane").string());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    RunResult r;
    if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.stderrText = test_support::ReadFile(errPath);
    return r;
  }

  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  fs::path root_, program_, elsewhere_;
  // Runs start through this when set: e.g. a shell that limits the
  // program's memory or gives it a file system of its own.
  std::vector<std::string> launcher_;
};

}  // namespace program_run
