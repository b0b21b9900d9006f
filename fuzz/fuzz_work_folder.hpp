#pragma once
// Each input of a target that works on the work files starts in the
// target's private work folder with the file layer's state fresh: no
// channel or error left open by the input before.
#include <string>

#include "core/checked_files.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "core/work_area.hpp"
#include "drawing/layers.hpp"

namespace fuzz_work {

inline void EnterWorkFolder(const std::string& folder) {
  core::WorkFolder = folder;
  core::ResetCheckedFilesState();
  core::ResetRecordChannelsState();
}

// As EnterWorkFolder, with no layer file of the input before, so the
// layers do not grow run by run.
inline void EnterWithEmptyLayers(const std::string& folder) {
  EnterWorkFolder(folder);
  for (int n = 0; n <= core::kMaxLayerNumber; ++n)
    core::DeleteFileIfPresent(folder + "Layer" + std::to_string(n) + ".TMP");
  drawing::ResetLayersState();
}

}  // namespace fuzz_work
