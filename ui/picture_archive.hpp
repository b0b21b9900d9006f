#pragma once
// The picture archives: one file that holds the header and logo pictures of
// the dialogs ("ZqsBiPrg.DAT") and one with the pictures of the input forms
// ("ZqsBild.DAT"), so that the program folder does not fill up with small
// picture files. Both are made at build time by tools/make_archive.
//
// Layout (little-endian):
//   bytes 0-6          a mark of our own, never read
//   bytes 7-10         i32 N, the number of members
//   11 + 44 k          entry k (k < N): string[39] name (length byte and up
//                      to 39 characters, upper case), u32 data offset
//   11 + 44 N          the end entry, same layout, empty name: its offset is
//                      the end of the last member's data
//   from 11 + 44 N     the data; every offset counts from here, so the end
//                      entry itself takes the first 44 bytes
// Member k is the bytes from base + offset(k) up to base + offset(k + 1).
//
// The archive is outside input: a head whose count or offsets do not fit the
// file is refused as a whole, and nothing is read beyond the file's end.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

inline constexpr char kPictureArchiveName[] = "ZqsBiPrg.DAT";
inline constexpr char kFormPictureArchiveName[] = "ZqsBild.DAT";

inline constexpr int32_t kArchiveHeadSize = 11;
inline constexpr int32_t kArchiveCountOffset = 7;
inline constexpr int32_t kArchiveEntrySize = 44;
inline constexpr int32_t kArchiveNameLength = 39;
inline constexpr char kArchiveMark[7] = {'H', 'V', 'P', 'I', 'C', '1', 0x1A};

#pragma pack(push, 1)
struct TPictureArchiveEntry {
  uint8_t nameLength;
  char name[kArchiveNameLength];
  uint32_t offset;
};
#pragma pack(pop)
static_assert(sizeof(TPictureArchiveEntry) == kArchiveEntrySize);

// Letters a..z to A..Z; every other byte stays (so does every umlaut).
void UpperCaseText(std::string& text);

// The member's bytes into `data`. False, with `data` empty, when the archive
// cannot be read, its head is damaged or no member has that name. The name
// is compared in upper case.
bool ReadArchiveMember(const std::string& archive, const std::string& member, std::vector<uint8_t>& data);
// The same on the bytes of a whole archive in memory.
bool ReadArchiveMemberFromBytes(std::span<const uint8_t> archive, const std::string& member,
                                std::vector<uint8_t>& data);

// The member copied into the file `output` (written whole or not at all).
// False when ReadArchiveMember fails or the file cannot be written; then no
// file of that name is left behind, so a caller never takes an older
// extraction for this one.
bool ExtractArchiveMember(const std::string& archive, const std::string& member, const std::string& output);

// ---- Making archives (header-only: the build's archive tool uses it too) ----------

struct TArchiveMember {
  std::string name;           // stored upper-cased, cut to 39 characters
  std::vector<uint8_t> data;
};

// The bytes of an archive holding the members in the given order. Names are
// upper-cased (a..z only) and cut to 39 characters; the name bytes behind a
// name's length stay zero.
inline std::vector<uint8_t> EncodePictureArchive(const std::vector<TArchiveMember>& members) {
  const size_t n = members.size();
  size_t total = 0;
  for (const TArchiveMember& m : members) total += m.data.size();
  std::vector<uint8_t> out(size_t(kArchiveHeadSize) + size_t(kArchiveEntrySize) * (n + 1), 0);
  std::memcpy(out.data(), kArchiveMark, sizeof kArchiveMark);
  const int32_t count = int32_t(n);
  std::memcpy(out.data() + kArchiveCountOffset, &count, 4);
  // Offsets count from the end entry's first byte, which the end entry fills.
  uint32_t offset = uint32_t(kArchiveEntrySize);
  for (size_t k = 0; k <= n; ++k) {
    TPictureArchiveEntry e{};
    if (k < n) {
      std::string name = members[k].name.substr(0, size_t(kArchiveNameLength));
      for (char& c : name)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
      e.nameLength = uint8_t(name.size());
      std::memcpy(e.name, name.data(), name.size());
    }
    e.offset = offset;
    std::memcpy(out.data() + kArchiveHeadSize + kArchiveEntrySize * k, &e, sizeof e);
    if (k < n) offset += uint32_t(members[k].data.size());
  }
  out.reserve(out.size() + total);
  for (const TArchiveMember& m : members) out.insert(out.end(), m.data.begin(), m.data.end());
  return out;
}

}  // namespace ui
