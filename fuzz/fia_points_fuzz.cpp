// Arbitrary bytes as a ".FIA" point list read into the drawing. No fault, no
// overrun, no hang; a file that gives nothing (refused or empty) writes nothing.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/checked_files.hpp"
#include "exchange/point_lists.hpp"
#include "fuzz_exchange_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_exchange::MakeFolder("fia_points_fuzz");
  const std::string in = fuzz_exchange::StartImport(folder, data, size);
  fuzz_screen::StartScreen(320, 240, fuzz_screen::Answers(4));
  const int written = exchange::ReadFiaPoints(in, folder + "target.TMP", exchange::kPointListTolerance);
  if (written == 0 && core::FileByteSize(folder + "target.TMP") > 0) std::abort();
  return 0;
}
