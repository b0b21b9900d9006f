// The frame of every program for controller 0: the start words and their
// units, the tool calls LinuxCNC performs, the comments in the session's
// language and plain ASCII, a path file with no record or a cut last
// record, and the arc pre-pass left out where no arc can be found.
#include "nc_fixture.hpp"

namespace {

using namespace nc_test;

std::vector<TPathRecord> OneLine(const core::TToolRecord& tool) {
  std::vector<TPathRecord> r = RasterHead(tool);
  r.insert(r.end(), {{11, 1, 2, 0}, {10, 8, 2, 0}});
  return r;
}

// The factory start words give the units; a settings file holding exactly
// the old factory words writes today's; a user's own words stay as written.
TEST_F(NcRun, StartWordsSayTheUnits) {
  const struct {
    const char* stored;
    const char* written;
  } cases[] = {{nullptr, "G21 G90 G40 G17"}, {"G90 G40 G17", "G21 G90 G40 G17"}, {"G90 G17", "G90 G17"},
               {"G90 G40 G17 ", "G90 G40 G17 "}};
  for (const auto& tc : cases) {
    core::ResetParamsToDefaults();
    if (tc.stored != nullptr) Settings([&](core::TNcSettings& s) { s.StartWords.Set(tc.stored); });
    const std::vector<std::string> lines = Lines(Program(OneLine(Tool(1, 0.1f, 18000))));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[3], tc.written);
  }
}

// One tool: a tool call alone. Tools that change (two numbers, or a tool
// life with a spare tool): every call with M6, which LinuxCNC performs,
// while the options choose no word (the factory's choice, or none at all);
// a tool-change word the user chose stays.
TEST_F(NcRun, ToolCallsChangeToolsWhenThePathChangesThem) {
  core::TToolRecord worn = Tool(1, 0.1f, 18000);
  worn.ToolLife = 5.0f;
  std::vector<TPathRecord> wornOut = OneLine(worn);
  wornOut.insert(wornOut.end(), {{11, 0, 5, 0}, {10, 4, 5, 0}});  // the spare tool cuts this
  std::vector<TPathRecord> twoTools = OneLine(Tool(1, 0.1f, 18000));
  for (const TPathRecord& t : core::ToolToPathRecords(Tool(3, 0.2f, 24000))) twoTools.push_back(t);
  twoTools.insert(twoTools.end(), {{11, 0, 5, 0}, {10, 4, 5, 0}});
  const struct {
    const char* name;
    std::vector<TPathRecord> path;
    uint8_t choice;
    std::vector<std::string> calls;
    int changes;  // CHANGE_TOOL calls of rs274
  } cases[] = {
      {"one tool", OneLine(Tool(1, 0.1f, 18000)), 3, {"N1 T1"}, 0},
      {"two tools", twoTools, 3, {"N1 T1 M6", "N2 T3 M6"}, 2},
      {"no choice", twoTools, 0, {"N1 T1 M6", "N2 T3 M6"}, 2},
      {"a spare tool", wornOut, 3, {"N1 T1 M6", "N2 T11 M6"}, 2},
      {"the user's M00", twoTools, 4, {"N1 T1 M00", "N2 T3 M00"}, 0},
  };
  for (const auto& tc : cases) {
    core::ResetParamsToDefaults();
    SetArcTolerance(0.0f);
    const uint8_t choice = tc.choice;
    Settings([choice](core::TNcSettings& s) { s.ControllerOptions[0].ToolChangeWord = choice; });
    const std::string program = Program(tc.path);
    std::vector<std::string> calls;
    for (const std::string& line : Lines(program))
      if (line.find(" T") != std::string::npos && line[0] == 'N') calls.push_back(line);
    EXPECT_EQ(calls, tc.calls) << tc.name << "\n" << program;
    const TJudgement j = Judge(program, {1, 3, 11});
    EXPECT_EQ(j.exitCode, 0) << tc.name;
    size_t changes = 0;
    for (size_t at = j.canon.find("CHANGE_TOOL("); at != std::string::npos; at = j.canon.find("CHANGE_TOOL(", at + 1))
      ++changes;
    EXPECT_EQ(changes, size_t(tc.changes)) << tc.name;
    machinist::ExpectMachinistAccepts(program, j.canon, LimitsOf(tc.path));
  }
}

