#include "photo/relief_depth_sampling.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "photo/photo_fixture.hpp"
#include "relief/relief_grids.hpp"

namespace {

using core::TPathRecord;
using photo_test::Int16Relief;
using photo_test::RecordLines;
using photo_test::THead;

std::vector<uint8_t> RecordBytes(const std::vector<TPathRecord>& r) {
  std::vector<uint8_t> b(r.size() * sizeof(TPathRecord));
  if (!r.empty()) std::memcpy(b.data(), r.data(), b.size());
  return b;
}

class DepthSampling : public photo_test::PhotoFixture {
 protected:
  void TearDown() override {
    photo::ResetReliefDepthSamplingState();
    photo_test::PhotoFixture::TearDown();
  }
  // The 3 x 3 relief: cell (r, k) at x = k, y = 2 - r; depth (800 - v) / 100.
  static std::vector<uint8_t> Grid3x3(float zOffset = 0) {
    THead h;
    h.rows = h.columns = 3, h.rawMin = 0, h.rawMax = 800, h.zOffset = zOffset;
    const int16_t v[3][3] = {{100, 200, 300}, {400, 500, 600}, {700, 800, 0}};
    return Int16Relief(h, [&](int r, int k) { return v[r][k]; });
  }
  relief::TReliefGrid Load(const std::string& name) {
    relief::TReliefGrid grid;
    relief::LoadReliefGrid(Path(name), grid);
    return grid;
  }
  void WritePattern(const std::vector<TPathRecord>& r) { Write("VekAR1.TMP", RecordBytes(r)); }
  // "SRELAR1.TMR": n x n cells of `step` mm, heights a * sin(r fr) cos(k fc),
  // holes where (r hr + k hk) % every is 0.
  struct THoles {
    int hr, hk, every;
  };
  struct TWaves {
    double a, fr, fc;
  };
  void WriteWavesWithHoles(int n, float step, THoles holes, TWaves waves) {
    THead h;
    h.rows = h.columns = n, h.rawMin = -1000, h.rawMax = 1000, h.stepX = h.stepY = step;
    Write("SRELAR1.TMR", Int16Relief(h, [&](int r, int k) {
            if ((r * holes.hr + k * holes.hk) % holes.every == 0) return core::kReliefHoleRaw;
            return int16_t(std::lround(waves.a * std::sin(r * waves.fr) * std::cos(k * waves.fc)));
          }));
  }
  bool Sample(float tolerance, float& largest) {
    relief::TReliefGrid grid = Load("SRELAR1.TMR");
    return photo::SampleReliefAlongPath(Path("VekAR1.TMP"), Path("VekAR2.TMP"), Path("SRELAR1.TMR"), tolerance,
                                        largest, grid.header.StepX, 0.0f, grid.header);
  }
};

TEST_F(DepthSampling, BilinearDepthsOnAThreeByThreeGrid) {
  struct Case {
    float x, y;
    float depth;
    bool counted;
  };
  const Case cases[] = {
      {0, 0, 1.0f, true},         // the bottom-left cell, 700
      {0.5f, 0.5f, 2.0f, true},   // mean of 700, 800, 400, 500
      {1.25f, 0.5f, 2.375f, true},
      {0.5f, 1.75f, 5.75f, true},
      {1.999f, 0, 0.0799f, true},  // towards the hole-free corner 0: 800 - 799.2 ... below
      {-0.01f, 1, 0, false},       // left of the grid
      {2, 1, 0, false},            // the outermost column
      {1, 2, 0, false},            // the top row
      {1, -0.001f, 0, false},      // below the grid
      {5, 5, 0, false},
  };
  Write("R.TMR", Grid3x3());
  const relief::TReliefGrid grid = Load("R.TMR");
  const photo::TReliefDepthField field = photo::MakeReliefDepthField(grid, 0);
  for (const Case& c : cases) {
    bool counted = !c.counted;
    const float d = photo::ReliefDepthAt(field, c.x, c.y, counted);
    EXPECT_EQ(counted, c.counted) << c.x << "," << c.y;
    if (c.x == 1.999f) {
      // v = 800 + (0 - 800) 0.999 = 0.8: depth 7.992
      EXPECT_NEAR(d, 7.992f, 1e-4f);
    } else {
      EXPECT_NEAR(d, c.depth, 1e-5f) << c.x << "," << c.y;
    }
  }
  // Absolute heights: max(0, -Z origin) - v x z scale.
  Write("A.TMR", Grid3x3(-10.0f));
  const relief::TReliefGrid absolute = Load("A.TMR");
  bool counted = false;
  EXPECT_NEAR(photo::ReliefDepthAt(photo::MakeReliefDepthField(absolute, 1), 0, 0, counted), 3.0f, 1e-5f);
  // Float rows: z maximum - v.
  THead fh;
  fh.rows = fh.columns = 3, fh.zMin = 0, fh.zMax = 4;
  Write("F.TMR", relief_test::FloatRelief(fh, [](int r, int k) { return float(r + k); }));
  const relief::TReliefGrid floats = Load("F.TMR");
  EXPECT_NEAR(photo::ReliefDepthAt(photo::MakeReliefDepthField(floats, 0), 0.5f, 0.5f, counted), 4.0f - 2.0f,
              1e-5f);
}

// A cell without data (-32767) would read as a height far below the relief
// and plunge the tool: every sample touching it is "no cut", and the
// largest depth is that of the real cells.
TEST_F(DepthSampling, NoDataCellsGiveNoCut) {
  THead h;
  h.rows = h.columns = 5, h.rawMin = 0, h.rawMax = 100;
  Write("SRELAR1.TMR", Int16Relief(h, [](int r, int k) { return int16_t(r == 2 && k == 2 ? -32767 : 0); }));
  WritePattern({{11, 0, 2.2f, 0}, {10, 3.9f, 2.2f, 0}});
  float largest = -1;
  ASSERT_TRUE(Sample(0.001f, largest));
  EXPECT_FLOAT_EQ(largest, 1.0f);
  const std::vector<TPathRecord> r = Records("VekAR2.TMP");
  bool sawHole = false;
  for (const TPathRecord& p : r) {
    const float x = p.x, z = p.z;
    if (x > 1 && x < 3) {
      EXPECT_EQ(z, 0.0f) << x;
      sawHole = true;
    } else {
      EXPECT_LE(z, 1.0f) << x;
    }
  }
  EXPECT_TRUE(sawHole) << RecordLines(r);

  // Float rows: -9999.999 and below mark their holes.
  THead fh;
  fh.rows = fh.columns = 5, fh.zMin = 0, fh.zMax = 2;
  Write("SRELAR1.TMR",
        relief_test::FloatRelief(fh, [](int r, int k) { return r == 2 && k == 2 ? -9999.999f : 0.5f; }));
  ASSERT_TRUE(Sample(0.001f, largest));
  EXPECT_FLOAT_EQ(largest, 1.5f);
  for (const TPathRecord& p : Records("VekAR2.TMP")) {
    const float x = p.x, z = p.z;
    if (x > 1 && x < 3) {
      EXPECT_EQ(z, 0.0f) << x;
    }
  }
}

// Sampling writes a move at each line's start (z 0), the depth there, and
// a segment shorter than the step only by its end.
TEST_F(DepthSampling, ShortSegmentWritesOnlyItsEnd) {
  Write("SRELAR1.TMR", Grid3x3());
  WritePattern({{11, 0.2f, 0.2f, 0}, {10, 0.5f, 0.2f, 0}});
  float largest = 0;
  ASSERT_TRUE(Sample(0.001f, largest));
  // (0.2, 0.2): 700 + 100 x 0.2 = 720, + (420 - 720) x 0.2 = 660: 1.4
  // (0.5, 0.2): 750 + (450 - 750) x 0.2 = 690: 1.1
  EXPECT_EQ(RecordLines(Records("VekAR2.TMP")),
            "11 0.2000 0.2000 0.0000\n12 0.2000 0.2000 1.4000\n12 0.5000 0.2000 1.1000\n");
  EXPECT_FLOAT_EQ(largest, 1.4f);
}

// The thinning drops samples only where the written polyline passes within
// the tolerance of them.
TEST_F(DepthSampling, DroppedSamplesLieWithinTheTolerance) {
  THead h;
  h.rows = h.columns = 40, h.rawMin = -1000, h.rawMax = 1000, h.stepX = h.stepY = 0.5f;
  Write("SRELAR1.TMR", Int16Relief(h, [](int r, int k) {
          return int16_t(std::lround(200 * std::sin(r * 0.21) * std::cos(k * 0.17)));
        }));
  const std::vector<TPathRecord> pattern{{11, 0.3f, 0.4f, 0}, {10, 19.1f, 18.7f, 0}, {10, 19.2f, 1.0f, 0},
                                         {11, 1, 10, 0},      {10, 18, 10.3f, 0}};
  WritePattern(pattern);
  const float tolerance = 0.02f;
  float largest = 0;
  ASSERT_TRUE(Sample(tolerance, largest));
  const std::vector<TPathRecord> written = Records("VekAR2.TMP");
  const relief::TReliefGrid grid = Load("SRELAR1.TMR");
  const photo::TReliefDepthField field = photo::MakeReliefDepthField(grid, 0);
  // Distance of a point to the written polyline (3D), over all its pieces.
  const auto distance = [&](double x, double y, double z) {
    double best = 1e9;
    for (size_t i = 1; i < written.size(); ++i) {
      const TPathRecord& a = written[i - 1];
      const TPathRecord& b = written[i];
      if (b.kind != 12 || a.kind != 12) continue;
      const double ax = a.x, ay = a.y, az = a.z, bx = b.x, by = b.y, bz = b.z;
      const double dx = bx - ax, dy = by - ay, dz = bz - az, len2 = dx * dx + dy * dy + dz * dz;
      double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy + (z - az) * dz) / len2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy, z - az - t * dz));
    }
    return best;
  };
  size_t samples = 0;
  for (size_t i = 1; i < pattern.size(); ++i) {
    if (pattern[i].kind != 10) continue;
    const double px = pattern[i - 1].x, py = pattern[i - 1].y, qx = pattern[i].x, qy = pattern[i].y;
    const long m = long(std::max(std::fabs(qx - px), std::fabs(qy - py)) / 0.5) + 1;
    for (long k = 1; k <= m; ++k, ++samples) {
      const float x = float(px + (qx - px) * double(k) / double(m)), y = float(py + (qy - py) * double(k) / double(m));
      bool counted = false;
      const float z = photo::ReliefDepthAt(field, x, y, counted);
      EXPECT_LE(distance(x, y, z), tolerance + 1e-4) << x << "," << y;
    }
  }
  EXPECT_LT(written.size(), samples);  // some were dropped
  EXPECT_GT(largest, 10.0f);  // depths (1000 - v) / 100 lie between 8 and 12
}

