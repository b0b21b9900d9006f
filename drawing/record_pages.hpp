#pragma once
// The channel plumbing the drawing's whole-file passes share: a channel that
// closes itself, and a file rewritten through a temporary file beside it
// that replaces the file only when the pass completed.
//
// The passes read and write through buffers of their own (ReadRecordsInto,
// WriteRecordsFrom), so any of them may run while another operation holds
// the shared page buffer.
#include <cstdint>
#include <string>
#include <vector>

#include "core/path_records.hpp"
#include "core/record_channels.hpp"

namespace drawing {

// An open record channel, closed when it goes out of scope.
class TChannel {
 public:
  TChannel() = default;
  TChannel(const TChannel&) = delete;
  TChannel& operator=(const TChannel&) = delete;
  ~TChannel() { Close(); }
  // Opens with core::OpenChannel; false when no channel was given.
  bool Open(const std::string& name, uint8_t kind, uint8_t accessMode = core::kAccessRead);
  void Close();
  int16_t id() const { return id_; }
  bool IsOpen() const { return id_ != 0; }
  core::TFile& file() const { return core::ChannelFiles[id_]; }
  int32_t RecordCount() const;
  // Up to n 13-byte records into the buffer; false on a failed read.
  bool Read(core::TPathRecord* buffer, uint16_t n, uint16_t& read) const;
  // n records; false unless all were written.
  bool Write(const core::TPathRecord* buffer, uint16_t n) const;

 private:
  int16_t id_ = 0;
};

// A path file written anew: records go to name + ".~tmp", and Commit syncs
// that file and renames it over the name. Without a Commit the temporary
// file is removed and the file stays as it was.
class TReplacingFile {
 public:
  explicit TReplacingFile(std::string name);
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;
  ~TReplacingFile();
  bool IsOpen() const { return out_.IsOpen(); }
  const TChannel& channel() const { return out_; }
  // Buffered writes in blocks of up to 5000 records; false once a write failed.
  bool Put(const core::TPathRecord& record);
  bool Flush();
  bool failed() const { return failed_; }
  // True when every record reached the file and it replaced the old one.
  bool Commit();

 private:
  std::string name_, temp_;
  TChannel out_;
  std::vector<core::TPathRecord> block_;
  bool failed_ = false;
};

// A path file that records are appended to, each drawn in the view as it
// comes (raster op 13 in the given colour). Pages of core::kPageRecords go
// out as they fill; a failed write cuts the file back to what it held before
// and takes nothing more, so a file is never left with half a page.
class TPathAppend {
 public:
  TPathAppend() = default;
  TPathAppend(const TPathAppend&) = delete;
  TPathAppend& operator=(const TPathAppend&) = delete;
  ~TPathAppend() { Close(); }
  // The file is created when it is missing; false when it cannot be opened.
  bool Open(const std::string& name, int16_t colour);
  void Put(const core::TPathRecord& record);
  // The collected records to the file; false once a write failed.
  bool Flush();
  bool Close();
  bool failed() const { return failed_; }

 private:
  TChannel ch_;
  std::vector<core::TPathRecord> block_;
  int32_t before_ = 0;
  bool failed_ = false;
};

// The shared page buffer for work that may be asked for while another
// operation holds it (a preview inside a dialog): allocated for the scope
// when it is free; when it is held, its records are kept aside and put back
// at the end, so the holder finds them as it left them.
class TPageBufferUse {
 public:
  TPageBufferUse();
  TPageBufferUse(const TPageBufferUse&) = delete;
  TPageBufferUse& operator=(const TPageBufferUse&) = delete;
  ~TPageBufferUse();

 private:
  std::vector<core::TPathRecord> kept_;
  bool allocated_ = false;
};

}  // namespace drawing
