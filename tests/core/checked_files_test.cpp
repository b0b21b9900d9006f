/*
 * Tests the checked file layer, which runs each open, read, write, close, rename and text-line
 * read through one error protocol. A failing call sets IoErrorCode to a code of its own and
 * appends lines to the journal MENUREC.TXT in the work folder. The fixture points core::WorkFolder
 * at a fresh folder and clears the layer's state before and after each test, so no code or open
 * file carries over. Fault injection makes a chosen operation fail with EIO so every path can be
 * reached on demand.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/checked_files.hpp"
#include "core/program_folders.hpp"
#include "work_folder.hpp"

namespace fs = std::filesystem;

namespace {

class CheckedFiles : public test_support::WorkFolderTest {
 protected:
  CheckedFiles() : WorkFolderTest("cf") {}

  void SetUp() override {
    dir_ = folder;
    // The trailing slash matters: the journal and other names are appended to WorkFolder as plain
    // text.
    core::WorkFolder = dir_.string() + "/";
    core::ResetCheckedFilesState();
    // The journal is created empty here because LogFileError does not create a missing journal;
    // see JournalKeepsIoErrorCodeOrReportsItsOwnFailure.
    std::ofstream(Path("MENUREC.TXT"));
  }
  void TearDown() override {
    core::ResetCheckedFilesState();
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Reads the journal in binary so the "\r\n" line ends stay as written.
  std::string Journal() const {
    std::ifstream in(Path("MENUREC.TXT"), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path dir_;
};

TEST_F(CheckedFiles, JournalLinesKeepTheirFormatAndLineEnd) {
  core::LogFileError(7, "x");
  core::LogFileError(12345, "x");
  // A 100-character text is cut so the whole line is 80 bytes: 8 for "#0000 : ", 70 kept
  // characters and 2 for "\r\n".
  core::LogFileError(0, std::string(100, 'y'));
  core::LogFileError(1, "next");
  const std::string j = Journal();
  const std::string longLine = "#0000 : " + std::string(70, 'y') + "\r\n";
  ASSERT_EQ(longLine.size(), 80u);
  // Codes are padded to four digits; a wider one such as 12345 is written in full.
  EXPECT_EQ(j, "#0007 : x\r\n#12345 : x\r\n" + longLine + "#0001 : next\r\n");
}

TEST_F(CheckedFiles, JournalKeepsIoErrorCodeOrReportsItsOwnFailure) {
  core::IoErrorCode = 55;
  // A successful journal write leaves an earlier IoErrorCode, here 55, untouched.
  core::LogFileError(0, "a");
  EXPECT_EQ(core::IoErrorCode, 55);
  // A journal that cannot be opened: the line is lost, 1001 tells why.
  fs::remove(Path("MENUREC.TXT"));
  core::LogFileError(0, "b");
  EXPECT_EQ(core::IoErrorCode, 1001);
  EXPECT_FALSE(fs::exists(Path("MENUREC.TXT")));
  // A failure while writing the journal writes no further line.
  std::ofstream(Path("MENUREC.TXT"));
  core::IoErrorCode = 0;
  core::InjectFileFault(core::FaultPoint::Write, EIO);
  core::LogFileError(0, "c");
  EXPECT_EQ(core::IoErrorCode, 1011);
  EXPECT_EQ(Journal(), "");
}

TEST_F(CheckedFiles, CancelMarkGoesOnTheLastLineOnce) {
  core::LogFileError(123, "Befehl");
  core::MarkLogLineCancelled(123);
  // The second mark finds " : AbbruchEsc" already there and adds nothing.
  core::MarkLogLineCancelled(123);
  EXPECT_EQ(Journal(), "#0123 : Befehl : AbbruchEsc\r\n");
  // The last line is another one: a line of its own, nothing else touched.
  core::LogFileError(7, "anders");
  // Code 45 does not match the last line's 7, so the mark becomes a new line with that code.
  core::MarkLogLineCancelled(45);
  EXPECT_EQ(Journal(), "#0123 : Befehl : AbbruchEsc\r\n#0007 : anders\r\n#0045 : AbbruchEsc\r\n");
}

TEST_F(CheckedFiles, FailuresFollowTheProtocol) {
  std::ofstream(Path("data.bin")) << std::string(1000, 'd');
  struct Case {
    core::FaultPoint point;
    int32_t code;
    const char* text;
  };
  const Case cases[] = {{core::FaultPoint::Open, 1001, "\" -> Reset() "},
                        {core::FaultPoint::Read, 1011, "\" -> BlockRead()"},
                        {core::FaultPoint::Write, 1011, "\" -> BlockWrite()"},
                        {core::FaultPoint::Close, 1004, "\" -> Close()"},
                        {core::FaultPoint::Rename, 1006, "\" -> ReNameFile("}};
  for (const Case& c : cases) {
    // Each case starts with an empty journal and a cleared code, so the journal's prefix and the
    // code belong to this case alone.
    fs::resize_file(Path("MENUREC.TXT"), 0);
    core::IoErrorCode = 0;
    core::TFile f;
    core::FileAssign(f, Path("data.bin"));
    char buf[26] = {};
    // -1 marks a count no call wrote; the Read and Write cases must set it to 0 on failure.
    int16_t n = -1;
    core::InjectFileFault(c.point, EIO);
    switch (c.point) {
      case core::FaultPoint::Open: core::FileReset(f, 13); break;
      case core::FaultPoint::Read: core::FileReset(f, 13); core::FileBlockRead(f, buf, 2, n); break;
      case core::FaultPoint::Write: core::FileReset(f, 13); core::FileBlockWrite(f, buf, 2, n); break;
      case core::FaultPoint::Close: core::FileReset(f, 13); core::FileClose(f); break;
      default: core::MoveFileReplacing(Path("data.bin"), Path("other.bin")); break;
    }
    EXPECT_EQ(core::IoErrorCode, c.code) << c.text;
    if (n != -1) {
      EXPECT_EQ(n, 0) << c.text;
    }
    const std::string j = Journal();
    // Every failure writes two lines: the system error number, then the quoted file name and the
    // failing operation.
    EXPECT_EQ(j.rfind("#0000 : IOResult " + std::to_string(EIO) + "\r\n#0000 : " + c.text, 0), 0u) << j;
    // No failing operation, the rename included, may remove or replace the source file.
    EXPECT_TRUE(fs::exists(Path("data.bin")));
  }
}

TEST_F(CheckedFiles, QuietSetNeitherJournalsNorTouchesIoErrorCode) {
  core::TFile f;
  core::FileAssign(f, Path("missing.bin"));
  // This quiet variant records the failure only in FileErrorState.
  core::ResetChecked(f, 1);
  EXPECT_EQ(core::FileErrorState, 1001);
  EXPECT_EQ(core::IoErrorCode, 0);
  EXPECT_EQ(Journal(), "");
}

TEST_F(CheckedFiles, RecordCountsAndShortReads) {
  std::ofstream(Path("rec.bin")) << std::string(1000, 'r');
  core::TFile f;
  core::FileAssign(f, Path("rec.bin"));
  core::FileReset(f, 13, core::kAccessRead);
  // 1000 bytes in 13-byte records is 76 whole records; the last 12 bytes are not counted.
  EXPECT_EQ(core::FileRecordCount(f), 76);
  core::FileSeek(f, 46);
  std::vector<char> buf(13 * 100);
  int16_t n = 0;
  core::FileBlockRead(f, buf.data(), 100, n);
  // From record 46 only 76 - 46 = 30 records remain; a short read returns that count and is not an
  // error.
  EXPECT_EQ(n, 30);
  EXPECT_EQ(core::IoErrorCode, 0);
  // Writing to a file opened read only is a failure, not a silent success.
  core::FileBlockWrite(f, buf.data(), 1, n);
  EXPECT_EQ(core::IoErrorCode, 1011);
  core::FileClose(f);
}

TEST_F(CheckedFiles, EmptyNameIsRefusedWithoutTouchingTheFile) {
  core::TFile f;
  core::FileAssign(f, "");
  EXPECT_EQ(core::IoErrorCode, 1007);
  // An empty name is journalled as "leer" and leaves the file unassigned, so the later Rewrite
  // fails with 1008.
  EXPECT_EQ(Journal(), "#0000 : Assign(\"leer\")\r\n");
  core::FileRewrite(f, 1);
  EXPECT_EQ(core::IoErrorCode, 1008);
}

TEST_F(CheckedFiles, TextLinesByTheirEndings) {
  std::ofstream(Path("t.txt"), std::ios::binary) << "abcdefghijklmnopqrst\nzwei\r\ndrei\rvier";
  core::TTextFile t;
  core::TextFileAssign(t, Path("t.txt"));
  ASSERT_TRUE(core::TextFileReset(t));
  std::string line;
  // The 20-character first line is cut to 10 and its rest skipped, so the next read starts at
  // "zwei".
  core::TextReadLineLf(t, line, 10);
  EXPECT_EQ(line, "abcdefghij");
  core::TextReadLineLf(t, line, 255);
  // The LF reader drops the CR in front of the LF.
  EXPECT_EQ(line, "zwei");
  core::TextReadLineCr(t, line, 255);
  EXPECT_EQ(line, "drei");
  // The last line has no ending; reading it reaches end of file.
  core::TextReadLine(t, line, 255);
  EXPECT_EQ(line, "vier");
  EXPECT_TRUE(core::TextFileEof(t));
  core::TextFileClose(t);
  EXPECT_EQ(core::IoErrorCode, 0);
}

// A line longer than the reader keeps is one read: the first maxLength
// characters, the rest skipped up to the line end.
TEST_F(CheckedFiles, LongLinesAreCutNotSplit) {
  const std::string longLine(300, 'x');
  const std::string kept = std::string(250, 'x');
  for (const char* ending : {"\n", "\r\n", "\r"}) {
    std::ofstream(Path("long.txt"), std::ios::binary) << longLine << "y" << ending << "next" << ending;
    core::TTextFile t;
    core::TextFileAssign(t, Path("long.txt"));
    ASSERT_TRUE(core::TextFileReset(t));
    std::string first, second;
    // Only the lone "\r" ending is read with the CR reader; "\n" and "\r\n" go through the LF
    // readers.
    if (ending[0] == '\r' && ending[1] == 0) {
      core::TextReadLineCr(t, first, 250);
      core::TextReadLineCr(t, second, 250);
    } else {
      core::TextReadLineLf(t, first, 250);
      // The checked reader must also leave FileErrorState at 0, checked after the loop.
      core::ReadLineLfChecked(t, second, 250);
    }
    EXPECT_EQ(first, kept) << int(ending[1]);
    EXPECT_EQ(second, "next") << int(ending[1]);
    core::TextFileClose(t);
  }
  EXPECT_EQ(core::IoErrorCode, 0);
  EXPECT_EQ(core::FileErrorState, 0);
}

// A journal ending in a fragment without its line end gets one before the
// next line; a whole journal gets none.
TEST_F(CheckedFiles, JournalLineStartsOnItsOwnLine) {
  // A journal cut off in the middle of a line.
  std::ofstream(Path("MENUREC.TXT"), std::ios::binary) << "#0000 : cut sh";
  core::LogFileError(0, "next");
  core::LogFileError(0, "after");
  EXPECT_EQ(Journal(), "#0000 : cut sh\r\n#0000 : next\r\n#0000 : after\r\n");
}

TEST_F(CheckedFiles, PathNames) {
  const std::tuple<const char*, char, const char*> cases[] = {
      {"/a/B.C.TMP", 'N', "B.C"}, {"/a/README", 'N', ""}, {"/a/.hidden", 'N', ""},
      {"/a/B.C.TMP", 'E', ".TMP"}, {"/a/B.C.TMP", 'D', "/a/"}, {"B.TMP", 'D', ""}};
  // The name part stops at the last dot, so "B.C.TMP" gives "B.C" and the extension ".TMP"; a name
  // without a dot, or with only a leading one, gives no name part.
  for (auto [path, part, want] : cases) EXPECT_EQ(core::PathComponent(path, part), want) << path << part;
  // FileNamePart stops at the first dot, unlike PathComponent.
  EXPECT_EQ(core::FileNamePart("/a/B.C.TMP", 'N'), "B");
  // An unknown part letter returns the third argument unchanged.
  EXPECT_EQ(core::PathComponent("x", 'Q', "kept"), "kept");
  const std::string cwd = core::ExpandToFullPath("");
  EXPECT_EQ(cwd.back(), '/');
}

TEST_F(CheckedFiles, MoveReplacesTheTargetInOneStep) {
  std::ofstream(Path("new.bin")) << "new";
  std::ofstream(Path("old.bin")) << "target";
  // The target exists beforehand and is replaced, not refused.
  core::MoveFileReplacing(Path("new.bin"), Path("old.bin"));
  EXPECT_EQ(core::IoErrorCode, 0);
  EXPECT_FALSE(fs::exists(Path("new.bin")));
  EXPECT_EQ(fs::file_size(Path("old.bin")), 3u);
}

}  // namespace
