// Whole programs for controller 0, byte for byte, each judged by LinuxCNC's
// interpreter: it must accept the program and its moves must follow the path.
#include "nc_fixture.hpp"
#include "nc/nc_controllers.hpp"
#include "ui/file_dialog.hpp"

#include "nc/nc_arc_moves.hpp"

namespace {

using namespace nc_test;

const std::string kTitle = "(Holvane - CAD/CAM fuer Fraes-/Graviermaschinen)";
const std::string kExport = "(Ausgabe \"DIN / ISO\"  05.03.24  14:22:10 h )";
const std::string kToolLine = "(T1 FrS=0.05 FWi=20 SnR=1.5 FEt=0.1  V-Stichel)";
const std::vector<std::string> kStart = {"G21 G90 G40 G17", "N1 T1", "S18000 M3", "G0 Z10", "G0 X0 Y0"};
const std::vector<std::string> kEnd = {"G0 Z10", "M9", "S0", "G0 X0 Y0", "M30", "%"};

std::vector<std::string> Cat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

std::vector<TPathRecord> WithHead(const core::TToolRecord& tool, std::initializer_list<TPathRecord> body) {
  std::vector<TPathRecord> r = RasterHead(tool);
  r.insert(r.end(), body);
  return r;
}

class NcGolden : public NcRun {
 protected:
  // The program must be the golden one, LinuxCNC must accept it, its moves
  // must follow the path and pass a machinist's check (the units only where
  // the start words give them).
  void ExpectProgram(const std::vector<TPathRecord>& records, const std::vector<std::string>& golden,
                     const std::set<int>& tools, double yScale = 0.0) {
    const std::string program = Program(records);
    EXPECT_EQ(program, Join(golden));
    const TJudgement j = Judge(program, tools);
    EXPECT_EQ(j.exitCode, 0) << program;
    EXPECT_NE(j.canon.find("PROGRAM_END()"), std::string::npos);
    ExpectCutsFollowPath(j.canon, records, yScale);
    machinist::TLimits limits = LimitsOf(records);
    limits.unitsAsked = unitsAsked_;
    machinist::ExpectMachinistAccepts(program, j.canon, limits);
  }
  bool unitsAsked_ = true;
};

TEST_F(NcGolden, OneEngravedLineBehindTheRasterHead) {
  ExpectProgram(WithHead(Tool(1, 0.1f, 18000), {{11, 1, 2, 0}, {10, 8, 2, 0}}),
                Cat({{kTitle, kExport, kToolLine},
                     kStart,
                     {"G0 Z0.5", "G0 X1 Y2", "G1 Z-0.1 F400 M8", "G1 X8 F1200"},
                     kEnd}),
                {1});
}

TEST_F(NcGolden, DepthRunWithASteepDescentTakesTheZFeed) {
  ExpectProgram(WithHead(Tool(1, 0.1f, 18000), {{11, 2, 2, 0}, {12, 2, 2, 0}, {12, 3, 2, 0.1f},
                                                {12, 3.01f, 2, 0.3f}, {12, 5, 2, 0.2f}, {12, 6, 2, 0}}),
                Cat({{kTitle, kExport, kToolLine},
                     kStart,
                     {"G0 Z0.5", "G0 X2 Y2", "G1 Z0 F1200 M8", "G1 X3 Z-0.1", "G1 X3.01 Z-0.3 F400",
                      "G1 X5 Z-0.2 F1200", "G1 X6 Z0"},
                     kEnd}),
                {1});
}

// Clockwise and counter-clockwise arcs, a full circle (no end words) and an
// arc ending on a depth point; incremental centres after the end words.
const std::initializer_list<TPathRecord> kArcs = {{11, 0, 0, 0},  {10, 5, 0, 0},  {19, 10, 0, 0}, {10, 15, 0, 0},
                                                  {19, 20, 0, 1}, {10, 25, 0, 0}, {19, 30, 0, 1}, {10, 25, 0, 0},
                                                  {19, 25, 5, 0}, {12, 30, 5, 0.2f}};

TEST_F(NcGolden, ArcsWithIncrementalCentres) {
  ExpectProgram(WithHead(Tool(1, 0.1f, 18000), kArcs),
                Cat({{kTitle, kExport, kToolLine},
                     kStart,
                     {"G0 Z0.5", "G1 Z-0.1 F400 M8", "G1 X5 F1200", "G2 X15 I5.0000 J0.0000",
                      "G3 X25 I5.0000 J0.0000", "G3 I5.0000 J0.0000", "G2 X30 Y5 I0.0000 J5.0000"},
                     kEnd}),
                {1});
}

// Absolute centres come first; LinuxCNC reads them absolute after G90.1,
// which the user's start words give.
TEST_F(NcGolden, ArcsWithAbsoluteCentres) {
  Settings([](core::TNcSettings& s) {
    s.ArcCentreForm = 1;
    s.StartWords.Set("G21 G90 G90.1");
  });
  ExpectProgram(WithHead(Tool(1, 0.1f, 18000), kArcs),
                Cat({{kTitle, kExport, kToolLine},
                     {"G21 G90 G90.1", "N1 T1", "S18000 M3", "G0 Z10", "G0 X0 Y0"},
                     {"G0 Z0.5", "G1 Z-0.1 F400 M8", "G1 X5 F1200", "G2 I10.0000 J0.0000 X15",
                      "G3 I20.0000 J0.0000 X25", "G3 I30.0000 J0.0000", "G2 I25.0000 J5.0000 X30 Y5"},
                     kEnd}),
                {1});
}

// Tool 3 may cut 5 mm: where its length runs out the spare tool 13 goes on
// from the same point, with lift, tool change and plunge. The path changes
// tools, so every tool call has the M6 that makes LinuxCNC change.
TEST_F(NcGolden, TwoToolsAndAToolLifeSwitch) {
  core::TToolRecord worn = Tool(3, 0.2f, 24000, "Fraeser");
  worn.ToolLife = 5.0f;
  std::vector<TPathRecord> r = WithHead(Tool(1, 0.1f, 18000), {{11, 1, 1, 0}, {10, 3, 1, 0}});
  for (const TPathRecord& t : core::ToolToPathRecords(worn)) r.push_back(t);
  r.insert(r.end(), {{11, 0, 5, 0}, {10, 4, 5, 0}, {10, 4, 9, 0}, {10, 0, 9, 0}});
  ExpectProgram(r,
                Cat({{kTitle, kExport, kToolLine, "(T3 FrS=0.05 FWi=20 SnR=1.5 FEt=0.2  Fraeser)"},
                     {"G21 G90 G40 G17", "N1 T1 M6", "S18000 M3", "G0 Z10", "G0 X0 Y0"},
                     {"G0 Z0.5", "G0 X1 Y1", "G1 Z-0.1 F400 M8", "G1 X3 F1200",
                      "G0 Z10", "N2 T3 M6", "S24000 M3", "G0 Z0.5", "G0 X0 Y5", "G1 Z-0.2 F400 M8", "G1 X4 F1200",
                      "G1 Y9", "G0 Z10", "N3 T13 M6", "S24000 M3", "G0 Z0.5", "G1 Z-0.2 F400 M8", "G1 X0 F1200"},
                     {"G0 Z10", "M9", "S0", "G0 Y0", "M30", "%"}}),
                {1, 3, 13});
}

// Marker 1 copies "ErgaenzStart.TXT" in (an empty line left out, one
// leading blank dropped) and makes the next move write X and Y; marker 2
// copies "ErgaenzEnde.TXT".
TEST_F(NcGolden, IncludeMarkersCopyTheUsersFiles) {
  std::ofstream(Path("ErgaenzStart.TXT"), std::ios::binary) << "\r\n G4 P0.1\r\n(Start)\r\n";
  std::ofstream(Path("ErgaenzEnde.TXT"), std::ios::binary) << "(Ende)\r\n";
  ExpectProgram(WithHead(Tool(1, 0.1f, 18000), {{128, 0, 1, 0}, {11, 0, 0, 0}, {10, 8, 0, 0}, {128, 0, 2, 0}}),
                Cat({{kTitle, kExport, kToolLine},
                     kStart,
                     {"G4 P0.1", "(Start)", "G0 Z0.5", "G0 X0 Y0", "G1 Z-0.1 F400 M8", "G1 X8 F1200", "(Ende)"},
                     {"G0 Z10", "M9", "S0", "G0 X0", "M30", "%"}}),
                {1});
}

// With a rotary diameter of 50 mm the A axis replaces Y: y 10 is 22.918
// degrees; the header says the diameter.
TEST_F(NcGolden, RotaryAxisReplacesY) {
  Settings([](core::TNcSettings& s) { s.RotaryDiameter = 50.0f; });
  ExpectProgram(WithHead(Tool(1, 0.1f, 18000), {{11, 1, 10, 0}, {10, 5, 10, 0}}),
                Cat({{kTitle, kExport, "(Drehachsen-Durchmesser  50.000)", kToolLine},
                     kStart,
                     {"G0 Z0.5", "G0 X1 A22.918", "G1 Z-0.1 F400 M8", "G1 X5 F1200"},
                     kEnd}),
                {1}, 2.0 * 57.29577951308232 / 50.0);
}

TEST_F(NcGolden, NoHeaderNoWordsNoEndMoveAndTheM6Word) {
  unitsAsked_ = false;  // a user's empty start words stay empty
  Settings([](core::TNcSettings& s) {
    s.StartWords.Set("");
    s.EndWords.Set("");
    s.EndX = -1.0f;
    s.EndY = -5.0f;
  });
  ControllerOptions([](core::TNcControllerOptions& o) {
    o.HeaderTitleChoice = 2;
    o.ToolChangeWord = 1;
  });
  ExpectProgram(WithHead(Tool(1, 0.1f, 18000), {{11, 1, 2, 0}, {10, 8, 2, 0}}),
                {"N1 T1 M6", "S18000 M3", "G0 Z10", "G0 X0 Y0", "G0 Z0.5", "G0 X1 Y2", "G1 Z-0.1 F400 M8",
                 "G1 X8 F1200", "G0 Z10", "M9", "S0", "M30"},
                {1});
}

// A tool name and a controller name with parentheses would nest comments,
// which LinuxCNC rejects: inside comments they become brackets, control
// characters are dropped, and letters outside ASCII are transliterated
// (the DOS letters of the texts as the Windows-1252 ones).
TEST_F(NcGolden, CommentTextIsSanitised) {
  Settings([](core::TNcSettings& s) { s.ControllerNames[0].Set("DIN (ISO)\x01 Gr\x94\xDF" "e \xE9"); });
  const std::string program =
      Program(WithHead(Tool(1, 0.1f, 18000, "V (30\xB0) \x81\xFC\x9A\xE1"), {{11, 1, 2, 0}, {10, 8, 2, 0}}));
  const std::vector<std::string> lines = Lines(program);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "(Ausgabe \"DIN [ISO] Groesse e\"  05.03.24  14:22:10 h )");
  EXPECT_EQ(lines[2], "(T1 FrS=0.05 FWi=20 SnR=1.5 FEt=0.1  V [30deg] ueueUess)");
  EXPECT_EQ(Judge(program, {1}).exitCode, 0) << program;
}

}  // namespace

