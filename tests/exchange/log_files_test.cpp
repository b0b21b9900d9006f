/*
 * Checks conversion between the text log format and path record files in both directions. Import
 * writes a log, converts it with exchange::ConvertLogToLayer and reads back the records. Export
 * writes records, calls exchange::WriteLogFile and returns the lines after the ten header lines.
 * SetUp zeroes four bytes of the general parameter block so no arc fitting runs, and one test
 * writes a tolerance there to turn fitting on. The tests cover header parsing, scaling and
 * mirroring, tool keywords, circles and curves, reported keywords, the output of one object, a
 * round trip and a failed write.
 */
#include "exchange/log_files.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sstream>

#include "core/tool_record.hpp"
#include "drawing/lg1_objects.hpp"
#include "exchange_fixture.hpp"

namespace exchange_test {
namespace {

// Length of parameter block 0 as passed to ChangeBlock; the arc-fitting tolerance float sits at
// byte 27.
constexpr int kGeneralBytes = 152;

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // Splits on LF and cuts each line at its first CR, so LF and CR LF files give the same lines.
  for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.find('\r')));
  return lines;
}

class LogFiles : public ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    ChangeBlock(0, kGeneralBytes, [](uint8_t* b) { std::memset(b + 27, 0, 4); });  // no arc fitting
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { Boxes().push_back(text); };
    Boxes().clear();
  }
  void TearDown() override {
    core::MessageBoxObserver = nullptr;
    ExchangeFixture::TearDown();
  }
  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> boxes;
    return boxes;
  }
  Records Import(const std::string& log, exchange::TLogImportResult* result = nullptr) {
    std::ofstream(Path("in.log"), std::ios::binary | std::ios::trunc) << log;
    fs::remove(Path("layer.tmp"));
    // Removed first so an old layer file is never read back as this conversion's output.
    const exchange::TLogImportResult r = exchange::ConvertLogToLayer(Path("in.log"), Path("layer.tmp"));
    EXPECT_TRUE(r.opened);
    if (result) *result = r;
    return ReadPath(Path("layer.tmp"));
  }
  std::vector<std::string> Export(const Records& path, const core::TBox3D& size = {}) {
    WritePath(Path("path.tmp"), path);
    EXPECT_TRUE(exchange::WriteLogFile(Path("path.tmp"), Path("out.log"), size));
    const std::vector<std::string> lines = LinesOf(test_support::ReadFile(Path("out.log")));
    // The first ten lines are the header; min keeps a short file from slicing past its end.
    return std::vector<std::string>(lines.begin() + std::min<size_t>(10, lines.size()), lines.end());
  }
  static Records Geometry(const Records& r) {
    Records g;
    // Keeps only records of kinds 10 to 12, dropping tool headers and other records.
    for (const TPathRecord& p : r)
      if (p.kind >= 10 && p.kind <= 12) g.push_back(p);
    return g;
  }
};

const char kHead[] = "{\nSCALE=1000\n}\n";

TEST_F(LogFiles, HeaderScaleAndMirror) {
  // A file with no closing "}" is all header, so it yields no records.
  EXPECT_TRUE(Import("GE 1 2\nGE 3 4\n").empty());  // no "}": all of it is header
  // At SCALE=1000 the coordinates come through unchanged except y, which is negated; a comma also
  // separates the two numbers.
  const Records r = Import("INFO MGCAD\nSCALE=1000\n}\nGEO 1 2\nGE 3,4\n");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_FLOAT_EQ(+r[0].y, -2.0f);
  EXPECT_FLOAT_EQ(+r[1].y, -4.0f);
  EXPECT_FLOAT_EQ(+r[1].x, 3.0f);
}

TEST_F(LogFiles, ToolKeywordsOpenObjects) {
  const Records r = Import(std::string(kHead) + "GEO 0 0\nMAF 0.4\nWD 3 0.2 200\nMV 1000\nGE 1 1\nGE 2 2\n");
  // One record for the GEO before any tool keyword, twelve header records opened by the tool
  // keywords, the two GE points and the closing kind-9 record.
  ASSERT_EQ(r.size(), 1u + 12u + 2u + 1u);
  EXPECT_EQ(r[0].kind, 11);  // before the first tool keyword: no header
  EXPECT_EQ(r[1].kind, 1);
  EXPECT_EQ(r.back().kind, 9);
  core::TToolRecord tool{};
  // Decoding the twelve header records in turn rebuilds the tool they carry.
  for (size_t i = 1; i < 13; ++i) core::DecodeToolAttribute(r[i], tool);
  EXPECT_FLOAT_EQ(tool.EngravingDepth, 0.4f);
  EXPECT_FLOAT_EQ(tool.ConeAngle, 89.5f);  // 200 is limited to 179, halved
  EXPECT_FLOAT_EQ(tool.FeedXY, 20.0f);     // 1000 x 0.06 limited to 20
  EXPECT_FLOAT_EQ(tool.TipWidth, 0.2f);
  // WD 3 0.2 sets tool number 3 and tip width 0.2.
  EXPECT_EQ(tool.ToolNumber, 3);
}