// Samples along a row take the row's part of the lookup once: each depth
// written is still the point lookup's, on rows between and on grid rows, by
// holes, at the edges and outside the grid.
TEST_F(DepthSampling, RowSamplesKeepThePointDepths) {
  WriteWavesWithHoles(40, 0.5f, {7, 3, 23}, {300, 0.37, 0.29});
  std::vector<TPathRecord> pattern;
  for (const float y : {-0.0f, 0.0f, 0.25f, 5.0f, 7.3f, 19.25f, 19.5f, 19.6f, 25.0f}) {
    pattern.push_back({11, -1.0f, y, 0});
    pattern.push_back({10, 21.3f, y, 0});
    pattern.push_back({10, 0.7f, y, 0});  // and back
  }
  WritePattern(pattern);
  float largest = 0;
  ASSERT_TRUE(Sample(0.0f, largest));
  const relief::TReliefGrid grid = Load("SRELAR1.TMR");
  const photo::TReliefDepthField field = photo::MakeReliefDepthField(grid, 0);
  size_t checked = 0;
  for (const TPathRecord& r : Records("VekAR2.TMP")) {
    if (r.kind != 12) continue;
    const float x = r.x, y = r.y, z = r.z;  // the records are packed
    bool counted = false;
    ASSERT_EQ(z, photo::ReliefDepthAt(field, x, y, counted)) << x << "," << y;
    ++checked;
  }
  EXPECT_GT(checked, 200u);
}

