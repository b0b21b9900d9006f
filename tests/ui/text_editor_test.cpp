/*
 * Runs the text editor on files in a temporary program folder, driven by scripted keys, text,
 * dialogs and message-box answers. Edit wraps the script in waits, injects an optional file fault
 * with EIO and calls RunTextEditor on a file in the folder. The tests check its result, the stored
 * bytes, the number of message boxes and the last view. In these cases RunTextEditor returns true
 * exactly when the text was changed, even when the change was later discarded. FindTextFrom is
 * tested on its own, and EditProgramTextFile is run by kind number.
 */
#include "ui/text_editor.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "core/checked_files.hpp"
#include "core/param_store.hpp"
#include "core/system_helpers.hpp"
#include "program_folder.hpp"
#include "ui/edit_text.hpp"
#include "ui/text_windows.hpp"

namespace {

using ui_test::ProgramFolderTest;

// The file's bytes as programs keep them: DOS umlauts, CR LF and a lone LF.
const std::string kBytes = "Gr\x81\xE1" "e \x84\x94\r\nzweite Zeile\nEnde";

class TextEditor : public ProgramFolderTest {
 protected:
  void TearDown() override {
    ui::ResetTextEditorState();
    ProgramFolderTest::TearDown();
  }
  // Runs the editor on a file of the folder, driven by the script.
  bool Edit(const std::string& name, const std::string& script, const char* defaultExtension = nullptr,
            core::FaultPoint fault = core::FaultPoint::None) {
    Start("wait 100\n" + script + "wait 100000\n");
    // With FaultPoint::None no file step is made to fail.
    core::InjectFileFault(fault, EIO);
    const std::string path = folder + name;
    ui::TTextEditorSetup setup;
    // Points into path, which lives until RunTextEditor returns.
    setup.fileName = path.c_str();
    setup.defaultExtension = defaultExtension;
    return ui::RunTextEditor(setup);
  }
  // Counts the message boxes shown so far in this test.
  static size_t Boxes() { return test_support::MessageBoxesShown(); }
};

TEST_F(TextEditor, ClosingUnchangedAsksNothing) {
  Put("a.txt", kBytes);
  EXPECT_FALSE(Edit("a.txt", "key Right\nkey Down\nkey Esc\n"));
  EXPECT_EQ(Boxes(), 0u);
  // The view holds the bytes unchanged, CR LF, lone LF and DOS umlauts included.
  EXPECT_EQ(ui::LastTextEditorView().text, kBytes);
}

TEST_F(TextEditor, TypingStoresTheTextAndKeepsTheUneditedBytes) {
  Put("a.txt", kBytes);
  EXPECT_TRUE(Edit("a.txt", "key Ctrl+End\ntext !\nkey Esc\nanswer yes\n"));
  EXPECT_EQ(Get("a.txt"), kBytes + "!");
  // The temporary file used while storing is gone afterwards.
  EXPECT_FALSE(std::filesystem::exists(folder + "~a.$$$"));
}

TEST_F(TextEditor, AfterOpeningYesStoresIntoTheEditorsFileAndSaysWhich) {
  Put("MENUREC.TXT", "the journal\r\n");
  Put("other.txt", "text of another file\r\n");
  // Ctrl+O loads other.txt through the scripted file dialog. Answering yes then writes into
  // MENUREC.TXT, and the single box names that path after a CR LF.
  EXPECT_TRUE(Edit("MENUREC.TXT", "file-dialog " + folder + "other.txt\nkey Ctrl+O\nwait 100\nkey Esc\nanswer yes\n"));
  EXPECT_EQ(Boxes(), 1u);
  EXPECT_NE(core::LastMessageBoxText.find("\r\n" + folder + "MENUREC.TXT"), std::string::npos)
      << core::LastMessageBoxText;
  EXPECT_EQ(Get("MENUREC.TXT"), "text of another file\r\n");
  EXPECT_EQ(Get("other.txt"), "text of another file\r\n");
}

TEST_F(TextEditor, AFailedStoreKeepsTheFileAndTheFormOpen) {
  Put("a.txt", kBytes);
  // Yes fails: the write error, the form stays; the second close discards.
  EXPECT_TRUE(Edit("a.txt", "text x\nkey Esc\nanswer yes\nanswer ok\nwait 100\nkey Esc\nanswer no\n", nullptr,
                   core::FaultPoint::Rename));
  // The failed rename leaves the old bytes in place.
  EXPECT_EQ(Get("a.txt"), kBytes);
  EXPECT_EQ(Boxes(), 3u);  // the question, the write error, the question again
  std::filesystem::directory_iterator it(folder), end;
  for (; it != end; ++it) EXPECT_EQ(it->path().filename().string().find("$$$"), std::string::npos);
}

TEST_F(TextEditor, SaveAsWithoutExtensionAppendsTheDefaultOne) {
  Put("a.txt", kBytes);
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {nullptr, "out", "out.txt"}, {".lst", "out2", "out2.lst"}, {nullptr, "out3.dat", "out3.dat"}};
  for (const auto& [extension, chosen, written] : cases) {
    // A save-as alone does not change the text, so the editor returns false.
    EXPECT_FALSE(Edit("a.txt", "file-dialog " + folder + chosen + "\nkey Ctrl+S\nwait 100\nkey Esc\n", extension));
    EXPECT_EQ(Get(written), kBytes) << written;
  }
}

