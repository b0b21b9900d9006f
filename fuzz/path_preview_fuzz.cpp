// Arbitrary bytes as 9-byte ".V2R"/".PLI" and 13-byte path files in the
// plain and the framed preview.
#include "preview_fuzz_setup.hpp"
#include "ui/drawing_previews.hpp"

namespace {

const ui::TPreviewBox kBox{0, 10, 20, 184, 150};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string v2r = preview_fuzz::WriteInput(preview_fuzz::Folder(), "in.v2r", data, size), lg1 = preview_fuzz::WriteInput(preview_fuzz::Folder(), "in.lg1", data, size);
  ui::PreviewPathFile(v2r, kBox, 261, true);
  ui::PreviewPathFileFramed(lg1, kBox);
  return 0;
}
