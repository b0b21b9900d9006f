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

// The relief work file in "RELAR0.TMR" is meant (by its name, bare or with
// the work folder).
bool IsReliefWorkFile(const std::string& name);

// A whole staged relief file put in place of `name`, whose old content
// becomes its backup ("RELAR0.BAK" for the work file, the name with ".BAK"
// for any other) unless keepBackup. False (both files as they were, the
// staging file removed) when the staged file is not a whole relief or a
// rename failed.
bool InstallReliefFile(const std::string& staging, const std::string& name, bool keepBackup);

// Writes the result of reading `source` into `target`; false when it
// failed or was cancelled, with the reason in FileErrorState or IoErrorCode.
using TReliefWrite = std::function<bool(const std::string& source, const std::string& target)>;
// `write` with the relief work file as its source and a staging file beside
// it as its target, then the result in place of the work file (see
// InstallReliefFile). False, both files as they were, without relief data
// or when writing or installing failed.
bool ReplaceWorkRelief(const TReliefWrite& write, bool keepBackup = false, int64_t resultBytes = -1);

}  // namespace relief
