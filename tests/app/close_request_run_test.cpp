// A close request of the window ends every modal loop of the view: the zoom
// window's rubber band, the view pad and the pad's own zoom window give way,
// and the program asks its exit question and ends normally.
#include <algorithm>
#include <string>
#include <vector>

#include "app/program_run.hpp"

namespace {

using program_run::ProgramRun;
using program_run::RunResult;

// At 1280 x 800: the toolbar's first button is the zoom window (command
// 1107); side menu line 18 "Inspect result" (1104) opens the view pad,
// whose top left button is its own zoom window. The start wizard is closed
// with the right button first.
TEST_F(ProgramRun, CloseRequestEndsTheRubberBandAndTheViewPad) {
  const struct {
    const char* what;
    const char* steps;
    const char* journalLine;
  } cases[] = {
      {"zoom window", "click 1042 38\nwait 800\n", "#1107 "},
      {"view pad", "click 1170 382\nwait 800\n", "#1104 "},
      {"the pad's zoom window", "click 1170 382\nwait 800\nclick 1161 133\nwait 800\n", "#1104 "},
  };
  for (const auto& c : cases) {
    const RunResult r = Run(std::string("wait 2500\nclick 600 400 right\nwait 500\n") + c.steps + "close\n",
                            "1280x800", "en_US.UTF-8");
    EXPECT_EQ(r.exitCode, 0) << c.what << "\n" << r.stderrText;
    EXPECT_EQ(Count(r.stderrText, "exit question answered yes"), 1) << c.what << "\n" << r.stderrText;
    const std::string journal = test_support::ReadFile((program_ / "MENUREC.TXT").string());
    EXPECT_NE(journal.find(c.journalLine), std::string::npos) << c.what << "\n" << journal;
    fs::remove(program_ / "MENUREC.TXT");
    fs::remove(program_ / "TRUV.PAR");
  }
}

// The window's close button while a message box stands over the text
// editor: the box takes the request, and once it is answered the editor
// closes and the exit question comes (the journal from "Program/language",
// its File menu, "Print..." with no printer known). The box is left to the
// input ("answer by-hand"), as a person meets it. No printer is said in
// words, as the printer choice says it, in either language.
TEST_F(ProgramRun, ACloseRequestTakenByAMessageBoxOverTheEditorIsHonouredOnceItIsAnswered) {
  const struct {
    const char* lang;
    const char* box;
  } cases[] = {
      {"en_US.UTF-8", "message box answered by hand: Holvane: No printer found: | CUPS is not running or knows none."},
      {"de_DE.UTF-8", "message box answered by hand: Holvane: Kein Drucker gefunden: | CUPS läuft nicht oder kennt keinen."},
  };
  for (const auto& c : cases) {
    const RunResult r = Run(
        "wait 2500\nclick 600 400 right\nwait 500\nclick 1170 467\nwait 800\nclick 1134 535\nwait 800\n"
        "click 527 102\nwait 500\nanswer by-hand\nclick 560 211\nwait 500\nclose\nwait 500\nkey Enter\nwait 500\n"
        "answer no\nwait 1000\nmark after-the-box\nclose\n",
        "1280x781", c.lang, {"CUPS_SERVER=" + (root_ / "no-scheduler.sock").string()});
    EXPECT_EQ(r.exitCode, 0) << c.lang << "\n" << r.stderrText;
    EXPECT_EQ(Count(r.stderrText, c.box), 1) << c.lang << "\n" << r.stderrText;
    EXPECT_EQ(Count(r.stderrText, "Printer error") + Count(r.stderrText, "Druckerfehler"), 0) << c.lang << "\n" << r.stderrText;
    // The close during the box brings the first question (answered no)
    // before the script's own close brings the second.
    EXPECT_EQ(Count(r.stderrText, "exit question answered no"), 1) << c.lang << "\n" << r.stderrText;
    EXPECT_EQ(Count(r.stderrText, "exit question answered yes"), 1) << c.lang << "\n" << r.stderrText;
    const size_t no = r.stderrText.find("exit question answered no");
    EXPECT_LT(r.stderrText.find("answered by hand"), no) << r.stderrText;
    EXPECT_LT(no, r.stderrText.find("mark after-the-box")) << r.stderrText;
    fs::remove(program_ / "MENUREC.TXT");
    fs::remove(program_ / "TRUV.PAR");
    RestoreGermanSet();
  }
}

// The buttons a "texts" step saw, in their order on the screen: the words
// of the button row at the bottom of the box.
std::vector<std::string> ButtonWords(const fs::path& file, const std::vector<std::string>& known) {
  std::vector<std::string> words;
  for (const test_support::TShownText& t : test_support::ShownTexts(file.string()))
    if (std::find(known.begin(), known.end(), t.text) != known.end()) words.push_back(t.text);
  return words;
}

const std::vector<std::string> kButtonWords = {"OK",  "Cancel", "Abbrechen", "Yes", "Ja", "No", "Nein",
                                               "Abort", "Retry", "Wiederholen", "Ignore", "Ignorieren"};

// The text editor over the journal, its text changed, and the window's
// close button: the editor asks whether to keep the text, in the session's
// language, buttons included. Cancel takes the request back: leaving the
// editor afterwards (File, Exit, the text not kept) brings no exit
// question; the next close request does. The "Print..." box with no
// printer says OK in either language.
TEST_F(ProgramRun, ACloseRequestTheEditorsQuestionTookBackDoesNotComeBack) {
  const struct {
    const char* lang;
    std::vector<std::string> ok, keep;
  } cases[] = {
      {"en_US.UTF-8", {"OK"}, {"Yes", "No", "Cancel"}},
      {"de_DE.UTF-8", {"OK"}, {"Ja", "Nein", "Abbrechen"}},
  };
  const fs::path okWords = root_ / "ok.txt", keepWords = root_ / "keep.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    const RunResult r = Run(
        "wait 2500\nclick 600 400 right\nwait 500\nclick 1170 467\nwait 800\nclick 1134 535\nwait 800\n"
        // File, "Print...": the box says there is no printer.
        "click 527 102\nwait 500\nanswer by-hand\nclick 560 211\nwait 500\ntexts " + okWords.string() +
        "\nkey Enter\nwait 500\n"
        // The text changed, then the close button: Cancel in the editor's question.
        "text x\nwait 300\nanswer by-hand\nclose\nwait 500\ntexts " + keepWords.string() + "\nkey Esc\nwait 500\n"
        // File, Exit: the text not kept.
        "click 527 102\nwait 500\nclick 540 237\nanswer no\nwait 1000\nmark after-the-editor\nwait 1000\nclose\n",
        "1280x781", c.lang, {"CUPS_SERVER=" + (root_ / "no-scheduler.sock").string()});
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(ButtonWords(okWords, kButtonWords), c.ok);
    EXPECT_EQ(ButtonWords(keepWords, kButtonWords), c.keep);
    EXPECT_EQ(Count(r.stderrText, "message box answered by hand"), 2) << r.stderrText;
    EXPECT_EQ(Count(r.stderrText, "exit question answered"), 1) << r.stderrText;
    EXPECT_LT(r.stderrText.find("mark after-the-editor"), r.stderrText.find("exit question answered yes")) << r.stderrText;
    fs::remove(program_ / "MENUREC.TXT");
    fs::remove(program_ / "TRUV.PAR");
    RestoreGermanSet();
  }
}

