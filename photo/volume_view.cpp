/*
 * Runs the material-removal preview of a tool-path file on a relief. Settings come from render
 * parameter block 5 and are edited in a menu. Each pass parks the current work relief as a ".PASS"
 * file, builds an empty relief over the path's box at a chosen cell factor, and simulates the tool
 * into a hole grid. On success the grid is combined into the relief by subtraction; on failure the
 * parked relief is renamed back. The series mode repeats the pass from resolution 5 down to 0, and
 * after a successful run a toolbar of relief viewer tools loops until left.
 */
#include "photo/volume_view.hpp"

#include <array>
#include <cmath>
#include <cstring>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/path_files.hpp"
#include "core/work_area.hpp"
#include "core/work_backup.hpp"
#include "drawing/layers.hpp"
#include "drawing/tool_table.hpp"
#include "drawing/vector_files.hpp"
#include "drawing/view_zoom.hpp"
#include "drawing/work_view.hpp"
#include "photo/material_removal.hpp"
#include "relief/display_palette.hpp"
#include "relief/palette_dialogs.hpp"
#include "relief/preview_relief.hpp"
#include "relief/relief_display.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_grids.hpp"
#include "relief/render_view.hpp"
#include "ui/choice_menu.hpp"
#include "ui/info_lines.hpp"
#include "ui/progress_bar.hpp"
#include "ui/view_input.hpp"

