// Arbitrary bytes as an ".SLD" document: its 379-byte head (extents, line
// count, section positions, version) and the text-line and path records
// behind it are all untrusted.
#include "preview_fuzz_setup.hpp"
#include "ui/drawing_previews.hpp"

namespace {

const ui::TPreviewBox kBox{0, 10, 20, 184, 150};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name = preview_fuzz::WriteInput(preview_fuzz::Folder(), "in.sld", data, size);
  ui::PreviewDocument(name, kBox, 261, true);
  ui::PreviewDocumentFramed(name, kBox);
  return 0;
}
