#include "ui/picture_archive.hpp"

#include "core/checked_files.hpp"
#include "platform/file_stream.hpp"
#include "platform/files.hpp"

namespace ui {

namespace {

uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Where the archive's bytes come from: a file read piece by piece, or memory.
class TArchiveSource {
 public:
  virtual ~TArchiveSource() = default;
  virtual int64_t Size() const = 0;
  // Exactly count bytes from position, or false.
  virtual bool ReadAt(int64_t position, void* buffer, size_t count) = 0;
};

class TFileSource final : public TArchiveSource {
 public:
  TFileSource(platform::FileStream& f, int64_t size) : f_(f), size_(size) {}
  int64_t Size() const override { return size_; }
  bool ReadAt(int64_t position, void* buffer, size_t count) override {
    if (f_.Seek(position) != 0) return false;
    int err = 0;
    return f_.Read(buffer, count, err) == count && err == 0;
  }

 private:
  platform::FileStream& f_;
  int64_t size_;
};

class TMemorySource final : public TArchiveSource {
 public:
  explicit TMemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  int64_t Size() const override { return int64_t(bytes_.size()); }
  bool ReadAt(int64_t position, void* buffer, size_t count) override {
    if (position < 0 || uint64_t(position) > bytes_.size() || count > bytes_.size() - size_t(position)) return false;
    if (count > 0) std::memcpy(buffer, bytes_.data() + position, count);
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
};

// The directory: N entries and the end entry, checked against the file:
// every name of at most 39 characters, offsets never decreasing, the end
// entry's offset (and so every member) inside the file.
struct TArchiveDirectory {
  int64_t base = 0;  // 11 + 44 N: where the offsets count from
  int32_t count = 0;
  std::vector<uint8_t> entries;  // (N + 1) x 44 bytes

  const uint8_t* Entry(int32_t k) const { return entries.data() + size_t(k) * kArchiveEntrySize; }
  uint32_t Offset(int32_t k) const { return ReadU32(Entry(k) + 1 + kArchiveNameLength); }
};

bool ReadDirectory(TArchiveSource& src, TArchiveDirectory& dir) {
  const int64_t fileSize = src.Size();
  uint8_t head[kArchiveHeadSize];
  if (fileSize < kArchiveHeadSize || !src.ReadAt(0, head, sizeof head)) return false;
  const int32_t n = int32_t(ReadU32(head + kArchiveCountOffset));
  if (n < 0) return false;
  const int64_t tableBytes = int64_t(kArchiveEntrySize) * (int64_t(n) + 1);
  if (kArchiveHeadSize + tableBytes > fileSize) return false;
  dir.count = n;
  dir.base = kArchiveHeadSize + int64_t(kArchiveEntrySize) * n;
  dir.entries.resize(size_t(tableBytes));
  if (!src.ReadAt(kArchiveHeadSize, dir.entries.data(), dir.entries.size())) return false;
  uint32_t previous = 0;
  for (int32_t k = 0; k <= n; ++k) {
    if (dir.Entry(k)[0] > kArchiveNameLength || dir.Offset(k) < previous) return false;
    previous = dir.Offset(k);
  }
  return dir.base + int64_t(previous) <= fileSize;
}

int32_t FindMember(const TArchiveDirectory& dir, const std::string& name) {
  if (name.size() > size_t(kArchiveNameLength)) return -1;
  for (int32_t k = 0; k < dir.count; ++k) {
    const uint8_t* e = dir.Entry(k);
    if (e[0] == name.size() && name.compare(0, name.size(), reinterpret_cast<const char*>(e + 1), e[0]) == 0)
      return k;
  }
  return -1;
}

bool ReadMember(TArchiveSource& src, const std::string& member, std::vector<uint8_t>& data) {
  data.clear();
  TArchiveDirectory dir;
  if (!ReadDirectory(src, dir)) return false;
  std::string name = member;
  UpperCaseText(name);
  const int32_t k = FindMember(dir, name);
  if (k < 0) return false;
  const uint32_t start = dir.Offset(k), end = dir.Offset(k + 1);
  data.resize(end - start);
  if (!data.empty() && !src.ReadAt(dir.base + start, data.data(), data.size())) {
    data.clear();
    return false;
  }
  return true;
}

}  // namespace

void UpperCaseText(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
}

bool ReadArchiveMember(const std::string& archive, const std::string& member, std::vector<uint8_t>& data) {
  data.clear();
  platform::FileStream f;
  if (f.Open(archive, platform::OpenMode::Read) != 0) return false;
  int err = 0;
  const int64_t size = f.Size(err);
  if (err != 0) return false;
  TFileSource src(f, size);
  return ReadMember(src, member, data);
}

bool ReadArchiveMemberFromBytes(std::span<const uint8_t> archive, const std::string& member,
                                std::vector<uint8_t>& data) {
  TMemorySource src(archive);
  return ReadMember(src, member, data);
}

bool ExtractArchiveMember(const std::string& archive, const std::string& member, const std::string& output) {
  std::vector<uint8_t> data;
  if (ReadArchiveMember(archive, member, data) && platform::WriteFileReplacing(output, data.data(), data.size()) == 0)
    return true;
  core::DeleteFileIfPresent(output);
  return false;
}

}  // namespace ui
