#include "exchange/gcode_import.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <regex>
#include <sstream>

#include "core/tool_record.hpp"
#include "nc/nc_fixture.hpp"
#include "nc/nc_run.hpp"
#include "exchange_fixture.hpp"
#include "feed_paths.hpp"

namespace exchange_test {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr uint8_t kAuto = exchange::kGcodeAutomatic, kInc = exchange::kGcodeIncremental,
                  kAbs = exchange::kGcodeAbsolute;

std::vector<std::string>& Boxes() {
  static std::vector<std::string> boxes;
  return boxes;
}

class GcodeImport : public ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    Boxes().clear();
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { Boxes().push_back(text); };
  }
  void TearDown() override {
    core::MessageBoxObserver = nullptr;
    ExchangeFixture::TearDown();
  }

  struct TEnd {
    uint8_t kind;
    double x, y;
  };
  // The records as read, and where each leaves the reader.
  Records Read(const std::string& program, uint8_t options, exchange::TGcodeResult* result = nullptr,
               std::vector<TEnd>* ends = nullptr) {
    std::ofstream(Path("in.nc"), std::ios::binary | std::ios::trunc) << program;
    const exchange::TGcodeResult r = exchange::ReadGcodeFile(
        Path("in.nc"), Path("work.tmp"), options, [ends](const TPathRecord& rec, double x, double y) {
          if (ends != nullptr) ends->push_back({rec.kind, x, y});
        });
    if (result != nullptr) *result = r;
    return ReadPath(Path("work.tmp"));
  }
};

void ExpectRecords(const Records& got, const Records& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(+got[i].kind, +expected[i].kind) << i;
    EXPECT_NEAR(+got[i].x, +expected[i].x, 1e-5) << i;
    EXPECT_NEAR(+got[i].y, +expected[i].y, 1e-5) << i;
    EXPECT_NEAR(+got[i].z, +expected[i].z, 1e-5) << i;
  }
}

