#include "photo/export_hooks.hpp"

#include "core/language_texts.hpp"
#include "core/program_folders.hpp"
#include "core/work_file_names.hpp"
#include "drawing/layer_passes.hpp"

namespace photo {

TExportHooks ExportHooks;

std::string ToolPathSelectionFile() { return core::FolderJoin(core::WorkFolder, core::kSelectionWorkFile); }

bool GatherToolPathsForExport() {
  constexpr int16_t kMsgNotGathered = 4740;
  if (drawing::CollectToolPathLayers(ToolPathSelectionFile(), drawing::kCollectToolPaths)) return true;
  core::ShowErrorText(kMsgNotGathered);
  return false;
}

}  // namespace photo
