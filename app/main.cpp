// The program entry: connects the folders above core/ to start-up and
// shut-down, then hands over to the program's own entry.
#include <cmath>

#include "core/app_shell.hpp"
#include "core/crosshair.hpp"
#include "core/param_store.hpp"
#include "core/path_files.hpp"
#include "core/program_entry.hpp"
#include "core/program_hooks.hpp"
#include "core/title_line.hpp"
#include "core/work_backup.hpp"
#include "drawing/engraving_fonts.hpp"
#include "drawing/layer_count.hpp"
#include "drawing/layers.hpp"
#include "drawing/path_errors.hpp"
#include "drawing/text_head_file.hpp"
#include "drawing/work_files.hpp"
#include "drawing/work_view.hpp"
#include "exchange/sor_program.hpp"
#include "machine/machine_driver.hpp"
#include "machine/serial_port.hpp"
#include "photo/command_loop.hpp"
#include "relief/display_palette.hpp"
#include "relief/image_units.hpp"
#include "relief/relief_files.hpp"
#include "ui/bitmap_store.hpp"
#include "ui/help_topics.hpp"
#include "ui/info_lines.hpp"
#include "ui/line_edit.hpp"
#include "ui/menu_table.hpp"
#include "ui/options_dialog.hpp"
#include "ui/own_windows.hpp"
#include "ui/path_drawing.hpp"
#include "ui/progress_bar.hpp"
#include "ui/screen_buttons.hpp"
#include "ui/screen_loop.hpp"
#include "ui/side_menus.hpp"
#include "ui/top_line.hpp"
#include "ui/view_background.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace {

// What the undo store needs to know of the drawing and the relief.
void WireUndoStore() {
  core::TUndoHooks& u = core::UndoHooks;
  u.LayerCount = [] { return drawing::LayerCount; };
  u.ActiveLayer = [] { return drawing::ActiveLayer; };
  u.LayerFileName = drawing::LayerFileName;
  u.LayerRecordCount = [](int16_t n) {
    return n >= 0 && size_t(n) < drawing::LayerRecordCounts.size() ? drawing::LayerRecordCounts[size_t(n)] : 0;
  };
  u.HasSelection = [] { return drawing::HasSelection != 0; };
  u.SetHasSelection = [](bool on) { drawing::HasSelection = on ? 1 : 0; };
  u.CountLayerRecords = drawing::CountLayerRecords;
  u.ReliefWorkName = [] { return relief::ReliefWorkName; };
}

// Settings applied at load that belong to the view and the drawing.
void WireSettings() {
  core::ParamHooks.LayerColor = ui::LayerColor;
  core::ParamHooks.SetLayerCount = [](uint8_t n) { drawing::LayerCount = n; };
  core::ParamHooks.SetCursorCircleRadius = [](float mm) {
    ui::CursorCircleRadius = mm;
    core::CursorCirclePixels = uint16_t(std::nearbyint(mm * ui::ViewScaleX));
    ui::BuildCircleTemplate();
  };
}

// The view's calls into the drawing.
void WireView() {
  ui::ClearViewHook = ui::ClearView;
  ui::LayerCountHook = [] { return drawing::LayerCount; };
  ui::AlertBeepHook = ui::AlertBeep;
  core::PathHooks.DrawVectorRecord = ui::DrawVectorRecord;
  core::PathHooks.ProgressStart = ui::ProgressStart;
  core::PathHooks.ProgressStep = ui::ProgressStep;
  core::PathHooks.ProgressStepPlain = ui::ProgressStepPlain;
  core::DrawingColorCodeHook = [] { return ui::WorkAreaColor; };
  ui::InstallScreenButtonHooks();
  core::ShellHooks.LayoutScreenButtons = ui::LayoutScreenButtons;
  core::ShellHooks.CheckCurrentLayer3D = ui::CheckCurrentLayer3D;
  core::ShellHooks.ClearActiveLayer = [] { drawing::ActiveLayer = 0; };
  core::ShellHooks.ResetInfoArea = ui::ResetInfoArea;
  core::PathHooks.FlushPathPolyline = ui::FlushPathPolyline;
  core::Hooks.RepaintOwnWindows = ui::RepaintRegisteredWindows;
  core::Hooks.ResetStartState = [] {
    ui::ResetOwnWindowsState();
    ui::InfoInputColumn = 0;
    ui::InfoAreaState = 0;
  };
  core::UndoHooks.WriteInfoLine = [](int16_t line, const std::string& text, int16_t background, int16_t color) {
    ui::WriteInfoLine(line, text, background, color);
  };
  core::UndoHooks.AlertBeep = ui::AlertBeep;
}

// What the graphic-screen loop asks of the drawing between commands.
void WireScreenLoop() {
  ui::TScreenLoopHooks& l = ui::ScreenLoopHooks;
  l.HasSelection = [] { return drawing::HasSelection != 0; };
  l.TotalLayerRecords = drawing::TotalLayerRecords;
  l.MergeSelectionIntoLayer = [] { drawing::MergeSelection(drawing::CurrentLayerFileName()); };
}

// The redraw of the work view and what the options pages change in the drawing.
void WireRedraw() {
  core::Hooks.RedrawDrawing = drawing::RedrawDrawing;
  core::Hooks.RedrawCurrentView = drawing::RedrawCurrentView;
  core::Hooks.ApplyPaletteFromSettings = relief::ApplyPaletteFromSettings;
  ui::OptionsHooks.RaiseLayerCount = drawing::RaiseLayerCount;
  ui::OptionsHooks.ValidateTextHeaderNumber = drawing::ValidateTextHeaderNumber;
  ui::OptionsHooks.SaveTextLinesHeader = drawing::SaveTextLinesHeader;
  ui::OptionsHooks.CorrectionParamsDialog = drawing::CorrectionParamsDialog;
}

}  // namespace

int main() {
  core::ProgramHooks& h = core::Hooks;
  h.SetEditionIdentity = photo::SetEditionIdentity;
  h.StartUp = photo::StartUp;
  h.FitViewToRect = ui::FitViewToRect;
  h.PollViewInput = ui::PollViewInput;
  h.WaitMouseRelease = ui::WaitMouseRelease;
  h.ShowCommandHelp = ui::ShowCommandHelp;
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
  WireUndoStore();
  WireSettings();
  WireView();
  WireScreenLoop();
  WireRedraw();
  ui::InstallMenuHooks();
  ui::InstallOptionsHooks();
  exchange::InstallPreviewHooks();
  ui::LoadBitmapStore();  // the program's pictures by keyword, before anything draws
  core::ProgramEntry();
}
