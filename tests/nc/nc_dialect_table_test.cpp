// One tool path written for every controller dialect 0..111 into memory,
// from the same start state, and the expected pieces of each program (feed
// blocks, arcs, rapids, tool changes) read from one table:
// fixtures/nc/dialect_snippets.tsv, rows "controller<TAB>kind<TAB>snippet",
// where "\n" in a snippet separates lines of the program. Block numbers
// are off, so a snippet is the text of the lines itself.
//
#include <array>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "nc_fixture.hpp"
#include "nc_memory_run.hpp"

#include "nc/nc_dialects.hpp"
#include "nc/nc_output.hpp"
#include "nc/nc_program_lines.hpp"
#include "nc/nc_run.hpp"
#include "test_support.hpp"

namespace {

using namespace nc_test;
using core::TPathRecord;

std::string gProgram;
int gWarnings = 0;
void CountWarning(uint16_t) { ++gWarnings; }  // a speed held to a dialect's limit, say

class TProgramSink final : public nc::TNcSink {
 public:
  bool Begin(const std::string&) override { return true; }
  size_t Write(const char* data, size_t size) override {
    gProgram.append(data, size);
    return size;
  }
  bool Finish(bool) override { return true; }
};

// Two tools; for each a contour with a rapid, a plunge and a feed change;
// arcs of both senses and a full circle; a run of depth points; a pen
// marker; a rotary contour's approach and start markers.
// The first tool can be given (its number, corner radius, ...); "start"
// records go in front of everything (rotary angles, say).
std::vector<TPathRecord> FixturePath(const core::TToolRecord& first = Tool(1, 0.2f, 12000.0f),
                                     const std::vector<TPathRecord>& start = {}) {
  std::vector<TPathRecord> r = {{1, 0, 0, 0}, {5, 40, 40, 0}};
  r.insert(r.end(), start.begin(), start.end());
  const core::TToolPathRecords firstRecords = core::ToolToPathRecords(first);
  r.insert(r.end(), firstRecords.begin(), firstRecords.end());
  const std::vector<TPathRecord> contour = {
      {11, 0, 0, 0},     {10, 10, 0, 0},  {19, 10, 5, 1},     {10, 10, 10, 0}, {19, 10, 15, 0}, {10, 10, 20, 0},
      {19, 5, 20, 1},    {10, 10, 20, 0}, {12, 15, 20, 0.3f}, {12, 20, 20, 0.3f}, {12, 20, 25, 0.1f},
      {128, 999, 0, 0},  {10, 25, 25, 0}, {11, 30, 0, 0},     {10, 35, 0, 0}};
  r.insert(r.end(), contour.begin(), contour.end());
  core::TToolRecord second = Tool(2, 0.3f, 18000.0f, "Fraeser");
  second.FeedXY = 0.8f;
  second.FeedZ = 0.3f;
  const core::TToolPathRecords secondRecords = core::ToolToPathRecords(second);
  r.insert(r.end(), secondRecords.begin(), secondRecords.end());
  const std::vector<TPathRecord> rotary = {{11, 0, 30, 0},   {10, 5, 30, 0},  {132, 34.377f, 30, 0},
                                           {134, 5, 30, 0},  {10, 8, 30, 0},  {130, 0, 0, 0}};
  r.insert(r.end(), rotary.begin(), rotary.end());
  return r;
}

struct TSnippetRow {
  int controller;
  std::string kind, snippet;
};

std::vector<TSnippetRow> SnippetRows() {
  std::ifstream in(std::string(HOLVANE_TEST_FIXTURES) + "/nc/dialect_snippets.tsv");
  EXPECT_TRUE(in.good());
  std::vector<TSnippetRow> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t a = line.find('\t'), b = line.find('\t', a + 1);
    EXPECT_NE(b, std::string::npos) << line;
    if (b == std::string::npos) continue;
    std::string snippet = line.substr(b + 1);
    // An empty snippet is found in every program: it would check nothing.
    EXPECT_FALSE(snippet.empty()) << "an empty row: " << line;
    for (size_t p; (p = snippet.find("\\n")) != std::string::npos;) snippet.replace(p, 2, "\n");
    rows.push_back({std::stoi(line.substr(0, a)), line.substr(a + 1, b - a - 1), snippet});
  }
  return rows;
}

