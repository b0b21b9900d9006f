// The program's entry in core hands over to the product through these hooks.
#include "photo/hooks.hpp"

#include "core/program_hooks.hpp"
#include "drawing/tool_library.hpp"
#include "photo/command_loop.hpp"
#include "photo/product_services.hpp"
#include "photo/volume_view.hpp"

namespace photo {

void InstallHooks() {
  core::Hooks.SetEditionIdentity = SetEditionIdentity;
  core::Hooks.StartUp = StartUp;
  ProductServices.PreviewPathMaterialRemoval = PreviewPathMaterialRemoval;
  ProductServices.SaveToolLibraryFile = drawing::SaveToolLibraryFile;
  ProductServices.LoadToolLibraryFile = drawing::LoadToolLibraryFile;
}

}  // namespace photo
