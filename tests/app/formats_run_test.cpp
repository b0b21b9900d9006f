// The imports and exports as a user reaches them: the menu lines of the top
// line's "Datei", "Ansicht/Extras" and "Weitere Formate", in the real
// program run headless at 1280 x 800.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "app/program_run.hpp"

namespace {

using program_run::ProgramRun;
using program_run::RunResult;

constexpr int kMenuX = 1180;
int MenuY(int line) { return 76 + 17 * line; }
// The top line's titles at 1280 x 800.
constexpr int kFileTitleX = 87, kViewTitleX = 260, kFormatsTitleX = 340;

std::string Click(int x, int y) { return "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait 400\n"; }
std::string Line(int titleX, int line) { return Click(titleX, 8) + Click(kMenuX, MenuY(line)); }
// The photo wizard opens at the start: its X closes it.
const std::string kCloseWizard = "wait 2500\nclick 1262 207\nwait 500\n";

// A drawing imported, no raster method run: every line that exports the tool
// paths, and the machine screen, says that there is none and writes nothing.
TEST_F(ProgramRun, ExportsWithoutAToolPathSayWhyAndWriteNothing) {
  const std::string dxf = std::string(HOLVANE_TEST_FIXTURES) + "/dxf/r12_blocks.dxf";
  std::string script = kCloseWizard + Click(kFileTitleX, 8) + "file-dialog " + dxf + "\nclick " +
                       std::to_string(kMenuX) + " " + std::to_string(MenuY(12)) +
                       "\nwait 300\nanswer yes\nanswer no\nwait 1500\n";
  int exports = 0;
  for (int line = 15; line <= 25; ++line, ++exports) script += Line(kViewTitleX, line) + "answer ok\n";
  for (int line = 8; line <= 19; ++line, ++exports) script += Line(kFormatsTitleX, line) + "answer ok\n";
  script += Line(kFormatsTitleX, 21) + "answer ok\n";  // the hand-over
  ++exports;
  script += Line(kFileTitleX, 11) + "answer ok\n";  // the machine screen
  const RunResult r = Run(script + "close\nanswer yes\n", "1280x800");
  ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
  ASSERT_GT(fs::file_size(program_ / "Layer0.TMP"), 5000u) << r.stderrText;  // the drawing is there
  EXPECT_EQ(Count(r.stderrText, "answered ok: Holvane: Keine Werkzeugbahn zum Export: "), exports) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "answered ok: Holvane: Kein Auftrag f"), 1)
      << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "Erst eine Rastermethode ausf"), exports + 1);
  EXPECT_EQ(Count(r.stderrText, "Export: EPS exportieren | "), 1) << r.stderrText;
  // And no other box: the import's two questions and the exit question.
  EXPECT_EQ(Count(r.stderrText, "answered"), exports + 4) << r.stderrText;
  // No file was asked for, and none was written beside the program's work files.
  EXPECT_TRUE(fs::is_empty(elsewhere_));
  for (const auto& e : fs::directory_iterator(program_)) {
    const std::string ext = e.path().extension().string();
    for (const char* written : {".EPS", ".PLT", ".NCI", ".NC", ".ZEI", ".V2R", ".SLD", ".LDP", ".DIG", ".LOG"})
      EXPECT_NE(ext, written) << e.path();
  }
}

// The further imports of "Weitere Formate", each from its line into the
// drawing's layer, from a file of its format.
TEST_F(ProgramRun, EachFurtherImportReadsItsFormatFromItsLine) {
  const std::string fixtures = HOLVANE_TEST_FIXTURES;
  // A project series is named by its letter before the number.
  fs::copy_file(fixtures + "/zei/line.zei", root_ / "LineS01.ZEI");
  const std::pair<int, std::string> imports[] = {
      {3003, (root_ / "LineS01.ZEI").string()},         {3009, fixtures + "/drill/drill_fixed.ncd"},
      {3023, fixtures + "/drill/excellon_metric.ncd"},  {3017, fixtures + "/mcr/shapes.mcr"},
      {3021, fixtures + "/baublys/contour.dig"},        {3024, fixtures + "/baublys/move_line.zq3"},
      {3029, fixtures + "/log/object.log"},
  };
  for (int line = 0; line < int(std::size(imports)); ++line) {
    const auto& [code, file] = imports[line];
    fs::remove(program_ / "Layer0.TMP");
    fs::remove(program_ / "MENUREC.TXT");
    const RunResult r = Run(kCloseWizard + Click(kFormatsTitleX, 8) + "file-dialog " + file + "\nclick " +
                                std::to_string(kMenuX) + " " + std::to_string(MenuY(line)) + "\nwait 1500\n",
                            "1280x800");
    ASSERT_EQ(+r.exitCode, 0) << code << "\n" << r.stderrText;
    EXPECT_EQ(Count(r.stderrText, "answered"), 1) << code << "\n" << r.stderrText;  // the exit question alone
    const auto size = fs::exists(program_ / "Layer0.TMP") ? fs::file_size(program_ / "Layer0.TMP") : 0;
    EXPECT_GT(size, 0u) << code;
    EXPECT_EQ(size % 13, 0u) << code;
    char head[16];
    std::snprintf(head, sizeof head, "#%04d : ", code);
    EXPECT_EQ(Count(test_support::ReadFile((program_ / "MENUREC.TXT").string()), head), 1) << code;
  }
}

