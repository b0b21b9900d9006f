// Arbitrary bytes as an HP-GL plot file: the window scanner across small
// and full windows, escapes, numbers, arcs with any radius, sweep and chord,
// pen selections onto the layers. No fault, no hang, no read beyond the window;
// a refused file writes nothing.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/checked_files.hpp"
#include "exchange/hpgl_import.hpp"
#include "fuzz_exchange_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_exchange::MakeFolder("hpgl_import_fuzz");
  const std::string in = fuzz_exchange::StartImport(folder, data, size);
  exchange::HpglWindowBytes = size > 0 && data[0] % 2 == 0 ? 170 : exchange::kHpglWindowBytes;
  const exchange::THpglResult r = exchange::ReadHpglFile(in, folder + "target.TMP");
  if (r.skipped.size() > 255) std::abort();
  // A refused file (a number that does not convert, a point beyond the limit) writes nothing.
  if (!r.complete && core::FileByteSize(folder + "target.TMP") > 0) std::abort();
  return 0;
}
