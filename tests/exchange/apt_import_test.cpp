#include "exchange/apt_import.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "core/checked_files.hpp"
#include "exchange/gcode_import.hpp"
#include "exchange_fixture.hpp"
#include "feed_paths.hpp"

namespace exchange_test {
namespace {

class AptImport : public ExchangeFixture {
 protected:
  exchange::TAptResult Import(const std::string& apt) {
    std::ofstream(Path("in.apt"), std::ios::binary | std::ios::trunc) << apt;
    return exchange::ReadAptFile(Path("in.apt"), Path("target.tmp"));
  }
  // The object the import appended behind the target's one record.
  Records Object() {
    Records r = ReadPath(Path("target.tmp"));
    EXPECT_FALSE(r.empty());
    if (!r.empty()) r.erase(r.begin());
    return r;
  }
  void SetUp() override {
    ExchangeFixture::SetUp();
    WritePath(Path("target.tmp"), {{10, 7, 7, 0}});
    WatchBoxes();
  }
};

// Depths as every import takes them (z up, Z 0 the surface: the record
// holds -z), whatever the FROM height; at the FROM height the tool moves,
// unless it leaves a point off that height, and after RAPID it goes in a rapid.
TEST_F(AptImport, TheCutterPathKeepsItsHeightsAndMovesAtTheFromHeight) {
  ASSERT_EQ(Import("PARTNO TEST\nFROM/0,0,50\nGOTO/0,0,50\ngoto/10,10,50\n  GOTO/10,10,-1\nGOTO/20,  10,-1\n"
                   "GOTO/20,10,50\nGOTO/20,10,-2\nGOTO/30,10,50\nRAPID\nGOTO/30,10,5\nGOTO/40,10,5\nFINI\n")
                .status,
            exchange::TAptStatus::Complete);
  const Records r = Object();
  ASSERT_EQ(r.size(), 12u + 10);
  const Records path(r.begin() + 12, r.end());
  // The GOTO after FROM is passed over.
  const Records expected = {{11, 0, 0, 0},  {11, 10, 10, 0}, {12, 10, 10, 1},  {12, 20, 10, 1},  {11, 20, 10, 0},
                            {12, 20, 10, 2}, {12, 30, 10, -50}, {27, 30, 10, -5}, {12, 40, 10, -5}, {9, 0, 0, 0}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(+path[i].kind, +expected[i].kind) << i;
    EXPECT_FLOAT_EQ(+path[i].x, +expected[i].x) << i;
    EXPECT_FLOAT_EQ(+path[i].y, +expected[i].y) << i;
    EXPECT_FLOAT_EQ(+path[i].z, +expected[i].z) << i;
  }
  EXPECT_EQ(+r[0].kind, 1);
  EXPECT_FLOAT_EQ(+r[0].x, 0.0f);
  EXPECT_EQ(+r[1].kind, 5);
  EXPECT_FLOAT_EQ(+r[1].x, 40.0f);
  EXPECT_FLOAT_EQ(+r[1].y, 10.0f);
}

// The same program as APT cutter locations and as G-code, both imported
// into one layer: the APT object runs where LinuxCNC runs the G-code, and
// where our G-code import puts it, within 0.01 mm, depths and signs alike:
// cuts below the surface, the rapids at the clearance above it, arcs of
// CIRCLE/ statements about +Z, -Z, -Y and +X, a full circle going down a
// millimetre.
TEST_F(AptImport, TheSameProgramAsAptAndAsGcodeComesInAtTheSameDepths) {
  const std::string gcode =
      "G21 G90 G17\nG0 X0 Y0 Z5\nG1 Z-1 F100\nG1 X10\nG3 X20 Y0 I5 J0\nG2 X30 Y0 I5 J0\n"
      "G18 G2 X40 Z-1 I5 K0\nG17 G3 X40 Y0 Z-2 I-5 J0\nG19 G3 Y10 Z-2 J5 K0\nG0 Z5\nG0 X60 Y0\n"
      "G1 Z-0.5\nG1 Y10\nG0 Z5\nM2\n";
  const std::string apt =
      "PARTNO SAME AS GCODE\nUNITS/MM\nCUTTER/3\nFROM/0,0,50\n$$ START\nRAPID\nGOTO/0,0,5\nFEDRAT/100\n"
      "GOTO/0,0,-1\nGOTO/10,0,-1\nCIRCLE/15,0,-1,0,0,1,5\nGOTO/20,0,-1\nCIRCLE/25,0,-1,0,0,-1,5\nGOTO/30,0,-1\n"
      "CIRCLE/35,0,-1,0,-1,0,5\nGOTO/40,0,-1\nCIRCLE/35,0,-1.5,0,0,1,5,0.01,0.5,3,0\nGOTO/40,0,-2\n"
      "CIRCLE/40,5,-2,1,0,0,5\nGOTO/40,10,-2\nRAPID\nGOTO/40,10,5\nRAPID\nGOTO/60,0,5\nGOTO/60,0,-0.5\n"
      "GOTO/60,10,-0.5\nRAPID\nGOTO/60,10,5\nFINI\n";
  std::string canon;
  ASSERT_EQ(JudgeByRs274(folder, gcode, canon), 0);
  const std::vector<TPoint3> linuxCnc = CanonFeedPath(canon);

  WritePath(Path("layer.tmp"), {});
  std::ofstream(Path("same.ngc"), std::ios::binary) << gcode;
  Start("wait 100000\n");
  ASSERT_TRUE(exchange::ImportDinIso(Path("same.ngc"), Path("layer.tmp"), exchange::kGcodeAutomatic | exchange::kGcode3D));
  const size_t fromGcode = ReadPath(Path("layer.tmp")).size();
  std::ofstream(Path("same.apt"), std::ios::binary) << apt;
  const exchange::TAptResult result = exchange::ReadAptFile(Path("same.apt"), Path("layer.tmp"));
  ASSERT_EQ(result.status, exchange::TAptStatus::Complete);
  EXPECT_TRUE(result.skipped.empty());
  const Records layer = ReadPath(Path("layer.tmp"));
  const std::vector<TPoint3> ours = FeedPath(Records(layer.begin(), layer.begin() + std::ptrdiff_t(fromGcode)));
  const Records object(layer.begin() + std::ptrdiff_t(fromGcode), layer.end());
  ASSERT_GT(object.size(), 12u);
  EXPECT_EQ(+object.front().kind, 1);
  EXPECT_EQ(+object.back().kind, 9);
  const std::vector<TPoint3> fromApt = FeedPath(object);
  ASSERT_GT(fromApt.size(), 100u);
  EXPECT_LE(Farthest(fromApt, linuxCnc), 0.01);
  EXPECT_LE(Farthest(linuxCnc, fromApt), 0.01);
  EXPECT_LE(Farthest(fromApt, ours), 0.01);
  EXPECT_LE(Farthest(ours, fromApt), 0.01);
  // Every cut below the surface, at most 7 mm down (the YZ arc's floor);
  // every rapid 5 mm above it.
  float deepest = 0;
  for (const TPathRecord& r : object) {
    if (r.kind == 12) {
      EXPECT_GE(+r.z, 0.5f - 1e-4f);
      deepest = std::max(deepest, +r.z);
    }
    if (r.kind == 27) {
      EXPECT_FLOAT_EQ(+r.z, -5.0f);
    }
  }
  EXPECT_NEAR(deepest, 7, 1e-3);
}

// A CIRCLE/ the import cannot read as an arc (no axis, too few numbers, a
// GOTO whose end lies on no circle about the axis) is named with its line,
// and its GOTO taken straight.
TEST_F(AptImport, ACircleThatIsNoArcIsNamedWithItsLine) {
  const char* apt =
      "FROM/0,0,10\n$$\nGOTO/10,0,-1\nCIRCLE/15,0,-1,0,0,0,5\nGOTO/20,0,-1\nCIRCLE/25,0,-1\nGOTO/30,0,-1\n"
      "CIRCLE/35,0,-1,0,0,1,5\nGOTO/50,0,-1\nFINI\n";
  Start("answer ok\nwait 100000\n");
  const exchange::TAptResult r = Import(apt);
  ASSERT_EQ(r.status, exchange::TAptStatus::Complete);
  ASSERT_EQ(r.skipped.size(), 1u);
  EXPECT_EQ(r.skipped[0].word, "CIRCLE/");
  EXPECT_EQ(r.skipped[0].line, 4);
  const Records o = Object();
  const Records path(o.begin() + 12, o.end() - 1);
  const float xs[] = {0, 10, 20, 30, 50};
  ASSERT_EQ(path.size(), std::size(xs));
  for (size_t i = 0; i < path.size(); ++i) {
    EXPECT_EQ(+path[i].kind, i == 0 ? 11 : 12) << i;
    EXPECT_FLOAT_EQ(+path[i].x, xs[i]) << i;
    EXPECT_FLOAT_EQ(+path[i].z, i == 0 ? 0.0f : 1.0f) << i;
  }
  ASSERT_EQ(ShownBoxes().size(), 1u);
  for (const char* text : {"Text 6062", "CIRCLE/ (Text 6061 4)", "Text 2697"})
    EXPECT_NE(ShownBoxes()[0].find(text), std::string::npos) << ShownBoxes()[0];
}

TEST_F(AptImport, HeaderAsTable) {
  struct TCase {
    const char* apt;
    float feed, spindle, minX, maxX;
  };
  const TCase cases[] = {
      {"FEDRAT/500\nFEDRAT/2000\nSPINDL/12000\nSPINDL/800\nGOTO/3,0,0\n", 0.5f, 12000, 3, 3},
      {"FEDRAT/x\nSPINDL/\nGOTO/3,0,0\n", 10, 1000, 3, 3},
      {"FROM/1,2,3\n$$\nGOTO/-4,2,3\n", 10, 1000, -4, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.apt);
    WritePath(Path("target.tmp"), {{10, 7, 7, 0}});
    ASSERT_EQ(Import(c.apt).status, exchange::TAptStatus::Complete);
    const Records r = Object();
    ASSERT_GE(r.size(), 13u);
    EXPECT_EQ(+r.back().kind, 9);
    const int kinds[] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(+r[i].kind, kinds[i]) << i;
    EXPECT_FLOAT_EQ(+r[0].x, c.minX);
    EXPECT_FLOAT_EQ(+r[1].x, c.maxX);
    EXPECT_FLOAT_EQ(+r[9].z, c.feed);
    EXPECT_FLOAT_EQ(+r[10].x, c.feed);
    EXPECT_FLOAT_EQ(+r[11].x, c.spindle);
    uint8_t name[12];
    std::memcpy(name, reinterpret_cast<const uint8_t*>(&r[7]) + 1, sizeof name);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name), 12), std::string("\x0b       Zqs\0", 12));
  }
}

