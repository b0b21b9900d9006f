/*
 * Checks the picture archive format from both sides: EncodePictureArchive builds an archive from
 * named members, and ReadArchiveMember, ReadArchiveMemberFromBytes and ExtractArchiveMember find a
 * member by name in any letter case and return all its bytes. Each test writes its archives into
 * the fixture's work folder. One test pins the byte layout: an 11-byte head with the member count
 * at byte 7, one 44-byte entry per member plus an end entry, then the data, with entry offsets
 * counted from the end entry. Damaged heads must be refused with the output cleared and no file
 * written. The archive encoded from the installed picture sources must match the one the build
 * produced.
 */
#include "ui/picture_archive.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/backend.hpp"
#include "platform/files.hpp"
#include "platform/images.hpp"
#include "test_support.hpp"
#include "work_folder.hpp"

namespace {

namespace fs = std::filesystem;

// Both roots come from build-time macros, so the tests find sources and fixtures wherever the
// build tree is.
const fs::path kArchiveSources = fs::path(HOLVANE_SOURCE_DIR) / "data/pictures/archive";
const std::string kFixtures = std::string(HOLVANE_TEST_FIXTURES) + "/pictures/";

// Overwrites four bytes at byte offset at with v in host byte order; the broken-head cases use it
// to plant a bad count or offset into an otherwise good archive.
void PutI32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

class PictureArchive : public test_support::WorkFolderTest {
 protected:
  PictureArchive() : WorkFolderTest("archive") {}

  void SetUp() override {
    // A fresh headless host is installed before every test, so no test relies on a backend left
    // over from another.
    platform::SetHost(platform::CreateHeadlessBackend(64, 64, "wait 100000\n"));
    // folder is the work folder that WorkFolderTest set up for the name given in the constructor.
    dir_ = folder;
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its path is handed back.
    std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return Path(name);
  }

  // Fixture pictures, a member of exactly 65,535 bytes and an empty member.
  std::vector<ui::TArchiveMember> Members() const {
    std::vector<ui::TArchiveMember> m;
    m.push_back({"bmp8.bmp", test_support::ReadFileBytes(kFixtures + "bmp8.bmp")});
    m.push_back({"Big.bin", std::vector<uint8_t>(65535)});
    // Fills the big member with bytes that are not all the same, so a read that starts at the
    // wrong offset or stops early cannot produce the expected bytes.
    for (size_t i = 0; i < m.back().data.size(); ++i) m.back().data[i] = uint8_t(i * 7 + i / 251);
    m.push_back({"empty.txt", {}});
    m.push_back({"gif_colour.gif", test_support::ReadFileBytes(kFixtures + "gif_colour.gif")});
    return m;
  }

  fs::path dir_;
};

TEST_F(PictureArchive, MembersAreFoundByNameInAnyCaseAndReadWhole) {
  const auto members = Members();
  const std::string archive = Write("A.DAT", ui::EncodePictureArchive(members));
  // Each name differs in case from the stored member at the same index, so matching must ignore
  // case.
  const char* asked[] = {"BMP8.BMP", "big.BIN", "empty.txt", "Gif_Colour.gif"};
  for (size_t k = 0; k < members.size(); ++k) {
    // The vector starts with one byte, so the test also proves the member replaces the old
    // contents; for empty.txt it must come back empty.
    std::vector<uint8_t> data{9};
    ASSERT_TRUE(ui::ReadArchiveMember(archive, asked[k], data)) << asked[k];
    EXPECT_EQ(data, members[k].data) << asked[k];
  }
  std::vector<uint8_t> big;
  ASSERT_TRUE(ui::ReadArchiveMember(archive, "big.bin", big));
  EXPECT_EQ(big.size(), 65535u);
}

TEST_F(PictureArchive, HeadLayoutIsTheOneTheProgramReads) {
  const auto bytes = ui::EncodePictureArchive({{"ab.gif", {1, 2, 3}}, {"C", {4}}});
  // Head, two entries, the end entry, then 4 bytes of data.
  ASSERT_EQ(bytes.size(), 11u + 3 * 44 + 4);
  // The member count is a 32-bit value at byte 7, right after the first seven bytes of the head.
  int32_t n;
  std::memcpy(&n, bytes.data() + 7, 4);
  EXPECT_EQ(n, 2);
  // Entry 0 starts at byte 11 with a length byte, here 6, followed by the name in upper case.
  EXPECT_EQ(bytes[11], 6);
  EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 18), "AB.GIF");
  uint32_t offsets[3];
  // Each entry's data offset sits 40 bytes into its 44-byte entry.
  for (int k = 0; k < 3; ++k) std::memcpy(&offsets[k], bytes.data() + 11 + 44 * k + 40, 4);
  EXPECT_EQ(offsets[0], 44u);  // counted from the end entry, which fills the first 44 bytes
  // 44 plus the 3 bytes of ab.gif gives 47; the next value, 48, adds the 1 byte of C, so the end
  // entry's offset marks the end of the data.
  EXPECT_EQ(offsets[1], 47u);
  EXPECT_EQ(offsets[2], 48u);
  EXPECT_EQ(bytes[11 + 88], 0);  // the end entry's name is empty
  EXPECT_EQ(bytes[11 + 44 * 2 + offsets[0]], 1);
}

