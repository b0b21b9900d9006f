// A raster tool path of 5,000,000 records (rows of short lines, as the
// point raster writes them) drawn in the outline style onto an A4 page at
// 600 dpi, the page a print paints. Goal: under 2 s in a Release build.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "core/app_shell.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "exchange/printing.hpp"
#include "ui/picture_grids.hpp"

namespace {

constexpr int kRecords = 5000000;
constexpr int kRowRecords = 2000;

std::string PathName() { return core::WorkFolder + "raster.TMP"; }

void SetUp() {
  static bool done = false;
  if (done) return;
  done = true;
  bench_support::SetUpHeadlessScreen("print_outline");
  std::vector<core::TPathRecord> records(kRecords);
  for (int i = 0; i < kRecords; ++i) {
    const int row = i / kRowRecords, k = i % kRowRecords;
    const float x = float(k / 2) * 0.2f, y = float(row) * 0.1f;
    records[size_t(i)] = {uint8_t(k % 2 == 0 ? 11 : 10), x + (k % 2) * 0.1f, y, 0.0f};
  }
  std::ofstream(PathName(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof records[0]));
}

void BM_PrintOutlines(benchmark::State& state) {
  SetUp();
  core::TWorkAreaParams settings{};
  core::ReadParamBlock(core::kWorkAreaBlock, &settings, int(sizeof settings));
  for (auto _ : state) {
    ui::TDrawingBitmapPtr page;
    platform::Canvas* saved = nullptr;
    ui::BeginBitmapDrawing(page, 4960, 7015, saved);
    core::ViewWindow = {1, 0, 0, 4960, 7015};
    exchange::FitViewForPrint({{1, 0, 0}, {5, 200, 250}});
    exchange::DrawPathOutlines(PathName(), settings);
    ui::FinishBitmapDrawing("", 0, page, saved);
  }
  state.counters["records"] = kRecords;
}
BENCHMARK(BM_PrintOutlines)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
