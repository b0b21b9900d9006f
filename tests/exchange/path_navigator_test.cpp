#include "exchange/path_navigator.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "exchange_fixture.hpp"

namespace exchange_test {
namespace {

using exchange::TNavigatorMode;
using exchange::TNavigatorPosition;

// An object: the 12 header records, the contours, the closing kind 9.
Records Object(float tool, const Records& contours) {
  Records r = {{1, 0, 0, 0}, {5, 100, 100, 0}, {6, 0, 0, 0}, {7, 0, 0, 0}};
  for (uint8_t k = 150; k <= 157; ++k) r.push_back({k, 0, 0, k == 157 ? tool : 0});
  r.insert(r.end(), contours.begin(), contours.end());
  r.push_back({9, 0, 0, 0});
  return r;
}

// Three squares side by side, 10 mm each (40 mm around), and a 3D line.
const Records kContours = {{11, 0, 0, 0},  {10, 10, 0, 0},  {10, 10, 10, 0}, {10, 0, 10, 0},  {10, 0, 0, 0},
                           {11, 20, 0, 0}, {10, 30, 0, 0},  {10, 30, 10, 0}, {10, 20, 10, 0}, {10, 20, 0, 0},
                           {11, 40, 0, 0}, {10, 50, 0, 0},  {10, 50, 10, 0}, {10, 40, 10, 0}, {10, 40, 0, 0},
                           {11, 60, 0, 0}, {12, 60, 5, -1}, {12, 60, 9, -1}};

class PathNavigator : public ExchangeFixture {};

TEST_F(PathNavigator, IndexPickAndSteps) {
  const Records path = Object(1, kContours);
  const exchange::TPathIndex index = exchange::BuildPathIndex(path);
  ASSERT_EQ(index.contours.size(), 4u);
  EXPECT_EQ(index.toolCount, 1);
  EXPECT_EQ(index.objectCount, 1);
  EXPECT_FLOAT_EQ(index.totalLength, 129);
  EXPECT_EQ(index.contours[2].first, 22);
  EXPECT_EQ(index.contours[2].last, 26);
  // A path without any contour start still has one contour.
  EXPECT_EQ(exchange::BuildPathIndex(Records{{10, 1, 1, 0}}).contours.size(), 1u);

  // Picking beside the third square's right edge: the third contour, at its first record.
  TNavigatorPosition p;
  exchange::PickPathPosition(path, TNavigatorMode::Contour, 50.5, 5, p);
  exchange::SyncNavigatorPosition(index, path, TNavigatorMode::Contour, p);
  EXPECT_EQ(p.contour, 2);
  EXPECT_EQ(p.record, 22);
  EXPECT_FLOAT_EQ(p.length, 80);
  exchange::PickPathPosition(path, TNavigatorMode::Record, 50.5, 5, p);
  EXPECT_EQ(p.record, 24);

  struct TCase {
    TNavigatorMode mode;
    int32_t record;
    float length;
    int32_t contour, expectRecord;
    float expectLength;
  };
  const TCase cases[] = {
      {TNavigatorMode::Length, 0, 40.5f, 1, 17, 40.5f},  // just past the first square: the second's start
      {TNavigatorMode::Length, 0, 55, 1, 18, 55},        // 15 mm into the second square: its first corner
      {TNavigatorMode::Length, 0, 0, 0, 12, 0},
      {TNavigatorMode::Record, 24, 0, 2, 24, 100},
      {TNavigatorMode::Record, 29, 0, 3, 29, 129},
  };
  for (const TCase& c : cases) {
    TNavigatorPosition q;
    q.record = c.record, q.length = c.length;
    exchange::SyncNavigatorPosition(index, path, c.mode, q);
    EXPECT_EQ(q.contour, c.contour) << c.length;
    EXPECT_EQ(q.record, c.expectRecord) << c.length;
    EXPECT_FLOAT_EQ(q.length, c.expectLength) << c.length;
  }
}

TEST_F(PathNavigator, RewriteStartsWithAMoveToTheRecord) {
  const Records first = Object(1, {{11, 0, 0, 0}, {10, 5, 0, 0}}), second = Object(2, kContours);
  Records path = first;
  path.insert(path.end(), second.begin(), second.end());
  const int32_t start = int32_t(first.size());
  struct TCase {
    int32_t record;  // within the second object
    Records head;    // what follows its header
  };
  const TCase cases[] = {
      {13, {{11, 10, 0, 0}, {10, 10, 10, 0}}},              // a line: a move to its point
      {28, {{11, 60, 5, -1}, {12, 60, 5, -1}, {12, 60, 9, -1}}},  // a 3D point: the move and the point
      {17, {{11, 20, 0, 0}, {10, 30, 0, 0}}},               // a contour start as it is
      {3, {{11, 0, 0, 0}, {10, 10, 0, 0}}},                 // inside the header: the first contour
  };
  for (const TCase& c : cases) {
    WritePath(Path("VekAR1.TMP"), path);
    ASSERT_TRUE(exchange::RewritePathFromPosition(Path("VekAR1.TMP"), start, start + c.record));
    const Records out = ReadPath(Path("VekAR1.TMP"));
    ASSERT_GE(out.size(), 12 + c.head.size());
    EXPECT_EQ(+out[0].kind, 1);
    EXPECT_EQ(+out[11].z, 2.0f);  // the second object's tool
    for (size_t i = 0; i < c.head.size(); ++i) {
      EXPECT_EQ(+out[12 + i].kind, +c.head[i].kind) << c.record << " " << i;
      EXPECT_EQ(+out[12 + i].x, +c.head[i].x) << c.record << " " << i;
      EXPECT_EQ(+out[12 + i].y, +c.head[i].y) << c.record << " " << i;
    }
    EXPECT_EQ(+out.back().kind, 9);
    int32_t count;
    std::memcpy(&count, reinterpret_cast<const uint8_t*>(&out[0]) + 5, sizeof count);
    EXPECT_EQ(count, int32_t(out.size()));
  }
}

TEST_F(PathNavigator, FailedRewritesKeepThePath) {
  Records path = Object(1, {{11, 0, 0, 0}, {10, 5, 0, 0}});
  const Records second = Object(2, kContours);
  path.insert(path.end(), second.begin(), second.end());
  WritePath(Path("VekAR1.TMP"), path);
  const std::string before = test_support::ReadFile(Path("VekAR1.TMP"));
  Start("answer ok\nanswer ok\n");
  core::InjectFileFault(core::FaultPoint::Write, ENOSPC);
  EXPECT_FALSE(exchange::RewritePathFromPosition(Path("VekAR1.TMP"), 15, 30));
  EXPECT_EQ(test_support::ReadFile(Path("VekAR1.TMP")), before);
  core::InjectFileFault(core::FaultPoint::Write, ENOSPC);
  EXPECT_FALSE(exchange::CutPathToToolObject(Path("VekAR1.TMP"), 1));
  EXPECT_EQ(test_support::ReadFile(Path("VekAR1.TMP")), before);
  core::IoErrorCode = 0;
  int files = 0;
  for (const auto& e : fs::directory_iterator(folder)) files += e.path().filename().string().starts_with("VekAR1");
  EXPECT_EQ(files, 1);
  // Cut to the second tool: its object alone.
  ASSERT_TRUE(exchange::CutPathToToolObject(Path("VekAR1.TMP"), 1));
  EXPECT_EQ(ReadPath(Path("VekAR1.TMP")).size(), second.size());
  EXPECT_FALSE(exchange::CutPathToToolObject(Path("VekAR1.TMP"), 1));
}

}  // namespace
}  // namespace exchange_test
