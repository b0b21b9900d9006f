// Arbitrary bytes as a Nill & Ritz LOG file read into the drawing, and the
// drawing written back as a LOG file. No fault, no overrun, no hang.
#include <cstdint>
#include <filesystem>
#include <string>

#include "exchange/log_files.hpp"
#include "fuzz_exchange_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_exchange::MakeFolder("log_import_fuzz");
  const std::string in = fuzz_exchange::StartImport(folder, data, size);
  fuzz_screen::StartScreen(320, 240, fuzz_screen::Answers(8));
  exchange::ConvertLogToLayer(in, folder + "target.TMP");
  if (std::filesystem::exists(folder + "target.TMP"))
    exchange::WriteLogFile(folder + "target.TMP", folder + "out.LOG", {});
  return 0;
}
