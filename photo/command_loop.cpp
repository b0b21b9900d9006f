#include "photo/command_loop.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "core/app_shell.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/param_defaults.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "core/program_hooks.hpp"
#include "core/system_helpers.hpp"
#include "core/text_lines_head.hpp"
#include "core/work_area.hpp"
#include "core/work_backup.hpp"
#include "drawing/engraving_fonts.hpp"
#include "drawing/layer_passes.hpp"
#include "drawing/layers.hpp"
#include "drawing/path_errors.hpp"
#include "drawing/selection.hpp"
#include "drawing/sld_documents.hpp"
#include "drawing/text_head_file.hpp"
#include "drawing/view_zoom.hpp"
#include "drawing/work_area_dialog.hpp"
#include "drawing/work_files.hpp"
#include "drawing/work_view.hpp"
#include "photo/direct_chain.hpp"
#include "photo/export_hooks.hpp"
#include "photo/method_menus.hpp"
#include "photo/photo_wizard.hpp"
#include "photo/product_services.hpp"
#include "photo/raster_dialogs.hpp"
#include "relief/palette_dialogs.hpp"
#include "relief/picture_import.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_info_panel.hpp"
#include "relief/relief_limits.hpp"
#include "ui/info_box.hpp"
#include "ui/info_lines.hpp"
#include "ui/menu_table.hpp"
#include "ui/options_dialog.hpp"
#include "ui/path_drawing.hpp"
#include "ui/program_menu.hpp"
#include "ui/screen_loop.hpp"
#include "ui/text_windows.hpp"
#include "ui/side_menus.hpp"
#include "ui/top_line.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace photo {

std::string BuildIdentity;
TCommandLoopState CommandLoopState;

