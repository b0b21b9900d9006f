// Arbitrary bytes as a G-code program, imported whole: the word reader,
// arcs by centre and radius under every convention, tool changes in 2D and
// 3D, the clean-up, the flattening and the copy into the target. The first
// byte is the options byte. No fault, no hang.
#include <cstdint>
#include <string>

#include "exchange/gcode_import.hpp"
#include "fuzz_exchange_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_exchange::MakeFolder("gcode_import_fuzz");
  const std::string in = fuzz_exchange::StartImport(folder, data, size);
  // Every input may bring up its own boxes: a fresh screen answers them.
  fuzz_screen::StartScreen(320, 240, fuzz_screen::Answers(12));
  const uint8_t options = size > 0 ? data[0] : 1;
  exchange::ImportDinIso(in, folder + "target.TMP", options);
  return 0;
}
