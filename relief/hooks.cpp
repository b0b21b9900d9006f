// Core reaches the palettes, the image buffers and the relief work file only
// through the hook tables filled here.
#include "relief/hooks.hpp"

#include "core/program_hooks.hpp"
#include "core/work_backup.hpp"
#include "relief/display_palette.hpp"
#include "relief/image_units.hpp"
#include "relief/relief_files.hpp"

namespace relief {

void InstallHooks() {
  core::ProgramHooks& h = core::Hooks;
  h.SetPaletteKind = SetPaletteKind;
  h.ResetDisplayPalette = ResetDisplayPalette;
  h.FillPaletteGradientRect = FillPaletteGradientRect;
  h.FreeImageUnitBuffers = FreeImageUnitBuffers;
  h.ApplyPaletteFromSettings = ApplyPaletteFromSettings;
  core::UndoHooks.ReliefWorkName = [] { return ReliefWorkName; };
}

}  // namespace relief
