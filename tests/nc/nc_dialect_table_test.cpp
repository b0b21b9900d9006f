// One tool path written for every controller dialect 0..111 into memory,
// from the same start state, and the expected pieces of each program (feed
// blocks, arcs, rapids, tool changes) read from one table:
// fixtures/nc/dialect_snippets.tsv, rows "controller<TAB>kind<TAB>snippet",
// where "\n" in a snippet separates lines of the program. Block numbers
// are off, so a snippet is the text of the lines itself.
//
#include <map>

#include "nc_fixture.hpp"

#include "nc/nc_dialects.hpp"
#include "nc/nc_output.hpp"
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
  std::string ProgramFor(int controller, const std::string& path) {
    gProgram.clear();
    EXPECT_EQ(nc::WriteNcProgram(path, Path("prog.nc"), "prog", true, uint8_t(controller)),
              nc::TNcRunStatus::Complete)
        << controller;
    raw_[controller] = gProgram;
    // A lone end-of-file byte (4 or 26) after the last line end.
    std::string lines = gProgram;
    if (!lines.empty() && (lines.back() == 4 || lines.back() == 26)) lines.pop_back();
    std::string text;
    for (const std::string& line : Lines(lines)) {
      EXPECT_LE(line.size(), 255u) << controller;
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
  if (const char* dump = std::getenv("HOLVANE_DUMP_DIALECTS"))  // for working out new rows
    for (const auto& [n, text] : programs) std::ofstream(std::string(dump) + "/" + std::to_string(n) + ".nc") << text;
}

}  // namespace
