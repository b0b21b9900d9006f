/*
 * Tests the program menu on a headless screen driven by scripted clicks and keys. ClickEntry lays
 * out the menu the way it appears with the pointer at (300, 300) and turns entry n into a click at
 * that entry's centre. RunMenu starts a fresh screen with those steps, followed by a right click
 * at (5, 470) and a long wait, then places the pointer and runs the menu. The tests check an
 * option bit in parameter block 0, the reset of the settings and the scratch file, the link entry
 * and the opener it starts, a language switch, the info box and the flags on the language lines.
 */
#include "ui/program_menu.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_switch.hpp"
#include "core/main_window.hpp"
#include "core/param_store.hpp"
#include "core/sounds.hpp"
#include "core/work_area.hpp"
#include "platform/process.hpp"
#include "program_folder.hpp"
#include "ui/hooks.hpp"
#include "ui/info_box.hpp"
#include "ui/menu_table.hpp"
#include "ui/side_menus.hpp"

namespace fs = std::filesystem;

namespace {

using ui_test::ProgramFolderTest;

class ProgramMenu : public ProgramFolderTest {
 protected:
  // Where entry n (1-based) of the menu opened with the pointer at (300, 300) is clicked.
  std::string ClickEntry(int n, const char* how = "") const {
    ui::TChoiceMenu m;
    ui::ClearChoiceMenu(m);
    m.x = 300;
    m.y = 268;
    ui::TChoiceNoteLines notes;
    ui::FillProgramMenu(m, notes);
    // n is 1-based, so entry 1 is entryRects[0]; the click goes to the rectangle's integer centre.
    const core::TScreenRect r = ui::LayoutChoiceMenu(m, 21, 2, 0).entryRects[size_t(n - 1)];
    return "click " + std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2) + how +
           "\nwait 100\n";
  }
  bool RunMenu(const std::string& steps) {
    // Start resets the screen modules, so the pointer is placed only afterwards.
    Start("wait 100\n" + steps + "click 5 470 right\nwait 100000\n");
    // Must match the position ClickEntry laid the menu out for, or the clicks miss their entries.
    core::MouseX = core::MouseMessageX = 300;
    core::MouseY = core::MouseMessageY = 300;
    return ui::ProgramMenu();
  }
  static uint8_t OptionByte() {
    uint8_t b[103];
    // Reads the first 103 bytes of block 0 and returns the last of them, the one the menu option
    // changes.
    core::ReadParamBlock(0, b, 103);
    return b[102];
  }
  static size_t Entries() {
    ui::TChoiceMenu m;
    ui::TChoiceNoteLines notes;
    ui::FillProgramMenu(m, notes);
    // Empty entries are left out, so the count covers only the entries shown.
    return size_t(std::count_if(m.entries.begin(), m.entries.end(), [](const std::string& e) { return !e.empty(); }));
  }
};

TEST_F(ProgramMenu, TheOptionChosenTwiceIsAsItWas) {
  const uint8_t before = OptionByte();
  ui::TChoiceMenu m;
  ui::TChoiceNoteLines notes;
  ui::FillProgramMenu(m, notes);
  const std::string key = m.pictureKeys[0];
  // Choosing entry 1 twice flips the option twice; the menu does not report true for it.
  EXPECT_FALSE(RunMenu(ClickEntry(1) + ClickEntry(1)));
  EXPECT_EQ(OptionByte(), before);
  ui::FillProgramMenu(m, notes);
  EXPECT_EQ(m.pictureKeys[0], key);
  // Flips the bit of value 2 directly, and the first entry's picture changes with it.
  ui::ToggleProgramMenuOption(2);
  EXPECT_EQ(OptionByte(), before ^ 2);
  ui::FillProgramMenu(m, notes);
  EXPECT_NE(m.pictureKeys[0], key);
}

