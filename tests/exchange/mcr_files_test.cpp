/*
 * Checks the MCR text import and export through files in the fixture's folder. Read writes the
 * given text to in.mcr, runs ReadMcrFile into a fresh target.tmp and returns the records it
 * produced, so each import case is a table of input text and expected kind, x and y. Circles and
 * three-point arcs are judged by their distance from the expected centre rather than point by
 * point. The export is compared byte for byte between a fixed header and trailer, then fed back
 * through the import, and a failed export must leave the old file in place.
 */
#include "exchange/mcr_files.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "exchange_fixture.hpp"

namespace exchange_test {
namespace {

class McrFiles : public ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    // The circle test counts 64 records, and that count rests on this value; setting it in SetUp
    // keeps a change made elsewhere from altering the count.
    core::ArcResolution = 10;
  }
  Records Read(const std::string& text, bool complete = true) {
    std::ofstream(Path("in.mcr"), std::ios::binary | std::ios::trunc) << text;
    // Removing the old target means the records read back come only from this call, not from an
    // earlier case.
    fs::remove(Path("target.tmp"));
    EXPECT_EQ(exchange::ReadMcrFile(Path("in.mcr"), Path("target.tmp")), complete);
    return ReadPath(Path("target.tmp"));
  }
};

TEST_F(McrFiles, ImportAsTable) {
  struct TCase {
    const char* input;
    Records expected;
  };
  // In the first case, the first LI leaves the origin, so it gives a move (11) to (5, 5) and a
  // line (10) to (10, 5). The second LI starts at (10, 5), which is already the current point, so
  // it adds only the line to (10, 10). PO gives a move and a line to the same point, and the UN,
  // YC and LT lines add no records.
  const TCase cases[] = {
      // One move for joined lines; the current point starts at the origin.
      {"LI, 5, 5;\r\n    10, 5;\r\nLI, 10, 5;\r\n    10, 10;\r\n", {{11, 5, 5, 0}, {10, 10, 5, 0}, {10, 10, 10, 0}}},
      {"LI, 0, 0;\n    12.5, -3;\n", {{10, 12.5f, -3, 0}}},
      {"li,1,1\r    2,2", {{11, 1, 1, 0}, {10, 2, 2, 0}}},
      {"PO, 5, 5;\r\n", {{11, 5, 5, 0}, {10, 5, 5, 0}}},
      {"UN,M;\r\nYC,  3;\r\nLT,  0;\r\nPO, 1, 2;\r\n", {{11, 1, 2, 0}, {10, 1, 2, 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.input);
    const Records got = Read(c.input);
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      // Unary plus turns each field into a plain number, so a failing kind is printed as a number
      // rather than as a character.
      EXPECT_EQ(+got[i].kind, +c.expected[i].kind) << i;
      EXPECT_NEAR(+got[i].x, +c.expected[i].x, 1e-5) << i;
      EXPECT_NEAR(+got[i].y, +c.expected[i].y, 1e-5) << i;
    }
  }
  // A command without its number ends the import there.
  const Records stopped = Read("LI, 1, 1;\r\n    2, 2;\r\nLI;\r\n    3, 3;\r\nLI, 4, 4;\r\n    5, 5;\r\n", true);
  // Only the move to (1, 1) and the line to (2, 2) come before the bare LI, and the import still
  // reports success.
  ASSERT_EQ(stopped.size(), 2u);
  EXPECT_EQ(+stopped[1].x, 2.0f);
}

// Returns the largest gap between a record's distance from (cx, cy) and r, or 0 when there are no
// records.
double WorstRadiusError(const Records& rs, double cx, double cy, double r) {
  double worst = 0;
  for (const TPathRecord& p : rs) worst = std::max(worst, std::fabs(std::hypot(p.x - cx, p.y - cy) - r));
  return worst;
}

TEST_F(McrFiles, CirclesAndThreePointArcs) {
  // The two points are the ends of a diameter, giving centre (5, 0) and radius 5; the drawing
  // starts with a move at (10, 0) and comes back there.
  const Records circle = Read("C2, 0, 0;\r\n    10, 0;\r\n");
  ASSERT_EQ(circle.size(), 64u);  // the move, 62 points and the end
  EXPECT_EQ(+circle[0].kind, 11);
  EXPECT_NEAR(+circle[0].x, 10, 1e-5);
  EXPECT_LT(WorstRadiusError(circle, 5, 0, 5), 1e-4);
  EXPECT_NEAR(+circle.back().x, 10, 1e-4);

  // From the current point through the top to (10, 0): no move, clockwise.
  const Records arc = Read("A3, 0, 0;\r\n    5, 5;\r\n    10, 0;\r\n");
  ASSERT_GT(arc.size(), 10u);
  EXPECT_EQ(+arc[0].kind, 10);
  EXPECT_LT(WorstRadiusError(arc, 5, 0, 5), 2e-3);
  float top = 0;
  for (const TPathRecord& p : arc) top = std::max(top, +p.y);
  EXPECT_NEAR(top, 5, 0.01);
  EXPECT_NEAR(+arc.back().x, 10, 1e-3);
  // Elsewhere it starts with a move; collinear points draw nothing.
  EXPECT_EQ(+Read("A3, 1, 0;\r\n    5, 4;\r\n    9, 0;\r\n")[0].kind, 11);
  EXPECT_TRUE(Read("A3, 1, 1;\r\n    2, 2;\r\n    3, 3;\r\n").empty());
}

TEST_F(McrFiles, NumbersOfTheExport) {
  // Tiny negatives and NaN come out as "0", whole numbers carry no decimal point, and 1e30 is
  // written as 1000000000000.
  const std::pair<double, const char*> cases[] = {{12.5, "12.5"},   {12, "12"},       {-1.25, "-1.25"}, {0, "0"},
                                                  {-0.0001, "0"},   {0.125, "0.125"}, {100, "100"},     {-3, "-3"},
                                                  {NAN, "0"},       {1e30, "1000000000000"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(exchange::McrNumber(value), text) << value;
}

const std::string kHeader = "UN,M;\r\nOD,--,RB,--,MO,OR,--,TS,J,L,!;\r\nYC,  0;\r\nLC, 15;\r\nLT,  0;\r\nLW,  0;\r\n";
const std::string kTrailer = "PU;\r\nRB,++;\r\nOD,++;\r\nOR,--;\r\nTS,J,L,!;\r\nUN,M;\r\n";

TEST_F(McrFiles, ExportAsTable) {
  struct TCase {
    Records path;
    std::string body;
  };
  // In the second case the kind 12 record at (2, 2) starts its own LI from the previous point (2,
  // 1) instead of continuing the first line. In the third case pen 0 writes no YC, and a line with
  // no move before it starts from the origin.
  const TCase cases[] = {
      {{{11, 0, 0, 0}, {10, 12.5f, -3, 0}}, "LI, 0, 0;\r\n    12.5, -3;\r\n"},
      // A pen beyond the colours is the last colour, written once.
      {{{128, 250, 0, 0}, {11, 1, 1, 0}, {10, 2, 1, 0}, {128, 250, 0, 0}, {12, 2, 2, -1}},
       "YC,  199;\r\nLI, 1, 1;\r\n    2, 1;\r\nLI, 2, 1;\r\n    2, 2;\r\n"},
      {{{128, 0, 0, 0}, {10, 1, 0, 0}}, "LI, 0, 0;\r\n    1, 0;\r\n"},
  };
  for (const TCase& c : cases) {
    WritePath(Path("path.tmp"), c.path);
    ASSERT_TRUE(exchange::WriteMcrFile(Path("path.tmp"), Path("out.mcr")));
    EXPECT_EQ(test_support::ReadFile(Path("out.mcr")), kHeader + c.body + kTrailer);
  }
  // The export reads back through the import.
  WritePath(Path("path.tmp"), {{11, 1, 2, 0}, {10, 3.25f, -4, 0}, {10, 5, 6, 0}});
  ASSERT_TRUE(exchange::WriteMcrFile(Path("path.tmp"), Path("out.mcr")));
  fs::copy_file(Path("out.mcr"), Path("in.mcr"), fs::copy_options::overwrite_existing);
  EXPECT_TRUE(exchange::ReadMcrFile(Path("in.mcr"), Path("back.tmp")));
  const Records back = ReadPath(Path("back.tmp"));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(+back[2].x, 5.0f);
  EXPECT_EQ(+back[1].y, -4.0f);
}

TEST_F(McrFiles, AFailedExportKeepsTheOldFile) {
  WritePath(Path("path.tmp"), {{11, 0, 0, 0}, {10, 1, 1, 0}});
  std::ofstream(Path("out.mcr"), std::ios::binary) << "old";
  // The injected write failure strikes after the old file exists, so the check below shows that
  // its content was not replaced.
  core::InjectFileFault(core::FaultPoint::Write, ENOSPC);
  EXPECT_FALSE(exchange::WriteMcrFile(Path("path.tmp"), Path("out.mcr")));
  EXPECT_EQ(test_support::ReadFile(Path("out.mcr")), "old");
  Start("answer ok\n");  // the path file that cannot be opened is reported
  EXPECT_FALSE(exchange::WriteMcrFile(Path("missing.tmp"), Path("out.mcr")));
  EXPECT_EQ(test_support::ReadFile(Path("out.mcr")), "old");
  int leftovers = 0;
  // Counts every entry whose name starts with out.mcr; after both failed exports only the target
  // itself may be there.
  for (const auto& e : fs::directory_iterator(folder)) leftovers += e.path().filename().string().find("out.mcr") == 0;
  EXPECT_EQ(leftovers, 1);  // no temporary file stays behind
  // Clears the error code left by the injected fault so it does not reach later tests.
  core::IoErrorCode = 0;
}

}  // namespace
}  // namespace exchange_test
