// Arbitrary bytes as a path file: every tool block read from it, the
// listing line of every record, the tool blocks sorted by a key taken from
// the input (in the scratch folder), and the whole file cut into a small
// depth grid with the default tool that its tool records complete. Any
// record kinds, tools of absurd sizes, NaN and far-away points, and a
// partial last record must be taken without a fault, a hang or a write
// outside the grid; a sort keeps every byte of the file.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/checked_files.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "core/tool_record.hpp"
#include "drawing/element_listing.hpp"
#include "drawing/path_tools.hpp"
#include "fuzz_files.hpp"
#include "fuzz_screen.hpp"
#include "photo/material_removal.hpp"
#include "platform/backend.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    fuzz_screen::StartScreen(64, 64, "");
    core::ResetParamsToDefaults();
    return fuzz_files::PrivateFolder("path_tools_fuzz");
  }();
  // The sort's warnings are answered: too few tools, and at most one
  // repeated tool number for each tool of the file.
  fuzz_screen::StartScreen(64, 64, fuzz_screen::Answers(int(size / (8 * sizeof(core::TPathRecord)) + 2)));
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

  for (size_t at = 0; at + sizeof(core::TPathRecord) <= size; at += sizeof(core::TPathRecord)) {
    core::TPathRecord record;
    std::memcpy(&record, data + at, sizeof record);
    if (drawing::ListingLineText(record).size() > 80) std::abort();
  }

  // The key from the first byte (any value, the invalid ones included); the
  // sorted file keeps the same bytes, only in another order.
  const std::string sorted = folder + "sort.tmp";
  fuzz_files::WriteFile(sorted, data, size);
  const int16_t key = size > 0 ? int16_t(data[0] % 16) : 1;
  if (drawing::SortToolBlocks(sorted, key)) {
    std::string before(reinterpret_cast<const char*>(data), size), after;
    if (FILE* f = std::fopen(sorted.c_str(), "rb")) {
      char buf[4096];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) after.append(buf, n);
      std::fclose(f);
    }
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    if (before != after) std::abort();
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
