// The hand-over to an outside control program, judged by a real started
// program: a small script records its working folder and its arguments.
#include "exchange/hand_over.hpp"

#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

#include "core/input_polling.hpp"
#include "core/nc_settings.hpp"
#include "exchange/dispatcher.hpp"
#include "exchange/export_menu.hpp"
#include "core/param_records.hpp"
#include "exchange/plotter_output.hpp"
#include "exchange_fixture.hpp"
#include "nc/nc_fixture.hpp"
#include "nc/nc_run.hpp"
#include "ui/choice_menu.hpp"
#include "ui/file_dialog.hpp"

namespace {

using namespace exchange_test;
using nc::TNcRunStatus;

struct TWrite {
  std::string pathFile, ncFile, programName;
  bool automatic;
  uint8_t controller;
};
std::vector<TWrite>& Writes() {
  static std::vector<TWrite> writes;
  return writes;
}
std::vector<std::vector<std::string>>& Starts() {
  static std::vector<std::vector<std::string>> starts;
  return starts;
}
std::vector<uint16_t>& NcErrors() {
  static std::vector<uint16_t> errors;
  return errors;
}

// Writes a complete job into the file, as the NC writer would.
TNcRunStatus FakeWriter(const std::string& pathFile, const std::string& ncFile, const std::string& programName,
                        bool automatic, uint8_t controller) {
  Writes().push_back({pathFile, ncFile, programName, automatic, controller});
  std::ofstream(ncFile, std::ios::binary) << "job\r\n";
  return TNcRunStatus::Complete;
}

// The real NC writer, in the one dialect built so far.
TNcRunStatus DinIsoWriter(const std::string& pathFile, const std::string& ncFile, const std::string& programName,
                          bool automatic, uint8_t controller) {
  Writes().push_back({pathFile, ncFile, programName, automatic, controller});
  return nc::WriteNcProgram(pathFile, ncFile, programName, automatic, 0);
}

bool RecordingLauncher(const std::vector<std::string>& argv, const std::string& folder) {
  Starts().push_back(argv);
  return core::RunProgram(argv, folder);
}

class HandOver : public ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    Writes().clear();
    Starts().clear();
    NcErrors().clear();
    exchange::HandOverServices = {FakeWriter, RecordingLauncher};
    nc::ShowNcError = [](uint16_t n) { NcErrors().push_back(n); };
    setenv("HANDOVER_LOG", Path("started.log").c_str(), 1);
    fs::create_directory(Path("Hand Over"));
    program_ = Path("Hand Over/record argv.sh");
    fs::copy_file(std::string(HOLVANE_TEST_FIXTURES) + "/exchange/record_argv.sh", program_);
    fs::permissions(program_, fs::perms::owner_all);
    const std::vector<TPathRecord> path = nc_test::RasterHead(nc_test::Tool(1, 0.1f, 18000));
    WritePath(Path("VekAR1.TMP"), path);
  }
  void TearDown() override {
    nc::ShowNcError = nullptr;
    unsetenv("HANDOVER_LOG");
    ExchangeFixture::TearDown();
  }

  template <typename Change>
  static void Settings(Change change) {
    core::TNcSettings s;
    core::ReadParamBlock(core::kNcSettingsBlock, &s, int(sizeof s));
    change(s);
    core::WriteParamBlock(core::kNcSettingsBlock, &s, int(sizeof s));
  }
  static core::TNcSettings Stored() {
    core::TNcSettings s;
    core::ReadParamBlock(core::kNcSettingsBlock, &s, int(sizeof s));
    return s;
  }
  static std::vector<uint8_t> Block14() {
    std::vector<uint8_t> b(sizeof(core::TNcSettings));
    core::ReadParamBlock(core::kNcSettingsBlock, b.data(), int(b.size()));
    return b;
  }

  void HandOverNow() {
    core::CommandCode = exchange::kCmdHandOver;
    exchange::ImportExportDispatch(Path("VekAR1.TMP"), false);
  }

  // The lines the started programs logged, once `runs` of them have ended
  // (real time: the program runs by itself).
  std::vector<std::string> Logged(size_t runs) {
    for (int i = 0; i < 1000; ++i) {
      const std::string log = test_support::ReadFile(Path("started.log"));
      size_t ends = 0;
      for (size_t p = log.find("--\n"); p != std::string::npos; p = log.find("--\n", p + 3)) ++ends;
      if (ends >= runs) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<std::string> lines;
    std::istringstream in(test_support::ReadFile(Path("started.log")));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::string WorkFolderAsLogged() const { return folder.substr(0, folder.size() - 1); }

  std::string program_;
};

TEST_F(HandOver, EachModeWritesItsJobAndStartsItsProgramWithItsArguments) {
  const std::string data = Path("my job.nc");
  struct Case {
    int16_t mode;
    std::string dataFile;                 // as set; empty: none
    std::vector<std::string> arguments;   // after the program; none: no start expected
    bool starts;
    int16_t controller;                   // after the hand-over
    float start;                          // StartX and StartY after it
    std::string written;                  // the file the job went to; empty: none
  };
  const float kept = 12.5f, unset = -9999.999f;
  const Case cases[] = {
      {0, data, {}, false, 3, kept, ""},  // the latest export (3107) through the dispatcher
      {1, "", {"isel.ncp"}, true, 9, 0.0f, Path("isel.ncp")},
      {1, data, {"my job.nc"}, true, 9, 0.0f, data},
      {2, data, {data}, true, 50, unset, data},
      {3, data, {data, "/RESTORE"}, true, 9, 0.0f, data},
      {4, data, {}, true, 58, 0.0f, data},
      {5, data, {}, true, 3, kept, ""},  // a plot file, block 14 untouched
      {6, data, {"-q", "-u" + data}, true, 76, kept, data},
      {7, data, {}, false, 86, kept, data},
      {8, data, {}, false, 3, kept, ""},
  };
  RegisterRecorders();
  exchange::PlotterDialectOutput = [](const std::string&, const std::string& target, int16_t dialect) {
    std::ofstream(target, std::ios::binary) << "IN;PA0,0;" << dialect;
    return true;
  };
  for (const Case& c : cases) {
    fs::remove(Path("started.log"));
    fs::remove(data);
    Writes().clear();
    Starts().clear();
    Calls().clear();
    const std::string program = c.mode == 7 ? "" : program_;  // Mach3's program is not asked for
    Settings([&](core::TNcSettings& s) {
      s.HandOverMode = c.mode;
      core::SetPathField(s.NcOutputFile, c.dataFile, "NcOutputFile");
      core::SetPathField(s.AutoNcOutputFile, Path("auto.nc"), "AutoNcOutputFile");
      core::SetPathField(s.HandOverProgram1, program, "HandOverProgram1");
      core::SetPathField(s.HandOverProgram2, program, "HandOverProgram2");
      core::SetPathField(s.HandOverProgram3, program, "HandOverProgram3");
      core::SetPathField(s.WinPcNcProgram, program, "WinPcNcProgram");
      core::SetPathField(s.HandOverProgram6, program, "HandOverProgram6");
      s.CurrentController = 3;
      s.StartX = s.StartY = kept;
    });
    ui::InfoAreaState = 0;
    HandOverNow();
    const std::string name = "mode " + std::to_string(c.mode) + " " + c.dataFile;
    if (c.mode == 8) {
      EXPECT_EQ(ui::InfoAreaState, 3) << "the info line names the export";
    }
    if (c.written.empty()) {
      EXPECT_TRUE(Writes().empty()) << name;
    } else {
      ASSERT_EQ(Writes().size(), 1u) << name;
      EXPECT_EQ(Writes()[0].ncFile, c.written) << name;
      EXPECT_EQ(Writes()[0].pathFile, Path("VekAR1.TMP")) << name;
      EXPECT_EQ(Writes()[0].programName, nc::ProgramNameOfFile(c.written)) << name;
      EXPECT_TRUE(Writes()[0].automatic) << name;
      EXPECT_EQ(Writes()[0].controller, c.controller) << name;
    }
    const core::TNcSettings s = Stored();
    EXPECT_EQ(+s.CurrentController, c.controller) << name;
    EXPECT_EQ(+s.StartX, c.start) << name;
    EXPECT_EQ(+s.StartY, c.start) << name;
    if (c.mode == 1) {
      EXPECT_EQ(s.NcOutputFile.Get(), c.written) << name;
    }
    // Mode 0 runs the latest export with its last choices; mode 5 writes
    // the plot file in WinPC-NC's dialect.
    ASSERT_EQ(Calls().size(), c.mode == 0 ? 1u : 0u) << name;
    if (c.mode == 0) {
      EXPECT_EQ(Calls()[0].entry, TFormatEntry::ExportDinIsoLastController);
    }
    if (c.mode == 5) {
      EXPECT_EQ(test_support::ReadFile(data), "IN;PA0,0;-1");
    }
    ASSERT_EQ(Starts().size(), c.starts ? 1u : 0u) << name;
    if (!c.starts) continue;
    std::vector<std::string> want = {WorkFolderAsLogged()};
    want.insert(want.end(), c.arguments.begin(), c.arguments.end());
    want.push_back("--");
    EXPECT_EQ(Logged(1), want) << name;
  }
}

TEST_F(HandOver, WinPcNcRunningIsNotStartedAgain) {
  for (const int16_t mode : {4, 5}) {
    Writes().clear();
    exchange::PlotterDialectOutput = [](const std::string&, const std::string& target, int16_t dialect) {
      std::ofstream(target, std::ios::binary) << "IN;PA0,0;" << dialect;
      return true;
    };
    Settings([&](core::TNcSettings& s) {
      s.HandOverMode = mode;
      core::SetPathField(s.NcOutputFile, Path("job.plt"), "NcOutputFile");
      core::SetPathField(s.WinPcNcProgram, program_, "WinPcNcProgram");
    });
    std::ofstream(Path("Hand Over/winpcnc.fil")) << "";
    HandOverNow();
    EXPECT_TRUE(Starts().empty()) << mode;
    EXPECT_EQ(Writes().size(), mode == 4 ? 1u : 0u) << mode;
    if (mode == 5) {
      EXPECT_EQ(test_support::ReadFile(Path("job.plt")), "IN;PA0,0;-1");
    }
    EXPECT_FALSE(fs::exists(Path("job.plt.~tmp")));
    fs::remove(Path("Hand Over/winpcnc.fil"));
  }
}

// Mode 5 writes the whole plot file in dialect -1 through the plotter
// output's file route, whatever output target the plotter settings hold.
TEST_F(HandOver, ModeFiveWritesTheWholeHpglFile) {
  exchange::PlotterDialectOutput = exchange::OutputPlotterDialectToFile;
  WritePath(Path("VekAR1.TMP"), {{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 10, 0}, {10, 0, 10, 0}, {10, 0, 0, 0}});
  ChangeBlock(core::kPortBlock, 818, [](uint8_t* b) { b[39] = 'N'; });  // the serial port
  Settings([&](core::TNcSettings& s) {
    s.HandOverMode = 5;
    core::SetPathField(s.NcOutputFile, Path("job.plt"), "NcOutputFile");
    core::SetPathField(s.WinPcNcProgram, program_, "WinPcNcProgram");
  });
  HandOverNow();
  ChangeBlock(core::kPortBlock, 818, [](uint8_t* b) { b[39] = 'J'; });
  ASSERT_TRUE(exchange::OutputPlotterDialect(Path("VekAR1.TMP"), Path("direct.plt"), -1));
  const std::string plot = test_support::ReadFile(Path("job.plt"));
  EXPECT_EQ(plot, test_support::ReadFile(Path("direct.plt")));
  EXPECT_EQ(plot.rfind("IN;PA;\r\n", 0), 0u) << plot;
  EXPECT_TRUE(plot.ends_with("SP0;\r\n")) << plot;
  EXPECT_NE(plot.find("PD400 0;\r\nPD400 400;\r\nPD0 400;\r\nPD0 0;\r\n"), std::string::npos) << plot;
  EXPECT_FALSE(fs::exists(Path("job.plt.~tmp")));
  EXPECT_EQ(Starts().size(), 1u);
  Logged(1);  // the started program has written its log before the folder goes
}

TEST_F(HandOver, PlotOutputNotBuiltYetStartsNothing) {
  Start("answer ok\n");
  Settings([&](core::TNcSettings& s) {
    s.HandOverMode = 5;
    core::SetPathField(s.NcOutputFile, Path("job.plt"), "NcOutputFile");
    core::SetPathField(s.WinPcNcProgram, program_, "WinPcNcProgram");
  });
  const size_t boxes = test_support::MessageBoxesShown();
  HandOverNow();
  EXPECT_EQ(test_support::MessageBoxesShown(), boxes + 1);
  EXPECT_TRUE(Starts().empty());
  EXPECT_FALSE(fs::exists(Path("job.plt")));
}

TEST_F(HandOver, AProgramThatIsNoExecutableFileIsRefusedBeforeAnythingIsWritten) {
  fs::create_directory(Path("folder"));
  std::ofstream(Path("plain.sh")) << "#!/bin/sh\n";
  const std::string programs[] = {"", Path("missing.sh"), Path("plain.sh"), Path("folder"),
                                 "sh" /* the search path would find it */, "C:\\Programme\\x.exe"};
  std::string answers;
  for (size_t i = 0; i < std::size(programs) * 2; ++i) answers += "answer ok\n";
  Start(answers);
  std::vector<std::string> shown;
  static std::vector<std::string>* texts = nullptr;
  texts = &shown;
  core::MessageBoxObserver = [](const std::string&, const std::string& text) { texts->push_back(text); };
  for (const int16_t mode : {1, 2}) {
    for (const std::string& program : programs) {
      Settings([&](core::TNcSettings& s) {
        s.HandOverMode = mode;
        core::SetPathField(s.NcOutputFile, Path("job.nc"), "NcOutputFile");
        core::SetPathField(s.HandOverProgram1, program, "HandOverProgram1");
        core::SetPathField(s.HandOverProgram2, program, "HandOverProgram2");
      });
      const std::vector<uint8_t> before = Block14();
      shown.clear();
      HandOverNow();
      EXPECT_EQ(shown, std::vector<std::string>{"Text 3117"}) << mode << " " << program;
      EXPECT_EQ(Block14(), before) << mode << " " << program;
      EXPECT_TRUE(Writes().empty()) << program;
      EXPECT_TRUE(Starts().empty()) << program;
      EXPECT_FALSE(fs::exists(Path("job.nc"))) << program;
    }
  }
  core::MessageBoxObserver = nullptr;
}

// The program named in the settings is resolved once and the file that was
// checked is the one started: with "A/link -> B/sub", "A/link/../tool.sh"
// is B/tool.sh to the system, never A/tool.sh. Only a full path is taken.
// A data file whose name starts with "-" cannot reach the program as an
// option. The expected names come from std::filesystem, and the launcher
// starts what it is given without checking it again.
TEST_F(HandOver, TheCheckedProgramIsStartedAndNoDataFileReadsAsAnOption) {
  fs::create_directories(Path("A"));
  fs::create_directories(Path("B/sub"));
  fs::create_directory_symlink(Path("B/sub"), Path("A/link"));
  fs::copy_file(program_, Path("B/tool.sh"));
  fs::permissions(Path("B/tool.sh"), fs::perms::owner_all);
  std::ofstream(Path("A/tool.sh")) << "#!/bin/sh\necho 'A/tool.sh started' >> \"$HANDOVER_LOG\"\n";
  fs::permissions(Path("A/tool.sh"), fs::perms::owner_all);
  const std::string viaLink = fs::canonical(Path("B/tool.sh")).string(), recorder = fs::canonical(program_).string();
  const std::string relative = fs::relative(program_, fs::current_path()).string();
  struct Case {
    const char* name;
    int16_t mode;
    std::string program, dataFile;
    std::string started;  // empty: refused
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"link and ..", 1, Path("A/link/../tool.sh"), Path("job.nc"), viaLink, {"job.nc"}},
      {"link and .., mode 2", 2, Path("A/link/../tool.sh"), Path("job.nc"), viaLink, {Path("job.nc")}},
      {"relative name", 1, relative, Path("job.nc"), "", {}},
      {"relative name with ./", 2, "./" + relative, Path("job.nc"), "", {}},
      {"-rf.nc, mode 1", 1, program_, Path("-rf.nc"), recorder, {"./-rf.nc"}},
      {"-rf.nc, mode 2", 2, program_, Path("-rf.nc"), recorder, {Path("-rf.nc")}},
      {"-rf.nc without folder, mode 2", 2, program_, "-rf.nc", recorder, {"./-rf.nc"}},
      {"-rf.nc without folder, mode 3", 3, program_, "-rf.nc", recorder, {"./-rf.nc", "/RESTORE"}},
  };
  std::string answers;
  for (size_t i = 0; i < std::size(cases); ++i) answers += "answer ok\n";
  Start(answers);
  for (const Case& c : cases) {
    fs::remove(Path("started.log"));
    Writes().clear();
    Starts().clear();
    Settings([&](core::TNcSettings& s) {
      s.HandOverMode = c.mode;
      core::SetPathField(s.NcOutputFile, c.dataFile, "NcOutputFile");
      core::SetPathField(s.HandOverProgram1, c.program, "HandOverProgram1");
      core::SetPathField(s.HandOverProgram2, c.program, "HandOverProgram2");
      core::SetPathField(s.HandOverProgram3, c.program, "HandOverProgram3");
    });
    const size_t boxes = test_support::MessageBoxesShown();
    HandOverNow();
    if (c.started.empty()) {
      EXPECT_EQ(test_support::MessageBoxesShown(), boxes + 1) << c.name;
      EXPECT_TRUE(Writes().empty()) << c.name;
      EXPECT_TRUE(Starts().empty()) << c.name;
      continue;
    }
    ASSERT_EQ(Starts().size(), 1u) << c.name;
    std::vector<std::string> want = {c.started};
    want.insert(want.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(Starts()[0], want) << c.name;
    // The started file is the recorder (A/tool.sh would log another line).
    std::vector<std::string> logged = {WorkFolderAsLogged()};
    logged.insert(logged.end(), c.arguments.begin(), c.arguments.end());
    logged.push_back("--");
    EXPECT_EQ(Logged(1), logged) << c.name;
  }
}

// A work folder too deep for block 14: mode 1's data file is written and
// passed under its whole name, every time; the field that cannot hold it
// stays empty, with a warning, instead of keeping a cut name that points
// into another folder.
TEST_F(HandOver, ModeOneFromAFolderTooDeepForTheSettingsWritesWhereItSays) {
  const std::string deep = Path(std::string(150, 'd') + "/" + std::string(150, 'e') + "/");
  fs::create_directories(deep);
  std::ofstream(deep + core::kJournalName, std::ios::binary);
  core::WorkFolder = deep;
  Start("answer ok\nanswer ok\n");
  Settings([&](core::TNcSettings& s) {
    s.HandOverMode = 1;
    core::SetPathField(s.NcOutputFile, "", "NcOutputFile");
    core::SetPathField(s.HandOverProgram1, program_, "HandOverProgram1");
  });
  for (size_t run = 1; run <= 2; ++run) {
    fs::remove(Path("started.log"));
    const size_t boxes = test_support::MessageBoxesShown();
    HandOverNow();
    ASSERT_EQ(Writes().size(), run);
    EXPECT_EQ(Writes().back().ncFile, deep + "isel.ncp");
    EXPECT_EQ(test_support::ReadFile(deep + "isel.ncp"), "job\r\n");
    EXPECT_EQ(Stored().NcOutputFile.Get(), "");
    EXPECT_EQ(test_support::MessageBoxesShown(), boxes + 1) << "the field's warning";
    ASSERT_EQ(Starts().size(), run);
    EXPECT_EQ(Starts().back().back(), "isel.ncp");
    EXPECT_EQ(Logged(1).at(1), "isel.ncp");
  }
  // Nothing went to a folder the cut name would have named.
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.path().filename() == "isel.ncp") {
      EXPECT_EQ(e.path().string(), deep + "isel.ncp");
    }
}

