// Arbitrary bytes as a DXF file through the reader and the line-type
// dashing: group codes, numbers, tables, block definitions with nested and
// self-referring inserts, polylines, texts. A small record budget keeps a
// file of nested inserts from growing without end.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "exchange/dxf_import.hpp"
#include "fuzz_files.hpp"
#include "fuzz_screen.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_files::PrivateFolder("dxf_fuzz");
  exchange::DxfRecordLimit = 200000;
  // The reader shows the file's release in the info area: a fresh screen.
  fuzz_screen::StartScreen(640, 480, fuzz_screen::Answers(2));
  const std::string dxf = folder + "in.dxf";
  fuzz_files::WriteFile(dxf, data, size);
  const exchange::TDxfParseResult r =
      exchange::ParseDxfFile(dxf, folder + "VekAR3.TMP", folder + "VekAR2.TMP", folder + "Linetype.TMP");
  if (r.error > exchange::kDxfCutShort) std::abort();
  if (r.error == exchange::kDxfNotANumber && r.errorLine <= 0) std::abort();
  return 0;
}
