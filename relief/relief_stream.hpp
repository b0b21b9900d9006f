#pragma once
// Relief files streamed a row at a time through the record channels
// (2-byte records: the head is records 0..63, cell k of row r of an int16
// relief is record 64 + r x Columns + k). Each user brings its own row
// buffer; the shared ReliefRowBuffer is not used.
//
// A relief file written in place of another goes to a temporary file in the
// same folder first and replaces the old one in a single rename when every
// row is written, so a failure or a cancel never leaves half a relief.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/relief_header.hpp"

namespace relief {

// A bare name (no "/") lies in WorkFolder; any other name is taken as it is.
std::string ReliefFilePath(const std::string& name);

// An existing relief file open on a channel of kind 11; closed by the
// destructor. Opening a missing file fails quietly; other failures of the
// channel are reported by the channel operations (IoErrorCode).
//
// Short reads (a row or less) are served from a block read ahead, so that a
// relief read row after row costs one read per block, not one per row; any
// write through the channel drops the block and the file size it keeps.
class TReliefChannel {
 public:
  TReliefChannel() = default;
  ~TReliefChannel() { Close(); }
  TReliefChannel(const TReliefChannel&) = delete;
  TReliefChannel& operator=(const TReliefChannel&) = delete;

  bool Open(const std::string& name, uint8_t accessMode);
  void Close();
  bool IsOpen() const { return channel_ != 0; }
  int16_t Channel() const { return channel_; }
  // The file's size, asked of the file once and kept until the channel writes or closes.
  int64_t ByteSize() const;

  // Exactly the head (64 records at record 0), or false.
  bool ReadHeader(core::TReliefHeader& header);
  bool WriteHeader(const core::TReliefHeader& header);
  // count cells from cell `first` of row `row` of a relief `columns` wide;
  // false unless all of them were moved.
  bool ReadCells(int32_t row, int32_t columns, int32_t first, int32_t count, int16_t* cells);
  // Off: every read takes its own cells from the file and no block ahead
  // (for readers that skip most of what a block would hold). On by default.
  void ReadAheadWhenShort(bool on) {
    readAhead_ = on;
    aheadCount_ = 0;
  }
  bool WriteCells(int32_t row, int32_t columns, int32_t first, int32_t count, const int16_t* cells);

 private:
  bool ReadAhead(int32_t record, int32_t count);

  void DropKept() {
    aheadCount_ = 0;
    size_ = -1;
  }

  int16_t channel_ = 0;
  // Records aheadFirst_ .. aheadFirst_ + aheadCount_ - 1; the room is taken
  // once, uninitialised (the read fills it), and kept across blocks.
  std::unique_ptr<int16_t[]> ahead_;
  int32_t aheadFirst_ = 0, aheadCount_ = 0;
  bool readAhead_ = true;
  mutable int64_t size_ = -1;  // -1: not asked yet
};

// A new relief file written under a temporary name (on a channel of kind 12)
// and put in place by Commit. An object that goes without a successful
// Commit removes its temporary file and leaves the target as it was.
// Bytes are gathered into large blocks before they go to the file (a piece
// of a block or more goes as it is): a write that fails shows in a later
// Write, in RewriteHeader or in Commit.
class TReliefFileWriter {
 public:
  explicit TReliefFileWriter(const std::string& name);
  ~TReliefFileWriter();
  TReliefFileWriter(const TReliefFileWriter&) = delete;
  TReliefFileWriter& operator=(const TReliefFileWriter&) = delete;

  bool IsOpen() const { return channel_ != 0; }
  // Bytes appended in order: the head, then whole rows (or parts of rows).
  bool Write(const void* bytes, int64_t count);
  bool WriteHeader(const core::TReliefHeader& header) { return Write(&header, sizeof header); }
  // The head written again over the first one (the file position moves to its end).
  bool RewriteHeader(const core::TReliefHeader& header);
  // Flushes, closes and renames over the target; false (target unchanged)
  // when anything written or the rename failed.
  bool Commit();

 private:
  bool WritePending();
  bool WriteRecords(const uint8_t* bytes, int64_t records);

  std::string target_, temp_;
  std::vector<uint8_t> pending_;
  int16_t channel_ = 0;
  bool failed_ = false;
};

}  // namespace relief
