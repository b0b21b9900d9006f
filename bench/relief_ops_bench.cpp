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

std::string WorkFolder() {
  static const std::string folder = [] {
    std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm/" : "/tmp/";
    std::string tmpl = base + "holvane_relief_ops_bench_XXXXXX";
    std::string made = std::string(mkdtemp(tmpl.data())) + "/";
    std::atexit([] { std::filesystem::remove_all(core::WorkFolder); });
    return made;
  }();
  return folder;
}

void SetUp() {
  static bool done = false;
  if (done) return;
  done = true;
  platform::SetHost(platform::CreateHeadlessBackend(1920, 1080, "wait 2000000000\n"));
  core::ResetMainWindowState();
  core::ResetBaseDrawingState();
  core::AcquireScreenDC();
  core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
  core::ViewWindow = {1, 0, 0, 1919, 1079};
  core::WorkFolder = WorkFolder();
  core::LoadParamDefaults();
  core::TReliefHeader h{};
  relief::InitReliefHeader(h, kRows, kColumns, 0, 1000, 0.05f, 0.05f, 0.001f, 0, 0, 0, "bench");
  std::FILE* f = std::fopen((core::WorkFolder + kSource).c_str(), "wb");
  std::fwrite(&h, sizeof h, 1, f);
  std::vector<int16_t> row(static_cast<size_t>(kColumns));
  for (int32_t r = 0; r < kRows; ++r) {
    for (int32_t c = 0; c < kColumns; ++c) row[size_t(c)] = Height(double(c) / kColumns, double(r) / kRows);
    std::fwrite(row.data(), 2, row.size(), f);
  }
  std::fclose(f);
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
