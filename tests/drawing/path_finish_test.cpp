// Grid rounding with its repeated-point rules, and the 3D filter of short
// segments.
#include "drawing/path_finish.hpp"

#include "path_pass_fixture.hpp"

namespace {

using namespace path_test;

using GridSnap = PathPassTest;
using Thinning = PathPassTest;

TEST_F(GridSnap, RoundsToTheGridAndDropsRepeatedPoints) {
  struct Case {
    const char* what;
    Records in, out;
    // Zero keeps pens; only the last case sets kSnapDropPens.
    int32_t flags = 0;
  };
  const Case cases[] = {
      {"0.0004 rounds down, 0.0006 up",
       {P(11, 0.0004f, 0.0006f), P(10, 5.0f, 5.0f)},
       {P(11, 0.0f, 0.001f), P(10, 5.0f, 5.0f)}},
      {"a point that rounds onto the last one goes",
       {P(11, 0, 0), P(10, 1, 0), P(10, 1.0004f, 0), P(10, 2, 0)},
       {P(11, 0, 0), P(10, 1, 0), P(10, 2, 0)}},
      {"a single-point contour survives",
       {P(11, 1, 1), P(10, 1, 1), P(11, 3, 3), P(10, 4, 4)},
       {P(11, 1, 1), P(10, 1, 1), P(11, 3, 3), P(10, 4, 4)}},
      {"a single-point contour at the end of the file survives",
       {P(11, 1, 1), P(10, 1.0002f, 1)},
       {P(11, 1, 1), P(10, 1, 1)}},
      {"the zero-length line goes when the contour goes on",
       {P(11, 1, 1), P(10, 1, 1), P(10, 4, 4)},
       {P(11, 1, 1), P(10, 4, 4)}},
      {"a 3D point differing only in z stays",
       {P(11, 0, 0), P(12, 0, 0, -1), P(12, 0, 0, -1), P(12, 0, 0, -2)},
       {P(11, 0, 0), P(12, 0, 0, -1), P(12, 0, 0, -2)}},
      {"a record of another kind lets the same point through again",
       {P(11, 0, 0), P(10, 1, 1), P(156, 3, -0.5f), P(10, 1, 1)},
       {P(11, 0, 0), P(10, 1, 1), P(156, 3, -0.5f), P(10, 1, 1)}},
      {"pens stay without the flag",
       {P(128, 2, 0), P(11, 0, 0)},
       {P(128, 2, 0), P(11, 0, 0)}},
      {"pens go with the flag",
       {P(11, 0, 0), P(128, 2, 0), P(10, 1, 0)},
       {P(11, 0, 0), P(10, 1, 0)},
       drawing::kSnapDropPens},
  };
  // Each case rewrites p.tmp, and the pass writes its result over the same file.
  for (const Case& c : cases) {
    Write("p.tmp", c.in);
    EXPECT_TRUE(drawing::SnapVectorFileToGrid(Path("p.tmp"), c.flags, 0.001f)) << c.what;
    const Records got = Read("p.tmp");
    // ASSERT ends the test on a count mismatch, so the indexed loop never reads past got.
    ASSERT_EQ(got.size(), c.out.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, c.out[i].kind) << c.what << " record " << i;
      // EXPECT_FLOAT_EQ allows a few units in the last place, so a rounded 0.001 need not match
      // bit for bit.
      EXPECT_FLOAT_EQ(got[i].x, c.out[i].x) << c.what << " record " << i;
      EXPECT_FLOAT_EQ(got[i].y, c.out[i].y) << c.what << " record " << i;
      EXPECT_FLOAT_EQ(got[i].z, c.out[i].z) << c.what << " record " << i;
    }
  }
}

// Traced with d = 0.1: in the first case the segment from 0 to 10 is long and the next one, 0.05,
// is short, so the joint moves back along the long segment to 9.9. In the third, the 156 record's
// y of -0.5 becomes the z of the lines after it, and the line after the 9 record gets z 0 again.
TEST_F(Thinning, DropsShortMiddlesAndMovesALongJointBack) {
  struct Case {
    const char* what;
    Records in, out;
  };
  const Case cases[] = {
      {"after a long segment the joint moves back by d",
       {P(11, 0, 0, 5), P(10, 10, 0), P(10, 10.05f, 0)},
       {P(11, 0, 0, 5), P(10, 9.9f, 0), P(10, 10.05f, 0)}},
      {"middle points 0.05 apart after a short segment are dropped one after the other",
       {P(11, 0, 0), P(10, 0.1f, 0), P(10, 0.15f, 0), P(10, 0.2f, 0), P(10, 0.25f, 0), P(10, 1, 0)},
       {P(11, 0, 0), P(10, 0.25f, 0), P(10, 1, 0)}},
      {"lines take the engraving depth; the point after the tool record is kept",
       {P(156, 2, -0.5f), P(10, 0, 0), P(10, 1, 0), P(10, 2, 0), P(9, 0, 0), P(10, 3, 0)},
       {P(156, 2, -0.5f), P(10, 0, 0, -0.5f), P(10, 1, 0, -0.5f), P(10, 2, 0, -0.5f), P(9, 0, 0), P(10, 3, 0, 0)}},
  };
  for (const Case& c : cases) {
    Write("p.tmp", c.in);
    // The 0.1 is the length d that the case names use.
    EXPECT_TRUE(drawing::ThinVectorFile3D(Path("p.tmp"), 0.1f)) << c.what;
    const Records got = Read("p.tmp");
    ASSERT_EQ(got.size(), c.out.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, c.out[i].kind) << c.what << " record " << i;
      // A tolerance of 1e-5 rather than exact equality, since the moved joint is computed in
      // float, for example 10 minus 0.1.
      EXPECT_NEAR(got[i].x, c.out[i].x, 1e-5) << c.what << " record " << i;
      EXPECT_NEAR(got[i].y, c.out[i].y, 1e-5) << c.what << " record " << i;
      EXPECT_NEAR(got[i].z, c.out[i].z, 1e-5) << c.what << " record " << i;
    }
  }
}

}  // namespace
