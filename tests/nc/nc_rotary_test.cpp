// The path transforms of the rotary dialects: the quarter turn of every
// point (arc centres and polyline starts included), and the contour
// markers, which go on a scratch copy and frame every record exactly once.
#include <cmath>
#include <regex>

#include "nc_fixture.hpp"
#include "nc/nc_dialects.hpp"

#include "nc/nc_rotary.hpp"

namespace {

using namespace nc_test;
using core::TPathRecord;

// Rotary path transforms are tested three ways here: on record vectors, on a path file, and
// through whole program runs whose text a memory sink collects into this shared string. The
// fixture installs that sink before each test and puts the dialect lookup back afterwards. Run
// clears the string, writes a program for one controller and returns the collected text. ArcsOf
// reads arcs back out of that text so their geometry can be checked.
std::string gProgram;

// Begin and Finish always succeed and Write takes every byte, so a run's output cannot fail and
// all of it lands in gProgram.
class TMemorySink final : public nc::TNcSink {
 public:
  bool Begin(const std::string&) override { return true; }
  size_t Write(const char* data, size_t size) override {
    gProgram.append(data, size);
    return size;
  }
  bool Finish(bool) override { return true; }
};

// Each kind is followed by a blank, so {11, 10} gives "11 10 " and no records give "", the forms
// the expected strings use.
std::string Kinds(const std::vector<TPathRecord>& records) {
  std::string s;
  for (const TPathRecord& r : records) s += std::to_string(+r.kind) + " ";
  return s;
}

class NcRotary : public NcRun {
 protected:
  void SetUp() override {
    NcRun::SetUp();
    nc::NcSinkFactory = [] { return std::unique_ptr<nc::TNcSink>(std::make_unique<TMemorySink>()); };
    nc::NcRunDialectOf = nc::DialectOf;
  }
  void TearDown() override {
    nc::NcRunDialectOf = nc::DialectOf;
    NcRun::TearDown();
  }
  // Clearing first lets two runs in a row each return only their own program.
  std::string Run(const std::string& path, int controller) {
    gProgram.clear();
    EXPECT_EQ(nc::WriteNcProgram(path, Path("prog.nc"), "prog", true, uint8_t(controller)),
              nc::TNcRunStatus::Complete);
    return gProgram;
  }
};

TEST_F(NcRotary, ContourMarkersFrameEveryRecordOnce) {
  struct TCase {
    const char* what;
    std::vector<TPathRecord> in;
    std::string kinds;
  };
  const std::vector<TCase> cases = {
      {"two contours after tool records",
       {{156, 1, 0.2f, 0.5f}, {157, 1000, 0, 1}, {11, 0, 0, 0}, {10, 10, 0, 0}, {11, 0, 5, 0}, {12, 4, 5, 0.1f}},
       "156 157 132 134 11 10 130 132 134 11 12 130 "},
      {"a lone contour start passes unframed",
       {{11, 0, 0, 0}, {11, 0, 5, 0}, {10, 4, 5, 0}},
       "11 132 134 11 10 130 "},
      {"a pen marker stays outside, the cuts after it get a frame",
       {{11, 0, 0, 0}, {10, 1, 0, 0}, {128, 999, 0, 0}, {10, 2, 0, 0}, {19, 2, 1, 1}, {10, 2, 2, 0}},
       "132 134 11 10 130 128 132 134 10 19 10 130 "},
      {"nothing but a contour start", {{11, 0, 0, 0}}, "11 "},
      {"no records", {}, ""},
  };
  for (const TCase& k : cases) EXPECT_EQ(Kinds(nc::WithRotaryContourMarkers(k.in, 2.0f)), k.kinds) << k.what;
  // The markers carry the contour's centre: (0,0)-(10,0)-(10,20) has (5, 10).
  const std::vector<TPathRecord> out =
      nc::WithRotaryContourMarkers({{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 20, 0}}, 2.0f);
  // Three input records plus the 132 and 134 markers before the cuts and the 130 after them make
  // six.
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(+out[0].x, 20.0f);
  EXPECT_EQ(+out[0].y, 10.0f);
  EXPECT_EQ(+out[1].x, 5.0f);
  EXPECT_EQ(+out[1].y, 10.0f);
}

TEST_F(NcRotary, CAxisContoursLeaveTheCallersPathAsItWasAndRunTheSameTwice) {
  Settings([](core::TNcSettings& s) {
    s.RotaryDiameter = 50.0f;
    s.NcMindFlag = 1;
    s.BlockNumberMode = 0;
  });
  std::ofstream(Path("ErgaenzStart.DIN")) << "(contour start)\r\n";
  std::ofstream(Path("ErgaenzEnde.DIN")) << "(contour end)\r\n";
  std::vector<TPathRecord> records = RasterHead(Tool(1, 0.2f, 12000.0f));
  const std::vector<TPathRecord> contours = {{11, 0, 0, 0}, {10, 10, 0, 0}, {11, 0, 5, 0}, {11, 20, 20, 0},
                                             {10, 30, 20, 0}};
  records.insert(records.end(), contours.begin(), contours.end());
  const std::string path = WritePath(records);
  const std::string before = test_support::ReadFile(path);
  const std::string first = Run(path, 55);
  const std::string second = Run(path, 55);
  EXPECT_EQ(test_support::ReadFile(path), before);
  EXPECT_EQ(first, second);
  // The path has three contour starts, but the one at (0, 5) has no cut after it and stays
  // unframed, so two start and two end lines are expected.
  size_t starts = 0, ends = 0;
  for (const std::string& line : Lines(first)) starts += line == "(contour start)", ends += line == "(contour end)";
  EXPECT_EQ(starts, 2u) << first;
  EXPECT_EQ(ends, 2u) << first;
}

// X, Y of a program's moves and the arcs among them (absolute centres).
struct TArcSeen {
  double sx, sy, ex, ey, cx, cy;
};

std::vector<TArcSeen> ArcsOf(const std::string& program) {
  std::vector<TArcSeen> arcs;
  double x = 0, y = 0;
  static const std::regex word(R"(([XYIJ])(-?[0-9.]+))");
  for (const std::string& line : Lines(program)) {
    if (line.empty() || line[0] == '(') continue;
    double nx = x, ny = y, i = 0, j = 0;
    for (std::sregex_iterator it(line.begin(), line.end(), word), end; it != end; ++it) {
      const double v = std::stod((*it)[2]);
      switch (std::string((*it)[1])[0]) {
        case 'X': nx = v; break;
        case 'Y': ny = v; break;
        case 'I': i = v; break;
        case 'J': j = v; break;
      }
    }
    // The position before this line is the arc's start, so the start must be recorded before x and
    // y move on.
    if (line.rfind("G2", 0) == 0 || line.rfind("G3", 0) == 0) arcs.push_back({x, y, nx, ny, i, j});
    x = nx, y = ny;
  }
  return arcs;
}

TEST_F(NcRotary, QuarterTurnKeepsEveryArcOnItsCircle) {
  Settings([](core::TNcSettings& s) { s.BlockNumberMode = 0; });
  std::vector<TPathRecord> records = RasterHead(Tool(1, 0.2f, 12000.0f));
  const std::vector<TPathRecord> path = {{11, 0, 0, 0},  {10, 10, 0, 0},  {19, 10, 5, 1}, {10, 10, 10, 0},
                                         {28, 10, 10, 0}, {19, 15, 10, 0}, {10, 20, 10, 0}, {27, 2, 3, 0.1f},
                                         {19, 2, 8, 1},  {12, 7, 8, 0.1f}};
  records.insert(records.end(), path.begin(), path.end());
  const std::string source = WritePath(records);
  // A polyline goes on where the last one ended. Every point turns, arc
  // centres and polyline starts with the rest.
  ASSERT_TRUE(nc::RotatePathQuarterTurn(source, Path("turned.tmp")));
  const std::string turned = test_support::ReadFile(Path("turned.tmp"));
  // The turned file must hold exactly one record per input record: the transform changes
  // coordinates only.
  ASSERT_EQ(turned.size(), records.size() * sizeof(TPathRecord));
  for (size_t k = 0; k < records.size(); ++k) {
    TPathRecord r;
    std::memcpy(&r, turned.data() + k * sizeof r, sizeof r);
    const TPathRecord o = records[k];
    // Point kinds turn (x, y) into (-y, x), so (10, 5) becomes (-5, 10); all other records keep
    // both values.
    const bool point = o.kind == 10 || o.kind == 11 || o.kind == 12 || o.kind == 19 || o.kind == 27 || o.kind == 28;
    EXPECT_EQ(+r.x, point ? -o.y : +o.x) << k;
    EXPECT_EQ(+r.y, point ? +o.x : +o.y) << k;
  }
  // The three kind 19 records give three arcs; after the turn, start and end must lie on the same
  // circle about the centre, within 0.002.
  const std::vector<TArcSeen> arcs = ArcsOf(Run(source, 46));
  ASSERT_EQ(arcs.size(), 3u);
  for (const TArcSeen& a : arcs)
    EXPECT_NEAR(std::hypot(a.sx - a.cx, a.sy - a.cy), std::hypot(a.ex - a.cx, a.ey - a.cy), 0.002)
        << a.sx << " " << a.sy << " -> " << a.ex << " " << a.ey << " about " << a.cx << " " << a.cy;
  // The transform writes to its own file, so the source must still hold the original records byte
  // for byte.
  const std::string caller = test_support::ReadFile(source);
  EXPECT_EQ(caller, std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(TPathRecord)));
}

}  // namespace
