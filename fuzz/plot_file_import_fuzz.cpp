// Arbitrary bytes as a machine plot file: commands, fields, tool numbers
// and tool comment lines. No fault, no hang, no read beyond a command.
#include <cstdint>
#include <string>

#include "exchange/plot_file_import.hpp"
#include "fuzz_exchange_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_exchange::MakeFolder("plot_file_import_fuzz");
  const std::string in = fuzz_exchange::StartImport(folder, data, size);
  exchange::ReadPlotFile(in, folder + "target.TMP");
  return 0;
}
