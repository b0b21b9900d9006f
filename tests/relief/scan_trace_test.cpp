// The scan bitmap: a relief sliced into it, grown, and its outlines traced.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/path_records.hpp"
#include "relief/outline_tracer.hpp"
#include "relief/picture_fixture.hpp"
#include "relief/relief_slice.hpp"
#include "relief/scan_bitmap.hpp"
#include "ui/view_transform.hpp"

namespace {

using relief_test::Int16Relief;
using relief_test::THead;
using relief::TTracePoint;
using Contours = std::vector<std::vector<TTracePoint>>;

constexpr int16_t kHole = -32767;

// A bitmap of w x h pixels (w a multiple of 8), rows top first.
struct TBits {
  int w, h;
  std::vector<uint8_t> bytes;
  TBits(int width, int height) : w(width), h(height), bytes(size_t(width / 8 * height), 0) {}
  bool Get(int x, int y) const { return (bytes[size_t(y * (w / 8) + x / 8)] & (0x80 >> (x % 8))) != 0; }
  void Set(int x, int y, bool on = true) {
    uint8_t& b = bytes[size_t(y * (w / 8) + x / 8)];
    b = on ? uint8_t(b | 0x80 >> (x % 8)) : uint8_t(b & ~(0x80 >> (x % 8)));
  }
  void Fill(int x1, int y1, int x2, int y2, bool on = true) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) Set(x, y, on);
  }
  int Count() const {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += Get(x, y);
    return n;
  }
};

double SignedArea(const std::vector<TTracePoint>& c) {
  double a = 0;
  for (size_t i = 0; i + 1 < c.size(); ++i) a += double(c[i].x) * c[i + 1].y - double(c[i + 1].x) * c[i].y;
  return a / 2;
}

double Perimeter(const std::vector<TTracePoint>& c) {
  double p = 0;
  for (size_t i = 0; i + 1 < c.size(); ++i) p += std::hypot(c[i + 1].x - c[i].x, c[i + 1].y - c[i].y);
  return p;
}

Contours Trace(const TBits& b, uint8_t mode = 0, uint8_t tolerance = 1) {
  Contours c;
  EXPECT_TRUE(relief::TraceBitmap(b.bytes, b.w, b.h, tolerance, mode, c));
  for (const auto& contour : c) EXPECT_EQ(contour.front(), contour.back()) << "a contour ends where it starts";
  return c;
}

class ScanTrace : public relief_test::PictureFixture {
 protected:
  void SetUp() override {
    PictureFixture::SetUp();
    relief::ResetScanBitmapState();
  }
  void TearDown() override {
    relief::ResetScanBitmapState();
    PictureFixture::TearDown();
  }
  TBits ReadBitmap() const {
    TBits b(relief::ScanBitmapWidth, relief::ScanBitmapHeight);
    const std::vector<uint8_t> file = Read("Scan0.TMP");
    EXPECT_EQ(file.size(), b.bytes.size());
    if (file.size() == b.bytes.size()) b.bytes = file;
    return b;
  }
  void WriteBitmap(const TBits& b) {
    Write("Scan0.TMP", b.bytes);
    relief::EnsureScanBitmapInfo();
    relief::ScanBitmapWidth = b.w, relief::ScanBitmapHeight = b.h;
    relief::StoreScanBitmapInfo();
  }
};

TEST_F(ScanTrace, SlicingSetsThePixelsAtOrAboveTheLevel) {
  // 5 rows, 10 columns, raw 0..100, heights -1 .. 0 mm; one hole.
  const THead head{.rows = 5, .columns = 10, .rawMin = 0, .rawMax = 100, .zScale = 0.01f, .zOffset = -1};
  const auto cell = [](int r, int k) { return int16_t(r == 2 && k == 9 ? kHole : 10 * k + 2 * r + (k == 9) * 2); };
  Write("r.TMR", Int16Relief(head, cell));
  const struct {
    bool depth;
    float z;
    int level;
  } cases[] = {
      {false, 0.05f, 95},  // 0.05 mm below the highest cell
      {true, 0.5f, 50},    // at the height -0.5 mm
      {false, 0, 100},     // at the highest cell
      {false, 5, 2},       // never below the lowest cell + 2
  };
  for (const auto& c : cases) {
    ASSERT_EQ(relief::SliceReliefToBitmap("r.TMR", "Scan0.TMP", c.depth, c.z), 1);
    EXPECT_EQ(relief::ScanBitmapWidth, 16);
    EXPECT_EQ(relief::ScanBitmapHeight, 7);
    const TBits b = ReadBitmap();
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 16; ++x) {
        const int r = y - 1, k = x - 1;
        const bool inside = r >= 0 && r < 5 && k >= 0 && k < 10;
        const bool set = inside && cell(r, k) != kHole && cell(r, k) >= c.level;
        ASSERT_EQ(b.Get(x, y), set) << "level " << c.level << " pixel " << x << "," << y;
      }
  }
}

