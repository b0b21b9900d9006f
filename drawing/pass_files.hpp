#pragma once
// Whole record files as the path passes read and write them: read whole
// (or not at all), written in place of a file through a temporary file
// beside it, or added to a file's end all or nothing. Failures are reported
// through the checked file operations (IoErrorCode, journal).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/path_records.hpp"

namespace drawing {

// The whole file as records of the given size (a partial record at its end
// is not read); false, with IoErrorCode set, when it cannot be opened or
// was read short.
bool ReadRecordFile(const std::string& name, int32_t recordSize, std::string& bytes);
// The bytes in place of the file: a temporary file in the same folder,
// synced and renamed over it; on failure the old file stays.
bool ReplaceFileBytes(const std::string& name, const void* data, size_t bytes);
// The bytes after the file's last byte (the file is created when missing);
// a failure cuts the file back to its old length.
bool AppendFileBytes(const std::string& name, const void* data, size_t bytes);

template <typename R>
bool ReadRecords(const std::string& name, std::vector<R>& records) {
  std::string bytes;
  records.clear();
  if (!ReadRecordFile(name, int32_t(sizeof(R)), bytes)) return false;
  records.resize(bytes.size() / sizeof(R));
  if (!records.empty()) std::copy(bytes.data(), bytes.data() + records.size() * sizeof(R),
                                  reinterpret_cast<char*>(records.data()));
  return true;
}

template <typename R>
bool ReplaceRecords(const std::string& name, const std::vector<R>& records) {
  return ReplaceFileBytes(name, records.data(), records.size() * sizeof(R));
}

template <typename R>
bool AppendRecords(const std::string& name, const std::vector<R>& records) {
  return AppendFileBytes(name, records.data(), records.size() * sizeof(R));
}

}  // namespace drawing
