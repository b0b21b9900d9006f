// G-code, WMF and APT files imported from the "Datei" menu in the real
// program, run headless: each lands in the active layer's file.
#include <string>

#include "app/program_run.hpp"

namespace {

using program_run::ProgramRun;
using program_run::RunResult;

// The side menu's line i at 1024 x 768: its middle row.
int SideLineY(int i) { return 51 + 17 * (i + 1) + 1 + 8; }
constexpr int kFileTitleX = 90;
// The OK mark of the G-code options form, centred at 1024 x 768.
constexpr const char* kFormOk = "577 334";

std::string MenuLine(int line, const std::string& file) {
  return "click " + std::to_string(kFileTitleX) + " 10\nwait 400\nfile-dialog " + file + "\nclick 900 " +
         std::to_string(SideLineY(line)) + "\nwait 800\n";
}

TEST_F(ProgramRun, GcodeWmfAndAptFilesImportedFromTheFileMenuFillTheLayer) {
  const std::string fixtures = std::string(HOLVANE_TEST_FIXTURES);
  // Lines 15, 18 and 20 of block 45: "G-Code importieren", "WMF importieren", "APT importieren".
  const RunResult r = Run("wait 2500\nclick 500 400 right\nwait 300\n" +
                          MenuLine(15, fixtures + "/gcode/hand_r_arcs.ngc") + "click " + kFormOk + "\nwait 1500\n" +
                          MenuLine(18, fixtures + "/wmf/inkscape_drawing.wmf") + "wait 1000\n" +
                          MenuLine(20, fixtures + "/apt/pocket.apt") + "wait 1000\n");
  ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
  const std::string layer = test_support::ReadFile((program_ / "Layer0.TMP").string());
  ASSERT_EQ(layer.size() % 13, 0u);
  size_t moves = 0, lines = 0, objectEnds = 0;
  for (size_t i = 0; i < layer.size(); i += 13) {
    const uint8_t kind = uint8_t(layer[i]);
    moves += kind == 11 || kind == 27;
    lines += kind == 10 || kind == 12;
    objectEnds += kind == 9;
  }
  EXPECT_GE(moves, 4u + 4u);      // the WMF's four contours, the program's rapids
  EXPECT_GE(lines, 104u + 100u);  // the WMF's lines, the program's flattened arcs
  EXPECT_EQ(objectEnds, 1u);      // the APT object
  EXPECT_EQ(fs::file_size(program_ / "VekAR1.TMP"), 0u);
}

}  // namespace
