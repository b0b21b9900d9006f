#include "exchange/apt_import.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "core/checked_files.hpp"
#include "exchange_fixture.hpp"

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
  }
};

TEST_F(AptImport, TheCutterPathFollowsTheFromHeight) {
  ASSERT_EQ(Import("PARTNO TEST\nFROM/0,0,50\nGOTO/0,0,50\ngoto/10,10,50\n  GOTO/10,10,45\nGOTO/20,  10,45\n"
                   "GOTO/20,10,50\nGOTO/20,10,45\nGOTO/30,10,50\nFINI\n")
                .status,
            exchange::TAptStatus::Complete);
  const Records r = Object();
  ASSERT_EQ(r.size(), 12u + 8);
  const Records path(r.begin() + 12, r.end());
  // The GOTO after FROM is passed over; back at the FROM height a move, unless it leaves the point.
  const Records expected = {{11, 0, 0, 0},  {11, 10, 10, 0}, {12, 10, 10, -5}, {12, 20, 10, -5},
                            {11, 20, 10, 0}, {12, 20, 10, -5}, {12, 30, 10, 0}, {9, 0, 0, 0}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(+path[i].kind, +expected[i].kind) << i;
    EXPECT_FLOAT_EQ(+path[i].x, +expected[i].x) << i;
    EXPECT_FLOAT_EQ(+path[i].y, +expected[i].y) << i;
    EXPECT_FLOAT_EQ(+path[i].z, +expected[i].z) << i;
  }
  EXPECT_EQ(+r[0].kind, 1);
  EXPECT_FLOAT_EQ(+r[0].x, 0.0f);
  EXPECT_EQ(+r[1].kind, 5);
  EXPECT_FLOAT_EQ(+r[1].x, 30.0f);
  EXPECT_FLOAT_EQ(+r[1].y, 10.0f);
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
