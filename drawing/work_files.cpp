#include "drawing/work_files.hpp"

#include <string>

#include "core/checked_files.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "core/work_backup.hpp"
#include "drawing/layers.hpp"
#include "platform/files.hpp"

namespace drawing {
namespace {

void DeleteInWorkFolder(const std::string& name) {
  core::DeleteFileIfExists(core::FolderJoin(core::WorkFolder, name));
}

}  // namespace

void DeleteWorkFiles(uint16_t kinds) {
  if (kinds == 0) return;
  if (kinds & 0x2)
    for (int n = 0; n <= LayerCount; ++n) core::CreateEmptyFile(LayerFileName(int16_t(n)));
  if (kinds & 0x8) ClearSelection();
  if (kinds & 0x20) {
    core::FreeUndoStore();
    core::AllocUndoStore();
  }
  for (int n = 0; n <= 11; ++n) {
    if (kinds & 0x100) DeleteInWorkFolder("WLayer" + std::to_string(n) + ".TMP");
    if (kinds & 0x200) DeleteInWorkFolder("PLayer" + std::to_string(n) + ".TMP");
  }
  if (kinds & 0x800)
    for (const char* name : {"RELAR0.TMR", "VekARH0.TMP", "VekArZw.TMP", "VekArZwC.TMP"}) DeleteInWorkFolder(name);
  CountLayerRecords();
  core::SaveParamFile();
  core::IoErrorCode = 0;
}

}  // namespace drawing
