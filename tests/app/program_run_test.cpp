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

// A key pressed in the start pause ends it and goes whole: no part of it
// reaches the main loop, where it would click a menu line.
TEST_F(ProgramRun, KeyInTheStartPauseRunsNoCommand) {
  const std::regex commandLine(R"(#\d{4} : \d\d\.\d\d\.\d\d  \d\d:\d\d:\d\d h )");
  for (const char* key : {"a", "Delete", "Right", "F5", "Ctrl+B"}) {
    fs::remove(program_ / "MENUREC.TXT");
    const RunResult r = Run(std::string("wait 500\nkey ") + key + "\nwait 3000\n");
    ASSERT_EQ(r.exitCode, 0) << key << ": " << r.stderrText;
    const std::string journal = ReadFile((program_ / "MENUREC.TXT").string());
    EXPECT_FALSE(std::regex_search(journal, commandLine)) << key << ":\n" << journal;
    EXPECT_EQ(journal.find("MARKE"), std::string::npos) << key << ":\n" << journal;
    EXPECT_EQ(Count(journal, "Ende: "), 1) << key;
  }
}

// A damaged settings file is set aside under a free name, and its warning
// comes once the window and the texts exist: with its text, and with no
// journal lines of a text read before the text file was open.
TEST_F(ProgramRun, DamagedSettingsAreWarnedAboutOnTheScreenAndKept) {
  std::string damaged(63912, '\0');
  for (size_t i = 0; i < damaged.size(); ++i) damaged[i] = char(i * 7);
  for (const char* bad : {"TRUVBad.PAR", "TRUVBad1.PAR"}) {
    { std::ofstream(program_ / "TRUV.PAR", std::ios::binary) << damaged; }
    const RunResult r = Run("answer ok\nwait 3000\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(Count(r.stderrText, std::string("message box answered ok: Holvane: Fehler: ungültige Daten! | TRUV.PAR -> ") + bad +
                                      "\n"),
              1)
        << r.stderrText;
    EXPECT_EQ(ReadFile((program_ / bad).string()), damaged) << bad;
    EXPECT_EQ(fs::file_size(program_ / "TRUV.PAR"), 63913u);
    const std::string journal = ReadFile((program_ / "MENUREC.TXT").string());
    EXPECT_EQ(Count(journal, std::string("TRUV.PAR 63912 Bytes -> ") + bad + "\r\n"), 1) << journal;
    EXPECT_EQ(Count(journal, "IOResult"), 0) << journal;
    EXPECT_EQ(Count(journal, "BlockRdL"), 0) << journal;
  }
  EXPECT_EQ(ReadFile((program_ / "TRUVBad.PAR").string()), damaged);
}

// A program folder deeper than a settings field can hold: the program starts
// and keeps its files in that folder, nothing is written anywhere else, and
// the path fields the folder does not fit are refused with a warning.
TEST_F(ProgramRun, RunsFromAFolderWithA300CharacterPath) {
  fs::path deep = root_;
  while (deep.string().size() < 300) {
    const size_t left = 300 - deep.string().size() - 1;
    deep /= std::string(std::min<size_t>(left, 120), 'd');
  }
  ASSERT_EQ(deep.string().size(), 300u);
  fs::create_directories(deep.parent_path());
  fs::rename(program_, deep);
  program_ = deep;
  const RunResult r = Run("answer ok\nwait 3000\n");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "message box answered ok: Holvane: Pfad zu lang"), 1) << r.stderrText;
  EXPECT_NE(r.stderrText.find("TRUV.PAR, Block 9 |"), std::string::npos) << r.stderrText;
  EXPECT_EQ(fs::file_size(program_ / "TRUV.PAR"), 63913u);
  const std::string journal = ReadFile((program_ / "MENUREC.TXT").string());
  EXPECT_NE(journal.find("Ende: "), std::string::npos);
  EXPECT_EQ(Count(journal, "TRUV.PAR, Block 9: 301 > 255\r\n"), 1) << journal;
  // Every file outside the program folder is the test's own.
  for (const auto& e : fs::recursive_directory_iterator(root_)) {
    if (!e.is_regular_file()) continue;
    const std::string path = e.path().string();
    if (path.rfind(program_.string() + "/", 0) == 0) continue;
    EXPECT_TRUE(e.path() == root_ / "script.txt" || e.path() == root_ / "stderr.txt") << path;
  }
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
