// Feeds arbitrary bytes to the JPEG reader, its header peek and its row
// reader (the picture import's road, where four-colour rows are turned into
// colours one at a time); any crash, out-of-bounds access or undefined
// behaviour is a finding. Pictures of more than sixteen million pixels are
// left out: a few bytes may rightly stand for a picture of gigabytes, whose
// decoding takes longer than a run may and is the same road as a smaller one.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/images.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int64_t kMostPixels = int64_t(1) << 24;
  const std::span<const uint8_t> bytes(data, size);
  platform::ImageInfo info;
  if (platform::ReadJpegInfo(bytes, info) == platform::ImageError::None &&
      int64_t(info.width) * info.height > kMostPixels)
    return 0;
  platform::Image image;
  if (platform::ReadJpeg(bytes, image) == platform::ImageError::None && !image.Empty()) {
    // Touch the corners so that a wrong stride or buffer size shows up here.
    volatile uint32_t sink = image.PixelRgb(0, 0) ^ image.PixelRgb(image.width - 1, image.height - 1);
    (void)sink;
  }
  // Every byte of each row handed on: a row shorter than the picture shows up here.
  size_t rowBytes = 0;
  uint32_t sum = 0;
  platform::JpegRowSink rows;
  rows.head = [&](const platform::ImageInfo& head) {
    rowBytes = size_t(head.width) * size_t(head.bitsPerPixel / 8);
    return true;
  };
  rows.row = [&](int, const uint8_t* row) {
    for (size_t i = 0; i < rowBytes; ++i) sum += row[i];
    return true;
  };
  platform::ReadJpegRows(bytes, rows);
  volatile uint32_t total = sum;
  (void)total;
  return 0;
}
