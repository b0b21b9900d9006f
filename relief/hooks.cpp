// Core reaches the palettes, the image buffers and the relief work file, and
// the work view reaches the relief pictures, only through the hook tables
// filled here.
#include "relief/hooks.hpp"

#include "core/program_hooks.hpp"
#include "core/work_backup.hpp"
#include "relief/display_palette.hpp"
#include "relief/image_units.hpp"
#include "relief/packed_relief.hpp"
#include "relief/relief_display.hpp"
#include "relief/relief_files.hpp"
#include "relief/tiff_relief.hpp"
#include "ui/display_mode_hooks.hpp"
#include "ui/relief_previews.hpp"

namespace relief {

void InstallHooks() {
  core::ProgramHooks& h = core::Hooks;
  h.SetPaletteKind = SetPaletteKind;
  h.ResetDisplayPalette = ResetDisplayPalette;
  h.FillPaletteGradientRect = FillPaletteGradientRect;
  h.FreeImageUnitBuffers = FreeImageUnitBuffers;
  h.ApplyPaletteFromSettings = ApplyPaletteFromSettings;
  core::UndoHooks.ReliefWorkName = [] { return ReliefWorkName; };
  ui::TDisplayModeHooks& d = ui::DisplayModeHooks;
  d.DrawReliefMode = DrawReliefMode;
  d.ReliefExtents = ReliefWorkExtents2D;
  d.SetGreyRampPalette = [](int16_t kind) { SetGreyRampPalette(kind); };
  d.SetContrastGreyRamp = SetContrastGreyRamp;
  d.ApplyScreenColorScheme = ApplyScreenColorScheme;
  // The file dialog's previews of packed reliefs and TIFF pictures.
  ui::ReliefPreviewHooks.unpackReliefFile = [](const std::string& packed, const std::string& relief) {
    UnpackReliefFile(packed, relief);
  };
  ui::ReliefPreviewHooks.imageToRelief = ImageToRelief;
}

}  // namespace relief