// A pattern of many lines is shared among threads in pieces parted at line
// starts and written as one thread writes it, to the byte, with the same
// largest depth: over holes, off the grid, with lines that do not move,
// repeated line starts and points that are not numbers, in one round of
// pieces and in several, thinned and not.
TEST_F(DepthSampling, ThreadsWriteTheFileOfOneThread) {
  WriteWavesWithHoles(200, 0.1f, {11, 5, 37}, {900, 0.05, 0.07});
  std::vector<TPathRecord> pattern;
  for (int i = 0; i < 2400; ++i) {
    const float y = -1.0f + 22.0f * float((i * 7) % 2400) / 2400.0f;
    pattern.push_back({11, -2.0f, y, 0});
    if (i % 97 == 0) pattern.push_back({11, -2.0f, y, 0});
    pattern.push_back({10, 22.0f, y + 0.3f * float(i % 3), 0});
    if (i % 53 == 0) pattern.push_back({10, NAN, y, 0});
    if (i % 41 == 0) pattern.push_back({10, 22.0f, y + 0.3f * float(i % 3), 0});
    pattern.push_back({10, 1.0f + float(i % 5), y, 0});
  }
  WritePattern(pattern);
  for (const float tolerance : {0.0f, 0.01f}) {
    photo::SamplingThreads = 1;
    float alone = 0;
    ASSERT_TRUE(Sample(tolerance, alone));
    const std::vector<uint8_t> one = Read("VekAR2.TMP");
    ASSERT_GT(one.size(), 100000 * sizeof(TPathRecord));  // more than a block written at once
    for (const unsigned threads : {2u, 4u, 8u}) {  // two take two rounds of pieces, four and eight one
      photo::SamplingThreads = threads;
      float shared = 0;
      ASSERT_TRUE(Sample(tolerance, shared));
      EXPECT_TRUE(Read("VekAR2.TMP") == one) << threads << " threads, tolerance " << tolerance;
      EXPECT_EQ(shared, alone);
    }
  }
}

