// Core reaches the palettes, the image buffers and the relief work file, and
// the work view reaches the relief pictures, only through the hook tables
// filled here.
#include "relief/hooks.hpp"

#include "core/app_shell.hpp"
#include "core/program_hooks.hpp"
#include "core/work_backup.hpp"
#include "relief/display_palette.hpp"
#include "relief/image_units.hpp"
#include "relief/packed_relief.hpp"
#include "relief/preview_relief.hpp"
#include "relief/relief_display.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_filters.hpp"
#include "relief/relief_measure.hpp"
#include "relief/relief_projection.hpp"
#include "relief/relief_scale_menu.hpp"
#include "relief/render_view.hpp"
#include "relief/scan_bitmap.hpp"
#include "relief/tiff_relief.hpp"
#include "ui/display_mode_hooks.hpp"
#include "ui/relief_previews.hpp"
#include "ui/view_transform.hpp"

namespace relief {

void InstallHooks() {
  core::ProgramHooks& h = core::Hooks;
  h.SetPaletteKind = SetPaletteKind;
  h.ResetDisplayPalette = ResetDisplayPalette;
  h.FillPaletteGradientRect = FillPaletteGradientRect;
  h.FreeImageUnitBuffers = FreeImageUnitBuffers;
  h.ApplyPaletteFromSettings = ApplyPaletteFromSettings;
  core::UndoHooks.ReliefWorkName = [] { return ReliefWorkName; };
  core::ShellHooks.SaveReliefAs = SaveReliefAs;
  ui::TDisplayModeHooks& d = ui::DisplayModeHooks;
  d.DrawReliefMode = DrawReliefMode;
  d.ReliefExtents = ReliefWorkExtents2D;
  d.SetGreyRampPalette = [](int16_t kind) { SetGreyRampPalette(kind); };
  d.SetContrastGreyRamp = SetContrastGreyRamp;
  d.ApplyScreenColorScheme = ApplyScreenColorScheme;
  d.SchemeStyleColour = [] { return SchemeStyleByte; };
  // Mode 12: the scan bitmap on the box the view was just fitted to.
  d.DrawScanBitmap = [] { DrawScanBitmap(ui::CurrentViewBox); };
  d.ScanBitmapExtents = ScanBitmapExtent;
  // The file dialog's previews of packed reliefs and TIFF pictures.
  ui::ReliefPreviewHooks.unpackReliefFile = [](const std::string& packed, const std::string& relief) {
    UnpackReliefFile(packed, relief);
  };
  ui::ReliefPreviewHooks.imageToRelief = ImageToRelief;
  // The operations the render and the volume view offer.
  ReliefOperations.ReduceReliefFile = ReduceReliefFile;
  ReliefOperations.SmoothReliefGrid = SmoothReliefGrid;
  ReliefOperations.RunReliefPointMeasure = [] {
    int32_t raw = 0, paletteIndex = 0;
    RunReliefPointMeasure(raw, paletteIndex, 0);
  };
  ReliefOperations.RunReliefHeightLine = RunReliefHeightLine;
  // The viewers' entry for the 3D line projection.
  ReliefLineProjectionHook = RunReliefProjectionView;
}

}  // namespace relief
