// Arbitrary bytes as a Generic CADD macro file read into the drawing, and
// the path written back as a macro file. No fault, no hang, no endless arc.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/checked_files.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "core/work_area.hpp"
#include "drawing/layers.hpp"
#include "exchange/mcr_files.hpp"
#include "fuzz_files.hpp"
#include "fuzz_screen.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    core::ResetParamsToDefaults();
    return fuzz_files::PrivateFolder("mcr_import_fuzz");
  }();
  static bool screen = false;
  if (!screen) fuzz_screen::StartScreen(320, 240, fuzz_screen::Answers(4));
  screen = true;
  core::WorkFolder = folder;
  core::ResetCheckedFilesState();
  core::ResetRecordChannelsState();
  drawing::ResetLayersState();
  drawing::LayerCount = size > 1 ? data[1] % 16 : 3;
  core::ArcResolution = int16_t(3 + (size > 2 ? data[2] % 78 : 7));
  for (const auto& e : std::filesystem::directory_iterator(folder)) std::filesystem::remove(e.path());
  const std::string in = folder + "in.txt";
  fuzz_files::WriteFile(in, data, size);
  exchange::ReadMcrFile(in, folder + "target.TMP");
  if (std::filesystem::exists(folder + "target.TMP")) exchange::WriteMcrFile(folder + "target.TMP", folder + "out.MCR");
  return 0;
}