TEST_F(ProgramMenu, AResetEmptiesTheScratchFileAndLeavesTheSettingsFile) {
  const std::string settings(size_t(core::kParamImageSize), '\x07');
  // A settings file of kParamImageSize bytes, all 7, differs from the factory values.
  Put("TRUV.PAR", settings);
  Put("VS07.TMP", "text lines");
  std::vector<uint8_t> defaults(size_t(core::ParamBlockSize(3))), block(defaults.size());
  // Read before the restart, while the settings are still the factory values loaded by SetUp.
  core::ReadParamBlock(3, defaults.data(), int(defaults.size()));
  // Start's CheckParamFile loads TRUV.PAR; the script then picks entry 2 and answers yes to the
  // question.
  Start("wait 100\n" + ClickEntry(2) + "answer yes\nwait 100\nclick 5 470 right\nwait 100000\n");
  core::ReadParamBlock(3, block.data(), int(block.size()));
  EXPECT_NE(block, defaults);  // the file's settings were loaded
  core::MouseX = core::MouseMessageX = 300;
  core::MouseY = core::MouseMessageY = 300;
  // The reset ends the menu with true.
  EXPECT_TRUE(ui::ProgramMenu());
  core::ReadParamBlock(3, block.data(), int(block.size()));
  EXPECT_EQ(block, defaults);
  // The scratch file is emptied, while the settings file keeps its bytes and only the loaded
  // settings return to the defaults.
  EXPECT_EQ(Get("VS07.TMP"), "");
  EXPECT_EQ(Get("TRUV.PAR"), settings);
}

