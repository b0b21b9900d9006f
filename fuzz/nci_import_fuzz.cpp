// Arbitrary bytes as a Mastercam NCI file read in 3D and in 2D into the
// drawing, the 3D path written back as an NCI program, a LOG file and an LDP
// project. No fault, no overrun, no hang.
#include <cstdint>
#include <filesystem>
#include <string>

#include "exchange/ldp_export.hpp"
#include "exchange/log_files.hpp"
#include "exchange/nci_files.hpp"
#include "fuzz_exchange_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_exchange::MakeFolder("nci_import_fuzz");
  const std::string in = fuzz_exchange::StartImport(folder, data, size);
  fuzz_screen::StartScreen(320, 240, fuzz_screen::Answers(8));
  exchange::ConvertNciToPath(in, folder + "flat.TMP", exchange::TNciMode::TwoD);
  exchange::ConvertNciToPath(in, folder + "deep.TMP", exchange::TNciMode::ThreeD);
  if (!std::filesystem::exists(folder + "deep.TMP")) return 0;
  exchange::WriteNciProgram(folder + "deep.TMP", folder + "out.NCI", {1, 2, 3});
  exchange::WriteLogFile(folder + "deep.TMP", folder + "out.LOG", {});
  exchange::WriteLdpFile(folder + "deep.TMP", folder + "out.LDP");
  return 0;
}