// In an English session the comments are English; in every session they
// are plain ASCII, which UTF-8 tools and controllers show as written.
TEST_F(NcRun, CommentsSpeakTheSessionsLanguageInAscii) {
  const struct {
    const char* texts;
    std::vector<std::string> header;
  } cases[] = {
      {"TRUV_DE.TX0",
       {"(Holvane - CAD/CAM fuer Fraes-/Graviermaschinen)", "(Ausgabe \"DIN / ISO\"  05.03.24  14:22:10 h )",
        "(T1 FrS=0.05 FWi=20 SnR=1.5 FEt=0.1  V-Stichel)"}},
      {"TRUV_EN.TX0",
       {"(Holvane - CAD/CAM for milling/engraving machines)", "(Export \"DIN / ISO\"  05.03.24  14:22:10 h )",
        "(T1 Tip=0.05 Angle=20 Radius=1.5 Depth=0.1  V-Stichel)"}},
  };
  for (const auto& tc : cases) {
    core::CloseLanguageTextFile();
    ASSERT_TRUE(core::OpenLanguageTextFile(std::string(HOLVANE_PROGRAM_DIR) + "/" + tc.texts));
    core::TToolRecord tool = Tool(1, 0.1f, 18000);
    const std::string program = Program(OneLine(tool));
    const std::vector<std::string> lines = Lines(program);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), tc.header) << tc.texts;
    for (const char ch : program) EXPECT_LT(uint8_t(ch), 128u) << tc.texts;
    EXPECT_EQ(Judge(program, {1}).exitCode, 0) << tc.texts;
  }
  core::TToolRecord corner = Tool(1, 0.1f, 18000);
  corner.CornerRadius = 0.25f;
  const std::vector<std::string> lines = Lines(Program(OneLine(corner)));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2], "(T1 Tip=0.05 Corner=0.25 Angle=20 Radius=1.5 Depth=0.1  V-Stichel)");
}

// No record: no program, the old one kept, a message, and the run is no
// success (a hand-over does not start). A cut last record: the whole
// records are written, the program says it was cut, and a warning.
TEST_F(NcRun, APathFileWithoutRecordsOrWithACutRecord) {
  std::vector<uint16_t> warnings;
  static std::vector<uint16_t>* shownWarnings = nullptr;
  shownWarnings = &warnings;
  nc::ShowNcWarning = [](uint16_t n) { shownWarnings->push_back(n); };
  const std::string old = "(yesterday)\r\nM30\r\n";
  const std::string whole = [&] {
    const std::vector<TPathRecord> r = OneLine(Tool(1, 0.1f, 18000));
    return std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TPathRecord));
  }();
  const struct {
    const char* name;
    std::string bytes;
    nc::TNcRunStatus status;
    std::vector<uint16_t> errors, warnings;
  } cases[] = {
      {"empty", "", nc::TNcRunStatus::Failed, {42}, {}},
      {"less than a record", std::string(7, '\x0B'), nc::TNcRunStatus::Failed, {42}, {}},
      {"whole", whole, nc::TNcRunStatus::Complete, {}, {}},
      {"a cut record", whole + std::string("\x0A\x01\x02\x03", 4), nc::TNcRunStatus::Complete, {}, {4722}},
  };
  for (const auto& tc : cases) {
    ShownErrors().clear();
    warnings.clear();
    std::ofstream(Path("prog.ngc"), std::ios::binary) << old;
    std::ofstream(Path("path.tmp"), std::ios::binary) << tc.bytes;
    EXPECT_EQ(nc::WriteNcProgram(Path("path.tmp"), Path("prog.ngc"), "prog", true, 0), tc.status) << tc.name;
    EXPECT_EQ(ShownErrors(), tc.errors) << tc.name;
    EXPECT_EQ(warnings, tc.warnings) << tc.name;
    const std::string program = test_support::ReadFile(Path("prog.ngc"));
    if (tc.status == nc::TNcRunStatus::Failed) {
      EXPECT_EQ(program, old) << tc.name;
      continue;
    }
    const bool cutNote = program.find("\r\n(Werkzeugweg unvollstaendig, Rest fehlt!)\r\nG0 Z10\r\n") != std::string::npos;
    EXPECT_EQ(cutNote, !tc.warnings.empty()) << tc.name << "\n" << program;
    EXPECT_NE(program.find("\r\nG1 X8 F1200\r\n"), std::string::npos) << tc.name;
    EXPECT_EQ(Judge(program, {1}).exitCode, 0) << tc.name;
  }
  nc::ShowNcWarning = nullptr;
  // The export menu's entry says so before it asks for anything.
  ShownErrors().clear();
  std::ofstream(Path("path.tmp"), std::ios::binary).flush();
  EXPECT_EQ(nc::ExportDinIsoMenu(Path("path.tmp")), nc::TNcRunStatus::NotRun);
  EXPECT_EQ(ShownErrors(), std::vector<uint16_t>{42});
}

