// Arbitrary bytes as a TIFF picture through our own reader: the directory,
// the strip tables (inline or not), the resolutions and the rows at their
// strips' offsets. Nothing may be read past the file.
#include "conversion_fuzz_setup.hpp"
#include "relief/tiff_relief.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = conversion_fuzz::Start("in.tif", data, size);
  int16_t status = 0;
  relief::ImageToRelief(path, conversion_fuzz::Folder() + "out.TMR", 1, status);
  return 0;
}