TEST_F(GcodeImport, BlocksAsTable) {
  const float pi = float(kPi);
  // (10, 10) to (0, 10) counter-clockwise about (15, 20).
  const float a0 = float(std::atan2(-10.0, -5.0) + 2 * kPi);
  const float sweep = float(std::atan2(-10.0, -15.0) + 2 * kPi) - a0 + 2 * pi;
  struct TCase {
    const char* program;
    uint8_t options;
    Records expected;
  };
  const TCase cases[] = {
      {"G1 X10 Y5 Z-1 F2000", kAbs, {{10, 10, 5, 0}}},
      // Address letters of any case, LinuxCNC's samples among them.
      {"g1 x10 y5 z-1 f2000", kAbs, {{10, 10, 5, 0}}},
      {"G1 X12,5 Y0 Z0", kAbs, {{10, 12.5f, 0, 0}}},
      // A comment in parentheses is passed over and the line read on; a semicolon ends the line.
      {"G1 X0 Y0 Z0\nN10 G01 X1 (MOVE X2)\n; G1 X5\n(G1 X6)\n", kAbs, {{10, 0, 0, 0}, {10, 1, 0, 0}}},
      {"G1 X0 Y0 Z0\nG1 (to the right) X20 Y5 ; X30\n(first) G1 (then) Y7\n", kAbs,
       {{10, 0, 0, 0}, {10, 20, 5, 0}, {10, 20, 7, 0}}},
      // Nothing is written until X or Y is known (Z starts at 0); a repeated point is written once.
      {"G0 X1 Y1\nG0 Z2\nG0 Z2\nG1 X1 Y1 Z2", kAbs, {{11, 1, 1, 0}, {10, 1, 1, 0}}},
      {"G2 X10 Y0 I5 J0", kInc, {{13, 5, pi, -pi}}},
      {"G3 X0 Y0 I5 J0", kInc, {{13, 5, pi, 2 * pi}}},
      {"G0 X10 Y10 Z0\nG3 X0 Y10 I5 J10", kAbs, {{11, 10, 10, 0}, {13, 5, 0, pi}}},
      {"G0 X10 Y10 Z0\nG3 X0 Y10 I5 J10", kInc, {{11, 10, 10, 0}, {13, std::hypot(5.f, 10.f), a0, sweep}}},
      {"G2 X10 Y0 R5", kAbs, {{13, 5, pi, -pi}}},
      {"G1 X1 Y1 Z0", kAbs | exchange::kGcodeInch, {{10, 25.4f, 25.4f, 0}}},
      {"G0 X1 Y2 Z3\nG1 Z-1", kAbs | exchange::kGcode3D, {{27, 1, 2, -3}, {12, 1, 2, 1}}},
      // The tool word writes the pen of its layer (layer 0 when the drawing has only one).
      {"T5\nG0 X0 Y0 Z0", kAbs, {{128, 5, 0, 0}}},
      // Neither a name line with an O in it, nor a "#" alone ending the program, is an O-word or a parameter.
      {"%_N_PROGRAM_MPF\nN1 G1 X0 Y0 Z0\nG1 X5 (#1)\n#\n", kAbs, {{10, 0, 0, 0}, {10, 5, 0, 0}}},
      // G30 and a bare G stop the motion; G98 ends the block.
      {"G0 X1 Y0 Z0\nG30 X5\nG1 X2\nG\nX7\nG98 X9", kAbs, {{11, 1, 0, 0}, {10, 2, 0, 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.program);
    exchange::TGcodeResult r;
    ExpectRecords(Read(c.program, c.options, &r), c.expected);
    EXPECT_EQ(r.error, 0);
  }
  drawing::LayerCount = 0;
  ExpectRecords(Read("T5\nG0 X0 Y0 Z0", kAbs), {{128, 0, 0, 0}});
}

TEST_F(GcodeImport, FeedsAbove30AreMetresAndToolsOpenObjectsIn3D) {
  const uint8_t options = kAbs | exchange::kGcode3D;
  for (const auto& [feed, expected] : {std::pair{"F2000", 2.0f}, std::pair{"F25", 25.0f}}) {
    SCOPED_TRACE(feed);
    const Records r = Read(std::string(feed) + " S12000 T2\nG1 X1 Y1 Z0\nT3\nG1 X2", options);
    ASSERT_EQ(r.size(), 12u + 1 + 1 + 12 + 1 + 1);
    core::TToolRecord tool{};
    core::InitToolRecord(tool, 0);
    for (size_t i = 4; i < 12; ++i) core::DecodeToolAttribute(r[i], tool);
    EXPECT_FLOAT_EQ(+tool.FeedXY, expected);
    EXPECT_FLOAT_EQ(+tool.SpindleSpeed, 12000.0f);
    EXPECT_EQ(+tool.ToolNumber, 2);
    EXPECT_EQ(tool.Name.Get().substr(0, 14), "DIN/ISO in.nc ");
    EXPECT_EQ(+r[13].kind, 9);  // the first object closed before the second opens
    EXPECT_EQ(+r.back().kind, 9);
  }
}

TEST_F(GcodeImport, MixedArcConventionsAreWarnedAboutUnlessOneClearlyWins) {
  // From (10, 0) and back about (1, 0): only the absolute reading of I fits.
  const std::string absolute = "G2 X-8 Y0 I1 J0\nG2 X10 Y0 I1 J0\n";
  // From (10, 0) about (1, 0) again, now given incrementally: only that reading fits.
  const std::string incremental = "G2 X-8 Y0 I-9 J0\nG0 X10 Y0\n";
  const auto program = [&](int a, int i) {
    std::string p = "G0 X10 Y0 Z0\n";
    for (int k = 0; k < a / 2; ++k) p += absolute;
    for (int k = 0; k < i; ++k) p += incremental;
    return p;
  };
  Start("answer ok\nwait 100000\n");
  exchange::TGcodeResult r;
  Read(program(10, 3), kAuto, &r);
  EXPECT_EQ(r.absoluteVotes, 10);
  EXPECT_EQ(r.incrementalVotes, 3);
  WritePath(Path("target.tmp"), {});
  std::ofstream(Path("mixed.nc"), std::ios::binary) << program(10, 3);
  exchange::ImportDinIso(Path("mixed.nc"), Path("target.tmp"), kAuto);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("Text 2694"), std::string::npos);
  EXPECT_NE(Boxes()[0].find("Text 2697"), std::string::npos);

  Boxes().clear();
  std::ofstream(Path("clear.nc"), std::ios::binary) << program(2000, 1);
  exchange::ImportDinIso(Path("clear.nc"), Path("target.tmp"), kAuto);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(GcodeImport, KWordsAreAskedAboutOnceAndNoTakesNothingOver) {
  Start("answer yes\nwait 100000\n");
  exchange::TGcodeResult r;
  Read("G1 X0 Y0 Z0 K1\nG1 X1 K2\nG1 X2 K3", kAbs, &r);
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(r.error, 0);

  Boxes().clear();
  Start("answer no\nwait 100000\n");
  WritePath(Path("target.tmp"), {{10, 7, 7, 0}});
  const std::string before = test_support::ReadFile(Path("target.tmp"));
  std::ofstream(Path("k.nc"), std::ios::binary) << "G1 X0 Y0 Z0\nG1 X1 K1\nG1 X2";
  EXPECT_FALSE(exchange::ImportDinIso(Path("k.nc"), Path("target.tmp"), kAbs));
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(test_support::ReadFile(Path("target.tmp")), before);
}

TEST_F(GcodeImport, TheCleanUpKeepsTheLastOfTwoRapidsAndAFinalLine) {
  WritePath(Path("target.tmp"), {});
  std::ofstream(Path("in.nc"), std::ios::binary) << "G0 X1 Y1 Z0\nG0 X2 Y2 Z0\nG1 X3 Y3\nG0 X4 Y4\nG1 X5 Y5\n";
  ASSERT_TRUE(exchange::ImportDinIso(Path("in.nc"), Path("target.tmp"), kAbs));
  ExpectRecords(ReadPath(Path("target.tmp")), {{11, 2, 2, 0}, {10, 3, 3, 0}, {11, 4, 4, 0}, {10, 5, 5, 0}});
  // A target not there yet is made, without an error box.
  fs::remove(Path("new.tmp"));
  ASSERT_TRUE(exchange::ImportDinIso(Path("in.nc"), Path("new.tmp"), kAbs));
  EXPECT_EQ(ReadPath(Path("new.tmp")).size(), 4u);
  EXPECT_TRUE(Boxes().empty());

  // A number that does not convert: error text 58, the target untouched.
  Start("answer ok\nanswer ok\nwait 100000\n");
  WritePath(Path("target.tmp"), {{10, 7, 7, 0}});
  std::ofstream(Path("bad.nc"), std::ios::binary) << "G1 X1 Y1 Z0\nG1 X1-2\n";
  EXPECT_FALSE(exchange::ImportDinIso(Path("bad.nc"), Path("target.tmp"), kAbs));
  EXPECT_EQ(ReadPath(Path("target.tmp")).size(), 1u);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_NE(Boxes().back().find("Text 58"), std::string::npos);

  // Nothing drawn: the target as it was, and a warning that says so.
  std::ofstream(Path("empty.nc"), std::ios::binary) << "%\n(nothing)\nM2\n";
  EXPECT_FALSE(exchange::ImportDinIso(Path("empty.nc"), Path("target.tmp"), kAbs));
  EXPECT_EQ(ReadPath(Path("target.tmp")).size(), 1u);
  EXPECT_NE(Boxes().back().find("Text 1451"), std::string::npos);
  EXPECT_NE(Boxes().back().find("Text 6202"), std::string::npos);
}

// A file that ends inside a line without a program end was cut short: the
// lines before it come in, the cut one (half a number, perhaps) does not,
// and a message says so. A last line that ends the program needs no line end.
TEST_F(GcodeImport, AFileCutInsideItsLastLineKeepsTheLinesBefore) {
  Start("answer ok\nwait 100000\n");
  WritePath(Path("target.tmp"), {});
  std::ofstream(Path("cut.nc"), std::ios::binary) << "G0 X1 Y1 Z0\nG1 X10 Y0\nG1 X12";
  ASSERT_TRUE(exchange::ImportDinIso(Path("cut.nc"), Path("target.tmp"), kAbs));
  ExpectRecords(ReadPath(Path("target.tmp")), {{11, 1, 1, 0}, {10, 10, 0, 0}});
  ASSERT_EQ(Boxes().size(), 1u);
  for (const char* text : {"Text 6210", "G1 X12", "Text 6211"}) EXPECT_NE(Boxes()[0].find(text), std::string::npos);

  Boxes().clear();
  WritePath(Path("target.tmp"), {});
  std::ofstream(Path("ended.nc"), std::ios::binary) << "G0 X1 Y1 Z0\nG1 X10 Y0\nG1 X12 M30";
  ASSERT_TRUE(exchange::ImportDinIso(Path("ended.nc"), Path("target.tmp"), kAbs));
  ExpectRecords(ReadPath(Path("target.tmp")), {{11, 1, 1, 0}, {10, 10, 0, 0}, {10, 12, 0, 0}});
  EXPECT_TRUE(Boxes().empty());
}

// ---- LinuxCNC's interpreter as the judge ---------------------------------------------

struct TCanonEnd {
  double x, y;
};
// LinuxCNC prints four decimals of its unit: ends agree within 0.001 mm
// beyond that rounding (half its last digit).
double CanonTolerance(const std::string& canon) {
  const bool inches = canon.find("USE_LENGTH_UNITS(CANON_UNITS_INCHES)") != std::string::npos;
  return 0.001 + 0.00005 * (inches ? 25.4 : 1.0);
}

std::vector<TCanonEnd> CanonEnds(const std::string& canon) {
  const double scale = canon.find("USE_LENGTH_UNITS(CANON_UNITS_INCHES)") != std::string::npos ? 25.4 : 1.0;
  std::vector<TCanonEnd> ends;
  static const std::regex move(R"((STRAIGHT_TRAVERSE|STRAIGHT_FEED|ARC_FEED)\(\s*([-0-9.]+),\s*([-0-9.]+))");
  for (std::sregex_iterator it(canon.begin(), canon.end(), move), end; it != end; ++it)
    ends.push_back({std::stod((*it)[2]) * scale, std::stod((*it)[3]) * scale});
  return ends;
}

TEST_F(GcodeImport, LinuxCncJudgesTheImportOfItsSamplesAndHandFiles) {
  const std::string dir = std::string(HOLVANE_SOURCE_DIR) + "/tests/fixtures/gcode/";
  struct TProgram {
    const char* name;
    const char* canon;
    uint8_t options;
    size_t least;  // ends of ours at the least
  };
  const TProgram programs[] = {
      {"linuxcnc_cds.ngc", "linuxcnc_cds.ngc.canon", kAuto | exchange::kGcodeInch, 150},
      {"linuxcnc_arcspiral.ngc", "linuxcnc_arcspiral.ngc.canon", kAuto | exchange::kGcodeInch, 900},
      {"linuxcnc_plasmatest.ngc", "linuxcnc_plasmatest.ngc.canon", kInc, 40},
      {"hand_r_arcs.ngc", "hand_r_arcs.ngc.canon", kAuto, 15},
      {"hand_comma_decimals.ngc", "hand_comma_decimals.ngc.commas_to_points.canon", kInc, 6},
  };
  for (const TProgram& p : programs) {
    SCOPED_TRACE(p.name);
    std::vector<TEnd> ours;
    exchange::TGcodeResult result;
    Read(test_support::ReadFile(dir + p.name), p.options, &result, &ours);
    EXPECT_EQ(result.error, 0);
    const std::string canonText = test_support::ReadFile(dir + "ref/" + p.canon);
    const std::vector<TCanonEnd> canon = CanonEnds(canonText);
    const double tolerance = CanonTolerance(canonText);
    ASSERT_FALSE(canon.empty());
    size_t at = 0, matched = 0;
    for (const TEnd& e : ours) {
      if (e.kind == 128) continue;
      while (at < canon.size() && !(std::fabs(canon[at].x - e.x) <= tolerance && std::fabs(canon[at].y - e.y) <= tolerance))
        ++at;
      ASSERT_LT(at, canon.size()) << "record " << matched << " kind " << +e.kind << " at " << e.x << " " << e.y
                                  << " is not among LinuxCNC's ends in order";
      ++matched;
    }
    EXPECT_GE(matched, p.least);
  }
}

// Arcs in every plane, judged by rs274's canonical moves: the path of a
// program with G18 rows (as image-to-gcode writes them: I/K and R arcs in
// XZ), G19 arcs and G17 arcs lies within 0.01 mm of LinuxCNC's, and
// LinuxCNC's path within 0.01 mm of ours; no K question in XZ or YZ.
TEST_F(GcodeImport, ArcsInEveryPlaneFollowLinuxCnc) {
  const std::string program =
      "G21 G90 G18\nG0 X0 Y5 Z1\nG1 F100 Z-3\n"
      "G2 X5 Z-3 I2.5 K0\nG3 X9 Z-3 R2\nG2 X12 Z-4 R-2.5\nG3 X15 Z-4 I1.5 K0\nG1 X20 Z-3.2\n"
      "G19\nG2 Y9 Z-3.2 J2 K0\nG3 Y12 Z-4 R2\nG1 Y14 Z-3\n"
      "G17\nG2 X24 Y14 I2 J0\nG3 X28 Y18 R4\nM2\n";
  std::string canon;
  ASSERT_EQ(JudgeByRs274(folder, program, canon), 0);
  const std::vector<TPoint3> theirs = CanonFeedPath(canon);
  ASSERT_GT(theirs.size(), 100u);

  std::ofstream(Path("planes.ngc"), std::ios::binary) << program;
  Start("wait 100000\n");
  Boxes().clear();
  WritePath(Path("target.tmp"), {});
  ASSERT_TRUE(exchange::ImportDinIso(Path("planes.ngc"), Path("target.tmp"), kInc | exchange::kGcode3D));
  EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
  const std::vector<TPoint3> ours = FeedPath(ReadPath(Path("target.tmp")));
  ASSERT_GT(ours.size(), 50u);
  EXPECT_LE(Farthest(ours, theirs), 0.01);
  EXPECT_LE(Farthest(theirs, ours), 0.01);
}

// Full circles of radius 2.5 from points of three decimals, in turn in
// XY, XZ and YZ (below the surface): start and end are the same numbers.
std::string RandomFullCircles(int count) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> milli(-300000, 300000);
  std::string program = "G0 Z1\nF100\n";
  char block[160];
  for (int k = 0; k < count; ++k) {
    const double x = milli(random) / 1000.0, y = milli(random) / 1000.0;
    std::snprintf(block, sizeof block, "G0 X%.3f Y%.3f Z1\nG1 Z-1\n", x, y);
    program += block;
    if (k % 3 == 0) std::snprintf(block, sizeof block, "G17 G2 X%.3f Y%.3f I2.5 J0\n", x, y);
    if (k % 3 == 1) std::snprintf(block, sizeof block, "G18 G3 X%.3f Z-1 I0 K-2.5\n", x);
    if (k % 3 == 2) std::snprintf(block, sizeof block, "G19 G2 Y%.3f Z-1 J0 K-2.5\n", y);
    program += block + std::string("G0 Z1\n");
  }
  return program + "M2\n";
}

// With the factory settings (centres automatic, 3D, mm) every form of
// program comes in as LinuxCNC's interpreter moves: each plane, centres by
// I/J/K and by R, full circles, helices and whole turns, G91 distances,
// G20 inches, G90.1 absolute centres and planes mixed in one file; blocks
// of F, S or T alone while an arc mode is on (no motion), full circles at
// any point, comments inside a line, a program number, the end at M2 and a
// program without Z. Our path lies within 0.01 mm of its path and its path
// within 0.01 mm of ours, and no message comes.
TEST_F(GcodeImport, EveryFormOfProgramFollowsLinuxCncWithTheFactorySettings) {
  const uint8_t factory = kAuto | exchange::kGcode3D;
  struct TProgram {
    const char* name;
    std::string program;
  };
  const TProgram programs[] = {
      {"full circle, I/J", "G0 X50 Y10 Z1\nG1 Z-1 F100\nG3 X50 Y10 I0 J5\nG1 X60\nM2\n"},
      {"half circle in XZ, I/K", "G18\nG0 X30 Y5 Z1\nG1 Z-1 F100\nG2 X40 Z-1 I5 K0\nM2\n"},
      {"half circle in YZ, J/K", "G19\nG0 X5 Y30 Z1\nG1 Z-6 F100\nG2 Y40 Z-6 J5 K0\nM2\n"},
      {"full circles in XZ and YZ", "G0 X30 Y30 Z1\nG1 Z-1 F100\nG18 G2 X30 Z-1 I0 K-5\nG19 G3 Y30 Z-1 J0 K-3\nM2\n"},
      {"arcs by R in every plane",
       "G0 X0 Y0 Z1\nG1 Z-8 F100\nG2 X10 Y0 R5\nG3 X20 Y0 R-6\nG18 G2 X30 Z-8 R5\nG3 X36 Z-9 R4\n"
       "G19 G3 Y10 Z-9 R5\nG2 Y16 Z-8 R-4\nM2\n"},
      {"helix in XY", "G0 X0 Y0 Z1\nG1 Z-1 F100\nG2 X10 Y10 Z-3 I5 J5\nG1 X12\nM2\n"},
      {"helices of whole turns in every plane",
       "G0 X0 Y0 Z0\nG1 Z-1 F100\nG18 G2 X0 Y4 Z-1 I0 K-2 P2\nG19 G3 X5 Y4 Z-1 J0 K-2\n"
       "G17 G2 X5 Y4 Z-2 I2 J0 P3\nM2\n"},
      {"G91 lines and arcs",
       "G0 X10 Y10 Z1\nG91\nG1 Z-2 F100\nG1 X10\nG3 X10 Y10 I0 J10\nG2 X-10 Y-10 R10\nG1 Y-5 Z-0.5\n"
       "G18 G2 X10 Z0 I5 K0\nG90\nG17 G1 X0 Y0\nM2\n"},
      {"G20 inches", "G20\nG0 X1 Y1 Z0.1\nG1 Z-0.04 F10\nG2 X2 Y1 I0.5 J0\nG1 X2 Y2\nG3 X1 Y2 R0.5\nM2\n"},
      {"G20, then G21", "G20\nG0 X1 Y1 Z0.1\nG1 Z-0.04 F10\nG1 X2\nG21\nG1 X60 Y30\nG3 X70 Y30 R5\nG1 Z-2\nM2\n"},
      {"G90.1 absolute centres, then G91.1",
       "G0 X10 Y0 Z1\nG1 Z-1 F100\nG90.1\nG2 X-10 Y0 I0 J0\nG91.1\nG2 X10 Y0 I10 J0\nM2\n"},
      {"planes mixed",
       "G21 G90\nG0 X0 Y0 Z0\nG1 Z-6 F100\nG3 X10 Y0 I5 J0\nG18 G2 X20 Z-6 I5 K0\nG19 G2 Y10 Z-6 J5 K0\n"
       "G17 G2 X30 Y10 I5 J0\nG18 G3 X40 Z-6 R5\nG17 G3 X30 Y10 I-5 J0\nG19 G3 Y20 Z-6 J5 K0\nM2\n"},
      {"F, S and T alone after I/J/K and R arcs in every plane",
       "G0 X0 Y0 Z1\nG1 Z-1 F100\nG2 X10 Y0 I5 J0\nF200\nS1000\nT2\nG3 X20 Y0 R5\nF150\nS900\nT1\n"
       "G18 G2 X30 Z-1 I5 K0\nF120\nS800\nT2\nG2 X40 Z-1 R5\nF110\nS700\nT1\n"
       "G19 G3 Y10 Z-1 J5 K0\nF100\nS600\nT2\nG3 Y20 Z-1 R5\nF90\nS500\nT1\nM2\n"},
      {"image-to-gcode's arc entry: an R arc in XZ, then F alone",
       "G18\nG0 X664.875 Y3 Z1\nG1 Z-0.322059 F300\nG3 X665 Z-0.447059 R0.125\nF1000.0000\nG1 X666 Z-0.5\nM2\n"},
      {"40 full circles at points of three decimals", RandomFullCircles(40)},
      {"comments inside lines", "G0 X0 Y0 Z1\nG1 Z-1 F100\nG1 (to the right) X20 Y0\n"
                                "G2 F580 (90 315) I-0 J-5 X20 Y-10\nG1 X30 ; (to X40)\n(G1 X50)\nM2\n"},
      {"a program number", "%\nN5 O0200 (NAME)\nG0 X0 Y0 Z1\nG1 Z-1 F100\nG1 X10\n%\n"},
      {"moves after M2", "G0 X0 Y0 Z1\nG1 Z-1 F100\nG1 X10 M2\nG1 X50 Y50\nM30\n"},
      {"a program without Z", "G0 X0 Y0\nG1 X10 F100\nG1 Y10\nG2 X0 Y10 R5\nG3 X0 Y0 I0 J-5\nM2\n"},
  };
  Start("wait 100000\n");
  for (const TProgram& p : programs) {
    SCOPED_TRACE(p.name);
    std::string canon;
    ASSERT_EQ(JudgeByRs274(folder, p.program, canon), 0) << p.program;
    const std::vector<TPoint3> theirs = CanonFeedPath(canon);
    ASSERT_GT(theirs.size(), 2u);
    std::ofstream(Path("form.ngc"), std::ios::binary | std::ios::trunc) << p.program;
    WritePath(Path("target.tmp"), {});
    Boxes().clear();
    ASSERT_TRUE(exchange::ImportDinIso(Path("form.ngc"), Path("target.tmp"), factory));
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    const std::vector<TPoint3> ours = FeedPath(ReadPath(Path("target.tmp")));
    ASSERT_GT(ours.size(), 2u);
    EXPECT_LE(Farthest(ours, theirs), 0.01);
    EXPECT_LE(Farthest(theirs, ours), 0.01);
  }
}

// Programs of other programs, with the factory settings: LinuxCNC's
// 3dtest.ngc (full circles by their centre words alone in each plane, in
// inches), its tort.ngc (comments inside arcs' lines, helices in every
// plane) and image-to-gcode's rows (each begun by an R arc and a block of F
// alone). Their path and ours lie within 0.01 mm of each other; the one
// question that may come is whether to lower feeds above the surface.
TEST_F(GcodeImport, ProgramsOfOtherProgramsFollowLinuxCnc) {
  const std::string dir = std::string(HOLVANE_SOURCE_DIR) + "/tests/fixtures/gcode/";
  for (const char* name : {"linuxcnc_3dtest.ngc", "linuxcnc_tort.ngc", "image_to_gcode_rows.ngc"}) {
    SCOPED_TRACE(name);
    const std::string program = test_support::ReadFile(dir + name);
    std::string canon;
    ASSERT_EQ(JudgeByRs274(folder, program, canon), 0);
    const std::vector<TPoint3> theirs = CanonFeedPath(canon);
    std::ofstream(Path("other.ngc"), std::ios::binary | std::ios::trunc) << program;
    WritePath(Path("target.tmp"), {});
    Boxes().clear();
    Start("answer no\nwait 100000\n");
    ASSERT_TRUE(exchange::ImportDinIso(Path("other.ngc"), Path("target.tmp"), kAuto | exchange::kGcode3D));
    for (const std::string& box : Boxes()) EXPECT_NE(box.find("Text 1673"), std::string::npos) << box;
    const std::vector<TPoint3> ours = FeedPath(ReadPath(Path("target.tmp")));
    ASSERT_GT(ours.size(), 20u);
    EXPECT_LE(Farthest(ours, theirs), 0.01);
    EXPECT_LE(Farthest(theirs, ours), 0.01);
  }
}

// A program using what the reader does not evaluate (parameters, named
// ones too, expressions, O-words of subprograms, loops and conditions) is
// refused with the first such line named, and the layer stays as it was:
// no digit behind a "#" or inside brackets is read as the number it is not.
TEST_F(GcodeImport, ParametersExpressionsAndOWordsAreRefusedWithTheirLine) {
  struct TCase {
    const char* program;
    const char* line;  // as the message names it
  };
  const TCase cases[] = {
      {"G0 X0 Y0 Z1\n#2 = -0.3\nG1 Z#2 F100\nM2\n", "Text 6061 2: #2 = -0.3"},
      {"G0 X0 Y0 Z1\nG1 Z-1 F100\nG1 X[2*10]\nM2\n", "Text 6061 3: G1 X[2*10]"},
      {"#<depth> = 1 (named)\nG0 X0 Y0 Z1\nM2\n", "Text 6061 1: #<depth> = 1"},
      {"G0 X0 Y0 Z1 (#1 in a comment is no parameter)\nG1 X5 F100 Z-[1]\nM2\n", "Text 6061 2: G1 X5 F100 Z-[1]"},
      {"O100 sub\nG1 X1\nO100 endsub\nG0 X0 Y0 Z1\nO100 call\nM2\n", "Text 6061 1: O100 sub"},
      {"G0 X0 Y0 Z1\no<row> repeat [3]\nG1 X1 F100\no<row> endrepeat\nM2\n", "Text 6061 2: o<row> repeat"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.program);
    Start("answer ok\nwait 100000\n");
    Boxes().clear();
    WritePath(Path("target.tmp"), {{10, 7, 7, 0}});
    std::ofstream(Path("words.ngc"), std::ios::binary | std::ios::trunc) << c.program;
    EXPECT_FALSE(exchange::ImportDinIso(Path("words.ngc"), Path("target.tmp"), kAuto | exchange::kGcode3D));
    ASSERT_EQ(Boxes().size(), 1u);
    for (const char* text : {"Text 6063", "Text 6064", c.line, "Text 6202"})
      EXPECT_NE(Boxes()[0].find(text), std::string::npos) << text << " in " << Boxes()[0];
    EXPECT_EQ(ReadPath(Path("target.tmp")).size(), 1u);
  }
}

// An arc LinuxCNC refuses (start and end on no circle about the centre, a
// radius that does not reach, a zero radius) is refused by the import with
// its line named, and the target is left as it was.
TEST_F(GcodeImport, AnArcLinuxCncRefusesIsRefusedWithItsLine) {
  struct TCase {
    const char* name;
    const char* program;
    const char* line;  // as the message names it
  };
  const TCase cases[] = {
      {"end 50 mm off the circle", "G0 X0 Y0 Z0\nG1 Z-1 F100\nG2 X60 Y0 I5 J0\nM2\n", "Text 6061 3: G2 X60 Y0 I5 J0"},
      {"end off the circle in XZ", "G0 X0 Y0 Z0\nG1 Z-1 F100\nG18\nG2 X10 Z-1 I6 K0\nM2\n", "Text 6061 4: G2 X10"},
      {"radius too short", "G0 X0 Y0 Z0\nG1 Z-1 F100\nG1 X1\nG2 X10 Y0 R4\nM2\n", "Text 6061 4: G2 X10 Y0 R4"},
      {"zero radius", "G0 X0 Y0 Z0\nG1 Z-1 F100\nG2 X0 Y0 I0 J0\nM2\n", "Text 6061 3: G2 X0 Y0 I0 J0"},
      {"G91.1 named, only an absolute centre fits", "G91.1\nG0 X10 Y0 Z0\nG1 Z-1 F100\nG2 X-8 Y0 I1 J0\nM2\n",
       "Text 6061 4: G2 X-8"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string canon;
    EXPECT_NE(JudgeByRs274(folder, c.program, canon), 0);
    Start("answer ok\nwait 100000\n");
    Boxes().clear();
    WritePath(Path("target.tmp"), {{10, 7, 7, 0}});
    std::ofstream(Path("arc.ngc"), std::ios::binary | std::ios::trunc) << c.program;
    EXPECT_FALSE(exchange::ImportDinIso(Path("arc.ngc"), Path("target.tmp"), kAuto | exchange::kGcode3D));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("Text 6060"), std::string::npos) << Boxes()[0];
    EXPECT_NE(Boxes()[0].find(c.line), std::string::npos) << Boxes()[0];
    EXPECT_EQ(ReadPath(Path("target.tmp")).size(), 1u);
  }
  // The form's own centre choice draws what it is told, but a radius that
  // does not reach is no arc under any.
  exchange::TGcodeResult r;
  EXPECT_TRUE(Read("G2 X10 Y0 R4\n", kAbs, &r).empty());
  EXPECT_EQ(r.error, 5);
  EXPECT_EQ(r.refusedLineNumber, 1);
}

// G words that move the tool where the drawing cannot follow are skipped
// and named with their first line: the axis words of an offset or a trip
// home are no target, a drilling cycle's holes are not drawn, the path
// under cutter compensation is drawn as programmed; so are LinuxCNC's
// polar words, which move the tool from where it stands.
TEST_F(GcodeImport, WordsThatMoveTheToolElsewhereAreNamed) {
  const std::string program =
      "G0 X0 Y0 Z1\nG1 Z-1 F100\nG92 X100 Y100\nG1 X10\nG41 D1\nG1 X20\nG40\n"
      "G81 X30 Y0 Z-3 R1\nX40\nG80\nG28 G91 Z0\nG90\nG0 Z5\nG55\nG68 X0 Y0 R45\nG1 @5 ^90\nM2\n";
  Start("answer ok\nwait 100000\n");
  Boxes().clear();
  WritePath(Path("target.tmp"), {});
  std::ofstream(Path("skip.ngc"), std::ios::binary) << program;
  ASSERT_TRUE(exchange::ImportDinIso(Path("skip.ngc"), Path("target.tmp"), kAuto | exchange::kGcode3D));
  ASSERT_EQ(Boxes().size(), 1u);
  for (const char* named : {"Text 6062", "G92 (Text 6061 3)", "G41 (Text 6061 5)", "G81 (Text 6061 8)",
                            "G28 (Text 6061 11)", "G55 (Text 6061 14)", "G68 (Text 6061 15)", "@ (Text 6061 16)",
                            "^ (Text 6061 16)", "Text 2697"})
    EXPECT_NE(Boxes()[0].find(named), std::string::npos) << named << " in " << Boxes()[0];
  const std::vector<TPoint3> ours = FeedPath(ReadPath(Path("target.tmp")));
  ASSERT_FALSE(ours.empty());
  for (const TPoint3& p : ours) {
    EXPECT_LE(p.x, 20.001);
    EXPECT_GE(p.z, -1.001);  // no hole of the cycle
  }
  EXPECT_NEAR(ours.back().x, 20, 1e-5);
}

// Our own DIN/ISO program, read back with the factory settings, keeps every
// depth and its sign: Z below the surface is negative in the program and
// the same depth in the drawing, lines, depth runs and arcs alike.
TEST_F(GcodeImport, OurProgramComesBackAtItsDepths) {
  Start("wait 100000\n");
  std::vector<TPathRecord> path = nc_test::RasterHead(nc_test::Tool(1, 0.1f, 18000));
  const std::vector<TPathRecord> body = {
      {11, 2, 2, 0},     {12, 2, 2, 0.2f},  {12, 10, 2, 0.5f}, {12, 10, 8, 1.25f}, {12, 4, 8, 0},
      {11, 20, 0, 0},    {10, 25, 0, 0},    {19, 30, 0, 0},   {10, 35, 0, 0},      {10, 35, 6, 0},
      {11, 40, 40, 0},   {12, 40, 40, 3},   {12, 41, 40, 0.75f}};
  path.insert(path.end(), body.begin(), body.end());
  WritePath(Path("path.tmp"), path);
  ASSERT_EQ(nc::WriteNcProgram(Path("path.tmp"), Path("ours.ngc"), "ours", true, 0), nc::TNcRunStatus::Complete);
  const std::string program = test_support::ReadFile(Path("ours.ngc"));
  EXPECT_NE(program.find("Z-1.25"), std::string::npos) << program;
  EXPECT_NE(program.find("G2 X35"), std::string::npos) << program;

  Boxes().clear();
  WritePath(Path("target.tmp"), {});
  ASSERT_TRUE(exchange::ImportDinIso(Path("ours.ngc"), Path("target.tmp"), kAuto | exchange::kGcode3D));
  EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
  std::vector<TPoint3> back;
  for (const TPathRecord& r : ReadPath(Path("target.tmp")))
    if (r.kind == 12) back.push_back({r.x, r.y, r.z});
  // Every point cut, in order, at its depth: the lines at the tool's 0.1,
  // the arc's ends too.
  const TPoint3 cut[] = {{2, 2, 0.2},  {10, 2, 0.5}, {10, 8, 1.25}, {4, 8, 0},      {25, 0, 0.1},
                         {35, 0, 0.1}, {35, 6, 0.1}, {40, 40, 3},   {41, 40, 0.75}};
  size_t at = 0;
  for (const TPoint3& p : cut) {
    while (at < back.size() && std::hypot(back[at].x - p.x, back[at].y - p.y, back[at].z - p.z) > 0.001) ++at;
    ASSERT_LT(at, back.size()) << "no cut at " << p.x << " " << p.y << " depth " << p.z;
  }
  // Nothing was cut above the surface nor deeper than the path goes.
  for (const TPoint3& p : back) {
    EXPECT_GE(p.z, -1e-6);
    EXPECT_LE(p.z, 3 + 1e-6);
  }
}

}  // namespace
}  // namespace exchange_test