class NcDialectTable : public NcRun {
 protected:
  void SetUp() override {
    NcRun::SetUp();
    nc::NcSinkFactory = [] { return std::unique_ptr<nc::TNcSink>(std::make_unique<TProgramSink>()); };
    nc::NcRunDialectOf = nc::DialectOf;
    nc::ShowNcWarning = CountWarning;
    Settings([](core::TNcSettings& s) {
      s.RotaryDiameter = 50.0f;  // rotary output on; the rotary axis replaces no axis
      s.BlockNumberMode = 0;
      for (core::TNcControllerOptions& o : s.ControllerOptions) o.RotaryReplacesAxis = 3;
    });
  }
  void TearDown() override {
    nc::NcRunDialectOf = nc::DialectOf;
    nc::ShowNcWarning = nullptr;
    NcRun::TearDown();
  }

  // The program of the controller with CR LF as "\n"; every line ends in
  // CR LF and holds at most 255 characters.
  // 31 and 44 have no tool change: they refuse a path that changes tools
  // and write it with every tool numbered as the first.
  std::string ProgramFor(int controller, const std::string& path, const std::string& name = "prog") {
    gProgram.clear();
    ShownErrors().clear();
    nc::TNcRunStatus status = nc::WriteNcProgram(path, Path("prog.nc"), name, true, uint8_t(controller));
    if (nc::DialectOf(controller)->refusesToolChanges && status == nc::TNcRunStatus::Failed) {
      EXPECT_EQ(ShownErrors(), std::vector<uint16_t>{6005}) << controller;
      status = nc::WriteNcProgram(OneToolNumber(path), Path("prog.nc"), name, true, uint8_t(controller));
    }
    EXPECT_EQ(status, nc::TNcRunStatus::Complete) << controller;
    raw_[controller] = gProgram;
    // A lone end-of-file byte (4 or 26) after the last line end.
    std::string lines = gProgram;
    if (!lines.empty() && (lines.back() == 4 || lines.back() == 26)) lines.pop_back();
    std::string text;
    // At most 255 characters before the block end (" *" of 1, ";" of 24).
    const size_t longest = 255u + (controller == 1 ? 2u : controller == 24 ? 1u : 0u);
    // 11, 12 and 14 number every block whatever the settings say: the
    // numbers are taken off, so that their snippets are lines as well.
    const bool numbered = controller == 11 || controller == 12 || controller == 14;
    static const std::regex number("^N[0-9]+ ");
    for (const std::string& line : Lines(lines)) {
      EXPECT_LE(line.size(), longest) << controller;
      text += (numbered ? std::regex_replace(line, number, "") : line) + "\n";
    }
    return text;
  }
  // The path file with every tool numbered as the first.
  std::string OneToolNumber(const std::string& path) {
    const std::string bytes = test_support::ReadFile(path);
    std::vector<TPathRecord> records(bytes.size() / sizeof(TPathRecord));
    std::memcpy(records.data(), bytes.data(), records.size() * sizeof(TPathRecord));
    float first = -1.0f;
    for (TPathRecord& r : records) {
      if (r.kind != 157) continue;
      if (first < 0.0f) first = r.z;
      r.z = first;
    }
    return WritePath(records, "one_tool.tmp");
  }
  std::map<int, std::string> raw_;  // the programs as written
};

