// Arbitrary bytes as a path file: every tool block read from it, and the
// whole file cut into a small depth grid with the default tool that its
// tool records complete. Any record kinds, tools of absurd sizes, NaN and
// far-away points, and a partial last record must be taken without a
// fault, a hang or a write outside the grid.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/checked_files.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "core/tool_record.hpp"
#include "drawing/path_tools.hpp"
#include "fuzz_files.hpp"
#include "photo/material_removal.hpp"
#include "platform/backend.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    platform::SetHost(platform::CreateHeadlessBackend(64, 64, "wait 2000000000\n"));
    core::ResetParamsToDefaults();
    return fuzz_files::PrivateFolder("path_tools_fuzz");
  }();
  core::WorkFolder = folder;
  core::ResetCheckedFilesState();
  const std::string in = folder + "in.tmp";
  fuzz_files::WriteFile(in, data, size);

  int16_t channel = 0;
  core::OpenChannel(in, core::kChannelPath, channel, core::kAccessRead);
  if (channel != 0) {
    std::vector<core::TToolRecord> tools;
    std::vector<int32_t> positions;
    const int32_t count = drawing::ReadToolsFromVectorFile(tools, positions, channel);
    if (count < 0 || size_t(count) != tools.size() || tools.size() != positions.size()) std::abort();
    core::CloseChannel(channel);
  }

  // 64 x 64 cells of 0.5 mm from (-8, -8): the moves of small files land on it.
  relief::TReliefGrid grid;
  grid.header.Rows = 64, grid.header.Columns = 64;
  grid.header.StepX = grid.header.StepY = 0.5f, grid.header.ZScale = 0.001f;
  grid.header.OriginX = grid.header.OriginY = -8.0f;
  grid.raw.assign(64 * 64, -32767);
  core::TToolRecord tool{};
  core::InitToolRecord(tool, 0);
  photo::TRemovalOptions options;
  options.mode = size > 0 ? data[0] & 1 : 1;
  photo::SimulateToolPathFile(grid, tool, in, options);
  if (grid.raw.size() != 64 * 64) std::abort();
  core::ResetRecordChannelsState();
  return 0;
}
