// The point-matrix raster on a 2000 x 2000 relief of 0.1 mm cells (a grey
// ramp with noise), headless with the cell markers drawn into a fitted
// view: pattern 1 with the factory values (pitch 0.566 mm) and the 4 x 4
// dither (pattern 9, pitch 0.6 mm, up to 3.5 million records). The work
// folder lies on tmpfs (/dev/shm) where there is one, so that the code is
// timed, not the disk. A counting allocator gives the peak of the heap
// during a run at 1000 and 2000 cells a side: the relief is streamed, so
// the peak must not grow with it.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/main_window.hpp"
#include "core/param_defaults.hpp"
#include "core/param_records.hpp"
#include "core/program_folders.hpp"
#include "core/relief_header.hpp"
#include "core/work_area.hpp"
#include "drawing/layers.hpp"
#include "photo/raster_cut.hpp"
#include "platform/backend.hpp"
#include "ui/view_transform.hpp"

namespace {

std::atomic<int64_t> gHeapNow{0}, gHeapPeak{0};

}  // namespace

// Every allocation of the program counted with its size in front of it.
void* operator new(size_t size) {
  void* p = std::malloc(size + 16);
  if (p == nullptr) throw std::bad_alloc();
  *static_cast<size_t*>(p) = size;
  const int64_t now = gHeapNow.fetch_add(int64_t(size)) + int64_t(size);
  int64_t peak = gHeapPeak.load();
  while (now > peak && !gHeapPeak.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  char* base = static_cast<char*>(p) - 16;
  gHeapNow.fetch_sub(int64_t(*reinterpret_cast<size_t*>(base)));
  std::free(base);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

// A ramp from white to black left to right, with noise of +-20.
void WriteRelief(const std::string& name, int size) {
  core::TReliefHeader h{};
  h.FileKind = 2, h.Rows = uint16_t(size), h.Columns = uint16_t(size), h.RawMin = 0, h.RawMax = 255;
  h.StepX = h.StepY = 0.1f, h.ZScale = 0.01f;
  std::FILE* f = std::fopen(name.c_str(), "wb");
  std::fwrite(&h, sizeof h, 1, f);
  std::mt19937 noise(7);
  std::vector<int16_t> row(size_t(size), 0);
  for (int r = 0; r < size; ++r) {
    for (int k = 0; k < size; ++k)
      row[size_t(k)] = int16_t(std::clamp(255 - k * 255 / (size - 1) + int(noise() % 41) - 20, 0, 255));
    std::fwrite(row.data(), 2, row.size(), f);
  }
  std::fclose(f);
}

const std::string& Ready(int size) {
  static const std::string folder = bench_support::WorkFolder("raster_bench");
  static int written = 0;
  static bool screen = [] {
    platform::SetHost(platform::CreateHeadlessBackend(1280, 800, "wait 2000000000\n"));
    core::ResetMainWindowState();
    core::ResetBaseDrawingState();
    core::AcquireScreenDC();
    core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
    core::LoadParamDefaults();
    core::WorkFolder = folder;
    core::ViewWindow = {1, 35, 65, 1100, 799};
    return true;
  }();
  (void)screen;
  if (written != size) {
    WriteRelief(folder + "RELAR0.TMR", size);
    written = size;
    // The view on the relief, so that every cell's marker is drawn.
    const float side = float(size) * 0.1f;
    ui::FitViewToRect(core::TBox2D{{1, 0.0f, 0.0f}, {5, side, side}});
  }
  return folder;
}

core::TPhotoEngravingParams Params(uint16_t pattern) {
  core::TPhotoEngravingParams p;
  core::ReadParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));  // factory: tip 0.05, 45 degrees, matrix 32
  p.RasterPattern = pattern;
  return p;
}

void Run(benchmark::State& state, uint16_t pattern) {
  const int size = int(state.range(0));
  Ready(size);
  const core::TPhotoEngravingParams p = Params(pattern);
  const std::string out = drawing::ToolPathLayerFileName(0);
  int64_t peak = 0;
  for (auto _ : state) {
    gHeapPeak = gHeapNow.load();
    const int64_t before = gHeapNow.load();
    if (photo::RasterCutGenerate(out, p) != photo::TRasterStatus::Complete) state.SkipWithError("raster failed");
    peak = std::max(peak, gHeapPeak.load() - before);
  }
  const double records = double(std::filesystem::file_size(out)) / 13.0;
  state.counters["records"] = records;
  state.counters["heap_peak_KiB"] = double(peak) / 1024.0;
  state.SetItemsProcessed(int64_t(state.iterations()) * size * size);
}

void BM_PointRasterPattern1(benchmark::State& state) { Run(state, 1); }
void BM_Dither4x4Pattern9(benchmark::State& state) {
  photo::RasterRandomSource = nullptr;
  Run(state, 9);
}

BENCHMARK(BM_PointRasterPattern1)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dither4x4Pattern9)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
