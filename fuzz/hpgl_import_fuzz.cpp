// Arbitrary bytes as an HP-GL plot file: the window scanner across small
// and full windows, escapes, numbers, arcs with any radius, sweep and chord,
// pen selections onto the layers. No fault, no hang, no read beyond the window.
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
#include "exchange/hpgl_import.hpp"
#include "fuzz_files.hpp"
#include "fuzz_screen.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    core::ResetParamsToDefaults();
    return fuzz_files::PrivateFolder("hpgl_import_fuzz");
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
  exchange::HpglWindowBytes = size > 0 && data[0] % 2 == 0 ? 170 : exchange::kHpglWindowBytes;
  const exchange::THpglResult r = exchange::ReadHpglFile(in, folder + "target.TMP");
  if (r.skipped.size() > 255) std::abort();
  return 0;
}
