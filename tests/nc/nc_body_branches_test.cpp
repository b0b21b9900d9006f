// The body loop's steps of single controllers: drilling points with their
// cycle file, repeated points of a dialect that writes every axis, the depth
// offset, and the warning for a five-axis path that turns the held C axis.
#include "nc_fixture.hpp"
#include "nc/nc_dialects.hpp"

namespace {

using namespace nc_test;
using core::TPathRecord;

// These are globals because the sink is made by a captureless factory lambda; Run and SetUp reset
// them for each program.
std::string gProgram;
std::vector<uint16_t> gWarnings;

// Every write is kept whole, and Begin and Finish always report success, so a run can only end
// Complete through the writer itself.
class TMemorySink final : public nc::TNcSink {
 public:
  bool Begin(const std::string&) override { return true; }
  size_t Write(const char* data, size_t size) override {
    gProgram.append(data, size);
    return size;
  }
  bool Finish(bool) override { return true; }
};

class NcBodyBranches : public NcRun {
 protected:
  void SetUp() override {
    NcRun::SetUp();
    nc::NcSinkFactory = [] { return std::unique_ptr<nc::TNcSink>(std::make_unique<TMemorySink>()); };
    // NcRunDialectOf is set in SetUp and again in TearDown, so a test that replaces it cannot leak
    // the replacement into the next test.
    nc::NcRunDialectOf = nc::DialectOf;
    gWarnings.clear();
    nc::ShowNcWarning = [](uint16_t n) { gWarnings.push_back(n); };
    Settings([](core::TNcSettings& s) { s.BlockNumberMode = 0; });
  }
  void TearDown() override {
    nc::NcRunDialectOf = nc::DialectOf;
    nc::ShowNcWarning = nullptr;
    NcRun::TearDown();
  }
  // The body's lines for the controller: the moves after the header.
  std::vector<std::string> Run(int controller, const std::vector<TPathRecord>& moves) {
    // Each run starts with the raster header for tool 1 and then the test's own records, so the
    // lines returned reflect those moves after a fixed start.
    std::vector<TPathRecord> records = RasterHead(Tool(1, 0.2f, 12000.0f));
    records.insert(records.end(), moves.begin(), moves.end());
    gProgram.clear();
    EXPECT_EQ(nc::WriteNcProgram(WritePath(records), Path("prog.nc"), "prog", true, uint8_t(controller)),
              nc::TNcRunStatus::Complete);
    return Lines(gProgram);
  }
};

// Only whole lines that match exactly are counted, not lines that merely contain the text.
size_t Count(const std::vector<std::string>& lines, const std::string& line) {
  return size_t(std::count(lines.begin(), lines.end(), line));
}

TEST_F(NcBodyBranches, ADrillingPointTakesTheCycleFile) {
  // The cycle file sits beside the path; its empty line and its leading space do not reach the
  // program, since CYCL CALL must come straight after CYCL DEF 200.
  std::ofstream(Path("Zyklus.PGM")) << "CYCL DEF 200\r\n\r\n CYCL CALL\r\n";
  // A rapid and a feed to the same point (5, 5) make a drilling point; the later rapid to (9, 5)
  // and feed to (12, 5) form a contour that moves.
  const std::vector<std::string> lines = Run(78, {{11, 5, 5, 0}, {10, 5, 5, 0}, {11, 9, 5, 0}, {10, 12, 5, 0}});
  const auto cycle = std::find(lines.begin(), lines.end(), "CYCL DEF 200");
  ASSERT_NE(cycle, lines.end()) << Join(lines);
  EXPECT_EQ(*(cycle - 1), "G1 Z-0.2 F400") << "the plunge comes first";
  EXPECT_EQ(*(cycle + 1), "CYCL CALL");
  EXPECT_EQ(Count(lines, "CYCL DEF 200"), 1u) << "a contour that moves is cut, not drilled";
  EXPECT_EQ(Count(lines, "G1 X12 F1200"), 1u) << Join(lines);
}

TEST_F(NcBodyBranches, AllAxesDialectWritesNoMoveToThePointItStandsOn) {
  // The feed to (5, 5) lands where the rapid already left the tool, so a dialect that writes every
  // axis would repeat the same position.
  const std::vector<std::string> lines = Run(12, {{11, 5, 5, 0}, {10, 5, 5, 0}, {10, 10, 5, 0}});
  size_t cuts = 0;
  // 12 numbers every block.
  for (const std::string& l : lines) cuts += std::regex_search(l, std::regex("^N[0-9]+ G1 X"));
  EXPECT_EQ(cuts, 2u) << Join(lines);  // the plunge and the cut to (10, 5)
}

TEST_F(NcBodyBranches, DepthOffsetRaisesEveryDepthButNotAboveTheSurface) {
  Settings([](core::TNcSettings& s) { s.KuhlmannDepthOffset = 0.05f; });
  // Kind 12 records carry a depth in their last field: 0.3 comes out as 0.25, and 0.02 would come
  // out above the surface, so it is held at Z0.
  const std::vector<std::string> lines =
      Run(5, {{11, 0, 0, 0}, {10, 4, 0, 0}, {12, 6, 0, 0.3f}, {12, 8, 0, 0.02f}});
  const std::string text = Join(lines);
  EXPECT_NE(text.find("Z-0.15 "), std::string::npos) << text;  // 0.2 less 0.05
  EXPECT_NE(text.find("X6 Z-0.25"), std::string::npos) << text;
  // Searching with the line end included makes sure Z0 is the whole word and not the start of a
  // longer number.
  EXPECT_NE(text.find("X8 Z0\r\n"), std::string::npos) << text;  // 0.02 less 0.05: the surface
}

TEST_F(NcBodyBranches, FiveAxisPathTurningTheHeldCAxisIsWarnedAbout) {
  const struct {
    float c;
    bool warned;
  } cases[] = {{0.02f, true}, {0.01f, false}, {-0.5f, true}};
  for (const auto& k : cases) {
    gWarnings.clear();
    Run(108, {{131, 0, 0, k.c}, {11, 0, 0, 0}, {10, 4, 0, 0}});
    // Warning 5415 must be raised exactly once per run, not once per move.
    EXPECT_EQ(std::count(gWarnings.begin(), gWarnings.end(), uint16_t(5415)), k.warned ? 1 : 0) << k.c;
    gWarnings.clear();
    Run(39, {{131, 0, 0, k.c}, {11, 0, 0, 0}, {10, 4, 0, 0}});
    EXPECT_TRUE(gWarnings.empty()) << "only 108 holds C";
  }
}

}  // namespace