TEST_F(LogFiles, CirclesAndArcs) {
  const Records circle = Geometry(Import(std::string(kHead) + "GEO 0 0\nGE 5 0\nKV 5 10 0\n"));
  ASSERT_GT(circle.size(), 4u);
  // The first circle point is cut from the line's end: the connecting line.
  EXPECT_EQ(circle[2].kind, 10);
  // The circle point checked lies 5 from (10, 0), and the last circle point is (15, 0).
  EXPECT_NEAR(std::hypot(circle[2].x - 10.0f, +circle[2].y), 5.0f, 1e-3);
  EXPECT_NEAR(+circle.back().x, 15.0f, 1e-3);
  EXPECT_NEAR(+circle.back().y, 0.0f, 1e-3);
  // A curve whose points differ by 0.0005 leaves a single kind-10 record at (2, 3) after the move.
  const Records dot = Geometry(Import(std::string(kHead) + "GEO 2 3\nKE 4 4 4 4.0005\n"));
  ASSERT_EQ(dot.size(), 2u);
  EXPECT_EQ(dot[1].kind, 10);
  EXPECT_FLOAT_EQ(+dot[1].x, 2.0f);
  EXPECT_FLOAT_EQ(+dot[1].y, 3.0f);
}

TEST_F(LogFiles, UnknownAndRefusedKeywordsAreReported) {
  exchange::TLogImportResult result;
  const Records r = Import("SCALE=0\nSCALE 500\n}\nGEO 1 1\nXYZ 7 8\nEB 9\nGE 2 2\nGE 3 3\n", &result);
  const std::vector<std::string> expected = {"SCALE 0", "XYZ 7 8", "EB 9"};
  // Reported lines keep their input order, and "SCALE=0" is reported as "SCALE 0".
  EXPECT_EQ(result.reported, expected);
  ASSERT_EQ(r.size(), 3u);  // the points after the refused curve stay points
  // At scale 500, GE 3 3 gives x = 3 x 1000 / 500 = 6.
  EXPECT_FLOAT_EQ(+r[2].x, 6.0f);  // the scale of 500 doubles
}

TEST_F(LogFiles, CurveThroughItsPoints) {
  // The curve opened by EB 2 goes through (5, 5) and (10, 0); GE 12 0 after it is a separate
  // record.
  const Records r = Geometry(Import(std::string(kHead) + "GEO 0 0\nEB 2\nGE 5 5\nGE 10 0\nGE 12 0\n"));
  ASSERT_GT(r.size(), 3u);
  EXPECT_FLOAT_EQ(+r[r.size() - 2].x, 10.0f);  // the curve ends at its last point
  EXPECT_FLOAT_EQ(+r.back().x, 12.0f);
}

TEST_F(LogFiles, ExportOfOneObject) {
  core::TToolRecord tool{};
  core::InitToolRecord(tool, 12);
  // FeedXY 1.2 is expected as MV 20, since 1.2 / 0.06 = 20, the inverse of the import factor;
  // depth 0.5 as MAF 0.5.
  tool.FeedXY = 1.2f, tool.EngravingDepth = 0.5f, tool.RetractHeight = 2, tool.ToolNumber = 4;
  drawing::TObjectHeader h{};
  drawing::BuildObjectHeader(1, tool, h, 0);
  Records path(h.begin(), h.end() - 1);
  // The point at (2.0005, 2) is expected to write no line, so the tail runs GE 2 2 then GE 3 2.
  for (const TPathRecord& g : Records{{11, 1, 1, 0}, {10, 2, 2, 0}, {10, 2.0005f, 2, 0}, {10, 3, 2, 0}})
    path.push_back(g);
  path.push_back(h.back());
  const std::vector<std::string> lines = Export(path);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], ">\tOBJ=0");
  EXPECT_EQ(lines[1], "DF\t12");  // the red of colour 12
  const std::vector<std::string> tail(lines.end() - 4, lines.end());
  const std::vector<std::string> expected = {"GEO\t1\t1", "GE\t2\t2", "GE\t3\t2", "ENDOBJ"};
  EXPECT_EQ(tail, expected);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "MV\t20"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "MAF\t0.5"), lines.end());
}

