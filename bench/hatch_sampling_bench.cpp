// The line hatch's own steps on a 2000 x 2000 relief of 1 mm cells (a
// picture-like surface of waves with noise), rows 0.5 mm apart at angle 0:
// the pattern, the sampling with the thinning at tolerance 0.01, and one
// pass written behind twelve tool records. The work folder lies on tmpfs
// where there is one, so that the code is timed, not the disk. Then the
// sampled rows drawn as the gathering for the export draws them: 160,000
// line records of a pixel or two in the view, one call per record against
// one call per run of records.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/param_defaults.hpp"
#include "core/path_records.hpp"
#include "photo/hatch_patterns.hpp"
#include "photo/relief_depth_sampling.hpp"
#include "platform/files.hpp"
#include "relief/relief_grids.hpp"
#include "ui/path_drawing.hpp"
#include "ui/view_transform.hpp"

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

// 400 rows 0.5 mm apart on 200 mm, each of 400 lines of 0.3 to 0.7 mm
// with a move at its start, fitted into the 1920 x 1080 view.
std::vector<core::TPathRecord> SampledRows() {
  Ready();
  std::mt19937 rng(5);
  std::vector<core::TPathRecord> rows;
  for (int r = 0; r < 400; ++r) {
    const float y = 0.5f * float(r);
    float x = 0;
    rows.push_back({11, x, y, 0});
    for (int i = 0; i < 400; ++i) {
      x += 0.3f + float(rng() % 100) * 0.004f;
      rows.push_back({12, x, y, -0.1f});
    }
  }
  ui::FitViewToRect(core::TBox2D{{1, 0, 0}, {5, 200, 200}});
  core::SetDrawMode(13, 12);
  return rows;
}

void BM_RowsDrawnRecordByRecord(benchmark::State& state) {
  const std::vector<core::TPathRecord> rows = SampledRows();
  for (auto _ : state) {
    for (const core::TPathRecord& r : rows) ui::DrawVectorRecord(r);
    ui::FlushPathPolyline();
  }
  state.counters["records"] = double(rows.size());
}

void BM_RowsDrawnAsRuns(benchmark::State& state) {
  const std::vector<core::TPathRecord> rows = SampledRows();
  for (auto _ : state) {
    ui::DrawVectorRecords(rows.data(), rows.size());
    ui::FlushPathPolyline();
  }
  state.counters["records"] = double(rows.size());
}

}  // namespace

BENCHMARK(BM_RowsDrawnRecordByRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowsDrawnAsRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowsPattern)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sampling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SamplingInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnePass)->Unit(benchmark::kMillisecond);
