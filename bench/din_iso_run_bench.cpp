// A run of a raster tool path of 1,000,000 moves on the file driver: one
// object head, then rows of a contour start and points with depth, as the
// raster methods write them; the program goes to a file in the work folder.
// Target: under 2 s per run in Release.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "core/machine_record.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "machine/din_iso_driver.hpp"
#include "machine/job_run.hpp"
#include "machine/machine_driver.hpp"

namespace {

constexpr int32_t kMoves = 1'000'000;
constexpr int32_t kRowRecords = 2'000;

const std::string& RasterJob() {
  static const std::string name = [] {
    bench_support::SetUpHeadlessScreen("din_iso_run");
    const std::string path = bench_support::WorkFolder("din_iso_run") + "RASTER.TMP";
    std::vector<core::TPathRecord> r = {{1, 0, 0, 0},          {5, 200, 200, 0},       {150, 1, 0.1f, 15},
                                        {151, 0, 0, 0},        {152, 0, 0, 0},         {153, 0, 0, 0},
                                        {154, 1, 0.1f, 15},    {155, 0, 0, 0.5f},      {156, 2, 0.5f, 2},
                                        {157, 18000, 0, 1}};
    r.reserve(kMoves + 20);
    for (int32_t row = 0; int32_t(r.size()) < kMoves; ++row) {
      const float y = 0.1f * float(row % 2000);
      r.push_back({11, 0, y, 0});
      for (int32_t k = 1; k < kRowRecords && int32_t(r.size()) < kMoves; ++k)
        r.push_back({12, 0.1f * float(k), y, 0.5f + 0.25f * float(k % 7) / 7.0f});
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(r.data(), sizeof(core::TPathRecord), r.size(), f);
    std::fclose(f);
    return path;
  }();
  return name;
}

void BM_DinIsoRun(benchmark::State& state) {
  const std::string path = RasterJob();
  core::ResetParamsToDefaults();
  machine::InstallDinIsoDriver();
  core::TMachineRecord rec;
  core::ReadParamBlock(core::kMachineBlock, &rec, int(sizeof rec));
  rec.MachineType = machine::kDinIso;
  rec.CheckTravel = 'N', rec.ArrayRun = 'N', rec.Repetitions = 0, rec.ShowRunIn3D = 'N';
  machine::TMachineJob job;
  job.pathFile = path;
  machine::LoadMachineJob(job, false, 0);
  for (auto _ : state) {
    machine::RunMachineJob(rec, job, machine::kRunJob);
    benchmark::DoNotOptimize(rec.LastX);
  }
  machine::FreeMachineJob(job);
  state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_DinIsoRun)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
