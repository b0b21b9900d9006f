#include "photo/export_hooks.hpp"

#include "core/program_folders.hpp"

namespace photo {

TExportHooks ExportHooks;

std::string ToolPathSelectionFile() { return core::FolderJoin(core::WorkFolder, "VekAR1.TMP"); }

}  // namespace photo