TEST_F(ScanTrace, GrowingSetsTheNeighboursAndClearsTheFrame) {
  TBits b(24, 8);
  b.Set(10, 4);
  b.Set(0, 0);  // a frame pixel: not kept, but it grows into its neighbour
  WriteBitmap(b);
  ASSERT_TRUE(relief::GrowScanBitmap());
  const TBits g = ReadBitmap();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 24; ++x) {
      const bool block = std::abs(x - 10) <= 1 && std::abs(y - 4) <= 1;
      EXPECT_EQ(g.Get(x, y), block || (x == 1 && y == 1)) << x << "," << y;
    }
}

TEST_F(ScanTrace, SlicingAndGrowthTakeReliefsWiderThan16382Columns) {
  const THead head{.rows = 3, .columns = 20000, .rawMin = 0, .rawMax = 100};
  Write("wide.TMR", Int16Relief(head, [](int r, int k) { return int16_t(r == 1 && k == 19990 ? 100 : 0); }));
  ASSERT_EQ(relief::SliceReliefToBitmap("wide.TMR", "Scan0.TMP", false, 0), 1);
  EXPECT_EQ(relief::ScanBitmapWidth, 20008);
  EXPECT_EQ(relief::ScanBitmapHeight, 5);
  EXPECT_TRUE(ReadBitmap().Get(19991, 2));
  ASSERT_TRUE(relief::GrowScanBitmap());
  const TBits g = ReadBitmap();
  EXPECT_EQ(g.Count(), 9);
  EXPECT_TRUE(g.Get(19990, 1) && g.Get(19992, 3));
}

TEST_F(ScanTrace, TheViewShowsTheBitmapEnlarged) {
  TBits b(32, 16);
  b.Set(3, 2);
  WriteBitmap(b);
  relief::ScanBitmapDpi = 254;  // 0.1 mm a pixel
  relief::StoreScanBitmapInfo();
  core::ViewWindow = {1, 0, 0, 320, 160};
  core::TBox2D box{};
  ASSERT_TRUE(relief::ScanBitmapExtent(box));
  EXPECT_NEAR(box.max.x, 3.2f, 0.001);
  relief::DrawScanBitmap(box);
  // Ten screen pixels a bitmap pixel would fit: eight is the most.
  EXPECT_NEAR(ui::ViewScaleX, 80, 0.05);  // the pixel size is held in 1/16384 mm
  const platform::Surface& screen = core::DrawDC->Target();
  const uint32_t set = platform::Rgb(67, 3, 163), clear = platform::Rgb(35, 131, 131);
  // Bitmap row 2 lies 13 rows (of 8 lines) above the view's bottom line.
  for (int y = 160 - 13 * 8 - 7; y <= 160 - 13 * 8; ++y)
    for (int x = 0; x < 48; ++x) ASSERT_EQ(screen.At(x, y), x / 8 == 3 ? set : clear) << x << "," << y;
}

TEST_F(ScanTrace, OutlinesLieOnThePixelEdges) {
  // A single pixel and a 2 x 2 block: six boundary points or fewer, nothing.
  TBits small(32, 16);
  small.Set(3, 3);
  small.Fill(10, 5, 11, 6);
  EXPECT_TRUE(Trace(small).empty());

  // A 10 x 10 square with a 4 x 4 hole: the outer outline from its top-left
  // pixel along the top edge, the hole's from the pixel left of it downwards.
  TBits square(32, 16);
  square.Fill(3, 2, 12, 11);
  const Contours plain = Trace(square);
  ASSERT_EQ(plain.size(), 1u);
  for (const TTracePoint& p : plain[0]) {
    const bool side = (p.x == 2.5f || p.x == 12.5f) && p.y >= 1.5f && p.y <= 11.5f;
    const bool topOrBottom = (p.y == 1.5f || p.y == 11.5f) && p.x >= 2.5f && p.x <= 12.5f;
    EXPECT_TRUE(side || topOrBottom) << p.x << "," << p.y;
  }
  EXPECT_DOUBLE_EQ(std::fabs(SignedArea(plain[0])), 100);
  square.Fill(6, 5, 9, 8, false);
  const Contours holed = Trace(square);
  ASSERT_EQ(holed.size(), 2u);
  EXPECT_EQ(holed[0].front(), (TTracePoint{4, 1.5f}));
  EXPECT_EQ(holed[1].front(), (TTracePoint{5.5f, 6}));
  EXPECT_DOUBLE_EQ(std::fabs(SignedArea(holed[0])), 100);
  // The walk around a hole steps diagonally past its corner pixels, so
  // each corner of the hole is cut by a quarter pixel.
  EXPECT_NEAR(std::fabs(SignedArea(holed[1])), 16 - 4 * 0.25, 1e-4);
  EXPECT_LT(SignedArea(holed[0]) * SignedArea(holed[1]), 0);  // opposite turns

  // Pixels in the first or last row or column are left out.
  TBits edge(32, 16);
  edge.Fill(0, 0, 5, 4);
  const Contours cut = Trace(edge);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_DOUBLE_EQ(std::fabs(SignedArea(cut[0])), 5.0 * 4.0);
}