TEST_F(NcDialectTable, OnePathThroughEveryDialect) {
  const std::string path = WritePath(FixturePath());
  std::map<int, std::string> programs;
  for (int n = 0; n < core::kControllerCount; ++n) programs[n] = ProgramFor(n, path);
  std::map<int, std::set<std::string>> kinds;
  for (const TSnippetRow& row : SnippetRows()) {
    ASSERT_TRUE(programs.count(row.controller)) << row.controller;
    kinds[row.controller].insert(row.kind);
    EXPECT_NE(programs[row.controller].find(row.snippet), std::string::npos)
        << "controller " << row.controller << " " << row.kind << ": no\n"
        << row.snippet << "\nin\n"
        << programs[row.controller];
  }
  for (int n = 0; n < core::kControllerCount; ++n) {
    EXPECT_TRUE(kinds[n].count("feed")) << "no feed row for " << n;
    EXPECT_TRUE(kinds[n].count("arc")) << "no arc row for " << n;
  }
  // Whole programs of the dialects of plain ISO G-code, header and end
  // included, cut the path as LinuxCNC reads them: centres absolute or
  // relative, in four or three decimals, tools called with M6 and G43 H.
  for (int n : {0, 24, 26, 27, 28, 57, 65, 85, 89, 94, 95, 96, 110}) {
    const TJudgement j = Judge(raw_[n] + "M2\n", {1, 2});
    EXPECT_EQ(j.exitCode, 0) << n;
    ExpectCutsFollowPath(j.canon, FixturePath());
  }
  // Two more with words LinuxCNC does not know: their program-number line
  // ("%1", "%12345*%") and Mach3's scale cancel "G50". The rest of them.
  for (int n : {58, 86}) {
    std::string program;
    for (std::string line : Lines(raw_[n])) {
      if (const size_t g50 = line.find(" G50"); g50 != std::string::npos) line.erase(g50, 4);
      if (line.empty() || line[0] != '%') program += line + "\n";
    }
    const TJudgement j = Judge(program + "M2\n", {1, 2});
    EXPECT_EQ(j.exitCode, 0) << n;
    ExpectCutsFollowPath(j.canon, FixturePath());
  }
  // One whole program per family, byte for byte (the two-tool path with
  // arcs, rotary output on): fixtures/nc/programs/<controller>.nc.
  for (int n : {0, 1, 9, 22, 24, 31, 36, 44, 55, 74, 86, 102}) {
    const std::string golden = std::string(HOLVANE_TEST_FIXTURES) + "/nc/programs/" + std::to_string(n) + ".nc";
    if (test_support::WriteGoldens()) std::ofstream(golden, std::ios::binary) << raw_[n];
    EXPECT_EQ(raw_[n], test_support::ReadFile(golden)) << n;
  }
  if (const char* dump = std::getenv("HOLVANE_DUMP_DIALECTS"))  // for working out new rows
    for (const auto& [n, text] : programs) std::ofstream(std::string(dump) + "/" + std::to_string(n) + ".nc") << text;
}

// The frame of every program: its first bytes, its block ends, its program
// end and whether it has a comment header at all.
TEST_F(NcDialectTable, EveryProgramHasItsFrame) {
  const std::string path = WritePath(FixturePath());
  const std::set<int> noEnd = {13, 21, 30, 35, 48, 50};
  const std::set<int> noHeader = {6, 21, 27, 30, 31, 41, 45, 47, 54, 60};
  const std::set<int> otherHeader = {16, 29, 35, 70, 71, 79, 89, 98};  // program lines without comments
  const std::string endWords[] = {"M30", "M02", "M2", "M99", "M17", "PROGEND", "END", "@", "#", "%1"};
  for (int n = 0; n < core::kControllerCount; ++n) {
    const std::string text = ProgramFor(n, path);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const std::string blockEnd = n == 1 ? " *" : n == 24 ? ";" : "";
    for (const std::string& line : lines) {
      if (blockEnd.empty() || line.empty() || line[0] == '(' || line.substr(0, 2) == ";(") continue;
      EXPECT_EQ(line.substr(line.size() - std::min(line.size(), blockEnd.size())), blockEnd) << n << ": " << line;
    }
    bool ended = false;
    for (size_t i = lines.size() > 4 ? lines.size() - 4 : 0; i < lines.size(); ++i)
      for (const std::string& word : endWords)
        ended = ended || lines[i].rfind(word, 0) == 0 || lines[i].find(" " + word) != std::string::npos;
    EXPECT_EQ(ended, !noEnd.count(n)) << n << "\n" << text;
    const bool group = text.find("CAD/CAM") != std::string::npos;
    EXPECT_EQ(group, !noHeader.count(n) && !otherHeader.count(n)) << n;
  }
  EXPECT_EQ(raw_[49].substr(0, 4), std::string("\x02\r\r\n"));
  EXPECT_EQ(raw_[61][0], '\x12');
  for (int n : {11, 53, 97}) EXPECT_EQ(raw_[n].substr(raw_[n].size() - 3), std::string("\r\n\x04")) << n;
  EXPECT_EQ(raw_[22].substr(raw_[22].size() - 4), std::string("\x03\r\n\x1a"));
  EXPECT_EQ(raw_[49].substr(raw_[49].size() - 7), std::string("\x03\r\r\nR\r\n"));
}