namespace {

constexpr uint16_t kCmdEndCommandLoop = 9998;
constexpr uint16_t kEditionCode = 18;
constexpr uint8_t kScreenLoopMode = 6;
constexpr uint8_t kArrowCursorFlagged = 132;
constexpr uint8_t kModeReliefView = 7, kModeNone = 255, kModeDrawing = 2, kModeToolPathPad = 36;
constexpr uint16_t kMsgNoData = 42;
constexpr uint8_t kPropertyTextsFile = 6;  // "EIGENSCH.TMP" among the program's text files
constexpr uint16_t kMsgNoToolPathToExport = 6400, kMsgNoMachineJob = 6401, kMsgRunARasterMethodFirst = 6402;
constexpr uint16_t kMsgNoToolPathForLayers = 6412;
// From here on the dispatcher's codes work on the tool paths: the exports,
// the export helper, the hand-over and the machine screen.
constexpr uint16_t kFirstToolPathCommand = 3101, kCmdMachineScreen = 3200;
constexpr uint16_t kCmdHandOverSettings = 3116;  // edits settings, works on no path
constexpr int kToolPathLayers = 16;

// The command codes of the table.
enum : uint16_t {
  kCmdUndo = 632, kCmdRedo = 636,
  kCmdToolTable = 944, kCmdToolTableFromTop = 945,
  kCmdInfoBox = 1091, kCmdOptions = 1092, kCmdQuickOptions = 1093,
  kCmdNavigator = 1101, kCmdRedraw = 1102, kCmdResultView = 1104, kCmdNormalView = 1105,
  kCmdZoomOut = 1106, kCmdZoomWindow = 1107, kCmdZoomAll = 1111, kCmdZoomMenu = 1114,
  kCmdRestoreRelief = 1702, kCmdDirectNc = 1703, kCmdDirectNcOptions = 1704, kCmdResultPreview = 1705,
  kCmdMirrorRotate = 1738, kCmdScaleRelief = 1740, kCmdFilterRelief = 1741, kCmdReliefInfo = 1750,
  kCmdPhotoWizard = 1753, kCmdLineCutWizard = 1754, kCmdImportPicture = 1755, kCmdReliefLimits = 1762,
  kCmdRasterCut = 1763, kCmdDitherCut = 1764, kCmdPhotoCut = 1765, kCmdLineCut = 1790, kCmdDotRaster = 1793,
  kCmdSaveToolLibrary = 3095, kCmdLoadToolLibrary = 3096, kCmdPathsToLayer = 3123,
  kCmdWorkArea = 20, kCmdOpenDocument = 3011, kCmdPropertyTexts = 3098,
  kCmdProgramMenu = 7901, kCmdHtmlHelp = 7940,
  kCmdExportToolPath = 9926, kCmdExportToolPath2 = 9927, kCmdHandOver = 3113,
};

// Settings bytes the loop saves and restores.
constexpr int kReliefDisplayBlock = 58, kReliefDisplayModeByte = 6;
constexpr int kPaletteKindOffset = 50;
constexpr int kPathDisplayByte = 52;

bool gFirstEntry = true;

bool IsDispatcherCode(uint16_t c) {
  return (c >= 3002 && c <= 3030) || (c >= 3101 && c <= 3134) || c == 3193 || c == 3200;
}

std::vector<uint8_t> ReadBlock(int block) {
  std::vector<uint8_t> bytes(size_t(core::ParamBlockSize(block)));
  core::ReadParamBlock(block, bytes.data(), int(bytes.size()));
  return bytes;
}

void WriteBlock(int block, const std::vector<uint8_t>& bytes) {
  core::WriteParamBlock(block, bytes.data(), int(bytes.size()));
}

void SetBlockByte(int block, int offset, uint8_t value) {
  std::vector<uint8_t> bytes = ReadBlock(block);
  bytes[size_t(offset)] = value;
  WriteBlock(block, bytes);
}

void RedrawWorkArea() { drawing::RedrawView("", core::WorkAreaBox, kModeReliefView); }

// A finished tool path leaves by the output route of the settings: the
// export menu, or the hand-over to the outside control program.
void ExportToolPath() {
  if (!relief::ReliefFileHasData(relief::ReliefWorkName) || !drawing::LayerKindHasData(1)) {
    core::ShowErrorText(kMsgNoData);
    return;
  }
  if (!GatherToolPathsForExport()) return;
  const int16_t block = ui::CurrentMenuBlock;
  const uint8_t route = core::PathOutputRoute();
  if (route <= 1) {
    if (ExportHooks.ExportMenu != nullptr) ExportHooks.ExportMenu(ToolPathSelectionFile());
  } else if (route == 2) {
    core::CommandCode = kCmdHandOver;
    if (ExportHooks.ImportExportDispatch != nullptr) ExportHooks.ImportExportDispatch(ToolPathSelectionFile(), false);
  }
  ui::ShowMenuBlock(block);
  core::CommandCode = 0;
  RedrawWorkArea();
}

// A view in the mode and rectangle it had; a mode that shows nothing
// becomes the relief view.
void RedrawShownView(uint8_t shownMode, const core::TBox2D& shownBox) {
  const uint8_t mode = core::DisplayModeShowsNothing(shownMode) ? kModeReliefView : shownMode;
  drawing::RedrawView(core::DisplayModeFileName(mode), shownBox, mode);
}

// Names the command that found no tool path, with what to do first.
void ShowNoToolPath(uint16_t code) {
  std::string label;
  ui::CommandMenuLabel(int16_t(code), label);
  while (!label.empty() && label.back() == ' ') label.pop_back();
  const uint16_t head = code == kCmdMachineScreen ? kMsgNoMachineJob
                        : code == kCmdPathsToLayer ? kMsgNoToolPathForLayers
                                                   : kMsgNoToolPathToExport;
  core::ShowWarning(core::LanguageText(head, -39) + (label.empty() ? "" : " " + label) + "\r\n" +
                    core::LanguageText(kMsgRunARasterMethodFirst, -39));
}

// The imports, the exports of the formats and the machine screen run in the
// dispatcher; an export and the machine screen take the tool paths gathered
// into "VekAR1.TMP" (the machine runs what the user sees, as an export
// writes it). An
// import reads into the active layer: the dispatcher merges and empties the
// selection "VekAR1.TMP" before the reader runs, and the loop empties it
// again at the command's end, so nothing read into it would stay.
void Dispatch(uint16_t code) {
  if (code >= kFirstToolPathCommand && code != kCmdHandOverSettings) {
    // Without a tool path a writer would take a stale or empty selection
    // and write an empty file, or nothing at all without a word.
    if (!drawing::LayerKindHasData(1)) {
      ShowNoToolPath(code);
      return;
    }
    if (!GatherToolPathsForExport()) return;
  }
  const uint8_t shownMode = core::DisplayMode;
  const core::TBox2D shownBox = ui::ViewIsSet != 0 ? ui::CurrentViewBox : core::WorkAreaBox;
  core::CommandCode = code;
  const std::string file = code < 3100 ? drawing::CurrentLayerFileName() : ToolPathSelectionFile();
  if (ExportHooks.ImportExportDispatch != nullptr) ExportHooks.ImportExportDispatch(file, false);
  else ShowNotYetAvailable();
  // The dialogs of an export leave the view blank behind them (the repaint
  // of the product's view draws nothing): the view shown before comes back.
  if (code >= kFirstToolPathCommand) RedrawShownView(shownMode, shownBox);
}

// A method that ran to its end gives the result kind and shows the result.
void TakeResult(bool ran, uint16_t kind) {
  if (!ran) return;
  TCommandLoopState& st = CommandLoopState;
  st.LastResultKind = kind;
  ShowRasterResult(st.previewKind, st.previewPalette, st.PreviewDepth);
}

// A wizard in which no method ran leaves the result of an earlier one.
void TakeWizardResult(uint16_t kind) {
  if (kind != 0) CommandLoopState.LastResultKind = kind;
}

}  // namespace

