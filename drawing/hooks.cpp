// Core and the toolkit sit below the drawing, so they reach the layers, the
// selection and the work view only through the hook tables filled here.
#include "drawing/hooks.hpp"

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/param_store.hpp"
#include "core/program_hooks.hpp"
#include "core/work_backup.hpp"
#include "drawing/aux_lines.hpp"
#include "drawing/character_view.hpp"
#include "drawing/contour_fill.hpp"
#include "drawing/engraving_fonts.hpp"
#include "drawing/layer_chooser.hpp"
#include "drawing/layer_count.hpp"
#include "drawing/layer_import.hpp"
#include "drawing/layers.hpp"
#include "drawing/path_clipping.hpp"
#include "drawing/path_errors.hpp"
#include "drawing/path_tools.hpp"
#include "drawing/property_texts.hpp"
#include "drawing/selection.hpp"
#include "drawing/selection_frame.hpp"
#include "drawing/sld_documents.hpp"
#include "drawing/text_head_file.hpp"
#include "drawing/text_layout.hpp"
#include "drawing/text_lines.hpp"
#include "drawing/tool_dialog.hpp"
#include "drawing/tool_profile.hpp"
#include "drawing/tool_table.hpp"
#include "drawing/tool_tracks.hpp"
#include "drawing/transform_panel.hpp"
#include "drawing/view_zoom.hpp"
#include "drawing/work_files.hpp"
#include "drawing/work_view.hpp"
#include "ui/display_mode_hooks.hpp"
#include "ui/drawing_previews.hpp"
#include "ui/input_forms.hpp"
#include "ui/options_dialog.hpp"
#include "ui/path_drawing.hpp"
#include "ui/screen_loop.hpp"
#include "ui/view_background.hpp"
#include "ui/view_transform.hpp"

