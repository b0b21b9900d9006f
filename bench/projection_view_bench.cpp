// The 3D projection view of a tool path of 1,000,000 records: raster rows
// (a move, then lines across the row), a kind-156 depth every 100 rows, on a
// 200 x 100 mm area, drawn as the view command draws it once its angles are
// set (box, paths, box edges) into a 1920 x 1080 headless view: in space at
// rotation 30 and tilt 60 with travel moves (display mode 1), and as the plan
// coloured by depth.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "core/param_defaults.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "core/record_channels.hpp"
#include "drawing/layers.hpp"
#include "photo/projection_view.hpp"
#include "relief/display_palette.hpp"
#include "ui/view_transform.hpp"

namespace {

constexpr int kRows = 2000, kLinesPerRow = 498;

std::string WriteToolPath() {
  std::vector<core::TPathRecord> records;
  records.reserve(size_t(kRows) * (kLinesPerRow + 2));
  for (int r = 0; r < kRows; ++r) {
    if (r % 100 == 0) records.push_back({156, 0, 0.1f + 0.05f * float(r / 100), 0});
    const float y = 100.0f * float(r) / kRows;
    const bool back = r % 2 == 1;
    records.push_back({11, back ? 200.0f : 0.0f, y, 0});
    for (int i = 1; i <= kLinesPerRow; ++i) {
      const float x = 200.0f * float(i) / kLinesPerRow;
      records.push_back({10, back ? 200.0f - x : x, y, 0});
    }
  }
  records.resize(1000000, core::TPathRecord{10, 0, 100, 0});
  const std::string name = core::WorkFolder + "VekAR1.TMP";
  std::FILE* f = std::fopen(name.c_str(), "wb");
  std::fwrite(records.data(), sizeof(core::TPathRecord), records.size(), f);
  std::fclose(f);
  return name;
}

const std::string& ToolPath() {
  static bool ready = false;
  static std::string name;
  if (!ready) {
    bench_support::SetUpHeadlessScreen("projection_view");
    core::LoadParamDefaults();
    relief::ResetDisplayPalette();  // the program's colours and height ramp
    name = WriteToolPath();
    ready = true;
  }
  return name;
}

void Draw(benchmark::State& state, float rotation, float tilt) {
  const std::string& file = ToolPath();
  ui::TProjectionViewSettings s;
  s.rotation = rotation, s.tilt = tilt, s.displayMode = 1;
  for (auto _ : state) photo::DrawProjectionPicture(file, 1, s, true, true);
  state.SetItemsProcessed(state.iterations() * 1000000);
}

void BM_ProjectionInSpace(benchmark::State& state) { Draw(state, 30, 60); }
void BM_ProjectionPlanByDepth(benchmark::State& state) { Draw(state, 0, 0); }

BENCHMARK(BM_ProjectionInSpace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectionPlanByDepth)->Unit(benchmark::kMillisecond);

}  // namespace
