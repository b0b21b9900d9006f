// Arbitrary bytes as the relief work file, through the dot raster (either
// direction, inverted or not) and the contour hatching (1 to 4 levels, 1
// to 3 directions): the head may promise any size, steps, scale and range;
// the runs must end, leave no scratch files and never read past the file.
// The last byte chooses the settings.
#include <cstdint>
#include <string>

#include "core/param_defaults.hpp"
#include "core/checked_files.hpp"
#include "core/param_records.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "drawing/layers.hpp"
#include "fuzz/fuzz_screen.hpp"
#include "fuzz_files.hpp"
#include "fuzz_work_folder.hpp"
#include "photo/contour_hatch.hpp"
#include "photo/dot_raster.hpp"
#include "relief/relief_grids.hpp"
#include "ui/view_transform.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    core::LoadParamDefaults();
    return fuzz_files::PrivateFolder("dot_contour_fuzz");
  }();
  // Fresh file layer for each input: no channel or error left by the one before.
  fuzz_work::EnterWorkFolder(folder);
  fuzz_files::WriteFile(folder + "RELAR0.TMR", data, size);
  fuzz_screen::StartScreen(160, 120, fuzz_screen::Answers(6));
  ui::FitViewToRect(core::TBox2D{{1, 0.0f, 0.0f}, {5, 100.0f, 100.0f}});
  const uint8_t choice = size > 0 ? data[size - 1] : 0;

  relief::TReliefGrid grid;
  relief::LoadInt16ReliefGrid(folder + "RELAR0.TMR", grid);
  core::TPhotoEngravingParams p;
  core::ReadParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
  p.ToolIndex = photo::kBlastingToolIndex;
  p.PointRasterDirection = int16_t(choice & 1);
  p.Invert = uint8_t((choice >> 1) & 1);
  if (grid.HasCells()) photo::DotRasterGenerate(drawing::ToolPathLayerFileName(0), grid, p);

  photo::TPhotoCutParams cut = photo::ReadPhotoCutParams();
  cut.LevelCount = int16_t(1 + ((choice >> 2) & 3));
  cut.HatchDirections = int16_t(1 + (choice >> 4) % 3);
  cut.MeanderHatching = (choice & 0x80) != 0 ? 'J' : 'N';
  photo::PhotoCutGenerate(cut);
  return 0;
}