TEST_F(PictureArchive, MissingMemberGivesFalseAndLeavesNoFile) {
  const std::string archive = Write("A.DAT", ui::EncodePictureArchive(Members()));
  const std::string out = Path("_out.gif");
  // The leftover file shows that a failed extraction removes whatever was already at the output
  // path.
  Write("_out.gif", {1, 2, 3});  // from an earlier extraction
  EXPECT_FALSE(ui::ExtractArchiveMember(archive, "NONE.GIF", out));
  EXPECT_FALSE(fs::exists(out));
  // The archive itself does not exist here, which must fail the same way a missing member does.
  EXPECT_FALSE(ui::ExtractArchiveMember(Path("NOARCHIVE.DAT"), "BMP8.BMP", out));
  EXPECT_FALSE(fs::exists(out));
  ASSERT_TRUE(ui::ExtractArchiveMember(archive, "gif_colour.gif", out));
  EXPECT_EQ(test_support::ReadFileBytes(out), test_support::ReadFileBytes(kFixtures + "gif_colour.gif"));
  // The empty name and the end entry's name match nothing.
  EXPECT_FALSE(ui::ExtractArchiveMember(archive, "", out));
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(PictureArchive, BrokenHeadsAreRefusedWithoutReadingBeyondTheFile) {
  const std::vector<uint8_t> good = ui::EncodePictureArchive({{"A.BMP", {1, 2, 3, 4}}, {"B.BMP", {5, 6}}});
  // The head is 11 bytes and each entry 44. The good archive's data is 4 + 2 = 6 bytes, so its end
  // offset is 44 + 6 = 50.
  const size_t entry0 = 11, entry1 = 11 + 44, end = 11 + 88;
  auto withCount = [&](uint32_t n) {
    auto b = good;
    PutI32(b, 7, n);
    return b;
  };
  auto withOffset = [&](size_t entry, uint32_t v) {
    auto b = good;
    PutI32(b, entry + 40, v);
    return b;
  };
  auto withNameLength = [&](uint8_t len) {
    auto b = good;
    b[entry0] = len;
    return b;
  };
  // Each case breaks one rule: a count above the two real entries, an offset beyond the data,
  // offsets that go down (40 after 44, or an end at 45 below B's 48), a name that cannot fit the
  // 39 bytes between the length byte and the offset, or a file cut inside the entries, the data or
  // the head.
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"N negative", withCount(uint32_t(-1))},
      {"N huge", withCount(0x7FFFFFFF)},
      {"N one too many", withCount(3)},
      {"end offset past the file", withOffset(end, 44 + 6 + 1)},
      {"member offset past the file", withOffset(entry1, 0xFFFFFF00u)},
      {"offsets decreasing", withOffset(entry1, 40)},
      {"end offset before the last member", withOffset(end, 45)},
      {"name longer than 39", withNameLength(200)},
      {"entries cut short", {good.begin(), good.begin() + 11 + 44 + 20}},
      {"data cut short", {good.begin(), good.end() - 1}},
      {"head only", {good.begin(), good.begin() + 11}},
      {"shorter than the head", {good.begin(), good.begin() + 10}},
      {"empty file", {}},
  };
  // Every broken file is tried through the file reader, the byte reader and extraction, for both
  // members.
  for (const auto& [name, bytes] : cases) {
    const std::string archive = Write("broken.DAT", bytes);
    for (const char* member : {"A.BMP", "B.BMP"}) {
      std::vector<uint8_t> data{1};
      EXPECT_FALSE(ui::ReadArchiveMember(archive, member, data)) << name << " " << member;
      // A failed read leaves the output vector empty, not holding the byte put in before the call.
      EXPECT_TRUE(data.empty()) << name;
      data = {1};
      EXPECT_FALSE(ui::ReadArchiveMemberFromBytes(bytes, member, data)) << name << " " << member;
      EXPECT_TRUE(data.empty()) << name;
    }
    // Extraction on a broken archive must not leave an output file behind.
    EXPECT_FALSE(ui::ExtractArchiveMember(archive, "A.BMP", Path("x.bmp"))) << name;
    EXPECT_FALSE(fs::exists(dir_ / "x.bmp")) << name;
  }
  // The sound archive and an archive without members.
  std::vector<uint8_t> data;
  EXPECT_TRUE(ui::ReadArchiveMember(Write("good.DAT", good), "b.bmp", data));
  EXPECT_EQ(data, (std::vector<uint8_t>{5, 6}));
  EXPECT_TRUE(ui::ReadArchiveMemberFromBytes(good, "a.bmp", data));
  EXPECT_EQ(data, (std::vector<uint8_t>{1, 2, 3, 4}));
  // An archive with no members holds only its head and end entry, and no name matches.
  EXPECT_FALSE(ui::ReadArchiveMember(Write("none.DAT", ui::EncodePictureArchive({})), "A.BMP", data));
}