// Two clicks on the close button, the second while the exit question
// stands: its "No" answers both, and the question does not come again
// until the next request. Its buttons speak the session's language.
TEST_F(ProgramRun, TwoClicksOnTheCloseButtonAskOnce) {
  const struct {
    const char* lang;
    std::vector<std::string> buttons;
  } cases[] = {{"en_US.UTF-8", {"Yes", "No"}}, {"de_DE.UTF-8", {"Ja", "Nein"}}};
  const fs::path words = root_ / "exit.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    const RunResult r = Run("wait 2500\nclick 600 400 right\nwait 500\nanswer by-hand\nclose\nwait 300\nclose\nwait 300\ntexts " +
                                words.string() + "\nkey N\nwait 1000\nmark after-the-no\nwait 1000\nclose\n",
                            "1280x800", c.lang);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(ButtonWords(words, kButtonWords), c.buttons);
    EXPECT_EQ(Count(r.stderrText, "exit question answered"), 2) << r.stderrText;
    EXPECT_LT(r.stderrText.find("mark after-the-no"), r.stderrText.find("exit question answered yes")) << r.stderrText;
    fs::remove(program_ / "MENUREC.TXT");
    fs::remove(program_ / "TRUV.PAR");
    RestoreGermanSet();
  }
}

}  // namespace

namespace {

// The end of the program removes the scratch work files and keeps those a
// later start reads, and whatever else lies in the folder.
TEST_F(ProgramRun, ExitRemovesScratchWorkFilesOnly) {
  const char* scratch[] = {"VekAR2.TMP", "VekAR3.TMP",   "VekAR4.TMP",    "VekAR10.TMP", "VekJoin1.TMP",
                           "Scan1.TMP",  "Linetype.TMP", "V4HELP.TMP",    "VekPrIdx.TMP"};
  const char* kept[] = {"VekAR1.TMP", "VekArZwC.TMP", "MaschPro.TMP", "RCStege.TMP", "CAMEdDB.TMP",
                        "VS05.TMP",   "Scan0.TMP",    "notes.TMP"};
  for (const char* n : scratch) std::ofstream(program_ / n) << "x";
  for (const char* n : kept) std::ofstream(program_ / n) << "x";
  const RunResult r = Run("wait 1500\nclose\n");
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  for (const char* n : scratch) EXPECT_FALSE(fs::exists(program_ / n)) << n;
  for (const char* n : kept) EXPECT_TRUE(fs::exists(program_ / n)) << n;
}

}  // namespace
