// Whatever a user types into a number field: arbitrary bytes through the
// number evaluator and the plain conversions. The first four bytes choose
// the rotary-axis diameter (any float, NaN and infinities included), so
// that degree mode is reached with every kind of diameter.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/param_store.hpp"
#include "core/string_helpers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!core::ParamImage) core::ParamImage = std::make_unique<core::TParamImage>();
  uint8_t block[12] = {};
  if (size >= 4) {
    std::memcpy(block + 8, data, 4);
    data += 4;
    size -= 4;
  }
  core::WriteParamBlock(14, block, int(sizeof block));
  const std::string text(reinterpret_cast<const char*>(data), size);

  int16_t errorPos = 0;
  const float v = core::EvaluateNumberText(text, errorPos);
  // The value is always finite, and an error position points into the text
  // (at most one past a 255-character number) or is the "nothing converted"
  // mark 255.
  if (!std::isfinite(v) || errorPos < 0 || errorPos > 256) std::abort();

  const float f = core::ParseFloat(text, errorPos);
  if (!std::isfinite(f) || (errorPos != 0 && f != 0)) std::abort();
  const int32_t n = core::ParseInteger(text, errorPos);
  if (errorPos != 0 && n != 0) std::abort();
  return 0;
}
