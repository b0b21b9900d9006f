#pragma once
// What the targets of the exchange readers share for each input: the private
// work folder entered and emptied, the layers fresh with a layer count and an
// arc resolution taken from the input's second and third bytes (so both vary
// with it), and the input written as "in.txt" there.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/param_store.hpp"
#include "core/work_area.hpp"
#include "drawing/layers.hpp"
#include "fuzz_files.hpp"
#include "fuzz_screen.hpp"
#include "fuzz_work_folder.hpp"

namespace fuzz_exchange {

// The folder, with its trailing slash; the input is folder + "in.txt".
inline std::string StartImport(const std::string& folder, const uint8_t* data, size_t size) {
  static bool screen = false;
  if (!screen) fuzz_screen::StartScreen(320, 240, fuzz_screen::Answers(4));
  screen = true;
  fuzz_work::EnterWorkFolder(folder);
  drawing::ResetLayersState();
  drawing::LayerCount = size > 1 ? data[1] % 16 : 3;
  core::ArcResolution = int16_t(3 + (size > 2 ? data[2] % 78 : 7));
  for (const auto& e : std::filesystem::directory_iterator(folder)) std::filesystem::remove(e.path());
  fuzz_files::WriteFile(folder + "in.txt", data, size);
  return folder + "in.txt";
}

// A private folder for the target, made once with the factory settings.
inline std::string MakeFolder(const std::string& name) {
  core::ResetParamsToDefaults();
  return fuzz_files::PrivateFolder(name);
}

}  // namespace fuzz_exchange