// The further exports of "Weitere Formate" after a point raster, each from
// its line (with its own choice where it has one) into a file of its format.
TEST_F(ProgramRun, EachFurtherExportWritesItsFormatFromItsLine) {
  const fs::path picture = root_ / "stripes.bmp";
  const std::string cmd = "convert -size 30x20 xc:white -fill 'gray(0)' -draw 'rectangle 0,0 9,19' "
                          "-fill 'gray(128)' -draw 'rectangle 10,0 19,19' -type TrueColor BMP3:'" +
                          picture.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // The picture 15 mm wide, the point raster with the factory values.
  std::string script = kCloseWizard + "click 1180 110\nfile-dialog " + picture.string() +
                       "\nwait 1500\ntext 15\nkey Enter\nwait 300\n" + Click(777, 334) + Click(kMenuX, MenuY(6)) +
                       Click(kMenuX, 409) + "wait 2000\n";
  struct TExport {
    int code, line;
    const char* file;
    std::string choice;  // the click that takes the format's own choice before the file dialog
  };
  const TExport exports[] = {
      {3101, 8, "Engrav.ZEI", ""},   {3127, 9, "Objekt.ZEI", ""}, {3108, 10, "job.OUT", ""},
      {3110, 11, "a.V2R", ""},       {3111, 12, "b.V2R", ""},     {3122, 13, "c.DIG", ""},
      {3126, 14, "d.Zq3", ""},       {3128, 15, "e.3", Click(33, 53)},  // "DC"
      {3129, 16, "f.LOG", ""},       {3130, 17, "g.LDP", Click(1192, 370)},  // "Projektdatei für LANG"
      {3131, 18, "h.SLD", ""},       {3132, 19, "i.SLD", ""},
  };
  for (const TExport& e : exports) {
    script += Click(kFormatsTitleX, 8) + "click " + std::to_string(kMenuX) + " " + std::to_string(MenuY(e.line)) +
              "\n" + (e.choice.empty() ? "" : "wait 400\n" + e.choice.substr(0, e.choice.find('\n') + 1)) +
              "file-dialog " + (elsewhere_ / e.file).string() + "\nwait 1500\n";
  }
  const fs::path shot = root_ / "after.png";
  const RunResult r = Run(script + "shot " + shot.string() + "\n", "1280x800");
  ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
  ASSERT_GT(fs::file_size(program_ / "WLayer0.TMP"), 1000u) << r.stderrText;
  // The view after the last export is not left blank behind its dialogs:
  // the picture's black stripe is back at the view's left.
  const std::string mean = test_support::RunCommand("convert '" + shot.string() +
                                                    "' -crop 200x200+40+250 -colorspace gray -format '%[fx:mean]' info:");
  EXPECT_LT(std::atof(mean.c_str()), 0.2) << mean;
  EXPECT_EQ(Count(r.stderrText, "answered"), 1) << r.stderrText;  // the exit question alone
  const std::string journal = test_support::ReadFile((program_ / "MENUREC.TXT").string());
  for (const TExport& e : exports) {
    // The ZEI series are numbered: the first file of each.
    const std::string name = e.code == 3101 ? "Engrav01.ZEI" : e.code == 3127 ? "Objek101.ZEI" : e.file;
    EXPECT_TRUE(fs::exists(elsewhere_ / name) && fs::file_size(elsewhere_ / name) > 100) << e.code << " " << name;
    char head[16];
    std::snprintf(head, sizeof head, "#%04d : ", e.code);
    EXPECT_EQ(Count(journal, head), 1) << e.code;
  }
  // Two of them as their readers see them: V2R's 2D records and the SLD's head.
  EXPECT_EQ(test_support::ReadFileBytes((elsewhere_ / "a.V2R").string()),
            test_support::ReadFileBytes((elsewhere_ / "b.V2R").string()));
  EXPECT_NE(test_support::ReadFileBytes((elsewhere_ / "h.SLD").string()),
            test_support::ReadFileBytes((elsewhere_ / "i.SLD").string()));
}

