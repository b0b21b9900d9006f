/*
 * Tests for the platform file layer: names are found ignoring case, written in Windows-1252 by
 * callers and stored as UTF-8 on disk, and the file, folder, attribute and search calls return 0
 * or an errno code. Each test builds its files in a fresh TempFolder that is removed at the end,
 * writes them with Put, reads them back with Get and checks the exact spellings on disk with
 * Listing. WriteFileReplacing is checked for replacing in one step and keeping the old file when a
 * write fails. The scratch folder test checks which paths count as inside a live TScratchFolder.
 */
#include "platform/files.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;
using namespace platform;

namespace {

struct TempFolder {
  std::string path;  // without trailing "/"; resolved, as the current folder is read back
  // mkdtemp replaces the XXXXXX with a unique name; canonical resolves links in the temp path so
  // paths built here compare equal to ones the library reads back.
  TempFolder() {
    std::string tmpl = (fs::temp_directory_path() / "holvane_files_XXXXXX").string();
    path = fs::canonical(mkdtemp(tmpl.data())).string();
  }
  ~TempFolder() {
    std::error_code ec;
    // Owner permissions are added back first so remove_all can still enter and empty the folder if
    // a test narrowed them; errors go to ec and are ignored.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
  }
  // Joins as a plain string, not fs::path, so results compare directly with the strings the
  // library returns.
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

void Put(const std::string& path, const std::string& bytes) {
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // next call.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Get(const std::string& path) {
  std::string bytes;
  // A nonzero result fails the test but the bytes read so far are still returned.
  EXPECT_EQ(ReadWholeFile(path, bytes), 0) << path;
  return bytes;
}

// A set of the exact names on disk: order is ignored but case is checked.
std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Restores the current folder when a test changed it.
struct KeepCurrentFolder {
  // Captured on construction and restored on destruction, so later tests resolve relative paths
  // from the original folder.
  fs::path saved = fs::current_path();
  ~KeepCurrentFolder() { fs::current_path(saved); }
};

}  // namespace

TEST(Files, ResolvesExistingNamesIgnoringCase) {
  TempFolder t;
  Put(t / "v4helpde.txt", "x");
  fs::create_directory(t / "Sub");
  Put(t / "Sub/Inner.TXT", "x");
  Put(t / "Sub/ab.txt", "x");
  Put(t / "Sub/AB.TXT", "x");
  // Each existing component takes its spelling on disk and missing ones keep the given spelling.
  // When names differ only in case, an exact match wins; otherwise byte order picks "AB.TXT"
  // before "ab.txt". A "." component is kept as given.
  const std::pair<std::string, std::string> cases[] = {
      {"V4HELPDE.TXT", "v4helpde.txt"},
      {"V4Helpde.txt", "v4helpde.txt"},
      {"sub/inner.txt", "Sub/Inner.TXT"},
      {"SUB/New.Txt", "Sub/New.Txt"},        // a new file keeps the given name
      {"NewDir/V4HELPDE.TXT", "NewDir/V4HELPDE.TXT"},
      {"sub/ab.txt", "Sub/ab.txt"},          // the exact name beats the other
      {"SUB/Ab.txt", "Sub/AB.TXT"},          // first in sorted order
      {"sub/./INNER.txt", "Sub/./Inner.TXT"},
  };
  for (const auto& [given, found] : cases) EXPECT_EQ(ResolveExistingPath(t / given), t / found) << given;
}

TEST(Files, NamesAreWindows1252OutsideAndUtf8OnDisk) {
  TempFolder t;
  const std::string name = "\xDC" "bung.txt";  // "Übung.txt" in Windows-1252
  ASSERT_EQ(WriteFileReplacing(t / name, "data"), 0);
  EXPECT_TRUE(fs::exists(fs::path(t.path) / "\xC3\x9C" "bung.txt"));  // UTF-8 on disk
  FindState s;
  FindEntry e;
  ASSERT_EQ(FindFirst(t / "*.TXT", 0, s, e), 0);
  EXPECT_EQ(e.name, name);
  // Euro sign, CJK, a byte that is no UTF-8: the last two as escapes.
  EXPECT_EQ(FromOsName("a\xE2\x82\xAC" "b\xE6\x97\xA5" "c\xFF"), "a\x80" "b\x8D" "65E5" "c\x90" "FF");
  EXPECT_EQ(ToOsName("\xE4"), "\xC3\xA4");
}

// Every name the file system gives leads back to the same file: folders and
// files named in Polish, Czech, Cyrillic, CJK, beyond the basic plane, with
// bytes that are no UTF-8 or an overlong form, are listed, found, entered
// and read under the names the listing gives.
TEST(Files, EveryListedNameLeadsBackToItsFile) {
  TempFolder t;
  // The last name holds the escape's lead character followed by hex digits, so the mapping has to
  // keep it apart from a real escape.
  const std::string names[] = {"Zdj\xC4\x99" "cia", "\xC5\x98" "ezy", "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE",
                               "\xE5\x86\x99\xE7\x9C\x9F", "\xF0\x9F\x8C\xB9", "bad\xFF\xC0\x80", "\xC3\x9C" "ber",
                               "x\xC2\x8D" "0041"};
  for (const std::string& n : names) {
    fs::create_directory(fs::path(t.path) / n);
    std::ofstream(fs::path(t.path) / n / (n + ".jpg")) << n;
  }
  FindState s;
  FindEntry e;
  std::vector<std::string> listed;
  // FindFirst and FindNext return 0 while entries remain; kFileAttrAny includes folders, and the
  // dot entries are skipped.
  for (int r = FindFirst(t / "*", kFileAttrAny, s, e); r == 0; r = FindNext(s, e))
    if (e.isFolder && e.name[0] != '.') listed.push_back(e.name);
  FindClose(s);
  ASSERT_EQ(listed.size(), std::size(names));
  for (const std::string& folder : listed) {
    // Each file holds its folder's name in OS bytes, so matching content shows the listed name
    // reached the same file.
    const std::string os = ToOsName(folder);
    EXPECT_EQ(FromOsName(os), folder);
    EXPECT_TRUE(FolderExists(t / folder)) << os;
    std::string bytes;
    EXPECT_EQ(ReadWholeFile(t / folder + "/" + folder + ".jpg", bytes), 0) << os;
    EXPECT_EQ(bytes, os);
    EXPECT_EQ(ResolveExistingPath(t / folder), t / folder);
  }
  EXPECT_EQ(FromOsName("\xC3\x9C" "ber"), "\xDC" "ber");  // what Windows-1252 has stays plain
}

TEST(Files, ExistsSizeDeleteRenameCopy) {
  TempFolder t;
  Put(t / "A.dat", "12345");
  fs::create_directory(t / "Folder");
  // Lookups ignore case but check the type; FileSize gives -1 for both a missing name and a
  // folder.
  EXPECT_TRUE(FileExists(t / "a.DAT"));
  EXPECT_FALSE(FileExists(t / "folder"));
  EXPECT_TRUE(FolderExists(t / "FOLDER"));
  EXPECT_FALSE(FolderExists(t / "a.dat"));
  EXPECT_EQ(FileSize(t / "a.dat"), 5);
  EXPECT_EQ(FileSize(t / "missing"), -1);
  EXPECT_EQ(FileSize(t / "Folder"), -1);

  // Rename replaces an existing target in one step.
  Put(t / "Old.txt", "old");
  // The target resolves to the existing Old.txt, which is replaced and keeps its spelling, as the
  // listing shows.
  EXPECT_EQ(RenameFile(t / "a.dat", t / "OLD.TXT"), 0);
  EXPECT_EQ(Listing(t.path), (std::set<std::string>{"Folder", "Old.txt"}));
  EXPECT_EQ(Get(t / "Old.txt"), "12345");
  // A change of case only is a real rename.
  EXPECT_EQ(RenameFile(t / "old.txt", t / "OLD.TXT"), 0);
  EXPECT_EQ(Listing(t.path), (std::set<std::string>{"Folder", "OLD.TXT"}));

  // The source resolves ignoring case; a failed copy returns the errno and creates no target.
  EXPECT_EQ(CopyFile(t / "old.txt", t / "Folder/copy.txt"), 0);
  EXPECT_EQ(Get(t / "Folder/Copy.txt"), "12345");
  EXPECT_EQ(CopyFile(t / "missing", t / "x"), ENOENT);
  EXPECT_FALSE(FileExists(t / "x"));

  EXPECT_EQ(DeleteFile(t / "Old.Txt"), 0);
  // The second delete finds nothing and returns ENOENT.
  EXPECT_EQ(DeleteFile(t / "Old.Txt"), ENOENT);
}

TEST(Files, FoldersAndPaths) {
  TempFolder t;
  KeepCurrentFolder keep;
  EXPECT_EQ(MakeFolder(t / "Work"), 0);
  // EEXIST because "Work" already exists in another case; MakeFolderPath accepts the trailing
  // slash and creates the missing levels.
  EXPECT_EQ(MakeFolder(t / "WORK"), EEXIST);
  EXPECT_EQ(MakeFolderPath(t / "work/a/b/"), 0);
  EXPECT_TRUE(fs::is_directory(t / "Work/a/b"));
  EXPECT_EQ(RemoveFolder(t / "work/A/B"), 0);
  // ENOTEMPTY because "a" is still inside.
  EXPECT_EQ(RemoveFolder(t / "work"), ENOTEMPTY);

  ASSERT_EQ(SetCurrentFolder(t / "WORK"), 0);
  // The folder comes back in its spelling on disk, not as given.
  EXPECT_EQ(CurrentFolder(), t / "Work");
  EXPECT_EQ(SetCurrentFolder(t / "none"), ENOENT);
  // An empty name gives the current folder with a trailing slash; "..", "." and doubled slashes
  // collapse, "/.." stops at the root, and a trailing slash is kept.
  const std::pair<std::string, std::string> cases[] = {
      {"", t / "Work/"},          {"x.txt", t / "Work/x.txt"}, {"a/../b", t / "Work/b"},
      {"./a/", t / "Work/a/"},    {"/x/./y//z/", "/x/y/z/"},   {"/..", "/"},
      {"../Work/c", t / "Work/c"},
  };
  for (const auto& [given, full] : cases) EXPECT_EQ(FullPath(given), full) << given;

  const std::string exe = ExecutableFolder();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe.back(), '/');
  EXPECT_TRUE(FolderExists(exe));
  EXPECT_GT(FreeBytes(t.path), 0);
  // FreeBytes returns -1 when the folder does not exist.
  EXPECT_EQ(FreeBytes(t / "no/such/folder"), -1);
}

