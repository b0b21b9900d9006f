// The 3D line projection of a 3000 x 2000 relief into a 1916 x 1076 image
// (the view of a 1920 x 1080 screen less its border): the hidden-line quads
// and the coloured surface, fitted, at rotation 30 and tilt 60.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "bench/bench_support.hpp"
#include "core/app_shell.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_projection.hpp"

namespace {

constexpr int32_t kColumns = 3000, kRows = 2000;

// A smooth landscape of raw heights 0..1000 with flat terraces.
int16_t Height(double u, double v) {
  const double h = 500 + 250 * std::sin(u * 17.0) + 250 * std::cos(v * 11.0 + u * 3.0);
  return int16_t(std::floor(h / 5) * 5);
}

const std::string& SetUp() {
  static std::string name;
  if (!name.empty()) return name;
  bench_support::SetUpHeadlessScreen("relief_projection");
  bench_support::WriteRelief(relief::kDefaultReliefWorkName, kRows, kColumns, 1000, 0.05f, 0.001f,
                             [](int32_t r, int32_t c) { return Height(double(c) / kColumns, double(r) / kRows); });
  core::ViewWindow = {1, 0, 0, 1920, 1080};
  name = relief::ReliefWorkFileName();
  return name;
}

void Project(benchmark::State& state, int16_t mode) {
  const std::string& name = SetUp();
  core::TReliefHeader h{};
  h.Rows = kRows, h.Columns = kColumns, h.StepX = h.StepY = 0.05f, h.ZScale = 0.001f, h.RawMin = 0, h.RawMax = 1000;
  const relief::TProjectionAngles angles{30, 60};
  relief::FitProjectionToView(h, angles);
  relief::TProjectionImage image;
  for (auto _ : state) {
    image.Reset(1916, 1076);
    relief::RenderReliefProjection(name, mode, angles, -1, kRows - 1, image);
    benchmark::DoNotOptimize(image.pixels.data());
  }
}

void BM_HiddenLineQuads(benchmark::State& state) { Project(state, relief::kProjectionHiddenLines); }
BENCHMARK(BM_HiddenLineQuads)->Unit(benchmark::kMillisecond);

void BM_ColouredSurface(benchmark::State& state) { Project(state, relief::kProjectionSurface); }
BENCHMARK(BM_ColouredSurface)->Unit(benchmark::kMillisecond);

}  // namespace
