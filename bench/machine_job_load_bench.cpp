// Loading a raster tool path of 10,000,000 records as a machine job: one
// object head, then rows of contour starts and lines with depth, as the
// raster methods write them. The file is written once and read from the
// page cache.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "core/path_records.hpp"
#include "machine/machine_job.hpp"

namespace {

constexpr int32_t kRecords = 10'000'000;
constexpr int32_t kRowRecords = 2'000;

const std::string& RasterJob() {
  static const std::string name = [] {
    bench_support::SetUpHeadlessScreen("machine_job");
    const std::string path = bench_support::WorkFolder("machine_job") + "RASTER.TMP";
    std::vector<core::TPathRecord> r = {{1, 0, 0, 0},          {5, 200, 200, 0},       {150, 1, 0.1f, 15},
                                        {151, 0, 0, 0},        {152, 0, 0, 0},         {153, 0, 0, 0},
                                        {154, 1, 0.1f, 15},    {155, 0, 0, 0.5f},      {156, 2, 0.5f, 2},
                                        {157, 18000, 0, 1}};
    r.reserve(kRecords);
    for (int32_t row = 0; int32_t(r.size()) < kRecords; ++row) {
      const float y = 0.1f * float(row % 2000);
      r.push_back({11, 0, y, 0});
      for (int32_t k = 1; k < kRowRecords && int32_t(r.size()) < kRecords; ++k)
        r.push_back({12, 0.1f * float(k), y, 0.5f + 0.25f * float(k % 7) / 7.0f});
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(r.data(), sizeof(core::TPathRecord), r.size(), f);
    std::fclose(f);
    return path;
  }();
  return name;
}

void BM_LoadMachineJob(benchmark::State& state) {
  machine::TMachineJob job;
  job.pathFile = RasterJob();
  for (auto _ : state) {
    machine::LoadMachineJob(job, true, 0);
    benchmark::DoNotOptimize(job.tools[0].Value108);
    machine::FreeMachineJob(job);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_LoadMachineJob)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
