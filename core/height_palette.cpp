/*
 * Builds lookup tables that turn raw relief values into colour indices of 8-bit images, scaled
 * onto the palette ramp.
 */
#include "core/height_palette.hpp"

#include <cmath>

#include "core/base_drawing.hpp"

namespace core {

float PaletteStepFactor(int32_t high, int32_t low) {
  const int32_t n = PaletteColorCount;
  int32_t range = high - low;
  if (range <= 0) range = 1;
  // Example: 96 colours, high 1000 and low 0 give 64 / 1000 = 0.064.
  return float(n > 32 ? n - 32 : n) / float(range);
}

void BuildScaledHeightPaletteTable(int16_t high, int16_t low, THeightTable& table, float factor) {
  const double step = double(PaletteStepFactor(high, low)) * double(factor);
  const double base = ImageRampBase;
  for (size_t i = 0; i < table.size(); ++i) {
    // Index 500 at step 0.064 gives 32 plus ImageRampBase.
    const double v = std::nearbyint(double(i) * step) + base;
    table[i] = v >= 255.0 ? uint8_t(255) : v > 0.0 ? uint8_t(v) : uint8_t(0);  // a NaN gives 0
  }
}

void BuildHeightPaletteTable(int16_t high, int16_t low, THeightTable& table) {
  BuildScaledHeightPaletteTable(high, low, table, 1.0f);
}

void FillGreyRgbTable(TGreyRgbTable& table) {
  for (uint32_t i = 0; i < table.size(); ++i) table[i] = i * 0x010101u;
}

}  // namespace core
