// The G-code reader on a program of 1,000,000 G1 lines (LinuxCNC's rs274
// takes about 4.5 s for it). Goal: under 2 s in a Release build, for the
// reading alone and for the whole import into a drawing layer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench_support.hpp"
#include "core/program_folders.hpp"
#include "drawing/layers.hpp"
#include "exchange/gcode_import.hpp"

namespace {

constexpr int kLines = 1000000;

std::string ProgramName() { return core::WorkFolder + "lines.ngc"; }

void SetUp() {
  static bool done = false;
  if (done) return;
  done = true;
  bench_support::SetUpHeadlessScreen("gcode_import");
  std::string text = "%\nG21 G90 G17\nG0 X0 Y0 Z0\n";
  char line[96];
  for (int i = 0; i < kLines; ++i) {
    std::snprintf(line, sizeof line, "N%d G1 X%.3f Y%.3f Z-0.100 F600\n", i, (i % 1000) * 0.5, (i / 1000) * 0.25);
    text += line;
  }
  text += "M2\n%\n";
  std::ofstream(ProgramName(), std::ios::binary) << text;
}

void BM_ReadGcodeFile(benchmark::State& state) {
  SetUp();
  for (auto _ : state) {
    const auto r = exchange::ReadGcodeFile(ProgramName(), core::WorkFolder + "VekAR2.TMP", exchange::kGcodeAbsolute);
    if (r.error != 0 || !r.written) state.SkipWithError("reading failed");
  }
  state.counters["lines"] = kLines;
}
BENCHMARK(BM_ReadGcodeFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportDinIso(benchmark::State& state) {
  SetUp();
  const std::string target = drawing::LayerFileName(0);
  for (auto _ : state) {
    std::ofstream(target, std::ios::binary | std::ios::trunc);
    if (!exchange::ImportDinIso(ProgramName(), target, exchange::kGcodeAbsolute)) state.SkipWithError("import failed");
  }
  state.counters["lines"] = kLines;
}
BENCHMARK(BM_ImportDinIso)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
