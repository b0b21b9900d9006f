#include "platform/folder_names.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace platform {
namespace {

struct TempFolder {
  std::string path;
  TempFolder() {
    std::string tmpl = (fs::temp_directory_path() / "holvane_names_XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempFolder() {
    ResetFolderNames();
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

void Touch(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0) << path;
  ::close(fd);
}

// Entries made, renamed and removed behind the lookup's back (plain system
// calls, as another program would) show at the very next lookup, whatever
// it kept from the lookups before.
TEST(FolderNames, ChangesShowAtTheNextLookup) {
  TempFolder t;
  EXPECT_EQ(FolderEntryNoCase(t.path, "layer1.tmp"), "");
  Touch(t / "Layer1.TMP");
  EXPECT_EQ(FolderEntryNoCase(t.path, "layer1.tmp"), "Layer1.TMP");
  EXPECT_EQ(FolderEntryNoCase(t.path, "LAYER1.tmp"), "Layer1.TMP");
  ASSERT_EQ(::rename((t / "Layer1.TMP").c_str(), (t / "LAYER1.tmp").c_str()), 0);
  EXPECT_EQ(FolderEntryNoCase(t.path, "layer1.TMP"), "LAYER1.tmp");
  Touch(t / "layer1.tmp");  // two that differ in case: the first in byte order
  EXPECT_EQ(FolderEntryNoCase(t.path, "Layer1.tmp"), "LAYER1.tmp");
  ASSERT_EQ(::unlink((t / "LAYER1.tmp").c_str()), 0);
  EXPECT_EQ(FolderEntryNoCase(t.path, "Layer1.tmp"), "layer1.tmp");
  ASSERT_EQ(::mkdir((t / "Sub").c_str(), 0755), 0);
  EXPECT_EQ(FolderEntryNoCase(t.path, "SUB"), "Sub");
  ASSERT_EQ(::rmdir((t / "Sub").c_str()), 0);
  EXPECT_EQ(FolderEntryNoCase(t.path, "SUB"), "");
  EXPECT_EQ(FolderEntryNoCase(t.path, "."), "");

  // Many changes between two lookups, more than one read of them holds.
  for (int i = 0; i < 400; ++i) Touch(t / ("Many" + std::to_string(i) + ".TMP"));
  for (int i = 0; i < 400; i += 2) ASSERT_EQ(::unlink((t / ("Many" + std::to_string(i) + ".TMP")).c_str()), 0);
  for (int i = 1; i < 400; i += 4)
    ASSERT_EQ(::rename((t / ("Many" + std::to_string(i) + ".TMP")).c_str(), (t / ("MANY" + std::to_string(i) + ".tmp")).c_str()), 0);
  for (int i = 0; i < 400; ++i) {
    const std::string want = i % 2 == 0 ? "" : (i % 4 == 1 ? "MANY" : "Many") + std::to_string(i) + (i % 4 == 1 ? ".tmp" : ".TMP");
    ASSERT_EQ(FolderEntryNoCase(t.path, "many" + std::to_string(i) + ".tmp"), want) << i;
  }
}

// Another folder under the same path, with the old one moved away or
// removed and made again, is read as itself; so is the current folder.
TEST(FolderNames, AFolderReplacedUnderItsPathIsReadAfresh) {
  TempFolder t;
  const std::string work = t / "Work";
  ASSERT_EQ(::mkdir(work.c_str(), 0755), 0);
  Touch(work + "/Old.TMP");
  EXPECT_EQ(FolderEntryNoCase(work, "old.tmp"), "Old.TMP");
  ASSERT_EQ(::rename(work.c_str(), (t / "Moved").c_str()), 0);
  ASSERT_EQ(::mkdir(work.c_str(), 0755), 0);
  Touch(work + "/New.TMP");
  EXPECT_EQ(FolderEntryNoCase(work, "old.tmp"), "");
  EXPECT_EQ(FolderEntryNoCase(work, "new.tmp"), "New.TMP");
  fs::remove_all(work);
  ASSERT_EQ(::mkdir(work.c_str(), 0755), 0);
  EXPECT_EQ(FolderEntryNoCase(work, "new.tmp"), "");
  Touch(work + "/Third.TMP");
  EXPECT_EQ(FolderEntryNoCase(work, "THIRD.tmp"), "Third.TMP");
  EXPECT_EQ(FolderEntryNoCase(t / "Missing", "x"), "");

  const std::string before = fs::current_path().string();
  ASSERT_EQ(::chdir(work.c_str()), 0);
  EXPECT_EQ(FolderEntryNoCase("", "third.tmp"), "Third.TMP");
  ASSERT_EQ(::chdir(before.c_str()), 0);
}

// More folders than are kept: each still answers as it is.
TEST(FolderNames, ManyFoldersTakeTurns) {
  TempFolder t;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 20; ++i) {
      const std::string folder = t / ("F" + std::to_string(i));
      if (round == 0) {
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
      } else if (round == 1) {
        Touch(folder + "/Name" + std::to_string(i) + ".TMP");
      }
      const std::string want = round == 0 ? "" : "Name" + std::to_string(i) + ".TMP";
      ASSERT_EQ(FolderEntryNoCase(folder, "name" + std::to_string(i) + ".tmp"), want) << round << " " << i;
    }
  }
}

// After the watching stops (the program's end), lookups read the folder:
// entries made and removed since still show at once, and the watching does
// not start again until a reset.
TEST(FolderNames, LookupsAfterTheWatchingStopsReadTheFolder) {
  TempFolder t;
  Touch(t / "Kept.TMP");
  EXPECT_EQ(FolderEntryNoCase(t.path, "kept.tmp"), "Kept.TMP");
  StopWatchingFolders();
  StopWatchingFolders();  // twice is harmless
  Touch(t / "Later.TMP");
  EXPECT_EQ(FolderEntryNoCase(t.path, "LATER.tmp"), "Later.TMP");
  ASSERT_EQ(::unlink((t / "Kept.TMP").c_str()), 0);
  EXPECT_EQ(FolderEntryNoCase(t.path, "kept.tmp"), "");
  Touch(t / "KEPT.tmp");
  EXPECT_EQ(FolderEntryNoCase(t.path, "kept.TMP"), "KEPT.tmp");
}

}  // namespace
}  // namespace platform
