// Documents and the work area in the real program, run headless: a sign
// document or an object file opened from the "Datei" menu becomes the
// drawing, its work area and layers included; the work-area dialog opened from the "Relief" menu
// runs and is left with Esc.
#include <string>

#include "app/program_run.hpp"

namespace {

using program_run::ProgramRun;
using program_run::RunResult;
using test_support::ReadFile;

// The side menu's line i at 1024 x 768: its middle row.
int SideLineY(int i) { return 51 + 17 * (i + 1) + 1 + 8; }
constexpr int kFileTitleX = 90;

TEST_F(ProgramRun, ADocumentOpenedFromTheFileMenuBecomesTheDrawing) {
  const std::string doc = std::string(HOLVANE_TEST_FIXTURES) + "/documents/v9.sld";
  // Line 24 of block 45 opens a document; the document raises the layers to 50.
  const RunResult r = Run("wait 2500\nclick 500 400 right\nwait 300\nclick " + std::to_string(kFileTitleX) +
                          " 10\nwait 400\nfile-dialog " + doc + "\nclick 900 " + std::to_string(SideLineY(24)) +
                          "\nanswer ok\nwait 1500\n");
  ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
  // Pen 50 is layer 49: a contour start and two lines (pen 51 keeps the layer).
  EXPECT_EQ(fs::file_size(program_ / "Layer49.TMP"), 39u);
  EXPECT_EQ(fs::file_size(program_ / "RAHMEN.TMP"), 26u);
  EXPECT_NE(ReadFile((program_ / "MENUREC.TXT").string()).find("#3011 :"), std::string::npos);
}

// An object file through the same menu line: its pen record sends what
// follows into layer 3, the rest stays in layer 0.
TEST_F(ProgramRun, AnObjectFileOpenedFromTheFileMenuBecomesTheDrawing) {
  const std::string lg1 = std::string(HOLVANE_TEST_FIXTURES) + "/documents/schild.lg1";
  const RunResult r = Run("wait 2500\nclick 500 400 right\nwait 300\nclick " + std::to_string(kFileTitleX) +
                          " 10\nwait 400\nfile-dialog " + lg1 + "\nclick 900 " + std::to_string(SideLineY(24)) +
                          "\nanswer ok\nwait 1500\n");
  ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
  const std::string file = ReadFile(lg1);
  EXPECT_EQ(ReadFile((program_ / "Layer0.TMP").string()), file.substr(0, 5 * 13));
  EXPECT_EQ(ReadFile((program_ / "Layer3.TMP").string()), file.substr(6 * 13));
  EXPECT_NE(ReadFile((program_ / "MENUREC.TXT").string()).find("#3011 :"), std::string::npos);
}

TEST_F(ProgramRun, TheWorkAreaDialogIsReachedFromTheReliefMenu) {
  // The last line of the relief menu (block 43) is the work area.
  const RunResult r = Run("wait 2500\nclick 500 400 right\nwait 300\nkey Alt+R\nwait 400\nclick 900 " +
                          std::to_string(SideLineY(13)) + "\nwait 800\ntext 5\nkey Esc\nwait 500\n");
  ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
  EXPECT_NE(ReadFile((program_ / "MENUREC.TXT").string()).find("#0020 :"), std::string::npos);
  EXPECT_EQ(Count(r.stderrText, "message box"), 0) << r.stderrText;
}

}  // namespace
