// Arbitrary bytes as a ".PRO" project whose note lines are shown.
#include "preview_fuzz_setup.hpp"
#include "ui/drawing_previews.hpp"

namespace {

const std::string& Folder() {
  static const std::string folder = preview_fuzz::SetUp();
  return folder;
}

const ui::TPreviewBox kBox{0, 10, 20, 184, 150};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ui::PreviewProject(preview_fuzz::WriteInput(Folder(), "in.pro", data, size), kBox);
  return 0;
}
