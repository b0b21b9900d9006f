#include "relief/new_relief.hpp"

#include "core/checked_files.hpp"
#include "core/path_files.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_header.hpp"
#include "ui/info_lines.hpp"
#include "ui/progress_bar.hpp"

namespace relief {

bool IsReliefWorkFile(const std::string& name) {
  return ReliefFilePath(name) == ReliefFilePath(ReliefWorkFileName());
}

TNewReliefFile::TNewReliefFile(const std::string& target) : workFile_(IsReliefWorkFile(target)) {
  staging_ = ReliefFilePath(workFile_ ? std::string(kReliefStagingName) : target);
  writer_ = std::make_unique<TReliefFileWriter>(staging_);
}

bool TNewReliefFile::Commit() {
  if (!writer_->Commit()) return false;
  if (!workFile_) return true;
  const std::string work = ReliefFilePath(ReliefWorkFileName());
  const int32_t before = core::IoErrorCode;
  core::IoErrorCode = 0;
  MoveReliefToBackup();
  if (core::IoErrorCode == 0) core::RenameFileReplacing(staging_, work);
  const bool done = core::IoErrorCode == 0;
  if (done) {
    core::IoErrorCode = before;
  } else {
    // The old relief goes back where it was when it had already moved.
    if (!core::FileNameExists(work)) core::RenameFileReplacing(ReliefFilePath(kReliefBackupName), work);
    core::DeleteFileIfPresent(staging_);
  }
  return done;
}

TRowProgress::TRowProgress(int32_t rows, bool bar) : bar_(bar) {
  if (bar_) ui::ProgressStart(rows);
}

bool TRowProgress::Next(int32_t done) {
  if (bar_) ui::ProgressStep(done);
  return !ui::CheckEscCancel();
}

bool InstallReliefFile(const std::string& staging, const std::string& name, bool keepBackup) {
  const std::string target = ReliefFilePath(name), backup = ReliefFilePath(core::BackupNameOfFile(name));
  core::TReliefHeader h{};
  ReadReliefFileHeader(staging, h);
  if (!core::ReliefSizeFits(h, core::FileByteSize(staging))) {
    core::DeleteFileIfPresent(staging);
    return false;
  }
  const int32_t before = core::IoErrorCode;
  core::IoErrorCode = 0;
  const bool moveOld = !keepBackup && core::FileNameExists(target);
  if (moveOld) core::RenameFileReplacing(target, backup);
  if (core::IoErrorCode == 0) core::RenameFileReplacing(staging, target);
  const bool done = core::IoErrorCode == 0;
  if (done) {
    core::IoErrorCode = before;
  } else {
    if (moveOld && !core::FileNameExists(target)) core::RenameFileReplacing(backup, target);
    core::DeleteFileIfPresent(staging);
  }
  return done;
}

bool ReplaceWorkRelief(const TReliefWrite& write, bool keepBackup, int64_t) {
  if (!WorkReliefHasData()) return false;
  const std::string staging = ReliefFilePath(kReliefStagingName);
  core::DeleteFileIfPresent(staging);
  core::FileErrorState = 0;
  const bool done = write(ReliefFilePath(ReliefWorkFileName()), staging) &&
                    InstallReliefFile(staging, ReliefWorkFileName(), keepBackup);
  if (!done) core::DeleteFileIfPresent(staging);
  return done;
}

}  // namespace relief
