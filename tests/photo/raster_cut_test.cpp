#include "photo/raster_cut.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "photo/photo_fixture.hpp"
#include "test_support.hpp"

namespace {

using core::TPathRecord;
using photo::RasterCutGenerate;
using photo::TRasterStatus;
using photo_test::Int16Relief;
using photo_test::RecordLine;
using photo_test::RecordLines;
using photo_test::THead;

constexpr size_t kHead = 12;

class RasterCut : public photo_test::PhotoFixture {
 protected:
  // The tool of patterns 1-4 with a half cell s = sqrt(4) x tip.
  static core::TPhotoEngravingParams CellTool(uint16_t pattern, float tip) {
    core::TPhotoEngravingParams p = Params();
    p.RasterPattern = pattern;
    p.TipWidth = tip;
    p.PointMatrix = 4.0f;
    p.ToolAngle = 45.0f;
    return p;
  }
  // Patterns 5-10 with MaxDepth 0: K = tip, so s = tip x the pattern's factor.
  static core::TPhotoEngravingParams DotTool(uint16_t pattern, float tip) {
    core::TPhotoEngravingParams p = Params();
    p.RasterPattern = pattern;
    p.TipWidth = tip;
    p.MaxDepth = 0.0f;
    p.DitherDensity = 0.0f;
    p.DitherGradation = 0.0f;
    p.DitherBrightness = 0.0f;
    p.ToolAngle = 45.0f;
    return p;
  }
  void Relief(uint16_t columns, uint16_t rows, float step, const std::function<int16_t(int, int)>& cell,
              int16_t rawMax = 100) {
    THead h;
    h.columns = columns, h.rows = rows, h.rawMin = 0, h.rawMax = rawMax, h.stepX = step, h.stepY = step;
    WriteWorkRelief(Int16Relief(h, cell));
  }
  std::vector<TPathRecord> Run(const core::TPhotoEngravingParams& p) {
    EXPECT_EQ(RasterCutGenerate(drawing::ToolPathLayerFileName(0), p), TRasterStatus::Complete);
    return Layer0();
  }
  // The records behind the head, each as (kind, x, y, z).
  std::vector<TPathRecord> Body(const core::TPhotoEngravingParams& p) {
    std::vector<TPathRecord> all = Run(p);
    EXPECT_GE(all.size(), kHead);
    return std::vector<TPathRecord>(all.begin() + std::min(all.size(), kHead), all.end());
  }
};

struct R {
  uint8_t kind;
  float x, y, z;
};

void ExpectRecords(const std::vector<TPathRecord>& got, const std::vector<R>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what << "\n" << RecordLines(got);
  for (size_t i = 0; i < want.size(); ++i) {
    const TPathRecord g = got[i];
    EXPECT_EQ(g.kind, want[i].kind) << what << " record " << i;
    EXPECT_NEAR(g.x, want[i].x, 1e-5) << what << " record " << i;
    EXPECT_NEAR(g.y, want[i].y, 1e-5) << what << " record " << i;
    EXPECT_NEAR(g.z, want[i].z, 1e-5) << what << " record " << i;
  }
}

// 6 x 3 cells of 1 mm, s 0.5, r 1: the first band closes after two rows
// (rows read x 1 > 1 only at the third), so rows 0-1 and row 2 are bands
// (y 2.5 and 1.5); likewise cells {0, 1}, {2}, {3}, {4}, column 5 is never
// closed. Raw 0..100: d = (1 - mean / 100) x 0.5.
//   band 1 (left to right): 0 | 50 | white | 0       -> d 0.5, 0.25, -, 0.5
//   band 2 (right to left): white | 0 | 0 | white    -> cells 2, 1 at d 0.5
TEST_F(RasterCut, CellPatternsWorkedByHand) {
  const int16_t rows[3][6] = {{0, 0, 50, 100, 0, 0}, {0, 0, 50, 100, 0, 77}, {100, 100, 0, 0, 100, 0}};
  Relief(6, 3, 1.0f, [&](int r, int k) { return rows[r][k]; });
  const float c = std::cos(45.0f * 0.017453292519943295f) / std::sin(45.0f * 0.017453292519943295f);
  const float a = 0.5f * c, b = 0.25f * c, h = -0.5f;  // h: the retract height as ramp end
  ExpectRecords(Body(CellTool(1, 0.25f)),
                {{11, 0.5f, 2.5f, 0}, {11, 0.5f, 2.5f, 0}, {12, 0.5f, 2.5f, a}, {11, 1.5f, 2.5f, 0},
                 {12, 1.5f, 2.5f, b}, {11, 3.5f, 2.5f, 0}, {11, 3.5f, 2.5f, 0}, {12, 3.5f, 2.5f, a},
                 {11, 2.5f, 1.5f, 0}, {11, 2.5f, 1.5f, 0}, {12, 2.5f, 1.5f, a}, {11, 1.5f, 1.5f, 0},
                 {12, 1.5f, 1.5f, a}},
                "pattern 1: a move before each run, a move and a plunge per cell");
  // The ramp of a V-groove runs against the band: from the left going right, from the right going left.
  ExpectRecords(Body(CellTool(2, 0.25f)),
                {{11, 0.5f, 2.5f, 0}, {12, 0.5f - a * c, 2.5f, h}, {12, 0.5f, 2.5f, a}, {12, 0.5f + a * c, 2.5f, h},
                 {12, 1.5f - b * c, 2.5f, h}, {12, 1.5f, 2.5f, b}, {12, 1.5f + b * c, 2.5f, h},
                 {11, 3.5f, 2.5f, 0}, {12, 3.5f - a * c, 2.5f, h}, {12, 3.5f, 2.5f, a}, {12, 3.5f + a * c, 2.5f, h},
                 {11, 2.5f, 1.5f, 0}, {12, 2.5f + a * c, 1.5f, h}, {12, 2.5f, 1.5f, a}, {12, 2.5f - a * c, 1.5f, h},
                 {12, 1.5f + a * c, 1.5f, h}, {12, 1.5f, 1.5f, a}, {12, 1.5f - a * c, 1.5f, h}},
                "pattern 2");
  ExpectRecords(Body(CellTool(3, 0.25f)),
                {{11, 0.5f, 2.5f, 0}, {12, 0.5f, 2.5f, a}, {12, 1.5f, 2.5f, b}, {11, 3.5f, 2.5f, 0},
                 {12, 3.5f, 2.5f, a}, {11, 2.5f, 1.5f, 0}, {12, 2.5f, 1.5f, a}, {12, 1.5f, 1.5f, a}},
                "pattern 3: one record per cell, a line at varying depth");
  // Short lines: the move half a cell back, the line half a cell on, against the band's direction.
  ExpectRecords(Body(CellTool(4, 0.25f)),
                {{11, 0.0f, 2.5f, 0}, {12, 0.5f, 2.5f, a}, {12, 1.0f, 2.5f, a}, {12, 1.5f, 2.5f, b},
                 {12, 2.0f, 2.5f, b}, {11, 3.0f, 2.5f, 0}, {12, 3.5f, 2.5f, a}, {12, 4.0f, 2.5f, a},
                 {11, 3.0f, 1.5f, 0}, {12, 2.5f, 1.5f, a}, {12, 2.0f, 1.5f, a}, {12, 1.5f, 1.5f, a},
                 {12, 1.0f, 1.5f, a}},
                "pattern 4");
}

// The depth threshold: s 0.02 (tip 0.01), half black (mean 50 of 100)
// gives d = 0.5 x 0.02 = 0.01 exactly, a point; mean 51 gives 0.0098, none.
TEST_F(RasterCut, ThresholdIsOneHundredthInclusive) {
  Relief(4, 2, 0.03f, [](int, int k) { return int16_t(k < 2 ? 50 : 51); });
  const std::vector<TPathRecord> body = Body(CellTool(3, 0.01f));
  const float c = std::cos(45.0f * 0.017453292519943295f) / std::sin(45.0f * 0.017453292519943295f);
  ASSERT_EQ(body.size(), 2u) << RecordLines(body);
  EXPECT_EQ(body[1].kind, 12);
  EXPECT_FLOAT_EQ(body[1].z, 0.01f * c);
}

// Rows 2.5 times the pitch (s 1, r 2, rows of 5 mm): a row closes two or
// three bands, and a band no row falls in takes the band before it, the
// nearest row above: the raster keeps its pitch (y 14, 12, ... 2, the
// direction turning at every band). A relief whose bands close fewer than
// two cells gives the head alone.
TEST_F(RasterCut, BandsBetweenCoarseRowsKeepThePitchAndSingleCellBandsWriteNothing) {
  THead h;
  h.columns = 6, h.rows = 3, h.rawMax = 100, h.stepX = 1.0f, h.stepY = 5.0f;
  WriteWorkRelief(Int16Relief(h, [](int, int) { return int16_t(0); }));
  const std::vector<TPathRecord> body = Body(CellTool(3, 0.5f));
  const float v = body.size() > 1 ? float(body[1].z) : 0.0f;
  ExpectRecords(body,
                {{11, 1, 14, 0}, {12, 1, 14, v}, {12, 3, 14, v}, {11, 3, 12, 0}, {12, 3, 12, v}, {12, 1, 12, v},
                 {11, 1, 10, 0}, {12, 1, 10, v}, {12, 3, 10, v}, {11, 3, 8, 0},  {12, 3, 8, v},  {12, 1, 8, v},
                 {11, 1, 6, 0},  {12, 1, 6, v},  {12, 3, 6, v},  {11, 3, 4, 0},  {12, 3, 4, v},  {12, 1, 4, v},
                 {11, 1, 2, 0},  {12, 1, 2, v},  {12, 3, 2, v}},
                "coarse rows");

  Relief(4, 4, 1.0f, [](int, int) { return int16_t(0); });
  EXPECT_EQ(Run(CellTool(1, 0.5f)).size(), kHead);  // r 2: columns 0-2 close one cell, 3 none
}

// A small picture at a fine pitch: 100 x 63 pixels of 1 mm at a pitch of
// 0.5 mm gets a point every 0.5 mm, about 200 x 126 of them (one a pixel
// would give some 6,100), each cell taking the pixel it lies on.
TEST_F(RasterCut, PixelsCoarserThanThePitchGetPointsAtThePitch) {
  Relief(100, 63, 1.0f, [](int r, int k) { return int16_t(k < 50 || r < 30 ? 0 : 100); });
  const std::vector<TPathRecord> body = Body(CellTool(3, 0.125f));  // s 0.25, r 0.5
  std::vector<TPathRecord> points;
  for (const TPathRecord& r : body)
    if (r.kind == 12) points.push_back(r);
  // Black everywhere but the lower right quarter.
  const double cells = (100 / 0.5) * (63 / 0.5) * (1.0 - 0.5 * (33.0 / 63.0));
  EXPECT_GT(double(points.size()), 0.95 * cells);
  EXPECT_LT(double(points.size()), 1.02 * cells);
  int apart = 0;
  for (size_t i = 1; i < points.size(); ++i)
    if (points[i].y == points[i - 1].y) apart += std::fabs(std::fabs(points[i].x - points[i - 1].x) - 0.5f) < 1e-4f ? 1 : 0;
  EXPECT_GT(apart, int(0.95 * double(points.size())));
  for (const TPathRecord& p : points) EXPECT_FALSE(p.x > 50.5f && p.y < 32.5f) << p.x << " " << p.y;
}

// Pattern 5 (s 1.55, A = r / 2, B = r / 3) with cells of two columns:
// band 1 left to right: 3 dots, 2 dots; band 2 right to left: 1 dot, 3 dots.
TEST_F(RasterCut, ClustersWorkedByHand) {
  const core::TPhotoEngravingParams p = DotTool(5, 1.0f);
  const float s = 1.55f, r = 2.0f * s, A = r / 2.0f, B = r / 3.0f, step = 0.75f * r;
  const int16_t rows[3][4] = {{0, 0, 30, 0}, {0, 0, 30, 0}, {0, 0, 60, 0}};
  Relief(4, 3, step, [&](int row, int k) { return rows[row][k]; }, 90);
  const float top = 3.0f * step, y1 = top - (r - s), y2 = top - (2.0f * r - s), x0 = s, x1 = r + s;
  ExpectRecords(Body(p),
                {{11, x0, y1, 0},          {11, x0, y1, 0},          {10, x0, y1, 0},
                 {11, x0, y1 - 2 * B, 0},  {10, x0, y1 - 2 * B, 0},  {11, x0 + A, y1 - B, 0},
                 {10, x0 + A, y1 - B, 0},  {11, x1, y1, 0},          {10, x1, y1, 0},
                 {11, x1 + A, y1 - B, 0},  {10, x1 + A, y1 - B, 0},  {11, x1, y2, 0},
                 {11, x1 + A, y2, 0},      {10, x1 + A, y2, 0},      {11, x0 + 2 * A, y2 - B, 0},
                 {10, x0 + 2 * A, y2 - B, 0}, {11, x0 + A, y2 - 2 * B, 0}, {10, x0 + A, y2 - 2 * B, 0},
                 {11, x0 + A, y2, 0},      {10, x0 + A, y2, 0}},
                "pattern 5");
}

// Error diffusion on black: a dot every third column, left to right at
// 3 and 6; right to left from column 6 the first dot falls on 3 and
// column 0 is never visited.
TEST_F(RasterCut, DiffusionWorkedByHand) {
  const core::TPhotoEngravingParams p = DotTool(7, 1.0f);
  const float s = 0.9f, r = 2.0f * s;
  Relief(7, 4, 1.0f, [](int, int) { return int16_t(0); });
  // Rows of 1 mm with r 1.8: bands {0, 1} and {2, 3}.
  const float top = 4.0f, y1 = top - (r - s), y2 = top - (2.0f * r - s);
  ExpectRecords(Body(p), {{11, 3, y1, 0}, {10, 3, y1, 0}, {11, 6, y1, 0}, {10, 6, y1, 0}, {11, 3, y2, 0}, {10, 3, y2, 0}},
                "pattern 7");
}

// Dither cells of 3 mm (s 1.5, A = B = 1), five cells in one band at
// y 3: scatter 0 puts the dots exactly on the sub-positions.
class Dither : public RasterCut {
 protected:
  static float NextFixed() {
    static const float sequence[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    const float v = sequence[gNext % std::size(sequence)];
    ++gNext;
    return v;
  }
  static inline size_t gNext = 0;
  void SetUp() override {
    RasterCut::SetUp();
    gNext = 0;
    photo::RasterRandomSource = NextFixed;
  }
  // Cells {0, 1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10} of 1.5 mm columns, means as given.
  void Cells(const std::vector<int16_t>& means) {
    Relief(12, 3, 1.5f, [&](int, int k) {
      const int cell = k < 3 ? 0 : (k - 3) / 2 + 1;
      return cell < int(means.size()) ? means[size_t(cell)] : int16_t(100);
    });
  }
  static constexpr float kY = 3.0f;
  static float X(int cell) { return float(cell) * 3.0f + 1.5f; }
};

TEST_F(Dither, ScatterZeroPutsEveryDotOnTheSubPositionList) {
  struct Case {
    uint16_t pattern;
    float tip;  // s = tip x 1.5, 2, 2.5 gives s 1.5 in each
    float step;
    std::vector<std::array<float, 2>> list;
  };
  const Case cases[] = {
      {8, 1.0f, 3.0f / 3.0f, {{0, 0}, {1, 1}, {-1, -1}, {-1, 1}, {1, -1}, {0, 1}, {0, -1}, {-1, 0}, {1, 0}}},
      {9, 0.75f, 3.0f / 4.0f, {{-0.5f, 0.5f}, {1.5f, -1.5f}, {-1.5f, -1.5f}, {1.5f, 1.5f}, {-1.5f, 1.5f}, {0.5f, -0.5f},
                               {-1.5f, -0.5f}, {1.5f, 0.5f}, {-0.5f, -1.5f}, {-0.5f, 1.5f}, {-0.5f, -0.5f}, {0.5f, 0.5f},
                               {-1.5f, 0.5f}, {0.5f, 1.5f}, {1.5f, -0.5f}, {0.5f, -1.5f}}},
      {10, 0.6f, 3.0f / 5.0f, {{-1, 1}, {1, 0},  {0, -2}, {-2, -1}, {1, 2},  {2, -2}, {-1, 0}, {-2, 2}, {2, 1},
                               {1, -1}, {-2, -2}, {-2, 1}, {0, 2},  {2, 0},  {0, -1}, {-1, -2}, {0, 1},  {2, 2},
                               {2, -1}, {-1, -1}, {0, 0},  {1, 1},  {1, -2}, {-2, 0}, {-1, 2}}},
  };
  for (const Case& c : cases) {
    core::TPhotoEngravingParams p = DotTool(c.pattern, c.tip);
    p.DitherScatter = 0.0f;
    Cells({0});  // one black cell: the whole list
    const std::vector<TPathRecord> body = Body(p);
    ASSERT_EQ(body.size(), 1 + 2 * c.list.size()) << c.pattern;
    for (size_t i = 0; i < c.list.size(); ++i) {
      const TPathRecord dot = body[2 + 2 * i];
      EXPECT_EQ(dot.kind, 10);
      EXPECT_NEAR(dot.x, X(0) + c.list[i][0] * c.step, 1e-5) << c.pattern << " dot " << i;
      EXPECT_NEAR(dot.y, kY + c.list[i][1] * c.step, 1e-5) << c.pattern << " dot " << i;
    }
  }
}

// Means 78 give 2 dots (tone 0.22 x 9), mean 97 none (0.03 x 9 rounds to
// 0) but still turns the signs: (+,+), (-,+) without a dot, (+,-), (-,-),
// (+,+). The second dot of the 3 x 3 list lies at (+1, +1) times the signs.
TEST_F(Dither, SignsTurnPerCellAlsoWithoutADot) {
  core::TPhotoEngravingParams p = DotTool(8, 1.0f);
  p.DitherScatter = 0.0f;
  Cells({78, 97, 78, 78, 78});
  const std::vector<TPathRecord> body = Body(p);
  const std::pair<int, std::array<float, 2>> seconds[] = {{0, {1, 1}}, {2, {1, -1}}, {3, {-1, -1}}, {4, {1, 1}}};
  ASSERT_EQ(body.size(), 1u + 4 * 4) << RecordLines(body);  // a move, then 4 cells of 2 dots; the empty cell is no gap
  std::vector<TPathRecord> dots;
  for (const TPathRecord& r : body)
    if (r.kind == 10) dots.push_back(r);
  ASSERT_EQ(dots.size(), 8u);
  for (size_t i = 0; i < 4; ++i) {
    const auto& [cell, sign] = seconds[i];
    EXPECT_FLOAT_EQ(dots[2 * i].x, X(cell)) << cell;
    EXPECT_FLOAT_EQ(dots[2 * i + 1].x, X(cell) + sign[0]) << cell;
    EXPECT_FLOAT_EQ(dots[2 * i + 1].y, kY + sign[1]) << cell;
  }
}

// Scatter 1 with the numbers 0.1, 0.2, 0.3, 0.4: rho 1 moves x, rho 2 y:
// x + (2 rho1 + u - 1) A, y + (2 rho2 + w - 1) B.
TEST_F(Dither, ScatterOneTakesTheNumbersInOrder) {
  core::TPhotoEngravingParams p = DotTool(8, 1.0f);
  p.DitherScatter = 1.0f;
  Cells({78});
  const std::vector<TPathRecord> body = Body(p);
  ASSERT_EQ(body.size(), 5u) << RecordLines(body);
  const float x = X(0), y = kY;
  EXPECT_FLOAT_EQ(body[2].x, x + (2.0f * 1.0f * 0.1f + 0.0f - 1.0f));
  EXPECT_FLOAT_EQ(body[2].y, y + (2.0f * 1.0f * 0.2f + 0.0f - 1.0f));
  EXPECT_FLOAT_EQ(body[4].x, x + (2.0f * 1.0f * 0.3f + 1.0f - 1.0f));
  EXPECT_FLOAT_EQ(body[4].y, y + (2.0f * 1.0f * 0.4f + 1.0f - 1.0f));
}

// Pattern 11 knows no cells: the twelve head records alone, byte for byte
// (box, tool, colour 00800000, the name "RasterCut2", the pitch).
TEST_F(RasterCut, UnknownPatternWritesTheHeadAlone) {
  Relief(6, 3, 1.0f, [](int, int) { return int16_t(0); });
  core::TPhotoEngravingParams p = CellTool(11, 0.25f);
  p.RetractHeight = 0.5f;
  p.MaxDepth = 0.1f;
  const std::vector<TPathRecord> all = Run(p);
  const float c = std::cos(45.0f * 0.017453292519943295f) / std::sin(45.0f * 0.017453292519943295f);
  char box[64];
  std::snprintf(box, sizeof box, "5 6.0000 3.0000 %.4f\n", double(0.5f * c));
  EXPECT_EQ(RecordLines(all),
            "1 0.0000 0.0000 0.0000\n" + std::string(box) +
                "6 1.0000 0.0000 0.0000\n"
                "7 1.0000 0.0000 0.0000\n"
                "150 2.0000 0.2500 45.0000\n"
                "151 00 00 00 00 00 00 00 00 00 00 80 00\n"
                "152 0a 52 61 73 74 65 72 43 75 74 32 00\n"
                "153 08 20 20 20 31 2e 30 30 30 00 00 00\n"
                "154 0.0000 0.0000 0.0000\n"
                "155 0.0000 0.0000 5.0000\n"
                "156 5.0000 0.1000 0.5000\n"
                "157 30000.0000 0.0000 1.0000\n");
}

// The batch is written whenever it cannot take the next record group
// (moves at 4999, dots at 4998, points at 4997 of 5000): every split gives
// the file an unbatched run gives.
TEST_F(RasterCut, BatchSplitsEqualTheUnbatchedOutput) {
  THead h;
  h.columns = 160, h.rows = 120, h.rawMin = 0, h.rawMax = 255, h.stepX = h.stepY = 0.1f;
  WriteWorkRelief(Int16Relief(h, [](int r, int k) { return int16_t((r * 7 + k * 13) % 256); }));
  photo::RasterRandomSource = [] { return 0.5f; };
  for (uint16_t pattern : {1, 4, 9}) {
    core::TPhotoEngravingParams p = pattern == 9 ? DotTool(9, 0.05f) : CellTool(pattern, 0.05f);
    photo::RasterBatchCapacity = 1 << 22;
    Run(p);
    const std::vector<uint8_t> whole = Read("WLayer0.TMP");
    ASSERT_GT(whole.size(), 13u * 6000) << pattern;  // more than one batch of 5000
    for (int capacity : {5000, 12, 13, 15}) {
      photo::RasterBatchCapacity = capacity;
      Run(p);
      EXPECT_EQ(Read("WLayer0.TMP"), whole) << "pattern " << pattern << ", batches of " << capacity;
    }
  }
}

// A picture whose darkest grey is not black (a relief whose raw range does
// not start at 0) is cut as the same picture moved down to 0: its darkest
// cells the full depth, its lightest none.
TEST_F(RasterCut, ARangeAboveZeroCutsAsTheSameRangeFromZero) {
  photo::RasterRandomSource = [] { return 0.5f; };
  const auto cell = [](int r, int k) { return int16_t((r * 7 + k * 13) % 101); };
  for (uint16_t pattern : {1, 9}) {
    const core::TPhotoEngravingParams p = pattern == 9 ? DotTool(9, 0.05f) : CellTool(pattern, 0.05f);
    THead h;
    h.columns = 60, h.rows = 40, h.rawMin = 0, h.rawMax = 100, h.stepX = h.stepY = 0.1f;
    WriteWorkRelief(Int16Relief(h, cell));
    const std::vector<TPathRecord> fromZero = Run(p);
    ASSERT_GT(fromZero.size(), kHead + 100) << "pattern " << pattern;
    h.rawMin = 110, h.rawMax = 210;
    WriteWorkRelief(Int16Relief(h, [&](int r, int k) { return int16_t(cell(r, k) + 110); }));
    EXPECT_EQ(RecordLines(Run(p)), RecordLines(fromZero)) << "pattern " << pattern;
  }
}

// Tool values that would give infinite sizes or an endless band loop, and
// reliefs the generator cannot read, are refused with a message before
// anything is emptied.
TEST_F(RasterCut, RefusesBadToolValuesAndReliefsAndChangesNothing) {
  Relief(6, 3, 1.0f, [](int, int) { return int16_t(0); });
  std::ofstream(Path("WLayer0.TMP"), std::ios::binary) << "kept";
  std::ofstream(Path("WLayer3.TMP"), std::ios::binary) << "kept too";
  struct Case {
    const char* what;
    std::function<void(core::TPhotoEngravingParams&)> change;
  };
  const Case cases[] = {
      {"tip 0", [](auto& p) { p.TipWidth = 0.0f; }},
      {"angle 0 (the dither dialog allows it)", [](auto& p) { p.ToolAngle = 0.0f, p.RasterPattern = 9; }},
      {"angle 90", [](auto& p) { p.ToolAngle = 90.0f; }},
      {"pitch 0 (PointMatrix rounds to 0)", [](auto& p) { p.PointMatrix = 0.4f; }},
      {"dither density -1: pitch 0", [](auto& p) { p.RasterPattern = 8, p.DitherDensity = -1.0f; }},
      {"no number", [](auto& p) { p.TipWidth = std::nanf(""); }},
  };
  int boxes = 0;
  for (const Case& c : cases) {
    core::TPhotoEngravingParams p = CellTool(1, 0.25f);
    c.change(p);
    Start("answer ok\nwait 100000000\n");
    EXPECT_EQ(RasterCutGenerate(drawing::ToolPathLayerFileName(0), p), TRasterStatus::Refused) << c.what;
    EXPECT_EQ(Boxes(), 1u) << c.what;
    ++boxes;
  }
  const std::function<std::vector<uint8_t>()> reliefs[] = {
      [] {  // float rows
        THead h;
        h.columns = 6, h.rows = 3, h.rawMax = 100;
        return relief_test::FloatRelief(h, [](int, int) { return 1.0f; });
      },
      [] {  // no tone range
        THead h;
        h.columns = 6, h.rows = 3, h.rawMin = 40, h.rawMax = 40;
        return Int16Relief(h, [](int, int) { return int16_t(40); });
      },
      [] {  // a step of 0
        THead h;
        h.columns = 6, h.rows = 3, h.rawMax = 100, h.stepX = 0.0f;
        return Int16Relief(h, [](int, int) { return int16_t(0); });
      },
      [] {  // rows so coarse that the bands would never end
        THead h;
        h.columns = 6, h.rows = 3, h.rawMax = 100, h.stepY = 1.0e30f;
        return Int16Relief(h, [](int, int) { return int16_t(0); });
      },
      [] { return std::vector<uint8_t>(40, 0); },  // shorter than a head
  };
  for (const auto& make : reliefs) {
    WriteWorkRelief(make());
    Start("answer ok\nwait 100000000\n");
    EXPECT_EQ(RasterCutGenerate(drawing::ToolPathLayerFileName(0), CellTool(1, 0.25f)), TRasterStatus::Refused);
    EXPECT_EQ(Boxes(), 1u);
  }
  EXPECT_EQ(test_support::ReadFile(Path("WLayer0.TMP")), "kept");
  EXPECT_EQ(test_support::ReadFile(Path("WLayer3.TMP")), "kept too");
}

// Cells without data are left out of the means; a cell of holes alone
// gives no point (it would otherwise count as black).
TEST_F(RasterCut, HolesAreLeftOutOfTheMeans) {
  const int16_t hole = core::kReliefHoleRaw;
  const int16_t rows[2][6] = {{hole, 100, hole, 0, 0, 0}, {hole, 100, hole, 0, 0, 0}};
  Relief(6, 3, 1.0f, [&](int r, int k) { return r < 2 ? rows[r][k] : int16_t(0); });
  // Cells {0, 1} (white and holes: none), {2} (holes alone: none), {3} at x 2.5, {4}.
  const std::vector<TPathRecord> body = Body(CellTool(3, 0.25f));
  ASSERT_GE(body.size(), 1u);
  EXPECT_EQ(body[0].kind, 11);
  EXPECT_FLOAT_EQ(body[0].x, 2.5f) << RecordLines(body);
}

// Every tool-path layer file is emptied, and a run replaces what was there.
TEST_F(RasterCut, RunEmptiesAllToolPathLayers) {
  Relief(6, 3, 1.0f, [](int, int) { return int16_t(0); });
  for (int n = 0; n < 16; ++n) std::ofstream(Path("WLayer" + std::to_string(n) + ".TMP")) << "old";
  Run(CellTool(1, 0.25f));
  for (int n = 1; n < 16; ++n) EXPECT_EQ(Read("WLayer" + std::to_string(n) + ".TMP").size(), 0u) << n;
  EXPECT_EQ(Read("WLayer0.TMP").size() % 13, 0u);
}

// Golden record lists of the ten patterns on a 12 x 8 picture: two rows of
// a grey ramp, two white, two of the ramp reversed, two black. The dither
// patterns draw their scatter from a fixed sequence.
TEST_F(RasterCut, GoldenListsOfTheTenPatterns) {
  Relief(
      12, 8, 1.0f,
      [](int r, int k) {
        if (r < 2) return int16_t(k * 255 / 11);
        if (r < 4) return int16_t(255);
        if (r < 6) return int16_t(255 - k * 255 / 11);
        return int16_t(0);
      },
      255);
  static uint32_t state = 0;
  photo::RasterRandomSource = [] {
    state = state * 1103515245u + 12345u;
    return float((state >> 8) & 0xFFFF) / 65536.0f;
  };
  const bool regenerate = test_support::WriteGoldens();
  for (uint16_t pattern = 1; pattern <= 10; ++pattern) {
    state = 1;
    const core::TPhotoEngravingParams p = pattern <= 4 ? CellTool(pattern, 0.25f) : DotTool(pattern, 0.4f);
    const std::string got = RecordLines(Run(p));
    const std::string file =
        std::string(HOLVANE_TEST_FIXTURES) + "/raster/pattern" + std::to_string(pattern) + ".txt";
    if (regenerate) std::ofstream(file, std::ios::binary) << got;
    EXPECT_EQ(got, test_support::ReadFile(file)) << "pattern " << pattern;
  }
}

}  // namespace

namespace {

// Esc confirmed while the raster runs: the records made so far stay, the
// beginning of what the whole run writes, and the run says it was cancelled.
TEST_F(RasterCut, EscKeepsTheRecordsMadeSoFar) {
  Relief(40, 300, 1.0f, [](int r, int k) { return int16_t((r + k) % 90); });
  const core::TPhotoEngravingParams p = CellTool(1, 0.25f);  // a band every row
  const std::vector<uint8_t> whole = (Run(p), Read("WLayer0.TMP"));
  std::string script = "wait 10\n";
  for (int i = 0; i < 20; ++i) script += "move 5 5\n";
  Start(script + "key Esc\nanswer yes\nwait 100000000\n");
  EXPECT_EQ(RasterCutGenerate(drawing::ToolPathLayerFileName(0), p), TRasterStatus::Cancelled);
  const std::vector<uint8_t> kept = Read("WLayer0.TMP");
  EXPECT_GT(kept.size(), 13u * (kHead + 40)) << "no band written";
  ASSERT_LT(kept.size(), whole.size());
  EXPECT_TRUE(std::equal(kept.begin(), kept.end(), whole.begin()));
}

}  // namespace
