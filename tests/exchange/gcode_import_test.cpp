#include "exchange/gcode_import.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <regex>
#include <sstream>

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
struct TPoint3 {
  double x, y, z;
};

double SegmentDistance(const TPoint3& p, const TPoint3& a, const TPoint3& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z, l = dx * dx + dy * dy + dz * dz;
  const double t = l == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / l, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy), p.z - (a.z + t * dz));
}

// The largest distance of a point of one polyline from the other.
double Farthest(const std::vector<TPoint3>& from, const std::vector<TPoint3>& to) {
  double worst = 0;
  for (const TPoint3& p : from) {
    double best = 1e300;
    for (size_t i = 1; i < to.size(); ++i) best = std::min(best, SegmentDistance(p, to[i - 1], to[i]));
    worst = std::max(worst, best);
  }
  return worst;
}

// rs274's feed path (from the first feed on), arcs sampled every 0.5 degrees.
std::vector<TPoint3> CanonFeedPath(const std::string& canon) {
  std::vector<TPoint3> path;
  TPoint3 at{0, 0, 0};
  std::string plane = "XY";
  std::istringstream lines(canon);
  for (std::string line; std::getline(lines, line);) {
    const size_t open = line.find('(');
    if (open == std::string::npos) continue;
    const std::string name = line.substr(line.rfind(' ', open) + 1, open - line.rfind(' ', open) - 1);
    std::vector<double> v;
    std::istringstream args(line.substr(open + 1));
    for (std::string a; std::getline(args, a, ',');) v.push_back(std::atof(a.c_str()));
    if (name == "SELECT_PLANE") plane = line.substr(line.find("CANON_PLANE_") + 12, 2);
    if (name == "STRAIGHT_TRAVERSE" || name == "STRAIGHT_FEED") {
      at = {v[0], v[1], v[2]};
      if (name == "STRAIGHT_FEED" || !path.empty()) path.push_back(at);
    }
    if (name != "ARC_FEED") continue;
    // first end, second end, first centre, second centre, turn, axis end.
    auto toPlane = [&](const TPoint3& p, double& a, double& b, double& c) {
      if (plane == "XZ") a = p.z, b = p.x, c = p.y;
      else if (plane == "YZ") a = p.y, b = p.z, c = p.x;
      else a = p.x, b = p.y, c = p.z;
    };
    double sa = 0, sb = 0, sc = 0;
    toPlane(at, sa, sb, sc);
    const double r = std::hypot(sa - v[2], sb - v[3]);
    const double a0 = std::atan2(sb - v[3], sa - v[2]);
    double sweep = std::atan2(v[1] - v[3], v[0] - v[2]) - a0;
    if (v[4] > 0 && sweep <= 0) sweep += 2 * kPi;
    if (v[4] < 0 && sweep >= 0) sweep -= 2 * kPi;
    const int n = std::max(1, int(std::fabs(sweep) / (kPi / 360)));
    for (int k = 1; k <= n; ++k) {
      const double t = double(k) / n, a = v[2] + r * std::cos(a0 + sweep * t), b = v[3] + r * std::sin(a0 + sweep * t);
      const double c = sc + (v[5] - sc) * t;
      if (plane == "XZ") at = {b, c, a};
      else if (plane == "YZ") at = {c, a, b};
      else at = {a, b, c};
      path.push_back(at);
    }
  }
  return path;
}

TEST_F(GcodeImport, ArcsInEveryPlaneFollowLinuxCnc) {
  const std::string program =
      "G21 G90 G18\nG0 X0 Y5 Z1\nG1 F100 Z-3\n"
      "G2 X5 Z-3 I2.5 K0\nG3 X9 Z-3 R2\nG2 X12 Z-4 R-2.5\nG3 X15 Z-4 I1.5 K0\nG1 X20 Z-3.2\n"
      "G19\nG2 Y9 Z-3.2 J2 K0\nG3 Y12 Z-4 R2\nG1 Y14 Z-3\n"
      "G17\nG2 X24 Y14 I2 J0\nG3 X28 Y18 R4\nM2\n";
  std::ofstream(Path("planes.ngc"), std::ios::binary) << program;
  const std::string command = "cd '" + folder + "' && rs274 -g -t '" + std::string(HOLVANE_SOURCE_DIR) +
                              "/tests/fixtures/gcode/tool.tbl' planes.ngc canon.txt </dev/null >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::vector<TPoint3> theirs = CanonFeedPath(test_support::ReadFile(Path("canon.txt")));
  ASSERT_GT(theirs.size(), 100u);

  exchange::TGcodeResult result;
  Start("wait 100000\n");
  Boxes().clear();
  const std::string work = Path("work3d.tmp");
  WritePath(Path("target.tmp"), {});
  ASSERT_TRUE(exchange::ImportDinIso(Path("planes.ngc"), Path("target.tmp"), kInc | exchange::kGcode3D));
  EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
  // Our path from its first feed on, depth back to Z (the drawing keeps -Z).
  std::vector<TPoint3> ours;
  for (const TPathRecord& r : ReadPath(Path("target.tmp")))
    if (r.kind == 12 || (!ours.empty() && (r.kind == 27 || r.kind == 11))) ours.push_back({r.x, r.y, -double(r.z)});
  ASSERT_GT(ours.size(), 50u);
  EXPECT_LE(Farthest(ours, theirs), 0.01);
  EXPECT_LE(Farthest(theirs, ours), 0.01);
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