namespace {

// The product's commands: each code with what it runs. The loop runs a
// command from this table and the menu tests ask it which codes run
// something, so that a command is added in one place.
struct TProductCommand {
  uint16_t code;
  void (*run)(uint16_t code);
};

TCommandLoopState& St() { return CommandLoopState; }

constexpr TProductCommand kProductCommands[] = {
    // An empty store explains itself with an info line and the sound.
    {kCmdUndo, [](uint16_t) { if (core::RestoreUndoPoint()) core::RedrawMainWindow(); }},
    {kCmdRedo, [](uint16_t) { if (core::RestoreRedoPoint()) core::RedrawMainWindow(); }},
    {kCmdToolTable, [](uint16_t) { ProductServices.EditToolLibraryAt(int16_t(drawing::ActiveLayer), 0); }},
    {kCmdToolTableFromTop, [](uint16_t) { ProductServices.EditToolLibraryAt(int16_t(drawing::ActiveLayer), 0); }},
    {kCmdInfoBox, [](uint16_t) { ui::ShowInfoBox(); }},
    {kCmdOptions, [](uint16_t) { ui::OptionsDialog(); }},
    {kCmdQuickOptions, [](uint16_t) { ui::QuickOptionsDialog(); }},
    {kCmdNavigator, [](uint16_t) { drawing::ViewNavigatorPad("", kModeReliefView); }},
    {kCmdRedraw, [](uint16_t) { drawing::RedrawCurrentView("", kModeReliefView); }},
    {kCmdResultView, [](uint16_t) { ResultViewPad(); }},
    {kCmdNormalView, [](uint16_t) { RedrawWorkArea(); }},
    {kCmdZoomOut, [](uint16_t) { drawing::ZoomOutThreeTimes("", kModeReliefView); }},
    {kCmdZoomWindow, [](uint16_t) { drawing::ZoomToWindow("", kModeReliefView); }},
    {kCmdZoomAll, [](uint16_t) { drawing::ZoomToExtents("", kModeReliefView); }},
    {kCmdZoomMenu, [](uint16_t) { drawing::ZoomMenu("", kModeReliefView, 255); }},
    {kCmdRestoreRelief, [](uint16_t) { relief::AskRestoreReliefBackup(); }},
    {kCmdDirectNc, [](uint16_t) { TakeResult(DirectImageToNc(), kResultPointRaster); }},
    {kCmdDirectNcOptions, [](uint16_t) { DirectChainOptionsDialog(); }},
    {kCmdResultPreview, [](uint16_t) { ResultPreviewMenu(St().previewKind, St().previewPalette, St().PreviewDepth); }},
    {kCmdMirrorRotate,
     [](uint16_t) {
       ProductServices.ReliefMirrorRotateMenu();
       relief::FitWorkAreaToRelief();
     }},
    {kCmdScaleRelief,
     [](uint16_t) {
       ProductServices.ReliefScaleMenu(1);
       relief::FitWorkAreaToRelief();
     }},
    {kCmdFilterRelief, [](uint16_t) { ProductServices.ReliefFilterMenu(); }},
    {kCmdReliefInfo, [](uint16_t) { relief::ShowReliefInfoPanel(); }},
    {kCmdPhotoWizard, [](uint16_t) { TakeWizardResult(PhotoEngravingWizard(St().previewKind, St().previewPalette)); }},
    {kCmdLineCutWizard, [](uint16_t) { TakeWizardResult(LineCutWizard(St().previewKind, St().previewPalette)); }},
    {kCmdImportPicture, [](uint16_t) { relief::ImportImageAsRelief(true); }},
    {kCmdReliefLimits, [](uint16_t) { ProductServices.ReliefLimitsMenu(1); }},
    {kCmdRasterCut, [](uint16_t) { TakeResult(RasterCutRun(kRasterDialog), kResultPointRaster); }},
    {kCmdDitherCut, [](uint16_t) { TakeResult(RasterCutRun(kDitherDialog), kResultDither); }},
    {kCmdPhotoCut, [](uint16_t) { TakeResult(ProductServices.PhotoCutRun(), kResultHatch); }},
    {kCmdLineCut, [](uint16_t) { TakeResult(ProductServices.LineCutRun(St().PreviewDepth, 0), kResultHatch); }},
    {kCmdDotRaster, [](uint16_t) { TakeResult(ProductServices.PointRasterRun(), kResultDither); }},
    {kCmdSaveToolLibrary, [](uint16_t) { ProductServices.SaveToolLibraryFile(); }},
    {kCmdLoadToolLibrary, [](uint16_t) { ProductServices.LoadToolLibraryFile(); }},
    {kCmdPathsToLayer,
     [](uint16_t code) {
       if (drawing::LayerKindHasData(1)) ProductServices.TransferToolPathLayers(1);
       else ShowNoToolPath(code);
     }},
    {kCmdProgramMenu, [](uint16_t) { ui::RunProgramMenu(); }},
    {kCmdWorkArea, [](uint16_t) { drawing::WorkAreaDialog(); }},
    {kCmdOpenDocument, [](uint16_t) { drawing::OpenOrImportDocument(0); }},
    {kCmdPropertyTexts, [](uint16_t) { ui::EditProgramTextFile(kPropertyTextsFile); }},
    {kCmdHtmlHelp, [](uint16_t) { ui::OpenEditionHtmlHelp(); }},
    {kCmdExportToolPath, [](uint16_t) { ExportToolPath(); }},
    {kCmdExportToolPath2, [](uint16_t) { ExportToolPath(); }},
};

const TProductCommand* FindProductCommand(uint16_t code) {
  for (const TProductCommand& c : kProductCommands)
    if (c.code == code) return &c;
  return nullptr;
}

}  // namespace