TEST_F(ScanTrace, EveryModeFollowsAStaircase) {
  // Steps of two pixels: long straight runs and corners.
  TBits stairs(48, 24);
  for (int y = 2; y < 22; ++y) stairs.Fill(2, y, 2 + 2 * ((y - 2) / 2) + 3, y);
  const double pixels = stairs.Count();
  for (uint8_t mode : {0, 1, 4, 5})
    for (uint8_t tolerance : {1, 4}) {
      const Contours c = Trace(stairs, mode, tolerance);
      ASSERT_EQ(c.size(), 1u) << int(mode);
      // Within the half pixel of a diagonal's offset and the tolerance.
      const double slack = Perimeter(c[0]) * (0.25 + tolerance / 4.0) + 2;
      EXPECT_NEAR(std::fabs(SignedArea(c[0])), pixels, slack) << int(mode) << " " << int(tolerance);
      EXPECT_LE(c[0].size(), 4 * 20u) << int(mode);
    }
}

// Random blobs grown from seeds (with no two regions touching at a corner
// alone), traced into a vector file; python's shapely judges the rings.
TEST_F(ScanTrace, RandomBlobsTraceIntoValidPolygonsOfTheirArea) {
  std::mt19937 random(17);
  for (int round = 0; round < 6; ++round) {
    TBits b(96, 80);
    for (int i = 0; i < 40; ++i) b.Set(int(random() % 88) + 4, int(random() % 72) + 4);
    WriteBitmap(b);
    ASSERT_TRUE(relief::GrowScanBitmap());
    ASSERT_TRUE(relief::GrowScanBitmap());
    TBits g = ReadBitmap();
    for (bool changed = true; changed;) {
      changed = false;
      for (int y = 1; y + 2 < g.h; ++y)
        for (int x = 1; x + 2 < g.w; ++x) {
          const bool a = g.Get(x, y), c = g.Get(x + 1, y), d = g.Get(x, y + 1), e = g.Get(x + 1, y + 1);
          if (a == e && c == d && a != c) g.Set(a ? x + 1 : x, y), changed = true;  // fill the clear one
        }
    }
    WriteBitmap(g);
    relief::ScanTraceTolerance = 1, relief::ScanTraceMode = 0;
    relief::TraceBitmapOutlines(1, 0, 0, 1, 1, 0, 0, "blobs.TMP");
    ASSERT_EQ(core::IoErrorCode, 0);
    const std::string script = Path("judge.py");
    std::ofstream(script) << R"(import struct, sys
from shapely.geometry import Polygon, LinearRing
data = open(sys.argv[1], 'rb').read()
rings, ring = [], None
for i in range(0, len(data), 13):
    kind, x, y, z = struct.unpack('<Bfff', data[i:i + 13])
    if kind == 11:
        ring = [(x, y)]
        rings.append(ring)
    else:
        ring.append((x, y))
polys = [Polygon(r) for r in rings]
bad = [i for i, p in enumerate(polys) if not p.is_valid or not LinearRing(rings[i]).is_simple]
net = 0.0
for i, p in enumerate(polys):
    depth = sum(1 for j, q in enumerate(polys) if j != i and q.contains(p.representative_point()))
    net += -p.area if depth % 2 else p.area
print(len(rings), len(bad), net, sum(p.length for p in polys))
)";
    const std::string out = relief_test::Run("/usr/bin/python3 '" + script + "' '" + Path("blobs.TMP") + "'");
    int rings = 0, bad = -1;
    double net = 0, perimeter = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "%d %d %lf %lf", &rings, &bad, &net, &perimeter), 4) << out;
    EXPECT_GT(rings, 0);
    EXPECT_EQ(bad, 0) << "round " << round;
    // Pixels of the frame are left out by the tracer.
    int pixels = 0;
    for (int y = 1; y + 1 < g.h; ++y)
      for (int x = 1; x + 1 < g.w; ++x) pixels += g.Get(x, y);
    EXPECT_NEAR(net, pixels, perimeter * 0.5) << "round " << round;
  }
}

}  // namespace
