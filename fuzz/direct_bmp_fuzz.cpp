// Arbitrary bytes as an 8-bit BMP on the direct road into the relief. BMPs
// promising more than four million pixels are left out: a run-length coded
// picture of a few bytes may rightly stand for hundreds of megabytes.
#include "conversion_fuzz_setup.hpp"
#include "platform/images.hpp"
#include "relief/picture_relief.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::ImageInfo info;
  if (platform::ReadBmpInfo({data, size}, info) == platform::ImageError::None &&
      int64_t(info.width) * info.height > (int64_t(1) << 22))
    return 0;
  const std::string path = conversion_fuzz::Start("in.bmp", data, size);
  relief::GreyBmpToRelief(path, conversion_fuzz::Folder() + "out.TMR");
  return 0;
}
