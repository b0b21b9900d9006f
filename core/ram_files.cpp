/*
 * Keeps scratch files of path records in memory, in blocks allocated only when a write first
 * reaches them. Reads and writes turn the position into a block and an index, copy whole runs at a
 * time and move the position on, while SeekRamFile only moves it. The free memory is checked
 * before each new block, from /proc/meminfo or from a probe set by SetMemoryProbe. Once an error
 * code is set, it stops all further reading and writing until InitRamFile or FreeRamFile.
 */
#include "core/ram_files.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/language_texts.hpp"
#include "platform/files.hpp"

namespace core {
namespace {

// The upper bound of AvailableMemory, and the answer when /proc/meminfo cannot be read or has
// neither key.
constexpr int64_t kMemoryLimit = 2147483647;
constexpr const char* kMemInfoPath = "/proc/meminfo";

MemoryProbe gMemoryProbe = nullptr;

// The "kB" value of one line of /proc/meminfo, or -1 when it is missing.
int64_t MemInfoValue(const std::string& text, const char* key) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return -1;
  // strtoll skips the spaces after the key and stops at " kB", so "MemAvailable:   8000 kB" gives
  // 8,192,000 bytes.
  return std::strtoll(text.c_str() + at + std::strlen(key), nullptr, 10) * 1024;
}

// What the kernel can hand out without swapping: MemAvailable counts the
// reclaimable caches, which MemFree leaves out.
int64_t SystemFreeMemory() {
  std::string text;
  if (platform::ReadWholeFile(kMemInfoPath, text) != 0) return kMemoryLimit;
  int64_t bytes = MemInfoValue(text, "MemAvailable:");
  if (bytes < 0) bytes = MemInfoValue(text, "MemFree:");
  return bytes < 0 ? kMemoryLimit : bytes;
}

// Allocates block b for a write; the error is set when it cannot be had.
void AllocateRamBlock(TRamFile& ram, int32_t b) {
  if (b >= kRamBlockCount) {
    ram.error = kRamTooManyBlocks;
  } else if (ram.blocks[size_t(b)]) {
    ram.error = kRamLogicalError;
  } else if (AvailableMemory() < kRamBlockBytes + 1) {
    ram.error = kRamNoMemory;
  } else {
    ram.blocks[size_t(b)] = std::make_unique_for_overwrite<TPathRecord[]>(kRamBlockRecords);
  }
}

// Ensures that block b exists; false (error set) when it cannot be had.
bool HaveRamBlock(TRamFile& ram, int32_t b) {
  if (b < kRamBlockCount && ram.blocks[size_t(b)]) return true;
  AllocateRamBlock(ram, b);
  return ram.error == 0;
}

// Copies records into the blocks from the position on; the number stored.
// Stops at the first block that cannot be had (error set).
int32_t StoreRecords(TRamFile& ram, const TPathRecord* records, int32_t count) {
  int32_t done = 0;
  while (done < count) {
    // Example: at position 4000, a store of 200 records puts 96 into block 0 (indices 4000 to
    // 4095) and then 104 into block 1 from index 0.
    const int32_t b = ram.position / kRamBlockRecords;
    const int32_t i = ram.position % kRamBlockRecords;
    if (!HaveRamBlock(ram, b)) break;
    const int32_t n = std::min(count - done, kRamBlockRecords - i);
    std::memcpy(&ram.blocks[size_t(b)][size_t(i)], records + done, size_t(n) * sizeof(TPathRecord));
    done += n;
    ram.position += n;
  }
  // This also happens after a partial store, so the count covers the records copied before the
  // block that failed.
  ram.recordCount = std::max(ram.recordCount, ram.position);
  return done;
}

}  // namespace

void InitRamFile(TRamFile& ram) {
  for (auto& block : ram.blocks) block.reset();
  ram.recordCount = 0;
  ram.position = 0;
  ram.error = 0;
}

void SeekRamFile(TRamFile& ram, int32_t index) {
  ram.position = std::max<int32_t>(index, 0);
  ram.recordCount = std::max(ram.recordCount, ram.position);
}

void WriteRamFile(TRamFile& ram, const TPathRecord* records, int16_t count, int16_t& written) {
  written = 0;
  if (ram.error == 0 && count > 0) {
    // A write that starts below the limit but runs past it stores records up to the limit and then
    // fails in AllocateRamBlock with the same code.
    if (ram.position >= kRamFileMaxRecords) {
      ram.error = kRamTooManyBlocks;
    } else {
      StoreRecords(ram, records, count);
      if (ram.error == 0) written = count;
    }
  }
  // The error stays set, so every later call shows the box again and reports 0; a write that was
  // partly stored also reports 0.
  if (ram.error < 0) {
    ShowRamFileError(ram.error);
    written = 0;
  }
}

void ReadRamFile(TRamFile& ram, TPathRecord* records, int16_t maximum, int16_t& read) {
  read = 0;
  if (ram.error == 0) {
    int32_t done = 0;
    while (done < maximum && ram.position < ram.recordCount) {
      const int32_t b = ram.position / kRamBlockRecords;
      const int32_t i = ram.position % kRamBlockRecords;
      // A seek past the written records raises the count without creating blocks. For example,
      // SeekRamFile to 5000 on an empty file and then to 0 makes the next read fail here at block
      // 0.
      if (b >= kRamBlockCount || !ram.blocks[size_t(b)]) {
        ram.error = kRamLogicalError;
        break;
      }
      const int32_t n = std::min({maximum - done, kRamBlockRecords - i, ram.recordCount - ram.position});
      std::memcpy(records + done, &ram.blocks[size_t(b)][size_t(i)], size_t(n) * sizeof(TPathRecord));
      done += n;
      ram.position += n;
    }
    read = int16_t(done);
  }
  if (ram.error < 0) {
    ShowRamFileError(ram.error);
    read = 0;
  }
}

void FreeRamFile(TRamFile& ram) { InitRamFile(ram); }

int32_t RamFileBlockCount(const TRamFile& ram) {
  return int32_t(std::count_if(ram.blocks.begin(), ram.blocks.end(), [](const auto& b) { return b != nullptr; }));
}

const char* RamFileErrorText(int16_t code) {
  switch (code) {
    case kRamLogicalError: return "RamFile:logischer Fehler";
    case kRamNoMemory: return "RamFile:Write kein Speicher";
    case kRamTooManyBlocks: return "RamFile:Read RamBlk >= MaxBlk";
    default: return nullptr;
  }
}

void ShowRamFileError(int16_t code) {
  if (const char* text = RamFileErrorText(code)) ShowErrorBox(text);
}

int32_t AvailableMemory() {
  const int64_t bytes = gMemoryProbe != nullptr ? gMemoryProbe() : SystemFreeMemory();
  // A negative probe result counts as 0, and any amount above 2147483647 bytes is capped.
  return int32_t(std::clamp<int64_t>(bytes, 0, kMemoryLimit));
}

void SetMemoryProbe(MemoryProbe probe) { gMemoryProbe = probe; }

void ResetRamFilesState() { gMemoryProbe = nullptr; }

}  // namespace core