// Without a point there is no object: the target keeps what it holds.
TEST_F(AptImport, AFileWithoutAPointAddsNothing) {
  for (const char* apt : {"", "FEDRAT/500\nSPINDL/12000\n", "PARTNO X\n$$ only words\nFINI\n"}) {
    SCOPED_TRACE(apt);
    Start("answer ok\nwait 100000\n");
    EXPECT_EQ(Import(apt).status, exchange::TAptStatus::Empty);
    EXPECT_EQ(ReadPath(Path("target.tmp")).size(), 1u);
  }
}

TEST_F(AptImport, CommentsAndCutterLinesShowTwentyTwoLinesCutAt255) {
  std::string apt = "CUTTER/6.35\n";
  for (int i = 0; i < 30; ++i) apt += "$$ comment " + std::to_string(i) + "\n";
  Start("answer ok\nanswer ok\nwait 100000\n");  // words alone: nothing taken, twice
  const exchange::TAptResult r = Import(apt + "$$" + std::string(300, 'a') + "\n");
  ASSERT_EQ(r.shown.size(), 22u);
  EXPECT_EQ(r.shown[0], "6.35");
  EXPECT_EQ(r.shown[1], " COMMENT 0");

  const exchange::TAptResult cut = Import("$$" + std::string(300, 'a') + "\n");
  ASSERT_EQ(cut.shown.size(), 1u);
  EXPECT_EQ(cut.shown[0], std::string(253, 'A'));
}

