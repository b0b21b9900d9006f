// Arbitrary bytes as a JPEG (FF D8 first) or else as a PCX picture on their
// roads into the relief: the EXIF orientation and the turning of the whole
// picture, the relief's limits, the palettes of the PCX head and end.
// Pictures of more than four million pixels are left out: a picture of a
// few bytes may rightly stand for a relief of hundreds of megabytes.
#include <span>

#include "conversion_fuzz_setup.hpp"
#include "platform/images.hpp"
#include "platform/pcx_image.hpp"
#include "relief/picture_relief.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int64_t kMostPixels = int64_t(1) << 22;
  const std::span<const uint8_t> bytes(data, size);
  const bool jpeg = size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
  if (jpeg) {
    platform::ImageInfo info;
    if (platform::ReadJpegInfo(bytes, info) == platform::ImageError::None &&
        int64_t(info.width) * info.height > kMostPixels)
      return 0;
  } else {
    platform::PcxHeader head;
    if (platform::ParsePcxHeader(bytes, head) && int64_t(head.width) * head.height > kMostPixels) return 0;
  }
  const std::string path = conversion_fuzz::Start(jpeg ? "in.jpg" : "in.pcx", data, size);
  const std::string relief = conversion_fuzz::Folder() + "out.TMR";
  if (jpeg) relief::GreyGridPictureToRelief(path, relief::kGridJpeg, relief);
  else relief::PcxToRelief(path, relief);
  return 0;
}
