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
#include <sstream>

#include "nc_fixture.hpp"

#include "nc/nc_dialects.hpp"
#include "nc/nc_output.hpp"
#include "nc/nc_program_lines.hpp"
#include "nc/nc_run.hpp"

namespace {

using namespace nc_test;
using core::TPathRecord;

std::string gProgram;
int gWarnings = 0;
void CountWarning(uint16_t) { ++gWarnings; }  // a speed held to a dialect's limit, say

class TMemorySink final : public nc::TNcSink {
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
std::vector<TPathRecord> FixturePath() {
  std::vector<TPathRecord> r = {{1, 0, 0, 0}, {5, 40, 40, 0}};
  core::TToolRecord first = Tool(1, 0.2f, 12000.0f);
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
    for (size_t p; (p = snippet.find("\\n")) != std::string::npos;) snippet.replace(p, 2, "\n");
    rows.push_back({std::stoi(line.substr(0, a)), line.substr(a + 1, b - a - 1), snippet});
  }
  return rows;
}

class NcDialectTable : public NcRun {
 protected:
  void SetUp() override {
    NcRun::SetUp();
    nc::NcSinkFactory = [] { return std::unique_ptr<nc::TNcSink>(std::make_unique<TMemorySink>()); };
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
  std::string ProgramFor(int controller, const std::string& path, const std::string& name = "prog") {
    gProgram.clear();
    EXPECT_EQ(nc::WriteNcProgram(path, Path("prog.nc"), name, true, uint8_t(controller)),
              nc::TNcRunStatus::Complete)
        << controller;
    raw_[controller] = gProgram;
    // A lone end-of-file byte (4 or 26) after the last line end.
    std::string lines = gProgram;
    if (!lines.empty() && (lines.back() == 4 || lines.back() == 26)) lines.pop_back();
    std::string text;
    // At most 255 characters before the block end (" *" of 1, ";" of 24).
    const size_t longest = 255u + (controller == 1 ? 2u : controller == 24 ? 1u : 0u);
    for (const std::string& line : Lines(lines)) {
      EXPECT_LE(line.size(), longest) << controller;
      text += line + "\n";
    }
    return text;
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
    if (std::getenv("HOLVANE_WRITE_GOLDENS") != nullptr) std::ofstream(golden, std::ios::binary) << raw_[n];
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
      {74, diameter(0), {";Drehachsen-Durchmesser"}, {}},
      {9, [](core::TNcSettings& s) { s.RapidSpeed = 10.0f; }, {"FASTVEL 166667\n"}, {}},
      {101, none, {"G1 F=P711 E=P713\n", "\nM15\n"}, {}},
      {102, none, {"G98\nG01 E550 F12000\nG54\nG18\nG01 X250 T00\nZ150\n", "(DREHACHSEN-DURCHMESSER"}, {}},
      {103, none, {"G98\nG01 E550 F12000\nG54\nG18\nG01 X250 T00\nZ150\n"}, {"DURCHMESSER"}},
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