TEST(Files, AttributesFollowTheOwnerWriteBit) {
  TempFolder t;
  Put(t / "f.txt", "x");
  uint32_t a = 0;
  ASSERT_EQ(GetFileAttributes(t / "F.TXT", a), 0);
  // A plain writable file reports only the archive bit.
  EXPECT_EQ(a, kFileAttrArchive);
  ASSERT_EQ(SetFileAttributes(t / "f.txt", kFileAttrReadOnly | kFileAttrArchive), 0);
  ASSERT_EQ(GetFileAttributes(t / "f.txt", a), 0);
  EXPECT_EQ(a, kFileAttrArchive | kFileAttrReadOnly);
  // Setting read-only clears the write bit for owner, group and others.
  EXPECT_EQ(fs::status(t / "f.txt").permissions() & fs::perms::all & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write), fs::perms::none);
  ASSERT_EQ(SetFileAttributes(t / "f.txt", kFileAttrArchive), 0);
  // Clearing read-only gives the owner write access back.
  EXPECT_NE(fs::status(t / "f.txt").permissions() & fs::perms::owner_write, fs::perms::none);
  ASSERT_EQ(GetFileAttributes(t.path, a), 0);
  EXPECT_EQ(a, kFileAttrDirectory);
  EXPECT_EQ(GetFileAttributes(t / "missing", a), ENOENT);
  EXPECT_EQ(SetFileAttributes(t / "missing", 0), ENOENT);
}

