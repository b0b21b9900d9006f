/*
 * Whole-file reads, replacing writes and all-or-nothing appends built on the checked file
 * operations. Each body runs through Clean, so success leaves the caller's earlier IoErrorCode in
 * place and failure always leaves a nonzero code. A replace writes a sibling file ending in .~tmp
 * and moves it over the target only when the write is complete. An append cuts the file back to
 * its old length when the write falls short.
 */
#include "drawing/pass_files.hpp"

#include <limits>

#include "core/checked_files.hpp"

namespace drawing {
namespace {

constexpr int32_t kShortTransfer = 1011;
// The block writes take an int32_t length, so larger buffers are refused before any file is
// touched.
constexpr size_t kMaxBytes = size_t(std::numeric_limits<int32_t>::max());

// Runs step with IoErrorCode cleared; true when it left no error, and then
// the code from before is put back.
template <typename Step>
bool Clean(Step step) {
  const int32_t before = core::IoErrorCode;
  core::IoErrorCode = 0;
  // Example: a step that returns false without setting a code leaves 1011. An earlier code such as
  // 5 comes back only after a step that succeeds.
  const bool done = step() && core::IoErrorCode == 0;
  if (done) core::IoErrorCode = before;
  else if (core::IoErrorCode == 0) core::IoErrorCode = kShortTransfer;
  return done;
}

}  // namespace

bool ReadRecordFile(const std::string& name, int32_t recordSize, std::string& bytes) {
  bytes.clear();
  return Clean([&] {
    core::TFile f;
    core::FileAssign(f, name);
    core::FileReset(f, recordSize, core::kAccessRead);
    if (core::IoErrorCode != 0) return false;
    const int32_t count = core::FileRecordCount(f);
    int32_t read = 0;
    if (core::IoErrorCode == 0 && count > 0) {
      bytes.resize(size_t(count) * size_t(recordSize));
      core::FileBlockReadLong(f, bytes.data(), count, read);
    }
    core::FileClose(f);
    // A short read discards the partial bytes, so the caller gets the whole file or nothing. An
    // empty file reads as true with no bytes.
    if (read != count) bytes.clear();
    return read == count;
  });
}

bool ReplaceFileBytes(const std::string& name, const void* data, size_t bytes) {
  if (bytes > kMaxBytes) return Clean([] { return false; });
  const std::string temp = name + ".~tmp";
  const bool done = Clean([&] {
    core::TFile f;
    core::FileAssign(f, temp);
    core::FileRewrite(f, 1);
    int32_t written = 0;
    if (core::IoErrorCode == 0 && bytes > 0) core::FileBlockWriteLong(f, data, int32_t(bytes), written);
    // Sync must report 0 for the write to count as complete. An error from the later move sets
    // IoErrorCode, which Clean turns into failure, and the temp file is then deleted.
    const bool complete = core::IoErrorCode == 0 && size_t(written) == bytes && f.stream.Sync() == 0;
    core::FileClose(f);
    if (complete && core::IoErrorCode == 0) core::MoveFileReplacing(temp, name);
    return complete;
  });
  if (!done) core::DeleteFileIfPresent(temp);
  return done;
}

bool AppendFileBytes(const std::string& name, const void* data, size_t bytes) {
  if (bytes > kMaxBytes) return Clean([] { return false; });
  return Clean([&] {
    core::TFile f;
    core::FileAssign(f, name);
    if (!core::FileNameExists(name)) core::FileRewrite(f, 1);
    else core::FileReset(f, 1, core::kAccessReadWrite);
    if (core::IoErrorCode != 0) return false;
    // With record size 1 the record count is the byte length. The seek therefore goes to the end,
    // and before is the length to cut back to.
    const int32_t before = core::FileRecordCount(f);
    core::FileSeek(f, before);
    int32_t written = 0;
    if (core::IoErrorCode == 0 && bytes > 0) core::FileBlockWriteLong(f, data, int32_t(bytes), written);
    const bool complete = core::IoErrorCode == 0 && size_t(written) == bytes;
    if (!complete) {
      // Nothing of a failed append stays behind.
      const int32_t code = core::IoErrorCode;
      core::FileSeek(f, before);
      core::FileTruncate(f);
      // The code of the failed write is put back, so errors from the seek or truncate do not
      // replace it. A short write with no code becomes kShortTransfer in Clean.
      core::IoErrorCode = code;
    }
    core::FileClose(f);
    return complete;
  });
}

}  // namespace drawing
