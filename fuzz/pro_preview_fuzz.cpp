// Arbitrary bytes as a ".PRO" project whose note lines are shown.
#include "preview_fuzz_setup.hpp"
#include "ui/drawing_previews.hpp"

namespace {

const ui::TPreviewBox kBox{0, 10, 20, 184, 150};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ui::PreviewProject(preview_fuzz::WriteInput(preview_fuzz::Folder(), "in.pro", data, size), kBox);
  return 0;
}
