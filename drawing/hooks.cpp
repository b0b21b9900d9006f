// Core and the toolkit sit below the drawing, so they reach the layers, the
// selection and the work view only through the hook tables filled here.
#include "drawing/hooks.hpp"

#include "core/app_shell.hpp"
#include "core/param_store.hpp"
#include "core/program_hooks.hpp"
#include "core/work_backup.hpp"
#include "drawing/engraving_fonts.hpp"
#include "drawing/layer_count.hpp"
#include "drawing/layers.hpp"
#include "drawing/path_errors.hpp"
#include "drawing/text_head_file.hpp"
#include "drawing/work_files.hpp"
#include "drawing/work_view.hpp"
#include "ui/options_dialog.hpp"
#include "ui/path_drawing.hpp"
#include "ui/screen_loop.hpp"
#include "ui/view_transform.hpp"

namespace drawing {
namespace {

// Start-up's and exit's calls into the drawing.
void WireStartUp() {
  core::ProgramHooks& h = core::Hooks;
  h.ClearSelection = ClearSelection;
  h.MergeSelection = MergeSelection;
  h.CurrentLayerFileName = CurrentLayerFileName;
  h.AnyLayerFileHasData = AnyLayerFileHasData;
  h.ResetCharacterView = ResetCharacterView;
  h.BuildFontCatalogue = BuildFontCatalogue;
  h.FreeEngravingFont = FreeEngravingFont;
  h.DeleteWorkFiles = DeleteWorkFiles;
  h.RedrawDrawing = RedrawDrawing;
  h.RedrawCurrentView = RedrawCurrentView;
  core::ParamHooks.SetLayerCount = [](uint8_t n) { LayerCount = n; };
  core::ShellHooks.ClearActiveLayer = [] { ActiveLayer = 0; };
  ui::LayerCountHook = [] { return LayerCount; };
}

// What the undo store needs to know of the layers.
void WireUndoStore() {
  core::TUndoHooks& u = core::UndoHooks;
  u.LayerCount = [] { return LayerCount; };
  u.ActiveLayer = [] { return ActiveLayer; };
  u.LayerFileName = LayerFileName;
  u.LayerRecordCount = [](int16_t n) {
    return n >= 0 && size_t(n) < LayerRecordCounts.size() ? LayerRecordCounts[size_t(n)] : 0;
  };
  u.HasSelection = [] { return HasSelection != 0; };
  u.SetHasSelection = [](bool on) { HasSelection = on ? 1 : 0; };
  u.CountLayerRecords = CountLayerRecords;
}

// What the graphic-screen loop and the options pages ask of the drawing.
void WireScreen() {
  ui::TScreenLoopHooks& l = ui::ScreenLoopHooks;
  l.HasSelection = [] { return HasSelection != 0; };
  l.TotalLayerRecords = TotalLayerRecords;
  l.MergeSelectionIntoLayer = [] { MergeSelection(CurrentLayerFileName()); };
  ui::OptionsHooks.RaiseLayerCount = RaiseLayerCount;
  ui::OptionsHooks.ValidateTextHeaderNumber = ValidateTextHeaderNumber;
  ui::OptionsHooks.SaveTextLinesHeader = SaveTextLinesHeader;
  ui::OptionsHooks.CorrectionParamsDialog = CorrectionParamsDialog;
}

}  // namespace

void InstallHooks() {
  WireStartUp();
  WireUndoStore();
  WireScreen();
}

}  // namespace drawing
