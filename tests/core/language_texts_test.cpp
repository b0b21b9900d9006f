/*
 * Tests reading texts by number from a file of fixed 40-column records, the failure protocol that
 * sets IoErrorCode and appends an entry to the journal, the error texts built from codes, and the
 * message box helpers driven by a scripted headless backend. Before each test the fixture writes
 * the eight records and empties the journal, so every journal check sees only that test's entries.
 */
#include "core/language_texts.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/checked_files.hpp"
#include "core/program_folders.hpp"
#include "core/program_hooks.hpp"
#include "platform/backend.hpp"
#include "work_folder.hpp"

namespace fs = std::filesystem;
using namespace core;

namespace {

int gReleaseWaits = 0;
// Installed as Hooks.WaitMouseRelease; the message box test expects one call for each of its eight
// boxes.
void CountReleaseWait() { ++gReleaseWaits; }

// A numbered text file of eight lines in its own work folder; text 5 is
// "Datei", text 6 a full 39 columns.
class LanguageTexts : public test_support::WorkFolderTest {
 protected:
  LanguageTexts() : WorkFolderTest("texts") {}


  void SetUp() override {
    WorkFolder = folder;
    ResetCheckedFilesState();
    ResetLanguageTextsState();
    std::string file;
    for (int n = 0; n < 8; ++n) {
      // Text 6 fills the 39 columns a text can use, as LanguageTextFixed returning Datei plus 34
      // blanks shows; the 40th column stays blank.
      std::string line = n == 5 ? "Datei" : n == 6 ? std::string(39, 'x') : "Text " + std::to_string(n);
      line.resize(40, ' ');
      file += line + "\r\n";
    }
    std::ofstream(TextPath(), std::ios::binary) << file;
    ClearJournal();
  }

  // The journal is appended to, never created, by the failure protocol.
  void ClearJournal() const { std::ofstream(folder + kJournalName, std::ios::binary | std::ios::trunc); }

  void TearDown() override {
    ResetLanguageTextsState();
    ResetCheckedFilesState();
    // The hook is cleared so that the counting function does not outlive the test.
    Hooks.WaitMouseRelease = nullptr;
    WorkFolder.clear();
  }

  std::string TextPath() const { return folder + "TRUV.TX0"; }