// Mode 1 gives the program the data file's bare name: the program starts in
// the data file's folder, wherever that lies, and reads the file the job
// was written to by that name (the name with a blank, in a folder that is
// neither this program's nor the outside program's).
TEST_F(HandOver, ModeOneProgramReadsTheDataFileByTheNameItWasGiven) {
  fs::create_directory(Path("NC out"));
  const std::string reader = Path("Hand Over/read job.sh");
  std::ofstream(reader) << "#!/bin/sh\n{ pwd; cat -- \"$1\" || echo 'no file'; echo --; } >> \"$HANDOVER_LOG\"\n";
  fs::permissions(reader, fs::perms::owner_all);
  Settings([&](core::TNcSettings& s) {
    s.HandOverMode = 1;
    core::SetPathField(s.NcOutputFile, Path("NC out/hand over.ncp"), "NcOutputFile");
    core::SetPathField(s.HandOverProgram1, reader, "HandOverProgram1");
  });
  HandOverNow();
  ASSERT_EQ(Starts().size(), 1u);
  EXPECT_EQ(Starts()[0].back(), "hand over.ncp");
  EXPECT_EQ(Logged(1), (std::vector<std::string>{Path("NC out"), "job\r", "--"}));
  EXPECT_EQ(fs::current_path().string() + "/", folder) << "this program's folder stays";
}

