#pragma once
// An open file, read and written by byte position: the primitive under the
// program's record files, text files and its journal. Errors are errno
// numbers, 0 = none.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class OpenMode : uint8_t {
  Read,       // existing file, read only
  ReadWrite,  // existing file, read and write
  Create,     // new or emptied file, read and write
  Append,     // existing or new file, writes go to the end
};

class FileStream {
 public:
  FileStream() = default;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;
  FileStream(FileStream&& other) noexcept;
  FileStream& operator=(FileStream&& other) noexcept;
  ~FileStream();

  // The name is Windows-1252, found without regard to case when it exists.
  int Open(const std::string& path, OpenMode mode);
  int Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Bytes read; 0 at the end. err is set on a failure.
  size_t Read(void* buf, size_t count, int& err);
  // The same from `position` on, leaving the stream's own position alone:
  // several threads may read one open file at once.
  size_t ReadAt(void* buf, size_t count, int64_t position, int& err) const;
  // Bytes written; fewer than count only with err set.
  size_t Write(const void* buf, size_t count, int& err);
  int Seek(int64_t position);
  int64_t Position() const { return position_; }
  int64_t Size(int& err) const;
  int Truncate(int64_t size);
  int Sync();

 private:
  int fd_ = -1;
  int64_t position_ = 0;
  bool append_ = false;
  // The open file, for the write counts of FileIdentity (0 when read only).
  uint64_t device_ = 0, inode_ = 0;
};

}  // namespace platform
