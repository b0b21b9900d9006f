/*
 * Keeps the layer globals and per-layer tables and names, tests, counts, creates and empties the
 * three families of layer files. Every record count goes through PathFileRecords, which divides a
 * file's directory size by the record size, so a missing file counts as empty. LayerRecordCounts
 * is a cache: CountLayerRecords fills it for layers 0..LayerCount, UpdateCurrentLayerCount
 * refreshes the active layer's entry, and TotalLayerRecords only sums the cache, so it is as
 * current as the last refresh. ResetLayersState puts every global back to its starting value.
 */
#include "drawing/layers.hpp"

#include "core/checked_files.hpp"
#include "core/path_files.hpp"
#include "core/path_records.hpp"
#include "core/program_folders.hpp"
#include "ui/view_transform.hpp"

namespace drawing {

uint8_t LayerCount = 15;
uint8_t ActiveLayer = 0;
std::array<int32_t, kLayerSlots> LayerRecordCounts{};
// The lambda lets every slot start at 1 (visible) at static initialisation; ResetLayersState
// repeats the same fill.
std::array<uint8_t, kLayerSlots> LayerVisible = [] {
  std::array<uint8_t, kLayerSlots> all{};
  all.fill(1);
  return all;
}();
uint8_t ToolPathLayersPresent = 0;
uint8_t LayerToolFilesPresent = 0;

namespace {

constexpr int64_t kRecordBytes = int64_t(sizeof(core::TPathRecord));
constexpr const char* kReliefSafetyCopy = "ROSICH.TMR";

// Kinds 0, 1 and 2 are the three families; any other kind gives an empty name, which
// PathFileRecords counts as 0 records.
std::string FamilyFileName(uint8_t kind, int16_t n) {
  switch (kind) {
    case 0: return LayerFileName(n);
    case 1: return ToolPathLayerFileName(n);
    case 2: return LayerToolFileName(n);
    default: return {};
  }
}

// The walk covers 0..highest inclusive and stops at the first file that holds a record.
bool FamilyHasData(uint8_t kind, int highest) {
  if (kind > 2) return false;
  for (int n = 0; n <= highest; ++n)
    if (PathFileRecords(FamilyFileName(kind, int16_t(n))) > 0) return true;
  return false;
}

}  // namespace

// Sizes come from the directory, so a missing file is neither reported nor
// journalled.
int32_t PathFileRecords(const std::string& name) {
  if (name.empty()) return 0;
  const int64_t size = platform::FileSize(platform::ResolveExistingPath(name));
  // Integer division drops a trailing partial record: with 13-byte records a 30-byte file counts
  // 2; a size of 0 or below counts 0.
  return size > 0 ? int32_t(size / kRecordBytes) : 0;
}

std::string WorkFilePath(const std::string& name) {
  // A name holding a slash is taken to carry its folder already and comes back unchanged.
  if (name.find('/') != std::string::npos) return name;
  return core::FolderJoin(core::WorkFolder, name);
}

// ---- Names and colour ------------------------------------------------------------

std::string LayerFileName(int16_t n) {
  if (n < 0) n = 0;
  // With LayerCount 15, n = 17 gives 17 % 16 = 1, so "Layer1.TMP".
  n = int16_t(n % (LayerCount + 1));
  return WorkFilePath("Layer" + std::to_string(n) + ".TMP");
}

std::string ToolPathLayerFileName(int16_t n) { return WorkFilePath("WLayer" + std::to_string(n) + ".TMP"); }

std::string LayerToolFileName(int16_t n) { return WorkFilePath("PLayer" + std::to_string(n) + ".TMP"); }

std::string CurrentLayerFileName() { return LayerFileName(ActiveLayer); }

int16_t CurrentLayerColor() { return ui::LayerColor(ActiveLayer); }

// ---- Tests and counts --------------------------------------------------------------

bool LayerKindHasData(uint8_t kind) { return FamilyHasData(kind, kind == 0 ? LayerCount : kHighestToolPathLayer); }

// Unlike LayerKindHasData, kinds 1 and 2 are also walked up to LayerCount rather than up to 15.
bool AnyLayerFileHasData(uint8_t kind) { return FamilyHasData(kind, LayerCount); }

int32_t RecordCountOfLayerKind(uint8_t kind) {
  // Kind 0 reads the cache, kinds 1 and 2 read the files themselves.
  if (kind == 0) return TotalLayerRecords();
  if (kind > 2) return 0;
  int32_t sum = 0;
  for (int16_t n = 0; n <= kHighestToolPathLayer; ++n) sum += PathFileRecords(FamilyFileName(kind, n));
  return sum;
}

void CountLayerRecords() {
  // Only entries 0..LayerCount are refreshed, the same range TotalLayerRecords sums.
  for (int n = 0; n <= LayerCount; ++n) LayerRecordCounts[size_t(n)] = PathFileRecords(LayerFileName(int16_t(n)));
}

int32_t TotalLayerRecords() {
  int32_t sum = 0;
  for (int n = 0; n <= LayerCount; ++n) sum += LayerRecordCounts[size_t(n)];
  return sum;
}

void UpdateCurrentLayerCount() { LayerRecordCounts[ActiveLayer] = PathFileRecords(CurrentLayerFileName()); }

// Both flags are recomputed from the files on each call.
void RefreshLayerContentFlags() {
  ToolPathLayersPresent = LayerKindHasData(1) ? 1 : 0;
  LayerToolFilesPresent = LayerKindHasData(2) ? 1 : 0;
}

// ---- Creating and emptying -------------------------------------------------------------

void CreateMissingLayerFiles() {
  for (int n = 0; n <= LayerCount; ++n) {
    const std::string name = LayerFileName(int16_t(n));
    // Existing files are left untouched so their records survive; only absent ones are created.
    if (!core::FileNameExists(name)) core::CreateEmptyFile(name);
  }
}

void EmptyToolPathLayers() {
  // Every tool-path layer 0..15 goes through CreateEmptyFile, whether or not it exists.
  for (int16_t n = 0; n <= kHighestToolPathLayer; ++n) core::CreateEmptyFile(ToolPathLayerFileName(n));
}

void DeleteReliefSafetyFiles() {
  core::CheckIOResult();
  // Only the safety copy itself: a wider pattern would also take the user's
  // own relief files that happen to hold the same letters.
  core::DeleteFileIfPresent(WorkFilePath(kReliefSafetyCopy));
}

// ---- Byte copies ---------------------------------------------------------------------------

bool CopyFileBytes(const std::string& source, const std::string& target, bool append) {
  // The append flag alone picks between appending and rewriting.
  return append ? core::AppendWholeFile(source, target) : core::CopyWholeFile(source, target);
}

bool CopyFileContents(const std::string& source, const std::string& target, bool append) {
  // The quiet family: the code goes to FileErrorState, IoErrorCode keeps its value.
  const int32_t kept = core::IoErrorCode;
  // Zeroed so the code read after a failed copy is the copy's own.
  core::IoErrorCode = 0;
  const bool done = CopyFileBytes(source, target, append);
  if (!done) core::FileErrorState = int16_t(core::IoErrorCode);
  core::IoErrorCode = kept;
  return done;
}

void ResetLayersState() {
  LayerCount = 15;
  ActiveLayer = 0;
  LayerRecordCounts.fill(0);
  LayerVisible.fill(1);
  ToolPathLayersPresent = 0;
  LayerToolFilesPresent = 0;
}

}  // namespace drawing
