/*
 * Puts new relief files in place of old ones through a staging file, which a TReliefWrite callback
 * or a TNewReliefFile writer fills. InstallReliefFile moves it over the target only when
 * ReliefFileIsWhole accepts it, first renaming the old file to its backup. ReplaceReliefFile
 * always ends there; TNewReliefFile::Commit does so only for the work file. The shared flags
 * undoArmed and undoPointsTaken link TUndoPointOnChange guards to that step, so that the first
 * install into the work file under an armed guard saves one UnDo copy. Errors travel in
 * core::IoErrorCode and core::FileErrorState, which the steps clear and then put back.
 */
#include "relief/new_relief.hpp"

#include "core/checked_files.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/path_files.hpp"
#include "core/work_backup.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_rows.hpp"
#include "ui/info_lines.hpp"
#include "ui/progress_bar.hpp"

namespace relief {

namespace {

constexpr uint16_t kTextDiskFull = 59;
constexpr uint16_t kTextCancelled = 4400, kTextFailed = 4401, kTextTooLarge = 4402, kTextTooSmall = 4403;
constexpr uint16_t kTextNoCells = 4404;
constexpr int16_t kCropEmpty = 2, kBorderTooWide = 4;
constexpr int16_t kInfoBackground = 261, kInfoText = 12;

// Where the result of an operation on a relief file is written first.
std::string StagingOf(const std::string& name) {
  // The work file always stages under kReliefStagingName; any other file stages beside itself with
  // ".NEW" added, e.g. X.TMR stages as X.TMR.NEW.
  return IsReliefWorkFile(name) ? ReliefFilePath(kReliefStagingName) : ReliefFilePath(name) + ".NEW";
}

// The armed UnDo point (TUndoPointOnChange) and the points it has taken.
bool undoArmed = false;
// A guard compares this count with its value at construction to learn whether a point was taken
// inside it.
uint32_t undoPointsTaken = 0;

void TakeArmedUndoPoint(const std::string& name) {
  // The flag is cleared before saving, so later installs under the same guard take no further
  // point.
  if (!undoArmed || !IsReliefWorkFile(name)) return;
  undoArmed = false;
  ++undoPointsTaken;
  // A backup that cannot be made is reported there; the change goes on.
  const int32_t io = core::IoErrorCode;
  core::SaveReliefUndoCopy();
  // Restoring the code keeps a failed backup from being read as a failure of the change itself.
  core::IoErrorCode = io;
}

// A value of 1 in either flag is a user's cancel, as TRowProgress::Next leaves it.
bool Cancelled() { return core::IoErrorCode == 1 || core::FileErrorState == 1; }

// Why an operation changed nothing, told the user.
void TellWhy() {
  if (Cancelled()) {
    ui::WriteInfoLine(1, core::LanguageText(kTextCancelled, -39), kInfoBackground, kInfoText);
    return;
  }
  uint16_t text = kTextFailed;
  // A border that is too wide shares the too-large text; any other state gets the general failure
  // text.
  if (core::FileErrorState == kReliefTooLarge || core::FileErrorState == kBorderTooWide) text = kTextTooLarge;
  else if (core::FileErrorState == kReliefTooSmall) text = kTextTooSmall;
  else if (core::FileErrorState == kCropEmpty) text = kTextNoCells;
  core::ShowWarning(core::LanguageText(text, -39));
}

}  // namespace

bool IsReliefWorkFile(const std::string& name) {
  return ReliefFilePath(name) == ReliefFilePath(ReliefWorkFileName());
}

TNewReliefFile::TNewReliefFile(const std::string& target) : workFile_(IsReliefWorkFile(target)) {
  // Only the work file is written under the staging name; any other target's writer opens the
  // target path itself.
  staging_ = ReliefFilePath(workFile_ ? std::string(kReliefStagingName) : target);
  writer_ = std::make_unique<TReliefFileWriter>(staging_);
}

// Saves the enclosing guard's flag and point count, then arms, so nested guards share one flag.
TUndoPointOnChange::TUndoPointOnChange() : outerArmed_(undoArmed), pointsBefore_(undoPointsTaken) {
  undoArmed = true;
}

// An outer guard stays armed only while no point was taken inside.
TUndoPointOnChange::~TUndoPointOnChange() { undoArmed = outerArmed_ && undoPointsTaken == pointsBefore_; }

bool TNewReliefFile::Commit() {
  if (!writer_->Commit()) return false;
  return !workFile_ || InstallReliefFile(staging_, ReliefWorkFileName(), false);
}

TRowProgress::TRowProgress(int32_t rows, bool bar) : bar_(bar) {
  if (bar_) ui::ProgressStart(rows);
}

bool TRowProgress::Next(int32_t done) {
  // Esc is checked after every row even without a bar, so bar-less conversions can still be
  // cancelled.
  if (bar_) ui::ProgressStep(done);
  return !ui::CheckEscCancel();
}

// ---- Operations that replace a relief file -----------------------------------------------

bool InstallReliefFile(const std::string& staging, const std::string& name, bool keepBackup) {
  const std::string target = ReliefFilePath(name), backup = ReliefFilePath(core::BackupNameOfFile(name));
  // Wholeness is checked before the undo point, so a broken result never costs an UnDo copy.
  if (!ReliefFileIsWhole(staging)) {
    core::DeleteFileIfPresent(staging);
    return false;
  }
  TakeArmedUndoPoint(name);
  const int32_t before = core::IoErrorCode;
  // Cleared so the renames' own errors can be read; the caller's value returns only on success.
  core::IoErrorCode = 0;
  const bool moveOld = !keepBackup && core::FileNameExists(target);
  if (moveOld) core::RenameFileReplacing(target, backup);
  // Runs only if moving the old file succeeded, so a failed backup move leaves the target
  // untouched.
  if (core::IoErrorCode == 0) core::RenameFileReplacing(staging, target);
  const bool done = core::IoErrorCode == 0;
  if (done) {
    core::IoErrorCode = before;
  } else {
    // The old relief goes back where it was when it had already moved.
    if (moveOld && !core::FileNameExists(target)) core::RenameFileReplacing(backup, target);
    core::DeleteFileIfPresent(staging);
  }
  return done;
}

bool ReplaceReliefFile(const std::string& name, const TReliefWrite& write, bool keepBackup, int64_t resultBytes) {
  const std::string source = ReliefFilePath(name), staging = StagingOf(name);
  if (resultBytes < 0) resultBytes = core::FileByteSize(source);
  const int64_t free = core::DiskFreeBytes(0);
  // A negative free size does not refuse; otherwise free space must exceed the result, e.g. 1000
  // bytes free for a 1000-byte result refuses.
  if (free >= 0 && free <= resultBytes) {
    core::ShowErrorText(kTextDiskFull);
    return false;
  }
  core::DeleteFileIfPresent(staging);
  const int32_t ioBefore = core::IoErrorCode;
  core::IoErrorCode = 0;
  core::FileErrorState = 0;
  // Short-circuit order: no install follows a failed write, nor a write that returned true while a
  // cancel was raised.
  bool done = write(source, staging) && !Cancelled() && InstallReliefFile(staging, name, keepBackup);
  if (!done) {
    core::DeleteFileIfPresent(staging);
    TellWhy();
  } else {
    core::IoErrorCode = ioBefore;
  }
  return done;
}

bool ReplaceWorkRelief(const TReliefWrite& write, bool keepBackup, int64_t resultBytes) {
  if (!WorkReliefHasData()) return false;
  return ReplaceReliefFile(ReliefWorkFileName(), write, keepBackup, resultBytes);
}

}  // namespace relief
