// Arbitrary bytes as a float relief file: NaN and infinite heights, an
// empty or inverted height range and heads beyond the file must not fault.
#include "preview_fuzz_setup.hpp"
#include "ui/relief_previews.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = preview_fuzz::SetUp();
  const std::string path = preview_fuzz::WriteInput(folder, "in.VRS", data, size);
  ui::PreviewFloatRelief(path, 0, 0, 170, 130);
  ui::PreviewPackedRelief(path, 5, 5, 60, 40);
  return 0;
}
