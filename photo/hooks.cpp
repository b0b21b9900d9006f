// The program's entry in core hands over to the product through these hooks.
#include "photo/hooks.hpp"

#include "core/program_hooks.hpp"
#include "drawing/layer_chooser.hpp"
#include "drawing/tool_dialog.hpp"
#include "drawing/tool_library.hpp"
#include "photo/command_loop.hpp"
#include "photo/contour_hatch.hpp"
#include "photo/dot_raster.hpp"
#include "photo/line_cut.hpp"
#include "photo/product_services.hpp"
#include "photo/volume_view.hpp"
#include "relief/relief_filter_menu.hpp"
#include "relief/relief_filters.hpp"
#include "relief/relief_limits.hpp"
#include "relief/relief_mirror.hpp"
#include "relief/relief_scale_menu.hpp"

namespace photo {

void InstallHooks() {
  core::Hooks.SetEditionIdentity = SetEditionIdentity;
  core::Hooks.StartUp = StartUp;
  ProductServices.PointRasterRun = PointRasterRun;
  ProductServices.PhotoCutRun = PhotoCutRun;
  ProductServices.PreviewPathMaterialRemoval = PreviewPathMaterialRemoval;
  ProductServices.SaveToolLibraryFile = drawing::SaveToolLibraryFile;
  ProductServices.LoadToolLibraryFile = drawing::LoadToolLibraryFile;
  ProductServices.EditToolLibraryAt = drawing::EditToolLibraryAt;
  ProductServices.TransferToolPathLayers = drawing::TransferToolPathLayers;
  ProductServices.ReliefFilterMenu = relief::ReliefFilterMenu;
  ProductServices.ReliefMirrorRotateMenu = relief::ReliefMirrorRotateMenu;
  ProductServices.ReliefScaleMenu = [](int16_t option) { relief::ReliefScaleMenu(option != 0); };
  ProductServices.ReliefLimitsMenu = [](int16_t option) { relief::ReliefLimitsMenu(option != 0); };
  ProductServices.MirrorReliefInPlace = [](const std::string& name, int16_t mode) {
    return relief::MirrorReliefInPlace(name, uint8_t(mode));
  };
  ProductServices.LineCutRun = LineCutRun;
  ProductServices.SmoothReliefWorkFile = [](int16_t kernelSize) {
    return relief::SmoothReliefWorkFile(uint8_t(kernelSize));
  };
}

}  // namespace photo