struct TFrameCase {
  int controller;
  std::function<void(core::TNcSettings&)> change;
  std::vector<std::string> present, absent;
  std::string name = "prog";
};

// Start blocks, headers and ends under the settings that change them.
TEST_F(NcDialectTable, StartBlocksHeadersAndEndsFollowTheirSettings) {
  const auto none = [](core::TNcSettings&) {};
  const auto diameter = [](float d) { return [d](core::TNcSettings& s) { s.RotaryDiameter = d; }; };
  const auto titleOff = [](core::TNcSettings& s) {
    for (core::TNcControllerOptions& o : s.ControllerOptions) o.HeaderTitleChoice = 2;
  };
  const auto aux = [](int16_t a) { return [a](core::TNcSettings& s) { s.AuxDeviceChoice = a; }; };
  const auto end = [](float x, float y) { return [x, y](core::TNcSettings& s) { s.EndX = x, s.EndY = y; }; };
  const std::vector<TFrameCase> cases = {
      // start blocks
      {20, none, {":P2011=25\nN1 T1 M6\n"}, {}},
      {55, diameter(40), {":P2011=20\n"}, {}},
      {59, diameter(40), {":P2011=20\n"}, {}},
      {91, diameter(0), {":P2011=0\n"}, {}},
      {74, diameter(50), {"TRACYL(50)\nG54\nTRANS X25\n", ";Gravur auf Mantelflaeche"}, {}},
      {74, diameter(50.5f), {"TRACYL(50.5)\nG54\nTRANS X25.25\n"}, {}},
      {74, diameter(0.5f), {";Drehachsen-Durchmesser   0.500"}, {}},  // without one 74 refuses
      {9, [](core::TNcSettings& s) { s.RapidSpeed = 10.0f; }, {"FASTVEL 166667\n"}, {}},
      {101, none, {"G1 F=P711 E=P713\n", "\nM15\n"}, {}},
      {102, none, {"G98\nG01 E550 F12000\nG54\nG18\nG01 X250 T00\nZ150\n", "(DREHACHSEN-DURCHMESSER"}, {}},
      {103, none, {"G98\nG01 E550 F12000\nG54\nG18\nG01 Z150\nX250 T00\n"}, {"DURCHMESSER"}},
      {79, none, {"G0 Z10\nG0 X0 Y0\nT1 G17 S12000\nG68 P3\nG0 X0 Y0\n"}, {}},
      {8, none, {"%1\nG0 Z10\nG0 G90 X0 Y0\nG0 Z10\nT1"}, {}},  // no tool of its own: the first rapid calls it
      {10, none, {"%1\nG0 Z10\nG0 G90 X0 Y0\nG0 Z10\n"}, {}},
      // headers
      {0, titleOff, {"T1 M6\n"}, {"CAD/CAM"}},
      {25, titleOff, {"M90\n"}, {"CAD/CAM"}},
      {81, none, {"M90\n//Holvane"}, {}},
      {44, none, {"DEF TEST ( )\n\n(Holvane"}, {"Drehachsen", "V-Stichel"}},
      {53, none, {"[Drehachsen-Durchmesser  50.000]\n(Drehachsen-Durchmesser  50.000)\n"}, {}},
      {77, aux(0), {}, {"Werkzeugvermessung"}},
      {77, aux(4), {}, {"Werkzeugvermessung"}},
      {77, aux(1), {"(Werkzeugvermessung mit Laser)\n"}, {}},
      // ends
      {0, end(-1, -1), {"G0 Z10\nM9\nS0\nM30\n"}, {}},
      {0, end(0, -1), {"S0\nG0 X0 Y-1\nM30\n"}, {}},
      {23, none, {"G0 Z10.0\nG0 X0.0 Y0.0\nM02\n"}, {}},
      {28, none, {"G0 Z10.\nT0 M6\nM9\nG0 X0. Y0.\nM30\n"}, {}},
      // program names made fit for their lines
      {69, none, {"BEGIN PGM my_prog_(1) MM\n", "END PGM my_prog_(1) MM\n"}, {}, "my prog (1)"},
      {72, none, {"%_N_myprog1_MPF\n"}, {}, "my prog (1)\""},
      {79, none, {"[\n\"my prog\"\n"}, {}, "my \"prog\""},
      {55, none, {"%001 (a [b])\n"}, {}, "a (b)"},
      // a name of 255 characters: every line is cut and keeps its end
      {1, none, {"\n%" + std::string(254, 'n') + " *\n"}, {}, std::string(255, 'n')},
      {69, none, {"BEGIN PGM nnn"}, {}, std::string(255, 'n')},
  };
  const std::string path = WritePath(FixturePath());
  for (const TFrameCase& k : cases) {
    Settings(k.change);
    const std::string text = ProgramFor(k.controller, path, k.name);
    for (const std::string& p : k.present) EXPECT_NE(text.find(p), std::string::npos) << k.controller << ": " << p << "\n" << text;
    for (const std::string& a : k.absent) EXPECT_EQ(text.find(a), std::string::npos) << k.controller << ": " << a;
    Settings([](core::TNcSettings& s) {
      s.RotaryDiameter = 50.0f, s.EndX = 0.0f, s.EndY = 0.0f, s.AuxDeviceChoice = 1, s.RapidSpeed = 5.0f;
      for (core::TNcControllerOptions& o : s.ControllerOptions) o.HeaderTitleChoice = 1;
    });
  }
  // 50 hands its program over: it ends with the retract alone.
  const std::string fifty = ProgramFor(50, path);
  EXPECT_EQ(fifty.substr(fifty.size() - 7), "G0 Z10\n");
}

