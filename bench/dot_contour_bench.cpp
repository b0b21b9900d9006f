// The dot raster and the contour hatching on 2000 x 2000 reliefs of 0.1 mm
// cells, headless, in a work folder on tmpfs where there is one:
// - the dot raster on a checkerboard: 2 million dots, 4 million records
//   (the grid loaded once, the run timed);
// - the contour hatching with 16 levels on a bowl (the factory spacing:
//   2.4 mm at the top level down to 0.15 mm at the lowest), each level
//   sliced, grown, traced, shown and its band hatched twice.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "bench/bench_support.hpp"
#include "core/param_defaults.hpp"
#include "core/param_records.hpp"
#include "drawing/layers.hpp"
#include "photo/contour_hatch.hpp"
#include "photo/dot_raster.hpp"
#include "relief/relief_grids.hpp"
#include "ui/view_transform.hpp"

namespace {

constexpr int kSide = 2000;
constexpr float kStep = 0.1f;

void Ready() {
  static bool ready = [] {
    bench_support::SetUpHeadlessScreen("dot_contour_bench");
    core::LoadParamDefaults();
    const float side = float(kSide) * kStep;
    ui::FitViewToRect(core::TBox2D{{1, 0.0f, 0.0f}, {5, side, side}});
    return true;
  }();
  (void)ready;
}

void BM_DotRasterCheckerboard(benchmark::State& state) {
  Ready();
  bench_support::WriteRelief("checker.tmr", kSide, kSide, 1, kStep, 0.01f,
                             [](int32_t r, int32_t c) { return int16_t((r + c) % 2); });
  relief::TReliefGrid grid;
  relief::LoadInt16ReliefGrid(core::WorkFolder + "checker.tmr", grid);
  core::TPhotoEngravingParams p;
  core::ReadParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
  p.ToolIndex = photo::kBlastingToolIndex;
  const std::string out = drawing::ToolPathLayerFileName(0);
  for (auto _ : state)
    if (!photo::DotRasterGenerate(out, grid, p)) state.SkipWithError("dot raster failed");
  state.counters["records"] = double(std::filesystem::file_size(out)) / 13.0;
}

void BM_ContourHatch16Levels(benchmark::State& state) {
  Ready();
  const float centre = float(kSide - 1) / 2.0f, edge = centre * std::sqrt(2.0f);
  bench_support::WriteRelief("RELAR0.TMR", kSide, kSide, 1000, kStep, 0.001f, [=](int32_t r, int32_t c) {
    return int16_t(std::lround(std::hypot(float(r) - centre, float(c) - centre) / edge * 1000.0f));
  });
  const photo::TPhotoCutParams p = photo::ReadPhotoCutParams();  // factory: 16 levels, tip 0.05
  for (auto _ : state)
    if (!photo::PhotoCutGenerate(p)) state.SkipWithError("contour hatching failed");
  state.counters["records"] = double(std::filesystem::file_size(drawing::ToolPathLayerFileName(0))) / 13.0;
}

BENCHMARK(BM_DotRasterCheckerboard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContourHatch16Levels)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