TEST_F(PictureArchive, InstalledPicturesHaveTheSizesTheDialogsDraw) {
  struct Case {
    const char* member;
    int width, height, bits;
    bool bmp;
  };
  const Case cases[] = {{"_Info-Quorvel.gif", 393, 99, 8, false},
                        {"_QuorvelG.GIF", 97, 60, 8, false},
                        {"_QuorvelG.BMP", 97, 60, 8, true}};
  std::vector<ui::TArchiveMember> sources;
  for (const auto& e : fs::directory_iterator(kArchiveSources))
    sources.push_back({e.path().filename().string(), test_support::ReadFileBytes(e.path())});
  // directory_iterator gives no fixed order, so the members are sorted by name to make the encoded
  // bytes repeatable for the comparison with the built file.
  std::sort(sources.begin(), sources.end(),
            [](const ui::TArchiveMember& a, const ui::TArchiveMember& b) { return a.name < b.name; });
  const std::string archive = Write("ZqsBiPrg.DAT", ui::EncodePictureArchive(sources));
  for (const Case& c : cases) {
    std::vector<uint8_t> data;
    ASSERT_TRUE(ui::ReadArchiveMember(archive, c.member, data)) << c.member;
    platform::ImageInfo info;
    // ReadImageInfo parses the member bytes themselves, so a wrong or cut-off member fails here or
    // in the size checks below.
    ASSERT_EQ(platform::ReadImageInfo(data, info), platform::ImageError::None) << c.member;
    EXPECT_EQ(info.width, c.width) << c.member;
    EXPECT_EQ(info.height, c.height) << c.member;
    EXPECT_EQ(info.bitsPerPixel, c.bits) << c.member;
    if (c.bmp) {
      // In a BMP the compression field is at byte 30 and the pixel data offset at byte 10; 1078 is
      // 14 + 40 + 256 × 4.
      uint32_t compression, dataOffset;
      std::memcpy(&compression, data.data() + 30, 4);
      std::memcpy(&dataOffset, data.data() + 10, 4);
      EXPECT_EQ(compression, 0u);   // uncompressed, so the 8-bit drawing takes it
      EXPECT_EQ(dataOffset, 1078u);  // 256 palette entries
    }
  }
  // The archive the build made with the tool holds the same bytes.
  const fs::path built = fs::path(HOLVANE_PROGRAM_DIR) / "ZqsBiPrg.DAT";
  // The rest needs the data files from the build, so the test is skipped rather than failed when
  // they are absent.
  if (!fs::exists(built)) GTEST_SKIP() << "the data files are not built";
  EXPECT_EQ(test_support::ReadFileBytes(built), test_support::ReadFileBytes(archive));
  const fs::path forms = fs::path(HOLVANE_PROGRAM_DIR) / "ZqsBild.DAT";
  std::vector<uint8_t> nothing;
  EXPECT_TRUE(fs::exists(forms));
  // The second built archive must exist, but no member named ANY.GIF is found in it.
  EXPECT_FALSE(ui::ReadArchiveMember(forms.string(), "ANY.GIF", nothing));
}

}  // namespace
