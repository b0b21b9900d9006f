// The real program's first start speaks the locale's language; the program
// menu and its help run headless.
#include "app/program_run.hpp"

namespace {

using program_run::ProgramRun;
using program_run::RunResult;
using test_support::ReadFile;

class LanguageRun : public ProgramRun {
 protected:
  bool Same(const char* a, const char* b) const {
    return ReadFile((program_ / a).string()) == ReadFile((program_ / b).string());
  }
};

TEST_F(LanguageRun, AFirstStartFollowsTheLocale) {
  struct Case {
    const char* lang;
    const char* menus;
    const char* texts;
    const char* help;
    int languageIndex;
  };
  const Case cases[] = {
      {"en_US.UTF-8", "TRUVMEN.TXT", "TRUV_EN.TX0", "V4HELPEN.TXT", 2},
      {"de_DE.UTF-8", "TRUVMDE.TXT", "TRUV_DE.TX0", "V4HELPDE.TXT", 0},
  };
  for (const Case& c : cases) {
    fs::remove(program_ / "TRUV.PAR");  // each run is a first start of the installation
    RestoreGermanSet();
    const RunResult r = Run("wait 2500\nclose\nanswer yes\n", "1024x768", c.lang);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_TRUE(Same("TRUV.TXT", c.menus)) << c.lang;
    EXPECT_TRUE(Same("TRUV.TX0", c.texts)) << c.lang;
    EXPECT_TRUE(Same("V4HELP.TXT", c.help)) << c.lang;
    // Settings block 0 bytes 150-151 (the file's head is 151 bytes) hold the language.
    const std::string settings = ReadFile((program_ / "TRUV.PAR").string());
    ASSERT_EQ(settings.size(), 63913u);
    EXPECT_EQ(uint8_t(settings[151 + 150]), c.languageIndex) << c.lang;
  }
  // A later start keeps the language the files hold, whatever the locale.
  const RunResult r = Run("wait 2500\nclose\nanswer yes\n", "1024x768", "en_US.UTF-8");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_TRUE(Same("TRUV.TXT", "TRUVMDE.TXT"));
}

// Side menu entry 23 (Program/language) at 1024 x 768 lies at y 51 + 17 * 24 + 1;
// the photo wizard, open at the start, is closed with the right button first.
TEST_F(LanguageRun, TheProgramMenuShowsItsHelpAndTheJournal) {
  const fs::path shot = root_ / "help.png";
  const RunResult r = Run("wait 2500\nclick 500 400 right\nwait 300\nclick 900 468\nwait 800\nclick 880 515\nwait 500\nshot " + shot.string() +
                          "\nclick 100 100 right\nwait 500\nclick 880 536\nwait 800\nkey Esc\nwait 500\n"
                          "click 1005 450\nwait 500\n");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_TRUE(fs::exists(shot));
  const std::string journal = ReadFile((program_ / "MENUREC.TXT").string());
  EXPECT_EQ(Count(journal, "Programm/Sprache"), 1) << journal;
  EXPECT_EQ(Count(journal, "#0000 : Edit: "), 1) << journal;
}

}  // namespace
