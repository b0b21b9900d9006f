// Arbitrary bytes as a 16-bit relief file, previewed plain and framed in a
// box small and one wider than the widest drawn row: heads that claim more
// rows or columns than the file holds, and cells outside the head's height
// range, must draw (or leave out) without a fault.
#include "preview_fuzz_setup.hpp"
#include "ui/relief_previews.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = preview_fuzz::SetUp();
  const std::string path = preview_fuzz::WriteInput(folder, "in.VRL", data, size);
  ui::PreviewRelief(path, 0, 0, 170, 130);
  ui::PreviewReliefFramed(path, 10, 10, 120, 60);
  ui::PreviewRelief(path, 0, 0, 4000, 200);
  return 0;
}