TEST_F(HandOver, AJobThatCouldNotBeWrittenStartsNothing) {
  exchange::HandOverServices.WriteNcProgram = DinIsoWriter;
  Settings([&](core::TNcSettings& s) {
    s.HandOverMode = 2;
    core::SetPathField(s.NcOutputFile, Path("no folder/job.nc"), "NcOutputFile");
    core::SetPathField(s.HandOverProgram2, program_, "HandOverProgram2");
  });
  HandOverNow();
  EXPECT_EQ(Writes().size(), 1u);
  EXPECT_EQ(NcErrors(), std::vector<uint16_t>{8});
  EXPECT_TRUE(Starts().empty());
}

TEST_F(HandOver, ModeZeroRunsTheLatestExportQuicklyAndPauses) {
  RegisterRecorders();
  ChangeBlock(exchange::kExportSettingsBlock, exchange::kExportSettingsBytes, [](uint8_t* b) {
    const uint16_t code = 3107;
    std::memcpy(b + exchange::kLatestExportsOffset, &code, sizeof code);
  });
  Settings([](core::TNcSettings& s) { s.HandOverMode = 0; });
  const uint32_t before = core::TickCountMs();
  HandOverNow();
  EXPECT_GE(core::TickCountMs() - before, 600u);
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0].entry, TFormatEntry::ExportDinIsoLastController);
  EXPECT_EQ(Calls()[0].file, Path("VekAR1.TMP"));
}

