/*
 * Builds the tab menu bar and the popup menus from the menu text file, which is stored as
 * fixed-width 40-character lines with a label at the start, a row flag at column 28, a hotkey at
 * 35 and a code in columns 36 to 39. ReadMenuBlock loads one block of lines, and the MenuLine
 * functions take fields out of a line. ComposeMenuBar fills MenuTable in rows of six entries from
 * blocks 45, 43 and 10, then posts a pending command. EnsureMenuTables must have run before the
 * table holds anything, because SetMenuEntry ignores writes while MenuTable is null. The label
 * lookups for CommandMenuLabel and the journal read the whole file, and ShowMenuPopup turns a
 * popup selection into CommandCode.
 */
#include "ui/menu_table.hpp"

#include <algorithm>

#include "core/checked_files.hpp"
#include "core/input_polling.hpp"
#include "core/program_entry.hpp"
#include "core/system_helpers.hpp"
#include "ui/choice_menu.hpp"
#include "ui/command_icons.hpp"
#include "ui/view_input.hpp"

namespace ui {

// Null until EnsureMenuTables; entries are 1-based through SetMenuEntry.
std::unique_ptr<TMenuEntries> MenuTable;
// Indexed by count / 6 at a row start, so index r is the row of entries 6r+1 to 6r+6.
std::array<uint8_t, kMenuRows> MenuRowKinds{};
std::array<std::string, kMenuRows> MenuRowCaptions;
std::string TabCaption;
int16_t CurrentTabType = 0;
uint8_t SelectedTab = 0;

namespace {

constexpr uint16_t kCmdTabComposed = 9948;  // pending after a composition; ends the loop's pass
constexpr uint16_t kCmdProgramEnding = 9998;
constexpr uint8_t kTabMenuAllowed = 4;      // bit 2 of ScreenControlFlags
constexpr size_t kLabelColumns = 18;
constexpr size_t kCaptionColumns = 19;      // labels of CommandMenuLabel and the journal

std::string Blanks() { return std::string(kMenuLineChars, ' '); }

// The whole menu file as stored; the label searches walk it line by line
// from the start. A file that cannot be opened reads as empty.
std::string ReadWholeMenuFile() {
  core::TFile f;
  core::FileAssign(f, core::MenuTextFileName);
  core::FileReset(f, 1, core::kAccessRead);
  if (!f.stream.IsOpen()) return {};
  const int32_t size = core::FileRecordCount(f);
  std::string bytes(size_t(std::max(size, 0)), '\0');
  int32_t read = 0;
  if (size > 0) core::FileBlockReadLong(f, bytes.data(), size, read);
  // Shrinks to the bytes actually read, so a short read gives fewer whole lines.
  bytes.resize(size_t(std::max(read, 0)));
  core::FileClose(f);
  return bytes;
}

// Line n of the file's bytes when at least its 40 characters are there.
bool WholeLineAt(const std::string& file, size_t n, std::string& line) {
  // Lines are kMenuLineBytes apart, but only the first kMenuLineChars bytes of each are returned;
  // a partial last line returns false and ends every walk.
  const size_t at = n * kMenuLineBytes;
  if (at + kMenuLineChars > file.size()) return false;
  line = file.substr(at, kMenuLineChars);
  return true;
}

std::string CutTo(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

std::string BracketedCaption(const std::string& name) {
  std::string caption(1, '[');
  caption.append(name).push_back(']');
  // The 19-character cut includes both brackets, so a name of 18 or more characters loses the
  // closing bracket.
  return CutTo(caption, 19);
}

// A blank entry has code 0 and no icon but carries the tab caption as its label.
void SetBlankEntry(int16_t index) { SetMenuEntry(index, 0, TabCaption, {}); }

// Labels the journal writes for these codes whatever the menu file says.
struct TFixedJournalLabel {
  uint16_t code;
  const char* label;
};
constexpr TFixedJournalLabel kFixedJournalLabels[] = {
    {40, "MarkPos"},
    {41, "markieren"},
    {45, "markieren-SecMenu"},
    {632, "UnDo"},
    {636, "ReDo"},
    {945, "Layer- (3D-) Werkzeug"},
    {1092, "CAD-Parameter"},
    {1093, "CAD-Parameter"},
    {1101, "Grafik einstellen"},
    {1102, "Grafik Neu"},
    {1105, "Grafik NORM"},
    {1106, "Grafik ZOOM-"},
    {1107, "Grafik ZOOM+"},
    {1111, "Grafik Alles"},
    {1113, "Grafik Hintergrund"},
    {1115, "Reliefgrafik-Einstellung [N]"},
    {1306, "Fr\x84serSpur"},  // DOS code page, as the journal's other labels
    {3189, "direct mill auto"},
    {3190, "direct mill einricht."},
    {7927, "SetAktLayer"},
    {9945, "Relief Datei:"},
    {9946, "Relief Edit:"},
    {9947, "Relief Autokorr:"},
    {9948, "Relief VTR:"},
};

bool FixedJournalLabel(uint16_t code, std::string& label) {
  for (const TFixedJournalLabel& f : kFixedJournalLabels) {
    if (f.code != code) continue;
    label = f.label;
    return true;
  }
  return false;
}

// The search ends at the first line whose code field is not a clean number,
// so a blank field hides every label behind it.
std::string JournalLabelFromFile(int16_t code) {
  const std::string file = ReadWholeMenuFile();
  std::string line;
  for (size_t n = 0; WholeLineAt(file, n, line) && MenuLineCodeClean(line); ++n) {
    if (MenuLineCode(line) == code) return MenuLineLabel(line, kCaptionColumns);
  }
  return {};
}

}  // namespace

// ---- Reading lines -------------------------------------------------------------

void ReadMenuBlock(int16_t block, TMenuBlockLines& lines) {
  // Filled with blanks first, so a negative block, an unopened file, a block past the end or a
  // short read leaves blank lines.
  lines.fill(Blanks());
  if (block < 0) return;
  core::TFile f;
  core::FileAssign(f, core::MenuTextFileName);
  core::FileReset(f, 1, core::kAccessRead);
  if (!f.stream.IsOpen()) return;
  const int32_t start = int32_t(block) * kMenuBlockBytes;
  if (start < core::FileRecordCount(f)) {
    std::string bytes(kMenuBlockBytes, ' ');
    int32_t read = 0;
    core::FileSeek(f, start);
    core::FileBlockReadLong(f, bytes.data(), kMenuBlockBytes, read);
    bytes.resize(size_t(std::max(read, 0)));
    // Lines past the bytes read are not touched and stay blank.
    for (size_t k = 0; k < lines.size(); ++k) WholeLineAt(bytes, k, lines[k]);
  }
  core::FileClose(f);
}

bool MenuLineCodeClean(const std::string& line) {
  // The field must be right-aligned: leading blanks and one sign are allowed, then digits only, so
  // "  -5" is clean but " 5 " is not; lines shorter than 40 are never clean.
  const std::string field = line.size() >= 40 ? line.substr(36, 4) : std::string();
  size_t i = field.find_first_not_of(' ');
  if (i == std::string::npos) return false;
  if (field[i] == '-' || field[i] == '+') ++i;
  if (i == field.size()) return false;
  return std::all_of(field.begin() + long(i), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int16_t MenuLineCode(const std::string& line) {
  if (!MenuLineCodeClean(line)) return 0;
  // std::stoi skips the leading blanks; four characters at most ("9999" or "-999") always fit
  // int16_t.
  return int16_t(std::stoi(line.substr(36, 4)));
}

std::string MenuLineLabel(const std::string& line, size_t columns) {
  std::string label = line.substr(0, std::min(columns, line.size()));
  // On an all-blank label find_last_not_of gives npos, and npos + 1 is 0, so the whole label is
  // erased.
  label.erase(label.find_last_not_of(' ') + 1);
  return label;
}

char MenuLineRowFlag(const std::string& line) { return line.size() > 28 ? line[28] : ' '; }

char MenuLineHotkey(const std::string& line) {
  const char c = line.size() > 35 ? line[35] : ' ';
  return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// ---- The menu table --------------------------------------------------------------

void SetMenuEntry(int16_t index, int16_t code, const std::string& label, const std::string& icon) {
  // Labels are cut to 21 characters and icons to 16; indexes outside 1 to kMenuEntries are
  // ignored.
  if (!MenuTable || index < 1 || index > kMenuEntries) return;
  (*MenuTable)[size_t(index - 1)] = {CutTo(label, 21), code, CutTo(icon, 16)};
}

void PadMenuRow(int16_t& count) {
  const int16_t a = count;
  // The first entry of the next row: a count of 10 gives (8/6 + 1) * 6 + 1 = 13, so entries 10 to
  // 13 are blanked and count becomes 13; a count already at a row start, such as 7 or 13, stays
  // the same.
  const int16_t e = int16_t(((a - 2) / 6 + 1) * 6 + 1);
  if (e < a) return;
  for (int16_t i = a; i <= e; ++i) SetBlankEntry(i);
  count = e;
}

void SetMenuRowKind(int16_t count, uint8_t kind) {
  // Entry 120 would name a 21st row, which has no decoration.
  if (count <= kMenuEntries && count / 6 < kMenuRows) MenuRowKinds[size_t(count / 6)] = kind;
}

void AddMenuBlockToBar(int16_t block, int16_t& count) {
  TMenuBlockLines lines;
  ReadMenuBlock(block, lines);
  bool blankWritten = false;
  for (const std::string& line : lines) {
    int16_t code = MenuLineCode(line);
    const char flag = MenuLineRowFlag(line);
    // Flag '0' hides a line; '2' and '3' start it on a new row.
    if (flag == '0') continue;
    if (flag == '2' || flag == '3') PadMenuRow(count);
    const std::string label = MenuLineLabel(line, kLabelColumns);
    if (!label.empty()) {
      std::string icon;
      CommandIconName(code, icon);
      SetMenuEntry(count, code, label, icon);
      blankWritten = false;
    } else if (!blankWritten && count % 6 != 1) {
      SetBlankEntry(count);
      blankWritten = true;
    } else {
      continue;
    }
    // The block stops as soon as count passes the last entry.
    if (++count > kMenuEntries) return;
  }
}

void ComposeMenuBar(int16_t /*type*/, bool /*loadTitleBlock*/) {
  if (!(core::ScreenControlFlags & kTabMenuAllowed)) return;
  // EnsureMenuTables allocates the table before it calls back here, so this path runs at most
  // once.
  if (!MenuTable) {
    EnsureMenuTables();  // allocates and composes
    return;
  }
  TabCaption.clear();
  MenuRowKinds.fill(0);
  MenuRowCaptions.fill({});
  SelectedTab = 0;
  // When the program is ending, the captions and row kinds stay cleared and the entries keep their
  // old contents.
  if (core::CommandCode >= kCmdProgramEnding) return;
  TabCaption = BracketedCaption(core::EditionName());
  // The first row stays blank; the blocks start at entry 7, and each later block starts on a new
  // row marked with kind 1.
  for (int16_t i = 1; i <= 6; ++i) SetBlankEntry(i);
  int16_t count = 7;
  CurrentTabType = 45;
  AddMenuBlockToBar(45, count);
  PadMenuRow(count);
  SetMenuRowKind(count, 1);
  AddMenuBlockToBar(43, count);
  PadMenuRow(count);
  SetMenuRowKind(count, 1);
  AddMenuBlockToBar(10, count);
  // Posts the composed-tab command as pending, so the command loop ends its pass.
  core::CommandCode = kCmdTabComposed;
  CommandPending = 1;
  core::ToolBarLayout = 2;
  // When count has already passed kMenuEntries, this loop runs no times.
  for (int16_t i = count; i <= kMenuEntries; ++i) SetBlankEntry(i);
}

void ComposeMenuBarForBlock(int16_t block) {
  if (block != -1) ComposeMenuBar(block, false);
}

void EnsureMenuTables() {
  if (MenuTable) return;
  // MenuTable is set before ComposeMenuBar runs, so its null check does not call back into this
  // function.
  MenuTable = std::make_unique<TMenuEntries>();
  CommandIconTable = std::make_unique<TCommandIconArray>();
  BuildCommandIconTable(*CommandIconTable);
  ComposeMenuBar(CurrentTabType, true);
}

void MenuCommandIcon(int16_t code, std::string& keyword) {
  EnsureMenuTables();
  CommandIconName(code, keyword);
}

void ClearMenuTablePointers() {
  MenuTable.reset();  // at start-up nothing is allocated yet
  CommandIconTable.reset();
}

void FreeMenuTables() {
  MenuTable.reset();
  CommandIconTable.reset();
}

// ---- Labels, journal, popup ------------------------------------------------------

void CommandMenuLabel(int16_t code, std::string& label) {
  const std::string file = ReadWholeMenuFile();
  std::string line;
  for (size_t n = 0; WholeLineAt(file, n, line); ++n) {
    // MenuLineCode gives 0 for a line with an unclean code field, so code 0 matches the first such
    // line; unlike the journal search, this walk goes on past those lines.
    if (MenuLineCode(line) != code) continue;
    // The 19 characters are kept untrimmed, with their blanks.
    label = line.substr(0, kCaptionColumns);
    return;
  }
  label.clear();
}

void JournalCommandLine(int32_t code, const std::string& label) {
  // The code is cut to 16 bits; the label, even when empty, follows the date, the time and one
  // blank.
  core::LogFileError(uint16_t(code), core::DateText() + core::TimeText() + " " + label);
}

void JournalCommand() {
  const uint16_t code = core::CommandCode;
  // Codes 0 and 7926 are never journaled.
  if (code == 0 || code == 7926) return;
  std::string label;
  // The fixed labels win over the file; a code found in neither is still journaled with an empty
  // label.
  if (!FixedJournalLabel(code, label)) label = JournalLabelFromFile(int16_t(code));
  JournalCommandLine(code, label);
}

void BuildMenuPopup(int16_t x, int16_t block, TChoiceMenu& menu, std::array<int16_t, kMenuBlockLines>& codes) {
  ClearChoiceMenu(menu);
  menu.attributes.fill(0x81);  // style 0x80, text colour code 1
  menu.panelStyle = 5;
  menu.selection = -1;
  menu.options = 0;  // not draggable
  menu.x = x;
  menu.y = 16;  // just below the top menu line
  TMenuBlockLines lines;
  ReadMenuBlock(block, lines);
  int last = -1;
  for (size_t k = 0; k < lines.size(); ++k) {
    codes[k] = MenuLineCode(lines[k]);
    menu.entries[k] = MenuLineLabel(lines[k], kLabelColumns);
    int16_t iconCode = codes[k];  // the popup runs the code as it stands in the file
    CommandIconName(iconCode, menu.pictureKeys[k]);
    // The index of the last line with a label; blanks before it become separators, and blanks
    // after it stay empty.
    if (!menu.entries[k].empty()) last = int(k);
  }
  for (int k = 0; k < last; ++k) {
    if (menu.entries[size_t(k)].empty()) menu.entries[size_t(k)] = std::string(1, char(kChoiceSeparator));
  }
}

void ShowMenuPopup(int16_t x, int32_t block) {
  if (block < 0 || block > INT16_MAX) {
    core::CommandCode = 0;
    return;
  }
  TChoiceMenu menu;
  std::array<int16_t, kMenuBlockLines> codes{};
  BuildMenuPopup(x, int16_t(block), menu, codes);
  RunChoiceMenuStyled(menu, 17, 1, 4, 0);
  // The selection is 1-based; the preset -1 or any value outside the block clears the command
  // instead.
  if (menu.selection >= 1 && menu.selection <= kMenuBlockLines) {
    core::CommandCode = uint16_t(codes[size_t(menu.selection - 1)]);
    CommandPending = 1;
  } else {
    core::CommandCode = 0;
  }
}

// Frees both tables, so the next EnsureMenuTables allocates and composes again.
void ResetMenuTableState() {
  FreeMenuTables();
  MenuRowKinds.fill(0);
  MenuRowCaptions.fill({});
  TabCaption.clear();
  CurrentTabType = 0;
  SelectedTab = 0;
}

}  // namespace ui