// The hand-over set in its form and run from its line after a point
// raster: the program named in the form starts on the data file, which is
// complete when it starts, and reads it by the name it was given. Mode 2
// gives the name with its folder; mode 1 the bare name ("hand over.ncp", in
// a folder of the user's), which leads to the file because the program
// starts in the data file's folder.
TEST_F(ProgramRun, HandOverSetInItsFormStartsTheProgramOnTheWholeFile) {
  const fs::path picture = root_ / "stripes.bmp";
  const std::string cmd = "convert -size 30x20 xc:white -fill 'gray(0)' -draw 'rectangle 0,0 9,19' "
                          "-fill 'gray(128)' -draw 'rectangle 10,0 19,19' -type TrueColor BMP3:'" +
                          picture.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // Stands in for the machine's program: its arguments, and the data file
  // as it is at its start, read by the name it was given.
  const fs::path program = root_ / "machine program.sh", argv = root_ / "argv.txt", atStart = root_ / "atstart.nc";
  std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (root_ / "argv.tmp").string()
                         << "'\ncp \"$1\" '" << atStart.string() << "'\nmv '" << (root_ / "argv.tmp").string()
                         << "' '" << argv.string() << "'\n";
  fs::permissions(program, fs::perms::owner_all);
  fs::create_directories(elsewhere_ / "NC out");
  const struct {
    int mode, modeRow, programRow;  // the mode's line in its list, the program's row of the form
    fs::path data;
    std::string argument, dialect;
  } cases[] = {
      {2, 503, 518, elsewhere_ / "job.nc", (elsewhere_ / "job.nc").string(), "CHARLYROBOT"},
      {1, 482, 497, elsewhere_ / "NC out" / "hand over.ncp", "hand over.ncp", "PROGEND"},
  };
  // The settings menu opens beside the line; its rows, then the mode's list.
  constexpr int kSettingsX = 1080, kModeRow = 455, kDataFileRow = 476;
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    fs::remove(argv);
    fs::remove(atStart);
    const std::string script =
        kCloseWizard + "click 1180 110\nfile-dialog " + picture.string() +
        "\nwait 1500\ntext 15\nkey Enter\nwait 300\n" + Click(777, 334) + Click(kMenuX, MenuY(6)) +
        Click(kMenuX, 409) + "wait 2000\n" + Line(kFormatsTitleX, 22) + Click(kSettingsX, kModeRow) +
        Click(1160, c.modeRow) + "click " + std::to_string(kSettingsX) + " " + std::to_string(kDataFileRow) +
        "\nfile-dialog " + c.data.string() + "\nwait 400\nclick " + std::to_string(kSettingsX) + " " +
        std::to_string(c.programRow) + "\nfile-dialog " + program.string() + "\nwait 400\nkey Esc\nwait 400\n" +
        Line(kFormatsTitleX, 21) + "wait 2000\n";
    const RunResult r = Run(script, "1280x800");
    ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(Count(r.stderrText, "answered"), 1) << r.stderrText;  // the exit question alone
    // The program is not waited for: give it its moment.
    for (int i = 0; i < 100 && !fs::exists(argv); ++i) ::usleep(50000);
    ASSERT_TRUE(fs::exists(argv)) << r.stderrText;
    EXPECT_EQ(test_support::ReadFile(argv.string()), c.argument + "\n");
    const std::string nc = test_support::ReadFile(c.data.string());
    EXPECT_NE(nc.find(c.dialect), std::string::npos) << nc.substr(0, 300);
    EXPECT_GT(nc.size(), 1000u);
    EXPECT_EQ(test_support::ReadFile(atStart.string()), nc);
  }
}

// The property texts of the contours open from their line in the editor; a
// text typed there and kept on closing is in "EIGENSCH.TMP", whose other
// bytes (the DOS code page's "ü") stay as they were.
TEST_F(ProgramRun, ThePropertyTextsAreEditedFromTheirLine) {
  const std::string before = "#000001\r\nRot\r\n#000002\r\nGr\x81n\r\n";
  std::ofstream(program_ / "EIGENSCH.TMP", std::ios::binary) << before;
  const RunResult r = Run(kCloseWizard + Line(kFormatsTitleX, 24) + "wait 400\ntext Blau\nkey Esc\nanswer yes\nwait 400\n",
                          "1280x800");
  ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(test_support::ReadFile((program_ / "EIGENSCH.TMP").string()), "Blau" + before) << r.stderrText;
}