namespace drawing {
namespace {

// Start-up's, the full redraw's and exit's calls into the drawing.
void WireStartUp() {
  core::ProgramHooks& h = core::Hooks;
  h.ClearSelection = ClearSelection;
  h.MergeSelection = [](const std::string& fileName) { MergeSelection(fileName); };
  h.CurrentLayerFileName = CurrentLayerFileName;
  h.AnyLayerFileHasData = AnyLayerFileHasData;
  h.ResetCharacterView = ResetCharacterView;
  h.BuildFontCatalogue = BuildFontCatalogue;
  h.DrawCharacterView = DrawCharacterView;
  h.FreeEngravingFont = FreeEngravingFont;
  h.InitEngravingFontState = InitEngravingFontState;
  h.ResetEngravingFont = ResetEngravingFont;
  h.DeleteWorkFiles = DeleteWorkFiles;
  h.RedrawDrawing = RedrawDrawing;
  h.RedrawCurrentView = RedrawCurrentView;
  h.RepaintWorkView = RepaintWorkView;
  h.FreeClipUnitBuffer = FreeClipUnitBuffer;
  h.RedrawView = RedrawView;
  h.ZoomToExtents = ZoomToExtents;
  h.ViewNavigatorPad = ViewNavigatorPad;
  h.ShowPathError = ShowPathError;
  h.DeleteReliefSafetyFiles = DeleteReliefSafetyFiles;
  h.PickRectangleWithSnap = PickRectangleWithSnap;
  h.LoadTextParams = LoadTextParams;
  h.RepairTextLinesFile = RepairTextLinesFile;
  h.LoadTextLinesHeader = LoadTextLinesHeader;
  WorkFileHooks.ClearTextLines = ClearTextLines;
  core::ParamHooks.SetLayerCount = [](uint8_t n) { LayerCount = n; };
  core::ShellHooks.ClearActiveLayer = [] { ActiveLayer = 0; };
  core::ShellHooks.RefreshLayerContentFlags = RefreshLayerContentFlags;
  // The exit question's save and Ctrl+S save the drawing as a document.
  core::ShellHooks.SaveDocument = SaveDocument;
  ui::ScreenLoopHooks.SaveDocument = [](int16_t mode) { SaveDocument(uint8_t(mode)); };
}

// What the undo store needs to know of the layers.
void WireUndoStore() {
  core::TUndoHooks& u = core::UndoHooks;
  u.LayerCount = [] { return LayerCount; };
  u.ActiveLayer = [] { return ActiveLayer; };
  u.LayerFileName = LayerFileName;
  u.LayerRecordCount = [](int16_t n) { return n >= 0 && n < kLayerSlots ? LayerRecordCounts[size_t(n)] : 0; };
  u.HasSelection = [] { return HasSelection != 0; };
  u.SetHasSelection = [](bool on) { HasSelection = on ? 1 : 0; };
  u.CountLayerRecords = CountLayerRecords;
}

// The layers as the view's legend, the layer fields of the forms and the
// path drawing see them.
void WireLayers() {
  ui::LayerCountHook = [] { return LayerCount; };
  ui::LayerVisibleHook = [](int16_t n) { return n >= 0 && n < kLayerSlots && LayerVisible[size_t(n)] != 0; };
  ui::LayerColorHook = [](int16_t n) { return core::ColorOfNumber(ui::LayerColor(n)); };
  ui::LayerLabelColorHook = [](int16_t n) { return core::ColorOfNumber(ui::LayerLabelColor(n)); };
}

// The selection's frame: its handles, their drags and the transform panel.
void WireSelectionFrame() {
  ui::TScreenLoopHooks& l = ui::ScreenLoopHooks;
  l.ShowSelectionHandles = [] { ShowSelectionHandles(SelectionHandles, SelectionBox); };
  l.HideSelectionHandles = [] { HideSelectionHandles(SelectionHandles, SelectionBox); };
  l.DragSelectionHandle = [] { return DragSelectionHandle(SelectionHandles, SelectionBox, true); };
  l.TransformSelection = [] { TransformSelection(SelectionHandles, SelectionBox, 1); };
  core::Hooks.EraseStoredSelectionHandles = EraseStoredSelectionHandles;
  core::Hooks.RedrawSelectionHandles = [] { ShowSelectionHandles(SelectionHandles, SelectionBox); };
}

// What the graphic-screen loop and the options pages ask of the drawing.
void WireScreen() {
  ui::TScreenLoopHooks& l = ui::ScreenLoopHooks;
  l.HasSelection = [] { return HasSelection != 0; };
  l.TotalLayerRecords = TotalLayerRecords;
  l.SelectAllOfLayer = SelectAllOfLayer;
  l.CopySelectionToClipboard = CopySelectionToClipboard;
  l.CutSelectionToClipboard = CutSelectionToClipboard;
  l.PasteClipboard = PasteClipboard;
  l.DeleteSelection = DeleteSelection;
  l.MergeSelectionIntoLayer = MergeSelectionIntoLayer;
  l.CursorNearAuxLine = CursorNearAuxLine;
  WireSelectionFrame();
  ui::OptionsHooks.RaiseLayerCount = RaiseLayerCount;
  ui::OptionsHooks.ValidateTextHeaderNumber = ValidateTextHeaderNumber;
  ui::OptionsHooks.SaveTextLinesHeader = [](core::TTextLinesHead& head, int16_t n) { SaveTextLinesHeader(head, n); };
  ui::OptionsHooks.CorrectionParamsDialog = CorrectionParamsDialog;
}

// The work view's display modes that show the active layer filled and the
// tool paths as the tracks of their tools.
void WireDisplayModes() {
  ui::DisplayModeHooks.FillActiveLayerContours = FillActiveLayerContours;
  ui::DisplayModeHooks.DrawVectorFileWithTool = DrawVectorFileWithTool;
}

// The text lines in the view, in its extents and in the previews of documents.
void WireTextLines() {
  ui::DisplayModeHooks.DrawTextLines = DrawTextLines;
  ui::DisplayModeHooks.TextLinesExtents = TextLinesExtents;
  ui::PreviewHooks.RenderDocumentTextLine = RenderDocumentTextLine;
}

// The tool table and the layer chooser as the input forms and the layer
// switch of the work view open them.
void WireToolsAndLayerChooser() {
  ui::ToolPickerHook = EditToolFromFormHook;
  ui::PickLayerHook = [](int16_t layer) -> int16_t { return PickLayer(layer) ? layer : int16_t(-1); };
  ui::DrawToolProfileHook = [](int16_t n, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    core::TToolRecord tool{};
    CopyToolFromTable(tool, n);
    DrawToolProfile(x1, y1, x2, y2, tool, kProfilePlain);
  };
  ui::DisplayModeHooks.RunLayerPanel = RunLayerPanel;
}

// The documents' property texts and object files, and the tool dialog that
// edits the tools of a path file.
void WireDocumentsAndPathTools() {
  WireDocumentPeers();
  ChooseToolSlot = [](const std::string& caption, core::TToolTable& table, int16_t& index, uint8_t mode,
                      int16_t lastIndex) {
    return ChooseTool(caption, std::span<core::TToolRecord>(table), index, mode, lastIndex);
  };
}

}  // namespace

void WireDocumentPeers() {
  TDocumentPeers& d = DocumentPeers;
  d.BeginPropertyCollection = BeginPropertyCollection;
  d.EndPropertyCollection = EndPropertyCollection;
  d.CollectPropertyNumber = CollectPropertyNumber;
  d.PropertySectionText = PropertySectionText;
  d.ReadPropertySection = ReadPropertySection;
  d.MapImportedPropertyNumber = MapImportedPropertyNumber;
  d.ReadObjectFile = [](const std::string& name, uint8_t mode) { return ReadVectorFileIntoLayers(name, mode); };
}

void InstallHooks() {
  WireStartUp();
  WireUndoStore();
  WireLayers();
  WireScreen();
  WireDisplayModes();
  WireTextLines();
  WireToolsAndLayerChooser();
  WireDocumentsAndPathTools();
}

}  // namespace drawing
