// Arbitrary bytes as an EPS or AI file read into the drawing (curves both
// flattened and kept, by the input's fourth byte), then the drawing written
// back as EPS. No fault, no hang; a refused file writes nothing.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "exchange/eps_export.hpp"
#include "exchange/eps_import.hpp"
#include "fuzz_exchange_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_exchange::MakeFolder("eps_import_fuzz");
  const std::string in = fuzz_exchange::StartImport(folder, data, size);
  // The reader's warnings and errors come for most inputs: answered on a fresh screen each time.
  fuzz_screen::StartScreen(320, 240, fuzz_screen::Answers(8));
  const int16_t steps = size > 3 ? int16_t(data[3] % 12) - 1 : 8;
  if (exchange::CheckEpsInputFile(in)) {
    // A refused file (a point not finite or beyond the limit) writes nothing.
    const exchange::TEpsImportResult r = exchange::ReadEpsPaths(in, folder + "target.TMP", steps);
    if (r.status == 6 && std::filesystem::exists(folder + "target.TMP")) std::abort();
  }
  if (std::filesystem::exists(folder + "target.TMP"))
    exchange::WriteEpsFile(folder + "target.TMP", folder + "out.EPS", size > 4 ? int16_t(1 + data[4] % 2) : 1);
  return 0;
}