// A relief that cannot be loaded stops the sampling before it reads or
// writes anything.
TEST_F(DepthSampling, MissingReliefStopsAtOnce) {
  WritePattern({{11, 0, 0, 0}, {10, 1, 1, 0}});
  const std::vector<uint8_t> old{7, 7, 7};
  Write("VekAR2.TMP", old);
  core::TReliefHeader header{};
  float largest = 5;
  core::FileErrorState = 0;
  EXPECT_FALSE(photo::SampleReliefAlongPath(Path("VekAR1.TMP"), Path("VekAR2.TMP"), Path("NONE.TMR"), 0.001f,
                                            largest, 1.0f, 0.0f, header));
  EXPECT_EQ(core::FileErrorState, 1102);
  EXPECT_EQ(largest, 0.0f);
  EXPECT_EQ(Read("VekAR2.TMP"), old);
}

TEST_F(DepthSampling, PassCountAndBands) {
  struct Count {
    float range, perPass;
    int32_t passes;
  };
  const Count counts[] = {{0.5f, 1.0f, 1}, {2.0f, 1.0f, 3}, {1.99f, 1.0f, 2}, {1000, 1.0f, 99}, {0, 0.1f, 1}};
  for (const Count& c : counts) EXPECT_EQ(photo::DepthPassCount(c.range, c.perPass), c.passes) << c.range;
  const float refused[] = {0.0f, -1.0f, std::nanf("")};
  for (float perPass : refused) {
    Start("answer ok\nwait 100000000\n");
    ObserveBoxes();
    EXPECT_EQ(photo::DepthPassCount(2.0f, perPass), 0) << perPass;
    EXPECT_EQ(BoxTexts().size(), 1u) << perPass;
  }
  struct Band {
    float zmin, zmax;
    int32_t n, k;
    uint8_t first;
    float tolerance, lower, upper;
  };
  const Band bands[] = {
      {0, 0.5f, 1, 1, 1, 0.001f, 0.0012f, 0.51f},   // one pass just below the surface
      {0, 0.5f, 1, 1, 0, 0.001f, 0.0f, 0.51f},      // without the first-pass flag
      {0, 0.5f, 1, 1, 1, 0.00001f, 0.0002f, 0.51f}, // a tiny tolerance
      {0, 3.0f, 3, 2, 1, 0.001f, 1.0f, 2.01f},
      {0, 3.0f, 500, 100, 1, 0.001f, 2.97f, 3.01f}, // held to 100 passes
      {-1, 1.0f, 2, 1, 1, 0.001f, -0.9988f, 0.01f}, // a box reaching above 0
      {0.5f, 2.5f, 2, 2, 1, 0.001f, 1.25f, 2.51f},  // zmin above 0 counts as 0
  };
  for (const Band& b : bands) {
    float lower = -5, upper = -5;
    photo::DepthPassBand(b.zmin, b.zmax, b.n, b.k, b.first, b.tolerance, lower, upper);
    EXPECT_NEAR(lower, b.lower, 1e-6f) << b.zmax << " " << b.k;
    EXPECT_NEAR(upper, b.upper, 1e-6f) << b.zmax << " " << b.k;
  }
}