// The rotary contour markers taken out: a path of plain contours.
std::vector<TPathRecord> PlainPath() {
  std::vector<TPathRecord> r = FixturePath();
  std::erase_if(r, [](const TPathRecord& p) { return p.kind == 130 || p.kind == 132 || p.kind == 134; });
  return r;
}

// The plain path with the second tool's contour starting at x: at 35 it
// starts on the X the first tool's last cut ended at.
std::vector<TPathRecord> SecondToolStartingAt(float x) {
  std::vector<TPathRecord> r = PlainPath();
  for (TPathRecord& p : r)
    if (p.kind == 11 && p.y == 30.0f) p.x = x;
  return r;
}

core::TToolRecord FirstTool(void (*change)(core::TToolRecord&)) {
  core::TToolRecord t = Tool(1, 0.2f, 12000.0f);
  change(t);
  return t;
}

// A rotary word: " A", " B" or " C" followed by a number.
bool HasRotaryWord(const std::string& line) {
  static const std::regex word(" [ABC]-?[0-9]");
  return std::regex_search(line, word);
}

struct TProgramCase {
  const char* name;
  int controller;
  std::function<void(core::TNcSettings&)> change;
  std::vector<TPathRecord> path;  // empty: the fixture path
  std::vector<std::string> present, absent;
  // After this line no move carries a rotary word (the set-up line "G115"
  // of the Eckelmann controllers names the axis).
  std::string noRotaryAfter = "";
};

