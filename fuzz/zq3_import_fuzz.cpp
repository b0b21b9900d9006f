// Arbitrary bytes as a Baublys ".Zq3" record file read into the drawing, and
// the path written back as one. No fault, no overrun, no hang; a refused
// file writes nothing.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/checked_files.hpp"
#include "exchange/baublys_files.hpp"
#include "fuzz_exchange_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_exchange::MakeFolder("zq3_import_fuzz");
  const std::string in = fuzz_exchange::StartImport(folder, data, size);
  // A file with points beyond the drawing's limit is refused with a message:
  // a fresh screen answers it.
  fuzz_screen::StartScreen(320, 240, fuzz_screen::Answers(4));
  const bool read = exchange::ReadZq3File(in, folder + "target.TMP");
  if (!read && core::FileByteSize(folder + "target.TMP") > 0) std::abort();  // a refusal writes nothing
  if (std::filesystem::exists(folder + "target.TMP")) exchange::WriteZq3Records(folder + "target.TMP", folder + "out.Zq3");
  return 0;
}
