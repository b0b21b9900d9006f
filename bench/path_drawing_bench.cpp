// Drawing a large path file into the view: 1,000,000 line records (1000
// contours of 1000 lines, steps of 0.5 to 2 mm) on a 200 x 100 mm work area
// fitted into a 1920 x 1080 view. The fast path turns pages straight into
// polylines; zoomed in 20 times the work area leaves the device range and the
// record-by-record path with clipping draws the same file. The work view's
// redraw in display mode 0 draws the same records as drawing layer 0, with
// the work area beneath them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/display_options.hpp"
#include "core/main_window.hpp"
#include "core/path_records.hpp"
#include "core/program_folders.hpp"
#include "core/work_area.hpp"
#include "platform/backend.hpp"
#include "drawing/layers.hpp"
#include "drawing/work_view.hpp"
#include "ui/path_drawing.hpp"
#include "ui/view_transform.hpp"

namespace {

constexpr int kW = 1920, kH = 1080;

std::string WriteDrawing() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> step(0.5f, 2.0f), turn(-0.6f, 0.6f), unit(0.0f, 1.0f);
  std::vector<core::TPathRecord> records;
  records.reserve(1001000);
  for (int c = 0; c < 1000; ++c) {
    float x = 10 + unit(rng) * 180, y = 10 + unit(rng) * 80, a = unit(rng) * 6.2831853f;
    records.push_back({11, x, y, c % 10 == 0 ? -0.5f : 0.0f});  // every tenth contour dashed
    for (int i = 0; i < 1000; ++i) {
      a += turn(rng);
      const float d = step(rng);
      x += d * std::cos(a), y += d * std::sin(a);
      // Turned back at the edges, so the walk stays on the work area.
      if (x < 0 || x > 200) a = 3.1415927f - a, x = std::clamp(x, 0.0f, 200.0f);
      if (y < 0 || y > 100) a = -a, y = std::clamp(y, 0.0f, 100.0f);
      records.push_back({10, x, y, 0});
    }
  }
  const std::string name = "/tmp/holvane_path_bench_" + std::to_string(::getpid()) + ".TMP";
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(core::TPathRecord)));
  return name;
}

// Written once, removed when the program ends.
struct DrawingFile {
  std::string name = WriteDrawing();
  ~DrawingFile() { std::remove(name.c_str()); }
};

const std::string& Drawing() {
  static const DrawingFile file;
  return file.name;
}

void SetUpView(float zoom) {
  static bool hostReady = false;
  if (!hostReady) {
    platform::SetHost(platform::CreateHeadlessBackend(kW, kH, "wait 100000\n"));
    core::AcquireScreenDC();
    core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
    hostReady = true;
  }
  core::ViewWindow = {0, 0, 0, kW - 1, kH - 1};
  core::WorkAreaBox = {{1, 0, 0}, {5, 200, 100}};
  core::RepaintFlag = 0;
  const float cx = 100, cy = 50, hx = 100 / zoom, hy = 50 / zoom;
  ui::FitViewToRect({{1, cx - hx, cy - hy}, {5, cx + hx, cy + hy}});
}

void Draw(benchmark::State& state, uint8_t options) {
  const std::string& file = Drawing();
  platform::Surface& screen = platform::Host().Screen();
  for (auto _ : state) {
    std::fill(screen.px.begin(), screen.px.end(), 0xFFFFFF);
    ui::DrawVectorFile(file, 13, 274, options);
    benchmark::DoNotOptimize(screen.px.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 1001000);
}

void BM_DrawVectorFileFast(benchmark::State& state) {
  SetUpView(1);
  Draw(state, 0);
}
BENCHMARK(BM_DrawVectorFileFast)->Unit(benchmark::kMillisecond);

// The same view, kept off the fast path by a caller's option bit.
void BM_DrawVectorFileSlowWholeView(benchmark::State& state) {
  SetUpView(1);
  Draw(state, 0x01);
}
BENCHMARK(BM_DrawVectorFileSlowWholeView)->Unit(benchmark::kMillisecond);

// Zoomed in 20 times: most lines are clipped away in world coordinates.
void BM_DrawVectorFileSlowZoomed(benchmark::State& state) {
  SetUpView(20);
  Draw(state, 0);
}
BENCHMARK(BM_DrawVectorFileSlowZoomed)->Unit(benchmark::kMillisecond);

// The file as drawing layer 0 of a work folder of its own, redrawn by mode.
struct LayerFolder {
  std::string folder;
  LayerFolder() {
    std::string tmpl = "/tmp/holvane_redraw_bench_XXXXXX";
    folder = std::string(mkdtemp(tmpl.data())) + "/";
    std::filesystem::create_symlink(Drawing(), folder + "Layer0.TMP");
  }
  ~LayerFolder() { std::filesystem::remove_all(folder); }
};

void BM_RedrawByModeLayers(benchmark::State& state) {
  static const LayerFolder layers;
  SetUpView(1);
  core::WorkFolder = layers.folder;
  drawing::LayerCount = 0;
  drawing::ActiveLayer = 0;
  drawing::CountLayerRecords();
  platform::Surface& screen = platform::Host().Screen();
  for (auto _ : state) {
    std::fill(screen.px.begin(), screen.px.end(), 0xFFFFFF);
    drawing::RedrawByMode("", 0, 0x80);
    benchmark::DoNotOptimize(screen.px.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 1001000);
}
BENCHMARK(BM_RedrawByModeLayers)->Unit(benchmark::kMillisecond);

}  // namespace