TEST(Files, WildcardsMatchLikeWindows) {
  // Matching ignores case; "*.*" matches a name without a dot and "TRUV.*" matches "truv", but a
  // trailing "*.txt" does not match "a.txt.bak". An empty pattern matches only an empty name.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"*", "abc", true},          {"*.*", "README", true},    {"*.*", "a.b", true},
      {"*.TXT", "v4help.txt", true}, {"*.txt", "a.txt.bak", false}, {"?.dat", "c.DAT", true},
      {"?.dat", "cc.dat", false},  {"TRUV.*", "truv", true},   {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},  {"", "", true},             {"x", "", false},
  };
  for (const auto& [pattern, name, match] : cases)
    EXPECT_EQ(WildcardMatch(pattern, name), match) << pattern << " " << name;
}

TEST(Files, FindFirstAndNext) {
  TempFolder t;
  Put(t / "a.txt", "1");
  Put(t / "B.TXT", "22");
  Put(t / "c.dat", "333");
  fs::create_directory(t / "Dir.txt");
  auto names = [&](const std::string& pattern, uint32_t mask) {
    std::vector<std::string> found;
    FindState s;
    FindEntry e;
    for (int r = FindFirst(pattern, mask, s, e); r == 0; r = FindNext(s, e)) found.push_back(e.name);
    // Once the search is exhausted, a further FindNext keeps returning ENOENT.
    EXPECT_EQ(FindNext(s, e), ENOENT);
    FindClose(s);
    return found;
  };
  using V = std::vector<std::string>;
  // Mask 0 leaves out folders. The expected order ignores case, since byte order would put B.TXT
  // first.
  EXPECT_EQ(names(t / "*.txt", 0), (V{"a.txt", "B.TXT"}));
  EXPECT_EQ(names(t / "*.TXT", kFileAttrAny), (V{"a.txt", "B.TXT", "Dir.txt"}));
  EXPECT_EQ(names(t / "*", 0), (V{"a.txt", "B.TXT", "c.dat"}));
  EXPECT_EQ(names(t / "?.DAT", kFileAttrAny), (V{"c.dat"}));
  EXPECT_EQ(names(t / "none.*", kFileAttrAny), V{});
  // A missing folder gives an empty result, not a failure.
  EXPECT_EQ(names(t / "NoFolder/*", kFileAttrAny), V{});

  FindState s;
  FindEntry e;
  // A name without wildcards is still found ignoring case.
  ASSERT_EQ(FindFirst(t / "C.DAT", 0, s, e), 0);
  EXPECT_EQ(e.size, 3);
  EXPECT_FALSE(e.isFolder);
  EXPECT_EQ(e.attributes, kFileAttrArchive);
  EXPECT_GT(e.modifiedTime, 1600000000);
  ASSERT_EQ(FindFirst(t / "dir.TXT", kFileAttrDirectory, s, e), 0);
  EXPECT_TRUE(e.isFolder);
  EXPECT_EQ(e.attributes, kFileAttrDirectory);
  // A failed FindFirst leaves the state not started, so FindNext returns ENOENT at once.
  EXPECT_EQ(FindFirst(t / "x*", 0, s, e), ENOENT);
  EXPECT_FALSE(s.started);
  EXPECT_EQ(FindNext(s, e), ENOENT);
}