// The arc pre-pass runs only for paths with three points in a row in one
// plane: point rasters (contour start and plunge), dots (contour start and
// one line) and depth rows of changing depth have no arc to find, and their
// program is the one the pre-pass would have given (its passes run by hand).
TEST_F(NcRun, ArcPrepassOnlyWhereAnArcCanBeFound) {
  static int fits = 0;
  nc::ArcFitPasses.FitArcsInVectorFile = [](const std::string& source, const std::string& target, int16_t flags,
                                            float sweep, float tolerance, float radius) {
    ++fits;
    nc::FitArcsIntoTarget(source, target, flags, sweep, tolerance, radius);
  };
  const auto with = [](std::initializer_list<TPathRecord> body) {
    std::vector<TPathRecord> r = RasterHead(Tool(1, 0.1f, 18000));
    r.insert(r.end(), body);
    return r;
  };
  const struct {
    const char* name;
    std::vector<TPathRecord> path;
    int fits;
  } cases[] = {
      {"point raster", with({{11, 1, 1, 0}, {12, 1, 1, 0.2f}, {11, 2, 1, 0}, {12, 2, 1, 0.3f}, {11, 3, 1, 0}}), 0},
      {"dots", with({{11, 1, 1, 0}, {10, 1, 1, 0}, {11, 2, 1, 0}, {10, 2, 1, 0}}), 0},
      {"depth row", with({{11, 0, 1, 0}, {12, 1, 1, 0.1f}, {12, 2, 1, 0.2f}, {12, 3, 1, 0.1f}}), 0},
      {"two depth points at one depth", with({{11, 0, 1, 0}, {12, 1, 1, 0.1f}, {12, 2, 1, 0.1f}, {11, 0, 2, 0}}), 0},
      {"a contour start and two lines", with({{11, 0, 0, 0}, {10, 1, 0, 0}, {10, 2, 0.0001f, 0}}), 1},
      {"three depth points at one depth", with({{11, 0, 1, 0}, {12, 1, 1, 0.1f}, {12, 2, 1, 0.1f}, {12, 3, 2, 0.1f}}),
       1},
  };
  for (const auto& tc : cases) {
    SetArcTolerance(0.01f);
    fits = 0;
    const std::string program = Program(tc.path);
    EXPECT_EQ(fits, tc.fits) << tc.name;
    if (tc.fits != 0) continue;
    fs::copy_file(Path("path.tmp"), Path("by hand.tmp"), fs::copy_options::overwrite_existing);
    nc::SnapScratchToGrid(Path("by hand.tmp"), 1, 0.001f);
    nc::FitArcsIntoTarget(Path("by hand.tmp"), Path("fitted.tmp"), 1, 6.2831855f, 0.01f, 10000.0f);
    SetArcTolerance(0.0f);
    ASSERT_EQ(nc::WriteNcProgram(Path("fitted.tmp"), Path("prog.ngc"), "prog", true, 0), nc::TNcRunStatus::Complete);
    EXPECT_EQ(program, test_support::ReadFile(Path("prog.ngc"))) << tc.name;
  }
}

// The pre-pass takes the path into memory when its passes are the
// drawing's own and fits it while the body writes: the program is the one
// its passes on files give, over pages of records (circles as points,
// lines, repeated points, a second tool), and the caller's path stays as it
// was. A number no program holds stops the body while the fitting is ahead
// of it: the run ends as on files.
TEST_F(NcRun, ArcPrepassInMemoryWritesWhatThePassesOnFilesWrite) {
  std::vector<TPathRecord> path = RasterHead(Tool(1, 0.1f, 18000));
  for (int k = 0; path.size() < 24000; ++k) {
    const float cx = float(k % 20), cy = float(k / 20 % 20), r = 0.3f + 0.01f * float(k % 37);
    path.push_back({11, cx + r, cy, 0});
    for (int i = 1; i <= 60; ++i) {
      const double a = 6.283185307179586 * i / 60.0;
      path.push_back({10, cx + r * float(std::cos(a)), cy + r * float(std::sin(a)), 0});
    }
    path.push_back({10, cx + r, cy, 0});  // a repeated point
    path.push_back({10, cx + 2 * r, cy + 0.0001f, 0});
    if (k == 100)
      for (const TPathRecord& t : core::ToolToPathRecords(Tool(2, 0.2f, 12000))) path.push_back(t);
  }
  std::vector<TPathRecord> cut = path;
  size_t bad = 300;
  while (cut[bad].kind != 10) ++bad;
  cut[bad].x = 1.0e10f;
  SetArcTolerance(0.01f);
  const struct {
    const std::vector<TPathRecord>& path;
    nc::TNcRunStatus status;
  } cases[] = {{path, nc::TNcRunStatus::Complete}, {cut, nc::TNcRunStatus::Failed}};
  std::string inMemory[2];
  for (int i = 0; i < 2; ++i) inMemory[i] = Program(cases[i].path, cases[i].status);
  const std::string bytes(reinterpret_cast<const char*>(cut.data()), cut.size() * sizeof(TPathRecord));
  EXPECT_TRUE(test_support::ReadFile(Path("path.tmp")) == bytes);
  nc::ArcFitPasses.SnapVectorFileToGrid = [](const std::string& file, int16_t flags, float grid) {
    nc::SnapScratchToGrid(file, flags, grid);
  };
  for (int i = 0; i < 2; ++i) {
    const std::string onFiles = Program(cases[i].path, cases[i].status);
    EXPECT_EQ(inMemory[i].size(), onFiles.size());
    EXPECT_TRUE(inMemory[i] == onFiles);
  }
  EXPECT_NE(inMemory[0].find("\r\nG3 "), std::string::npos);
}

}  // namespace
