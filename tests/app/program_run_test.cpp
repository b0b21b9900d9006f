// Runs the real program headless in a copy of its folder, from another
// working folder, driven by scripts.
#include "app/program_run.hpp"

namespace {

using program_run::ProgramRun;
using test_support::ReadFile;
using program_run::RunResult;

TEST_F(ProgramRun, CloseAndYesEndsCleanly) {
  std::ofstream(program_ / "PLayer3.TMP") << "old tool";
  const RunResult r = Run("wait 2500\nclose\nanswer yes\n");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(fs::file_size(program_ / "TRUV.PAR"), 63913u);
  ASSERT_TRUE(fs::exists(program_ / "RELAR0.BAK"));
  EXPECT_EQ(fs::file_size(program_ / "RELAR0.BAK"), 0u);
  for (int n = 0; n <= 11; ++n) EXPECT_FALSE(fs::exists(program_ / ("PLayer" + std::to_string(n) + ".TMP"))) << n;
  const std::string journal = ReadFile((program_ / "MENUREC.TXT").string());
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
  EXPECT_EQ(Count(ReadFile((program_ / "MENUREC.TXT").string()), "Ende: "), 1);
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
