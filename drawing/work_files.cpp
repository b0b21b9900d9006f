#include "drawing/work_files.hpp"

#include <memory>
#include <string>

#include "core/checked_files.hpp"
#include "core/param_defaults.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/program_hooks.hpp"
#include "core/title_line.hpp"
#include "core/tool_record.hpp"
#include "core/work_area.hpp"
#include "core/work_backup.hpp"
#include "core/work_file_names.hpp"
#include "drawing/layers.hpp"
#include "drawing/selection.hpp"
#include "drawing/work_view.hpp"
#include "ui/path_drawing.hpp"
#include "ui/view_transform.hpp"

namespace drawing {

TTransformSettings TransformSettings;

namespace {

constexpr int kLayerToolEntries = 50;
constexpr int kBlock0Size = 152, kNewJobByte = 103;
constexpr int kBlock21Size = 560, kBlock21Cleared = 25;
constexpr int kDocumentNameBlock = 26;
constexpr int kReliefDisplayBlock = 58;
constexpr float kReliefDisplayDefault = 10.0f;
constexpr float kTitleVersion = 7036.0f;

void Empty(const std::string& name) { core::CreateEmptyFile(WorkFilePath(name)); }
void Delete(const std::string& name) { core::DeleteFileIfPresent(WorkFilePath(name)); }

bool NewJobResetsTools() {
  uint8_t block[kBlock0Size] = {};
  core::ReadParamBlock(0, block, kBlock0Size);
  return (block[kNewJobByte] & 1) != 0;
}

// The editor's data: every "*.TMP" named with "CAMEdQDat", and its database emptied.
void ResetEditorDataFiles() {
  core::TSearchRecord search;
  platform::FindEntry entry;
  std::vector<std::string> names;
  for (int r = core::FileSearchFirst(WorkFilePath("*.TMP"), 0, search, entry); r == 0;
       r = core::FileSearchNext(search, entry))
    if (entry.name.find("CAMEdQDat") != std::string::npos) names.push_back(entry.name);
  core::FileSearchClose(search);
  for (const std::string& n : names) Delete(n);
  Empty(core::kCamEditorWorkFile);
}

void ClearLayers() {
  for (int16_t n = 0; n <= LayerCount; ++n) {
    core::CreateEmptyFile(LayerFileName(n));
    LayerRecordCounts[size_t(n)] = 0;
  }
  DeleteReliefSafetyFiles();
  uint8_t block21[kBlock21Size] = {};
  core::ReadParamBlock(21, block21, kBlock21Size);
  block21[kBlock21Cleared] = 0;
  core::WriteParamBlock(21, block21, kBlock21Size);
  ResetTransformSettings();
  ResetEditorDataFiles();
  Empty(core::kWebsWorkFile);
}

void ClearFrame() {
  Empty(ui::kFrameFileName);
  core::WorkAreaBox.min.kind = 0;
  core::StoreWorkAreaInSettings();
}

void ClearRelief(bool safetyFilesDone) {
  Empty(core::UndoHooks.ReliefWorkName != nullptr ? core::UndoHooks.ReliefWorkName() : "RELAR0.TMR");
  for (const char* name : {"RELAR1.TMR", "RELAR0.BAK", "RELAR1.BAK", "Hintergr.TMH"}) Delete(name);
  Empty(kGatheredFileName);
  if (!safetyFilesDone) DeleteReliefSafetyFiles();
  const float display = kReliefDisplayDefault;
  core::WriteParamBlock(kReliefDisplayBlock, &display, int(sizeof display));
}

void ClosingSteps() {
  RedrawView(CurrentLayerFileName(), core::WorkAreaBox, 2);
  const uint8_t noName[256] = {};
  core::WriteParamBlock(kDocumentNameBlock, noName, int(sizeof noName));
  core::UpdateMainWindowTitle(kTitleVersion);
  core::CallHook(core::Hooks.LoadTextParams);
  core::SaveParamFile();
  core::CheckIOResult();
}

}  // namespace

void ResetTransformSettings() { TransformSettings = TTransformSettings{}; }

void DeleteWorkFiles(uint16_t kinds) {
  if ((kinds & kWorkLayerToolTable) != 0 && !NewJobResetsTools()) kinds = uint16_t(kinds & ~kWorkLayerToolTable);
  if (kinds == 0) return;
  if (kinds & kWorkMarkedPoints) core::ClearMarkerPointList();
  if (kinds & kWorkLayers) ClearLayers();
  if (kinds & kWorkProperties) Empty(core::kPropertiesWorkFile);
  if (kinds & kWorkSelection) ClearSelection();
  if (kinds & kWorkTextLines) core::CallHook(WorkFileHooks.ClearTextLines);
  if (kinds & kWorkUndo) {
    core::FreeUndoStore();
    core::AllocUndoStore();
  }
  if (kinds & kWorkAuxLines) core::ClearGuideLines();
  if (kinds & kWorkFrame) ClearFrame();
  if (kinds & kWorkToolPaths) EmptyToolPathLayers();
  if (kinds & kWorkLayerTools)
    for (int16_t n = 0; n <= kHighestToolPathLayer; ++n) core::DeleteFileIfPresent(LayerToolFileName(n));
  if (kinds & kWorkLdp) Delete(core::kLdpWorkFile);
  if (kinds & kWorkRelief) ClearRelief((kinds & kWorkLayers) != 0);
  if (kinds & kWorkScan) {
    Empty(core::kScanBitmapWorkFile);
    core::ResetScanParams();
  }
  if (kinds & kWorkLayerToolTable) ResetLayerTools();
  ClosingSteps();
}

void ResetLayerTools() {
  auto table = std::make_unique<core::TToolTable>();
  core::ReadParamBlock(core::kToolTableBlock, table->data(), int(sizeof(core::TToolTable)));
  for (int n = 0; n < kLayerToolEntries; ++n)
    core::InitToolRecord((*table)[size_t(n)], int16_t(ui::LayerColor(int16_t(n)) & 0xFF));
  core::WriteParamBlock(core::kToolTableBlock, table->data(), int(sizeof(core::TToolTable)));
}

void EnsureCamEdDbFile() {
  const std::string name = WorkFilePath(core::kCamEditorWorkFile);
  if (!core::FileNameExists(name)) core::CreateEmptyFile(name);
}

void PrepareWorkFiles() {
  CreateMissingLayerFiles();
  EmptyToolPathLayers();
  EnsureCamEdDbFile();
  ResetTransformSettings();
}

}  // namespace drawing
