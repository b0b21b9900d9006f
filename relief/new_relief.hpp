#pragma once
// A relief file made by a conversion (a picture, a TIFF, a packed relief)
// in place of what its target held.
//
// The file is written under a temporary name and put in place by Commit only
// when it is complete, so a failed or cancelled conversion leaves the target
// as it was. When the target is the relief work file, Commit also makes the
// undo point first (MoveReliefToBackup): "RELAR0.BAK" takes the old relief
// only when a new one replaces it, and a failure leaves both files alone.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/relief_header.hpp"
#include "relief/relief_stream.hpp"

namespace relief {

// Where a new work relief is written before it replaces "RELAR0.TMR".
inline constexpr const char* kReliefStagingName = "RELIMP.TMR";

class TNewReliefFile {
 public:
  explicit TNewReliefFile(const std::string& target);
  TNewReliefFile(const TNewReliefFile&) = delete;
  TNewReliefFile& operator=(const TNewReliefFile&) = delete;

  bool IsOpen() const { return writer_->IsOpen(); }
  bool Write(const void* bytes, int64_t count) { return writer_->Write(bytes, count); }
  bool WriteHeader(const core::TReliefHeader& header) { return writer_->WriteHeader(header); }
  bool RewriteHeader(const core::TReliefHeader& header) { return writer_->RewriteHeader(header); }
  // The file in place of the target; false (target unchanged) when anything
  // written, the undo point or a rename failed.
  bool Commit();

 private:
  bool workFile_ = false;
  std::string staging_;
  std::unique_ptr<TReliefFileWriter> writer_;
};

// The progress bar over a conversion's rows (unless it runs without one:
// the file dialog's previews convert TIFF pictures) and the Esc check after
// each row.
class TRowProgress {
 public:
  explicit TRowProgress(int32_t rows, bool bar = true);
  // After `done` rows: the bar advanced; false when the user confirmed an
  // Esc (IoErrorCode is then 1).
  bool Next(int32_t done);

 private:
  bool bar_;
};

// An UnDo point taken only when the relief work file really changes: while
// one lives, the first whole result put in place of the work file
// (InstallReliefFile) first copies the old relief into the UnDo chain
// (core::SaveReliefUndoCopy). A dialog left with Esc, a failed or cancelled
// operation thus leaves the UnDo points and the ReDo copies as they were, and
// a chain of changes (a picture imported, then smoothed) is one point.
class TUndoPointOnChange {
 public:
  TUndoPointOnChange();
  ~TUndoPointOnChange();
  TUndoPointOnChange(const TUndoPointOnChange&) = delete;
  TUndoPointOnChange& operator=(const TUndoPointOnChange&) = delete;

 private:
  bool outerArmed_ = false;
  uint32_t pointsBefore_ = 0;
};

// The relief work file in "RELAR0.TMR" is meant (by its name, bare or with
// the work folder).
bool IsReliefWorkFile(const std::string& name);

// ---- Operations that replace a relief file -----------------------------------------------
//
// An operation reads a relief and writes its result as a new file; only a
// result that is a whole relief (its head agrees with its size) takes the
// relief's place, the old file then becoming its backup ("RELAR0.BAK" for
// the work file, the name with ".BAK" for any other). A cancel or a failure
// changes neither file and says why: an info line for a cancel, a message
// for a failure.

// Writes the result of reading `source` into `target`; false when it
// failed or was cancelled, with the reason in FileErrorState or IoErrorCode
// (1: cancelled).
using TReliefWrite = std::function<bool(const std::string& source, const std::string& target)>;

// `write` with the file as its source and a staging file beside it as its
// target, then the result in place. keepBackup: the backup stays as it is
// (a chain of operations backs up once, at its start). resultBytes: the
// space the result needs (-1: the file's own size); less free space on the
// work folder's drive refuses the operation (error text 59). True when
// the file was replaced.
bool ReplaceReliefFile(const std::string& name, const TReliefWrite& write, bool keepBackup = false,
                       int64_t resultBytes = -1);
// The same for the relief work file; false without relief data (nothing shown).
bool ReplaceWorkRelief(const TReliefWrite& write, bool keepBackup = false, int64_t resultBytes = -1);
// A whole staged relief file put in place of `name` (see above); false
// (both files as they were, the staging file removed) when it is not whole
// or a rename failed.
bool InstallReliefFile(const std::string& staging, const std::string& name, bool keepBackup);

}  // namespace relief
