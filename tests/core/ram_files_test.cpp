/*
 * Tests the record store that lives in memory blocks. Writing takes a new block only when the
 * records reach past the blocks already held, reads continue across block borders, a seek moves
 * the position and can raise the record count, and freeing returns every block. Each test starts
 * from reset state with an initialised file and frees it at the end. Host installs a script with
 * one "answer ok" per expected error box, and AllBoxesShown checks that every answer was used.
 * SetMemoryProbe replaces the free-memory query, so tests can force the out-of-memory error and
 * check the cap on AvailableMemory.
 */
#include "core/ram_files.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.hpp"
#include "platform/script.hpp"

namespace {

std::vector<core::TPathRecord> Records(int n, int first = 0) {
  std::vector<core::TPathRecord> r(static_cast<size_t>(n));
  // The kind cycles through 10..16, x counts up from first and y is -i, so each record's x
  // identifies it.
  for (int i = 0; i < n; ++i) r[size_t(i)] = {uint8_t(10 + i % 7), float(first + i), float(-i), 0.5f};
  return r;
}

class RamFiles : public ::testing::Test {
 protected:
  // Each error box takes one "answer ok"; a box too many ends the run.
  void Host(int boxes) {
    std::string script;
    for (int i = 0; i < boxes; ++i) script += "answer ok\n";
    platform::SetHost(platform::CreateHeadlessBackend(320, 240, script));
  }
  // With no script, or one whose lines are all used, no expected box was left unshown.
  bool AllBoxesShown() { return platform::Host().Script() == nullptr || platform::Host().Script()->Exhausted(); }

  void SetUp() override {
    core::ResetRamFilesState();
    Host(0);
    core::InitRamFile(ram);
  }
  void TearDown() override {
    core::FreeRamFile(ram);
    core::ResetRamFilesState();
  }

