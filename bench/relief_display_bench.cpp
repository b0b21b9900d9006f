// The relief in the work view and the relief grid operations on big reliefs:
// the grey image of a 6000 x 4000 relief fitted to a 1920 x 1080 view (drawn
// from the file, and redrawn from the lines kept of the last drawing),
// combining a 4000 x 3000 grid into the work file, saving it as a relief
// file, and shading a 4000 x 3000 grid. The work folder lies in shared memory where there is one, so the
// figures time the code rather than the disk.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/main_window.hpp"
#include "core/program_folders.hpp"
#include "core/relief_header.hpp"
#include "platform/backend.hpp"
#include "relief/relief_display.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_grids.hpp"
#include "relief/relief_header.hpp"
#include "ui/view_transform.hpp"

namespace {

// A smooth landscape of raw heights 0..1000 over the unit square.
int16_t Height(double u, double v) {
  return int16_t(500 + 250 * std::sin(u * 17.0) + 250 * std::cos(v * 11.0 + u * 3.0));
}


void WriteWorkRelief(int32_t columns, int32_t rows) {
  bench_support::WriteRelief(relief::kDefaultReliefWorkName, rows, columns, 1000, 0.05f, 0.001f,
                             [&](int32_t r, int32_t c) { return Height(double(c) / columns, double(r) / rows); });
}

void SetUpScreen() {
  static bool done = false;
  if (done) return;
  done = true;
  bench_support::SetUpHeadlessScreen("relief_bench");
}

relief::TReliefGrid LandscapeGrid(int32_t columns, int32_t rows) {
  relief::TReliefGrid g;
  relief::InitReliefHeader(g.header, rows, columns, 0, 1000, 0.05f, 0.05f, 0.001f, 0, 0, 0, "grid");
  relief::AllocReliefGrid(g);
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c) g.RawRow(r)[c] = Height(double(r) / rows, double(c) / columns);
  return g;
}

void BM_GreyImage6000x4000(benchmark::State& state) {
  SetUpScreen();
  WriteWorkRelief(6000, 4000);
  core::TBox3D box;
  relief::ReliefWorkFileExtents(box, false);
  ui::FitViewToRect({{0, box.min.x, box.min.y}, {5, box.max.x, box.max.y}});
  for (auto _ : state) {
    state.PauseTiming();
    relief::ResetReliefDisplayState();  // nothing kept: every drawing reads the file
    state.ResumeTiming();
    relief::DrawReliefGreyImage();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 1920 * 1080);
}
BENCHMARK(BM_GreyImage6000x4000)->Unit(benchmark::kMillisecond);

void BM_GreyImageRedraw6000x4000(benchmark::State& state) {
  SetUpScreen();
  WriteWorkRelief(6000, 4000);
  core::TBox3D box;
  relief::ReliefWorkFileExtents(box, false);
  ui::FitViewToRect({{0, box.min.x, box.min.y}, {5, box.max.x, box.max.y}});
  relief::ResetReliefDisplayState();
  relief::DrawReliefGreyImage();
  for (auto _ : state) relief::DrawReliefGreyImage();
  state.SetItemsProcessed(int64_t(state.iterations()) * 1920 * 1080);
}
BENCHMARK(BM_GreyImageRedraw6000x4000)->Unit(benchmark::kMillisecond);

void BM_CombineGrid4000x3000(benchmark::State& state) {
  SetUpScreen();
  WriteWorkRelief(4000, 3000);
  relief::TReliefGrid grid = LandscapeGrid(4000, 3000);
  for (auto _ : state) relief::CombineReliefFile(grid, 1);
  state.SetItemsProcessed(int64_t(state.iterations()) * 4000 * 3000);
}
BENCHMARK(BM_CombineGrid4000x3000)->Unit(benchmark::kMillisecond);

void BM_SaveGrid4000x3000(benchmark::State& state) {
  SetUpScreen();
  const relief::TReliefGrid grid = LandscapeGrid(4000, 3000);
  for (auto _ : state) benchmark::DoNotOptimize(relief::SaveInt16ReliefRows(grid, "SAVED.TMR", false));
  state.SetItemsProcessed(int64_t(state.iterations()) * 4000 * 3000);
}
BENCHMARK(BM_SaveGrid4000x3000)->Unit(benchmark::kMillisecond);

void BM_ShadeGrid4000x3000(benchmark::State& state) {
  SetUpScreen();
  const relief::TReliefGrid source = LandscapeGrid(4000, 3000);
  for (auto _ : state) {
    state.PauseTiming();
    relief::TReliefGrid grid = source;
    state.ResumeTiming();
    relief::ShadeReliefGrid(grid, {0, -5000, 5000, 10000});
    benchmark::DoNotOptimize(grid.raw.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 4000 * 3000);
}
BENCHMARK(BM_ShadeGrid4000x3000)->Unit(benchmark::kMillisecond);

}  // namespace
