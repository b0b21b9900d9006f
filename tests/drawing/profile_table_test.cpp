// The profile table: interpolated heights, the end height's floor, the
// empty table, header records of 2D files.
#include "drawing/profile_table.hpp"

#include <memory>

#include "path_pass_fixture.hpp"

namespace {

using namespace path_test;

struct TLoaded {
  drawing::TProfileHeights heights{};
  float length = -1, step = -1, end = -1;
};

class ProfileTable : public PathPassTest {
 protected:
  std::unique_ptr<TLoaded> Load(const std::string& name) {
    auto t = std::make_unique<TLoaded>();
    drawing::LoadProfileTable(Path(name), t->heights, t->length, t->step, t->end);
    return t;
  }
};

TEST_F(ProfileTable, SamplesTheProfile) {
  Write2D("p.V2R", {P2(10, 0, 0), P2(10, 10, 5)});
  auto t = Load("p.V2R");
  EXPECT_FLOAT_EQ(t->length, 10.0f);
  EXPECT_FLOAT_EQ(t->step, 10.0f / 9999.0f);
  EXPECT_FLOAT_EQ(t->end, 5.0f);
  for (const int k : {1, 2, 500, 5000, 9998, 9999}) EXPECT_NEAR(t->heights[size_t(k)], 0.5 * k * t->step, 1e-5) << k;
  EXPECT_EQ(t->heights[0], t->heights[1]);

  // A last height of 0 ends at 0.001; heights past the last point take it.
  Write("p.TMP", {P(11, 0, 2), P(137, 3, 9), P(10, 5, 0)});  // header kinds are skipped anywhere
  t = Load("p.TMP");
  EXPECT_FLOAT_EQ(t->end, 0.001f);
  EXPECT_NEAR(t->heights[5000], 2 - 2 * 5000 * t->step / 5, 1e-5);

  // Leading header records of a 2D file are dropped, later ones are points.
  Write2D("h.V2R", {P2(136, 99, 99), P2(136, 99, 99), P2(136, 99, 99), P2(10, 0, 0), P2(137, 5, 4), P2(10, 10, 0)});
  t = Load("h.V2R");
  EXPECT_NEAR(t->heights[5000], 4 - 4 * (5000 * t->step - 5) / 5, 1e-4);
  EXPECT_FLOAT_EQ(t->length, 10.0f);
}

TEST_F(ProfileTable, OtherExtensionsAndEmptyFilesGiveTheEmptyTable) {
  for (const char* name : {"p.DXF", "p.v2r", "empty.V2R"}) {
    Write2D(name, std::string(name) == "empty.V2R" ? Records2D{} : Records2D{P2(10, 0, 0), P2(10, 10, 5)});
    auto t = Load(name);
    EXPECT_EQ(t->length, 0.0f) << name;
    EXPECT_EQ(t->step, 1.0f) << name;
    EXPECT_EQ(t->end, 0.001f) << name;
    EXPECT_EQ(t->heights[1], 0.0f) << name;
  }
}

}  // namespace