  core::TRamFile ram;
};

TEST_F(RamFiles, BlocksAreTakenAsTheFileGrowsAndReadBack) {
  const auto in = Records(4097);
  int16_t written = 0;
  // 4096 records fill exactly one block, and the 4097th makes the file take a second.
  core::WriteRamFile(ram, in.data(), 4096, written);
  EXPECT_EQ(written, 4096);
  EXPECT_EQ(core::RamFileBlockCount(ram), 1);
  core::WriteRamFile(ram, in.data() + 4096, 1, written);
  EXPECT_EQ(written, 1);
  EXPECT_EQ(core::RamFileBlockCount(ram), 2);
  EXPECT_EQ(ram.recordCount, 4097);

  // Read back across the block border, in pieces that do not fit the blocks.
  core::SeekRamFile(ram, 0);
  std::vector<core::TPathRecord> out(5000);
  int16_t read = 0, total = 0;
  // Reading 1000 at a time gives four full reads, then 97, then 0, which ends the loop.
  do {
    core::ReadRamFile(ram, out.data() + total, 1000, read);
    total = int16_t(total + read);
  } while (read > 0);
  ASSERT_EQ(total, 4097);
  for (int i = 0; i < 4097; ++i) {
    EXPECT_EQ(int(out[size_t(i)].kind), int(in[size_t(i)].kind));
    EXPECT_EQ(float(out[size_t(i)].x), float(in[size_t(i)].x));
  }
  EXPECT_EQ(ram.error, 0);

  // Ten records, read with room for a hundred: ten, then nothing.
  core::FreeRamFile(ram);
  core::WriteRamFile(ram, in.data(), 10, written);
  core::SeekRamFile(ram, 0);
  core::ReadRamFile(ram, out.data(), 100, read);
  EXPECT_EQ(read, 10);
  core::ReadRamFile(ram, out.data(), 100, read);
  EXPECT_EQ(read, 0);

  // Overwriting in the middle keeps the count.
  core::SeekRamFile(ram, 3);
  const auto other = Records(2, 500);
  // The write covers records 3 and 4, leaving the position at 5; record 4 gets x 501 (500 + 1).
  core::WriteRamFile(ram, other.data(), 2, written);
  EXPECT_EQ(ram.recordCount, 10);
  EXPECT_EQ(ram.position, 5);
  core::SeekRamFile(ram, 4);
  core::ReadRamFile(ram, out.data(), 1, read);
  EXPECT_EQ(float(out[0].x), 501.0f);
}

TEST_F(RamFiles, FreeReturnsEveryBlock) {
  const auto in = Records(3 * 4096);
  int16_t written = 0;
  for (int i = 0; i < 3; ++i) core::WriteRamFile(ram, in.data() + i * 4096, 4096, written);
  EXPECT_EQ(core::RamFileBlockCount(ram), 3);
  core::FreeRamFile(ram);
  EXPECT_EQ(core::RamFileBlockCount(ram), 0);
  EXPECT_EQ(ram.recordCount, 0);
  EXPECT_EQ(ram.position, 0);
}

TEST_F(RamFiles, ErrorsAreShownAndReportNoRecords) {
  EXPECT_STREQ(core::RamFileErrorText(-1), "RamFile:logischer Fehler");
  EXPECT_STREQ(core::RamFileErrorText(-2), "RamFile:Write kein Speicher");
  EXPECT_STREQ(core::RamFileErrorText(-3), "RamFile:Read RamBlk >= MaxBlk");
  EXPECT_EQ(core::RamFileErrorText(0), nullptr);
  EXPECT_EQ(core::RamFileErrorText(-4), nullptr);

  struct Case {
    const char* name;
    int32_t seek;         // position before the write
    int16_t count;        // records written
    bool lowMemory;
    int16_t error;
    int32_t blocks;       // blocks held afterwards
  };
  // One record at the last index fits and takes one block. A write that starts at or runs past
  // kRamFileMaxRecords fails with error -3 and reports 0 records written. A probe that reports
  // exactly one block's bytes free gives error -2.
  const Case cases[] = {
      {"at the last record", core::kRamFileMaxRecords - 1, 1, false, 0, 1},
      {"at 1,048,576", core::kRamFileMaxRecords, 1, false, -3, 0},
      {"across the last block", core::kRamFileMaxRecords - 2, 5, false, -3, 1},
      {"no free memory", 0, 1, true, -2, 0},
  };
  std::vector<core::TPathRecord> in = Records(5);
  for (const Case& c : cases) {
    // Each failing case shows one box, so its script gets one answer.
    Host(c.error != 0 ? 1 : 0);
    core::SetMemoryProbe(c.lowMemory ? core::MemoryProbe([] { return int64_t(core::kRamBlockBytes); }) : nullptr);
    core::InitRamFile(ram);
    core::SeekRamFile(ram, c.seek);
    int16_t written = -1;
    core::WriteRamFile(ram, in.data(), c.count, written);
    EXPECT_EQ(ram.error, c.error) << c.name;
    EXPECT_EQ(written, c.error != 0 ? 0 : c.count) << c.name;
    EXPECT_EQ(core::RamFileBlockCount(ram), c.blocks) << c.name;
    EXPECT_TRUE(AllBoxesShown()) << c.name;
  }
  core::SetMemoryProbe(nullptr);

  // A read over a part that holds no block: the logical error, shown again
  // by every later read until the file is emptied.
  Host(2);
  core::InitRamFile(ram);
  // Seeking past the end raises the record count to 5000 without taking any block.
  core::SeekRamFile(ram, 5000);
  EXPECT_EQ(ram.recordCount, 5000);
  core::SeekRamFile(ram, 0);
  std::vector<core::TPathRecord> out(10);
  int16_t read = -1;
  core::ReadRamFile(ram, out.data(), 10, read);
  EXPECT_EQ(read, 0);
  EXPECT_EQ(ram.error, -1);
  core::ReadRamFile(ram, out.data(), 10, read);
  EXPECT_EQ(read, 0);
  EXPECT_TRUE(AllBoxesShown());
  // Initialising the file again clears the error.
  core::InitRamFile(ram);
  EXPECT_EQ(ram.error, 0);
}

TEST_F(RamFiles, AvailableMemoryIsCapped) {
  // With the normal free-memory query, the result is positive.
  const int32_t free = core::AvailableMemory();
  EXPECT_GT(free, 0);
  // A probe reporting 2^40 bytes is capped at the largest int32_t, and a negative one gives 0.
  core::SetMemoryProbe([] { return int64_t(1) << 40; });
  EXPECT_EQ(core::AvailableMemory(), 2147483647);
  core::SetMemoryProbe([] { return int64_t(-5); });
  EXPECT_EQ(core::AvailableMemory(), 0);
}

}  // namespace
