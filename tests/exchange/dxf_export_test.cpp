// The DXF writer read back by ezdxf (which refuses a broken structure), in
// both styles.
#include <cstdio>
#include <numbers>

#include "exchange/dxf_export.hpp"
#include "exchange_fixture.hpp"

namespace {

using exchange_test::Records;
constexpr float kPi = std::numbers::pi_v<float>;

// Prints every entity: type, layer, then its values as written.
const char* kReader = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace():
    t = e.dxftype()
    if t == "LINE": print(t, e.dxf.layer, e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y)
    elif t == "ARC": print(t, e.dxf.layer, e.dxf.center.x, e.dxf.center.y, e.dxf.radius, e.dxf.start_angle, e.dxf.end_angle)
    elif t == "POLYLINE": print(t, e.dxf.layer, len(e.vertices), " ".join("%g,%g,%g" % tuple(v.dxf.location) for v in e.vertices))
    elif t == "POINT": print(t, e.dxf.layer, "%g,%g" % (e.dxf.location.x, e.dxf.location.y))
    else: print(t, e.dxf.layer)
)";

// The kind of polyline ezdxf made of each POLYLINE and its vertices.
const char* kPolylineModes = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace().query("POLYLINE"):
    print(e.get_mode(), " ".join("%g,%g,%g" % tuple(v.dxf.location) for v in e.vertices))
)";

class DxfExport : public exchange_test::ExchangeFixture {
 protected:
  // The file written from the records, as ezdxf reads it.
  std::string Export(const Records& records, int decimals, int style, const char* reader = kReader) {
    exchange_test::WritePath(Path("path.TMP"), records);
    EXPECT_TRUE(exchange::WriteDxfFile(Path("path.TMP"), Path("out.dxf"), decimals, style, 1.0f));
    std::ofstream(Path("read.py")) << reader;
    const std::string command = "/usr/bin/python3 '" + Path("read.py") + "' '" + Path("out.dxf") + "' 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t n = 0;
      while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
      EXPECT_EQ(pclose(pipe), 0) << output;
    }
    return output;
  }
  std::string Text() const { return test_support::ReadFile(Path("out.dxf")); }
  void SetTolerance(float tolerance) {
    ChangeBlock(0, 31, [&](uint8_t* b) { std::memcpy(b + 27, &tolerance, sizeof tolerance); });
  }
};

TEST_F(DxfExport, LinesAndPolylinesOfOneContour) {
  SetTolerance(0);
  const Records path = {{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 10, 0}};
  EXPECT_EQ(Export(path, 3, exchange::kDxfLinesAndArcs), "LINE 0 0.0 0.0 10.0 0.0\nLINE 0 10.0 0.0 10.0 10.0\n");
  EXPECT_NE(Text().find(" 10\r\n0.000\r\n 20\r\n0.000\r\n 11\r\n10.000\r\n"), std::string::npos);
  EXPECT_EQ(Export(path, 3, exchange::kDxfPolylines), "POLYLINE 0 3 0,0,0 10,0,0 10,10,0\n");
  const std::string text = Text();
  EXPECT_NE(text.find("SEQEND"), std::string::npos);
  EXPECT_EQ(text.substr(0, 36), "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nPO");
}