void ExecuteProductCommand(uint16_t code) {
  if (const TProductCommand* c = FindProductCommand(code)) c->run(code);
  else if (IsDispatcherCode(code)) Dispatch(code);
}

bool EndsCommandLoop(uint16_t code) { return code >= kCmdEndCommandLoop; }

bool ProductTableHas(uint16_t code) { return FindProductCommand(code) != nullptr; }

bool HandsToDispatcher(uint16_t code) { return IsDispatcherCode(code); }

void SetEditionIdentity(const std::string& ident, uint8_t) {
  BuildIdentity = ident.substr(0, std::min(ident.find(';'), size_t(20)));
  core::EditionCode = kEditionCode;
}

void StartUp(const std::string&) {
  core::StartUpProgram(24, 0);
  core::WorkMode = kScreenLoopMode;
  MainLoop();
}

void SetMenuDisplayDefaults() {
  SetBlockByte(core::kWorkAreaBlock, 63, 1);
  SetBlockByte(core::kWorkAreaBlock, 86, 0);
}

void DeleteToolPathLayers() {
  for (int16_t n = 0; n < kToolPathLayers; ++n) core::DeleteFileIfExists2(drawing::ToolPathLayerFileName(n));
}

void LoadTextLineRecord(int16_t k) {
  const std::string name = core::FolderJoin(core::WorkFolder, core::kTextLinesFileName);
  core::TFile f;
  core::FileAssign(f, name);
  core::IoErrorCode = 0;
  // A missing file is made, rather than written through an unopened handle.
  if (core::FileNameExists(name)) core::FileReset(f, 1, core::kAccessReadWrite);
  else core::FileRewrite(f, 1);
  if (core::IoErrorCode != 0) return;  // reported by the checked operations
  const int32_t at = drawing::TextLineOffset(int16_t(k - 1)) + core::kTextLinesHeadSize;
  int32_t moved = 0;
  if (core::FileRecordCount(f) >= at + core::kTextLineSize && k <= core::TextLinesHead.lineCount) {
    core::FileSeek(f, at);
    core::FileBlockReadLong(f, &core::TextParams, core::kTextParamsSize, moved);
    core::FileBlockReadLong(f, &core::TextPlacement, core::kTextPlacementSize, moved);
  } else {
    drawing::InitNewTextParams(core::TextParams);
    drawing::ClearTextPlacement(core::TextPlacement);
    core::FileSeek(f, at);
    core::FileBlockWriteLong(f, &core::TextParams, core::kTextParamsSize, moved);
    core::FileBlockWriteLong(f, &core::TextPlacement, core::kTextPlacementSize, moved);
  }
  core::FileClose(f);
}

