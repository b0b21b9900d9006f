// Arbitrary bytes as the relief work file, through every reader of relief
// files: the header reads with both repair rules, the size check, each grid
// loader, the range scan (which writes the header back) and the grey image
// of the view. A header may promise any size; nothing may read past the file
// or allocate what the file cannot hold.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_screen.hpp"
#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/main_window.hpp"
#include "core/param_defaults.hpp"
#include "core/program_folders.hpp"
#include "core/relief_header.hpp"
#include "fuzz_files.hpp"
#include "platform/backend.hpp"
#include "relief/relief_display.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_grids.hpp"
#include "relief/relief_header.hpp"
#include "ui/view_transform.hpp"

namespace {

// A fresh screen for each input: its script answers the warnings of
// damaged headers (the check warns once per read at most).
void StartScreen() {
  fuzz_screen::StartScreen(160, 120, fuzz_screen::Answers(8));
}

void LoadEvery(const std::string& name) {
  using Loader = void (*)(const std::string&, relief::TReliefGrid&);
  for (Loader load : {relief::LoadReliefGrid, relief::LoadInt16ReliefGrid, relief::LoadFloatReliefGrid,
                      relief::LoadRepairedFloatReliefGrid, relief::LoadFloatReliefAsInt16Grid,
                      relief::ReadInt16ReliefGrid}) {
    relief::TReliefGrid grid;
    load(name, grid);
    if (grid.HasCells()) relief::RecomputeGridRange(grid);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    core::LoadParamDefaults();
    return fuzz_files::PrivateFolder("relief_fuzz");
  }();
  core::WorkFolder = folder;
  fuzz_files::WriteFile(folder + relief::kDefaultReliefWorkName, data, size);
  StartScreen();
  const std::string name = relief::kDefaultReliefWorkName;
  core::TReliefHeader header;
  relief::ReadReliefFileHeader(name, header);
  relief::ReadRepairedReliefHeader(name, header);
  relief::ReliefFileFits(name, header);
  LoadEvery(name);
  relief::RecomputeReliefMinMax(name);
  core::TBox3D box;
  relief::ReliefWorkFileExtents(box, true);
  ui::FitViewToRect({{0, box.min.x, box.min.y}, {5, box.max.x, box.max.y}});
  relief::DrawReliefGreyImage();
  return 0;
}
