#pragma once
// The program menu (command 7901): a display option, the factory reset of
// the settings, the program's help topic, the journal, the language and the
// menu variant, and a link named in "InfoRegister.txt". Beside it the HTML
// help page (command 7940) opened in the desktop's browser.
#include <cstdint>
#include <string>

#include "ui/choice_menu.hpp"

namespace ui {

inline constexpr int16_t kProgramHelpTopic = 7905;
inline constexpr const char* kInfoLinkFile = "InfoRegister.txt";
inline constexpr const char* kEditionHelpPage = "_Holvane.htm";

// The menu; afterwards the top line and side menu block 2 anew when the
// menus changed or the settings were reset.
void RunProgramMenu();
// True when the menus must be reloaded (a language was chosen) or the
// settings were reset.
bool ProgramMenu();
// The menu's title, side picture, notes and entries as they stand now (the
// link entry only with "InfoRegister.txt"); the place is the caller's.
void FillProgramMenu(TChoiceMenu& menu, TChoiceNoteLines& notes);
// Settings block 0 byte 102 := byte xor bit.
void ToggleProgramMenuOption(uint8_t bit);
// Text 363 (yes) or 364 (no), cut to 8 characters, and ".".
std::string YesNoSuffix(bool flag);
// Asks, then the factory defaults in memory (the file stays until the next
// save) and "VS07.TMP" emptied; true on yes.
bool ResetParameters();
void ShowJournalFile();
// "help/" + page of the program folder in the desktop's browser; a missing
// page is reported with the folder to install it in.
void OpenHelpPage(const std::string& page);
void OpenEditionHtmlHelp();
// The first line of "InfoRegister.txt" of the current folder; "" without it.
std::string ReadInfoLink();
void OpenInfoLink();

}  // namespace ui
