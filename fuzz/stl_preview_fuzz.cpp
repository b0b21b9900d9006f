// Arbitrary bytes as an STL mesh, binary or ASCII, rasterised into a height
// grid and drawn.
#include "preview_fuzz_setup.hpp"
#include "ui/drawing_previews.hpp"

namespace {

const ui::TPreviewBox kBox{0, 10, 20, 184, 150};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name = preview_fuzz::WriteInput(preview_fuzz::Folder(), "in.stl", data, size);
  ui::PreviewStl(name, kBox, 261, true);
  return 0;
}