namespace {

using namespace nc_test;

// A centre on the end point or on the start has no circle, and LinuxCNC
// refuses the whole program for such a block: it becomes a straight feed to
// the end (nothing when the end is the start), and counts no arc length, so
// the tool's life is not used up by a division by zero.
TEST_F(NcRun, AZeroRadiusArcCountsNoLength) {
  EXPECT_EQ(nc::ArcLength(false, 8, 0, 8, 0, 5, 0), 0.0);
  EXPECT_NEAR(nc::ArcLength(true, 30, 0, 25, 0, 25, 0), 2 * M_PI * 5, 1e-4);  // a full circle
  EXPECT_NEAR(nc::ArcLength(false, 10, 0, 15, 0, 5, 0), M_PI * 5, 1e-4);
  core::TToolRecord tool = Tool(1, 0.1f, 18000);
  tool.ToolLife = 100.0f;
  std::vector<TPathRecord> r = RasterHead(tool);
  r.insert(r.end(), {{11, 0, 0, 0}, {10, 5, 0, 0},
                     {19, 8, 0, 0}, {10, 8, 0, 0},     // the end on the centre
                     {10, 9, 0, 0},
                     {19, 9, 0, 1}, {10, 12, 0, 0},    // the start on the centre
                     {19, 12, 0, 0}, {10, 12, 0, 0},   // start, end and centre one point
                     {19, 14, 0, 1}, {10, 16, 0, 0},   // a true arc after them
                     {19, 16, 0, 0}, {12, 18, 1, 0.1f}});  // a depth point at the depth the tool is at
  const std::string program = Program(r);
  EXPECT_NE(program.find("\r\nG1 X5 F1200\r\nG1 X8\r\nG1 X9\r\nG1 X12\r\nG3 X16 I2.0000 J0.0000\r\nG1 X18 Y1\r\n"),
            std::string::npos)
      << program;
  EXPECT_EQ(program.find("T11"), std::string::npos) << program;
  const TJudgement j = Judge(program, {1});
  EXPECT_EQ(j.exitCode, 0) << program;
  ExpectCutsFollowPath(j.canon, r);
}

// The NC file's dialog starts in the user's home folder the first time (the
// factory settings name the program folder, among its own text files), then
// in the folder the last program was written to.
TEST_F(NcRun, OutputDialogStartsAtHomeThenWhereTheLastProgramWent) {
  const std::string home = dir_ + "home/", programs = home + "programs/";
  fs::create_directories(programs);
  const test_support::ScopedEnv env("HOME", home);
  const ui::TFileDialogGeometry g = ui::FileDialogGeometry();
  const std::string nameField = std::to_string((g.nameField.left + g.nameField.right) / 2) + " " +
                                std::to_string((g.nameField.top + g.nameField.bottom) / 2);
  // Down Down Enter: into "programs/" (".." comes first); the name typed there.
  Start("wait 100\nkey Down\nkey Down\nkey Enter\nclick " + nameField + "\ntext part\nkey Enter\nwait 100000\n");
  std::string name;
  nc::AskNcOutputFile(name, 255, 0);
  EXPECT_EQ(name.substr(0, programs.size() + 5), programs + "part.");
  ASSERT_FALSE(ui::LastFileDialogView().foldersShown.empty());
  EXPECT_EQ(ui::LastFileDialogView().foldersShown.front(), home);
  // A fresh screen starts from the factory settings: the stored folder is put back.
  std::vector<uint8_t> stored(size_t(core::ParamBlockSize(nc::kLastExportFolderBlock)));
  core::ReadParamBlock(nc::kLastExportFolderBlock, stored.data(), int(stored.size()));
  Start("wait 100\nkey Esc\nwait 100000\n");
  core::WriteParamBlock(nc::kLastExportFolderBlock, stored.data(), int(stored.size()));
  nc::AskNcOutputFile(name, 255, 0);
  EXPECT_EQ(name, "");
  ASSERT_FALSE(ui::LastFileDialogView().foldersShown.empty());
  EXPECT_EQ(ui::LastFileDialogView().foldersShown.front(), programs);
}

}  // namespace
