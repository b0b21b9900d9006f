// Arbitrary bytes as a Windows metafile: headers with and without the
// placeable key, record sizes of any value, point counts beyond their
// records. No fault, no hang, no read beyond the file; the records counted
// are the records appended.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/checked_files.hpp"
#include "exchange/wmf_import.hpp"
#include "fuzz_exchange_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_exchange::MakeFolder("wmf_import_fuzz");
  const std::string in = fuzz_exchange::StartImport(folder, data, size);
  // Every input may bring up its own boxes: a fresh screen answers them.
  fuzz_screen::StartScreen(320, 240, fuzz_screen::Answers(12));
  const std::string target = folder + "target.TMP";
  const exchange::TWmfResult r = exchange::ReadWmfOutlines(in, target);
  if (int64_t(r.records) * 13 != std::max<int64_t>(core::FileByteSize(target), 0)) std::abort();
  return 0;
}
