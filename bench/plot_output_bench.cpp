// Dialect -1 (plain HP-GL) to a file for a tool path of 1,000,000 records:
// contours of short lines, a tool change every 10,000 records. Goal: under
// 1 s in a Release build.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "core/program_folders.hpp"
#include "exchange/plotter_output.hpp"

namespace {

constexpr int kRecords = 1000000;
// 50 records per contour, so a tool record at a multiple of 10,000 always replaces a contour's
// first record (10,000 / 50 = 200 contours).
constexpr int kContourRecords = 50;
constexpr int kToolRecords = 10000;

std::string PathName() { return core::WorkFolder + "plot.TMP"; }

void SetUp() {
  // The folder, parameters and path file are made once; a second call returns at once.
  static bool done = false;
  if (done) return;
  done = true;
  bench_support::SetUpHeadlessScreen("plot_output");
  core::ProgramFolder = core::WorkFolder;
  core::ResetParamsToDefaults();
  std::vector<core::TPathRecord> records(kRecords);
  for (int i = 0; i < kRecords; ++i) {
    const int contour = i / kContourRecords, k = i % kContourRecords;
    // 200 contours per row, 2 mm apart and each 49 * 0.03 = 1.47 mm long, their points zig-zagging
    // 0.2 mm in y; rows lie 0.5 mm apart, so the 20,000 contours fill 100 rows.
    const float x = float(contour % 200) * 2.0f + float(k) * 0.03f, y = float(contour / 200) * 0.5f;
    // The tool record's first field cycles i / 10,000 % 8 through 0 to 7.
    if (i % kToolRecords == 0) records[size_t(i)] = {128, float(i / kToolRecords % 8), 3.0f, 0.0f};
    else records[size_t(i)] = {uint8_t(k == 0 ? 11 : 10), x, y + (k % 2) * 0.2f, 0.0f};
  }
  std::ofstream(PathName(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof records[0]));
}

void BM_PlotDialectHpgl(benchmark::State& state) {
  SetUp();
  const std::string out = core::WorkFolder + "plot.plt";
  for (auto _ : state) {
    if (!exchange::OutputPlotterDialect(PathName(), out, -1)) state.SkipWithError("the output failed");
  }
  state.counters["records"] = kRecords;
  // Opened at its end, so tellg gives the size of the last round's output.
  std::ifstream f(out, std::ios::binary | std::ios::ate);
  state.counters["bytes"] = double(f.tellg());
}
BENCHMARK(BM_PlotDialectHpgl)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
