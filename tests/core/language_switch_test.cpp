/*
 * Tests how choosing a language or a menu variant replaces the program's active text files
 * (TRUV.TXT, TRUV.TX0, V4HELP.TXT) with language- or variant-tagged sources in the program folder,
 * and how the open numbered-text handle, LanguageIndex, block 3 of the settings and the redraw
 * count follow. Each fixture test writes its sources with Put, makes one switch call and compares
 * the active files through Get. An injected write failure shows that the old file survives and
 * that a warning names it. The last test, outside the fixture, sets the locale variables and
 * restores them afterwards.
 */
#include "core/language_switch.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/param_store.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "core/program_hooks.hpp"
#include "core/system_helpers.hpp"
#include "core/work_area.hpp"
#include "platform/backend.hpp"
#include "test_support.hpp"
#include "work_folder.hpp"

namespace fs = std::filesystem;
using test_support::ReadFile;

namespace {

// A numbered text file whose text 3 is `word` (40 columns and CR LF a line).
std::string NumberedTexts(const std::string& word) {
  std::string file;
  for (int n = 0; n < 8; ++n) {
    std::string line = n == 3 ? word : "Text " + std::to_string(n);
    // Pads shorter texts with blanks and cuts longer ones, so every record is 40 bytes plus CR LF;
    // text n then starts at byte n * 42, so text 3 starts at 126.
    line.resize(40, ' ');
    file += line + "\r\n";
  }
  return file;
}

// A program folder with German text files in place, the numbered texts
// open, the settings image loaded and the edition's prefix "TRUVM".
class LanguageSwitch : public test_support::WorkFolderTest {
 protected:
  LanguageSwitch() : WorkFolderTest("lang") {}

  // Counts RedrawHook calls; one language choice is expected to redraw exactly once.
  int redraws = 0;

  void SetUp() override {
    // Program and work folder are the same test folder, so the sources that are looked up and the
    // active files that are written lie side by side.
    core::ProgramFolder = core::WorkFolder = folder;
    core::MenuTextFileName = folder + "TRUV.TXT";
    core::EditionCode = 18;
    core::ResetCheckedFilesState();
    core::ResetLanguageTextsState();
    core::ResetParamStoreState();
    core::ResetWorkAreaState();
    // Creates the journal empty, since the failure protocol appends to it but does not create it.
    std::ofstream(folder + core::kJournalName);
    // The script supplies OK answers, so a warning box such as the one after a failed copy returns
    // instead of waiting.
    platform::SetHost(platform::CreateHeadlessBackend(640, 480, "answer ok\nanswer ok\nwait 100000\n"));
    core::CheckParamFile();
    Put("TRUV.TXT", "German menus of this test");
    Put("TRUV.TX0", NumberedTexts("Deutsch"));
    Put("V4HELP.TXT", "#0001 Hilfe\r\nZeile\r\n#\r\n");
    // Tests compare text 3 before and after a switch, so the German file must already be open
    // here.
    ASSERT_TRUE(core::OpenLanguageTextFile(folder + "TRUV.TX0"));
    // The hook lambda captures nothing; it reaches this fixture's counter through a static pointer
    // that each SetUp sets anew.
    static int* counter = nullptr;
    counter = &redraws;
    core::RedrawHook = [] { ++*counter; };
  }
  void TearDown() override {
    core::ResetLanguageTextsState();
    core::ResetCheckedFilesState();
    core::ResetParamStoreState();
    core::ResetWorkAreaState();
    // Clearing the hook stops the lambda from being called through a static pointer into a fixture
    // that no longer exists.
    core::RedrawHook = nullptr;
    core::EditionCode = 0;
    core::MenuTextFileName.clear();
    core::ProgramFolder.clear();
    core::WorkFolder.clear();
  }

  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(folder + name, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) const { return ReadFile(folder + name); }

