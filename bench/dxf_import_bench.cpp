// The DXF reader on an R12 file of 1,000,000 LINE entities on two layers.
// Goal: ParseDxfFile under 3 s in a Release build.
// The whole import, contours joined, of a 10,000-entity R2000 sheet made
// by ezdxf (make_dxf_sheet.py) whose layers change thousands of times.
// Goal: under 5 s in a Release build.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench_support.hpp"
#include "drawing/layers.hpp"
#include "exchange/dxf_import.hpp"
#include "exchange/hooks.hpp"

namespace {

constexpr int kLines = 1000000;

std::string DxfName() { return core::WorkFolder + "lines.dxf"; }

void SetUp() {
  static bool done = false;
  if (done) return;
  done = true;
  bench_support::SetUpHeadlessScreen("dxf_import");
  std::string text = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  char line[256];
  for (int i = 0; i < kLines; ++i) {
    const double x = (i % 1000) * 0.5, y = (i / 1000) * 0.25;
    std::snprintf(line, sizeof line, "0\nLINE\n8\n%d\n10\n%.4f\n20\n%.4f\n30\n0.0\n11\n%.4f\n21\n%.4f\n31\n0.0\n",
                  i % 2, x, y, x + 0.4, y + 0.2);
    text += line;
  }
  text += "0\nENDSEC\n0\nEOF\n";
  std::ofstream(DxfName(), std::ios::binary) << text;
}

void BM_ParseDxfFile(benchmark::State& state) {
  SetUp();
  const std::string w = core::WorkFolder;
  for (auto _ : state) {
    const auto r = exchange::ParseDxfFile(DxfName(), w + "VekAR3.TMP", w + "VekAR2.TMP", w + "Linetype.TMP");
    if (r.error != 0) state.SkipWithError("parse failed");
  }
  state.counters["lines"] = kLines;
}
BENCHMARK(BM_ParseDxfFile)->Unit(benchmark::kMillisecond)->Iterations(3);

std::string SheetName() { return core::WorkFolder + "sheet.dxf"; }

bool MakeSheet() {
  static int made = -1;
  if (made < 0) {
    const std::string command =
        "/usr/bin/python3 '" HOLVANE_BENCH_DIR "/make_dxf_sheet.py' '" + SheetName() + "' >/dev/null 2>&1";
    made = std::system(command.c_str()) == 0 ? 1 : 0;
  }
  return made == 1;
}

void BM_ImportDxfSheetJoined(benchmark::State& state) {
  SetUp();
  exchange::InstallFormatEntries();
  drawing::LayerCount = 15;
  if (!MakeSheet()) {
    state.SkipWithError("no sheet: /usr/bin/python3 with ezdxf is needed");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    // The version warning, the join question, the tool names, the skipped kinds.
    platform::SetHost(platform::CreateHeadlessBackend(
        1920, 1080, "answer ok\nanswer yes\nanswer no\nanswer ok\nanswer ok\nwait 2000000000\n"));
    core::AcquireScreenDC();
    for (int16_t n = 0; n <= drawing::LayerCount; ++n) std::remove(drawing::LayerFileName(n).c_str());
    state.ResumeTiming();
    exchange::ImportDxfFile(SheetName(), true);
  }
  state.counters["entities"] = 10000;
}
BENCHMARK(BM_ImportDxfSheetJoined)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
