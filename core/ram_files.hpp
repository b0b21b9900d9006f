#pragma once
// RAM files: in-memory scratch files of path records with a read/write
// position, for passes that write a path file and read it back at once.
// Memory is taken in blocks of 4096 records as the file grows, and only while
// enough physical memory is free. The owner declares a TRamFile, empties it
// with InitRamFile, writes, seeks back, reads and frees it with FreeRamFile.
#include <array>
#include <cstdint>
#include <memory>

#include "core/path_records.hpp"

namespace core {

inline constexpr int32_t kRamBlockRecords = 4096;
inline constexpr int32_t kRamBlockCount = 256;
inline constexpr int32_t kRamBlockBytes = kRamBlockRecords * int32_t(sizeof(TPathRecord));  // 53,248
inline constexpr int32_t kRamFileMaxRecords = kRamBlockRecords * kRamBlockCount;          // 1,048,576

// Error codes of a RAM file (and of the undo store's slots).
enum : int16_t {
  kRamLogicalError = -1,  // a block that should exist is missing, or one that should be new exists
  kRamNoMemory = -2,      // no memory for a new block
  kRamTooManyBlocks = -3,  // block number 256 or more
};

struct TRamFile {
  int32_t recordCount = 0;  // highest position reached by a write or a seek
  int32_t position = 0;     // index of the next record to read or write
  // Record r lies in block r / 4096 at index r % 4096; a block exists once
  // its first record has been written.
  std::array<std::unique_ptr<TPathRecord[]>, kRamBlockCount> blocks;
  int16_t error = 0;  // 0, or one of the codes above; stays until Init or Free
};

// Empties the file: count, position and error 0, no blocks.
void InitRamFile(TRamFile& ram);
// Sets the position; an index beyond the count raises the count to it.
void SeekRamFile(TRamFile& ram, int32_t index);
// Stores count records at the position; written = count, or 0 after an
// error (whose message is shown).
void WriteRamFile(TRamFile& ram, const TPathRecord* records, int16_t count, int16_t& written);
// Copies up to maximum records from the position, not beyond the count;
// read = the number copied, 0 at the end or after an error (shown).
void ReadRamFile(TRamFile& ram, TPathRecord* records, int16_t maximum, int16_t& read);
// Frees every block; count, position and error become 0.
void FreeRamFile(TRamFile& ram);
// Number of blocks the file holds.
int32_t RamFileBlockCount(const TRamFile& ram);

// The message of an error code (-1, -2, -3), or nullptr for any other code.
const char* RamFileErrorText(int16_t code);
// Shows the message of -1, -2 or -3 in an error box; other codes show nothing.
void ShowRamFileError(int16_t code);

// Free physical memory in bytes, at most 2147483647.
int32_t AvailableMemory();
// Replaces the system's memory probe (tests); nullptr restores it.
using MemoryProbe = int64_t (*)();
void SetMemoryProbe(MemoryProbe probe);

void ResetRamFilesState();

}  // namespace core
