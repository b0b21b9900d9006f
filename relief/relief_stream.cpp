#include "relief/relief_stream.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/checked_files.hpp"
#include "core/path_files.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "platform/files.hpp"

namespace relief {

namespace {

constexpr uint16_t kHeaderRecords = core::kReliefHeaderBytes / 2;
constexpr uint16_t kMostRecords = 65534;  // records moved by one call (an even byte count of bytes)
constexpr int32_t kAheadRecords = kMostRecords;  // ~128 KB read ahead for short reads
constexpr int32_t kShortRead = 8192;            // records: reads this short go through the block
constexpr size_t kWriteBlock = 256 * 1024;  // bytes gathered before a write

// Record index of a cell; -1 beyond what a channel position can address.
int32_t CellRecord(int32_t row, int32_t columns, int32_t first) {
  const int64_t r = kHeaderRecords + int64_t(row) * columns + first;
  return row < 0 || first < 0 || r > INT32_MAX ? -1 : int32_t(r);
}

}  // namespace

std::string ReliefFilePath(const std::string& name) {
  return name.find('/') != std::string::npos ? name : core::FolderJoin(core::WorkFolder, name);
}

// ---- TReliefChannel ------------------------------------------------------------------

bool TReliefChannel::Open(const std::string& name, uint8_t accessMode) {
  Close();
  const std::string path = ReliefFilePath(name);
  if (!core::FileNameExists(path)) return false;
  core::OpenChannel(path, core::kChannelReliefVrl, channel_, accessMode);
  return channel_ != 0;
}

void TReliefChannel::Close() {
  if (channel_ != 0) core::CloseChannel(channel_);
  channel_ = 0;
  DropKept();
}

int64_t TReliefChannel::ByteSize() const {
  if (channel_ == 0) return 0;
  if (size_ >= 0) return size_;
  int err = 0;
  const int64_t size = core::ChannelFiles[channel_].stream.Size(err);
  if (err != 0) return 0;
  size_ = size;
  return size;
}

bool TReliefChannel::ReadHeader(core::TReliefHeader& header) {
  if (channel_ == 0) return false;
  core::SeekChannel(channel_, 0);
  uint16_t read = 0;
  if (!core::ReadRecordsInto(channel_, &header, kHeaderRecords, read) || read != kHeaderRecords) return false;
  core::ClearUnusableReliefSteps(header);
  return true;
}

bool TReliefChannel::WriteHeader(const core::TReliefHeader& header) {
  if (channel_ == 0) return false;
  DropKept();
  core::SeekChannel(channel_, 0);
  uint16_t written = 0;
  return core::WriteRecordsFrom(channel_, &header, kHeaderRecords, written) && written == kHeaderRecords;
}

// The block of records from `record` on, as far as the file goes; false
// (nothing kept) when it would not hold the `count` records asked for, which
// are then read as they are, with the channel's own report of what is missing.
bool TReliefChannel::ReadAhead(int32_t record, int32_t count) {
  aheadCount_ = 0;
  const int64_t inFile = ByteSize() / 2 - record;
  if (inFile < count) return false;
  const auto want = uint16_t(std::min<int64_t>(inFile, kAheadRecords));
  if (!ahead_) ahead_.reset(new int16_t[kAheadRecords]);
  core::SeekChannel(channel_, record);
  uint16_t read = 0;
  if (!core::ReadRecordsInto(channel_, ahead_.get(), want, read) || read != want) return false;
  aheadFirst_ = record;
  aheadCount_ = want;
  return true;
}

bool TReliefChannel::ReadCells(int32_t row, int32_t columns, int32_t first, int32_t count, int16_t* cells) {
  const int32_t record = CellRecord(row, columns, first);
  if (channel_ == 0 || record < 0 || count < 0 || count > kMostRecords) return false;
  if (count == 0) return true;
  if (readAhead_ && count <= kShortRead) {
    const auto inAhead = [&] {
      return record >= aheadFirst_ && int64_t(record) + count <= int64_t(aheadFirst_) + aheadCount_;
    };
    if (inAhead() || (ReadAhead(record, count) && inAhead())) {
      std::memcpy(cells, ahead_.get() + (record - aheadFirst_), size_t(count) * 2);
      return true;
    }
  }
  core::SeekChannel(channel_, record);
  uint16_t read = 0;
  return core::ReadRecordsInto(channel_, cells, uint16_t(count), read) && read == count;
}

bool TReliefChannel::WriteCells(int32_t row, int32_t columns, int32_t first, int32_t count,
                                const int16_t* cells) {
  const int32_t record = CellRecord(row, columns, first);
  if (channel_ == 0 || record < 0 || count < 0 || count > kMostRecords) return false;
  if (count == 0) return true;
  DropKept();
  core::SeekChannel(channel_, record);
  uint16_t written = 0;
  return core::WriteRecordsFrom(channel_, cells, uint16_t(count), written) && written == count;
}

// ---- TReliefFileWriter ---------------------------------------------------------------

TReliefFileWriter::TReliefFileWriter(const std::string& name)
    : target_(ReliefFilePath(name)), temp_(target_ + "~") {
  core::OpenChannel(temp_, core::kChannelReliefVrlNew, channel_, core::kAccessReadWrite);
  failed_ = channel_ == 0;
}

TReliefFileWriter::~TReliefFileWriter() {
  if (channel_ != 0) core::CloseChannel(channel_);
  if (channel_ != 0 || failed_) core::DeleteFileIfPresent(temp_);
}

bool TReliefFileWriter::Write(const void* bytes, int64_t count) {
  if (failed_ || channel_ == 0) return false;
  const auto* p = static_cast<const uint8_t*>(bytes);
  if (count <= 0) return true;
  // A large piece goes to the file as it is: copied into the block it would
  // only cost its bytes once more.
  if (count >= int64_t(kWriteBlock)) return WritePending() && WriteRecords(p, count / 2);
  // The block's room at once: grown by doubling it would move into fresh
  // memory again and again.
  if (pending_.capacity() == 0) pending_.reserve(kWriteBlock + size_t(count));
  pending_.insert(pending_.end(), p, p + (count / 2) * 2);
  return pending_.size() < kWriteBlock || WritePending();
}

bool TReliefFileWriter::WritePending() {
  const bool ok = WriteRecords(pending_.data(), int64_t(pending_.size() / 2));
  pending_.clear();
  return ok;
}

bool TReliefFileWriter::WriteRecords(const uint8_t* p, int64_t records) {
  if (failed_ || channel_ == 0) return false;
  while (records > 0 && !failed_) {
    const uint16_t n = uint16_t(std::min<int64_t>(records, kMostRecords));
    uint16_t written = 0;
    failed_ = !core::WriteRecordsFrom(channel_, p, n, written) || written != n;
    p += size_t(n) * 2;
    records -= n;
  }
  return !failed_;
}

bool TReliefFileWriter::RewriteHeader(const core::TReliefHeader& header) {
  if (failed_ || channel_ == 0 || !WritePending()) return false;
  core::SeekChannel(channel_, 0);
  const bool ok = Write(&header, sizeof header) && WritePending();
  core::SeekChannelEnd(channel_);
  return ok;
}

bool TReliefFileWriter::Commit() {
  if (channel_ == 0 || !WritePending()) return false;
  // A relief of a scratch folder (a preview's) goes with its folder: the
  // rename alone keeps a reader from a half-written file.
  const bool scratch = platform::InScratchFolder(target_);
  if (!scratch) failed_ = core::ChannelFiles[channel_].stream.Sync() != 0;
  core::CloseChannel(channel_);
  channel_ = 0;
  if (failed_) return false;
  // There the old file goes first: a file renamed over another is written
  // out at once by ext4 (auto_da_alloc), and the folder's end then waits
  // for its blocks to be freed, and discarded where the file system
  // discards at once. No one else reads a scratch folder.
  if (scratch) core::DeleteFileIfPresent(target_);
  const int32_t before = core::IoErrorCode;
  core::IoErrorCode = 0;
  core::RenameFileReplacing(temp_, target_);
  failed_ = core::IoErrorCode != 0;
  if (!failed_) core::IoErrorCode = before;
  return !failed_;
}

}  // namespace relief
