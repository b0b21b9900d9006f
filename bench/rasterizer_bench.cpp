// The drawing hot paths: many short lines (path records drawn one by one),
// long polylines on and partly off the screen, wide XOR strokes, polygon
// fill and grid text, on a 1280 x 800 surface.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/fonts.hpp"

namespace {

using platform::Canvas;
using platform::Point;
using platform::Surface;

constexpr int kW = 1280, kH = 800;

// Each step moves x and y by -20..20 (rng() % 41 - 20) from the screen centre and clamps them to
// [-margin, kW - 1 + margin]. With margin 400, x can range from -400 to 1679, so parts of the walk
// fall off the surface. The fixed seed gives the same points on every run.
std::vector<Point> RandomWalk(size_t n, int margin, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<Point> pts;
  Point p{kW / 2, kH / 2};
  for (size_t i = 0; i < n; ++i) {
    p.x = std::clamp(p.x + int(rng() % 41) - 20, -margin, kW - 1 + margin);
    p.y = std::clamp(p.y + int(rng() % 41) - 20, -margin, kH - 1 + margin);
    pts.push_back(p);
  }
  return pts;
}

void BM_ShortLines(benchmark::State& state) {
  Surface s(kW, kH);
  Canvas c(s);
  c.SetPen({0xFF0000, 1, platform::kDashSolid});
  const std::vector<Point> pts = RandomWalk(100000, 0, 1);
  for (auto _ : state) {
    // The points are used in pairs (0-1, 2-3, ...), each pair drawn as its own MoveTo/LineTo. So
    // 100000 points give 50000 lines, the count reported below.
    for (size_t i = 0; i + 1 < pts.size(); i += 2) {
      c.MoveTo(pts[i].x, pts[i].y);
      c.LineTo(pts[i + 1].x, pts[i + 1].y);
    }
    // This keeps the pixel writes from being discarded as unused.
    benchmark::DoNotOptimize(s.px.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pts.size() / 2));
}
BENCHMARK(BM_ShortLines);

void BM_Polyline8000(benchmark::State& state) {
  Surface s(kW, kH);
  Canvas c(s);
  // With Xor the same pixels flip on each iteration, so the surface alternates between two states
  // and never saturates.
  c.SetRop(platform::Rop::Xor);
  c.SetPen({0x00FF00, 1, uint16_t(state.range(1))});
  const std::vector<Point> pts = RandomWalk(8000, int(state.range(0)), 2);
  for (auto _ : state) {
    c.Polyline(pts);
    benchmark::DoNotOptimize(s.px.data());
  }
  // 8000 points make 7999 segments.
  state.SetItemsProcessed(int64_t(state.iterations()) * 7999);
}
// Arguments: how far the walk may leave the screen; dash mask.
BENCHMARK(BM_Polyline8000)->Args({0, 0xFFFF})->Args({400, 0xFFFF})->Args({0, 0xCCCC});

void BM_WideXorLines(benchmark::State& state) {
  Surface s(kW, kH);
  Canvas c(s);
  c.SetRop(platform::Rop::Xor);
  // The pen width comes from the argument, 3 or 8 pixels.
  c.SetPen({0xFFFFFF, int(state.range(0)), platform::kDashSolid});
  const std::vector<Point> pts = RandomWalk(1000, 0, 3);
  for (auto _ : state) {
    c.Polyline(pts);
    benchmark::DoNotOptimize(s.px.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 999);
}
BENCHMARK(BM_WideXorLines)->Arg(3)->Arg(8);

void BM_FillPolygon(benchmark::State& state) {
  Surface s(kW, kH);
  Canvas c(s);
  c.SetBrush({0x808080, platform::BrushStyle::Solid});
  // A random walk crosses itself, so the fill rule decides which overlapping regions are filled.
  c.SetFillRule(platform::FillRule::Winding);
  const std::vector<Point> pts = RandomWalk(size_t(state.range(0)), 0, 4);
  for (auto _ : state) {
    c.Polygon(pts);
    benchmark::DoNotOptimize(s.px.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FillPolygon)->Arg(5)->Arg(2000);

void BM_GridText(benchmark::State& state) {
  Surface s(kW, kH, 0xFFFFFF);
  Canvas c(s);
  c.SetFont(platform::GetFont({"Courier New", 16, 8, 500, true, 0}));
  // With a transparent background only the glyph pixels are written.
  c.SetBackgroundMode(platform::BackgroundMode::Transparent);
  const std::string line(80, 'W');
  for (auto _ : state) {
    // 50 rows at 16 px spacing cover 800 px, the full surface height.
    for (int row = 0; row < 50; ++row) c.Text(0, row * 16, line);
    benchmark::DoNotOptimize(s.px.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 50 * 80);
}
BENCHMARK(BM_GridText);

}  // namespace