void SaveReliefDisplayMode(uint8_t& mode) {
  std::vector<uint8_t> bytes = ReadBlock(kReliefDisplayBlock);
  mode = bytes[kReliefDisplayModeByte];
  bytes[kReliefDisplayModeByte] = 1;
  WriteBlock(kReliefDisplayBlock, bytes);
}

void RestoreReliefDisplayMode(uint8_t mode) { SetBlockByte(kReliefDisplayBlock, kReliefDisplayModeByte, mode); }

void SavePaletteKind(int16_t& kind) {
  const std::vector<uint8_t> bytes = ReadBlock(core::kWorkAreaBlock);
  std::memcpy(&kind, bytes.data() + kPaletteKindOffset, 2);
}

void RestorePaletteKind(int16_t kind) {
  std::vector<uint8_t> bytes = ReadBlock(core::kWorkAreaBlock);
  std::memcpy(bytes.data() + kPaletteKindOffset, &kind, 2);
  WriteBlock(core::kWorkAreaBlock, bytes);
}

void LoadResultPreviewSettings(uint16_t& kind, uint16_t& palette) {
  core::TPhotoEngravingParams p;
  core::ReadParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
  kind = p.ResultPreviewKind;
  palette = p.ResultPreviewPalette;
}

// The tool paths in the view with the navigator beside them; the view shown
// before (its mode and rectangle) comes back when the pad ends.
void ResultViewPad() {
  const uint8_t shownMode = core::DisplayMode;
  const core::TBox2D shownBox = ui::ViewIsSet != 0 ? ui::CurrentViewBox : core::WorkAreaBox;
  const uint16_t kind = CommandLoopState.LastResultKind;
  if (kind == kResultPointRaster || kind == kResultDither) ui::DotMarkerFlag = 1;
  std::vector<uint8_t> block = ReadBlock(core::kCorrectionBlock);
  const uint8_t kept = block[kPathDisplayByte];
  block[kPathDisplayByte] = 0;
  WriteBlock(core::kCorrectionBlock, block);
  drawing::ViewNavigatorPad("", kModeToolPathPad);
  ui::DotMarkerFlag = 0;
  block = ReadBlock(core::kCorrectionBlock);
  block[kPathDisplayByte] = kept;
  WriteBlock(core::kCorrectionBlock, block);
  RedrawShownView(shownMode, shownBox);
}

