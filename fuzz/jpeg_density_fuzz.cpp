// Arbitrary bytes as the head of a JPEG file: the scan of its marker
// segments for the JFIF density and the EXIF orientation. Steps are always
// positive and finite, the orientation one of the eight.
#include <cmath>
#include <cstdint>
#include <span>

#include "relief/picture_relief.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  float x = 0, y = 0;
  const std::span<const uint8_t> bytes(data, size);
  relief::JpegDensitySteps(bytes, x, y);
  if (!(x > 0 && y > 0 && std::isfinite(x) && std::isfinite(y))) __builtin_trap();
  const uint16_t orientation = relief::JpegOrientation(bytes);
  if (orientation < 1 || orientation > 8) __builtin_trap();
  return 0;
}
