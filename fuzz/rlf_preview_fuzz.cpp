// Arbitrary bytes as a relief file of LANG machines, through both readers:
// the framed preview (rows padded to 8 cells) and the file dialog's own
// preview into a canvas (rows padded to 16 bytes, "ERROR !!!" on bad heads).
#include "platform/canvas.hpp"
#include "platform/surface.hpp"
#include "preview_fuzz_setup.hpp"
#include "ui/relief_previews.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = preview_fuzz::SetUp();
  const std::string path = preview_fuzz::WriteInput(folder, "in.RLF", data, size);
  ui::PreviewLangRelief(path, 0, 0, 170, 130);
  platform::Surface box(174, 130, 0xFFFFFF);
  platform::Canvas dc(box);
  ui::PreviewRlfFile(dc, 174, 130, path);
  return 0;
}