TEST_F(TextEditor, ReplaceAllEndsAfterOnePassAndF3OpensFindWithoutText) {
  Put("a.txt", "a-A-a");
  // Replacing "a" with "ab" ignores case, so "a-A-a" gives three replacements. The inserted "ab"
  // is not matched again, giving "ab-ab-ab".
  EXPECT_TRUE(Edit("a.txt", "key Ctrl+R\nwait 100\ntext a\nkey Tab\ntext ab\nkey Alt+A\nkey Esc\nkey Esc\nanswer no\n"));
  EXPECT_EQ(ui::LastTextEditorView().text, "ab-ab-ab");
  EXPECT_EQ(ui::LastTextEditorView().replacements, 3);
  EXPECT_TRUE(ui::LastTextEditorView().replaceDialogOpened);

  // F3 with no search text opens the find dialog.
  EXPECT_FALSE(Edit("a.txt", "key F3\nwait 100\nkey Esc\nkey Esc\n"));
  EXPECT_TRUE(ui::LastTextEditorView().findDialogOpened);
}

TEST(FindText, DownwardFromStartWithoutCaseUnlessAsked) {
  const std::tuple<std::string, std::string, int64_t, bool, int64_t> cases[] = {
      {"Abc abc", "abc", 0, false, 0}, {"Abc abc", "abc", 0, true, 4},  {"Abc abc", "abc", 1, false, 4},
      {"\xC4pfel \xE4", "\xE4", 0, false, 0}, {"abc", "", 0, false, -1}, {"", "a", 0, false, -1},
      {"abc", "c", 3, false, -1},
  };
  // FindTextFrom returns the byte offset of the first match at or after start, or -1. "abc" in
  // "Abc abc" is found at 0 ignoring case, at 4 with case, and at 4 from start 1. An empty
  // pattern, empty text or a start at the end give -1.
  for (const auto& [text, pattern, start, matchCase, found] : cases)
    EXPECT_EQ(ui::FindTextFrom(text, pattern, start, matchCase), found) << text << "/" << pattern;
}

// The journal as the program writes it: "ÜZ", "zurück", "Rückgängig" in the
// DOS code page, and a Windows "ü" byte that the DOS file should not hold.
const std::string kJournalBytes = "#0632 : \x9AZ zur\x81" "ck R\x81" "ckg\x84ngig \xFC\r\n";
// How the editor shows kJournalBytes; each case compares only this prefix of the view.
const std::string kJournalShown = "#0632 : \xDCZ zur\xFC" "ck R\xFC" "ckg\xE4ngig \x81\r\n";

TEST_F(TextEditor, ProgramFilesInTheDosCodePageShowTheirLettersAndKeepTheirBytes) {
  // Shown, left unchanged, saved elsewhere, and typed into (a typed "ü" is
  // stored as the DOS letter).
  const struct {
    const char* script;
    const char* savedAs;  // "": the journal itself
    std::string stored;
  } cases[] = {
      {"key Esc\n", "", kJournalBytes},
      {"file-dialog @copy.txt\nkey Ctrl+S\nwait 100\nkey Esc\n", "copy.txt", kJournalBytes},
      {"key Ctrl+End\ntext \xC3\xBC\nkey Esc\nanswer yes\n", "", kJournalBytes + "\x81"},
  };
  for (const auto& c : cases) {
    // Rewritten each pass because the third case appends to the journal.
    Put(core::kJournalName, kJournalBytes);
    std::string script = c.script;
    // '@' in a script stands for the folder path.
    if (const size_t at = script.find('@'); at != std::string::npos) script.replace(at, 1, folder);
    Start("wait 100\n" + script + "wait 100000\n");
    // Kind 5 opens the journal file named core::kJournalName.
    ui::EditProgramTextFile(5);
    EXPECT_EQ(ui::LastTextEditorView().text.substr(0, kJournalShown.size()), kJournalShown) << c.script;
    EXPECT_EQ(Get(*c.savedAs ? c.savedAs : core::kJournalName), c.stored) << c.script;
  }
  // A file the user picks is shown byte for byte, as before.
  Put("own.txt", kJournalBytes);
  // Through Edit the same bytes are shown as they are, with no conversion.
  EXPECT_FALSE(Edit("own.txt", "key Esc\n"));
  EXPECT_EQ(ui::LastTextEditorView().text, kJournalBytes);
}

TEST_F(TextEditor, ProgramTextFilesByKind) {
  // 4 only says where it went, 9 does nothing, 2 makes its empty file first.
  Start("wait 100\nanswer ok\nwait 100\nkey Esc\nwait 100000\n");
  core::ShortString<255> kept{};
  kept.Set("/somewhere/");
  // Parameter block 11 holds "/somewhere/" before kind 4 runs; afterwards it reads back empty.
  core::WriteParamBlock(11, &kept, int(sizeof kept));
  ui::EditProgramTextFile(9);
  EXPECT_EQ(test_support::MessageBoxesShown(), 0u);
  ui::EditProgramTextFile(4);
  EXPECT_EQ(core::LastMessageBoxText, "jetzt in SerTxt!");
  EXPECT_FALSE(std::filesystem::exists(folder + "SERTXT.TXT"));
  core::ReadParamBlock(11, &kept, int(sizeof kept));
  EXPECT_EQ(kept.Get(), "");
  ui::EditProgramTextFile(2);
  // Kind 2 creates LAYERINH.TXT empty, and the only box in the test stays the one from kind 4.
  EXPECT_TRUE(std::filesystem::exists(folder + "LAYERINH.TXT"));
  EXPECT_EQ(Get("LAYERINH.TXT"), "");
  EXPECT_EQ(test_support::MessageBoxesShown(), 1u);
}

}  // namespace
