// The material-removal preview at full size, in two paths:
// - a raster path of 200,000 points (rows 0.2 mm apart over 200 x 200 mm, a
//   point every millimetre, the depth following a relief) cut with a V tool
//   (FrS 0.1, FWi 30, SnR 1.5, FEt 0.5, tool number 1);
// - the line hatch of a picture: rows 0.5 mm apart, 280,000 feed moves, each
//   at one depth (0.06-0.36 mm, every tenth 1-3 mm) followed by a move of
//   0.157 mm to the next depth (steps of 1/225 mm between 0 and 1 mm), cut
//   with a 90-degree V of tip 0.01 mm and cutting radius 2 mm;
// each into a 2000 x 2000 grid of 0.1 mm cells; and the line hatch once more
// into the grid of a preview at the screen's resolution (735 x 735 cells
// for 200 mm), where a stamp is a few cells across.
#include <benchmark/benchmark.h>

#include <algorithm>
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

// A picture's depth at (x, y), 0..1 mm in steps of 1/225 mm.
float PictureDepth(float x, float y) {
  const float v = 0.55f + 0.3f * std::sin(x * 0.09f + std::cos(y * 0.05f)) + 0.15f * std::cos(y * 0.21f - x * 0.03f);
  return std::round(std::clamp(v, 0.0f, 1.0f) * 225.0f) / 225.0f;
}

std::vector<core::TPathRecord> HatchPath() {
  std::vector<core::TPathRecord> path;
  for (int i = 0; i < 400; ++i) {
    const float y = 0.25f + 0.5f * float(i);
    float x = 0.3f, z = PictureDepth(x, y);
    path.push_back({11, x, y, 0.0f});
    path.push_back({12, x, y, z});
    for (int k = 0; x < 199.0f; ++k) {
      // Along at one depth: mostly short, now and then long.
      const float r = std::fabs(std::sin(float(k) * 0.7f + y));
      x += k % 10 == 9 ? 1.0f + 2.0f * r : 0.06f + 0.3f * r * r;
      path.push_back({12, x, y, z});
      x += 0.157f, z = PictureDepth(x, y);  // on to the next depth
      path.push_back({12, x, y, z});
    }
  }
  return path;
}

core::TToolRecord RasterTool() {
  core::TToolRecord t{};
  core::InitToolRecord(t, 0);
  t.TipWidth = 0.1f, t.ConeAngle = 30.0f, t.CuttingRadius = 1.5f, t.EngravingDepth = 0.5f, t.ToolNumber = 1;
  return t;
}

core::TToolRecord HatchTool() {
  core::TToolRecord t{};
  core::InitToolRecord(t, 0);
  t.TipWidth = 0.01f, t.ConeAngle = 45.0f, t.CuttingRadius = 2.0f, t.EngravingDepth = 1.0f, t.ToolNumber = 1;
  return t;
}

void Cut(benchmark::State& state, const std::vector<core::TPathRecord>& path, core::TToolRecord tool, float zScale,
         int cells = kCells, float cell = kCell) {
  photo::TCutterProfile profile;
  photo::MakeCutterProfile(photo::BuildToolProfile(tool), profile);
  relief::TReliefGrid grid;
  grid.header.Rows = grid.header.Columns = cells;
  grid.header.StepX = grid.header.StepY = cell;
  grid.header.ZScale = zScale;
  int64_t cut = 0, sum = 0;
  for (auto _ : state) {
    grid.raw.assign(size_t(cells) * size_t(cells), -32767);
    if (state.range(0) == 0) {
      photo::TDepthCutter cutter(grid, profile);
      photo::SimulatePathRecords(cutter, path.data(), path.size(), {});
    } else {
      photo::SimulatePathRecordsShared(grid, profile, path.data(), path.size(), {}, unsigned(state.range(0)));
    }
    benchmark::DoNotOptimize(grid.raw.data());
  }
  for (int16_t c : grid.raw) cut += c > -32767, sum += c;
  state.counters["points"] = double(path.size());
  state.counters["cells cut"] = double(cut);
  state.counters["sum"] = double(sum);  // the same grid before and after a change
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(path.size()));
}

// range(0): threads sharing the rows (0: one walk on this thread).
void CutRasterPath(benchmark::State& state) { Cut(state, RasterPath(), RasterTool(), 0.0005f); }
BENCHMARK(CutRasterPath)->Arg(0)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void CutHatchPath(benchmark::State& state) { Cut(state, HatchPath(), HatchTool(), 0.0000625f); }
BENCHMARK(CutHatchPath)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void CutHatchPathOnScreenGrid(benchmark::State& state) {
  Cut(state, HatchPath(), HatchTool(), 40.0f / 32767.0f, 735, 200.0f / 734.0f);
}
BENCHMARK(CutHatchPathOnScreenGrid)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
