// Arbitrary bytes as the head of a JPEG file: the scan of its marker
// segments for the JFIF density. Steps are always positive and finite.
#include <cmath>
#include <cstdint>
#include <span>

#include "relief/picture_relief.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  float x = 0, y = 0;
  relief::JpegDensitySteps(std::span<const uint8_t>(data, size), x, y);
  if (!(x > 0 && y > 0 && std::isfinite(x) && std::isfinite(y))) __builtin_trap();
  return 0;
}
