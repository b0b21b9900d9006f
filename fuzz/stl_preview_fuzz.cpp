// Arbitrary bytes as an STL mesh, binary or ASCII: rasterised into a height
// grid and drawn by the file dialog's preview, told apart by IsAsciiStlFile
// and imported into a triangle file in the scratch folder.
#include "core/path_records.hpp"
#include "core/stl_mesh.hpp"
#include "preview_fuzz_setup.hpp"
#include "relief/stl_import.hpp"
#include "ui/drawing_previews.hpp"

namespace {

const ui::TPreviewBox kBox{0, 10, 20, 184, 150};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name = preview_fuzz::WriteInput(preview_fuzz::Folder(), "in.stl", data, size);
  ui::PreviewStl(name, kBox, 261, true);
  (void)core::IsAsciiStlFile(name);
  core::TBox3D box{};
  std::string description;
  relief::ImportStl(name, preview_fuzz::Folder() + "triangles.tmp", box, 255, description);
  return 0;
}
