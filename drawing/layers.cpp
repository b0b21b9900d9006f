#include "drawing/layers.hpp"

#include "core/checked_files.hpp"
#include "core/path_records.hpp"
#include "core/program_folders.hpp"
#include "platform/file_stream.hpp"
#include "platform/files.hpp"

namespace drawing {

uint8_t LayerCount = 0;
uint8_t ActiveLayer = 0;
std::vector<int32_t> LayerRecordCounts(1, 0);
uint8_t HasSelection = 0;

namespace {

std::string SelectionPath() { return core::FolderJoin(core::WorkFolder, kSelectionFileName); }

int64_t SizeOf(const std::string& path) { return platform::FileSize(platform::ResolveExistingPath(path)); }

}  // namespace

std::string LayerFileName(int16_t n) {
  if (n < 0) n = 0;
  n = int16_t(n % (LayerCount + 1));
  return core::FolderJoin(core::WorkFolder, "Layer" + std::to_string(n) + ".TMP");
}

std::string CurrentLayerFileName() { return LayerFileName(ActiveLayer); }

void CountLayerRecords() {
  LayerRecordCounts.assign(size_t(LayerCount) + 1, 0);
  for (int n = 0; n <= LayerCount; ++n) {
    const int64_t size = SizeOf(LayerFileName(int16_t(n)));
    LayerRecordCounts[size_t(n)] = size > 0 ? int32_t(size / int64_t(sizeof(core::TPathRecord))) : 0;
  }
}

int32_t TotalLayerRecords() {
  int32_t sum = 0;
  for (int32_t c : LayerRecordCounts) sum += c;
  return sum;
}

bool AnyLayerFileHasData(uint8_t kind) {
  static const char* const kPrefixes[] = {"Layer", "WLayer", "PLayer"};
  if (kind > 2) return false;
  for (int n = 0; n <= LayerCount; ++n) {
    const std::string name = core::FolderJoin(core::WorkFolder, kPrefixes[kind] + std::to_string(n) + ".TMP");
    if (SizeOf(name) >= int64_t(sizeof(core::TPathRecord))) return true;
  }
  return false;
}

void ClearSelection() {
  core::CreateEmptyFile(SelectionPath());
  HasSelection = 0;
}

void MergeSelection(const std::string& fileName) {
  if (HasSelection != 0) {
    std::string bytes;
    if (platform::ReadWholeFile(platform::ResolveExistingPath(SelectionPath()), bytes) == 0 && !bytes.empty()) {
      platform::FileStream out;
      int err = 0;
      if (out.Open(fileName, platform::OpenMode::Append) == 0) out.Write(bytes.data(), bytes.size(), err);
    }
  }
  ClearSelection();
}

void ResetLayersState() {
  LayerCount = 0;
  ActiveLayer = 0;
  LayerRecordCounts.assign(1, 0);
  HasSelection = 0;
}

}  // namespace drawing