TEST_F(HandOver, ModeZeroRefusesTheCodesThatWouldComeBackHere) {
  RegisterRecorders();
  Start("answer ok\nanswer ok\nanswer ok\nanswer ok\n");
  Settings([](core::TNcSettings& s) { s.HandOverMode = 0; });
  for (const uint16_t code : {3113, 3193, 3200, 3026}) {
    ChangeBlock(exchange::kExportSettingsBlock, exchange::kExportSettingsBytes,
                [&](uint8_t* b) { std::memcpy(b + exchange::kLatestExportsOffset, &code, sizeof code); });
    const size_t boxes = test_support::MessageBoxesShown();
    HandOverNow();
    EXPECT_EQ(test_support::MessageBoxesShown(), boxes + 1) << code;
    EXPECT_TRUE(Calls().empty()) << code;
  }
}

TEST_F(HandOver, WinPcNcNeverSeesTheJobHalfWritten) {
  exchange::HandOverServices.WriteNcProgram = DinIsoWriter;
  fs::copy_file(std::string(HOLVANE_TEST_FIXTURES) + "/exchange/watch_file.sh", Path("Hand Over/watch.sh"));
  fs::permissions(Path("Hand Over/watch.sh"), fs::perms::owner_all);
  // A long job, so that the watcher reads many times while it is written.
  std::vector<TPathRecord> path = nc_test::RasterHead(nc_test::Tool(1, 0.1f, 18000));
  for (int i = 0; i < 60000; ++i) path.push_back({uint8_t(i % 2 == 0 ? 11 : 10), float(i % 97), float(i % 89), 0});
  WritePath(Path("VekAR1.TMP"), path);
  const std::string old = "old job\r\n";
  std::ofstream(Path("job.nc"), std::ios::binary) << old;
  setenv("HANDOVER_WATCH", Path("job.nc").c_str(), 1);
  setenv("HANDOVER_STOP", Path("stop").c_str(), 1);
  Settings([&](core::TNcSettings& s) {
    s.HandOverMode = 4;
    core::SetPathField(s.NcOutputFile, Path("job.nc"), "NcOutputFile");
    core::SetPathField(s.WinPcNcProgram, Path("Hand Over/watch.sh"), "WinPcNcProgram");
  });
  HandOverNow();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::ofstream(Path("stop")) << "";
  std::string log;
  for (int i = 0; i < 1000 && log.find("done") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    log = test_support::ReadFile(Path("started.log"));
  }
  unsetenv("HANDOVER_WATCH");
  unsetenv("HANDOVER_STOP");
  ASSERT_NE(log.find("done"), std::string::npos);
  const auto md5 = [this](const std::string& file) {
    int code = 0, err = 0;
    std::vector<std::string> argv = {"/bin/sh", "-c", "md5sum < \"$0\" > \"$1\"", file, Path("sum.txt")};
    platform::RunProcessAndWait(argv, true, code, err);
    return test_support::ReadFile(Path("sum.txt"));
  };
  std::ofstream(Path("old.nc"), std::ios::binary) << old;
  const std::set<std::string> allowed = {md5(Path("old.nc")), md5(Path("job.nc"))};
  EXPECT_NE(test_support::ReadFile(Path("job.nc")), old);
  std::istringstream lines(log);
  size_t seen = 0;
  for (std::string line; std::getline(lines, line) && line != "done"; ++seen)
    EXPECT_TRUE(allowed.count(line + "\n")) << "a half-written job was seen: " << line;
  EXPECT_GT(seen, 0u);
}

