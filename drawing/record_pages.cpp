/*
 * Implements the self-closing channel, the appending and replacing path-file writers, and the
 * page-buffer guard. TChannel holds a core channel id, 0 when closed, that the writers go through.
 * TPathAppend draws each record and writes full pages at the end of the file. TReplacingFile
 * writes a temporary file and renames it over the target on Commit. TPageBufferUse allocates the
 * shared path page buffer for its scope, or saves its contents and restores them.
 */
#include "drawing/record_pages.hpp"

#include <algorithm>
#include <utility>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/path_files.hpp"
#include "ui/path_drawing.hpp"

namespace drawing {

bool TChannel::Open(const std::string& name, uint8_t kind, uint8_t accessMode) {
  // Closing first means one object never holds two ids.
  Close();
  // OpenChannel sets id_; success is judged only by a non-zero id.
  core::OpenChannel(name, kind, id_, accessMode);
  return id_ != 0;
}

void TChannel::Close() {
  if (id_ != 0) core::CloseChannel(id_);
  id_ = 0;
}

int32_t TChannel::RecordCount() const { return id_ != 0 ? core::FileRecordCount(file()) : 0; }

bool TChannel::Read(core::TPathRecord* buffer, uint16_t n, uint16_t& read) const {
  return core::ReadRecordsInto(id_, buffer, n, read);
}

bool TChannel::Write(const core::TPathRecord* buffer, uint16_t n) const {
  uint16_t written = 0;
  // A short write counts as a failure.
  return core::WriteRecordsFrom(id_, buffer, n, written) && written == n;
}

bool TPathAppend::Open(const std::string& name, int16_t colour) {
  Close();
  failed_ = false;
  core::CreateFileIfMissing(name);
  if (!ch_.Open(name, core::kChannelPath, core::kAccessReadWrite)) return false;
  // The count before appending lets a failed write cut the file back to it; the channel is then
  // placed at the end.
  before_ = ch_.RecordCount();
  core::SeekChannel(ch_.id(), before_);
  core::SetDrawMode(13, colour);
  return true;
}

void TPathAppend::Put(const core::TPathRecord& record) {
  ui::DrawVectorRecord(record);
  block_.push_back(record);
  // A full page is written at once; Put ignores the result, which failed(), Flush and Close
  // report.
  if (block_.size() >= core::kPageRecords) Flush();
}

bool TPathAppend::Flush() {
  if (!ch_.IsOpen()) failed_ = true;  // a file that could not be opened takes nothing
  if (!failed_ && !block_.empty() && !ch_.Write(block_.data(), uint16_t(block_.size()))) {
    failed_ = true;
    core::SeekChannel(ch_.id(), before_);  // the file keeps what it held
    core::FileTruncate(ch_.file());
  }
  // The block is emptied even after a failure, so records put after it are dropped.
  block_.clear();
  return !failed_;
}

bool TPathAppend::Close() {
  if (!ch_.IsOpen()) return false;
  const bool ok = Flush();
  ch_.Close();
  // Ends the polyline drawn from the appended records.
  ui::FlushPathPolyline();
  return ok;
}

TReplacingFile::TReplacingFile(std::string name) : name_(std::move(name)), temp_(name_ + ".~tmp") {
  block_.reserve(core::kPageRecords);
  // An open failure marks the writer failed, so Put and Commit return false.
  if (!out_.Open(temp_, core::kChannelPathNew, core::kAccessReadWrite)) failed_ = true;
}

TReplacingFile::~TReplacingFile() {
  // Still open means no Commit ran: the temporary file is removed and the named file is left
  // untouched.
  if (out_.IsOpen()) {
    out_.Close();
    core::DeleteFileIfPresent(temp_);
  }
}

bool TReplacingFile::Put(const core::TPathRecord& record) {
  block_.push_back(record);
  if (block_.size() == core::kPageRecords) return Flush();
  return !failed_;
}

bool TReplacingFile::Flush() {
  if (!failed_ && !block_.empty() && !out_.Write(block_.data(), uint16_t(block_.size()))) failed_ = true;
  block_.clear();
  return !failed_;
}

bool TReplacingFile::Commit() {
  if (!out_.IsOpen()) return false;
  Flush();
  // The data is synced before the rename, and a failed sync aborts the replace.
  if (!failed_ && out_.file().stream.Sync() != 0) failed_ = true;
  out_.Close();
  if (!failed_) {
    // The global error code is cleared so that only the move's error is seen; it is put back when
    // the move worked and keeps the move's code when it failed.
    const int32_t before = core::IoErrorCode;
    core::IoErrorCode = 0;
    core::MoveFileReplacing(temp_, name_);
    if (core::IoErrorCode != 0) failed_ = true;
    else core::IoErrorCode = before;
  }
  if (failed_) core::DeleteFileIfPresent(temp_);
  return !failed_;
}

TPageBufferUse::TPageBufferUse() {
  // A null buffer is free and is allocated for the scope; otherwise kPageBufferRecords records are
  // copied aside.
  if (core::PathPageBuffer == nullptr) {
    core::RecordBuffers(core::kChannelPath, true);
    allocated_ = true;
  } else {
    kept_.assign(core::PathPageBuffer, core::PathPageBuffer + core::kPageBufferRecords);
  }
}

TPageBufferUse::~TPageBufferUse() {
  // Frees what this object allocated, or copies the saved records back if the buffer still exists.
  if (allocated_) core::RecordBuffers(core::kChannelPath, false);
  else if (core::PathPageBuffer != nullptr) std::copy(kept_.begin(), kept_.end(), core::PathPageBuffer);
}

}  // namespace drawing