  // Finds the entry by its code in LanguageCodes and aborts the whole run on an unknown code,
  // since there is then no entry to return a reference to.
  static const core::TLanguageCode& Language(const std::string& code) {
    for (const auto& l : core::LanguageCodes)
      if (code == l.code) return l;
    std::abort();
  }
  // Reads the first 120 bytes of block 3 and returns the 16-bit word at offset at, in native byte
  // order; memcpy avoids an unaligned read. Block3Word(108) reads bytes 108 and 109.
  static int16_t Block3Word(int at) {
    uint8_t b[120];
    core::ReadParamBlock(3, b, 120);
    int16_t v;
    std::memcpy(&v, b + at, 2);
    return v;
  }
};

TEST_F(LanguageSwitch, NumberedTextsAloneAreCopiedAndReadAtOnce) {
  Put("TRUV_EN.TX0", NumberedTexts("English"));
  const std::string menus = Get("TRUV.TXT"), help = Get("V4HELP.TXT");
  EXPECT_EQ(core::LanguageText(3, -39), "Deutsch");
  // Only TRUV_EN.TX0 exists for English, so only the numbered texts change; English gives
  // LanguageIndex 2.
  core::ChooseLanguage(Language("EN"));
  EXPECT_EQ(Get("TRUV.TX0"), NumberedTexts("English"));
  EXPECT_EQ(Get("TRUV.TXT"), menus);  // no English menu file: the menus stay
  EXPECT_EQ(Get("V4HELP.TXT"), help);
  EXPECT_EQ(core::LanguageIndex, 2);
  EXPECT_EQ(core::LanguageText(3, -39), "English");  // the handle was opened anew
  EXPECT_EQ(redraws, 1);
}

TEST_F(LanguageSwitch, AFileOfTenBytesCountsAsAbsent) {
  const std::pair<size_t, bool> cases[] = {{10, false}, {11, true}};
  for (const auto& [size, copied] : cases) {
    // Each round starts from the German numbered texts. The 10-byte help source counts as absent,
    // so V4HELP.TXT keeps the German help, while the 11-byte source is copied.
    Put("TRUV.TX0", NumberedTexts("Deutsch"));
    Put("V4HELPEN.TXT", std::string(size, 'e'));
    EXPECT_EQ(core::LanguageAvailable("EN"), copied) << size;
    core::SwitchLanguage("EN");
    EXPECT_EQ(Get("V4HELP.TXT") == std::string(size, 'e'), copied) << size;
  }
}

TEST_F(LanguageSwitch, AFailedCopyKeepsTheOldFileAndWarns) {
  Put("TRUV_EN.TX0", NumberedTexts("English"));
  // The next write fails with EIO, so the copy over TRUV.TX0 does not complete.
  core::InjectFileFault(core::FaultPoint::Write, EIO);
  core::SwitchLanguage("EN");
  EXPECT_EQ(Get("TRUV.TX0"), NumberedTexts("Deutsch"));
  EXPECT_EQ(test_support::MessageBoxesShown(), 1u);
  EXPECT_NE(core::LastMessageBoxText.find(folder + "TRUV.TX0"), std::string::npos) << core::LastMessageBoxText;
  EXPECT_EQ(core::LanguageText(3, -39), "Deutsch");  // still readable
}

TEST_F(LanguageSwitch, NewStartsFromTheGermanSet) {
  Put("TRUVMDE.TXT", "German menus");
  Put("TRUV_DE.TX0", NumberedTexts("Deutsch!"));
  Put("TRUVM00.TXT", "Menus of the new set");
  Put("TRUV.TX0", NumberedTexts("English"));
  // Starting from English shows the index falling back to 0.
  core::SetLanguageIndex(2);
  // Code 00 takes its menus from TRUVM00.TXT but its numbered texts from the German source
  // TRUV_DE.TX0.
  core::ChooseLanguage(Language("00"));
  EXPECT_EQ(Get("TRUV.TXT"), "Menus of the new set");
  EXPECT_EQ(Get("TRUV.TX0"), NumberedTexts("Deutsch!"));
  EXPECT_EQ(core::LanguageIndex, 0);
}

TEST_F(LanguageSwitch, TheLabelVariantTakesTheDashFile) {
  Put("TRUVM_S.TXT", "label menus, underscore");
  Put("TRUVM-S.TXT", "label menus, dash file");
  Put("TRUVM-F.TXT", "panel menus, dash file");  // alone it offers no panel variant
  // Variant 1 has both spellings of its file and yields the dash code; variant 4 yields an empty
  // code.
  EXPECT_EQ(core::MenuVariantCode(core::MenuVariants[1]), "-S");
  EXPECT_EQ(core::MenuVariantCode(core::MenuVariants[4]), "");
  core::ChooseMenuVariant(core::MenuVariants[1]);
  EXPECT_EQ(Get("TRUV.TXT"), "label menus, dash file");
  // The choice is stored as 1 in the word at byte 108 of block 3, which the defaults set to 0.
  EXPECT_EQ(Block3Word(108), 1);
}

TEST_F(LanguageSwitch, EnglishThenGermanGivesTheGermanFilesBack) {
  // Both menu sources have the same length, so only their content tells them apart.
  const std::string deMenus(50232, 'd'), enMenus(50232, 'e');
  Put("TRUVMDE.TXT", deMenus);
  Put("TRUVMEN.TXT", enMenus);
  Put("TRUV.TXT", deMenus);
  Put("TRUV_DE.TX0", NumberedTexts("Deutsch"));
  Put("TRUV_EN.TX0", NumberedTexts("English"));
  // The German help source is a copy of the current help, so returning to German must give back
  // identical bytes.
  Put("V4HELPDE.TXT", Get("V4HELP.TXT"));
  Put("V4HELPEN.TXT", "#0001 Help\r\nLine\r\n#\r\n");
  const std::string before[] = {Get("TRUV.TXT"), Get("TRUV.TX0"), Get("V4HELP.TXT")};
  core::ChooseLanguage(Language("EN"));
  EXPECT_EQ(Get("TRUV.TXT"), enMenus);
  EXPECT_EQ(Get("V4HELP.TXT"), "#0001 Help\r\nLine\r\n#\r\n");
  core::ChooseLanguage(Language("DE"));
  EXPECT_EQ(Get("TRUV.TXT"), before[0]);
  EXPECT_EQ(Get("TRUV.TX0"), before[1]);
  EXPECT_EQ(Get("V4HELP.TXT"), before[2]);
  EXPECT_EQ(core::LanguageIndex, 0);
}

TEST(FirstStartLanguage, TheFirstLocaleVariableSetDecides) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    bool german;
  };
  // LC_ALL is read first, then LC_MESSAGES, then LANG; an empty value is passed over and the first
  // non-empty one decides. In the fourth case LC_ALL is empty, so de_AT in LC_MESSAGES gives
  // German; in the fifth, C in LC_ALL hides de_DE in LANG.
  const Case cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", true}, {nullptr, nullptr, "en_US.UTF-8", false},
      {nullptr, nullptr, nullptr, false},      {"", "de_AT.UTF-8", "en_GB.UTF-8", true},
      {"C", nullptr, "de_DE.UTF-8", false},    {nullptr, "", "de_CH", true},
  };
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string kept[3];
  bool had[3];
  // The old values are copied into strings before any setenv call, which may invalidate the
  // pointer getenv returned, so that the environment can be restored at the end.
  for (int i = 0; i < 3; ++i)
    if ((had[i] = std::getenv(names[i]) != nullptr)) kept[i] = std::getenv(names[i]);
  for (const Case& c : cases) {
    const char* values[] = {c.lcAll, c.lcMessages, c.lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i] != nullptr) setenv(names[i], values[i], 1);
      else unsetenv(names[i]);
    }
    EXPECT_EQ(core::LocaleIsGerman(), c.german) << (c.lang ? c.lang : "-");
  }
  for (int i = 0; i < 3; ++i) {
    if (had[i]) setenv(names[i], kept[i].c_str(), 1);
    else unsetenv(names[i]);
  }
}

}  // namespace
