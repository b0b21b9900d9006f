// The material-removal preview at full size: a raster path of 200,000 points
// (rows 0.2 mm apart over 200 x 200 mm, a point every millimetre, the depth
// following a relief) cut with a V tool (FrS 0.1, FWi 30, SnR 1.5, FEt 0.5,
// tool number 1) into a 2000 x 2000 grid of 0.1 mm cells.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/tool_record.hpp"
#include "photo/material_removal.hpp"

namespace {

constexpr int kCells = 2000;
constexpr float kCell = 0.1f;
constexpr int kRows = 1000, kPointsPerRow = 200;

std::vector<core::TPathRecord> RasterPath() {
  std::vector<core::TPathRecord> path;
  path.reserve(size_t(kRows) * (kPointsPerRow + 1));
  for (int i = 0; i < kRows; ++i) {
    const float y = 0.1f + 0.2f * float(i);
    path.push_back({11, 0.0f, y, 0.0f});
    for (int k = 0; k < kPointsPerRow; ++k) {
      const float x = float(k) + 0.5f;
      // A relief of gentle hills between 0 and the engraving depth.
      const float z = 0.25f + 0.25f * std::sin(x * 0.05f) * std::cos(y * 0.07f);
      path.push_back({12, i % 2 ? 200.0f - x : x, y, z});
    }
  }
  return path;
}

core::TToolRecord VTool() {
  core::TToolRecord t{};
  core::InitToolRecord(t, 0);
  t.TipWidth = 0.1f, t.ConeAngle = 30.0f, t.CuttingRadius = 1.5f, t.EngravingDepth = 0.5f, t.ToolNumber = 1;
  return t;
}

// range(0): threads sharing the rows (0: one walk on this thread).
void CutRasterPath(benchmark::State& state) {
  const std::vector<core::TPathRecord> path = RasterPath();
  core::TToolRecord tool = VTool();
  photo::TCutterProfile profile;
  photo::MakeCutterProfile(photo::BuildToolProfile(tool), profile);
  relief::TReliefGrid grid;
  grid.header.Rows = grid.header.Columns = kCells;
  grid.header.StepX = grid.header.StepY = kCell;
  grid.header.ZScale = 0.0005f;
  int64_t cut = 0;
  for (auto _ : state) {
    grid.raw.assign(size_t(kCells) * kCells, -32767);
    if (state.range(0) == 0) {
      photo::TDepthCutter cutter(grid, profile);
      photo::SimulatePathRecords(cutter, path.data(), path.size(), {});
    } else {
      photo::SimulatePathRecordsShared(grid, profile, path.data(), path.size(), {}, unsigned(state.range(0)));
    }
    benchmark::DoNotOptimize(grid.raw.data());
  }
  for (int16_t c : grid.raw) cut += c > -32767;
  state.counters["points"] = double(path.size());
  state.counters["cells cut"] = double(cut);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(path.size()));
}
BENCHMARK(CutRasterPath)->Arg(0)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