  std::string Journal() const {
    std::ifstream in(folder + kJournalName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

// A negative length returns the text without its trailing blanks, a positive one pads it to that
// width, and zero gives an empty text. Good reads leave IoErrorCode at 0 and the journal empty.
TEST_F(LanguageTexts, ReadsTextsByNumber) {
  ASSERT_TRUE(OpenLanguageTextFile(TextPath()));
  EXPECT_EQ(LanguageText(5, -39), "Datei");
  EXPECT_EQ(LanguageText(5, 10), "Datei     ");
  EXPECT_EQ(LanguageText(2, -29), "Text 2");
  EXPECT_EQ(LanguageTextFixed(5), "Datei" + std::string(34, ' '));
  EXPECT_EQ(LanguageText(6, -39), std::string(39, 'x'));
  EXPECT_EQ(LanguageText(7, 0), "");
  EXPECT_EQ(IoErrorCode, 0);
  EXPECT_EQ(Journal(), "");
}

TEST_F(LanguageTexts, UnreadableTextsRunTheReadFailureProtocol) {
  ASSERT_TRUE(OpenLanguageTextFile(TextPath()));
  struct Case {
    int16_t n, len;
    std::string text;
  };
  // Text numbers past the eight records and below zero both fail. A negative length then gives an
  // empty text; a positive one gives that many blanks.
  const Case cases[] = {{100, -39, ""}, {100, 10, std::string(10, ' ')}, {-1, 8, std::string(8, ' ')}};
  for (const Case& c : cases) {
    // Reset before each case, so that the code and the journal entry checked belong to that case
    // alone.
    ResetCheckedFilesState();
    ClearJournal();
    EXPECT_EQ(LanguageText(c.n, c.len), c.text) << c.n;
    EXPECT_EQ(IoErrorCode, 1011) << c.n;
    const std::string journal = Journal();
    EXPECT_NE(journal.find("#0000 : IOResult "), std::string::npos) << journal;
    // The file's name, whole or as far as the journal's line of 80
    // characters (CR LF included) reaches.
    const size_t at = journal.find(" -> BlockRdL() ");
    ASSERT_NE(at, std::string::npos) << journal;
    const size_t from = at + std::strlen(" -> BlockRdL() ");
    const size_t end = journal.find('\r', from);
    const std::string named = journal.substr(from, end - from);
    // The line starts after the previous LF, or at the journal's start when there is none.
    const size_t lineStart = journal.rfind('\n', at) == std::string::npos ? 0 : journal.rfind('\n', at) + 1;
    // Accepts the whole path, or a prefix of it when the line from its start to the CR is 78
    // characters long, that is, when the line was cut at the journal's width.
    EXPECT_TRUE(named == TextPath() || (end - lineStart == 78 && TextPath().rfind(named, 0) == 0)) << journal;
  }
  // A later good read still works, and leaves the caller's code alone.
  IoErrorCode = 7;
  EXPECT_EQ(LanguageText(5, -39), "Datei");
  EXPECT_EQ(IoErrorCode, 7);

  // With the file closed, a read runs the same protocol as a bad text number.
  CloseLanguageTextFile();
  ResetCheckedFilesState();
  ClearJournal();
  EXPECT_EQ(LanguageText(5, 6), std::string(6, ' '));
  EXPECT_EQ(IoErrorCode, 1011);
  EXPECT_NE(Journal().find(" -> BlockRdL() "), std::string::npos);
}

TEST_F(LanguageTexts, MissingFileIsReportedAsAFailedOpening) {
  // A missing file fails in the opening step, with code 1001 and a Reset() entry instead of
  // BlockRdL().
  EXPECT_FALSE(OpenLanguageTextFile(folder + "NONE.TX0"));
  EXPECT_EQ(IoErrorCode, 1001);
  EXPECT_NE(Journal().find(" -> Reset() "), std::string::npos);
}

TEST_F(LanguageTexts, ErrorTexts) {
  ASSERT_TRUE(OpenLanguageTextFile(TextPath()));
  // Codes above 10000 give the file error text with the code less 10000, right-aligned in three
  // columns and widening as needed: 65535 gives 55535. Code 5 is read as text number 5.
  EXPECT_EQ(ErrorTextOf(10005), " File-Error IOResult=  5");
  EXPECT_EQ(ErrorTextOf(11001), " File-Error IOResult=1001");
  EXPECT_EQ(ErrorTextOf(65535), " File-Error IOResult=55535");
  EXPECT_EQ(ErrorTextOf(5), "Datei");
  EXPECT_EQ(ErrorTextOf(10000).size(), 0u);  // beyond this file: reported, blank
}

TEST_F(LanguageTexts, MessageBoxesWaitForTheButtonsAndTakeTheirAnswers) {
  ASSERT_TRUE(OpenLanguageTextFile(TextPath()));
  // One answer per box, in call order: yes, no, yes, no, then OK for the two warning boxes and the
  // two error boxes.
  platform::SetHost(platform::CreateHeadlessBackend(
      640, 480, "answer yes\nanswer no\nanswer yes\nanswer no\nanswer ok\nanswer ok\nanswer ok\nanswer ok\nwait 100000\n"));
  Hooks.WaitMouseRelease = CountReleaseWait;
  gReleaseWaits = 0;

  EXPECT_TRUE(AskYesNo("Weiter?"));
  bool answer = true;
  EXPECT_FALSE(AskYesNoByNumber(5, answer));
  EXPECT_FALSE(answer);
  EXPECT_TRUE(AskYesNoTwoLines("Zeile 1", "Zeile 2", answer));
  EXPECT_TRUE(answer);
  EXPECT_FALSE(AskYesNoByNumber(5));
  ShowWarning("Achtung");
  TMessageBuffer buffer{};
  int32_t position = 0;
  // Fills the buffer from position 0 with 300 characters, which the next warning shows.
  AppendMessageText(buffer, position, std::string(300, 'w'));
  ShowWarningBuffer(buffer);
  ShowErrorText(11001);
  ShowErrorBox("Fehler");
  EXPECT_EQ(gReleaseWaits, 8);
}

}  // namespace