// ---- Where the settings menu's file dialogs start -------------------------------------

// A left click on entry `entry` (1 = the mode) of the settings menu standing
// at the pointer (100, 100); given as a drag on the spot after a move, so
// that the press and the release fall into separate polls.
std::string ClickSettingsEntry(int entry) {
  ui::TChoiceMenu menu;
  ui::ClearChoiceMenu(menu);
  menu.x = 100, menu.y = 100 - 32, menu.title = "x";
  for (size_t i = 0; i < 8; ++i) menu.entries[i] = "x";
  const core::TScreenRect r = ui::LayoutChoiceMenu(menu, 21, 2, 0).entryRects[size_t(entry - 1)];
  const std::string at = std::to_string(r.left + 8) + " " + std::to_string((r.top + r.bottom) / 2);
  return "move " + at + "\ndrag " + at + " " + at + "\n";
}

// The program choosers (read) and the data-file choosers (written) start
// as the dialogs of the user's files do: in the home folder while the field
// is empty or names this program's own folder (the factory's automatic NC
// file), then in the folder of the file chosen last.
TEST_F(HandOver, SettingsFileDialogsStartAtHomeThenAtTheFileChosenLast) {
  const std::string home = Path("home/");
  const test_support::ScopedEnv env("HOME", home);
  const struct {
    int entry;
    core::PathString<255> core::TNcSettings::*field;
    std::string chosen;
  } cases[] = {
      {2, &core::TNcSettings::NcOutputFile, home + "jobs/job.nc"},
      {3, &core::TNcSettings::HandOverProgram1, home + "tools/first.sh"},
      {6, &core::TNcSettings::WinPcNcProgram, home + "cnc/winpcnc.sh"},
      {8, &core::TNcSettings::AutoNcOutputFile, home + "auto/auto.nc"},
  };
  ASSERT_EQ(Stored().AutoNcOutputFile.Get(), Path("Default.TAP"));
  const std::string esc = "wait 100\nkey Esc\n";
  // The menu stands at the pointer, which the fresh screen has moved.
  const auto runMenu = [this](const std::string& script) {
    Start(script + "wait 100000\n");
    core::MouseX = 100, core::MouseY = 100;
    exchange::HandOverSettingsMenu();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    fs::create_directories(core::PathComponent(c.chosen, 'D'));
    std::ofstream(c.chosen) << "";
    // The dialog cancelled, then the menu closed: where it started.
    const auto startFolder = [&] {
      ui::ResetFileDialogState();
      runMenu(ClickSettingsEntry(c.entry) + esc + esc);
      const std::vector<std::string>& shown = ui::LastFileDialogView().foldersShown;
      return shown.empty() ? std::string("(no dialog)") : shown.front();
    };
    EXPECT_EQ(startFolder(), home);
    runMenu(ClickSettingsEntry(c.entry) + "file-dialog " + c.chosen + "\n" + esc);  // chosen by the script
    EXPECT_EQ((Stored().*(c.field)).Get(), c.chosen);
    EXPECT_EQ(startFolder(), core::PathComponent(c.chosen, 'D'));
  }
}

}  // namespace
