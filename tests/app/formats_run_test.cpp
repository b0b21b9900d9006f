// The imports and exports as a user reaches them: the menu lines of the top
// line's "Datei", "Ansicht/Extras" and "Weitere Formate", in the real
// program run headless at 1280 x 800.
#include <string>
#include <vector>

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

}  // namespace
