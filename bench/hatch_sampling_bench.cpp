// The line hatch's own steps on a 2000 x 2000 relief of 1 mm cells (a
// picture-like surface of waves with noise), rows 0.5 mm apart at angle 0:
// the pattern, the sampling with the thinning at tolerance 0.01, and one
// pass written behind twelve tool records. The work folder lies on tmpfs
// where there is one, so that the code is timed, not the disk.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "core/checked_files.hpp"
#include "core/param_defaults.hpp"
#include "core/path_records.hpp"
#include "photo/hatch_patterns.hpp"
#include "photo/relief_depth_sampling.hpp"
#include "platform/files.hpp"
#include "relief/relief_grids.hpp"

namespace {

constexpr int32_t kSide = 2000;

std::string Ready() {
  static const bool done = [] {
    bench_support::SetUpHeadlessScreen("hatch_sampling");
    core::LoadParamDefaults();
    std::mt19937 noise(3);
    bench_support::WriteRelief("SRELAR1.TMR", kSide, kSide, 1000, 1.0f, 0.001f, [&](int32_t r, int32_t c) {
      const double v = 500 + 300 * std::sin(r * 0.013) * std::cos(c * 0.021) + double(noise() % 101) - 50;
      return int16_t(std::lround(v));
    });
    return true;
  }();
  (void)done;
  return core::WorkFolder;
}

const photo::THatchArea kArea{0, 0, kSide - 1.0f, kSide - 1.0f};

void BM_RowsPattern(benchmark::State& state) {
  const std::string folder = Ready();
  for (auto _ : state) {
    core::FileErrorState = 0;
    photo::HatchParallelLines(folder + "VekAR1.TMP", 'b', kArea, 1.0f, 1.0f, 0.5f, 0.0f);
  }
}

void BM_Sampling(benchmark::State& state) {
  const std::string folder = Ready();
  core::FileErrorState = 0;
  photo::HatchParallelLines(folder + "VekAR1.TMP", 'b', kArea, 1.0f, 1.0f, 0.5f, 0.0f);
  core::TReliefHeader head{};
  head.RowType = 0;
  size_t records = 0;
  for (auto _ : state) {
    float largest = 0;
    core::FileErrorState = 0;
    photo::SampleReliefAlongPath(folder + "VekAR1.TMP", folder + "VekAR2.TMP", folder + "SRELAR1.TMR", 0.01f,
                                 largest, 1.0f, 0.0f, head);
    records = size_t(core::FileByteSize(folder + "VekAR2.TMP") / 13);
  }
  state.counters["records"] = double(records);
}

// The sampling alone, the grid and pattern already in memory.
void BM_SamplingInMemory(benchmark::State& state) {
  const std::string folder = Ready();
  core::FileErrorState = 0;
  photo::HatchParallelLines(folder + "VekAR1.TMP", 'b', kArea, 1.0f, 1.0f, 0.5f, 0.0f);
  std::vector<core::TPathRecord> pattern;
  {
    std::string bytes;
    platform::ReadWholeFile(folder + "VekAR1.TMP", bytes);
    pattern.resize(bytes.size() / 13);
    std::memcpy(pattern.data(), bytes.data(), pattern.size() * 13);
  }
  relief::TReliefGrid grid;
  relief::LoadInt16ReliefGrid(folder + "SRELAR1.TMR", grid);
  const photo::TReliefDepthField field = photo::MakeReliefDepthField(grid, 0);
  std::vector<core::TPathRecord> out;
  for (auto _ : state) {
    out.clear();
    float largest = 0;
    photo::SamplePathRecords(pattern.data(), pattern.size(), field, 1.0f, 0.01f, 0.0f, largest, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["records"] = double(out.size());
}

void BM_OnePass(benchmark::State& state) {
  const std::string folder = Ready();
  core::FileErrorState = 0;
  photo::HatchParallelLines(folder + "VekAR1.TMP", 'b', kArea, 1.0f, 1.0f, 0.5f, 0.0f);
  core::TReliefHeader head{};
  float largest = 0;
  photo::SampleReliefAlongPath(folder + "VekAR1.TMP", folder + "VekAR2.TMP", folder + "SRELAR1.TMR", 0.01f, largest,
                               1.0f, 0.0f, head);
  core::TBox3D box{};
  box.min = core::TPathRecord{1, 0, 0, 0};
  box.max = core::TPathRecord{5, 0, 0, largest};
  for (auto _ : state) {
    core::CreateEmptyFile(folder + "WLayer0.TMP");
    core::FileErrorState = 0;
    photo::WriteDepthPasses(folder + "VekAR2.TMP", folder + "WLayer0.TMP", box, 1, 1, 0.01f);
  }
}

}  // namespace

BENCHMARK(BM_RowsPattern)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sampling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SamplingInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnePass)->Unit(benchmark::kMillisecond);
