// A 6000 x 4000 colour JPEG (quality 90) into the relief work file through
// the picture import's conversion (no dialogs): decoding, the fine grey
// grid, the relief rows and the undo point. The work folder lies on tmpfs
// (/dev/shm) where there is one, so that the code is timed, not the disk.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "bench/bench_support.hpp"
#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/main_window.hpp"
#include "core/param_defaults.hpp"
#include "core/program_folders.hpp"
#include "platform/backend.hpp"
#include "platform/images.hpp"
#include "relief/picture_import.hpp"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

// A photograph-like picture: smooth colour gradients with fine texture.
void WritePicture(const std::string& name) {
  platform::Image image;
  platform::CreateImage(image, kWidth, kHeight, 24);
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = image.Row(y);
    for (int x = 0; x < kWidth; ++x) {
      const double u = double(x) / kWidth, v = double(y) / kHeight;
      const double t = 0.5 + 0.5 * std::sin(40 * u * v + 7 * u) * std::cos(13 * v);
      row[3 * x] = uint8_t(255 * t), row[3 * x + 1] = uint8_t(255 * u), row[3 * x + 2] = uint8_t(255 * v);
    }
  }
  platform::WriteJpeg(image, name, 90);
}

const std::string& Ready() {
  static const std::string folder = bench_support::WorkFolder("import_bench");
  static const std::string picture = [] {
    platform::SetHost(platform::CreateHeadlessBackend(640, 480, "wait 2000000000\n"));
    core::ResetMainWindowState();
    core::ResetBaseDrawingState();
    core::AcquireScreenDC();
    core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
    core::LoadParamDefaults();
    core::WorkFolder = folder;
    WritePicture(folder + "photo.jpg");
    return folder + "photo.jpg";
  }();
  return picture;
}

void BM_ImportColourJpeg6000x4000(benchmark::State& state) {
  const std::string& picture = Ready();
  for (auto _ : state) {
    if (!relief::PictureToReliefByExtension(picture)) state.SkipWithError("import failed");
  }
}
BENCHMARK(BM_ImportColourJpeg6000x4000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {

// The decoding alone, for comparison.
void BM_DecodeColourJpeg6000x4000(benchmark::State& state) {
  const std::string& picture = Ready();
  for (auto _ : state) {
    platform::Image image;
    if (platform::ReadImageFile(picture, image) != platform::ImageError::None) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image.bits.data());
  }
}
BENCHMARK(BM_DecodeColourJpeg6000x4000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
