/*
 * Drives the record channel layer through its public calls against real files in a per-test work
 * folder, with a headless host whose script decides whether a message box may appear. Tests open a
 * numbered channel on a file, move records through the shared page buffers that RecordBuffers
 * allocates and frees, and close the channel. The fixture resets the channel and checked-file
 * state on both sides of each test. A script without answers makes any unexpected box end the run,
 * so the quiet tests also prove that no box was shown.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/checked_files.hpp"
#include "core/path_records.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "platform/backend.hpp"
#include "work_folder.hpp"

namespace {

namespace fs = std::filesystem;

class RecordChannels : public test_support::WorkFolderTest {
 protected:
  RecordChannels() : WorkFolderTest("channels") {}

  // The work folder is saved before it is replaced and restored in TearDown, so later tests see
  // the value they started with. The journal is created empty so Journal() can compare its whole
  // content.
  void SetUp() override {
    folder_ = folder;
    savedWorkFolder_ = core::WorkFolder;
    core::WorkFolder = folder_;
    std::ofstream(folder_ + core::kJournalName);  // the journal exists from start-up on
    // No answers: a message box nobody expects ends the run.
    UseScript("wait 100000\n");
    core::ResetCheckedFilesState();
    core::ResetRecordChannelsState();
  }
  // Resets run in the reverse order of SetUp, channels before checked files, before the work
  // folder goes back.
  void TearDown() override {
    core::ResetRecordChannelsState();
    core::ResetCheckedFilesState();
    core::WorkFolder = savedWorkFolder_;
  }

  static void UseScript(const char* script) {
    platform::SetHost(platform::CreateHeadlessBackend(640, 480, script));
  }

  std::string Path(const std::string& name) const { return folder_ + name; }

  // Records whose x is their index, so a misplaced page shows.
  void WritePathFile(const std::string& name, int count) const {
    std::vector<core::TPathRecord> recs(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) recs[size_t(i)] = core::TPathRecord{10, float(i), 1.0f, 2.0f};
    // Writes 13 bytes per record straight from memory, the record size on disk that the page reads
    // and record counts here rely on.
    WriteBytes(name, std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * 13));
  }

  void WriteBytes(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }

  std::string Journal() const {
    std::ifstream in(Path(core::kJournalName), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string folder_, savedWorkFolder_;
};

TEST_F(RecordChannels, ReadsPagesOfFiveThousand) {
  struct Case {
    int records;
    std::vector<uint16_t> pages;
  };
  // Each case lists what successive page reads return. 12345 records give 5000, 5000 and the
  // remaining 2345. A file of exactly 10000 records gives a third read of 0, and an empty file
  // gives 0 at once.
  const Case cases[] = {{12345, {5000, 5000, 2345}}, {10000, {5000, 5000, 0}}, {0, {0}}};
  // The path page buffer must be allocated before ReadRecords fills it; it stays allocated across
  // all cases.
  core::RecordBuffers(core::kChannelPath, true);
  for (const Case& c : cases) {
    WritePathFile("p.tmp", c.records);
    int16_t ch = 0;
    core::OpenChannel(Path("p.tmp"), core::kChannelPath, ch, core::kAccessRead);
    // Each case closes its channel at the end, so the next opening gets channel 1 again.
    ASSERT_EQ(ch, 1);
    int first = 0;
    for (uint16_t expected : c.pages) {
      uint16_t n = 99;
      core::ReadRecords(ch, core::kPageRecords, n);
      EXPECT_EQ(n, expected) << c.records;
      if (n > 0) {
        // first counts the records read so far, so a page holding the wrong part of the file shows
        // in its first and last x.
        EXPECT_EQ(+core::PathPageBuffer[0].x, float(first));
        EXPECT_EQ(+core::PathPageBuffer[n - 1].x, float(first + n - 1));
      }
      first += n;
    }
    core::CloseChannel(ch);
  }
  core::RecordBuffers(core::kChannelPath, false);
  EXPECT_EQ(core::PathPageBuffer, nullptr);
  EXPECT_EQ(core::IoErrorCode, 0);
}

TEST_F(RecordChannels, CountsWholeRecordsOfTheChannelsSize) {
  WriteBytes("b.tmp", std::string(1000, '\x0A'));
  int16_t ch = 0;
  core::OpenChannel(Path("b.tmp"), core::kChannelPath, ch, core::kAccessRead);
  ASSERT_NE(ch, 0);
  // 1000 bytes hold 76 whole 13-byte records (988 bytes); the remaining 12 bytes are not counted.
  EXPECT_EQ(core::FileRecordCount(core::ChannelFiles[ch]), 76);
  core::CloseChannel(ch);
}

TEST_F(RecordChannels, WritesSeeksAndAppends) {
  core::RecordBuffers(core::kChannelPath2D, true);
  int16_t ch = 0;
  core::OpenChannel(Path("a.v2r"), core::kChannelPath2DNew, ch, core::kAccessReadWrite);
  ASSERT_NE(ch, 0);
  for (int i = 0; i < 3; ++i) core::PathPageBuffer2D[i] = core::TPathRecord2D{11, float(i), -float(i)};
  uint16_t written = 0;
  core::WriteRecords(ch, 3, written);
  EXPECT_EQ(written, 3);
  // Seeking to record 1 and writing buffer entry 0 overwrites the second record. SeekChannelEnd
  // then appends that same entry as a fourth record, which the read below finds at index 3.
  core::SeekChannel(ch, 1);
  core::PathPageBuffer2D[0] = core::TPathRecord2D{10, 7.0f, 8.0f};
  core::WriteRecords(ch, 1, written);
  core::SeekChannelEnd(ch);
  core::WriteRecords(ch, 1, written);
  core::SeekChannel(ch, 0);
  uint16_t read = 0;
  core::ReadRecords(ch, 10, read);
  ASSERT_EQ(read, 4);
  EXPECT_EQ(+core::PathPageBuffer2D[0].x, 0.0f);
  EXPECT_EQ(+core::PathPageBuffer2D[1].kind, 10);
  EXPECT_EQ(+core::PathPageBuffer2D[1].y, 8.0f);
  EXPECT_EQ(+core::PathPageBuffer2D[3].x, 7.0f);
  core::CloseChannel(ch);
  // Four 2D records of 9 bytes each leave 36 bytes on disk.
  EXPECT_EQ(fs::file_size(Path("a.v2r")), 4u * 9u);

  // Byte channels and channel 0 move nothing through the page buffers.
  core::OpenChannel(Path("a.v2r"), core::kChannelBytes, ch, core::kAccessRead);
  ASSERT_NE(ch, 0);
  core::ReadRecords(ch, 10, read);
  EXPECT_EQ(read, 0);
  core::CloseChannel(ch);
  // Channel 0 is no open channel; both calls must report zero records.
  core::ReadRecords(0, 10, read);
  core::WriteRecords(0, 1, written);
  EXPECT_EQ(read + written, 0);
  core::RecordBuffers(core::kChannelPath2D, false);
  EXPECT_EQ(core::IoErrorCode, 0);
}

TEST_F(RecordChannels, ReadFailureGivesZeroAnd1011) {
  WritePathFile("p.tmp", 10);
  int16_t ch = 0;
  core::OpenChannel(Path("p.tmp"), core::kChannelPath, ch, core::kAccessRead);
  ASSERT_NE(ch, 0);
  core::RecordBuffers(core::kChannelPath, true);
  // The fault is set after opening so only the read fails; the count comes back 0 even though the
  // file holds 10 records.
  core::InjectFileFault(core::FaultPoint::Read, 5);
  uint16_t read = 99;
  core::ReadRecords(ch, core::kPageRecords, read);
  EXPECT_EQ(read, 0);
  EXPECT_EQ(core::IoErrorCode, 1011);
  core::RecordBuffers(core::kChannelPath, false);
  core::CloseChannel(ch);
}

TEST_F(RecordChannels, NinthOpeningGetsNoChannelAndNoError) {
  WritePathFile("p.tmp", 1);
  int16_t ch = 0;
  // Eight channels exist; each opening of the same file takes the next one, 1 to 8.
  for (int16_t expected = 1; expected <= 8; ++expected) {
    core::OpenChannel(Path("p.tmp"), core::kChannelPath, ch, core::kAccessRead);
    EXPECT_EQ(ch, expected);
  }
  core::OpenChannel(Path("p.tmp"), core::kChannelPath, ch, core::kAccessRead);  // a box would end the run
  EXPECT_EQ(ch, 0);
  EXPECT_EQ(core::IoErrorCode, 0);
  // Closing channel 3 frees it, and the next opening reuses 3 rather than a higher number.
  core::CloseChannel(3);
  core::OpenChannel(Path("p.tmp"), core::kChannelPath, ch, core::kAccessRead);
  EXPECT_EQ(ch, 3);
  // A refused opening for want of a free channel writes nothing to the journal.
  EXPECT_EQ(Journal(), "");
}

TEST_F(RecordChannels, MissingFileIsReportedOnce) {
  // One answer in the script lets exactly one box be shown; a second box would end the run.
  UseScript("answer ok\nwait 100000\n");
  testing::internal::CaptureStderr();
  // ch starts at 5 to show that a failed opening sets it to 0.
  int16_t ch = 5;
  core::OpenChannel(Path("missing.tmp"), core::kChannelPath, ch, core::kAccessRead);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ch, 0);
  EXPECT_EQ(core::IoErrorCode, 1);
  // No channel slot keeps a kind after the failed opening.
  for (int i = 1; i <= core::kChannelCount; ++i) EXPECT_EQ(core::ChannelKinds[i], 0);
  const std::string journal = Journal();
  EXPECT_NE(journal.find("#0000 : IOFehler(1) 1001\r\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find("IOResult "), std::string::npos) << journal;
  size_t boxes = 0;
  // Counts each answered box in the captured error output.
  for (size_t at = err.find("message box answered"); at != std::string::npos;
       at = err.find("message box answered", at + 1))
    ++boxes;
  EXPECT_EQ(boxes, 1u) << err;
}

// Without a fixture: the child process of a death test ends without TearDown.
TEST(RecordChannelsBox, MissingFileBoxShowsTheCode) {
  // The threadsafe style runs the death test in a freshly started child that re-runs the test
  // binary, so the child does not depend on state the parent built up.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Without an answer in the script the run ends and names the box's text.
  const auto open = [] {
    platform::SetHost(platform::CreateHeadlessBackend(640, 480, "wait 100000\n"));
    core::WorkFolder = "/nonexistent-holvane-folder/";
    int16_t ch = 0;
    core::OpenChannel("/nonexistent-holvane-folder/missing.tmp", core::kChannelPath, ch, core::kAccessRead);
  };
  // Both the opened file and the work folder lie in a folder that does not exist. The child must
  // exit with code 3, and its output must contain the box text with code 1001.
  EXPECT_EXIT(open(), testing::ExitedWithCode(3), "File-Error IOResult=1001");
}

TEST_F(RecordChannels, KindZeroShowsAnErrorBox) {
  // Two answers, one for each refused opening.
  UseScript("answer ok\nanswer ok\nwait 100000\n");
  WritePathFile("p.tmp", 1);
  testing::internal::CaptureStderr();
  int16_t ch = 4;
  core::OpenChannel(Path("p.tmp"), 0, ch, core::kAccessRead);
  core::OpenChannel(Path("p.tmp"), 7, ch, core::kAccessRead);  // unused kinds are refused alike
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ch, 0);
  // Neither refused kind took a slot.
  EXPECT_EQ(core::ChannelKinds[1], 0);
  const size_t first = err.find("message box answered ok");
  ASSERT_NE(first, std::string::npos) << err;
  EXPECT_NE(err.find("message box answered ok", first + 1), std::string::npos) << err;
}

TEST_F(RecordChannels, ClosingAFreeChannelOnlyJournals) {
  core::CloseChannel(3);
  core::CloseChannel(0);
  // Each close of a free channel, 0 included, adds one journal line in call order and leaves the
  // error code at 0.
  EXPECT_EQ(Journal(), "#0000 : Fehler CloseFile 3\r\n#0000 : Fehler CloseFile 0\r\n");
  EXPECT_EQ(core::IoErrorCode, 0);
}

TEST_F(RecordChannels, SecondAllocationKeepsTheBuffer) {
  core::RecordBuffers(core::kChannelPathNew, true);
  core::TPathRecord* first = core::PathPageBuffer;
  ASSERT_NE(first, nullptr);
  // Writing index 5000 shows the buffer holds at least 5001 records.
  first[5000] = core::TPathRecord{11, 1.0f, 2.0f, 3.0f};  // 5001 records
#ifdef NDEBUG
  core::RecordBuffers(core::kChannelPath, true);
  EXPECT_EQ(core::PathPageBuffer, first);
  EXPECT_EQ(+core::PathPageBuffer[5000].kind, 11);
#else
  EXPECT_DEATH(core::RecordBuffers(core::kChannelPath, true), "allocated twice");
#endif
  core::RecordBuffers(9, true);  // relief rows belong to the relief code
  EXPECT_EQ(core::ReliefRowBuffer, nullptr);
  // Freeing by kChannelPath releases the buffer allocated by kChannelPathNew, so the two kinds
  // share PathPageBuffer.
  core::RecordBuffers(core::kChannelPath, false);
  EXPECT_EQ(core::PathPageBuffer, nullptr);
}

}  // namespace
