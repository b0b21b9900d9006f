// Arbitrary bytes as an APT cutter-location file: statements of any length,
// numbers that do not parse, FROM/GOTO without their three numbers. No
// fault, no hang; a refused file leaves the target as it was.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/checked_files.hpp"
#include "exchange/apt_import.hpp"
#include "fuzz_exchange_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_exchange::MakeFolder("apt_import_fuzz");
  const std::string in = fuzz_exchange::StartImport(folder, data, size);
  // Every input may bring up its own boxes: a fresh screen answers them.
  fuzz_screen::StartScreen(320, 240, fuzz_screen::Answers(12));
  const std::string target = folder + "target.TMP";
  const exchange::TAptResult r = exchange::ReadAptFile(in, target);
  const int64_t bytes = core::FileByteSize(target);
  if (r.status != exchange::TAptStatus::Complete && bytes > 0) std::abort();
  if (r.shown.size() > 22) std::abort();
  return 0;
}
