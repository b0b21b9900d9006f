// Previews of big files into the 174 x 130 box of the file dialog and the
// thumbnail browser: a 6000 x 6000 16-bit relief (72 MB), a 4000 x 4000
// float relief (64 MB), a 4000 x 3000 8-bit run-length coded PCX picture and
// a binary STL mesh of 500,000 triangles. The files are written once into a
// private folder, removed when the program ends.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/main_window.hpp"
#include "platform/backend.hpp"
#include "ui/drawing_previews.hpp"
#include "ui/relief_previews.hpp"

namespace {

constexpr int16_t kBoxW = 174, kBoxH = 130;
constexpr int32_t kReliefSide = 6000, kFloatSide = 4000, kPcxW = 4000, kPcxH = 3000, kStlSquares = 500;

// Little-endian, low byte first; bits above 16 are dropped.
void PutU16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }

// A smooth landscape of heights 0..1000 over the unit square.
double Height(double u, double v) { return 500 + 250 * std::sin(u * 17.0) + 250 * std::cos(v * 11.0 + u * 3.0); }

void WriteRelief(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  uint8_t head[128] = {};
  PutU16(head + 2, kReliefSide), PutU16(head + 4, kReliefSide), PutU16(head + 6, 0), PutU16(head + 8, 1000);
  std::fwrite(head, 1, sizeof head, f);
  // One row buffer is reused: the 6000 x 6000 heights go out row by row, 2 bytes each, after the
  // 128-byte header, 72,000,000 bytes of data; int16_t truncates each height toward zero.
  std::vector<int16_t> row(kReliefSide);
  for (int32_t r = 0; r < kReliefSide; ++r) {
    for (int32_t c = 0; c < kReliefSide; ++c)
      row[size_t(c)] = int16_t(Height(double(c) / kReliefSide, double(r) / kReliefSide));
    std::fwrite(row.data(), 2, row.size(), f);
  }
  std::fclose(f);
}

void WriteFloatRelief(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  uint8_t head[128] = {};
  PutU16(head + 2, kFloatSide), PutU16(head + 4, kFloatSide);
  const float lowest = 0, highest = 1000;
  std::memcpy(head + 34, &lowest, 4), std::memcpy(head + 38, &highest, 4);
  std::fwrite(head, 1, sizeof head, f);
  // The same layout in 4-byte floats: 4000 * 4000 * 4 = 64,000,000 bytes after the header.
  std::vector<float> row(kFloatSide);
  for (int32_t r = 0; r < kFloatSide; ++r) {
    for (int32_t c = 0; c < kFloatSide; ++c)
      row[size_t(c)] = float(Height(double(c) / kFloatSide, double(r) / kFloatSide));
    std::fwrite(row.data(), 4, row.size(), f);
  }
  std::fclose(f);
}

// Runs of 8 equal bytes along a row, coded as count + value pairs; values
// with both top bits set always need a count.
void WritePcx(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  uint8_t head[128] = {};
  // PCX header: the maximum x and y are inclusive, hence width - 1 and height - 1, with one colour
  // plane of kPcxW bytes per line.
  head[0] = 0x0A, head[1] = 5, head[2] = 1, head[3] = 8;
  PutU16(head + 8, kPcxW - 1), PutU16(head + 10, kPcxH - 1);
  head[65] = 1;
  PutU16(head + 66, kPcxW);
  std::fwrite(head, 1, sizeof head, f);
  std::vector<uint8_t> line;
  for (int32_t y = 0; y < kPcxH; ++y) {
    line.clear();
    for (int32_t x = 0; x < kPcxW; x += 8) {
      // Each 8-pixel run takes its value from the XOR of x and y counted in 8-pixel cells, cut to
      // a byte: 500 runs per line.
      const uint8_t value = uint8_t((x >> 3) ^ (y >> 3));
      // The runs at x = 8, 72, 136 and so on, one in eight, go out as 8 literal bytes when the
      // value allows it; every other run is the count byte 0xC8 followed by the value.
      if (x % 64 == 8 && value < 0xC0) {
        line.insert(line.end(), 8, value);  // some literal bytes as well
      } else {
        line.push_back(uint8_t(0xC0 | 8));
        line.push_back(value);
      }
    }
    std::fwrite(line.data(), 1, line.size(), f);
  }
  std::fclose(f);
}

