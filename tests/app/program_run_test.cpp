// Runs the real program headless in a copy of its folder, from another
// working folder, driven by scripts.
#include <cstdlib>
#include <cstring>
#include <limits>

#include "app/program_run.hpp"
#include "core/nc_settings.hpp"
#include "core/param_store.hpp"
#include "exchange/export_menu.hpp"

namespace {

using program_run::ProgramRun;
using test_support::ReadFile;
using program_run::RunResult;

TEST_F(ProgramRun, CloseAndYesEndsCleanly) {
  std::ofstream(program_ / "PLayer3.TMP") << "old tool";
  const RunResult r = Run("wait 2500\nclose\nanswer yes\n");
  ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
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
  ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "exit question answered no"), 1) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "exit question answered yes"), 1) << r.stderrText;
  EXPECT_EQ(Count(ReadFile((program_ / "MENUREC.TXT").string()), "Ende: "), 1);
}

TEST_F(ProgramRun, CloseDuringTheStartPauseIsAnsweredAfterStartUp) {
  const RunResult r = Run("wait 100\nclose\nanswer yes\n");
  ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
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
    ASSERT_EQ(+r.exitCode, 0) << key << ": " << r.stderrText;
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
    ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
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

// A saved "TRUV.PAR" changed in place: hand-over mode 1 with its program
// and no data file, and the hand-over (3113) first among the latest
// exports, so that the export menu offers it.
void PrepareHandOver(const fs::path& parFile, const std::string& program) {
  std::string bytes = ReadFile(parFile.string());
  ASSERT_EQ(bytes.size(), size_t(core::kParamImageSize));
  core::TNcSettings s;
  char* nc = bytes.data() + core::ParamBlockOffset(core::kNcSettingsBlock);
  std::memcpy(&s, nc, sizeof s);
  s.HandOverMode = 1;
  ASSERT_TRUE(core::SetPathField(s.HandOverProgram1, program, "HandOverProgram1"));
  ASSERT_TRUE(core::SetPathField(s.NcOutputFile, "", "NcOutputFile"));
  std::memcpy(nc, &s, sizeof s);
  const uint16_t latest[3] = {3113, 3107, 3106};
  std::memcpy(bytes.data() + core::ParamBlockOffset(exchange::kExportSettingsBlock) + exchange::kLatestExportsOffset,
              latest, sizeof latest);
  std::ofstream(parFile, std::ios::binary) << bytes;
}

core::TNcSettings SavedNcSettings(const fs::path& parFile) {
  const std::string bytes = ReadFile(parFile.string());
  core::TNcSettings s{};
  if (bytes.size() == size_t(core::kParamImageSize))
    std::memcpy(&s, bytes.data() + core::ParamBlockOffset(core::kNcSettingsBlock), sizeof s);
  return s;
}

// A program folder deeper than a settings field can hold: the program starts
// and keeps its files in that folder, nothing is written anywhere else, and
// the path fields the folder does not fit are refused with a warning. Then
// the road from there: a picture imported, its tool path exported as
// DIN/ISO to the file the dialog names, and handed over in mode 1 (whose
// data file, in the program folder, no field can hold).
TEST_F(ProgramRun, RunsFromAFolderWithA300CharacterPath) {
  fs::path deep = root_;
  while (deep.string().size() < 300) {
    // The last name must not come out empty (a bare slash would leave the
    // folder one character short), so the one before it leaves room.
    const size_t left = 300 - deep.string().size() - 1;
    deep /= std::string(left <= 120 ? left : std::min<size_t>(120, left - 2), 'd');
  }
  ASSERT_EQ(deep.string().size(), 300u);
  fs::create_directories(deep.parent_path());
  fs::rename(program_, deep);
  program_ = deep;
  const RunResult r = Run("answer ok\nwait 3000\n");
  ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "message box answered ok: Holvane: Pfad zu lang"), 1) << r.stderrText;
  EXPECT_NE(r.stderrText.find("TRUV.PAR, Block 9 |"), std::string::npos) << r.stderrText;
  EXPECT_EQ(fs::file_size(program_ / "TRUV.PAR"), 63913u);
  const std::string journal = ReadFile((program_ / "MENUREC.TXT").string());
  EXPECT_NE(journal.find("Ende: "), std::string::npos);
  EXPECT_EQ(Count(journal, "TRUV.PAR, Block 9: 301 > 255\r\n"), 1) << journal;

  // The NC program goes into the deep folder itself: its name is used whole,
  // only the settings field that would remember it refuses it (warned).
  const fs::path picture = root_ / "photo.jpg", job = program_ / "JOB.TXT";
  fs::copy_file(fs::path(HOLVANE_TEST_FIXTURES) / "pictures/jpeg_baseline.jpg", picture);
  // At 1280 x 800: the wizard's entries at x 1200, the side menu's at 1180;
  // the export menu's entries start at the pointer, 21 pixels apart.
  const auto wizard = [](int entry) { return std::to_string(230 + 21 * (entry - 1)); };
  const std::string endWizard = "wait 2500\nclick 1200 " + wizard(9) + "\nwait 500\n";
  const std::string road =
      endWizard + "click 1180 76\nwait 500\n" +                                  // "Foto-Assistent"
      "click 1200 " + wizard(1) + "\nfile-dialog " + picture.string() +           // "Bild laden"
      "\nwait 5000\ntext 32\nkey Enter\nwait 300\nclick 777 334\nwait 1500\n" +
      "click 1200 " + wizard(2) + "\nwait 1000\nclick 600 400 right\nwait 500\n" +  // the filter menu, closed
      "click 1200 " + wizard(3) + "\nwait 500\nclick 1180 277\nwait 1000\n" +      // mirror X
      "click 1200 " + wizard(4) + "\nwait 1000\nclick 1180 251\nwait 1000\n" +      // the point raster
      "click 1180 346\nwait 300\ntext 0.5\nkey Enter\nwait 500\nclick 1180 409\nwait 5000\n" +
      "click 1200 " + wizard(5) + "\nwait 1000\nclick 1190 316\nwait 500\nclick 1120 95\nfile-dialog " +  // DIN/ISO, OK
      job.string() +
      "\nanswer ok\nanswer ok\nwait 3000\nclick 600 400 right\nwait 500\nclose\nanswer yes\n";
  RunResult r2 = Run(road, "1280x800");
  ASSERT_EQ(+r2.exitCode, 0) << r2.stderrText;
  // DIN/ISO went to the named file, and rs274 reads it.
  const std::string program = ReadFile(job.string());
  EXPECT_NE(program.find("G1 "), std::string::npos) << program;
  EXPECT_EQ(Count(r2.stderrText, "TRUV.PAR, Block 14: NcOutputFile |"), 1) << r2.stderrText;
  EXPECT_EQ(SavedNcSettings(program_ / "TRUV.PAR").NcOutputFile.Get(), "");

  // The tool path handed over in mode 1 ("Exportieren", then the hand-over
  // put first among the latest exports): its data file in the program
  // folder does not fit block 14, so the field keeps its old value (no cut
  // name to hand over next time) and the NC writer gets the whole name: the
  // isel program of mode 1 is written there under that name.
  PrepareHandOver(program_ / "TRUV.PAR", "/bin/true");
  const RunResult r3 = Run(endWizard + "click 1180 178\nwait 500\nclick 1180 409\nwait 3000\n" +  // the point raster again
                               "click 1180 246\nwait 1000\nclick 1190 248\nanswer ok\nanswer ok\n" +
                               "wait 2000\nclick 600 400 right\nwait 500\nclose\nanswer yes\n",
                           "1280x800");
  ASSERT_EQ(+r3.exitCode, 0) << r3.stderrText;
  EXPECT_EQ(Count(r3.stderrText, "TRUV.PAR, Block 14: NcOutputFile |"), 1) << r3.stderrText;
  EXPECT_EQ(Count(r3.stderrText, "Steuerung noch nicht verfügbar!"), 0) << r3.stderrText;
  EXPECT_NE(ReadFile((program_ / "isel.ncp").string()).find("PROGEND"), std::string::npos);
  EXPECT_EQ(SavedNcSettings(program_ / "TRUV.PAR").NcOutputFile.Get(), "");
  EXPECT_EQ(ReadFile(job.string()), program);
  // Every file outside the program folder is the test's own or the NC program.
  for (const auto& e : fs::recursive_directory_iterator(root_)) {
    if (!e.is_regular_file()) continue;
    const std::string path = e.path().string();
    if (path.rfind(program_.string() + "/", 0) == 0) continue;
    EXPECT_TRUE(e.path() == root_ / "script.txt" || e.path() == root_ / "stderr.txt" || e.path() == picture ||
                e.path() == job)
        << path;
  }
  // rs274 opens no file of a name this long: it judges a copy.
  const fs::path judged = root_ / "JOB.ngc";
  fs::copy_file(job, judged);
  const std::string judge = "HOME='" + root_.string() + "' rs274 -g '" + judged.string() + "' '" +
                            (root_ / "canon.txt").string() + "' </dev/null >/dev/null 2>&1";
  EXPECT_EQ(std::system(judge.c_str()), 0) << program.substr(0, 2000);
}

