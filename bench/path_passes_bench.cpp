// The path passes at the sizes the raster methods and the NC writer feed
// them: hatching 10,000 circles of 64 points (radius 2 mm on a 5 mm grid)
// at 0.2 mm and 30 degrees into joined zig-zag paths, and arc fitting of a
// 1,000,000-record path of arcs (radius 1-50 mm, a point every 0.3 mm) mixed
// with zig-zags. The files are written once into a private folder.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "core/checked_files.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "core/program_folders.hpp"
#include "drawing/arc_fitting.hpp"
#include "drawing/hatching.hpp"
#include "platform/backend.hpp"

namespace {

constexpr double kPi = std::numbers::pi;

template <typename R>
void WriteRecords(const std::string& name, const std::vector<R>& records) {
  // Writes the elements' raw bytes in memory order with no header, replacing any earlier file of
  // that name, so the pass reads exactly records.size() records.
  std::FILE* f = std::fopen(name.c_str(), "wb");
  std::fwrite(records.data(), sizeof(R), records.size(), f);
  std::fclose(f);
}

struct TBenchFolder {
  std::string path;
  // The headless host is set first; then mkdtemp makes a fresh folder, the work folder points at
  // it and the parameters go back to their defaults. Folder() builds this once on first use, and
  // the static's destructor removes the folder tree when the program ends.
  TBenchFolder() {
    platform::SetHost(platform::CreateHeadlessBackend(64, 64, "wait 100000000\n"));
    std::string tmpl = (std::filesystem::temp_directory_path() / "holvane_passes_bench_XXXXXX").string();
    path = std::string(mkdtemp(tmpl.data())) + "/";
    core::WorkFolder = path;
    core::ResetParamsToDefaults();
  }
  ~TBenchFolder() { std::filesystem::remove_all(path); }
};

const TBenchFolder& Folder() {
  static const TBenchFolder folder;
  return folder;
}

// 100 by 100 circles of radius 2 on centres 5 mm apart, so neighbours leave a 1 mm gap. Each
// circle has 65 records, the first 11 and the rest 10, and i = 64 repeats the angle of i = 0, so
// every contour closes on its start: 650,000 records in all.
std::vector<core::TPathRecord2D> Circles() {
  std::vector<core::TPathRecord2D> records;
  for (int row = 0; row < 100; ++row) {
    for (int column = 0; column < 100; ++column) {
      for (int i = 0; i <= 64; ++i) {
        const double a = 2 * kPi * (i % 64) / 64;
        records.push_back({uint8_t(i == 0 ? 11 : 10), float(5 * column + 2 * std::cos(a)),
                           float(5 * row + 2 * std::sin(a))});
      }
    }
  }
  return records;
}

void BM_HatchCircles(benchmark::State& state) {
  const std::string source = Folder().path + "circles.v2r", result = Folder().path + "hatch.v2r";
  const std::vector<core::TPathRecord2D> circles = Circles();
  size_t written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    WriteRecords(source, circles);  // the hatch turns its source in place
    state.ResumeTiming();
    drawing::THatchParams params{};
    params.spacing = 0.2f;
    params.inset = 0.05f;
    params.angle = float(kPi / 6);
    params.boxFromData = 1;
    params.connect = 1;
    uint8_t error = 0;
    drawing::HatchArea(source, result, -1, params, error);
    if (error != 0) state.SkipWithError("hatching failed");
    // Only the last round's count survives the loop and is reported as records_out.
    written = size_t(std::filesystem::file_size(result)) / sizeof(core::TPathRecord2D);
  }
  state.counters["contours"] = 10000;
  state.counters["records_out"] = double(written);
}
BENCHMARK(BM_HatchCircles)->Unit(benchmark::kMillisecond);

std::vector<core::TPathRecord> ArcsAndZigZags() {
  std::mt19937 random(1);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<core::TPathRecord> records{{11, 0, 0, 0}};
  double x = 0, y = 0, heading = 0;
  while (records.size() < 1000000) {
    if (unit(random) < 0.3) {
      // Ten unit steps turning -90 and +90 degrees in turn: the heading alternates between h -
      // pi/2 and h and ends back at h, making a staircase along the old direction.
      for (int i = 0; i < 10; ++i) {
        heading += (i % 2 ? 1.0 : -1.0) * kPi / 2;
        x += std::cos(heading), y += std::sin(heading);
        records.push_back({10, float(x), float(y), 0});
      }
      continue;
    }
    const double r = 1 + 49 * unit(random), side = unit(random) < 0.5 ? 1.0 : -1.0;
    const double sweep = (0.5 + 2.5 * unit(random)) * side;
    // The centre lies r to the left of the heading for side 1 and to the right for -1, so the arc
    // starts tangent to the path; a0 is the start point's angle about that centre.
    const double cx = x - side * r * std::sin(heading), cy = y + side * r * std::cos(heading);
    const double a0 = std::atan2(y - cy, x - cx);
    // A point about every 0.3 mm of arc: r = 10 and sweep 1.5 give 1.5 * 10 / 0.3 = 50 steps, and
    // at least 2 for the smallest arcs.
    const int steps = std::max(2, int(std::fabs(sweep) * r / 0.3));
    for (int i = 1; i <= steps; ++i) {
      const double a = a0 + sweep * i / steps;
      records.push_back({10, float(cx + r * std::cos(a)), float(cy + r * std::sin(a)), 0});
    }
    x = records.back().x, y = records.back().y, heading += sweep;
    // Stay near the origin, where millimetres keep their digits.
    if (std::hypot(x, y) > 2000) records.push_back({11, 0, 0, 0}), x = y = 0;
  }
  // One arc can add up to 3 * 50 / 0.3 = 500 points and overshoot the million, so the tail is cut
  // back to exactly 1,000,000.
  records.resize(1000000);
  return records;
}

void BM_FitArcs(benchmark::State& state) {
  const std::string source = Folder().path + "arcs.tmp", result = Folder().path + "fitted.tmp";
  // Written once, before and outside the timed loop; each round reads that same file and writes
  // the result again.
  WriteRecords(source, ArcsAndZigZags());
  size_t written = 0;
  for (auto _ : state) {
    drawing::FitArcsInVectorFile(source, result, 0, 0.5f, 0.01f, 1000.0f);
    written = size_t(std::filesystem::file_size(result)) / sizeof(core::TPathRecord);
  }
  state.counters["records_in"] = 1000000;
  state.counters["records_out"] = double(written);
}
BENCHMARK(BM_FitArcs)->Unit(benchmark::kMillisecond);

}  // namespace