TEST_F(AptImport, EscABadPointOrAFailedWriteLeaveTheTargetAsItWas) {
  const std::string before = test_support::ReadFile(Path("target.tmp"));
  struct TCase {
    const char* what;
    const char* script;
    const char* apt;
    exchange::TAptStatus status;
  };
  const TCase cases[] = {
      {"Esc", "key Esc\nanswer yes\nwait 100000\n", "FROM/0,0,0\nGOTO/1,1,0\nGOTO/2,2,0\nGOTO/3,3,0\n",
       exchange::TAptStatus::Cancelled},
      {"two numbers", "answer ok\nwait 100000\n", "FROM/0,0,0\nGOTO/1,1,0\nGOTO/1,2\n", exchange::TAptStatus::BadPoint},
      {"no number", "answer ok\nwait 100000\n", "GOTO/1,1,0\nFROM/\n", exchange::TAptStatus::BadPoint},
      {"not a number", "answer ok\nwait 100000\n", "GOTO/1,1-2,0\n", exchange::TAptStatus::BadPoint},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.script);
    EXPECT_EQ(Import(c.apt).status, c.status);
    EXPECT_EQ(test_support::ReadFile(Path("target.tmp")), before);
  }
  Start("answer ok\nwait 100000\n");
  core::InjectFileFault(core::FaultPoint::Write, ENOSPC);
  EXPECT_EQ(Import("FROM/0,0,0\nGOTO/1,1,0\n").status, exchange::TAptStatus::WriteFailed);
  EXPECT_EQ(test_support::ReadFile(Path("target.tmp")), before);
}

}  // namespace
}  // namespace exchange_test
