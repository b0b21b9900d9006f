// The program entry: connects the folders above core/ to start-up and
// shut-down, then hands over to the program's own entry.
#include "core/program_entry.hpp"
#include "core/program_hooks.hpp"
#include "drawing/engraving_fonts.hpp"
#include "drawing/layers.hpp"
#include "drawing/work_files.hpp"
#include "machine/machine_driver.hpp"
#include "machine/serial_port.hpp"
#include "photo/command_loop.hpp"
#include "relief/display_palette.hpp"
#include "relief/image_units.hpp"
#include "ui/help_topics.hpp"
#include "ui/menu_table.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

int main() {
  core::ProgramHooks& h = core::Hooks;
  h.SetEditionIdentity = photo::SetEditionIdentity;
  h.StartUp = photo::StartUp;
  h.FitViewToRect = ui::FitViewToRect;
  h.PollViewInput = ui::PollViewInput;
  h.WaitMouseRelease = ui::WaitMouseRelease;
  h.ShowMenuBlock = ui::ShowMenuBlock;
  h.LoadMenuHeaderLine = ui::LoadMenuHeaderLine;
  h.FreeMenuTables = ui::FreeMenuTables;
  h.ShowCommandHelp = ui::ShowCommandHelp;
  h.ClearMenuTablePointers = ui::ClearMenuTablePointers;
  h.ClearSelection = drawing::ClearSelection;
  h.MergeSelection = drawing::MergeSelection;
  h.CurrentLayerFileName = drawing::CurrentLayerFileName;
  h.AnyLayerFileHasData = drawing::AnyLayerFileHasData;
  h.ResetCharacterView = drawing::ResetCharacterView;
  h.BuildFontCatalogue = drawing::BuildFontCatalogue;
  h.FreeEngravingFont = drawing::FreeEngravingFont;
  h.DeleteWorkFiles = drawing::DeleteWorkFiles;
  h.SetPaletteKind = relief::SetPaletteKind;
  h.ResetDisplayPalette = relief::ResetDisplayPalette;
  h.FillPaletteGradientRect = relief::FillPaletteGradientRect;
  h.FreeImageUnitBuffers = relief::FreeImageUnitBuffers;
  h.CloseComPort = machine::CloseComPort;
  h.ReleaseMcgDriverState = machine::ReleaseMcgDriverState;
  core::ProgramEntry();
}
