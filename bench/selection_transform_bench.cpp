// Transforming a large selection as the transform panel does: 1,000,000
// line records (1000 contours of 1000 lines) in "VekAR1.TMP" on a 200 x 100
// mm work area fitted into a 1920 x 1080 headless view. Each run paints the
// old drawing out, rewrites every record through a temporary file, draws
// the result and measures the new box; a rotation and a move alternate in
// sign so that the file stays where it is.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "core/display_options.hpp"
#include "core/work_area.hpp"
#include "core/work_backup.hpp"
#include "drawing/selection.hpp"
#include "drawing/selection_frame.hpp"
#include "drawing/vector_files.hpp"
#include "drawing/work_files.hpp"
#include "ui/view_transform.hpp"

namespace {

void WriteSelection(const std::string& name) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> step(0.5f, 2.0f), turn(-0.6f, 0.6f), unit(0.0f, 1.0f);
  std::vector<core::TPathRecord> records;
  records.reserve(1001000);
  for (int c = 0; c < 1000; ++c) {
    float x = 50 + unit(rng) * 100, y = 25 + unit(rng) * 50, a = unit(rng) * 6.2831853f;
    records.push_back({11, x, y, 0});
    for (int i = 0; i < 999; ++i) {
      a += turn(rng);
      x += step(rng) * std::cos(a), y += step(rng) * std::sin(a);
      records.push_back({10, x, y, 0});
    }
  }
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(core::TPathRecord)));
}

core::TBox2D gBox{};  // the selection's box, as the handles keep it

void SetUp() {
  static bool ready = false;
  if (ready) return;
  bench_support::SetUpHeadlessScreen("selection");
  core::WorkAreaBox = {{1, 0, 0}, {5, 200, 100}};
  core::RepaintFlag = 0;
  ui::FitViewToRect(core::WorkAreaBox);
  WriteSelection(core::WorkFolder + drawing::kSelectionFileName);
  drawing::HasSelection = 1;
  drawing::VectorFileBox2DBuffered(core::WorkFolder + drawing::kSelectionFileName, true, gBox);
  ready = true;
}

// The undo store's hooks are not wired here, so its points hold no
// selection: the figures are the transform's, not the copy into the store.
void Run(benchmark::State& state, int16_t operation, float value) {
  SetUp();
  float sign = 1;
  for (auto _ : state) {
    drawing::TransformSettings = drawing::TTransformSettings{};
    drawing::TransformSettings.operation = operation;
    drawing::TransformSettings.mode = 1;
    drawing::TransformSettings.referencePoint = 5;
    drawing::TransformSettings.values[0] = sign * value;
    drawing::TransformSettings.values[1] = sign * value;
    drawing::ApplySelectionTransform(gBox, false);
    benchmark::DoNotOptimize(gBox);
    sign = -sign;
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 1000000);
}

void BM_RotateSelection(benchmark::State& state) { Run(state, 2, 30); }
BENCHMARK(BM_RotateSelection)->Unit(benchmark::kMillisecond);

void BM_MoveSelection(benchmark::State& state) { Run(state, 1, 5); }
BENCHMARK(BM_MoveSelection)->Unit(benchmark::kMillisecond);

}  // namespace
