// Arbitrary bytes as a Baublys ".Zq3" record file read into the drawing, and
// the path written back as one. No fault, no overrun, no hang.
#include <cstdint>
#include <filesystem>
#include <string>

#include "exchange/baublys_files.hpp"
#include "fuzz_exchange_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_exchange::MakeFolder("zq3_import_fuzz");
  const std::string in = fuzz_exchange::StartImport(folder, data, size);
  exchange::ReadZq3File(in, folder + "target.TMP");
  if (std::filesystem::exists(folder + "target.TMP")) exchange::WriteZq3Records(folder + "target.TMP", folder + "out.Zq3");
  return 0;
}
