/*
 * Checks the drawing core: pixel ops, and StrokeLine, StrokeLineChain and StrokeRectOutline
 * drawing onto a Surface inside a clip with a running dash phase. Canvas keeps pen, brush, raster
 * op, origin, clip, palette and background, and draws figures with them. Most tests compare the
 * set of changed pixels with a formula computed here, such as ExpectedLine, or draw one figure two
 * ways that must agree: a chain against its lines one by one, XOR against copy, XOR twice against
 * the untouched surface. The last test checks that the surface's touched rectangle covers every
 * changed pixel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/fonts.hpp"
#include "platform/images.hpp"
#include "platform/surface.hpp"

namespace platform {
namespace {

// A fixed seed makes the noise the same on every run; the mask keeps only the colour bits.
Surface Noise(int w, int h, uint32_t seed) {
  Surface s(w, h);
  std::mt19937 rng(seed);
  for (auto& p : s.px) p = rng() & kRgbMask;
  return s;
}

// Keeps a picture of the surface when the test has failed, to look at.
void DumpOnFailure(const Surface& s, const std::string& name) {
  if (::testing::Test::HasFailure()) SaveSurfacePng(s, ::testing::TempDir() + name + ".png");
}

// Assumes both surfaces have the same size; collects the coordinates whose pixel differs.
std::set<std::pair<int, int>> Changed(const Surface& before, const Surface& after) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x)
      if (before.At(x, y) != after.At(x, y)) out.insert({x, y});
  return out;
}

// The pixels a line should have: step i of n = max(|dx|, |dy|), the minor
// coordinate rounded half up along the line.
std::set<std::pair<int, int>> ExpectedLine(Point a, Point b, const Rect& clip) {
  std::set<std::pair<int, int>> out;
  const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
  const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  const bool xMajor = adx >= ady;
  const int64_t amaj = xMajor ? adx : ady, amin = xMajor ? ady : adx;
  const int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  // Steps run from 0 to amaj - 1, so the end point is never drawn and a == b draws nothing.
  for (int64_t i = 0; i < amaj; ++i) {
    // k is i * amin / amaj rounded half up. For a = (20, 20), b = (30, 24): amaj 10 and amin 4, so
    // step 2 gives (16 + 10) / 20 = 1 and step 5 gives 50 / 20 = 2, the pixel (25, 22). Products
    // are 64-bit because end points a million away would overflow 32 bits.
    const int64_t k = (2 * i * amin + amaj) / (2 * amaj);
    const int64_t x = a.x + sx * (xMajor ? i : k), y = a.y + sy * (xMajor ? k : i);
    // Pixels are dropped only after being placed on the unclipped line, so clipping may never
    // shift the rest.
    if (clip.Contains(int32_t(x), int32_t(y))) out.insert({int(x), int(y)});
  }
  return out;
}

// Each code reads code - 1 as a truth table indexed by 2 * pen bit + destination bit. For code 7
// the table 0110 sets a bit where exactly one input is set, an XOR. Each of the 24 colour bits is
// checked on its own.
TEST(PixelOp, MatchesTheTruthTableOfEveryRop) {
  std::mt19937 rng(7);
  for (int code = 1; code <= 16; ++code) {
    const uint32_t pen = rng() & kRgbMask, dst = rng() & kRgbMask;
    uint32_t got = dst;
    PixelOp::For(Rop(code), pen).Apply(got);
    uint32_t want = 0;
    for (int bit = 0; bit < 24; ++bit) {
      const unsigned p = (pen >> bit) & 1, d = (dst >> bit) & 1;
      want |= uint32_t(((code - 1) >> (2 * p + d)) & 1) << bit;
    }
    EXPECT_EQ(got, want) << "rop " << code;
  }
}

TEST(Rasterizer, LineLeavesOutItsEndPixelInEveryDirection) {
  const Point a{20, 20};
  // End points all around a on axes, diagonals and between, plus a itself, where nothing may be
  // drawn.
  const Point ends[] = {{30, 20}, {30, 24}, {30, 30}, {24, 30}, {20, 30}, {16, 30}, {10, 30}, {10, 24},
                        {10, 20}, {10, 16}, {10, 10}, {16, 10}, {20, 10}, {24, 10}, {30, 10}, {30, 16}, {20, 20}};
  for (const Point& b : ends) {
    Surface s(40, 40);
    Canvas c(s);
    c.SetPen({0xFFFFFF, 1, kDashSolid});
    c.MoveTo(a.x, a.y);
    c.LineTo(b.x, b.y);
    const auto got = Changed(Surface(40, 40), s);
    EXPECT_EQ(got, ExpectedLine(a, b, Bounds(s))) << b.x << "," << b.y;
    EXPECT_EQ(got.count({b.x, b.y}), 0u);
    // One pixel per step of the major axis, the end excluded.
    EXPECT_EQ(got.size(), size_t(std::max(std::abs(b.x - a.x), std::abs(b.y - a.y))));
    // The position moves to b even though b stays undrawn.
    EXPECT_EQ(c.CurrentPosition().x, +b.x);
  }
}

TEST(Rasterizer, ClippingNeverMovesAPixel) {
  std::mt19937 rng(11);
  const Rect clip{10, 12, 90, 80};
  for (int n = 0; n < 400; ++n) {
    const bool far = n % 4 == 0;  // some end points very far away
    // Near points range over -50..149, so lines cross the clip's edges; far ones reach a million
    // each way and strain the clipping arithmetic.
    auto coord = [&] { return far ? int32_t(rng() % 2000001) - 1000000 : int32_t(rng() % 200) - 50; };
    const Point a{coord(), coord()}, b{coord(), coord()};
    Surface s(100, 100);
    uint8_t phase = 0;
    Stroke st;
    st.op = PixelOp::For(Rop::Copy, 0xFFFFFF);
    StrokeLine(s, clip, a, b, st, phase);
    ASSERT_EQ(Changed(Surface(100, 100), s), ExpectedLine(a, b, clip))
        << a.x << "," << a.y << " -> " << b.x << "," << b.y;
  }
}

TEST(Rasterizer, LinesInsideTheClipKeepTheirPixelsAndDashPhase) {
  // Short lines wholly inside the clip take their own walk: every pen kind
  // must put the pixels of the formula, dash by the running phase and move
  // it on by the line's length, as a clipped line does.
  struct Case {
    uint16_t dash;
    Rop rop;
  };
  const Case cases[] = {{kDashSolid, Rop::Copy}, {kDashSolid, Rop::Xor}, {0x3333, Rop::Copy}, {kDashNone, Rop::Copy}};
  std::mt19937 rng(23);
  for (const Case& k : cases) {
    for (int n = 0; n < 200; ++n) {
      auto coord = [&] { return int32_t(rng() % 40) + 10; };
      const Point a{coord(), coord()}, b{coord(), coord()};
      const uint8_t start = uint8_t(rng() % 16);
      Surface s(60, 60);
      uint8_t phase = start;
      Stroke st;
      st.op = PixelOp::For(k.rop, 0xFFFFFF);
      st.dash = k.dash;
      st.fillGaps = false;
      StrokeLine(s, Bounds(s), a, b, st, phase);
      std::set<std::pair<int, int>> want;
      if (k.dash != kDashNone) {
        const auto line = ExpectedLine(a, b, Bounds(s));
        // Step i of the line is the pixel at major distance i from a.
        for (const auto& [x, y] : line) {
          const int i = std::max(std::abs(x - a.x), std::abs(y - a.y));
          // Bit 15 - phase of the pattern decides, so the pattern is read from its top bit: 0x3333
          // at phase 0 leaves steps 0 and 1 blank and draws steps 2 and 3.
          if ((k.dash >> (15 - ((start + i) & 15))) & 1) want.insert({x, y});
        }
      }
      const int length = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
      ASSERT_EQ(Changed(Surface(60, 60), s), want) << a.x << "," << a.y << " -> " << b.x << "," << b.y;
      // The phase moves on by the line's length mod 16 even for kDashNone, which draws nothing.
      ASSERT_EQ(+phase, (start + length) & 15);
    }
  }
}

TEST(Rasterizer, LineChainDrawsWhatItsLinesDrawOneByOne) {
  // Chains inside the clip (one walk) and chains that leave it (line by
  // line), for every pen kind: pixels and dash phase as single lines give.
  struct Case {
    uint16_t dash;
    Rop rop;
    int width;
    int spread;  // how far the points wander around the middle
  };
  const Case cases[] = {{kDashSolid, Rop::Copy, 1, 30}, {kDashSolid, Rop::Xor, 1, 30}, {0x3333, Rop::Xor, 1, 30},
                        {kDashNone, Rop::Copy, 1, 30},  {kDashSolid, Rop::Copy, 1, 90}, {0x7070, Rop::Xor, 1, 90},
                        {kDashSolid, Rop::Xor, 3, 30},  {0x3333, Rop::Copy, 2, 90}};
  std::mt19937 rng(29);
  const Rect clip{5, 5, 95, 95};
  const Point offset{3, -2};
  for (const Case& k : cases) {
    std::vector<Point> chain;
    // Spread 30 keeps points in 20..80, inside the clip even with the offset; spread 90 reaches
    // -40..140, so the chain leaves it.
    auto coord = [&] { return 50 + int32_t(rng() % uint32_t(2 * k.spread + 1)) - k.spread; };
    for (int i = 0; i < 60; ++i) chain.push_back({coord(), coord()});
    const Point from{coord(), coord()};
    Stroke st;
    st.op = PixelOp::For(k.rop, 0x5A3CF0);
    st.gapOp = PixelOp::For(k.rop, 0x0000FF);
    st.fillGaps = true;
    st.dash = k.dash;
    st.width = k.width;
    // Noise under the strokes makes both ops and the gap colour visible; both paths start at phase
    // 7.
    const Surface original = Noise(100, 100, 5);
    Surface one = original, chained = original;
    uint8_t phaseOne = 7, phaseChained = 7;
    Point a = from;
    for (const Point& b : chain) {
      StrokeLine(one, clip, {a.x + offset.x, a.y + offset.y}, {b.x + offset.x, b.y + offset.y}, st, phaseOne);
      a = b;
    }
    StrokeLineChain(chained, clip, from, chain, offset, st, phaseChained);
    EXPECT_EQ(one.px != original.px, k.dash != kDashNone);  // the null pen draws nothing
    EXPECT_EQ(one.px, chained.px) << "dash " << k.dash << " width " << k.width << " spread " << k.spread;
    EXPECT_EQ(+phaseOne, +phaseChained);
  }
  // The canvas: LinesTo moves the position on as LineTo does.
  Surface s(20, 20), t(20, 20);
  Canvas cs(s), ct(t);
  const Point pts[] = {{3, 4}, {15, 9}, {2, 18}};
  // Both canvases share origin and start, so LinesTo must draw what three LineTo calls draw and
  // end at the last point.
  for (Canvas* c : {&cs, &ct}) c->SetOrigin(1, 1), c->MoveTo(0, 0);
  for (const Point& p : pts) cs.LineTo(p.x, p.y);
  ct.LinesTo(pts);
  EXPECT_EQ(s.px, t.px);
  EXPECT_EQ(ct.CurrentPosition().x, 2);
  EXPECT_EQ(ct.CurrentPosition().y, 18);
}

TEST(Rasterizer, ThinSolidOutlineIsTheRingInsideTheClip) {
  // Rectangles of every shape (a pixel, a row, a column), inside, across
  // and outside the clip: the ring's pixels inside it, each once (XOR on
  // black gives the pen colour everywhere a copy does).
  std::mt19937 rng(31);
  const Rect clip{6, 4, 50, 40};
  for (int n = 0; n < 300; ++n) {
    const int32_t x0 = int32_t(rng() % 70) - 10, y0 = int32_t(rng() % 60) - 10;
    // Every third rectangle is 1 or 2 wide and every fifth 1 or 2 tall, so rows, columns and
    // single pixels occur; corners reach outside the clip on every side.
    const Rect r{x0, y0, x0 + 1 + int32_t(rng() % (n % 3 == 0 ? 2 : 40)), y0 + 1 + int32_t(rng() % (n % 5 == 0 ? 2 : 30))};
    std::set<std::pair<int, int>> ring;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if ((x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1) && clip.Contains(x, y))
          ring.insert({x, y});
    for (Rop rop : {Rop::Copy, Rop::Xor}) {
      Surface s(60, 50);
      Stroke st;
      st.op = PixelOp::For(rop, 0xFFFFFF);
      StrokeRectOutline(s, clip, r, st);
      ASSERT_EQ(Changed(Surface(60, 50), s), ring) << r.left << "," << r.top << " " << r.right << "," << r.bottom;
      // A ring pixel drawn twice by XOR would turn back to black and lower this count.
      ASSERT_EQ(size_t(std::count(s.px.begin(), s.px.end(), 0xFFFFFFu)), ring.size());
    }
  }
}

// Lines, a polyline, a hatched polygon and a rectangle are drawn with XOR across dash patterns and
// widths. Drawing it all again must restore the noise, which needs both passes to change the same
// pixels by the same values. The first pass must change something.
TEST(Rasterizer, XorTwiceRestoresEveryPixel) {
  struct Case {
    uint16_t dash;
    int width;
  };
  const Case cases[] = {{0xFFFF, 1}, {0x3333, 1}, {0x7777, 1}, {0x7070, 1}, {0xF18F, 1},
                        {0xFFFF, 3}, {0x7070, 3}, {0xFFFF, 4}, {0xF18F, 2}};
  const Point star[] = {{50, 5}, {80, 90}, {5, 35}, {95, 35}, {20, 90}};
  for (const Case& k : cases) {
    const Surface original = Noise(100, 100, k.dash + k.width);
    Surface s = original;
    Canvas c(s);
    c.SetRop(Rop::Xor);
    c.SetPen({0x5A3CF0, k.width, k.dash});
    c.SetBrush({0x00FF00, BrushStyle::DiagonalCross});
    auto draw = [&] {
      c.MoveTo(3, 3);
      c.LineTo(60, 17);
      c.LineTo(61, 70);
      c.LineTo(2, 98);
      c.MoveTo(99, 0);
      c.LineTo(0, 99);
      c.Polyline(star);
      c.Polygon(star);
      c.Rectangle({10, 40, 70, 75});
    };
    draw();
    EXPECT_NE(s.px, original.px);
    draw();
    EXPECT_EQ(s.px, original.px) << "dash " << k.dash << " width " << k.width;
    // Saved under the gtest temp folder only when a check above failed.
    DumpOnFailure(s, "xor_twice");
  }
}

TEST(Rasterizer, WideXorStrokeTouchesEachPixelOnce) {
  // XOR on black gives the pen colour exactly where a copy would: a pixel
  // XOR-ed twice would come back black.
  const Point zigzag[] = {{10, 10}, {80, 14}, {12, 30}, {85, 60}, {20, 85}, {21, 20}};
  for (int width : {2, 3, 5, 8}) {
    Surface xored(100, 100), copied(100, 100);
    Canvas cx(xored), cc(copied);
    cx.SetRop(Rop::Xor);
    for (Canvas* c : {&cx, &cc}) {
      c->SetPen({0xFFFFFF, width, kDashSolid});
      c->Polyline(zigzag);
      c->MoveTo(2, 97);
      c->LineTo(98, 95);
    }
    EXPECT_EQ(xored.px, copied.px) << "width " << width;
    // Enough pixels change to show that the pen really is that wide along the path.
    EXPECT_GT(Changed(Surface(100, 100), copied).size(), size_t(width) * 300);
  }
}

// PenTip(w) gives w spans of first and last offsets, mirrored from top to bottom; the span at
// index w / 2, the third for w = 4, covers all w pixels.
TEST(Rasterizer, PenTipIsSymmetric) {
  for (int w = 1; w <= 12; ++w) {
    const auto tip = PenTip(w);
    ASSERT_EQ(tip.size(), size_t(w));
    for (int j = 0; j < w; ++j) {
      EXPECT_EQ(tip[size_t(j)].first, tip[size_t(w - 1 - j)].first);
      EXPECT_EQ(tip[size_t(j)].last - tip[size_t(j)].first, tip[size_t(w - 1 - j)].last - tip[size_t(w - 1 - j)].first);
    }
    EXPECT_EQ(tip[size_t(w / 2)].last - tip[size_t(w / 2)].first + 1, w);  // full width through the centre
  }
}

TEST(Rasterizer, DashPhaseRestartsAtMoveAndPenAndRunsThroughJoins) {
  auto row = [](const Surface& s) {
    std::string out;
    for (int x = 0; x < s.width; ++x) out += s.At(x, 0) ? '#' : '.';
    return out;
  };
  // 0xCCCC gives two pixels on and two off.
  const Pen dotted{0xFFFFFF, 1, 0xCCCC};
  Surface joined(16, 1), single(16, 1), moved(16, 1), repen(16, 1);
  Canvas cj(joined), cs(single), cm(moved), cp(repen);
  for (Canvas* c : {&cj, &cs, &cm, &cp}) {
    c->SetBackgroundMode(BackgroundMode::Transparent);  // gaps stay as they are
    c->SetPen(dotted);
  }
  cj.MoveTo(0, 0), cj.LineTo(5, 0), cj.LineTo(16, 0);
  cs.MoveTo(0, 0), cs.LineTo(16, 0);
  // MoveTo restarts the pattern at x = 5: x 0..4 give ##..#, and the fresh start puts ## at 5 and
  // 6, three marks in a row.
  cm.MoveTo(0, 0), cm.LineTo(5, 0), cm.MoveTo(5, 0), cm.LineTo(16, 0);
  // Setting the pen again, even the same pen, restarts the pattern as a move does.
  cp.MoveTo(0, 0), cp.LineTo(5, 0), cp.SetPen(dotted), cp.LineTo(16, 0);
  EXPECT_EQ(row(single), "##..##..##..##..");
  EXPECT_EQ(row(joined), row(single));
  EXPECT_EQ(row(moved), "##..###..##..##.");
  EXPECT_EQ(row(repen), row(moved));
  // An opaque background fills the gaps with the background colour.
  Surface gaps(8, 1);
  Canvas cg(gaps);
  cg.SetBackgroundColor(0x0000FF);
  cg.SetPen(dotted);
  // The background mode is left as the canvas starts, and the gaps come out in the background
  // colour.
  cg.MoveTo(0, 0), cg.LineTo(8, 0);
  EXPECT_EQ(gaps.px, (std::vector<uint32_t>{0xFFFFFF, 0xFFFFFF, 0xFF, 0xFF, 0xFFFFFF, 0xFFFFFF, 0xFF, 0xFF}));
}

TEST(Rasterizer, RectangleOutlineAndFillDoNotOverlap) {
  Surface s(12, 10);
  Canvas c(s);
  c.SetRop(Rop::Xor);
  c.SetPen({0x0000FF, 1, kDashSolid});
  c.SetBrush({0x00FF00, BrushStyle::Solid});
  // XOR shows overlap: a pixel both outlined and filled would read 0x00FFFF.
  c.Rectangle({2, 2, 7, 6});  // pixels 2..6 x 2..5
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool inside = x >= 2 && x <= 6 && y >= 2 && y <= 5;
      const bool edge = inside && (x == 2 || x == 6 || y == 2 || y == 5);
      EXPECT_EQ(s.At(x, y), edge ? 0x0000FFu : inside ? 0x00FF00u : 0u) << x << "," << y;
    }
}

TEST(Rasterizer, HatchBrushesAlignToTheSurface) {
  struct Case {
    BrushStyle style;
    BackgroundMode mode;
  };
  const Case cases[] = {{BrushStyle::DiagonalUp, BackgroundMode::Transparent},
                        {BrushStyle::DiagonalCross, BackgroundMode::Transparent},
                        {BrushStyle::DiagonalUp, BackgroundMode::Opaque}};
  for (const Case& k : cases) {
    Surface s(32, 24, 0x123456);
    Canvas c(s);
    c.SetBrush({0xFF0000, k.style});
    c.SetBackgroundColor(0x0000FF);
    c.SetBackgroundMode(k.mode);
    c.SetPen({0, 1, kDashNone});
    c.SetOrigin(3, 5);  // hatch follows the surface, not the origin
    // With origin (3, 5) this spans device 0..31 by 0..23, the whole surface.
    c.Rectangle({-3, -5, 29, 19});
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x) {
        // Up lines fall where (x + y) % 8 is 7 and down lines where (x - y) % 8 is 0, in surface
        // coordinates; the + 64 keeps the remainder positive.
        const bool up = (x + y) % 8 == 7, down = (x - y + 64) % 8 == 0;
        const bool ink = up || (k.style == BrushStyle::DiagonalCross && down);
        const bool filled = x < 31 && y < 23;  // a null pen leaves the right and bottom edge out
        // Between hatch lines an opaque background paints blue, while a transparent one leaves the
        // surface's colour.
        const uint32_t other = k.mode == BackgroundMode::Opaque ? 0x0000FFu : 0x123456u;
        EXPECT_EQ(s.At(x, y), !filled ? 0x123456u : ink ? 0xFF0000u : other) << x << "," << y;
      }
  }
}

TEST(Rasterizer, PolygonFillRules) {
  // A pentagram: its centre is inside by winding, outside by even-odd.
  const Point star[] = {{50, 5}, {80, 90}, {5, 35}, {95, 35}, {20, 90}};
  for (FillRule rule : {FillRule::EvenOdd, FillRule::Winding}) {
    Surface s(100, 100);
    Canvas c(s);
    c.SetPen({0, 1, kDashNone});
    c.SetBrush({0xFFFFFF, BrushStyle::Solid});
    c.SetFillRule(rule);
    c.Polygon(star);
    // The pentagram's centre is encircled twice: winding fills it, even-odd leaves it.
    EXPECT_EQ(s.At(50, 50), rule == FillRule::Winding ? 0xFFFFFFu : 0u);
    EXPECT_EQ(s.At(50, 15), 0xFFFFFFu);  // a point of the star
  }
  // Pixel centres inside the square [0, 10) x [0, 10): exactly 100 pixels.
  Surface s(20, 20);
  Canvas c(s);
  c.SetPen({0, 1, kDashNone});
  c.SetBrush({0xFFFFFF, BrushStyle::Solid});
  // Corners (2, 3) and (12, 13) fill x 2..11 and y 3..12, whose centres lie inside; the null pen
  // adds no outline.
  const Point square[] = {{2, 3}, {12, 3}, {12, 13}, {2, 13}};
  c.Polygon(square);
  const auto got = Changed(Surface(20, 20), s);
  EXPECT_EQ(got.size(), 100u);
  EXPECT_EQ(got.count({2, 3}), 1u);
  EXPECT_EQ(got.count({11, 12}), 1u);
}

TEST(Rasterizer, BlitOpsAndClipping) {
  const Surface src = Noise(8, 6, 3);
  const Surface original = Noise(20, 20, 4);
  struct Case {
    uint32_t rop;
    uint32_t (*expect)(uint32_t s, uint32_t d);
  };
  const Case cases[] = {
      {kSrcCopy, [](uint32_t s, uint32_t) { return s; }},
      {kSrcInvert, [](uint32_t s, uint32_t d) { return s ^ d; }},
      {kSrcAnd, [](uint32_t s, uint32_t d) { return s & d; }},
      {kSrcPaint, [](uint32_t s, uint32_t d) { return s | d; }},
      {kNotSrcCopy, [](uint32_t s, uint32_t) { return ~s & kRgbMask; }},
      {kDstInvert, [](uint32_t, uint32_t d) { return ~d & kRgbMask; }},
      {kSrcErase, [](uint32_t s, uint32_t d) { return s & ~d & kRgbMask; }},
  };
  for (const Case& k : cases) {
    Surface s = original;
    Canvas c(s);
    c.SetClip({0, 0, 20, 18});
    // The 8 x 6 source at (15, 14) stops at x 19 on the 20-wide surface and at row 17 by the clip,
    // so only x 15..19, y 14..17 change.
    c.Blit(15, 14, 8, 6, src, 0, 0, k.rop);  // runs off the right edge and out of the clip
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const bool hit = x >= 15 && y >= 14 && y < 18;
        const uint32_t d = original.At(x, y);
        EXPECT_EQ(s.At(x, y), hit ? k.expect(src.At(x - 15, y - 14), d) : d) << std::hex << k.rop;
      }
  }
}

TEST(Canvas, OriginClipAndCopyOut) {
  Surface s(50, 40);
  Canvas c(s);
  c.SetClip({10, 10, 30, 30});
  // Origin (10, 10) maps logical (x, y) to device (x + 10, y + 10).
  c.SetOrigin(10, 10);
  c.SetPen({0xFFFFFF, 1, kDashSolid});
  c.MoveTo(-5, 0);
  c.LineTo(40, 0);  // device 5..49 on row 10, clipped to 10..29
  const auto got = Changed(Surface(50, 40), s);
  EXPECT_EQ(got.size(), 20u);
  EXPECT_EQ(got.count({10, 10}), 1u);
  EXPECT_EQ(got.count({29, 10}), 1u);
  // Logical (0, 0) is device (10, 10), the first drawn pixel; logical 25 is device 35, past the
  // clip.
  EXPECT_EQ(c.Pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(c.Pixel(25, 0), kInvalidColor);  // outside the clip
  // Logical -2..1 is device 8..11: part (1, 0) is device 9, left of the drawn run, and part (2, 0)
  // is device 10, its first pixel.
  const Surface part = c.CopyOut(-2, 0, 4, 2);  // copying ignores the clip
  EXPECT_EQ(part.At(1, 0), 0u);
  EXPECT_EQ(part.At(2, 0), 0xFFFFFFu);
  EXPECT_EQ(part.At(3, 1), 0u);
}

TEST(Canvas, PaletteColoursAreResolvedWhenDrawn) {
  Surface s(10, 2);
  Canvas c(s);
  Palette p;
  p.rgb[5] = 0x112233;
  c.SetPalette(p);
  // The pen holds PaletteIndex(5), looked up in the palette current at drawing time, so the later
  // palette recolours the second line but not the first.
  c.SetPen({PaletteIndex(5), 1, kDashSolid});
  c.MoveTo(0, 0), c.LineTo(10, 0);
  p.rgb[5] = 0x445566;
  c.SetPalette(p);
  c.MoveTo(0, 1), c.LineTo(10, 1);
  EXPECT_EQ(s.At(3, 0), 0x112233u);
  EXPECT_EQ(s.At(3, 1), 0x445566u);
}

// The window hands on only what the canvas notes as drawn: every figure
// notes each pixel it changes, inside the clip, and not the whole surface.
TEST(Canvas, NotesWherePixelsChange) {
  const Point star[] = {{20, 20}, {90, 35}, {30, 70}, {60, 5}, {85, 75}};
  const Surface picture = Noise(12, 9, 3);
  const std::vector<uint32_t> row(30, 0x123456);
  const struct {
    const char* what;
    std::function<void(Canvas&)> draw;
  } cases[] = {
      {"thin line", [](Canvas& c) { c.MoveTo(3, 100), c.LineTo(150, 20); }},
      {"wide line", [](Canvas& c) { c.SetPen({0xFFFFFF, 9, kDashSolid}), c.MoveTo(40, 60), c.LineTo(41, 140); }},
      {"dashed chain",
       [&](Canvas& c) { c.SetPen({0xFF0000, 1, kDashDashDot}), c.MoveTo(5, 5), c.LinesTo(star); }},
      {"wide hatched rectangle",
       [](Canvas& c) {
         c.SetPen({0x00FF00, 5, kDashSolid}), c.SetBrush({0x0000FF, BrushStyle::DiagonalCross});
         // Corners given right to left and bottom to top.
         c.Rectangle({150, 90, 120, 60});
       }},
      {"filled rectangle", [](Canvas& c) { c.FillRect({-20, 110, 30, 200}, 0xABCDEF); }},
      {"polygon", [&](Canvas& c) { c.SetPen({0, 3, kDashSolid}), c.SetFillRule(FillRule::Winding), c.Polygon(star); }},
      {"xor polyline", [&](Canvas& c) { c.SetRop(Rop::Xor), c.SetPen({0xFFFFFF, 4, kDashSolid}), c.Polyline(star); }},
      {"pixel", [](Canvas& c) { c.SetPixel(77, 66, 0); }},
      {"row of pixels", [&](Canvas& c) { c.PutPixels(170, 12, row); }},
      {"opaque text", [](Canvas& c) { c.SetFont(GetFont({"Arial", 14, 6, 600, false, 0})), c.Text(30, 30, "Holvane"); }},
      {"turned text",
       [](Canvas& c) {
         c.SetFont(GetFont({"Arial", 14, 6, 600, false, 450})), c.SetTextAlign(HAlign::Center, VAlign::Baseline);
         c.Text(100, 100, "Holvane");
       }},
      {"blit", [&](Canvas& c) { c.Blit(175, 130, 12, 9, picture, 0, 0, kSrcInvert); }},
  };
  for (const auto& k : cases) {
    Surface s = Noise(200, 150, 7);
    Canvas c(s);
    // Each figure is drawn with an origin and a clip smaller than the surface, and many reach past
    // the clip.
    c.SetOrigin(7, -3);
    const Rect clip{10, 5, 190, 140};
    c.SetClip(clip);
    // Emptied first, so only this figure's notes count.
    s.touched = {0, 0, 0, 0};
    const Surface before = s;
    k.draw(c);
    const auto changed = Changed(before, s);
    ASSERT_FALSE(changed.empty()) << k.what;
    for (const auto& [x, y] : changed) ASSERT_TRUE(s.touched.Contains(x, y)) << k.what << " " << x << "," << y;
    // The touched rectangle must lie within the clip and cover less than three quarters of it, so
    // noting the whole clip would fail.
    EXPECT_EQ(Intersect(s.touched, clip).Width(), s.touched.Width()) << k.what;
    EXPECT_EQ(Intersect(s.touched, clip).Height(), s.touched.Height()) << k.what;
    EXPECT_LT(s.touched.Width() * s.touched.Height(), clip.Width() * clip.Height() * 3 / 4) << k.what;
  }
}

}  // namespace
}  // namespace platform