void EndCommandLoop() {
  const TCommandLoopState& st = CommandLoopState;
  RestoreReliefDisplayMode(st.savedReliefDisplayMode);
  RestorePaletteKind(st.savedPaletteKind);
  core::CreateEmptyFile(ToolPathSelectionFile());
  core::DisplayMode = kModeDrawing;
  core::WorkMode = 0;
}

void MainLoop() {
  core::RebuildMainScreen();
  SetMenuDisplayDefaults();
  ui::ResetInfoArea();
  core::KeyCodeAvailable();
  drawing::PrepareWorkFiles();
  core::CurrentTextLine = 1;
  drawing::LoadTextLinesHeader();
  LoadTextLineRecord(core::CurrentTextLine);
  drawing::CountLayerRecords();
  core::HideCrosshair();
  core::DisplayMode = kModeNone;
  core::RepaintFlag = 0;
  core::IoErrorCode = 0;
  core::OverlayLayerFile = drawing::LayerFileName(core::OverlayLayerNumber);
  drawing::ClearClipboard();
  core::CursorMode = core::LastCursorMode = 0;
  ui::CommandCursorMode = 0;
  // The product works from the side menu; the rest of the top line's
  // controls rest, but its titles open their menu blocks.
  ui::TopLineOpensMenus = 1;
  ui::SetScreenControlFlags(4);
  ui::DrawTopMenuLine();
  drawing::FreeEngravingFont();
  core::CallHook(core::Hooks.FreeClipUnitBuffer);
  ui::ShowMenuBlock(2);
  core::ResetPathOutputRoute();
  do {
    core::LegendRect.shown = 0;
    CommandLoop(true);
    drawing::ShowPathError();
    core::AskExitProgram();
  } while (core::CommandCode == 0);
}

void CommandLoop(bool openWizard) {
  TCommandLoopState& st = CommandLoopState;
  st.PreviewDepth = 20.0f;
  core::SetReliefZOriginMode(0);
  SaveReliefDisplayMode(st.savedReliefDisplayMode);
  if (gFirstEntry) {
    // Only the program's start clears the tool paths: a no to the exit
    // question comes back here with the result kept.
    gFirstEntry = false;
    st.LastResultKind = 0;
    DeleteToolPathLayers();
  }
  LoadResultPreviewSettings(st.previewKind, st.previewPalette);
  core::IoErrorCode = 0;
  core::WorkMode = kScreenLoopMode;
  ui::ResetInfoArea();
  const std::string reliefFile = relief::ReliefWorkFileName();
  if (!core::FileNameExists(core::FolderJoin(core::WorkFolder, reliefFile)))
    core::CreateEmptyFile(core::FolderJoin(core::WorkFolder, reliefFile));
  core::HideCrosshair();
  ui::CommandCursorMode = kArrowCursorFlagged;
  core::CursorMode = kArrowCursorFlagged;
  core::DisplayMode = kModeReliefView;
  SavePaletteKind(st.savedPaletteKind);
  SetReliefPaletteKind(kPaletteGrey);
  relief::DrawPaletteBar();
  RedrawWorkArea();
  if (openWizard) TakeWizardResult(PhotoEngravingWizard(st.previewKind, st.previewPalette));
  do {
    ui::RunGraphicScreenLoop();
    core::IoErrorCode = 0;
    ui::ResetInfoArea();
    if (ui::CommandPending) ExecuteProductCommand(core::CommandCode);
    ui::WaitMouseRelease();
  } while (!EndsCommandLoop(core::CommandCode));
  EndCommandLoop();
}

void ResetCommandLoopState() {
  CommandLoopState = TCommandLoopState{};
  gFirstEntry = true;
}

}  // namespace photo