// Whole programs under the first tool, the rotary state, the block numbers
// and the tool list that change their start block, header and end.
TEST_F(NcDialectTable, WholeProgramsFollowTheirFirstToolRotaryStateAndToolList) {
  const auto none = [](core::TNcSettings&) {};
  const auto options = [](int n, void (*change)(core::TNcControllerOptions&)) {
    return [n, change](core::TNcSettings& s) {
      core::TNcControllerOptions o = s.ControllerOptions[n];
      change(o);
      s.ControllerOptions[n] = o;
    };
  };
  const auto replaceX = [](core::TNcControllerOptions& o) { o.RotaryReplacesAxis = 1, o.RotaryLetter = 1; };
  const auto noStart = [replaceX](core::TNcSettings& s) {
    core::TNcControllerOptions o = s.ControllerOptions[0];
    replaceX(o);
    s.ControllerOptions[0] = o;
    s.StartX = -9999.0f;  // exactly -9999 counts as not set
  };
  const auto p2011 = [](int n) {
    return [n](core::TNcSettings& s) {
      s.RotaryDiameter = 40.0f;
      core::TNcControllerOptions o = s.ControllerOptions[n];
      o.RotaryReplacesAxis = 2, o.RotaryLetter = 1;
      s.ControllerOptions[n] = o;
    };
  };
  const auto numbered = [](core::TNcSettings& s) { s.BlockNumberMode = 1; };
  const auto noRotary = [](core::TNcSettings& s) { s.RotaryDiameter = 0.0f; };
  core::TNcSettings original;
  Settings([&original](core::TNcSettings& s) { original = s; });
  const std::vector<TProgramCase> cases = {
      // MultiCam's station tools (above 1000) are no spindle tools: no tool
      // or spindle line in the start block; tool 1000 still is one.
      {"25 station tool", 25, none, FixturePath(FirstTool([](core::TToolRecord& t) { t.ToolNumber = 1001; })),
       {"G75\nG0 Z-10.\nG0 X0. Y0.\nG0 Z-0.5\n", "\nM38\nG98 P300 D1\nG01 Z0.2 F7\n"}, {"G00 T1001", "G97 S12000"}},
      {"25 spindle tool", 25, none, FixturePath(FirstTool([](core::TToolRecord& t) { t.ToolNumber = 1000; })),
       {"G75\nG0 Z-10.\nG0 X0. Y0.\nG00 T1000\nG97 S12000\n"}, {}},
      // The rotary axis in place of X: after the start position the first
      // move still writes the axis; without one the contour start is X's.
      {"rotary X after a start position", 0, options(0, replaceX), {},
       {"G0 Z10\nG0 X0 Y0\nG0 Z0.5\nG0 A0\nG1 Z-0.2 F400 M8\n"}, {}},
      {"rotary X without a start position", 0, noStart, {}, {"G0 Z10\nG0 X0 Y0\nG0 Z0.5\nG1 Z-0.2 F400 M8\n"},
       {"\nG0 A0\n"}},
      // Turning B back at the end only when it stands elsewhere.
      {"108 with B turned", 108, none, FixturePath(Tool(1, 0.2f, 12000.0f), {{131, 0, 0.5f, 0}}),
       {"G114 K=P781 B0 L2\n", "\nG0 Z10 B0\nM9\nG114\nM101\n"}, {}},
      {"108 with B at 0", 108, none, FixturePath(Tool(1, 0.2f, 12000.0f), {{131, 0, 0, 0}}),
       {"G114 K=P781 B0 L2\n", "\nG0 Z10\nM9\nG114\nM101\n"}, {"B0\nM9"}},
      // A change on 108 turns B to 0 and sends X and Y to the start
      // position: the second tool's contour turns B back and starts where
      // it should, though its rapid had left out the words it shares with
      // the last position written.
      {"108 B turned after a change", 108, none, FixturePath(Tool(1, 0.2f, 12000.0f), {{131, 0, 0.5f, 0}}),
       {"\nT2 M6\nG114 K=P781 B0 L2\nE18000 M3\nG0 X0 Y0\nG0 Z10 B0\nG0 Z0.5 B28.648\nM8\nG0 Y30\n"}, {}},
      {"39 C turned after a change", 39, none, FixturePath(Tool(1, 0.2f, 12000.0f), {{131, 0, 0, 0.5f}}),
       {"\nG0 X0 Y0 C0\nG0 Z10 B0\nG0 Z0.5 C28.648\nM8\nG0 Y30\n"}, {}},
      {"108 contour on the last X after a change", 108, none, SecondToolStartingAt(35.0f),
       {"\nG0 Z10 B0\nG0 Z0.5\nM8\nG0 X35 Y30\n"}, {}},
      {"109 contour on the last X after a change", 109, none, SecondToolStartingAt(35.0f), {"\nG0 X35 Y30\n"},
       {"\nG0 Y30\n"}},
      {"84 contour on the last X after a change", 84, none, SecondToolStartingAt(35.0f), {"\nG0 X35. Y30.\n"},
       {"\nG0 Y30.\n"}},
      {"91 contour on the last X after a change", 91, noRotary, SecondToolStartingAt(35.0f), {"\nG0 X35 Y30\n"},
       {"\nG0 Y30\n"}},
      // 101's cutting mode ends with "M15" after the last cut.
      {"101 end", 101, none, {}, {"G1 Z-0.3\nG1 F=P711\nG1 X8\nM15\nM71\nG1 E0\nG0 Z10\nS2T0\n"}, {}},
      // 105 turns the rotary axis back, unless no letter is chosen.
      {"105 with A", 105, options(105, [](core::TNcControllerOptions& o) { o.RotaryLetter = 1; }), {},
       {"L Z10 F MAX M03\nL X0 Y0 F MAX\nL A0 F MAX\n", "\nL A0 F MAX\nL M30\n"}, {}},
      {"105 without a letter", 105, options(105, [](core::TNcControllerOptions& o) { o.RotaryLetter = 4; }), {},
       {"L Z10 F MAX M03\nL X0 Y0 F MAX\n", "\nL M30\nEND PGM prog MM\n"},
       {"L A0 F MAX", "L B0 F MAX", "L C0 F MAX"}},
      // 53 and 97 number their comment blocks from 9001, their start block from 1.
      {"53 numbered", 53, numbered, {},
       {"%PM\nN9001 (Holvane", "\nN9002 (Ausgabe", "\n[Drehachsen-Durchmesser  50.000]\nN9003 (Drehachsen",
        "\nN9005 (T2 FrS=0.05 FWi=20 SnR=1.5 FEt=0.3  Fraeser)\nN1 G17\nN2 G51\n"},
       {}},
      {"97 numbered", 97, numbered, {},
       {"%PM9001\nN9001\nN9001 (Holvane", "\nN9005 (T2 FrS=0.05 FWi=20 SnR=1.5 FEt=0.3  Fraeser)\nN1 G17\nN2 G52\n"},
       {}},
      // The tool list: the corner radius only where there is one; BES-Grav
      // with its list gives each tool's feeds and speed as variables.
      {"corner radius", 86, none, FixturePath(FirstTool([](core::TToolRecord& t) { t.CornerRadius = 0.25f; })),
       {"(T1 FrS=0.05 FrK=0.25 FWi=20 SnR=1.5 FEt=0.2  V-Stichel)\n(T2 FrS=0.05 FWi=20 SnR"}, {}},
      {"no corner radius", 86, none, {}, {"(T1 FrS=0.05 FWi=20 SnR=1.5 FEt=0.2  V-Stichel)\n"}, {"FrK="}},
      {"37 with its tool list", 37, options(37, [](core::TNcControllerOptions& o) { o.ToolListChoice = 1; }), {},
       {"(T1 FrS=0.05 FWi=20 SnR=1.5 FEt=0.2  V-Stichel)\n.VorschubXY1 = 1200\n.VorschubZ_1 = 400\n"
        ".SpdDrehz__1 = 12000\n(T2 FrS=0.05 FWi=20 SnR=1.5 FEt=0.3  Fraeser)\n.VorschubXY2 = 800\n"
        ".VorschubZ_2 = 300\n.SpdDrehz__2 = 18000\n"},
       {}},
      {"37 without", 37, none, {}, {"(T2 FrS=0.05 FWi=20 SnR=1.5 FEt=0.3  Fraeser)\n"}, {".Vorschub", ".SpdDrehz"}},
      // The Eckelmann parameter turns the part: no rotary words after it,
      // where controller 0 writes them.
      {"0 with the rotary axis for Y", 0, p2011(0), PlainPath(), {"G0 Z0.5\nG0 A0\n", "\nG0 X30 A0\n"}, {}},
      {"20 P2011", 20, p2011(20), PlainPath(), {":P2011=20\n"}, {}, ":P2011=20"},
      {"55 P2011", 55, p2011(55), PlainPath(), {":P2011=20\n"}, {}, ":P2011=20"},
      {"59 P2011", 59, p2011(59), PlainPath(), {":P2011=20\n"}, {}, ":P2011=20"},
      {"91 P2011", 91, p2011(91), PlainPath(), {":P2011=20\n"}, {}, ":P2011=20"},
      // Before a rotary contour the tool lifts the way the controller lifts:
      // up where Z counts downwards, out of the part where X is the depth.
      {"25 lift", 25, none, {}, {"G01 X5. F13\nG00 Z-10.\nM22\n"}, {"\nG0 Z10.\n"}},
      {"45 lift", 45, none, {}, {"G01 X5. F800.\nG00 Z-10.\n"}, {"\nG0 Z10.\n"}},
      {"74 lift", 74, none, {}, {"G1 Z5 F800\nG0 X10\n"}, {"\nG0 Z10\n"}},
  };
  for (const TProgramCase& k : cases) {
    Settings(k.change);
    const std::string text = ProgramFor(k.controller, WritePath(k.path.empty() ? FixturePath() : k.path), "prog");
    for (const std::string& p : k.present)
      EXPECT_NE(text.find(p), std::string::npos) << k.name << ": " << p << "\n" << text;
    for (const std::string& a : k.absent) EXPECT_EQ(text.find(a), std::string::npos) << k.name << ": " << a;
    if (!k.noRotaryAfter.empty()) {
      const size_t from = text.find(k.noRotaryAfter);
      ASSERT_NE(from, std::string::npos) << k.name;
      std::istringstream rest(text.substr(from));
      for (std::string line; std::getline(rest, line);) {
        const bool setUp = line.rfind("G115 ", 0) == 0;
        EXPECT_FALSE(!setUp && HasRotaryWord(line)) << k.name << ": " << line;
      }
    }
    Settings([&original](core::TNcSettings& s) { s = original; });
  }
}