namespace exchange_test {
namespace {

// The rightmost white pixel of a screen row of a shot, read through
// ImageMagick as a PPM.
int RightmostWhite(const std::string& ppm, int width, int y) {
  const size_t head = ppm.size() - size_t(width) * 480 * 3;
  for (int x = width - 1; x >= 0; --x) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(ppm.data() + head + (size_t(y) * size_t(width) + size_t(x)) * 3);
    if (p[0] == 255 && p[1] == 255 && p[2] == 255) return x;
  }
  return -1;
}

}  // namespace

// The form's yes/no values ("Nein" in the German set) stay inside their
// boxes and the form: their white ends where the drop-down field's ends.
TEST_F(GcodeImport, OptionFormValuesStayInsideTheForm) {
  std::filesystem::copy_file(std::string(HOLVANE_PROGRAM_DIR) + "/TRUV_DE.TX0", Path("TRUV.TX0"),
                             std::filesystem::copy_options::overwrite_existing);
  const std::string shot = Path("form.png"), ppm = Path("form.ppm");
  Start("wait 300\nshot " + shot + "\nkey Esc\n");
  uint8_t options = 0;
  exchange::AskGcodeOptions(options);
  ASSERT_EQ(std::system(("convert '" + shot + "' '" + ppm + "'").c_str()), 0);
  const std::string image = test_support::ReadFile(ppm);
  ASSERT_GT(image.size(), size_t(640 * 480 * 3));
  // The form sits in the middle of the 640 x 480 screen.
  std::vector<int> ends;
  for (int y = 180; y < 300; ++y) {
    const int end = RightmostWhite(image, 640, y);
    if (end > 0) ends.push_back(end);
  }
  // The title bar's top line gives the form's right edge (its frame line one further).
  const auto title = std::find_if(ends.begin(), ends.end(), [](int end) { return end > 320; });
  ASSERT_NE(title, ends.end());
  for (int end : ends) EXPECT_LE(end, *title + 1);
}

}  // namespace exchange_test
