// Arbitrary bytes as the file dialog's ".lg1" preview: extents, scale and
// pen colours come from the file.
#include "preview_fuzz_setup.hpp"
#include "platform/canvas.hpp"
#include "platform/surface.hpp"
#include "ui/drawing_previews.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name = preview_fuzz::WriteInput(preview_fuzz::Folder(), "in.lg1", data, size);
  platform::Surface box(174, 130, 0xFFFFFF);
  platform::Canvas dc(box);
  ui::PreviewLg1File(dc, 174, 130, name);
  return 0;
}
