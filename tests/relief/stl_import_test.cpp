// STL meshes into triangle files, judged by admesh on the fixtures (made by
// OpenSCAD, see fixtures/stl/make.sh) and by small hand-made meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "core/checked_files.hpp"
#include "core/stl_mesh.hpp"
#include "relief/stl_import.hpp"
#include "relief_fixture.hpp"
#include "ui/drawing_previews.hpp"

namespace {

using relief_test::ReliefFixture;

const std::string kStl = std::string(HOLVANE_TEST_FIXTURES) + "/stl/";

struct TMesh {
  int64_t facets = -1;
  double min[3] = {}, max[3] = {};
};

// admesh's report: the Original column of "Number of facets" and the Size lines.
TMesh AdmeshReport(const std::string& file) {
  const std::string out = relief_test::Run("admesh '" + file + "' 2>&1");
  TMesh m;
  std::smatch g;
  if (std::regex_search(out, g, std::regex(R"(Number of facets\s*:\s*(\d+))"))) m.facets = std::stoll(g[1]);
  const char* axes[] = {"X", "Y", "Z"};
  for (int a = 0; a < 3; ++a) {
    const std::regex line(std::string("Min ") + axes[a] + R"( =\s*(\S+), Max )" + axes[a] + R"( =\s*(\S+))");
    if (std::regex_search(out, g, line)) m.min[a] = std::stod(g[1]), m.max[a] = std::stod(g[2]);
  }
  return m;
}

// A binary mesh: 80-byte head, the stated count, 50 bytes a facet.
std::vector<uint8_t> BinaryStl(const std::string& head, uint32_t stated, const std::vector<std::array<float, 9>>& tris) {
  std::vector<uint8_t> b(84, 0);
  std::memcpy(b.data(), head.data(), std::min<size_t>(head.size(), 80));
  std::memcpy(b.data() + 80, &stated, 4);
  for (const auto& t : tris) {
    std::vector<uint8_t> facet(50, 0);
    std::memcpy(facet.data() + 12, t.data(), 36);
    b.insert(b.end(), facet.begin(), facet.end());
  }
  return b;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

class StlImport : public ReliefFixture {
 protected:
  core::TBox3D box{};
  std::string description;

  // Imports `name` into "TRI.TMP"; the records of the triangle file.
  std::vector<core::TPathRecord> Import(const std::string& name, int32_t length = 255) {
    relief::ImportStl(name, Path("TRI.TMP"), box, length, description);
    const std::vector<uint8_t> bytes = Read("TRI.TMP");
    std::vector<core::TPathRecord> records(bytes.size() / sizeof(core::TPathRecord));
    if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(core::TPathRecord));
    EXPECT_EQ(bytes.size() % relief::kStlTriangleRecordBytes, 0u) << name;
    return records;
  }
};

TEST_F(StlImport, CountsAndBoxesMatchAdmesh) {
  // The fixtures, and ASCII copies of the binary ones written by admesh
  // (upper-case exponents).
  std::vector<std::string> files;
  for (const char* f : {"cube_ascii", "cube_missing_facet_ascii", "cube_with_hole_ascii", "cube_with_hole_binary",
                        "cube_with_hole_binary_solid_header", "sphere_ascii", "sphere_binary"})
    files.push_back(kStl + f + ".stl");
  for (const char* f : {"cube_with_hole_binary", "sphere_binary"}) {
    files.push_back(Path(std::string(f) + "_as_ascii.stl"));
    relief_test::Run("admesh -c -a '" + files.back() + "' '" + kStl + f + ".stl' 2>&1");
  }
  for (const std::string& file : files) {
    const TMesh judge = AdmeshReport(file);
    ASSERT_GT(+judge.facets, 0) << "admesh did not read " << file;
    const std::vector<core::TPathRecord> records = Import(file);
    EXPECT_EQ(core::FileErrorState, 0) << file;
    EXPECT_EQ(int64_t(records.size()), judge.facets * 3) << file;
    EXPECT_EQ(+relief::LastStlImport.triangles, +judge.facets) << file;
    const float lo[3] = {box.min.x, box.min.y, box.min.z}, hi[3] = {box.max.x, box.max.y, box.max.z};
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(lo[a], +judge.min[a], 1e-5) << file << " axis " << a;
      EXPECT_NEAR(hi[a], +judge.max[a], 1e-5) << file << " axis " << a;
    }
    for (const core::TPathRecord& r : records) ASSERT_EQ(+r.kind, 12) << file;
  }
  EXPECT_FALSE(core::IsAsciiStlFile(kStl + "cube_with_hole_binary_solid_header.stl"));
  EXPECT_TRUE(core::IsAsciiStlFile(kStl + "cube_ascii.stl"));
  EXPECT_EQ(Import(kStl + "cube_missing_facet_ascii.stl").size(), 11u * 3);
  Import(kStl + "cube_with_hole_binary.stl", 255);
  // The head's text is taken up to its first zero byte or line break
  // (OpenSCAD ends it with a line feed): the description is one line.
  EXPECT_EQ(description, "STL - Bin\xE4r OpenSCAD Model Faces 272");
  Import(kStl + "cube_ascii.stl", 14);
  EXPECT_EQ(description, "STL - ASCII so");
}

