// Arbitrary bytes as the relief work file, rastered with a cell pattern,
// the error diffusion and a dither: the head may promise any size, steps
// and range, cells may be holes; the run must end, write only what it
// computed, and never read past the file. The last byte chooses the
// pattern, so that the corpus reaches all of them.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_screen.hpp"
#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/main_window.hpp"
#include "core/param_defaults.hpp"
#include "core/param_records.hpp"
#include "core/program_folders.hpp"
#include "drawing/layers.hpp"
#include "fuzz_files.hpp"
#include "photo/raster_cut.hpp"
#include "platform/backend.hpp"
#include "ui/view_transform.hpp"

namespace {

// A fresh screen for each input; its script answers the refusal's message.
void StartScreen() {
  fuzz_screen::StartScreen(160, 120, fuzz_screen::Answers(4));
  ui::FitViewToRect(core::TBox2D{{1, 0.0f, 0.0f}, {5, 100.0f, 100.0f}});
}

float Fixed() { return 0.25f; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    core::LoadParamDefaults();
    return fuzz_files::PrivateFolder("raster_fuzz");
  }();
  core::WorkFolder = folder;
  fuzz_files::WriteFile(folder + "RELAR0.TMR", data, size);
  StartScreen();
  photo::RasterRandomSource = Fixed;
  core::TPhotoEngravingParams p;
  core::ReadParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
  const uint16_t patterns[] = {1, 2, 4, 5, 6, 7, 9, 10};
  p.RasterPattern = patterns[size > 0 ? data[size - 1] % 8 : 0];
  photo::RasterCutGenerate(drawing::ToolPathLayerFileName(0), p);
  return 0;
}
