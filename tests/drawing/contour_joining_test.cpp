// Joining open pieces: gaps joined in the first and third pass, a gap that
// stays open, and a failure that keeps its code.
#include "drawing/contour_joining.hpp"

#include <algorithm>

#include "core/work_file_names.hpp"

#include "path_pass_fixture.hpp"

namespace {

using namespace path_test;

// Splits records into contours at the kind-11 records.
std::vector<Records> Contours(const Records& records) {
  std::vector<Records> out;
  for (const TPathRecord& r : records) {
    if (r.kind == 11 || out.empty()) out.emplace_back();
    out.back().push_back(r);
  }
  return out;
}

bool Closed(const Records& c) { return c.front().x == c.back().x && c.front().y == c.back().y; }

double SignedArea(const Records& c) {
  double a = 0;
  for (size_t i = 0; i + 1 < c.size(); ++i) a += double(c[i].x) * c[i + 1].y - double(c[i + 1].x) * c[i].y;
  return a / 2;
}

using ContourJoining = PathPassTest;

TEST_F(ContourJoining, GapsAreJoinedInTheirPassOrStayOpen) {
  // Four lines forming a square with gaps of 0.005: one pass closes it.
  Write("square.tmp", {P(11, 0, 0), P(10, 10, 0), P(11, 10, 0.005f), P(10, 10, 10), P(11, 9.995f, 10), P(10, 0, 10),
                       P(11, 0, 9.995f), P(10, 0, 0.005f)});
  int32_t open = -1;
  drawing::JoinContoursPass(Path("square.tmp"), Path("pass.tmp"), 1, 0.01f, open, 0);
  EXPECT_EQ(open, 0);
  drawing::JoinOpenContours(Path("square.tmp"));
  EXPECT_EQ(core::IoErrorCode, 0);
  std::vector<Records> result = Contours(Read("square.tmp"));
  ASSERT_EQ(result.size(), 1u);
  EXPECT_TRUE(Closed(result[0]));
  EXPECT_GT(SignedArea(result[0]), 99.0);  // counter-clockwise

  // A gap of 0.1 between two halves (the other ends meet exactly): not at
  // 0.01 or 0.04, but in the third pass at 0.16.
  const Records halves = {P(11, 0, 0), P(10, 10, 0), P(10, 10, 10), P(11, 10, 10.1f), P(10, 0, 10.1f), P(10, 0, 0)};
  for (const float tolerance : {0.01f, 0.04f}) {
    Write("halves.tmp", halves);
    drawing::JoinContoursPass(Path("halves.tmp"), Path("pass.tmp"), 1, tolerance, open, 0);
    EXPECT_GT(open, 0) << tolerance;
  }
  drawing::JoinOpenContours(Path("halves.tmp"));
  EXPECT_EQ(core::IoErrorCode, 0);
  result = Contours(Read("halves.tmp"));
  ASSERT_EQ(result.size(), 1u);
  EXPECT_TRUE(Closed(result[0]));
  EXPECT_EQ(result[0].size(), 6u);  // five points and the line across the gap
  EXPECT_GT(SignedArea(result[0]), 100.0);

  // A gap of 0.9 stays open; the open contour comes first, then the
  // closed square, oriented.
  Write("gap.tmp", {P(11, 20, 20), P(10, 21, 20), P(10, 21, 21), P(10, 20, 21), P(10, 20, 20),  // a closed square
                    P(11, 0, 0), P(10, 10, 0), P(10, 10, 10), P(11, 10, 10.9f), P(10, 0, 10.9f), P(10, 0, 0)});
  drawing::JoinOpenContours(Path("gap.tmp"));
  EXPECT_EQ(core::IoErrorCode, 0);
  result = Contours(Read("gap.tmp"));
  ASSERT_EQ(result.size(), 2u);
  EXPECT_FALSE(Closed(result[0]));
  EXPECT_EQ(result[0].size(), 5u);
  EXPECT_TRUE(Closed(result[1]));
  EXPECT_EQ(+result[1][0].x, 20.0f);
}

// Joining keeps every piece it does not join: a point, a lone 0.3 mm line
// and a short bent piece within the tolerance of their own start are no
// closed contours, and a point is no end of a line beside it.
TEST_F(ContourJoining, PointsAndShortPiecesSurvive) {
  const Records square = {P(11, 0, 0), P(10, 10, 0), P(10, 10, 10), P(10, 0, 10), P(10, 0, 0.2f)};
  const Records pieces[] = {
      {P(11, 50, 50), P(10, 50, 50)},                  // a point
      {P(11, 30, 30), P(10, 30.3f, 30)},               // a lone 0.3 mm line
      {P(11, 40, 40), P(10, 40.2f, 40), P(10, 40.2f, 40.2f)},  // bent, 0.28 from its start
      {P(11, 20, 0), P(10, 25, 0)},                    // a line
      {P(11, 25.3f, 0), P(10, 25.3f, 0)},              // a point 0.3 past its end
  };
  Records all = square;
  for (const Records& p : pieces) all.insert(all.end(), p.begin(), p.end());
  Write("pieces.tmp", all);
  drawing::JoinOpenContours(Path("pieces.tmp"));
  EXPECT_EQ(core::IoErrorCode, 0);
  const std::vector<Records> result = Contours(Read("pieces.tmp"));
  ASSERT_EQ(result.size(), 6u);
  // The open ones first (a pass may turn them round), then the square
  // closed across its gap.
  for (size_t i = 0; i < 5; ++i) {
    const Records& want = pieces[i];
    const auto same = [](const TPathRecord& a, const TPathRecord& b) { return a.x == b.x && a.y == b.y; };
    const auto it = std::find_if(result.begin(), result.end(), [&](const Records& c) {
      return c.size() == want.size() && ((same(c.front(), want.front()) && same(c.back(), want.back())) ||
                                         (same(c.front(), want.back()) && same(c.back(), want.front())));
    });
    EXPECT_NE(it, result.end()) << "piece " << i;
  }
  EXPECT_TRUE(Closed(result.back()));
  EXPECT_EQ(result.back().size(), 6u);
}

TEST_F(ContourJoining, AFailedPassKeepsItsCodeAndTheFile) {
  Write("three.tmp", {P(11, 0, 0), P(10, 1, 0), P(10, 1, 1)});
  const std::string before = Bytes("three.tmp");
  drawing::JoinOpenContours(Path("three.tmp"));
  EXPECT_EQ(core::IoErrorCode, drawing::kJoinNoData);
  EXPECT_EQ(Bytes("three.tmp"), before);
}

// The joining runs inside imports that keep their own data in the shared
// path files, or hand it the file to join under one of those names: the
// passes must neither overwrite the callers' files nor take the file they
// join as their scratch.
TEST_F(ContourJoining, CallersFilesInTheSharedPathFilesSurvive) {
  const Records halves = {P(11, 0, 0), P(10, 10, 0), P(10, 10, 10), P(11, 10, 10.1f), P(10, 0, 10.1f), P(10, 0, 0)};
  Write("alone.tmp", halves);
  drawing::JoinOpenContours(Path("alone.tmp"));  // four passes: every scratch file in use
  ASSERT_EQ(core::IoErrorCode, 0);
  const std::string joined = Bytes("alone.tmp");
  const char* const shared[] = {core::kPathWorkFile2, core::kPathWorkFile3, core::kPathWorkFile4};
  for (const char* file : shared) {
    Write("file.tmp", halves);
    for (const char* other : shared) Write(other, {P(11, 7, 7), P(10, 8, 8)});  // an outer job's data
    drawing::JoinOpenContours(Path("file.tmp"));
    EXPECT_EQ(core::IoErrorCode, 0) << file;
    EXPECT_EQ(Bytes("file.tmp"), joined) << file;
    for (const char* other : shared) EXPECT_EQ(Read(other).size(), 2u) << file << " lost " << other;
    // The file to join lying in a shared path file, as the DXF import's does.
    Write(file, halves);
    drawing::JoinOpenContours(Path(file));
    EXPECT_EQ(core::IoErrorCode, 0) << file;
    EXPECT_EQ(Bytes(file), joined) << file;
  }
}

}  // namespace