// Every line of the blocks the top line's titles open ("Datei", "Relief",
// "Rastermethode", "Ansicht/Extras"; "Weitere Formate" has its runs above,
// the main side menu its own), read from the shipped menu file, chosen in
// a fresh program without a picture: each is journalled, each command opens
// its window (closed again with Esc and the right button) or says why it
// cannot work, with a box of its own; none is "not available yet".
TEST_F(ProgramRun, EveryLineOfTheTitlesBlocksAnswers) {
  const std::string menu = test_support::ReadFile((program_ / "TRUVMDE.TXT").string());
  ASSERT_EQ(menu.size(), 46u * 1092);
  const std::pair<int, int> blocks[] = {{45, kFileTitleX}, {43, 120}, {23, 175}, {10, kViewTitleX}};
  // Commands that ask for a file first (the dialog is cancelled), and those
  // that say why they cannot work without a picture or a tool path.
  const std::set<int> askFile = {1755, 1703, 3096, 3095, 3011};
  const std::set<int> sayWhy = {9926, 9927, 3200, 1703, 1741, 1738, 1740, 1762, 1702, 1750, 1790, 1763, 1764, 1765, 1793};
  std::string script = kCloseWizard;
  std::map<int, int> chosen;
  int answers = 0;
  for (const auto& [block, titleX] : blocks)
    for (int line = 0; line < 26; ++line) {
      const int code = std::atoi(menu.substr(size_t(block) * 1092 + size_t(line) * 42 + 36, 4).c_str());
      if (code == 0 || code == 9999) continue;
      ++chosen[code];
      script += Click(titleX, 8) + "click " + std::to_string(kMenuX) + " " + std::to_string(MenuY(line)) + "\n";
      if (askFile.count(code) != 0 || (code >= 3002 && code <= 3030)) script += "file-dialog\n";
      if (sayWhy.count(code) != 0 || (code >= 3101 && code <= 3134)) {
        script += "answer ok\n";
        ++answers;
      }
      script += "wait 600\nkey Esc\nwait 300\nclick 600 400 right\nwait 300\n";
    }
  const RunResult r = Run(script, "1280x800", "de_DE.UTF-8", {"HOLVANE_OPEN_COMMAND=/bin/true"});
  ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
  EXPECT_GT(chosen.size(), 60u);
  EXPECT_EQ(Count(r.stderrText, "message box answered ok"), answers) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "Noch nicht verf"), 0) << r.stderrText;
  // "Bahnen in Layer" without a tool path says so too.
  EXPECT_EQ(Count(r.stderrText, "answered ok: Holvane: Keine Werkzeugbahn f"), 1) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "answered ok: Holvane: \n") + Count(r.stderrText, "answered ok: Fehler: \n"), 0);
  const std::string journal = test_support::ReadFile((program_ / "MENUREC.TXT").string());
  for (const auto& [code, times] : chosen) {
    if (code == 9926 || code == 9927) continue;  // the export's own entry is not journalled
    char head[16];
    std::snprintf(head, sizeof head, "#%04d : ", code);
    EXPECT_EQ(Count(journal, head), times) << code;
  }
}

// The export helper's "Ansicht als Bild" (export menu, "Exporthilfen"):
// the whole view saved as a BMP picture of the view's size.
TEST_F(ProgramRun, TheExportHelpersViewAsPictureWritesABmp) {
  const fs::path picture = root_ / "stripes.bmp";
  const std::string cmd = "convert -size 30x20 xc:white -fill 'gray(0)' -draw 'rectangle 0,0 9,19' "
                          "-fill 'gray(128)' -draw 'rectangle 10,0 19,19' -type TrueColor BMP3:'" +
                          picture.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const fs::path bmp = elsewhere_ / "view.bmp";
  // Export (side menu line 10), its third entry "Exporthilfen", the helper's
  // "Ansicht als Bild", then "Ganze Ansicht".
  const RunResult r = Run(kCloseWizard + "click 1180 110\nfile-dialog " + picture.string() +
                              "\nwait 1500\ntext 15\nkey Enter\nwait 300\n" + Click(777, 334) +
                              Click(kMenuX, MenuY(6)) + Click(kMenuX, 409) + "wait 2000\n" + Click(kMenuX, MenuY(10)) +
                              Click(1200, 293) + Click(1167, 582) + "click 1195 608\nfile-dialog " + bmp.string() +
                              "\nwait 1000\n",
                          "1280x800");
  ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "answered"), 1) << r.stderrText;  // the exit question alone
  ASSERT_TRUE(fs::exists(bmp)) << r.stderrText;
  EXPECT_EQ(test_support::RunCommand("identify -format '%m %w' '" + bmp.string() + "'"), "BMP3 1089");
}

}  // namespace
