/*
 * Holds whole path-record files in memory as a TVectorArray and writes them back. Allocate sizes
 * items to count and keeps capacity equal to items.size(), which the loads check before reading.
 * LoadVectorArray and SaveVectorArray report through IoErrorCode and restore its earlier value on
 * success; LoadVectorArray2 reports through FileErrorState and sizes the array from the stream
 * length. The save writes a temporary file, syncs it and renames it over the target.
 * LoadPathRecords and SavePathRecords move a plain vector in and out of a TVectorArray.
 */
#include "drawing/vector_arrays.hpp"

#include <new>

#include "core/checked_files.hpp"

namespace drawing {
namespace {

// File operations count in records of this size.
constexpr int32_t kRecordSize = int32_t(sizeof(core::TPathRecord));
// Reported when fewer records moved than expected and nothing else set an error.
constexpr int32_t kShortRead = 1011;

// A negative count gives zero items. On bad_alloc both count and capacity become 0. The result is
// true only when capacity equals count.
bool Allocate(TVectorArray& arr) {
  try {
    arr.items.assign(size_t(arr.count > 0 ? arr.count : 0), core::TPathRecord{});
  } catch (const std::bad_alloc&) {
    arr.items.clear();
    arr.count = 0;
  }
  arr.capacity = int32_t(arr.items.size());
  return arr.capacity == arr.count;
}

}  // namespace

// The returned count is 0 after an allocation failure.
int32_t AllocVectorArray(TVectorArray& arr) {
  Allocate(arr);
  return arr.count;
}

void FreeVectorArray(TVectorArray& arr) {
  arr.items.clear();
  arr.items.shrink_to_fit();
  arr.count = 0;
  arr.capacity = 0;
}

bool LoadVectorArray(const std::string& fileName, TVectorArray& arr) {
  FreeVectorArray(arr);
  // The earlier error code is saved and cleared so that only this call's errors are seen; it is
  // put back only on success.
  const int32_t before = core::IoErrorCode;
  core::IoErrorCode = 0;
  core::TFile f;
  core::FileAssign(f, fileName);
  core::FileReset(f, kRecordSize, core::kAccessRead);
  if (core::IoErrorCode != 0) return false;
  arr.count = core::FileRecordCount(f);
  int32_t read = 0;
  if (core::IoErrorCode == 0 && Allocate(arr) && arr.count > 0)
    core::FileBlockReadLong(f, arr.items.data(), arr.count, read);
  core::FileClose(f);
  // On any failure the array is freed and the code is at least kShortRead.
  if (core::IoErrorCode != 0 || read != arr.count) {
    if (core::IoErrorCode == 0) core::IoErrorCode = kShortRead;
    FreeVectorArray(arr);
    return false;
  }
  core::IoErrorCode = before;
  return true;
}

bool SaveVectorArray(const std::string& fileName, const TVectorArray& arr, int32_t& written) {
  written = 0;
  const int32_t before = core::IoErrorCode;
  core::IoErrorCode = 0;
  const std::string temp = fileName + ".~tmp";
  core::TFile f;
  core::FileAssign(f, temp);
  core::FileRewrite(f, kRecordSize);
  // Clamped to 0..capacity so that the write never reads past items.
  const int32_t count = arr.count < 0 ? 0 : arr.count > arr.capacity ? arr.capacity : arr.count;
  if (core::IoErrorCode == 0 && count > 0) core::FileBlockWriteLong(f, arr.items.data(), count, written);
  // A failed sync counts as a short transfer.
  if (core::IoErrorCode == 0 && written == count && f.stream.Sync() != 0) core::IoErrorCode = kShortRead;
  core::FileClose(f);
  const bool complete = core::IoErrorCode == 0 && written == count;
  if (complete) core::MoveFileReplacing(temp, fileName);
  // Also catches an error raised by the rename itself; the temporary file is then removed and the
  // old file stays.
  if (!complete || core::IoErrorCode != 0) {
    core::DeleteFileIfPresent(temp);
    if (core::IoErrorCode == 0) core::IoErrorCode = kShortRead;
    return false;
  }
  core::IoErrorCode = before;
  return true;
}

int32_t AllocVectorArray2(TVectorArray& arr) { return AllocVectorArray(arr); }

void FreeVectorArray2(TVectorArray& arr) { FreeVectorArray(arr); }

bool LoadVectorArray2(const std::string& fileName, TVectorArray& arr) {
  FreeVectorArray(arr);
  core::FileErrorState = 0;
  core::TFile f;
  f.name = fileName;
  f.assigned = true;
  core::ResetChecked(f, kRecordSize, core::kAccessRead);
  if (core::FileErrorState > 0) return false;
  int err = 0;
  const int64_t bytes = f.stream.Size(err);
  // A trailing partial record is dropped by the integer division; a size error gives count 0 and a
  // failed load.
  arr.count = err == 0 ? int32_t(bytes / kRecordSize) : 0;
  int32_t read = 0;
  if (err == 0 && Allocate(arr) && arr.count > 0) core::BlockReadChecked(f, arr.items.data(), arr.count, read);
  core::CloseChecked(f);
  if (err != 0 || core::FileErrorState > 0 || read != arr.count) {
    if (core::FileErrorState <= 0) core::FileErrorState = int16_t(kShortRead);
    FreeVectorArray(arr);
    return false;
  }
  return true;
}

bool LoadPathRecords(const std::string& fileName, std::vector<core::TPathRecord>& records) {
  TVectorArray arr;
  if (!LoadVectorArray(fileName, arr)) return false;
  // Trims items to the records read before handing them out.
  arr.items.resize(size_t(arr.count));
  records = std::move(arr.items);
  return true;
}

bool SavePathRecords(const std::string& fileName, std::vector<core::TPathRecord>& records) {
  TVectorArray arr;
  arr.count = arr.capacity = int32_t(records.size());
  arr.items = std::move(records);
  int32_t written = 0;
  const bool saved = SaveVectorArray(fileName, arr, written);
  // The records are handed back whether or not the save succeeded.
  records = std::move(arr.items);
  return saved;
}

}  // namespace drawing
