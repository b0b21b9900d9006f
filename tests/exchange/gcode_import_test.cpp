#include "exchange/gcode_import.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <regex>

#include "core/tool_record.hpp"
#include "exchange_fixture.hpp"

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
      // Comments end the block; words before them count.
      {"G1 X0 Y0 Z0\nN10 G01 X1 (MOVE X2)\n; G1 X5\n(G1 X6)\n", kAbs, {{10, 0, 0, 0}, {10, 1, 0, 0}}},
      // Nothing is written until X, Y and Z are known; a repeated point is written once.
      {"G0 X1 Y1\nG0 Z2\nG0 Z2\nG1 X1 Y1 Z2", kAbs, {{11, 1, 1, 0}, {10, 1, 1, 0}}},
      {"G2 X10 Y0 I5 J0", kInc, {{13, 5, pi, -pi}}},
      {"G3 X0 Y0 I5 J0", kInc, {{13, 5, pi, 2 * pi}}},
      {"G0 X10 Y10 Z0\nG3 X0 Y10 I5 J10", kAbs, {{11, 10, 10, 0}, {13, 5, 0, pi}}},
      {"G0 X10 Y10 Z0\nG3 X0 Y10 I5 J10", kInc, {{11, 10, 10, 0}, {13, std::hypot(5.f, 10.f), a0, sweep}}},
      {"G2 X10 Y0 R4", kAbs, {}},
      {"G2 X10 Y0 R5", kAbs, {{13, 5, pi, -pi}}},
      {"G1 X1 Y1 Z0", kAbs | exchange::kGcodeInch, {{10, 25.4f, 25.4f, 0}}},
      {"G0 X1 Y2 Z3\nG1 Z-1", kAbs | exchange::kGcode3D, {{27, 1, 2, -3}, {12, 1, 2, 1}}},
      // The tool word writes the pen of its layer (layer 0 when the drawing has only one).
      {"T5\nG0 X0 Y0 Z0", kAbs, {{128, 5, 0, 0}}},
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

  // Nothing drawn: an empty target and the warning of texts 1451 and 1452.
  std::ofstream(Path("empty.nc"), std::ios::binary) << "%\n(nothing)\nM2\n";
  EXPECT_TRUE(exchange::ImportDinIso(Path("empty.nc"), Path("target.tmp"), kAbs));
  EXPECT_EQ(ReadPath(Path("target.tmp")).size(), 0u);
  EXPECT_NE(Boxes().back().find("Text 1452"), std::string::npos);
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

}  // namespace
}  // namespace exchange_test
