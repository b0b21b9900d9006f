// Arbitrary bytes as an Excellon file: units, tools and coordinates of any
// length on a line. No fault, no hang.
#include <cstdint>
#include <string>

#include "exchange/drill_import.hpp"
#include "fuzz_exchange_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_exchange::MakeFolder("excellon_import_fuzz");
  const std::string in = fuzz_exchange::StartImport(folder, data, size);
  // Every input may bring up its own boxes: a fresh screen answers them.
  fuzz_screen::StartScreen(320, 240, fuzz_screen::Answers(12));
  exchange::ReadExcellonFile(in, folder + "target.TMP");
  return 0;
}
