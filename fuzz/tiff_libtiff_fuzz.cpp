// Arbitrary bytes as a TIFF picture through libtiff: grey samples by
// scanline or tile, colours by libtiff's RGBA reading, each band of rows
// handed on as the converter's raw rows.
#include "conversion_fuzz_setup.hpp"
#include "relief/tiff_relief.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = conversion_fuzz::Start("in.tif", data, size);
  int16_t status = 0;
  relief::ImageToRelief(path, conversion_fuzz::Folder() + "out.TMR", 2, status);
  return 0;
}