TEST_F(DepthSampling, PassClipsMergesAndRamps) {
  struct Case {
    const char* what;
    std::vector<TPathRecord> path;
    float lower, upper;
    const char* expected;
  };
  const Case cases[] = {
      {"clipped at the upper level, dropped above the lower",
       {{11, 0, 0, 0}, {12, 0, 0, 0.5f}, {12, 1, 0, 2.0f}, {12, 2, 0, 2.5f}, {12, 3, 0, 0.2f}, {12, 4, 0, 1.5f}},
       1.0f, 2.0f,
       "11 0.0000 0.0000 0.0000\n12 0.0000 0.0000 0.5000\n12 1.0000 0.0000 2.0000\n12 2.0000 0.0000 2.0000\n"
       "11 3.0000 0.0000 0.0000\n12 3.0000 0.0000 0.2000\n12 4.0000 0.0000 1.5000\n"},
      {"exactly collinear points merge",
       {{11, 0, 0, 0}, {12, 0, 0, 1.5f}, {12, 1, 0, 1.5f}, {12, 2, 0, 1.5f}, {12, 3, 0, 1.5f}},
       1.0f, 2.0f, "11 0.0000 0.0000 0.0000\n12 0.0000 0.0000 1.5000\n12 3.0000 0.0000 1.5000\n"},
      {"nearly collinear points stay",
       {{11, 0, 0, 0}, {12, 0, 0, 1.5f}, {12, 1, 0, 1.5f}, {12, 2, 0, 1.5001f}, {12, 3, 0, 1.5f}},
       1.0f, 2.0f,
       "11 0.0000 0.0000 0.0000\n12 0.0000 0.0000 1.5000\n12 1.0000 0.0000 1.5000\n12 2.0000 0.0000 1.5001\n"
       "12 3.0000 0.0000 1.5000\n"},
      {"a line record cuts at the box's deepest level",
       {{11, 5, 5, 0}, {10, 6, 5, 0}}, 1.0f, 2.0f,
       "11 5.0000 5.0000 0.0000\n12 5.0000 5.0000 2.0000\n12 6.0000 5.0000 2.0000\n"},
      {"nothing in the band", {{11, 0, 0, 0}, {12, 0, 0, 0.5f}, {12, 1, 0, 0.9f}}, 1.0f, 2.0f, ""},
  };
  for (const Case& c : cases) {
    std::vector<TPathRecord> out;
    photo::DepthPassRecords(c.path.data(), c.path.size(), 3.0f, c.lower, c.upper, out);
    EXPECT_EQ(RecordLines(out), c.expected) << c.what;
  }
}

// The passes go behind the output's tool records; a band no point reaches
// appends nothing, and an earlier error writes nothing at all.
TEST_F(DepthSampling, PassesAppendBehindTheToolRecords) {
  const std::vector<TPathRecord> head(12, TPathRecord{157, 1, 2, 3});
  const std::vector<TPathRecord> path{{11, 0, 0, 0}, {12, 0, 0, 0.5f}, {12, 1, 0, 0.9f}, {12, 2, 0, 0.4f}};
  Write("WLayer0.TMP", RecordBytes(head));
  Write("VekAR2.TMP", RecordBytes(path));
  core::TBox3D box{};
  box.min = TPathRecord{1, 0, 0, 0};
  box.max = TPathRecord{5, 2, 0, 3.0f};
  core::FileErrorState = 0;
  ASSERT_TRUE(photo::WriteDepthPasses(Path("VekAR2.TMP"), Path("WLayer0.TMP"), box, 3, 1, 0.001f));
  const std::vector<TPathRecord> out = Layer0();
  ASSERT_EQ(out.size(), 12u + 4u);
  EXPECT_EQ(RecordLines(out, 12),
            "11 0.0000 0.0000 0.0000\n12 0.0000 0.0000 0.5000\n12 1.0000 0.0000 0.9000\n"
            "12 2.0000 0.0000 0.4000\n");
  // One band by itself into the pass file: the second band holds nothing.
  Write("VekAR3.TMP", {1, 2, 3});
  ASSERT_TRUE(photo::WriteDepthPass(Path("VekAR2.TMP"), Path("VekAR3.TMP"), box, 1.0f, 2.01f));
  ASSERT_TRUE(std::filesystem::exists(Path("VekAR3.TMP")));
  EXPECT_TRUE(Read("VekAR3.TMP").empty());
  ASSERT_TRUE(photo::WriteDepthPass(Path("VekAR2.TMP"), Path("VekAR3.TMP"), box, 0.0012f, 1.01f));
  EXPECT_EQ(Records("VekAR3.TMP").size(), 4u);

  const std::vector<uint8_t> before = Read("WLayer0.TMP");
  core::FileErrorState = 1;
  EXPECT_FALSE(photo::WriteDepthPasses(Path("VekAR2.TMP"), Path("WLayer0.TMP"), box, 3, 1, 0.001f));
  EXPECT_EQ(Read("WLayer0.TMP"), before);
}

}  // namespace
