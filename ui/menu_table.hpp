#pragma once
// The menus read from "TRUV.TXT": the menu table of the tab menu composed
// from blocks 45, 43 and 10, a block as a popup below the top line, the
// label of a command code and the journal line of every command handed on.
// The side menu and the top line read the same blocks (ReadMenuBlock).
//
// The file is a sequence of 42-byte lines (40 characters, CR LF); block b
// is the 26 lines from byte b x 1092. Columns (from 1): 1-18 label, 29 row
// flag, 36 hotkey, 37-40 the command code, right-aligned.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

// ShowMenuBlock and LoadMenuHeaderLine, which read the same blocks.
#include "ui/side_menus.hpp"

namespace ui {

inline constexpr int kMenuEntries = 120;    // entries 1-6 the tab row, then rows of six
inline constexpr int kMenuRows = 20;
inline constexpr int kMenuBlockLines = 26;
inline constexpr int kMenuLineBytes = 42;   // 40 characters and CR LF
inline constexpr int kMenuLineChars = 40;
inline constexpr int kMenuBlockBytes = kMenuBlockLines * kMenuLineBytes;

struct TMenuEntry {
  std::string label;  // up to 21 characters
  int16_t code = 0;   // 0 a blank entry; negative: needs a selection, runs as |code|
  std::string icon;   // up to 16 characters; empty: no icon
};
using TMenuEntries = std::array<TMenuEntry, kMenuEntries>;  // entry n at [n - 1]

extern std::unique_ptr<TMenuEntries> MenuTable;  // nullptr until EnsureMenuTables
extern std::array<uint8_t, kMenuRows> MenuRowKinds;  // 1: etched line above row r
extern std::array<std::string, kMenuRows> MenuRowCaptions;
extern std::string TabCaption;  // also the label of every blank entry
extern int16_t CurrentTabType;
extern uint8_t SelectedTab;

// ---- Reading lines -------------------------------------------------------------
using TMenuBlockLines = std::array<std::string, kMenuBlockLines>;  // 40 characters each
// The block's 26 lines of the menu file; a line that cannot be read whole is
// 40 blanks. Reads through the error-checking file calls.
void ReadMenuBlock(int16_t block, TMenuBlockLines& lines);
int16_t MenuLineCode(const std::string& line);       // columns 37-40; no number: 0
bool MenuLineCodeClean(const std::string& line);     // nothing but a number after leading blanks
std::string MenuLineLabel(const std::string& line, size_t columns = 18);  // trailing blanks dropped
char MenuLineRowFlag(const std::string& line);       // column 29
char MenuLineHotkey(const std::string& line);        // column 36, upper-cased

// ---- The menu table --------------------------------------------------------------
void SetMenuEntry(int16_t index, int16_t code, const std::string& label, const std::string& icon);
// Composition steps on the running entry number `count` (the next free one).
void AddMenuBlockToBar(int16_t block, int16_t& count);
void PadMenuRow(int16_t& count);
void SetMenuRowKind(int16_t count, uint8_t kind);
// Needs bit 2 of ScreenControlFlags; leaves the table alone from CommandCode
// 9998 on; ends with CommandCode 9948 pending.
void ComposeMenuBar(int16_t type, bool loadTitleBlock);
void ComposeMenuBarForBlock(int16_t block);  // nothing for -1
void EnsureMenuTables();
void MenuCommandIcon(int16_t code, std::string& keyword);
void ClearMenuTablePointers();
void FreeMenuTables();

// ---- Labels, journal, popup ------------------------------------------------------
// Columns 1-19 as they stand of the first line of the file with the code.
void CommandMenuLabel(int16_t code, std::string& label);
void JournalCommand();  // the journal line of CommandCode
void JournalCommandLine(int32_t code, const std::string& label);
struct TChoiceMenu;
// The popup's choice menu for a block at x, before it runs: empty lines in
// front of the last label become separators, trailing ones stay empty.
void BuildMenuPopup(int16_t x, int16_t block, TChoiceMenu& menu, std::array<int16_t, kMenuBlockLines>& codes);
// The block as a choice menu below the top line at x; the chosen code goes
// to CommandCode with CommandPending set, else CommandCode 0.
void ShowMenuPopup(int16_t x, int32_t block);

void ResetMenuTableState();

}  // namespace ui
