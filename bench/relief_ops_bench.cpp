// The relief operations on a 4000 x 3000 relief, file to file: 7 x 7
// smoothing, the median filter, doubling the resolution, and the photo-cut
// road's slice at half height, growth and outline tracing of the bitmap.
// The work folder lies in shared memory where there is one, so the figures
// time the code rather than the disk.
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
#include "core/param_defaults.hpp"
#include "core/program_folders.hpp"
#include "core/relief_header.hpp"
#include "platform/backend.hpp"
#include "relief/outline_tracer.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_filters.hpp"
#include "relief/relief_header.hpp"
#include "relief/relief_slice.hpp"
#include "relief/scan_bitmap.hpp"

namespace {

constexpr int32_t kColumns = 4000, kRows = 3000;
const std::string kSource = "ops.TMR", kTarget = "ops_out.TMR";

// A landscape of raw heights 0..1000 whose upper half covers about half
// the relief in blobs of many sizes.
int16_t Height(double u, double v) {
  return int16_t(500 + 250 * std::sin(u * 37.0) + 250 * std::cos(v * 23.0 + u * 5.0));
}


void SetUp() {
  static bool done = false;
  if (done) return;
  done = true;
  bench_support::SetUpHeadlessScreen("relief_ops_bench");
  core::LoadParamDefaults();
  bench_support::WriteRelief(kSource, kRows, kColumns, 1000, 0.05f, 0.001f, [](int32_t r, int32_t c) {
    return Height(double(c) / kColumns, double(r) / kRows);
  });
}

void Items(benchmark::State& state) { state.SetItemsProcessed(int64_t(state.iterations()) * kColumns * kRows); }

void BM_Smooth7x7(benchmark::State& state) {
  SetUp();
  for (auto _ : state) benchmark::DoNotOptimize(relief::SmoothReliefFile(kSource, kTarget, 7));
  Items(state);
}
BENCHMARK(BM_Smooth7x7)->Unit(benchmark::kMillisecond);

void BM_Median(benchmark::State& state) {
  SetUp();
  int32_t count = 0;
  for (auto _ : state) benchmark::DoNotOptimize(relief::MedianFilterRelief(kSource, kTarget, count));
  Items(state);
}
BENCHMARK(BM_Median)->Unit(benchmark::kMillisecond);

void BM_Doubling(benchmark::State& state) {
  SetUp();
  for (auto _ : state) benchmark::DoNotOptimize(relief::DoubleReliefResolution(kSource, kTarget));
  Items(state);
}
BENCHMARK(BM_Doubling)->Unit(benchmark::kMillisecond);

// Slice at half height (about half the pixels set), grow, trace.
void BM_SliceGrowTrace(benchmark::State& state) {
  SetUp();
  relief::ScanTraceMode = 0, relief::ScanTraceTolerance = 1;
  for (auto _ : state) {
    relief::SliceReliefToBitmap(kSource, relief::kScanBitmapName, false, 0.5f);
    relief::GrowScanBitmap();
    relief::TraceBitmapOutlines(1, 0, 1, 0.05f, 0.05f, 0, 0, "ops_trace.TMP");
  }
  Items(state);
  // The contours' points, to see that the trace did its work.
  state.counters["points"] = double(std::filesystem::file_size(core::WorkFolder + "ops_trace.TMP") / 13);
}
BENCHMARK(BM_SliceGrowTrace)->Unit(benchmark::kMillisecond);

}  // namespace