TEST(Files, WriteFileReplacingLeavesNoHalfFile) {
  TempFolder t;
  ASSERT_EQ(WriteFileReplacing(t / "TRUV.PAR", "first"), 0);
  // The second call's name differs in case but replaces the existing file, which keeps its
  // spelling.
  ASSERT_EQ(WriteFileReplacing(t / "truv.par", "second"), 0);  // replaces the existing name
  EXPECT_EQ(Listing(t.path), (std::set<std::string>{"TRUV.PAR"}));
  EXPECT_EQ(Get(t / "TRUV.PAR"), "second");
  EXPECT_EQ(WriteFileReplacing(t / "none/x", "x"), ENOENT);
  fs::create_directory(t / "sub");
  // A missing folder gives ENOENT; a folder as the target gives EISDIR.
  EXPECT_EQ(WriteFileReplacing(t / "sub", "x"), EISDIR);

  // A write that fails half-way (the file-size limit here) keeps the old file
  // and removes the temporary one.
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  // With SIGXFSZ ignored, going over the limit makes the write fail with EFBIG instead of ending
  // the process.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int err = WriteFileReplacing(t / "TRUV.PAR", std::string(5000, 'x'));
  // Limit and handler are restored before the checks, so Get and later tests run without the
  // limit.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(err, EFBIG);
  EXPECT_EQ(Get(t / "TRUV.PAR"), "second");
  // Only the old file and the folder remain: the temporary file was removed.
  EXPECT_EQ(Listing(t.path), (std::set<std::string>{"TRUV.PAR", "sub"}));
}

TEST(Files, WriteFileReplacingKeepsTheOldPermissions) {
  TempFolder t;
  Put(t / "a", "x");
  // Mode 0640 is set so that keeping it is distinguishable from the usual default for a new file.
  fs::permissions(t / "a", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(WriteFileReplacing(t / "a", "y"), 0);
  EXPECT_EQ(fs::status(t / "a").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Writers skip the flush to disk only for files of a scratch folder that
// still exists; everything else keeps it.
TEST(Files, ScratchFolderFilesAreKnownWhileTheFolderLives) {
  std::string path;
  {
    TScratchFolder outer;
    ASSERT_TRUE(outer.Ready());
    path = outer.Path();
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_TRUE(InScratchFolder(path + "RELAR0.TMR"));
    // The path is normalised first, so "sub/.." stays inside and any file name there counts.
    EXPECT_TRUE(InScratchFolder(path + "sub/../RELAR0.TMR~"));
    // Cutting the trailing slash and adding "x" gives a folder whose path starts with the same
    // characters, so the check must compare whole folder names, not string prefixes.
    const std::string sibling = path.substr(0, path.size() - 1) + "x/RELAR0.TMR";  // same prefix, other folder
    EXPECT_FALSE(InScratchFolder(sibling));
    EXPECT_FALSE(InScratchFolder(fs::temp_directory_path().string() + "/RELAR0.TMR"));
    TempFolder work;
    EXPECT_FALSE(InScratchFolder(work / "RELAR0.TMR"));
    {
      // A nested scratch folder is known alongside the outer one, and its removal leaves the outer
      // one known.
      TScratchFolder inner;
      ASSERT_TRUE(inner.Ready());
      EXPECT_TRUE(InScratchFolder(inner.Path() + "a.TMR"));
      EXPECT_TRUE(InScratchFolder(path + "b.TMR"));
    }
    EXPECT_TRUE(InScratchFolder(path + "RELAR0.TMR"));
  }
  // Destruction removes the folder and forgets it, so its paths no longer count.
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(InScratchFolder(path + "RELAR0.TMR"));
}