TEST_F(DxfExport, ArcsLayersAndTheirEdges) {
  SetTolerance(0);
  struct Case {
    const char* name;
    Records path;
    std::string want;
  };
  const Case cases[] = {
      // Clockwise half circle from (10, 0) around (5, 0): written from 0 to 180 degrees, 4 decimals.
      {"clockwise arc", {{11, 10, 0, 0}, {13, 5, 0, -kPi}}, "ARC 0 5.0 0.0 5.0 -180.0 0.0\n"},
      {"pen 3", {{128, 3, 0, 0}, {11, 0, 0, 0}, {10, 1, 0, 0}}, "LINE 3 0.0 0.0 1.0 0.0\n"},
      {"pen 259 wraps", {{128, 259, 0, 0}, {11, 0, 0, 0}, {10, 1, 0, 0}}, "LINE 3 0.0 0.0 1.0 0.0\n"},
      {"tool number of 157", {{157, 0, 0, 7}, {11, 0, 0, 0}, {10, 1, 0, 0}}, "LINE 7 0.0 0.0 1.0 0.0\n"},
      // The line after the arc starts 0.0005 beyond its end: no LINE of that length.
      {"line at the arc's end",
       {{11, 10, 0, 0}, {13, 5, 0, kPi}, {10, 0.0005f, 0, 0}, {10, 0, -5, 0}},
       "ARC 0 5.0 0.0 5.0 0.0 180.0\nLINE 0 0.0 0.0 0.0 -5.0\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Export(c.path, 3, exchange::kDxfLinesAndArcs), c.want) << c.name;
  Export(cases[0].path, 3, exchange::kDxfLinesAndArcs);
  EXPECT_NE(Text().find(" 40\r\n5.0000\r\n"), std::string::npos) << "ARC values carry 4 decimals";
}

TEST_F(DxfExport, ArcFittingRunsOnACopyAndToleranceZeroWritesLinesOnly) {
  // A quarter circle of radius 20 as 90 short lines.
  Records path = {{11, 20, 0, 0}};
  for (int i = 1; i <= 90; ++i) {
    const float a = float(i) * kPi / 180;
    path.push_back({10, 20 * std::cos(a), 20 * std::sin(a), 0});
  }
  SetTolerance(0);
  std::string out = Export(path, 4, exchange::kDxfLinesAndArcs);
  EXPECT_EQ(out.find("ARC"), std::string::npos);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 90);
  SetTolerance(0.01f);
  out = Export(path, 4, exchange::kDxfLinesAndArcs);
  EXPECT_NE(out.find("ARC"), std::string::npos);
  EXPECT_LT(std::count(out.begin(), out.end(), '\n'), 10);
  EXPECT_EQ(exchange_test::ReadPath(Path("path.TMP")).size(), path.size()) << "the path handed over stays";
}

// A 3D tool path reaches ezdxf in 3D: its polylines are 3D polylines and
// their depths lie below the surface. Flat contours stay 2D polylines. The
// lines style writes no line of length 0 where the tool plunges or lifts;
// a contour that only plunges is a POINT.
TEST_F(DxfExport, ThreeDimensionalPathsReachEzdxfWithTheirDepths) {
  SetTolerance(0);
  const Records path = {{11, 0, 0, 0},    {12, 0, 0, 0.5f},  {12, 10, 0, 0.5f}, {12, 10, 10, 0.8f},
                        {12, 10, 10, 0},  {11, 20, 20, 0},   {10, 30, 20, 0},   {11, 5, 5, 0},
                        {12, 5, 5, 1.25f}, {12, 5, 5, 0}};
  EXPECT_EQ(Export(path, 4, exchange::kDxfPolylines, kPolylineModes),
            "AcDb3dPolyline 0,0,0 0,0,-0.5 10,0,-0.5 10,10,-0.8 10,10,0\n"
            "AcDb2dPolyline 20,20,0 30,20,0\n"
            "AcDb3dPolyline 5,5,0 5,5,-1.25 5,5,0\n");
  EXPECT_EQ(Export(path, 4, exchange::kDxfLinesAndArcs),
            "LINE 0 0.0 0.0 10.0 0.0\nLINE 0 10.0 0.0 10.0 10.0\nLINE 0 20.0 20.0 30.0 20.0\nPOINT 0 5,5\n");
}

TEST_F(DxfExport, AFailedOrCancelledWriteKeepsTheOldFile) {
  std::ofstream(Path("out.dxf")) << "old";
  exchange_test::WritePath(Path("path.TMP"), {{11, 0, 0, 0}, {10, 1, 0, 0}});
  Start("answer ok\n");
  core::InjectFileFault(core::FaultPoint::Write, 28);
  EXPECT_FALSE(exchange::WriteDxfFile(Path("path.TMP"), Path("out.dxf"), 4, exchange::kDxfPolylines, 1.0f));
  EXPECT_EQ(test_support::ReadFile(Path("out.dxf")), "old");
  EXPECT_EQ(test_support::MessageBoxesShown(), 1u);

  // Esc after the first page of records.
  Records many;
  for (int i = 0; i < 6000; ++i) many.push_back({uint8_t(i % 2 ? 10 : 11), float(i), 0, 0});
  exchange_test::WritePath(Path("path.TMP"), many);
  Start("key Esc\nanswer yes\n");
  EXPECT_FALSE(exchange::WriteDxfFile(Path("path.TMP"), Path("out.dxf"), 4, exchange::kDxfPolylines, 1.0f));
  EXPECT_EQ(test_support::ReadFile(Path("out.dxf")), "old");
}

}  // namespace