TEST_F(ProgramRun, ScriptThatRunsOutEndsTheRunWithYes) {
  const RunResult r = Run("wait 2500\n");
  EXPECT_EQ(+r.exitCode, 0) << r.stderrText;
}

TEST_F(ProgramRun, MessageBoxWithoutAnAnswerFailsTheRun) {
  const RunResult r = Run("wait 2500\nclose\nwait 1000\nkey a\n");
  EXPECT_EQ(+r.exitCode, 3);
  EXPECT_NE(r.stderrText.find("no answer"), std::string::npos) << r.stderrText;
}

TEST_F(ProgramRun, BadScriptFailsBeforeTheWindowOpens) {
  const RunResult r = Run("wait 10\njump 3\n");
  EXPECT_EQ(+r.exitCode, 3);
  EXPECT_NE(r.stderrText.find("line 2"), std::string::npos) << r.stderrText;
  EXPECT_FALSE(fs::exists(program_ / "MENUREC.TXT"));
}

}  // namespace

namespace {

// The text lines of an earlier run are repaired at start-up, before the
// program reads them: a count beyond 4000 becomes the lines the file holds,
// a NaN position 0; the journal says how many values were replaced.
TEST_F(ProgramRun, StartUpRepairsTheTextLines) {
  std::string lines = ReadFile((fs::path(HOLVANE_TEST_FIXTURES) / "text_lines/damaged_VS01.TMP").string());
  ASSERT_EQ(lines.size(), 379u + 4 * 219u);
  const int16_t count = 5000;
  const float nan = std::numeric_limits<float>::quiet_NaN(), zero = 0.0f;
  std::string repaired = lines;
  std::memcpy(lines.data() + 35, &count, 2);
  std::memcpy(lines.data() + 379 + 219, &nan, 4);
  std::memcpy(repaired.data() + 379 + 219, &zero, 4);
  std::ofstream(program_ / "VS01.TMP", std::ios::binary) << lines;
  const RunResult r = Run("wait 2500\nclose\nanswer yes\n");
  ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(ReadFile((program_ / "VS01.TMP").string()), repaired);
  const std::string journal = ReadFile((program_ / "MENUREC.TXT").string());
  EXPECT_EQ(Count(journal, "VS01.TMP: 2 Werte ersetzt"), 1) << journal;
}

}  // namespace

namespace {

// Printing (CUPS, cairo), TIFF pictures and the real window (SDL2) are
// loaded when first used: linked to the program, they would bring some
// fifty libraries into every start, a headless one included.
TEST(ProgramStart, LeavesTheLibrariesOfPrintingTiffAndTheWindowUntilUsed) {
  const std::string loaded = test_support::RunCommand(
      "LD_TRACE_LOADED_OBJECTS=1 '" + std::string(HOLVANE_PROGRAM_DIR) + "/holvane' </dev/null 2>&1");
  ASSERT_NE(loaded.find("libc.so"), std::string::npos) << loaded;
  for (const char* name : {"libcups", "libcairo", "libtiff", "libSDL2", "libX11"})
    EXPECT_EQ(loaded.find(name), std::string::npos) << name << "\n" << loaded;
}

}  // namespace
