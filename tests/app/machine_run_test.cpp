// The machine screen in the real program, run headless: a point raster of a
// photograph gathered by "Exportieren", then "Datei" -> "Maschine". The
// screen shows its menu and the job; "Parameter" -> "Datei" loads a
// parameter file of the DIN/ISO file driver, and "Fräsen starten" writes a
// program that LinuxCNC's interpreter reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/program_run.hpp"
#include "core/machine_record.hpp"
#include "platform/process.hpp"

namespace {

using program_run::ProgramRun;
using program_run::RunResult;

constexpr int kWizardX = 1200, kMenuX = 1180;
std::string At(int x, int y) { return "click " + std::to_string(x) + " " + std::to_string(y) + "\n"; }
std::string Wizard(int entry) { return At(kWizardX, 230 + 21 * (entry - 1)); }
int SideLineY(int i) { return 51 + 17 * (i + 1) + 1 + 8; }

TEST_F(ProgramRun, TheMachineScreenRunsAJobOnTheFileDriver) {
  const fs::path picture = root_ / "photo.jpg", pam = root_ / "DINISO.PAM";
  fs::copy_file(fs::path(HOLVANE_TEST_FIXTURES) / "pictures/jpeg_baseline.jpg", picture);
  core::TMachineRecord rec = core::DefaultMachineRecord();
  rec.MachineType = 3, rec.OutputVariant = 0, rec.CheckTravel = 'N', rec.ZeroOnSurface = 'N', rec.ParkZ = 10;
  std::ofstream(pam, std::ios::binary).write(reinterpret_cast<const char*>(&rec), sizeof rec);
  const std::string raster = "wait 2500\n" + Wizard(9) + "wait 500\n" + At(kMenuX, 76) + "wait 500\n" + Wizard(1) +
                             "file-dialog " + picture.string() + "\nwait 5000\ntext 32\nkey Enter\nwait 300\n" +
                             At(777, 334) + "wait 1500\n" + Wizard(2) + "wait 1000\nclick 600 400 right\nwait 500\n" +
                             Wizard(3) + "wait 500\n" + At(kMenuX, 277) + "wait 1000\n" + Wizard(4) + "wait 1000\n" +
                             At(kMenuX, 251) + "wait 1000\n" + At(kMenuX, 346) + "wait 300\ntext 0.5\nkey Enter\n" +
                             "wait 500\n" + At(kMenuX, 409) + "wait 5000\n";
  // The wizard closed; "Exportieren" gathers the tool path, its menu is
  // cancelled; "Datei" -> "Maschine".
  const std::string open = At(1262, 207) + "wait 800\n" + At(90, 10) + "wait 500\n" + At(kMenuX, SideLineY(3)) +
                           "wait 1000\nclick 600 400 right\nwait 800\n" + At(90, 10) + "wait 500\n" +
                           At(kMenuX, SideLineY(11)) + "wait 2000\n";
  // "Parameter": the drive data page cancelled, the "Datei" tab, "Parameter
  // Laden", the panel closed; "Fräsen starten".
  const std::string run = At(kMenuX, SideLineY(1)) + "wait 1000\nkey Esc\nwait 800\n" + At(872, 192) +
                          "wait 800\nfile-dialog " + pam.string() + "\n" + At(650, 372) + "wait 800\n" +
                          At(912, 166) + "wait 800\n" + At(kMenuX, SideLineY(9)) + "wait 600000\n" +
                          At(kMenuX, SideLineY(19)) + "wait 1000\n";
  const RunResult r = Run(raster + open + run, "1280x800");
  ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(r.stderrText.find("message box"), std::string::npos) << r.stderrText;
  const fs::path program = program_ / "AUSGABE.TXT";
  ASSERT_TRUE(fs::exists(program)) << r.stderrText;
  std::ofstream(root_ / "tool.tbl") << "T1 P1 Z0 D3.0\n";
  std::string canon;
  EXPECT_EQ(test_support::Rs274((root_ / "").string(), program.string(), canon), 0);
  // A raster of points on a 0.5 mm pitch: thousands of plunges.
  size_t feeds = 0;
  for (size_t at = canon.find("STRAIGHT_FEED"); at != std::string::npos; at = canon.find("STRAIGHT_FEED", at + 1))
    ++feeds;
  EXPECT_GT(feeds, 1000u);
  // The program ends: spindle off, park, end of program.
  const std::string text = test_support::ReadFile(program.string());
  EXPECT_NE(text.find("M30"), std::string::npos);
}

}  // namespace
