#pragma once
// A whole path file in memory, for the passes that need random access to
// its records (contour order, hatching, joining, the nearest element, the
// fill and track displays).
#include <cstdint>
#include <string>
#include <vector>

#include "core/path_records.hpp"

namespace drawing {

// items holds capacity records; the first count of them are the file's.
struct TVectorArray {
  std::vector<core::TPathRecord> items;
  int32_t count = 0;
  int32_t capacity = 0;
};

// Makes room for arr.count records (count preset by the caller); capacity
// := count. Returns the count.
int32_t AllocVectorArray(TVectorArray& arr);
void FreeVectorArray(TVectorArray& arr);
// The whole file; false (and an empty array) when it cannot be opened or
// fewer records were read than it holds: callers must not write back what
// they did not wholly read. The first family of checked file operations
// reports through IoErrorCode (1011 for a short read).
bool LoadVectorArray(const std::string& fileName, TVectorArray& arr);
// The count records in place of the file: written to a temporary file in the
// same folder, synced and renamed over it, so a failure leaves the old file
// (reported through IoErrorCode). written: the records written.
bool SaveVectorArray(const std::string& fileName, const TVectorArray& arr, int32_t& written);

// The same three on the quiet family, which reports through FileErrorState.
int32_t AllocVectorArray2(TVectorArray& arr);
void FreeVectorArray2(TVectorArray& arr);
bool LoadVectorArray2(const std::string& fileName, TVectorArray& arr);

// The passes that work on a plain record list: the whole file in, or the
// list in place of the file (records is handed back unchanged). Same rules
// and error reports as LoadVectorArray and SaveVectorArray.
bool LoadPathRecords(const std::string& fileName, std::vector<core::TPathRecord>& records);
bool SavePathRecords(const std::string& fileName, std::vector<core::TPathRecord>& records);

}  // namespace drawing