// A 500 x 500 grid of squares over 200 x 150 mm, two triangles a square.
void WriteStl(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  // Binary STL: an 80-byte header, then the triangle count as a 4-byte integer, here 500 * 500 * 2
  // = 500,000.
  uint8_t head[84] = {};
  std::memcpy(head, "binary mesh", 11);
  const uint32_t count = uint32_t(kStlSquares) * kStlSquares * 2;
  std::memcpy(head + 80, &count, 4);
  std::fwrite(head, 1, sizeof head, f);
  // Grid corner (i, j) in millimetres, with Height / 100 giving z from 0 to 10.
  const auto point = [](int32_t i, int32_t j, float* p) {
    const double u = double(i) / kStlSquares, v = double(j) / kStlSquares;
    p[0] = float(u * 200), p[1] = float(v * 150), p[2] = float(Height(u, v) / 100);
  };
  // One grid row of 500 squares, 100 bytes each: two 50-byte triangles whose 12-byte normals and
  // final 2 bytes stay zero.
  std::vector<uint8_t> row(size_t(kStlSquares) * 2 * 50, 0);
  for (int32_t j = 0; j < kStlSquares; ++j) {
    for (int32_t i = 0; i < kStlSquares; ++i) {
      float a[3], b[3], c[3], d[3];
      point(i, j, a), point(i + 1, j, b), point(i + 1, j + 1, c), point(i, j + 1, d);
      uint8_t* t = row.data() + size_t(i) * 100;
      // Vertices start 12 bytes into each triangle, after the normal, and the second triangle
      // begins at byte 50; a, b, c and a, c, d split the square along its a to c diagonal.
      std::memcpy(t + 12, a, 12), std::memcpy(t + 24, b, 12), std::memcpy(t + 36, c, 12);
      std::memcpy(t + 62, a, 12), std::memcpy(t + 74, c, 12), std::memcpy(t + 86, d, 12);
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  std::fclose(f);
}

struct Files {
  std::string folder, relief, floatRelief, pcx, stl;
  Files() {
    char tmpl[] = "/tmp/holvane_previews_bench_XXXXXX";
    // mkdtemp fills in the XXXXXX of tmpl in place and makes the folder; the four file names hang
    // off the returned path.
    folder = mkdtemp(tmpl);
    relief = folder + "/big.VRL", floatRelief = folder + "/big.VRS";
    pcx = folder + "/big.pcx", stl = folder + "/big.stl";
    WriteRelief(relief), WriteFloatRelief(floatRelief), WritePcx(pcx), WriteStl(stl);
  }
  ~Files() {
    std::error_code ec;
    // The error_code form of remove_all does not throw, so a failed removal at program end is
    // ignored.
    std::filesystem::remove_all(folder, ec);
  }
};

// The screen lasts for billions of Esc polls.
const Files& Ready() {
  // The lambda runs once, for the first benchmark that needs the files, so the headless host and
  // screen exist before the four files are written.
  static const Files files = [] {
    platform::SetHost(platform::CreateHeadlessBackend(320, 240, "wait 2000000000\n"));
    core::ResetMainWindowState();
    core::ResetBaseDrawingState();
    core::AcquireScreenDC();
    core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
    return Files();
  }();
  return files;
}

template <typename Draw>
void Run(benchmark::State& state, Draw draw) {
  const Files& files = Ready();
  platform::Surface& screen = platform::Host().Screen();
  for (auto _ : state) {
    // Each round starts from a white screen, and DoNotOptimize keeps the drawn pixels from being
    // treated as unused.
    std::fill(screen.px.begin(), screen.px.end(), 0xFFFFFF);
    draw(files);
    benchmark::DoNotOptimize(screen.px.data());
  }
}

void BM_PreviewRelief16(benchmark::State& state) {
  Run(state, [](const Files& f) { ui::PreviewRelief(f.relief, 0, 0, kBoxW, kBoxH); });
}
BENCHMARK(BM_PreviewRelief16)->Unit(benchmark::kMillisecond);

void BM_PreviewFloatRelief(benchmark::State& state) {
  Run(state, [](const Files& f) { ui::PreviewFloatRelief(f.floatRelief, 0, 0, kBoxW, kBoxH); });
}
BENCHMARK(BM_PreviewFloatRelief)->Unit(benchmark::kMillisecond);

void BM_PreviewPcx(benchmark::State& state) {
  Run(state, [](const Files& f) { ui::PreviewPcx(f.pcx, 0, 0, kBoxW, kBoxH); });
}
BENCHMARK(BM_PreviewPcx)->Unit(benchmark::kMillisecond);

void BM_PreviewStl(benchmark::State& state) {
  Run(state, [](const Files& f) { ui::PreviewStl(f.stl, {0, 0, 0, kBoxW, kBoxH}, 261, true); });
}
BENCHMARK(BM_PreviewStl)->Unit(benchmark::kMillisecond);

void BM_RasteriseStlFile(benchmark::State& state) {
  Run(state, [](const Files& f) {
    ui::TStlGrid grid;
    // Times the rasterising into a 172 x 128 grid on its own; DoNotOptimize keeps the grid's
    // heights live.
    ui::RasteriseStlFile(f.stl, kBoxW - 2, kBoxH - 2, grid);
    benchmark::DoNotOptimize(grid.heights.data());
  });
}
BENCHMARK(BM_RasteriseStlFile)->Unit(benchmark::kMillisecond);

}  // namespace
