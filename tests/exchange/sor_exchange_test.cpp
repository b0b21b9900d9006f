// SOR programs written from a tool path and read into the drawing layers.
#include "exchange/sor_exchange.hpp"

#include <cmath>
#include <numbers>

#include "core/system_helpers.hpp"
#include "exchange/dispatcher.hpp"
#include "exchange/hooks.hpp"
#include "exchange/sor_program.hpp"
#include "exchange_fixture.hpp"

namespace exchange_test {
namespace {

// Float pi, so the arc records below can hold angles such as a quarter turn (kPi / 2) in their
// float fields.
constexpr float kPi = std::numbers::pi_v<float>;

// A function-local static lets the capture-free observer lambda in SetUp append to the same list
// the tests read.
std::vector<std::string>& Shown() {
  static std::vector<std::string> shown;
  return shown;
}

class SorExchange : public ExchangeFixture {
 protected:
  // The fixture's SetUp runs first so that folder is set before the extra texts are written. Shown
  // is cleared and the observer hooked on every SetUp, so each test starts with no recorded
  // messages.
  void SetUp() override {
    ExchangeFixture::SetUp();
    // Our own texts lie beyond the fixture's numbers.
    test_support::WriteNumberedTexts(folder + "TRUV.TX0", 6600);
    Start("wait 100000\n");
    SetArcTolerance(0);
    Shown().clear();
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { Shown().push_back(text); };
  }
  void TearDown() override {
    // The observer is unhooked before the fixture tears down, so no message shown later lands in
    // this test's list.
    core::MessageBoxObserver = nullptr;
    ExchangeFixture::TearDown();
  }
  static void SetArcTolerance(float t) {
    // Copies the float's raw bytes to offset 27 of block (0, 152). memcpy is used because that
    // offset is not aligned for a float store. SetUp sets it to 0 for every test.
    ChangeBlock(0, 152, [t](uint8_t* b) { std::memcpy(b + 27, &t, sizeof t); });
  }
  // Writes the path to a temp file, runs the writer with its first flag false, and returns the
  // program text. EXPECT_TRUE lets the caller still compare the output when the write reports
  // failure.
  std::string Export(const Records& path, int16_t sign, bool withDepth) {
    WritePath(Path("path.tmp"), path);
    EXPECT_TRUE(exchange::WriteSorProgram(Path("path.tmp"), Path("out.sor"), false, sign, withDepth));
    return test_support::ReadFile(Path("out.sor"));
  }
  std::string LayerBytes(int16_t n) { return test_support::ReadFile(drawing::LayerFileName(n)); }
};

// Adds the PR MAIN / END frame with CRLF line ends, as the writer produces, so expected bodies
// stay short.
std::string Program(const std::string& body) { return "PR MAIN\r\n" + body + "END\r\n"; }

TEST_F(SorExchange, NumbersAndAngles) {
  // -0.0001 comes out as "0", not "-0", so the sign goes once the value rounds to zero.
  // 1234567.125 keeps only "1234567.12", which is 10 characters. 123456789.5 stops at "123456789"
  // because the decimal point would fall at the cut.
  const std::pair<double, const char*> numbers[] = {
      {12.5, "12.5"}, {12, "12"}, {-0.25, "-0.25"}, {0, "0"}, {-0.0001, "0"}, {9999.999, "9999.999"},
      // The field of 9 cut to 10 characters loses decimals of long numbers.
      {1234567.125, "1234567.12"}, {123456789.5, "123456789"}};
  for (const auto& [v, text] : numbers) EXPECT_EQ(exchange::FormatSorNumber(v), text) << v;
  // A full turn is written as 0, and 359.9999 also gives 0 because it rounds to 360 before the
  // wrap.
  EXPECT_EQ(exchange::FormatSorAngle(360), "0");
  EXPECT_EQ(exchange::FormatSorAngle(359.9999), "0");
  EXPECT_EQ(exchange::FormatSorAngle(90), "90");
}

TEST_F(SorExchange, TwoDimensionalPrograms) {
  struct TCase {
    const char* what;
    Records path;
    int16_t sign;
    std::string body;
  };
  // A zero-length line becomes a PIK point when a move or the end follows it, and simply vanishes
  // when another line follows. An arc whose sweep rounds to 0 drops even its move. Radius 20000 is
  // written as 9999.999 and start angle 2π as 0. The pen number is written plus one (3 gives WZ 4,
  // 0 gives WZ 1), and sign 0 leaves WZ out.
  const TCase cases[] = {
      {"move and line", {{11, 0, 0, 0}, {10, 10, 2.5f, 0}}, -1, "M 0 0\r\nD 10 2.5\r\n"},
      {"numbers", {{11, 12, -0.25f, 0}, {10, 12.5f, 12, 0}}, -1, "M 12 -0.25\r\nD 12.5 12\r\n"},
      {"zero-length line before a move", {{11, 5, 5, 0}, {10, 5, 5, 0}, {11, 7, 7, 0}}, -1, "PIK 5 5\r\n"},
      {"zero-length line at the end", {{11, 5, 5, 0}, {10, 5, 5, 0}}, -1, "PIK 5 5\r\n"},
      {"zero-length line before a line", {{11, 5, 5, 0}, {10, 5, 5, 0}, {10, 8, 5, 0}}, -1, "M 5 5\r\nD 8 5\r\n"},
      {"sweep rounding to 0", {{11, 0, 0, 0}, {13, 5, 0, 0.0004f}}, -1, ""},
      {"start angle 360, radius 20000", {{11, 0, 0, 0}, {13, 20000, 2 * kPi, kPi / 2}}, -1,
       "M 0 0\r\nOB 0 90 9999.999\r\n"},
      {"pen 3", {{128, 3, 0, 0}, {11, 0, 0, 0}, {10, 1, 0, 0}}, -1, "WZ 4\r\nM 0 0\r\nD 1 0\r\n"},
      {"pen 0 with sign 1", {{128, 0, 0, 0}, {11, 0, 0, 0}, {10, 1, 0, 0}}, 1, "WZ 1\r\nM 0 0\r\nD 1 0\r\n"},
      {"pen with sign 0", {{128, 3, 0, 0}, {11, 0, 0, 0}, {10, 1, 0, 0}}, 0, "M 0 0\r\nD 1 0\r\n"},
  };
  // The case name is streamed so a failure says which case broke.
  for (const TCase& c : cases) EXPECT_EQ(Export(c.path, c.sign, false), Program(c.body)) << c.what;
}

TEST_F(SorExchange, ProgramsWithDepth) {
  // Depth 0.2 below a retract height of 2, tool 5 given twice, two contours.
  const Records tools = {{156, 0, 0.2f, 2}, {157, 0, 0, 5}, {11, 0, 0, 0},    {10, 10, 0, 0},
                         {157, 0, 0, 5},    {11, 0, 5, 0},  {10, 10, 5, 0}};
  // Each contour is a move, a plunge (D3A) at its start to depth {d}, the line, and a D3A at its
  // end back to 0.
  const std::string contours = "M 0 0\r\nD3A 0 0 {d}\r\nD 10 0\r\nD3A 10 0 0\r\nM 0 5\r\nD3A 0 5 {d}\r\nD 10 5\r\n"
                               "D3A 10 5 0\r\n";
  auto withDepth = [&](const std::string& d) {
    std::string s = contours;
    // The search restarts from the front each time; this ends because the replacement text never
    // contains "{d}".
    for (size_t at; (at = s.find("{d}")) != std::string::npos;) s.replace(at, 3, d);
    return Program("WZ 5\r\n" + s);
  };
  // Depths are written from the surface: the retract height is not added.
  EXPECT_EQ(Export(tools, -1, true), withDepth("-0.2"));
  EXPECT_EQ(Export(tools, 1, true), withDepth("0.2"));
  // Sign 0 drops WZ and every D3A, leaving a plain 2D program.
  EXPECT_EQ(Export(tools, 0, true), Program("M 0 0\r\nD 10 0\r\nM 0 5\r\nD 10 5\r\n"));
  // Tool 0 is tool 1; 3D points plunge where their depth changes.
  const Records points = {{157, 0, 0, 0}, {11, 0, 0, 0}, {12, 1, 0, 0.5f}, {12, 2, 0, 0.5f}, {12, 3, 0, 1}};
  EXPECT_EQ(Export(points, -1, true),
            Program("WZ 1\r\nM 0 0\r\nD3A 1 0 -0.5\r\nD 2 0\r\nD3A 3 0 -1\r\nD3A 3 0 0\r\n"));
  // An arc starting a contour plunges; one whose sweep rounds to 0 writes nothing else.
  EXPECT_EQ(Export({{156, 0, 1, 0}, {11, 0, 0, 0}, {13, 5, 0, 0.0004f}}, -1, true),
            Program("M 0 0\r\nD3A 0 0 -1\r\n"));
}

TEST_F(SorExchange, ATwoDimensionalProgramReadsBack) {
  // Two lines, then a quarter arc of radius 5 about (15, 20) from (20, 20).
  const Records path = {{11, 0.0004f, 0, 0}, {10, 10.25f, 0, 0}, {10, 10.25f, 10.125f, 0}, {11, 20, 20, 0},
                        {13, 5, 0, kPi / 2}};
  WritePath(Path("path.tmp"), path);
  ASSERT_TRUE(exchange::WriteSorProgram(Path("path.tmp"), Path("out.sor"), false, -1, false));
  std::string info;
  int16_t error = -1;
  // error starts at -1 so the ASSERT_EQ proves the import wrote 0 into it.
  exchange::ImportSorProgram(Path("out.sor"), Path("back.tmp"), info, error, 255, folder);
  ASSERT_EQ(error, 0);
  const Records back = ReadPath(Path("back.tmp"));
  ASSERT_GT(back.size(), 6u);
  for (size_t i = 0; i < 3; ++i) {
    // Unary plus hands the macros a plain value rather than a reference to the record's field.
    EXPECT_EQ(+back[i].kind, +path[i].kind) << i;
    // x = 0.0004 is written as "0" and still reads back within the 0.001 tolerance.
    EXPECT_NEAR(+back[i].x, +path[i].x, 0.001) << i;
    EXPECT_NEAR(+back[i].y, +path[i].y, 0.001) << i;
  }
  EXPECT_EQ(+back[3].kind, 11);
  EXPECT_NEAR(+back[3].x, 20, 0.001);
  // The arc reads back as several records (back.size() > 6), each within 0.002 of radius 5 about
  // (15, 20). A quarter turn from (20, 20) ends at (15, 25).
  for (size_t i = 3; i < back.size(); ++i)
    EXPECT_NEAR(std::hypot(back[i].x - 15.0, back[i].y - 20.0), 5, 0.002) << i;
  EXPECT_NEAR(+back.back().x, 15, 0.002);
  EXPECT_NEAR(+back.back().y, 25, 0.002);
}

// A hatch of 3D rows whose depths repeat and change, and contours of lines
// at the tool's depth, read back by our own reader: every cut point at the
// depth it was written with (the lifts back to the surface aside).
TEST_F(SorExchange, DepthsReadBackAsWritten) {
  Records path = {{156, 0, 0.35f, 0.5f}, {157, 0, 0, 2}};
  for (int row = 0; row < 6; ++row) {
    path.push_back({11, 0, float(row), 0});
    for (int k = 0; k < 30; ++k) {
      // k / 3 makes runs of three. In row 0, k = 0..2 gives 0.1, k = 3..5 gives 0.15, and after
      // 0.4 the % 7 wraps back to 0.1. Adding row shifts each row's pattern.
      const float depth = 0.1f + 0.05f * float((k / 3 + row) % 7);  // runs of three equal depths
      path.push_back({12, float(k) * 0.25f, float(row), depth});
    }
  }
  // Two contours follow, one of two lines and one of a single line.
  path.insert(path.end(), {{11, 10, 10, 0}, {10, 20, 10, 0}, {10, 20, 15, 0}, {11, 30, 10, 0}, {10, 31, 12, 0}});
  // What the machine cuts: 3D points at their depth, a contour of lines at
  // the tool's depth from its start.
  Records cut;
  // Moves followed by 3D points (the row starts) add nothing. A move followed by a line adds its
  // start at the tool depth 0.35, and each line end adds a point at 0.35.
  for (size_t i = 0; i < path.size(); ++i) {
    const TPathRecord& r = path[i];
    if (r.kind == 12) cut.push_back(r);
    if (r.kind == 11 && i + 1 < path.size() && path[i + 1].kind == 10) cut.push_back({12, r.x, r.y, 0.35f});
    if (r.kind == 10) cut.push_back({12, r.x, r.y, 0.35f});
  }
  WritePath(Path("path.tmp"), path);
  ASSERT_TRUE(exchange::WriteSorProgram(Path("path.tmp"), Path("out.sor"), false, -1, true));
  std::string info;
  int16_t error = -1;
  exchange::ImportSorProgram(Path("out.sor"), Path("back.tmp"), info, error, 255, folder);
  ASSERT_EQ(error, 0);
  Records read;
  for (const TPathRecord& r : ReadPath(Path("back.tmp"))) {
    // Every written cut carries a depth, so any line record read back would mean a cut at the
    // surface.
    if (r.kind == 10) ADD_FAILURE() << "a line at the surface at " << r.x << " " << r.y;
    // Every cut depth is at least 0.1, so dropping z == 0 removes only the lifts, never a cut
    // point.
    if (r.kind == 12 && float(r.z) != 0) read.push_back(r);  // the lifts return to 0
  }
  ASSERT_EQ(read.size(), cut.size());
  for (size_t i = 0; i < cut.size(); ++i) {
    EXPECT_NEAR(+read[i].x, +cut[i].x, 0.001) << i;
    EXPECT_NEAR(+read[i].y, +cut[i].y, 0.001) << i;
    EXPECT_NEAR(+read[i].z, +cut[i].z, 0.001) << i;
  }
}

TEST_F(SorExchange, AFailedWriteKeepsTheOldProgram) {
  WritePath(Path("path.tmp"), {{11, 0, 0, 0}, {10, 1, 1, 0}});
  std::ofstream(Path("out.sor"), std::ios::binary) << "old";
  // The injected ENOSPC makes the write fail. The check below shows out.sor still holds "old", so
  // the target is not replaced by a partial program.
  core::InjectFileFault(core::FaultPoint::Write, ENOSPC);
  EXPECT_FALSE(exchange::WriteSorProgram(Path("path.tmp"), Path("out.sor"), false, -1, false));
  EXPECT_EQ(test_support::ReadFile(Path("out.sor")), "old");
  // The error code is reset so later tests do not start with this fault.
  core::IoErrorCode = 0;
}

TEST_F(SorExchange, ImportFaultsMergeNothing) {
  // A vector file an earlier command left behind.
  WritePath(drawing::WorkFilePath("VekAR2.TMP"), {{11, 7, 7, 0}, {10, 8, 8, 0}});
  // Layer 0 holds known bytes. Each failing import must leave them untouched and must not create
  // any other layer file.
  WritePath(drawing::LayerFileName(0), {{11, 1, 1, 0}, {10, 2, 2, 0}});
  const std::string before = LayerBytes(0);
  struct TCase {
    const char* what;
    const char* program;  // null: no file
    const char* message;
  };
  const TCase cases[] = {
      {"missing program", nullptr, "Text 28"},
      {"subprogram calling itself", "PR MAIN\nCALL SUB 1 1 0 0 X 0\nEND\nPR SUB\nCALL SUB 1 1 0 0 X 0\nEND\n",
       "Text 5530"},
      {"no MAIN", "PR OTHER\nM 1 1\nEND\n", "Text 6017"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing the file first makes the missing-program case real and keeps each case from seeing
    // the last one's program.
    fs::remove(Path("p.sor"));
    if (c.program != nullptr) std::ofstream(Path("p.sor"), std::ios::binary) << c.program;
    Shown().clear();
    Start("answer ok\n");
    exchange::ImportSorFile(Path("p.sor"));
    ASSERT_EQ(Shown().size(), 1u);
    // Only the prefix is compared, so text after the message number does not matter.
    EXPECT_EQ(Shown()[0].substr(0, std::strlen(c.message)), c.message);
    EXPECT_EQ(LayerBytes(0), before);
    for (int16_t n = 1; n <= drawing::LayerCount; ++n) EXPECT_FALSE(fs::exists(drawing::LayerFileName(n))) << n;
  }
}

TEST_F(SorExchange, ToolNumbersChooseTheLayersThroughTheDispatcher) {
  exchange::InstallFormatEntries();
  drawing::LayerCount = 10;
  // The first contour comes before any WZ, and the second follows WZ 12.
  std::ofstream(Path("p.sor"), std::ios::binary) << "PR MAIN\r\nM 0 0\r\nD 1 1\r\nWZ 12\r\nM 2 2\r\nD 3 3\r\nEND\r\n";
  Start("file-dialog " + Path("p.sor") + "\nwait 100000\n");
  // Command code 3022, together with the scripted file dialog choosing p.sor, routes the
  // dispatcher to the SOR import.
  core::CommandCode = 3022;
  exchange::ImportExportDispatch(drawing::CurrentLayerFileName(), false);
  // With ten layers, the checks show the first contour in layer 0 and the tool-12 contour in layer
  // 2.
  const Records first = ReadPath(drawing::LayerFileName(0)), second = ReadPath(drawing::LayerFileName(2));
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(+first[1].x, 1.0f);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(+second[0].kind, 11);
  EXPECT_EQ(+second[1].x, 3.0f);
  EXPECT_TRUE(Shown().empty());
  // Layer count 0: every tool goes to layer 0.
  drawing::LayerCount = 0;
  fs::remove(drawing::LayerFileName(0));
  int16_t error = 0;
  // This merges the work file left by the import above. With the layer count at 0, the checks
  // expect all four records (two contours) in layer 0.
  exchange::MergeSorPathIntoLayers(drawing::WorkFilePath("VekAR2.TMP"), drawing::LayerFileName(0), error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(ReadPath(drawing::LayerFileName(0)).size(), 4u);
}

TEST_F(SorExchange, UnknownCommandsAreReportedInRowsOfSixtyFour) {
  std::ofstream(Path("p.sor"), std::ios::binary) << "PR MAIN\nFOO 1\nM 0 0\nD 1 1\nEND\n";
  // The unknown FOO line shows no message, and the move and line after it still reach layer 0.
  exchange::ImportSorFile(Path("p.sor"));
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(ReadPath(drawing::LayerFileName(0)).size(), 2u);
  const std::string info(200, 'w');
  const std::vector<std::string> rows = exchange::SorInfoRows(info);
  // 200 characters give a heading row plus rows of 64, 64, 64 and 8 characters.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], "Text 284");
  EXPECT_EQ(rows[1], std::string(64, 'w'));
  EXPECT_EQ(rows[4], std::string(8, 'w'));
  // A short text still gets the heading row plus one row.
  EXPECT_EQ(exchange::SorInfoRows("FOO ").size(), 2u);
}

}  // namespace
}  // namespace exchange_test
