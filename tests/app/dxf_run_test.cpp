// A DXF file imported from the "Datei" menu in the real program, run
// headless: its blocks land in the drawing's layer, after the join
// question and the question for the layer names as tool names.
#include <string>

#include "app/program_run.hpp"

namespace {

using program_run::ProgramRun;
using program_run::RunResult;

// The side menu's line i at 1024 x 768: its middle row.
int SideLineY(int i) { return 51 + 17 * (i + 1) + 1 + 8; }
constexpr int kFileTitleX = 90;

TEST_F(ProgramRun, ADxfFileImportedFromTheFileMenuFillsTheLayer) {
  const std::string dxf = std::string(HOLVANE_TEST_FIXTURES) + "/dxf/r12_blocks.dxf";
  // Line 12 of block 45: "DXF importieren".
  const RunResult r = Run("wait 2500\nclick 500 400 right\nwait 300\nclick " + std::to_string(kFileTitleX) +
                          " 10\nwait 400\nfile-dialog " + dxf + "\nclick 900 " + std::to_string(SideLineY(12)) +
                          "\nwait 300\nanswer yes\nanswer no\nwait 1500\n");
  ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
  EXPECT_NE(r.stderrText.find("answered yes: Holvane: DXF-Konturen verbinden?"), std::string::npos) << r.stderrText;
  EXPECT_GT(fs::file_size(program_ / "Layer0.TMP"), 5000u);
  EXPECT_EQ(fs::file_size(program_ / "VekAR1.TMP"), 0u);
}

}  // namespace
