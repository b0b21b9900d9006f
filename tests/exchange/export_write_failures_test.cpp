// Every writer of the export commands, run as the user runs it (the
// dispatcher, its dialogs answered), with the write of its target failing:
// the old file stays byte for byte, one message says so, and no part of the
// new file is left anywhere in the folder. The same run without the fault
// writes the target, so each row reaches its writer.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cmath>
#include <set>

#include "core/param_records.hpp"
#include "drawing/lg1_objects.hpp"
#include "exchange/dispatcher.hpp"
#include "exchange/hooks.hpp"
#include "exchange/ldp_export.hpp"
#include "drawing/path_errors.hpp"
#include "exchange_fixture.hpp"
#include "ui/choice_menu.hpp"

namespace exchange_test {
namespace {

std::vector<std::string>& Shown() {
  static std::vector<std::string> shown;
  return shown;
}

// A layer object of one tool: a contour of lines, a run of 3D points, an arc
// of short lines; enough bytes that every format writes more than a few.
Records ToolPath() {
  core::TToolRecord tool{};
  core::InitToolRecord(tool, 3);
  tool.Name.Set("V30");
  tool.ToolNumber = 2;
  drawing::TObjectHeader h{};
  drawing::BuildObjectHeader(0, tool, h, 0);
  Records r(h.begin(), h.end() - 1);
  r.insert(r.end(), {{11, 0, 0, 0}, {10, 40, 0, 0}, {10, 40, 20, 0}, {10, 0, 20, 0}, {10, 0, 0, 0}, {11, 5, 5, 0}});
  for (int k = 0; k < 20; ++k) r.push_back({12, 5 + float(k), 5 + float(k % 3), 0.1f + 0.02f * float(k % 4)});
  r.push_back({11, 30, 10, 0});
  for (int k = 1; k <= 30; ++k)
    r.push_back({10, float(25 + 5 * std::cos(k * 0.1)), float(10 + 5 * std::sin(k * 0.1)), 0});
  r.push_back(h.back());
  return r;
}

struct TWriterCase {
  const char* name;
  uint16_t code;
  bool quick;
  const char* chosen;   // the name given in the file dialog
  const char* written;  // the file the writer replaces
  std::string (*before)();  // script steps before the file dialog
  const char* after;         // script steps after it
  void (*settings)();
  // 0: the write of the target fails at the file primitives' seam; above 0
  // the file system refuses every byte of a file past this size (the
  // picture writers write below the seam).
  rlim_t sizeLimit = 0;
  const char* faultOn = nullptr;  // the file whose write fails, when not the target itself
  // The entry of the command's menu that asks for a file, run in place of
  // the menu; the dispatcher's report follows it as it follows every command.
  void (*entry)(const std::string& pathFile) = nullptr;
};

std::string Nothing() { return {}; }
std::string FormEnter() { return "wait 100\nkey Enter\n"; }
// The variant menu of the ".3" export: a click on its first entry, "DC".
std::string FirstVariant() {
  ui::TChoiceMenu menu;
  menu.title = core::LanguageText(1891, -39);
  menu.entries[0] = "DC", menu.entries[1] = "SMAT";
  menu.pictureKeys[0] = menu.pictureKeys[1] = "EXPORTFR";
  const ui::TChoiceMenuLayout layout = ui::LayoutChoiceMenu(menu, 21, 2, 0);
  const core::TScreenRect& r = layout.entryRects[0];
  return "wait 100\nclick " + std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2) +
         "\n";
}

void NoSettings() {}
void LaserToFile() {
  core::TPortSettings p = core::ReadPortSettings();
  p.LaserType = 1, p.OutputTarget = 'J';
  core::WriteParamBlock(core::kPortBlock, &p, int(sizeof p));
}
void PlotterToFile() {
  core::TPortSettings p = core::ReadPortSettings();
  p.LastPlotterDialect = -1, p.OutputTarget = 'J';
  core::WriteParamBlock(core::kPortBlock, &p, int(sizeof p));
}
// DIN/ISO programs write through their own sink, below the seam; their
// table of failed writes is NcFailure (tests/nc/nc_failures_test.cpp).
const TWriterCase kWriters[] = {
    {"ZEI series", 3101, false, "Engrav01.ZEI", "Engrav01.ZEI", Nothing, "", NoSettings},
    {"ZEI by object", 3127, false, "Engra101.ZEI", "Engra101.ZEI", Nothing, "", NoSettings},
    {"EPS", 3102, false, "out.eps", "out.eps", FormEnter, "", NoSettings},
    {"HP-GL", 3103, false, "out.plt", "out.plt", Nothing, "", NoSettings},
    {"DXF", 3104, false, "out.dxf", "out.dxf", Nothing, "wait 100\nkey Enter\nkey Enter\n", NoSettings},
    {"ASCII points", 3105, false, "out.txt", "out.txt", Nothing, "", NoSettings},
    {"isel ADI", 3108, false, "out.out", "out.out", Nothing, "", NoSettings},
    {"plotter", 3109, true, "plotter.plt", "plotter.plt", Nothing, "", PlotterToFile},
    {"laser", 3115, true, "laser.plt", "laser.plt", Nothing, "", LaserToFile},
    {"DATRON", 3117, false, "out.mcr", "out.mcr", Nothing, "wait 100\nkey Enter\n", NoSettings},
    {"SOR", 3118, false, "out.sor", "out.sor", Nothing, "wait 100\nkey Enter\n", NoSettings},
    {"Baublys DIG", 3122, false, "out.dig", "out.dig", Nothing, "wait 100\n", NoSettings},
    {"Generic CADD MCR", 3124, false, "cadd.mcr", "cadd.mcr", Nothing, "", NoSettings},
    {"NCI", 3125, false, "out.nci", "out.nci", Nothing, "wait 100\nkey Enter\nkey Enter\nkey Enter\n", NoSettings},
    {"Baublys Zq3", 3126, false, "out.Zq3", "out.Zq3", Nothing, "", NoSettings},
    {"Baublys .3", 3128, false, "out.3", "out.3", FirstVariant, "", NoSettings},
    {"LOG", 3129, false, "out.log", "out.log", Nothing, "", NoSettings},
    {"bitmap", 3133, false, "out.bmp", "out.bmp", Nothing, "wait 100\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n",
     NoSettings, 64 * 1024},
    {"V2R", 3110, false, "out.v2r", "out.v2r", Nothing, "", NoSettings, 0, "out.v2r.~tmp"},  // written beside
    {"LG1", 3106, false, "out.LG1", "out.LG1", Nothing, "wait 100\ntext j\nkey Tab\ntext 1\nkey Enter\n", NoSettings},
    {"SLD document", 3131, false, "out.SLD", "out.SLD", Nothing, "", NoSettings},
    {"SLD document, path", 3132, false, "path.SLD", "path.SLD", Nothing, "", NoSettings},
    {"LDP", 3130, false, "out.ldp", "out.ldp", Nothing, "", NoSettings, 0, nullptr, exchange::ExportLdpWithDialog},
};

// Text 8, or the dispatcher's report of the failed write's code.
bool IsWriteError(const std::string& text) {
  return text == "Text 8" || text.find("IOResult=1011") != std::string::npos ||
         text.find("IOResult=1013") != std::string::npos;
}

class ExportWriteFailures : public ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    test_support::WriteNumberedTexts(folder + "TRUV.TX0", 7000);
    exchange::InstallFormatEntries();
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { Shown().push_back(text); };
    Shown().clear();
  }
  void TearDown() override {
    core::MessageBoxObserver = nullptr;
    core::InjectFileFault(core::FaultPoint::None, 0);
    ExchangeFixture::TearDown();
  }
  void Run(const TWriterCase& c) {
    Start(c.before() + "file-dialog " + Path(c.chosen) + "\n" + c.after + "answer ok\nanswer ok\nanswer ok\nwait 100000\n");
    core::CommandCode = c.code;
    core::IoErrorCode = 0;
    if (c.entry != nullptr) {
      c.entry(Path("VekAR1.TMP"));
      drawing::ShowPathError();
    } else {
      exchange::ImportExportDispatch(Path("VekAR1.TMP"), c.quick);
    }
  }
  void RunWithFileSizeLimit(const TWriterCase& c) {
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = c.sizeLimit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Run(c);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, signal);
  }
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
  }
};

