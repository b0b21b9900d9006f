// Arbitrary bytes as a Generic CADD macro file read into the drawing, and
// the path written back as a macro file. No fault, no hang, no endless arc.
#include <cstdint>
#include <filesystem>
#include <string>

#include "exchange/mcr_files.hpp"
#include "fuzz_exchange_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_exchange::MakeFolder("mcr_import_fuzz");
  const std::string in = fuzz_exchange::StartImport(folder, data, size);
  exchange::ReadMcrFile(in, folder + "target.TMP");
  if (std::filesystem::exists(folder + "target.TMP")) exchange::WriteMcrFile(folder + "target.TMP", folder + "out.MCR");
  return 0;
}