TEST_F(ProgramMenu, TheLinkEntryAndItsOpener) {
  EXPECT_EQ(Entries(), 6u);
  const std::string link = "https://example.org/a b;$(touch no)";
  // Only the first line of the file becomes the link; its presence adds a seventh entry.
  Put(ui::kInfoLinkFile, link + "\r\nsecond line\r\n");
  EXPECT_EQ(Entries(), 7u);
  // The opener gets the line as one argument; the menu closes after it.
  Put("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + folder + "args.tmp\"\nmv \"" + folder +
                       "args.tmp\" \"" + folder + "args.txt\"\n");
  ::chmod((folder + "opener.sh").c_str(), 0755);
  setenv("HOLVANE_OPEN_COMMAND", (folder + "opener.sh").c_str(), 1);
  // Entry 7 is the link entry; the menu closes after starting the opener.
  EXPECT_FALSE(RunMenu(ClickEntry(7)));
  // Polls for up to 200 x 10 ms, as the opener runs apart from the test.
  for (int i = 0; i < 200 && !fs::exists(folder + "args.txt"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  platform::ReapFinishedChildren();
  // "1" shows exactly one argument, the whole line with its spaces and its semicolon, without the
  // CR LF.
  EXPECT_EQ(Get("args.txt"), "1\n" + link + "\n");
  // No file "no" exists, so the line's $(...) part was never run by a shell.
  EXPECT_FALSE(fs::exists(folder + "no"));
  // Without an opener: a warning names what was to be opened.
  setenv("HOLVANE_OPEN_COMMAND", (folder + "no-such-opener").c_str(), 1);
  // A fresh screen whose script answers the two warnings below.
  Start("wait 100\nanswer ok\nanswer ok\nwait 100000\n");
  ui::OpenInfoLink();
  EXPECT_EQ(test_support::MessageBoxesShown(), 1u);
  EXPECT_NE(core::LastMessageBoxText.find(link), std::string::npos) << core::LastMessageBoxText;
  // A missing help page: the warning names the folder it belongs in.
  ui::OpenEditionHtmlHelp();
  EXPECT_NE(core::LastMessageBoxText.find(folder + "help/"), std::string::npos) << core::LastMessageBoxText;
  unsetenv("HOLVANE_OPEN_COMMAND");
}

TEST_F(ProgramMenu, ALanguageSwitchShowsTheNewMenusAtOnce) {
  // German to begin with, whatever language a run of the program folder chose.
  for (const char* name : {"TRUVMDE.TXT", "TRUVMEN.TXT", "TRUV_DE.TX0", "TRUV_EN.TX0"})
    fs::copy_file(std::string(HOLVANE_PROGRAM_DIR) + "/" + name, folder + name);
  // The active menu and text files start as the German copies.
  fs::copy_file(folder + "TRUVMDE.TXT", folder + "TRUV.TXT");
  fs::copy_file(folder + "TRUV_DE.TX0", folder + "TRUV.TX0");
  ASSERT_TRUE(core::OpenLanguageTextFile(folder + "TRUV.TX0"));
  core::MenuTextFileName = folder + "TRUV.TXT";
  ui::InstallHooks();
  core::RedrawHook = core::RedrawMainWindow;
  core::HoverAreaMode = 3;
  core::ScreenControlFlags = 4;
  core::LayoutMainScreen();
  // Builds the side menu whose first label is checked before and after the switch.
  ui::ShowMenuBlock(2);
  EXPECT_EQ(ui::SideMenuLabels[0], "Foto-Assistent");
  const auto english = std::find_if(core::LanguageCodes.begin(), core::LanguageCodes.end(),
                                    [](const core::TLanguageCode& l) { return std::string(l.code) == "EN"; });
  // No redraw call follows, so the new labels must come from the switch itself.
  core::ChooseLanguage(*english);
  EXPECT_EQ(ui::SideMenuLabels[0], "Photo wizard");
  std::string label;
  ui::CommandMenuLabel(1753, label);
  EXPECT_EQ(label.substr(0, 12), "Photo wizard");
  ASSERT_TRUE(ui::MenuTable);
  EXPECT_TRUE(std::any_of(ui::MenuTable->begin(), ui::MenuTable->end(),
                          [](const ui::TMenuEntry& e) { return e.label.rfind("Photo wizard", 0) == 0; }));
  EXPECT_EQ(core::LanguageText(10, -39), "Exit the program?");
  // Cleared here so that later tests do not read this folder's menu file.
  core::MenuTextFileName.clear();
}

TEST_F(ProgramMenu, AClickStopsTheInfoSoundClosesTheBoxAndGoesNoFurther) {
  fs::create_directory(folder + "VMedia");
  // Only the four-byte "RIFF" header, which is enough for the box to start and then stop the
  // sound.
  Put("VMedia/InfoSFT.wav", "RIFF");
  core::ResetSoundsState();
  // The click arrives 300 ms after the box opens.
  Start("wait 300\nclick 20 20\nwait 100000\n");
  const platform::Surface before = platform::Host().Screen();
  ui::ShowInfoBox();
  EXPECT_EQ(platform::Host().Sounds(),
            (std::vector<std::string>{folder + "VMedia/InfoSFT.wav", platform::Backend::kSoundStopped}));
  // Closing the box restores the screen exactly as it was before.
  EXPECT_TRUE(platform::Host().Screen().px == before.px);
  // The click is used up by the box, leaving no button state and no key behind.
  EXPECT_EQ(core::MouseButtons(), 0);
  EXPECT_EQ(core::KeyBufferCount, 0);
  EXPECT_FALSE(ui::InfoBoxRecord);
  // Without the sound the box beeps instead, and a key closes it too.
  fs::remove(folder + "VMedia/InfoSFT.wav");
  core::ResetSoundsState();
  Start("wait 300\nkey a\nwait 100000\n");
  ui::ShowInfoBox();
  EXPECT_TRUE(platform::Host().Sounds().empty());
  // Without the sound file one beep of kind 2 is heard, and the key that closes the box is not
  // left in the buffer.
  EXPECT_EQ(platform::Host().Beeps(), std::vector<int>{2});
  EXPECT_EQ(core::KeyBufferCount, 0);
}

// The language and menu-variant lines show the flag of the language the
// program speaks, as the language menu shows it on that language's line.
TEST_F(ProgramMenu, TheLanguageLinesShowTheFlagOfTheLanguageSpoken) {
  const struct {
    int16_t language;
    const char* flag;
  } cases[] = {{0, "NatDeutsch"}, {1, "NatDeutsch"}, {2, "NatEnglisch"}, {3, "NatEnglisch"},
               {5, "NatFrankr"},  {4, "NatItalien"}, {-1, "NatDeutsch"}, {99, "NatDeutsch"}};
  // Saved and restored at the end, since the loop changes a global the other tests share.
  const int16_t kept = core::LanguageIndex;
  for (const auto& c : cases) {
    core::LanguageIndex = c.language;
    ui::TChoiceMenu m;
    ui::TChoiceNoteLines notes;
    ui::FillProgramMenu(m, notes);
    // Entries 4 and 5 are the language and menu-variant lines; the indices -1 and 99, which the
    // language list does not cover, fall back to the German flag.
    EXPECT_EQ(m.pictureKeys[4], c.flag) << c.language;
    EXPECT_EQ(m.pictureKeys[5], c.flag) << c.language;
  }
  core::LanguageIndex = kept;
}

}  // namespace