TEST_F(LogFiles, ExportArcsColoursAndSize) {
  const struct {
    TPathRecord record;
    const char* line;
  } cases[] = {
      {{13, 5, 0, 1.5707964f}, "KWP\t5\t90\t90"},
      {{13, 5, 0, -1.5707964f}, "KWN\t5\t270\t90"},
      {{151, 0, 0, 0}, "DF\t15"},
  };
  // Each case exports a move to (0, 0) plus one record and checks the third line.
  for (const auto& c : cases) {
    TPathRecord r = c.record;
    // The colour record carries the RGB integer's bits in its float z, so they are copied in with
    // memcpy rather than converted.
    if (r.kind == 151) {
      const int32_t rgb = 0x123456;
      float z;
      std::memcpy(&z, &rgb, sizeof z);
      r.z = z;
    }
    const std::vector<std::string> lines = Export({{11, 0, 0, 0}, r});
    ASSERT_EQ(lines.size(), 4u);  // the object, its move, the line, its end
    EXPECT_EQ(lines[2], c.line);
  }
  core::TBox3D box{{1, -1, -2, 0}, {5, 4, 6, 0}};
  WritePath(Path("path.tmp"), {{11, 0, 0, 0}});
  ASSERT_TRUE(exchange::WriteLogFile(Path("path.tmp"), Path("out.log"), box));
  // The SIZE line is the seventh line of the file and is built from the box passed in.
  EXPECT_EQ(LinesOf(test_support::ReadFile(Path("out.log")))[6], "SIZE=-1\t-2\t4\t6\t5");
}

TEST_F(LogFiles, SizeLineHoldsTheExtentsBeforeArcFitting) {
  // A tolerance of 0.01 at byte 27 turns arc fitting on for this test.
  ChangeBlock(0, kGeneralBytes, [](uint8_t* b) {
    const float tolerance = 0.01f;
    std::memcpy(b + 27, &tolerance, sizeof tolerance);
  });
  Records path = {{11, 10, 0, 0}};
  for (int k = 1; k <= 90; ++k) {
    // 90 lines from (10, 0) round to (-10, 0), with y rising to 10 at the top.
    const double a = k * 3.14159265358979 / 90;  // half a circle of radius 10 in 90 lines
    path.push_back({10, float(10 * std::cos(a)), float(10 * std::sin(a)), 0});
  }
  WritePath(Path("VekAR1.TMP"), path);
  Start("file-dialog " + Path("arc.log") + "\nwait 100\nkey Enter\nanswer ok\n");
  exchange::ExportLogFile(Path("VekAR1.TMP"));
  const std::vector<std::string> lines = LinesOf(test_support::ReadFile(Path("arc.log")));
  ASSERT_GT(lines.size(), 12u);
  // The SIZE line spans x from -10 to 10 and y from 0 to 10, the extents of the lines before
  // fitting.
  EXPECT_EQ(lines[6], "SIZE=-10\t0\t10\t10\t20");
  // The twelfth line begins the geometry, after the ten header lines and the object line.
  EXPECT_EQ(lines[11].substr(0, 4), "GEO\t");
  EXPECT_NE(std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("KWP", 0) == 0; }),
            lines.end());  // the lines became an arc
}

TEST_F(LogFiles, RoundTrip) {
  // Covers each geometry kind 10 to 12 plus a second move; kind 12 carries z = -0.75, which must
  // survive too.
  const Records path = {{11, 1, 2, 0}, {10, 3.25f, 4.5f, 0}, {10, -7.125f, 8, 0}, {11, 10, 10, 0}, {12, 11, 12, -0.75f}};
  Export(path);
  const Records back = Import(test_support::ReadFile(Path("out.log")));
  // Importing the exported file must return the same count and kinds, each coordinate within
  // 0.001.
  ASSERT_EQ(back.size(), path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    EXPECT_EQ(back[i].kind, path[i].kind) << i;
    EXPECT_NEAR(+back[i].x, +path[i].x, 0.001) << i;
    EXPECT_NEAR(+back[i].y, +path[i].y, 0.001) << i;
    EXPECT_NEAR(+back[i].z, +path[i].z, 0.001) << i;
  }
}

TEST_F(LogFiles, FailedWriteKeepsTheOldFile) {
  WritePath(Path("path.tmp"), {{11, 0, 0, 0}, {10, 1, 1, 0}});
  std::ofstream(Path("old.log"), std::ios::binary) << "old program";
  Start("answer ok\n");
  // The next file write fails with ENOSPC; WriteLogFile must return false, show one box and leave
  // the old file intact.
  core::InjectFileFault(core::FaultPoint::Write, ENOSPC);
  EXPECT_FALSE(exchange::WriteLogFile(Path("path.tmp"), Path("old.log"), {}));
  EXPECT_EQ(test_support::ReadFile(Path("old.log")), "old program");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Text 8");
  // The global error code is cleared so later tests start from 0.
  core::IoErrorCode = 0;
}

}  // namespace
}  // namespace exchange_test
