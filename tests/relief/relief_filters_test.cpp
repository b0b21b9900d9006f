#include "relief/relief_filters.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "relief/picture_fixture.hpp"

namespace {

using relief_test::Int16Relief;
using relief_test::ReadRelief;
using relief_test::THead;
using relief_test::TReliefFile;

constexpr int16_t kHole = -32767;

class ReliefFilters : public relief_test::PictureFixture {
 protected:
  TReliefFile Filtered(const THead& head, const std::function<int16_t(int, int)>& cell,
                       const std::function<bool(const std::string&, const std::string&)>& filter) {
    Write("in.TMR", Int16Relief(head, cell));
    std::filesystem::remove(Path("out.TMR"));
    EXPECT_TRUE(filter(Path("in.TMR"), Path("out.TMR")));
    return ReadRelief(Path("out.TMR"));
  }
};

TEST_F(ReliefFilters, EveryFilterLeavesAConstantReliefUnchanged) {
  const THead head{.rows = 9, .columns = 8, .rawMin = 300, .rawMax = 301, .zScale = 0.01f, .zMin = 3, .zMax = 3.01f};
  int32_t count = -1;
  const struct {
    const char* what;
    std::function<bool(const std::string&, const std::string&)> filter;
    bool counted;
  } filters[] = {
      {"smooth 5", [](auto& s, auto& t) { return relief::SmoothReliefFile(s, t, 5); }, false},
      {"smooth 7", [](auto& s, auto& t) { return relief::SmoothReliefFile(s, t, 7); }, false},
      {"spikes", [&](auto& s, auto& t) { return relief::RemoveReliefSpikes(s, t, count, 0.001f); }, true},
      {"median", [&](auto& s, auto& t) { return relief::MedianFilterRelief(s, t, count); }, true},
      {"curvature", [](auto& s, auto& t) { return relief::LimitReliefCurvature(s, t, 0.5f); }, false},
      {"doubling", [](auto& s, auto& t) { return relief::DoubleReliefResolution(s, t); }, false},
      {"doubling and smoothing", [](auto& s, auto& t) { return relief::DoubleAndSmoothRelief(s, t, 7); }, false},
  };
  for (const auto& f : filters) {
    count = -1;
    const TReliefFile r = Filtered(head, [](int, int) { return int16_t(300); }, f.filter);
    ASSERT_TRUE(r.Valid()) << f.what;
    for (int16_t v : r.cells) ASSERT_EQ(v, 300) << f.what;
    EXPECT_EQ(+r.head.RawMin, 300) << f.what;
    EXPECT_EQ(count, f.counted ? 0 : -1) << f.what;
  }
}

TEST_F(ReliefFilters, SmoothingWeighsTheNeighbourhoodAndKeepsTheBorder) {
  // One raised cell of 1000 in a field of 0, and a border of other heights.
  const THead head{.rows = 15, .columns = 16, .rawMin = 0, .rawMax = 1000};
  const auto cell = [](int r, int k) {
    if (r == 7 && k == 8) return int16_t(1000);
    return int16_t(r < 2 || r > 12 || k < 2 || k > 13 ? 7 * r + k : 0);
  };
  const TReliefFile r = Filtered(head, cell, [](auto& s, auto& t) { return relief::SmoothReliefFile(s, t, 5); });
  ASSERT_TRUE(r.Valid());
  EXPECT_EQ(r.At(7, 8), int16_t(std::nearbyint(1000 / 7.188)));  // 139
  for (auto [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
    EXPECT_EQ(r.At(7 + dr, 8 + dc), int16_t(std::nearbyint(700 / 7.188)));  // 97
  EXPECT_EQ(r.At(6, 7), int16_t(std::nearbyint(487 / 7.188)));
  EXPECT_EQ(r.At(5, 8), int16_t(std::nearbyint(213 / 7.188)));
  for (int row = 0; row < 15; ++row)
    for (int k = 0; k < 16; ++k)
      if (row < 2 || row > 12 || k < 2 || k > 13) {
        EXPECT_EQ(r.At(row, k), cell(row, k)) << row << "," << k;
      }
  EXPECT_EQ(+r.head.RawMax, 139);
  // 7 x 7: three outer rows and columns stay.
  const TReliefFile seven = Filtered(head, cell, [](auto& s, auto& t) { return relief::SmoothReliefFile(s, t, 7); });
  EXPECT_EQ(seven.At(7, 8), int16_t(std::nearbyint(1000 / 12.96)));
  for (int k = 0; k < 16; ++k) EXPECT_EQ(seven.At(2, k), cell(2, k)) << k;
  for (int row = 0; row < 15; ++row) EXPECT_EQ(seven.At(row, 13), cell(row, 13)) << row;
  // A relief smaller than the kernel stays as it is.
  const auto peak = [](int row, int k) { return int16_t(row == 3 && k == 6 ? 1000 : 0); };
  const TReliefFile small = Filtered({.rows = 6, .columns = 40, .rawMin = 0, .rawMax = 1000}, peak,
                                     [](auto& s, auto& t) { return relief::SmoothReliefFile(s, t, 7); });
  EXPECT_EQ(small.At(3, 6), 1000);
}

TEST_F(ReliefFilters, DoublingHalvesTheStepsAndBridgesHoles) {
  // 3 rows, 2 columns; cell (1, 0) has no data.
  const THead head{.rows = 3, .columns = 2, .rawMin = 10, .rawMax = 60, .stepX = 2, .stepY = 4};
  const int16_t src[3][2] = {{10, 20}, {kHole, 40}, {50, 60}};
  const TReliefFile r = Filtered(head, [&](int row, int k) { return src[row][k]; },
                                 [](auto& s, auto& t) { return relief::DoubleReliefResolution(s, t); });
  ASSERT_EQ(+r.head.Rows, 6);
  ASSERT_EQ(+r.head.Columns, 4);
  EXPECT_EQ(+r.head.StepX, 1.0f);
  EXPECT_EQ(+r.head.StepY, 2.0f);
  const int16_t want[6][4] = {
      {10, 10, 15, 20},        // the copy before the first row
      {10, 10, 15, 20},        // widened first row
      {kHole, kHole, 25, 30},  // in between: cell 2 from the diagonal pair 10, 40
      {kHole, kHole, kHole, 40},  // widened: cells 2k, 2k + 1, 2k + 2 of k = 0 (2k = 0)
      {kHole, kHole, 45, 50},  // in between: cell 0 at the edge, cell 1 no pair
      {50, 50, 55, 60},
  };
  for (int row = 0; row < 6; ++row)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(r.At(row, k), want[row][k]) << row << "," << k;
  // A hole in the middle of a row: cells 2k, 2k + 1, 2k + 2 of its widened
  // row and cell 2k + 1 of the rows between.
  const TReliefFile wide = Filtered({.rows = 3, .columns = 4, .rawMin = 0, .rawMax = 9},
                                    [](int row, int k) { return int16_t(row == 1 && k == 1 ? kHole : 8); },
                                    [](auto& s, auto& t) { return relief::DoubleReliefResolution(s, t); });
  for (int row = 0; row < 6; ++row)
    for (int k = 0; k < 8; ++k) {
      const bool hole = (row == 3 && k >= 2 && k <= 4) || ((row == 2 || row == 4) && k == 3);
      EXPECT_EQ(wide.At(row, k), hole ? kHole : 8) << row << "," << k;
    }
}

TEST_F(ReliefFilters, MedianKeepsARampAndRemovesAnOutlier) {
  int32_t count = -1;
  const THead head{.rows = 6, .columns = 7, .rawMin = 0, .rawMax = 200};
  const auto ramp = [](int r, int k) { return int16_t(10 * r + 3 * k); };
  const TReliefFile kept =
      Filtered(head, ramp, [&](auto& s, auto& t) { return relief::MedianFilterRelief(s, t, count); });
  EXPECT_EQ(count, 0);
  for (int r = 0; r < 6; ++r)
    for (int k = 0; k < 7; ++k) EXPECT_EQ(kept.At(r, k), ramp(r, k));
  const TReliefFile cleaned = Filtered(
      head, [&](int r, int k) { return int16_t(r == 3 && k == 3 ? 500 : ramp(r, k)); },
      [&](auto& s, auto& t) { return relief::MedianFilterRelief(s, t, count); });
  EXPECT_EQ(count, 1);
  EXPECT_EQ(cleaned.At(3, 3), (42 + 49) / 2);  // the mean of the row's and the column's medians
}

TEST_F(ReliefFilters, SpikesAreReplacedByTheMeanOfTheirNeighbours) {
  int32_t count = -1;
  const THead head{.rows = 5, .columns = 5, .rawMin = 0, .rawMax = 100, .zScale = 0.01f};
  const TReliefFile r = Filtered(
      head, [](int row, int k) { return int16_t(row == 2 && k == 2 ? 100 : 8); },
      [&](auto& s, auto& t) { return relief::RemoveReliefSpikes(s, t, count, 0.5f); });  // 50 raw units
  EXPECT_EQ(count, 1);
  EXPECT_EQ(r.At(2, 2), 8);
  // Four rows are too few: nothing is written.
  Write("in.TMR", Int16Relief({.rows = 4, .columns = 5, .rawMin = 0, .rawMax = 8}, [](int, int) { return int16_t(8); }));
  std::filesystem::remove(Path("out.TMR"));
  EXPECT_FALSE(relief::RemoveReliefSpikes(Path("in.TMR"), Path("out.TMR"), count, 0.5f));
  EXPECT_FALSE(std::filesystem::exists(Path("out.TMR")));
}

TEST_F(ReliefFilters, CurvatureValueIsTheSquareRootOfTheRadius) {
  // A peak 1 mm high between cells 1 mm apart. Radius 4 mm (value 2): the
  // circle through the neighbours rises 4 - sqrt(15) = 0.127 mm over them;
  // radius 1 mm (value 1): the peak is cut to its neighbours' mean.
  const THead head{.rows = 3, .columns = 5, .rawMin = 0, .rawMax = 1000, .zScale = 0.001f};
  const auto peak = [](int r, int k) { return int16_t(r == 1 && k == 2 ? 1000 : 0); };
  const TReliefFile two =
      Filtered(head, peak, [](auto& s, auto& t) { return relief::LimitReliefCurvature(s, t, 2); });
  EXPECT_EQ(two.At(1, 2), int16_t(std::nearbyint((4 - std::sqrt(15.0)) * 1000)));  // 127
  EXPECT_EQ(two.At(1, 1), 0);
  EXPECT_EQ(two.At(1, 3), 0);
  const TReliefFile one =
      Filtered(head, peak, [](auto& s, auto& t) { return relief::LimitReliefCurvature(s, t, 1); });
  EXPECT_EQ(one.At(1, 2), 0);
  // A gentle peak under the circle stays.
  const TReliefFile gentle = Filtered(head, [](int r, int k) { return int16_t(r == 1 && k == 2 ? 100 : 0); },
                                      [](auto& s, auto& t) { return relief::LimitReliefCurvature(s, t, 2); });
  EXPECT_EQ(gentle.At(1, 2), 100);
}

}  // namespace
