// The start-position navigator in the real program, run headless: a point
// raster of a photograph, then "Exportieren" -> "Alle" -> "Exporthilfen" ->
// "Start ab Position". A point picked in the view moves the marker there; a
// declined confirmation keeps it, a confirmed one shortens the tool path, and
// the DIN/ISO export that follows starts at the picked point.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "app/program_run.hpp"

namespace {

using program_run::ProgramRun;
using program_run::RunResult;

constexpr int kWizardX = 1200, kMenuX = 1180;
std::string At(int x, int y) { return "click " + std::to_string(x) + " " + std::to_string(y) + "\n"; }
std::string Wizard(int entry) { return At(kWizardX, 230 + 21 * (entry - 1)); }

TEST_F(ProgramRun, TheNavigatorShortensTheToolPathBeforeTheExport) {
  const fs::path picture = root_ / "photo.jpg", job = root_ / "JOB.TXT";
  fs::copy_file(fs::path(HOLVANE_TEST_FIXTURES) / "pictures/jpeg_baseline.jpg", picture);
  const std::string raster = "wait 2500\n" + Wizard(9) + "wait 500\n" + At(kMenuX, 76) + "wait 500\n" + Wizard(1) +
                             "file-dialog " + picture.string() + "\nwait 5000\ntext 32\nkey Enter\nwait 300\n" +
                             At(777, 334) + "wait 1500\n" + Wizard(2) + "wait 1000\nclick 600 400 right\nwait 500\n" +
                             Wizard(3) + "wait 500\n" + At(kMenuX, 277) + "wait 1000\n" + Wizard(4) + "wait 1000\n" +
                             At(kMenuX, 251) + "wait 1000\n" + At(kMenuX, 346) + "wait 300\ntext 0.5\nkey Enter\n" +
                             "wait 500\n" + At(kMenuX, 409) + "wait 5000\n";
  // The export menu, "Alle", "Exporthilfen", "Start ab Position"; in the
  // navigator "Punkt anklicken" at (10, 12) mm, "Übernehmen" declined, then
  // confirmed; the helper closed, "DIN/ISO" from the list, OK in the controller list.
  const std::string navigator = Wizard(5) + "wait 1000\n" + At(1200, 382) + "wait 800\n" + At(1197, 492) +
                                "wait 800\n" + At(1167, 573) + "wait 1500\n" + At(1157, 631) +
                                "wait 500\ntext 10 12\nkey Enter\nwait 800\n" + At(1150, 736) +
                                "wait 300\nanswer no\nwait 500\n" + At(1150, 736) + "wait 300\nanswer yes\nwait 1000\n" +
                                At(1262, 487) + "wait 800\n" + At(1185, 471) + "wait 500\n" + At(1120, 95) + "file-dialog " + job.string() +
                                "\nwait 2000\nclick 600 400 right\nwait 500\n";
  const RunResult r = Run(raster + navigator, "1280x800");
  ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
  const size_t no = r.stderrText.find("answered no: Holvane: Bahn hier kürzen | Übernehmen?");
  const size_t yes = r.stderrText.find("answered yes: Holvane: Bahn hier kürzen | Übernehmen?");
  ASSERT_NE(no, std::string::npos) << r.stderrText;
  ASSERT_NE(yes, std::string::npos) << r.stderrText;
  EXPECT_LT(no, yes);
  // The first point of the program after the move to the origin: the raster
  // point nearest to (10, 12) on its 0.5 mm pitch.
  const std::string program = test_support::ReadFile(job.string());
  std::smatch m;
  ASSERT_TRUE(std::regex_search(program, m, std::regex(R"(G0 X0 Y0\r?\n(?:G0 Z[-\d.]+\r?\n)?G0 X([-\d.]+) Y([-\d.]+))")))
      << program.substr(0, 600);
  EXPECT_LT(std::hypot(std::stod(m[1]) - 10, std::stod(m[2]) - 12), 0.5) << m[0];
}

}  // namespace