// The end of 101 ends its cutting mode whatever state is left, the
// driver's start value 255 included; 0 is no cutting mode.
TEST(NcProgramEnd, EckelmannCuttingModeEndsForEveryState) {
  for (const uint8_t state : {uint8_t(255), uint8_t(1), uint8_t(0)}) {
    TMemoryRun run(101);
    run.SameTool();
    run.c->M15State = state;
    nc::WriteNcEnd(*run.c);
    const std::string end = run.Lines();
    EXPECT_EQ(end.rfind("M15|", 0) == 0, state != 0) << int(state) << ": " << end;
    EXPECT_EQ(run.c->M15State, 0) << int(state);
  }
}

// A comment's text cannot end or nest its comment, whatever its syntax.
TEST(NcCommentText, NoCloserOrOpenerInside) {
  const std::vector<std::array<std::string, 4>> cases = {
      {"(", ")", "a (b) c\x01", "(a [b] c)"},
      {"(* ", " *)", "x *) (* y", "(* x *] [* y *)"},
      {"[", "]", "a [b] (c)", "[a b c]"},
      {"/*", "*/", "a */ b /* c", "/*a  b  c*/"},
      {"/*", "*/", "*/*/", "/**/"},
      {";", "", "a (b) */ ] *)\x02", ";a [b] */ ] *]"},
  };
  for (const auto& [open, close, text, line] : cases) EXPECT_EQ(nc::CommentLine(open, text, close).Str(), line) << text;
}

}  // namespace