TEST_F(StlImport, HandMadeMeshes) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  const std::array<float, 9> a{0, 0, 0, 1, 0, 0, 0, 1, 0}, b{2, 2, 2, 3, 2, 2, 2, 3, 5};
  const std::array<float, 9> poisoned{0, 0, 0, kNan, 0, 0, 0, 1, 0};
  std::vector<uint8_t> cut = BinaryStl("cut", 2, {a, b});
  cut.resize(cut.size() - 7);
  const std::string loop = "solid four\n facet normal 0 0 1\n  outer loop\n   vertex 1 2 3\n   vertex 4 5 6\n"
                           "   vertex 7 8 9\n   vertex 70 80 90\n  endloop\n endfacet\nendsolid four\n";
  const std::string commas = "SOLID commas\r\nFACET NORMAL 0 0 1\r\nOUTER LOOP\r\nvertex 1.5e1,-2,3\r\n"
                             "vertex 0 0 0\r\nVERTEX 0 1 x\r\nENDLOOP\r\n";
  const std::string huge = "solid huge\nfacet normal 0 0 1\nouter loop\nvertex 1e999 0 0\nvertex 0 0 0\n"
                           "vertex 0 1 0\nendloop\nouter loop\nvertex 1 1 1\nvertex 2 1 1\nvertex 1 2 1\nendloop\n";
  const struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t triangles;
    std::array<float, 9> first;
    float maxX;
  } cases[] = {
      {"a loop of four vertices stores the first three", Bytes(loop), 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 7},
      {"numbers split by commas, a word gives 0", Bytes(commas), 1, {15, -2, 3, 0, 0, 0, 0, 1, 0}, 15},
      {"a stated count below the facets", BinaryStl("few", 1, {a, b}), 2, a, 3},
      {"a cut last facet is dropped", cut, 1, a, 1},
      {"a NaN corner is not stored", BinaryStl("nan", 2, {poisoned, b}), 1, b, 3},
      {"an ASCII 1e999 corner is not stored", Bytes(huge), 1, {1, 1, 1, 2, 1, 1, 1, 2, 1}, 2},
  };
  for (const Case& c : cases) {
    Write("in.stl", c.bytes);
    const std::vector<core::TPathRecord> r = Import(Path("in.stl"));
    ASSERT_EQ(r.size(), c.triangles * 3) << c.what;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(+r[size_t(k)].x, +c.first[size_t(3 * k)]) << c.what;
      EXPECT_EQ(+r[size_t(k)].y, +c.first[size_t(3 * k + 1)]) << c.what;
      EXPECT_EQ(+r[size_t(k)].z, +c.first[size_t(3 * k + 2)]) << c.what;
    }
    EXPECT_EQ(float(box.max.x), +c.maxX) << c.what;
    // The preview's grid, from the same reader, stays finite too.
    ui::TStlGrid grid;
    ASSERT_TRUE(ui::RasteriseStlFile(Path("in.stl"), 20, 10, grid)) << c.what;
    EXPECT_TRUE(std::isfinite(grid.extents.max.x) && std::isfinite(grid.extents.min.x)) << c.what;
    for (float h : grid.heights) ASSERT_TRUE(h == -FLT_MAX || std::isfinite(h)) << c.what;
  }
  EXPECT_EQ(core::FileErrorState, 0);
  // A missing mesh: the open failure, an empty triangle file.
  EXPECT_TRUE(Import(Path("none.stl")).empty());
  EXPECT_EQ(core::FileErrorState, 1001);
}

TEST_F(StlImport, WritesInBatchesOfTenThousand) {
  std::vector<std::array<float, 9>> tris(25000);
  for (size_t i = 0; i < tris.size(); ++i) tris[i] = {float(i), 0, 0, float(i) + 1, 0, 0, float(i), 1, -1};
  Write("many.stl", BinaryStl("many", 25000, tris));
  EXPECT_EQ(Import(Path("many.stl")).size(), 75000u);
  EXPECT_EQ(relief::LastStlImport.batches, (std::vector<int32_t>{10000, 10000, 5000}));
  EXPECT_EQ(float(box.max.x), 25000.0f);
  EXPECT_EQ(float(box.min.z), -1.0f);

  // Esc confirmed while reading: FileErrorState 1, what was read stays.
  Start("key Esc\nanswer yes\nwait 100000\n");
  const size_t kept = Import(Path("many.stl")).size();
  EXPECT_EQ(core::FileErrorState, 1);
  EXPECT_LT(kept, 75000u);
  EXPECT_EQ(int64_t(kept / 3), +relief::LastStlImport.triangles);
}

}  // namespace