TEST_F(ExportWriteFailures, EveryWriterKeepsTheOldFileAndSaysSo) {
  const std::string old = "the old file\r\n";
  for (const TWriterCase& c : kWriters) {
    SCOPED_TRACE(c.name);
    WritePath(Path("VekAR1.TMP"), ToolPath());
    c.settings();
    const std::string target = Path(c.written);
    // Without a fault the writer replaces the old file.
    std::ofstream(target, std::ios::binary | std::ios::trunc) << old;
    Shown().clear();
    Run(c);
    EXPECT_NE(test_support::ReadFile(target), old) << "the writer was not reached";
    for (const std::string& text : Shown()) EXPECT_FALSE(IsWriteError(text)) << text;

    std::ofstream(target, std::ios::binary | std::ios::trunc) << old;
    const std::set<std::string> before = Files();
    Shown().clear();
    if (c.sizeLimit > 0) {
      RunWithFileSizeLimit(c);
    } else {
      core::InjectFileFault(core::FaultPoint::Write, ENOSPC, c.faultOn != nullptr ? c.faultOn : c.written);
      Run(c);
      core::InjectFileFault(core::FaultPoint::None, 0);
    }
    EXPECT_EQ(test_support::ReadFile(target), old);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_TRUE(IsWriteError(Shown()[0])) << Shown()[0];
    for (const std::string& name : Files())
      EXPECT_TRUE(before.contains(name) || !name.starts_with(c.written)) << name << " left behind";
    core::IoErrorCode = 0;
  }
}

}  // namespace
}  // namespace exchange_test
