/*
 * Wraps a POSIX descriptor as a stream that keeps its own byte position: reads and non-append
 * writes use pread and pwrite at that position, so the kernel's file offset matters only in append
 * mode. Open keeps the file's device and inode for every mode but Read and passes them to
 * NoteFileWritten at the open and before each Write and Truncate, which feeds the counts
 * ReadFileIdentity compares. Moves hand over the descriptor and leave the source closed.
 */
#include "platform/file_stream.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.hpp"

namespace platform {

FileStream::FileStream(FileStream&& other) noexcept
    : fd_(other.fd_), position_(other.position_), append_(other.append_), device_(other.device_), inode_(other.inode_) {
  // Marks the source closed so that its destructor does not close the descriptor now owned here.
  other.fd_ = -1;
}

FileStream& FileStream::operator=(FileStream&& other) noexcept {
  if (this != &other) {
    // The self-check above keeps this from closing the descriptor about to be taken over.
    Close();
    fd_ = other.fd_;
    position_ = other.position_;
    append_ = other.append_;
    device_ = other.device_, inode_ = other.inode_;
    other.fd_ = -1;
  }
  return *this;
}

FileStream::~FileStream() { Close(); }

int FileStream::Open(const std::string& path, OpenMode mode) {
  Close();
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::Read: flags |= O_RDONLY; break;
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
    case OpenMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case OpenMode::Append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
  }
  const int fd = ::open(OsPath(path).c_str(), flags, 0666);
  if (fd < 0) return errno;
  struct stat st;
  const bool known = ::fstat(fd, &st) == 0;
  // A folder can be opened read-only without error, so it is refused here with EISDIR.
  if (known && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return EISDIR;
  }
  // Counted at the open (an O_TRUNC empties the file) and at every write.
  device_ = inode_ = 0;
  // A Read-mode stream keeps device and inode at 0.
  if (known && mode != OpenMode::Read) {
    device_ = uint64_t(st.st_dev), inode_ = uint64_t(st.st_ino);
    NoteFileWritten(device_, inode_);
  }
  fd_ = fd;
  position_ = 0;
  append_ = mode == OpenMode::Append;
  return 0;
}

int FileStream::Close() {
  if (fd_ < 0) return 0;
  const int r = ::close(fd_);
  fd_ = -1;
  return r == 0 ? 0 : errno;
}

size_t FileStream::Read(void* buf, size_t count, int& err) {
  const size_t done = ReadAt(buf, count, position_, err);
  position_ += int64_t(done);
  return done;
}

size_t FileStream::ReadAt(void* buf, size_t count, int64_t position, int& err) const {
  err = 0;
  if (fd_ < 0) return err = EBADF, 0;
  size_t done = 0;
  while (done < count) {
    // pread may return fewer bytes than asked; the loop goes on at position + done, retries EINTR,
    // and stops at 0 (end of file), so a short result with err 0 means the end was reached.
    const ssize_t n = ::pread(fd_, static_cast<char*>(buf) + done, count - done, position + int64_t(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0) break;
    done += size_t(n);
  }
  return done;
}

size_t FileStream::Write(const void* buf, size_t count, int& err) {
  err = 0;
  if (fd_ < 0) return err = EBADF, 0;
  // Counted once per call, before any byte is written.
  NoteFileWritten(device_, inode_);
  size_t done = 0;
  while (done < count) {
    // With O_APPEND the kernel puts each write at the end, so position_ then only counts the bytes
    // written, not where they landed.
    const ssize_t n = append_ ? ::write(fd_, static_cast<const char*>(buf) + done, count - done)
                              : ::pwrite(fd_, static_cast<const char*>(buf) + done, count - done, position_ + int64_t(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += size_t(n);
  }
  position_ += int64_t(done);
  return done;
}

int FileStream::Seek(int64_t position) {
  if (fd_ < 0) return EBADF;
  // A position past the end is accepted; a later pwrite there leaves a gap before the new bytes.
  if (position < 0) return EINVAL;
  position_ = position;
  return 0;
}

int64_t FileStream::Size(int& err) const {
  err = 0;
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    err = fd_ < 0 ? EBADF : errno;
    return 0;
  }
  return int64_t(st.st_size);
}

int FileStream::Truncate(int64_t size) {
  if (fd_ < 0) return EBADF;
  NoteFileWritten(device_, inode_);
  return ::ftruncate(fd_, size) == 0 ? 0 : errno;
}

int FileStream::Sync() {
  if (fd_ < 0) return EBADF;
  return ::fsync(fd_) == 0 ? 0 : errno;
}

}  // namespace platform
