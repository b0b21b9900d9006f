// Feeds arbitrary bytes to the GIF reader and its header peek; any crash,
// out-of-bounds access or undefined behaviour is a finding.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/images.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  platform::ImageInfo info;
  platform::ReadGifInfo(bytes, info);
  platform::Image image;
  if (platform::ReadGif(bytes, image) == platform::ImageError::None && !image.Empty()) {
    // Touch the corners so that a wrong stride or buffer size shows up here.
    volatile uint32_t sink = image.PixelRgb(0, 0) ^ image.PixelRgb(image.width - 1, image.height - 1);
    (void)sink;
  }
  return 0;
}
