// The relief offset by a cutter's shape on a 4000 x 3000 relief at 0.1 mm
// whose heights span 5 mm (so the reach is the whole cutter), full window:
// a 6 mm ball, a 90-degree V cutter of 6 mm and a 12 mm flat end mill (a
// window maximum per kernel row), file to file as the program
// runs it, against the plain scan of every kernel entry (run once: it takes
// a minute). A relief of pure noise over the whole span shows the engine
// where no bound can cut. The work folder lies in shared memory where there
// is one, so the figures time the code rather than the disk.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/main_window.hpp"
#include "core/program_folders.hpp"
#include "core/relief_header.hpp"
#include "platform/backend.hpp"
#include "relief/relief_grids.hpp"
#include "relief/offset_dilation.hpp"
#include "relief/relief_header.hpp"
#include "relief/tool_offset.hpp"
#include "tests/relief/offset_oracle.hpp"

namespace {

constexpr int32_t kColumns = 4000, kRows = 3000;
constexpr float kStep = 0.1f;
constexpr float kSpan = 5.0f;  // mm
constexpr int16_t kRawTop = 30000;
constexpr const char* kSource = "OFFSRC.TMR";
constexpr const char* kNoise = "OFFNOISE.TMR";
constexpr const char* kTarget = "OFFDST.TMR";

const relief::TCutterShape kBall{0, 0, 3, 3};
const relief::TCutterShape kVee{0, 45, 0, 3};
const relief::TCutterShape kFlat{6, 0, 0, 6};


// A relief as a grey picture gives it: a smooth landscape over 3 mm, raised
// plates and discs with sharp 2 mm edges, and a grain of a grey step or two.
int16_t PhotoHeight(int32_t r, int32_t c, std::mt19937& rng) {
  const double u = double(c) / kColumns, v = double(r) / kRows;
  double mm = 1.5 + 0.75 * std::sin(u * 17.0) + 0.75 * std::cos(v * 11.0 + u * 3.0);
  const bool plate = (c / 250 + r / 250) % 3 == 0 && c % 250 > 40 && r % 250 > 60;
  const double dx = c % 400 - 200.0, dy = r % 400 - 200.0;
  if (plate || dx * dx + dy * dy < 90.0 * 90.0) mm += 2.0;
  mm += std::uniform_int_distribution<int>(-1, 1)(rng) * (kSpan / 255.0);
  return int16_t(std::clamp(std::nearbyint(mm / kSpan * kRawTop), 0.0, double(kRawTop)));
}

void WriteRelief(const char* name, bool noise) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> any(0, kRawTop);
  bench_support::WriteRelief(name, kRows, kColumns, kRawTop, kStep, kSpan / kRawTop, [&](int32_t r, int32_t c) {
    return noise ? int16_t(any(rng)) : PhotoHeight(r, c, rng);
  });
}

void SetUp() {
  static bool done = false;
  if (done) return;
  done = true;
  bench_support::SetUpHeadlessScreen("offset_bench");
  WriteRelief(kSource, false);
  WriteRelief(kNoise, true);
}

// Argument: the instruction set of the inner step (0 SSE2, 1 AVX2, 2 AVX-512).
void Production(benchmark::State& state, const char* source, const relief::TCutterShape& k) {
  SetUp();
  if (!relief::UseDilationIsa(relief::TDilationIsa(state.range(0))))
    return state.SkipWithError("not on this processor");
  for (auto _ : state) {
    relief::OffsetReliefByToolShape(source, kTarget, relief::kOffsetFullWindow, k.FrS, k.FWi, k.FrK, k.SnR);
    if (relief::ReliefToolOffsetResultCode() != 0) state.SkipWithError("the offset failed");
  }
  relief::ResetDilationState();
  state.SetItemsProcessed(int64_t(state.iterations()) * kColumns * kRows);
}

void Oracle(benchmark::State& state, const relief::TCutterShape& k) {
  SetUp();
  relief::TReliefGrid grid;
  relief::LoadInt16ReliefGrid(kSource, grid);
  for (auto _ : state) {
    const auto result = offset_oracle::Offset(grid.header, grid.raw, relief::kOffsetFullWindow, false,
                                              {k.FrS, k.FWi, k.FrK, k.SnR});
    benchmark::DoNotOptimize(result.cells.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kColumns * kRows);
}

void BM_OffsetBall6mm(benchmark::State& state) { Production(state, kSource, kBall); }
void BM_OffsetVee90Deg6mm(benchmark::State& state) { Production(state, kSource, kVee); }
void BM_OffsetFlat12mm(benchmark::State& state) { Production(state, kSource, kFlat); }
void BM_OffsetFlat12mmNoise(benchmark::State& state) { Production(state, kNoise, kFlat); }
void BM_OracleBall6mm(benchmark::State& state) { Oracle(state, kBall); }
void BM_OracleVee90Deg6mm(benchmark::State& state) { Oracle(state, kVee); }
void BM_OffsetBall6mmNoise(benchmark::State& state) { Production(state, kNoise, kBall); }
void BM_OffsetVee90Deg6mmNoise(benchmark::State& state) { Production(state, kNoise, kVee); }

BENCHMARK(BM_OffsetBall6mm)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetVee90Deg6mm)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetFlat12mm)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetFlat12mmNoise)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OracleBall6mm)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OracleVee90Deg6mm)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OffsetBall6mmNoise)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetVee90Deg6mmNoise)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