namespace photo {

// Filled by SimulatePathOnNewRelief: the pass count rises on every call, even a failing one, along
// with the last resolution, z offset and box. ResetVolumeViewState clears it.
TVolumeRecord LastVolumeRun;

namespace {

constexpr int kRenderBlock = 5, kSeriesFlagBlock = 0, kSeriesFlagByte = 99;
// Offsets inside block 5: the limits flag and the resolution are each stored as a 2-byte int16 at
// these bytes.
constexpr size_t kLimitsByte = 127, kResolutionByte = 129;
constexpr uint8_t kSeriesFlag = 0x80;
constexpr int16_t kTextVolumeView = 1055, kTextLimits = 1056, kTextOff = 1049, kTextOn = 1050;
constexpr int16_t kTextResolution = 298, kTextStart = 1950, kTextHint1 = 2214, kTextHint2 = 2215;
constexpr int16_t kTextPalette = 1057, kTextZoom = 738, kTextPointHeight = 1058, kTextHeightLine = 1059;
constexpr int16_t kTextProjection = 1671, kTextSave = 1042, kTextRender = 1037, kTextPass = 3327;
constexpr int16_t kTextSeriesRunning = 185;
constexpr uint16_t kTextNoTool = 508, kTextNoData = 42;
// Seven menu texts, so a choice yields indices 0..6. Only 0..5 pair with kCellFactors; any other
// index gets factor 1.0 from RemovalCellFactor.
constexpr std::array<int16_t, 7> kResolutionTexts = {1051, 1043, 270, 1052, 1053, 1054, 3149};
// Cell factor per resolution handed to CreateEmptyRelief, e.g. resolution 0 gives 0.25 and 5 gives
// 4.0. The series walks 5 down to 0, which its comment calls coarse to fine.
constexpr std::array<float, 6> kCellFactors = {0.25f, 0.5f, 1.0f, 2.0f, 3.0f, 4.0f};
constexpr int16_t kVolumePalette = 1009;
constexpr uint8_t kModeRelief = 7, kModeDrawing = 2;
constexpr int16_t kDeepestSubtract = 5;  // combination mode: the cut is subtracted
constexpr float kLeastBox = 0.1f;        // mm: a smaller box makes no relief
// Menu attribute values: entries marked 19 are shown disabled.
constexpr uint8_t kEnabled = 1, kDisabled = 19;
constexpr int16_t kInfoBack = 15, kInfoText = 0;

using TBlock5 = std::array<uint8_t, core::kParamBlockSizes[kRenderBlock]>;

std::string Text(int16_t n) { return core::LanguageText(n, -39); }

// Zero-filled first, so bytes the read does not supply stay 0; the size comes from the parameter
// block table.
TBlock5 ReadBlock5() {
  TBlock5 b{};
  core::ReadParamBlock(kRenderBlock, b.data(), int(b.size()));
  return b;
}

// Copies the raw bytes of v at offset `at`, with no alignment need. The caller must keep at +
// sizeof v inside the block.
template <typename T>
void Put(TBlock5& b, size_t at, T v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}

// Static, so its x and y survive between calls: the toolbar reuses the position of the settings
// menu. ResetVolumeViewState clears it.
ui::TChoiceMenu& VolumeMenu() {
  static ui::TChoiceMenu menu;
  return menu;
}

ui::TChoiceNoteLines& HintLines() {
  static ui::TChoiceNoteLines lines;
  return lines;
}

// The parking place of the preview before a pass, beside the preview itself.
std::string PassBackup() { return relief::ReliefFilePath(relief::ReliefWorkFileName()) + ".PASS"; }

// Only a non-empty backup replaces the work relief; a missing or empty one leaves the work file as
// it is.
void RestorePassBackup() {
  const std::string parked = PassBackup();
  if (core::FileByteSize(parked) > 0) core::RenameFileReplacing(parked, relief::ReliefFilePath(relief::ReliefWorkFileName()));
}

void ShowNoToolError() { core::ShowErrorBox(core::LanguageText(int16_t(kTextNoTool), -39)); }

// A series of passes runs with bit 7 of block 0 byte 99 set.
void SetSeriesFlag(bool on) {
  // Read-modify-write of block 0: only bit 7 of byte 99 changes, and every other bit and byte is
  // kept.
  std::array<uint8_t, core::kParamBlockSizes[kSeriesFlagBlock]> b{};
  core::ReadParamBlock(kSeriesFlagBlock, b.data(), int(b.size()));
  b[kSeriesFlagByte] = uint8_t(on ? b[kSeriesFlagByte] | kSeriesFlag : b[kSeriesFlagByte] & ~kSeriesFlag);
  core::WriteParamBlock(kSeriesFlagBlock, b.data(), int(b.size()));
}

void RedrawRelief() { drawing::RedrawCurrentView(std::string(), kModeRelief); }

}  // namespace

// ---- Settings --------------------------------------------------------------------------------

TVolumeSettings ReadVolumeSettings() {
  // Normalises what is stored: any non-zero limits value becomes 1, and a resolution outside
  // 0..kSeriesResolution becomes 2 (a stored 9 reads as 2).
  const TBlock5 b = ReadBlock5();
  TVolumeSettings s;
  std::memcpy(&s.limits, b.data() + kLimitsByte, 2);
  std::memcpy(&s.resolution, b.data() + kResolutionByte, 2);
  if (s.limits != 0) s.limits = 1;
  if (s.resolution < 0 || s.resolution > kSeriesResolution) s.resolution = 2;
  return s;
}

void WriteVolumeSettings(const TVolumeSettings& s) {
  // Re-reads block 5 so that bytes other than the two settings are written back unchanged.
  TBlock5 b = ReadBlock5();
  Put(b, kLimitsByte, s.limits), Put(b, kResolutionByte, s.resolution);
  core::WriteParamBlock(kRenderBlock, b.data(), int(b.size()));
}

float RemovalCellFactor(int16_t resolution) {
  return resolution >= 0 && resolution < int16_t(kCellFactors.size()) ? kCellFactors[size_t(resolution)] : 1.0f;
}

// ---- Menus -----------------------------------------------------------------------------------

int16_t ChooseRemovalResolution() {
  ui::TChoiceMenu menu;
  menu.x = core::MouseX, menu.y = int16_t(core::MouseY - 32);
  menu.title = Text(kTextResolution);
  for (size_t i = 0; i < kResolutionTexts.size(); ++i) menu.entries[i] = Text(kResolutionTexts[i]);
  ui::RunChoiceMenu(menu);
  // Selections 1..7 map to indices 0..6; leaving the list any other way gives the series.
  if (menu.selection >= 1 && menu.selection <= int16_t(kResolutionTexts.size())) return int16_t(menu.selection - 1);
  return kSeriesResolution;  // left without a choice: the series
}

void FillVolumeViewMenu(ui::TChoiceMenu& menu, const TVolumeSettings& s) {
  HintLines()[0] = Text(kTextHint1), HintLines()[1] = Text(kTextHint2);
  menu.title = Text(kTextVolumeView);
  menu.pictureName = "VOLUMENANSICHT", menu.pictureWidth = 60, menu.pictureHeight = 40;
  menu.noteLines = &HintLines();
  menu.entries[0] = Text(kTextLimits) + ": " + Text(s.limits != 0 ? kTextOn : kTextOff);
  // The resolution indexes the text table directly; ReadVolumeSettings and ChooseRemovalResolution
  // keep it within the table.
  menu.entries[1] = Text(kTextResolution) + ": " + Text(kResolutionTexts[size_t(s.resolution)]);
  menu.entries[2] = Text(kTextStart);
  menu.pictureKeys[0] = "GRENZEN", menu.pictureKeys[1] = "RasterCut", menu.pictureKeys[2] = "OK";
}

// The menu is refilled and shown again after each toggle or resolution choice. Entry 3 returns
// true to start, and any other exit returns false. The settings may already have changed by then,
// and the caller writes them either way.
bool RunVolumeViewMenu(TVolumeSettings& s) {
  ui::TChoiceMenu& menu = VolumeMenu();
  menu.x = core::MouseX, menu.y = int16_t(core::MouseY - 32);
  for (;;) {
    FillVolumeViewMenu(menu, s);
    ui::RunChoiceMenu(menu);
    switch (menu.selection) {
      case 1: s.limits = s.limits != 0 ? 0 : 1; break;
      case 2:
        s.resolution = ChooseRemovalResolution();
        ui::WaitMouseRelease();  // the right button that left the list leaves it alone
        break;
      case 3: return true;
      default: return false;
    }
  }
}

// ---- The simulation --------------------------------------------------------------------------

bool SimulatePathOnNewRelief(const std::string& pathFile, core::TToolRecord& tool, bool toolUsable,
                             const core::TBox3D& box, int16_t resolution, float zOffset, bool redraw) {
  ++LastVolumeRun.passes;
  LastVolumeRun.lastResolution = resolution, LastVolumeRun.lastZOffset = zOffset, LastVolumeRun.lastBox = box;
  // The current work relief is moved aside before CreateEmptyRelief replaces it, so every failure
  // path below can put it back.
  const std::string work = relief::ReliefFilePath(relief::ReliefWorkFileName()), parked = PassBackup();
  core::DeleteFileIfPresent(parked);
  if (core::FileByteSize(work) > 0) core::RenameFileReplacing(work, parked);
  relief::TReliefGrid grid;
  int32_t counter = 0;
  if (!relief::CreateEmptyRelief(box, RemovalCellFactor(resolution)) ||
      !relief::NewHoleGridLikeWorkRelief(grid, counter)) {
    relief::FreeReliefGrid(grid);
    RestorePassBackup();
    return false;
  }
  TRemovalOptions options;
  // SimulateToolPathFile receives the z offset that lifted the box to start at 0, and polls Esc
  // through the cancel callback.
  options.mode = 1, options.zOffset = zOffset, options.toolUsable = toolUsable;
  options.cancel = [] { return ui::CheckEscCancel(); };
  options.noToolError = ShowNoToolError;
  options.progressStart = ui::ProgressStart;
  options.progressStep = ui::ProgressStep;
  const bool done = SimulateToolPathFile(grid, tool, pathFile, options);
  if (!done) {
    // The pass leaves nothing behind: the relief before it is back.
    relief::FreeReliefGrid(grid);
    RestorePassBackup();
    return false;
  }
  // Cleared after a successful pass, so RunMaterialRemoval reads a non-zero IoErrorCode only after
  // a failure.
  core::IoErrorCode = 0;
  // Subtracts the simulated cut into the relief; the grid is freed by this call.
  relief::CombineAndFreeReliefGrid(grid, -1, kDeepestSubtract);
  // The backup is deleted only once the combine has happened.
  core::DeleteFileIfPresent(parked);
  if (redraw) RedrawRelief();
  return true;
}

bool RunMaterialRemoval(const std::string& pathFile, const TVolumeSettings& settings) {
  // A path needs more than one record to be simulated.
  if (core::FileByteSize(pathFile) <= int64_t(sizeof(core::TPathRecord))) return false;
  core::TBox3D box{};
  drawing::VectorFileExtents(pathFile, true, box);
  // Lifts the path so its lowest z becomes 0: a minimum of -2.5 gives offset 2.5, and the box then
  // spans 0 to max + 2.5.
  const float zOffset = box.min.z < 0.0f ? -box.min.z : 0.0f;
  core::TToolRecord tool{};
  drawing::CopyToolFromTable(tool, drawing::ActiveLayer);
  const bool usable = ToolProfileUsable(tool);
  box.min.z += zOffset, box.max.z += zOffset;
  // The box is made at least the tool's engraving depth deep.
  if (box.max.z < tool.EngravingDepth) box.max.z = tool.EngravingDepth;
  // With limits off, the box's x and y grow to include the work area.
  if (settings.limits == 0) {
    core::TBox3D area{};
    area.min.x = core::WorkAreaBox.min.x, area.min.y = core::WorkAreaBox.min.y;
    area.max.x = core::WorkAreaBox.max.x, area.max.y = core::WorkAreaBox.max.y;
    drawing::UnionExtents(box, area, box);
  }
  // Written as a negated >=, so a NaN width is refused as well as one under 0.1 mm, e.g. 0.05 mm.
  if (!(double(box.max.x) - box.min.x >= kLeastBox) || !(double(box.max.y) - box.min.y >= kLeastBox)) return false;
  if (settings.resolution != kSeriesResolution) {
    return SimulatePathOnNewRelief(pathFile, tool, usable, box, settings.resolution, zOffset, true);
  }
  // The series: coarse to fine; Esc ends it with the relief reached.
  bool cancelled = false;
  SetSeriesFlag(true);
  ui::WriteInfoLine(0, Text(kTextPass), kInfoBack, kInfoText);
  ui::WriteInfoLine(1, Text(kTextSeriesRunning), kInfoBack, kInfoText);
  for (int16_t n = 5; n >= 0; --n) {
    ui::WriteInfoLine(0, Text(kTextPass) + "   " + std::to_string(n), kInfoBack, kInfoText);
    // Each pass starts from a fresh copy of the tool, since the simulation takes the tool by
    // non-const reference.
    core::TToolRecord passTool = tool;
    if (!SimulatePathOnNewRelief(pathFile, passTool, usable, box, n, zOffset, true)) {
      // A failure on the first pass, or with IoErrorCode other than 1, reports false. A later
      // failure with code 1 keeps the relief already built and still lets the toolbar open.
      cancelled = n == 5 || core::IoErrorCode != 1;  // nothing reached, or no tool: nothing to look at
      break;
    }
    // Esc between passes ends the series as a success.
    if (ui::CheckEscCancel()) break;
  }
  SetSeriesFlag(false);
  ui::ClearInfoArea();
  // After a pause another Esc check runs with its result discarded, and the error code is cleared
  // for later callers.
  core::SleepMs(200);
  ui::CheckEscCancel();
  core::IoErrorCode = 0;
  return !cancelled;
}

// ---- The viewer tools ----------------------------------------------------------------------

void VolumeViewToolbar() {
  ui::TChoiceMenu& menu = VolumeMenu();
  for (;;) {
    // The menu is rebuilt every round but keeps its last position.
    const int16_t x = menu.x, y = menu.y;
    menu = ui::TChoiceMenu{};
    menu.x = x, menu.y = y;
    menu.title = Text(kTextVolumeView);
    const int16_t texts[] = {kTextPalette, kTextZoom, kTextPointHeight, kTextHeightLine,
                             kTextProjection, kTextSave, kTextRender};
    const char* const pictures[] = {"PaletteAusw", "GrafikZoomP", "CursPosZ",   "RelHoehenLin",
                                    "ProjNormZoom", "SpeichUnter", "RenderLicht"};
    for (size_t i = 0; i < 7; ++i) menu.entries[i] = Text(texts[i]), menu.pictureKeys[i] = pictures[i];
    // Point height, height line and projection are enabled only when their hooks are set. Choosing
    // a disabled entry simply shows the menu again.
    const bool available[] = {true,
                              true,
                              relief::ReliefOperations.RunReliefPointMeasure != nullptr,
                              relief::ReliefOperations.RunReliefHeightLine != nullptr,
                              relief::ReliefLineProjectionHook != nullptr,
                              true,
                              true};
    for (size_t i = 0; i < 7; ++i) menu.attributes[i] = available[i] ? kEnabled : kDisabled;
    ui::RunChoiceMenu(menu);
    const int16_t choice = menu.selection;
    // Any selection outside 1..7 closes the toolbar.
    if (choice < 1 || choice > 7) return;
    if (!available[choice - 1]) continue;
    switch (choice) {
      case 1: relief::RunPaletteMenu(RedrawRelief); break;
      case 2: drawing::ViewNavigatorPad(std::string(), kModeRelief); break;
      case 3:
        // Point measurement needs relief data; without it, text 42 is shown as an error.
        if (relief::WorkReliefHasData()) relief::ReliefOperations.RunReliefPointMeasure();
        else core::ShowErrorText(kTextNoData);
        break;
      case 4: relief::ReliefOperations.RunReliefHeightLine(); break;
      case 5: relief::ReliefLineProjectionHook(); break;
      case 6: relief::SaveReliefAs(); break;
      case 7:
        relief::RunReliefRenderView();
        RedrawRelief();
        break;
      default: break;
    }
  }
}

// ---- The two previews ----------------------------------------------------------------------

void MaterialRemovalPreview(const std::string& pathFile) {
  TVolumeSettings settings = ReadVolumeSettings();
  const bool start = RunVolumeViewMenu(settings);
  // Written even when the menu was cancelled.
  WriteVolumeSettings(settings);
  core::HideCrosshair();
  core::CursorMode = 4;
  if (start) {
    // Both overlay flags are off during the preview and restored afterwards.
    const uint8_t overlay1 = relief::ReliefOverlayFlag1, overlay2 = relief::ReliefOverlayFlag2;
    relief::ReliefOverlayFlag1 = relief::ReliefOverlayFlag2 = 0;
    relief::SetPaletteKind(kVolumePalette);
    {
      // Scoped so the preview object and the .PASS file are gone before the palette and overlays
      // are restored.
      relief::TPreviewRelief preview;
      if (preview.Ready() && RunMaterialRemoval(pathFile, settings)) VolumeViewToolbar();
      core::DeleteFileIfPresent(PassBackup());
    }
    relief::SetPaletteKind(relief::StoredPaletteCode());
    relief::ReliefOverlayFlag1 = overlay1, relief::ReliefOverlayFlag2 = overlay2;
  }
  drawing::RedrawDrawing(kModeDrawing);
}

void PreviewPathMaterialRemoval(const std::string& pathFile, bool show, float depth) {
  // Files without tool records get no preview.
  if (core::VectorFileHasToolRecords(pathFile) == 0) return;
  TBlock5 b = ReadBlock5();
  // Changes a copy of block 5: limits off, resolution 2, bytes 117..119, and floats at 95, 99, 107
  // and 111. The same 30 and -30 also go to RenderLight below.
  Put(b, kLimitsByte, int16_t(0)), Put(b, kResolutionByte, int16_t(2));
  b[117] = 2, b[118] = 3, b[119] = 4;
  Put(b, 95, 30.0f), Put(b, 99, -30.0f), Put(b, 107, 0.0f), Put(b, 111, 0.0f);
  float distance = 0.0f;
  std::memcpy(&distance, b.data() + 103, sizeof distance);
  // The float at bytes 103..106 is used as the light distance; a non-finite value becomes 10000.
  if (!std::isfinite(distance)) distance = 10000.0f;
  const uint8_t overlay1 = relief::ReliefOverlayFlag1, overlay2 = relief::ReliefOverlayFlag2;
  relief::ReliefOverlayFlag1 = relief::ReliefOverlayFlag2 = 0;
  {
    relief::TPreviewRelief preview;
    core::TBox3D box{};
    box.min.x = core::WorkAreaBox.min.x, box.min.y = core::WorkAreaBox.min.y;
    box.max.x = core::WorkAreaBox.max.x, box.max.y = core::WorkAreaBox.max.y;
    // Only a finite positive depth sets the box depth; anything else leaves it at 0.
    box.max.z = std::isfinite(depth) && depth > 0.0f ? depth : 0.0f;
    core::TToolRecord tool{};
    core::InitToolRecord(tool, 0);
    const bool done = preview.Ready() && double(box.max.x) - box.min.x >= kLeastBox &&
                      double(box.max.y) - box.min.y >= kLeastBox &&
                      SimulatePathOnNewRelief(pathFile, tool, false, box, 2, 0.0f, !show);
    if (done && show) {
      relief::TRenderOptions o;
      o.heightCode = 4, o.sizeOption = 2, o.smoothing = 3;
      o.light = relief::RenderLight(30.0f, -30.0f, distance, 12);
      relief::ShowReliefRender(o, 135);
    }
    core::DeleteFileIfPresent(PassBackup());
  }
  // The adjusted copy of block 5 is written back only after the preview, so the values set above
  // remain stored afterwards.
  core::WriteParamBlock(kRenderBlock, b.data(), int(b.size()));
  relief::ReliefOverlayFlag1 = overlay1, relief::ReliefOverlayFlag2 = overlay2;
}

void ResetVolumeViewState() {
  LastVolumeRun = {};
  VolumeMenu() = ui::TChoiceMenu{};
}

}  // namespace photo
