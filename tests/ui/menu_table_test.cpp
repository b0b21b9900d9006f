/*
 * Checks the menu table read from a text file of 46 blocks, each of 26 lines of 40 characters
 * ending in CR LF. It covers appending one block to the 120-entry bar, composing three blocks,
 * label lookup and journal lines, and a popup built from a block and clicked on a headless screen.
 * Restart points the menu file into the fixture folder and resets the table state, WriteMenu
 * rewrites the whole file, and NewTables makes fresh tables, so each case reads only what it
 * wrote. The last test holds the shipped German and English files against each other.
 */
#include "ui/menu_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

#include "core/system_helpers.hpp"
#include "ui/edit_fixture.hpp"
#include "ui/choice_menu.hpp"
#include "ui/command_icons.hpp"

namespace {

// A menu line: label in columns 1-18, row flag in 29, hotkey in 36 and the
// code field in 37-40 as given (four characters, right-aligned).
std::string Line(const std::string& label, const std::string& code = "   0", char flag = ' ', char key = ' ') {
  // Indices are zero-based, so 28 is column 29, 35 is column 36, and 36 to 39 are the code field.
  std::string l(40, ' ');
  l.replace(0, label.size(), label);
  l[28] = flag;
  l[35] = key;
  l.replace(36, 4, code);
  return l;
}

// Right-aligns the code to four characters, so 68 gives "  68" and 3011 stays "3011".
std::string Code(int c) {
  std::string s = std::to_string(c);
  return std::string(4 - s.size(), ' ') + s;
}

using TBlocks = std::map<int, std::vector<std::string>>;

class MenuTable : public edit_test::EditFixture {
 protected:
  void SetUp() override {
    EditFixture::SetUp();
    Restart("wait 100000\n");
  }
  void TearDown() override {
    ui::ResetMenuTableState();
    EditFixture::TearDown();
  }

  void Restart(const std::string& script) {
    Start(script);
    core::MenuTextFileName = folder + "TRUV.TXT";
    ui::ResetMenuTableState();
  }

  // Blocks 0-45; lines not given are empty with code 0.
  void WriteMenu(const TBlocks& blocks) const {
    std::string file;
    // Every block and line is written, and the missing ones are written as Line(""), with no
    // label, no flag and code "   0", so the file always has its full 46 by 26 shape.
    for (int b = 0; b < 46; ++b) {
      for (size_t i = 0; i < 26; ++i) {
        const auto it = blocks.find(b);
        const bool given = it != blocks.end() && i < it->second.size();
        file += (given ? it->second[i] : Line("")) + "\r\n";
      }
    }
    std::ofstream(core::MenuTextFileName, std::ios::binary | std::ios::trunc) << file;
  }

  static void NewTables() {
    ui::MenuTable = std::make_unique<ui::TMenuEntries>();
    ui::CommandIconTable = std::make_unique<ui::TCommandIconArray>();
    ui::BuildCommandIconTable(*ui::CommandIconTable);
  }

  static std::vector<std::string> JournalLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  static std::string Click(const core::TScreenRect& r) {
    // Aims at the centre of the rectangle using integer division, then drags from that point to
    // itself, which the popup test shows is taken as a click.
    const std::string at = std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
    std::string s = "move ";
    s.append(at).append("\ndrag ").append(at).append(" ").append(at).append("\n");
    return s;
  }
};

struct TParseCase {
  const char* name;
  int16_t start;  // the running entry number before the block
  // The lines not given are empty: inside a row they add one blank entry.
  std::vector<std::string> lines;
  int16_t end;
  std::vector<std::tuple<int16_t, std::string, int16_t>> entries;  // index, label ("" blank), code
};

TEST_F(MenuTable, BlocksAreAppendedByRowFlagsAndSeparators) {
  std::vector<std::string> full;
  for (int i = 0; i < 26; ++i) full.push_back(Line(std::string(1, 'E').append(std::to_string(i)), Code(3011)));
  // From 7, A takes 7, the empty lines after it give one blank at 8, and the count ends at 9. A
  // row flag of 2 or 3 pads to the next row start, so B lands at 13, 12 is blank and the count
  // ends at 15. A run of separators gives one blank, but none at a row start. From 110, the 26
  // lines stop after E10 at 120, and the count ends at 121.
  const TParseCase cases[] = {
      {"flag 0 skips", 7, {Line("Gone", Code(1105), '0'), Line("A", Code(3011))}, 9, {{7, "A", 3011}, {8, "", 0}}},
      {"flag 2 pads", 7, {Line("A", Code(3011)), Line("B", Code(3113), '2')}, 15,
       {{7, "A", 3011}, {8, "", 0}, {12, "", 0}, {13, "B", 3113}}},
      {"flag 3 pads", 7, {Line("A", Code(3011)), Line("B", Code(3113), '3')}, 15, {{12, "", 0}, {13, "B", 3113}}},
      {"empty flag 2 at a row start adds nothing", 7,
       {Line("A", Code(3011)), Line("", "   0", '2'), Line("B", Code(3113))}, 15, {{12, "", 0}, {13, "B", 3113}}},
      {"separators give one blank", 7, {Line("A", Code(3011)), Line(""), Line(""), Line(""), Line("B", Code(20))}, 11,
       {{7, "A", 3011}, {8, "", 0}, {9, "B", 20}}},
      {"no blank at a row start", 7, {Line(""), Line("A", Code(3011))}, 9, {{7, "A", 3011}}},
      {"only separators inside a row", 8, {}, 9, {{8, "", 0}}},
      {"icon flag negates", 7, {Line("Kopie", Code(68))}, 9, {{7, "Kopie", -68}}},
      {"no number reads 0", 7, {Line("X", "  ab")}, 9, {{7, "X", 0}}},
      {"stops beyond 120", 110, full, 121, {{110, "E0", 3011}, {120, "E10", 3011}}},
  };
  for (const TParseCase& c : cases) {
    WriteMenu({{45, c.lines}});
    NewTables();
    // Blank entries take the tab caption as their label, which is why an empty expected label is
    // compared against "[cap]".
    ui::TabCaption = "[cap]";
    int16_t count = c.start;
    ui::AddMenuBlockToBar(45, count);
    EXPECT_EQ(count, c.end) << c.name;
    for (const auto& [index, label, code] : c.entries) {
      const ui::TMenuEntry& e = (*ui::MenuTable)[size_t(index - 1)];
      EXPECT_EQ(e.label, label.empty() ? "[cap]" : label) << c.name << " entry " << index;
      EXPECT_EQ(e.code, code) << c.name << " entry " << index;
    }
  }
  // Slot 119 holds entry 120 from the last case: E10 with code 3011, whose icon is OEFFNEN.
  EXPECT_EQ((*ui::MenuTable)[119].icon, "OEFFNEN");
}

TEST_F(MenuTable, ComposesThreeBlocksAndLeavesTheTableWhenEnding) {
  WriteMenu({{45, {Line("A", Code(3011)), Line(""), Line("Kopie", Code(68))}},
             {43, {Line("C", Code(3113), '2')}},
             {10, {Line("Norm", Code(1105), '0'), Line("E", Code(20))}}});
  core::ScreenControlFlags = 0;
  ui::EnsureMenuTables();  // without bit 2 nothing is composed
  ASSERT_TRUE(ui::MenuTable && ui::CommandIconTable);
  // The tables exist but stay unfilled: entry 7 has no label and no command is set.
  EXPECT_EQ((*ui::MenuTable)[6].label, "");
  EXPECT_EQ(core::CommandCode, 0);

  core::ScreenControlFlags = 4;
  // With bit 2 set, composing fills the bar from the written blocks, sets the caption to the
  // edition name in brackets and sets command 9948 as pending.
  ui::ComposeMenuBar(0, true);
  std::string caption(1, '[');
  caption.append(core::EditionName()).push_back(']');
  EXPECT_EQ(ui::TabCaption, caption);
  EXPECT_EQ(core::CommandCode, 9948);
  EXPECT_EQ(ui::CommandPending, 1);
  EXPECT_EQ(core::ToolBarLayout, 2);
  EXPECT_EQ(ui::CurrentTabType, 45);
  // Block 45 puts A at 7, one blank for the separator and Kopie at 9 as -68. The flag 2 in block
  // 43 moves C to 13, and block 10 drops Norm by its flag 0 and puts E at 19.
  const std::pair<int16_t, int16_t> filled[] = {{7, 3011}, {9, -68}, {13, 3113}, {19, 20}};
  for (int16_t i = 1; i <= 120; ++i) {
    const ui::TMenuEntry& e = (*ui::MenuTable)[size_t(i - 1)];
    const auto* f = std::find_if(std::begin(filled), std::end(filled), [i](auto p) { return p.first == i; });
    EXPECT_EQ(e.code, f == std::end(filled) ? 0 : f->second) << i;
    if (f == std::end(filled)) {
      EXPECT_EQ(e.label, caption) << i;
    }
  }
  EXPECT_EQ((*ui::MenuTable)[8].icon, "KOPIEREN");
  const std::array<uint8_t, 20> kinds = {0, 0, 1, 1};  // above rows 2 and 3
  EXPECT_EQ(ui::MenuRowKinds, kinds);

  // Codes 9998 and 9999 leave every label as it was, even though block 45 was rewritten, and they
  // keep the command code.
  const ui::TMenuEntries before = *ui::MenuTable;
  WriteMenu({{45, {Line("Other", Code(20))}}});
  for (uint16_t ending : {9998, 9999}) {
    core::CommandCode = ending;
    ui::ComposeMenuBar(45, true);
    EXPECT_EQ(core::CommandCode, ending);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ((*ui::MenuTable)[i].label, before[i].label) << i;
  }
  ui::FreeMenuTables();
  EXPECT_FALSE(ui::MenuTable || ui::CommandIconTable);
}

TEST_F(MenuTable, LabelSearchPassesAnUncleanFieldWhileTheJournalStops) {
  WriteMenu({{0, {Line("Alpha", Code(3011)), Line("Broken", "    "), Line("Target", Code(1753))}}});
  std::string label = "old";
  ui::CommandMenuLabel(1753, label);
  // The label is the first 19 columns as they stand, untrimmed; an unknown code empties it.
  EXPECT_EQ(label, "Target             ");  // columns 1-19 as they stand
  ui::CommandMenuLabel(4444, label);
  EXPECT_EQ(label, "");

  // Each case starts from an empty journal. 3011 ends in its label, but 1753 ends in a bare space
  // because the journal search stops at the blank code field of "Broken". Codes 0 and 7926 write
  // no line.
  const std::pair<uint16_t, const char*> cases[] = {
      {3011, " Alpha"}, {1753, " "}, {632, " UnDo"}, {1093, " CAD-Parameter"}, {0, nullptr}, {7926, nullptr}};
  for (auto [code, tail] : cases) {
    std::ofstream(folder + core::kJournalName, std::ios::binary | std::ios::trunc);
    core::CommandCode = code;
    ui::JournalCommand();
    const std::vector<std::string> lines = JournalLines(Journal());
    if (!tail) {
      EXPECT_TRUE(lines.empty()) << code;
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << code;
    // A journal line must begin with the first eight characters that JournalLine gives for the
    // code, followed by the date text.
    const std::string prefix = core::JournalLine(code, "").substr(0, 8);
    EXPECT_EQ(lines[0].rfind(prefix + core::DateText(), 0), 0u) << lines[0];
    const std::string end = std::string(tail) + "\r";
    EXPECT_TRUE(lines[0].size() > end.size() && lines[0].substr(lines[0].size() - end.size()) == end) << lines[0];
  }
}

TEST_F(MenuTable, PopupTurnsInnerGapsIntoSeparatorsAndReturnsTheCode) {
  WriteMenu({{5, {Line("One", Code(3011)), Line(""), Line(""), Line("Copy", Code(68))}}});
  NewTables();
  ui::TChoiceMenu menu;
  std::array<int16_t, 26> codes{};
  // Inner empty lines become separators and trailing ones stay empty strings. The codes keep the
  // file's positive 68, unlike the -68 on the bar.
  ui::BuildMenuPopup(40, 5, menu, codes);
  const std::string sep(1, char(ui::kChoiceSeparator));
  EXPECT_EQ(menu.entries[0], "One");
  EXPECT_EQ(menu.entries[1], sep);
  EXPECT_EQ(menu.entries[2], sep);
  EXPECT_EQ(menu.entries[3], "Copy");
  for (size_t k = 4; k < 26; ++k) EXPECT_EQ(menu.entries[k], "") << k;
  EXPECT_EQ(menu.pictureKeys[0], "OEFFNEN");
  EXPECT_EQ(menu.pictureKeys[3], "KOPIEREN");
  EXPECT_EQ(codes[3], 68);  // the code as the file has it
  EXPECT_EQ(menu.x, 40);
  EXPECT_EQ(menu.y, 16);
  EXPECT_EQ(menu.panelStyle, 5);
  EXPECT_EQ(menu.attributes[25], 0x81);

  const ui::TChoiceMenuLayout l = ui::LayoutChoiceMenu(menu, 17, 4, 0);
  std::string script = "wait 10\n";
  script.append(Click(l.entryRects[3])).append("wait 100000\n");
  // Restart resets the menu state, so the tables must be made again before the popup runs.
  Restart(script);
  NewTables();
  ui::ShowMenuPopup(40, 5);
  EXPECT_EQ(core::CommandCode, 68);
  EXPECT_EQ(ui::CommandPending, 1);

  core::CommandCode = 77;
  ui::ShowMenuPopup(40, -1);
  EXPECT_EQ(core::CommandCode, 0);
}

// ---- The shipped menu files -------------------------------------------------------

std::string ProgramFile(const char* name) {
  std::ifstream in(std::string(HOLVANE_PROGRAM_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string FileLine(const std::string& file, int block, int line) {
  return file.substr(size_t(block) * ui::kMenuBlockBytes + size_t(line) * ui::kMenuLineBytes, 40);
}

TEST(MenuFiles, BlocksTitlesAndCodesAreWhole) {
  const std::string de = ProgramFile("TRUVMDE.TXT");
  const std::string en = ProgramFile("TRUVMEN.TXT");
  // Both files must hold exactly 46 blocks, so every line offset read below stays inside them.
  ASSERT_EQ(de.size(), 46u * ui::kMenuBlockBytes);
  ASSERT_EQ(en.size(), de.size());
  ui::TCommandIconArray icons;
  ui::BuildCommandIconTable(icons);
  // Every line with a code shows an icon (the view commands too), but one
  // that the machine screen runs itself.
  const std::set<int> executed = {3229};
  auto blockHasLabel = [&](const std::string& file, int b) {
    for (int i = 0; i < 26; ++i)
      if (!ui::MenuLineLabel(FileLine(file, b, i)).empty()) return true;
    return false;
  };
  for (int b : {0, 44, 2, 45, 43, 10, 23, 27}) {  // the blocks the program opens
    EXPECT_TRUE(blockHasLabel(de, b)) << b;
    EXPECT_TRUE(blockHasLabel(en, b)) << b;
  }
  for (int b = 0; b < 46; ++b) {
    for (int i = 0; i < 26; ++i) {
      const std::string d = FileLine(de, b, i), e = FileLine(en, b, i);
      ASSERT_TRUE(ui::MenuLineCodeClean(d)) << b << "/" << i;  // a blank field would end the journal search
      // The two languages may differ only in label text: code, row flag and whether a label is
      // present must match.
      EXPECT_EQ(ui::MenuLineCode(d), ui::MenuLineCode(e)) << b << "/" << i;
      EXPECT_EQ(ui::MenuLineRowFlag(d), ui::MenuLineRowFlag(e)) << b << "/" << i;
      EXPECT_EQ(ui::MenuLineLabel(d).empty(), ui::MenuLineLabel(e).empty()) << b << "/" << i;
      int16_t code = ui::MenuLineCode(d);
      if (code == 0) continue;
      // In blocks 0 and 44, the first 24 lines that carry a code are titles: a code of 9900 plus n
      // opens block n, so 9910 needs a labelled block 10.
      if ((b == 0 || b == 44) && i < 24) {  // a title opens block code - 9900
        ASSERT_GE(code, 9900) << b << "/" << i;
        EXPECT_TRUE(blockHasLabel(de, code - 9900)) << code;
        continue;
      }
      std::string keyword;
      ui::CommandIconName(icons, code, keyword);
      // Any other code needs an icon keyword unless it is in the executed set.
      EXPECT_TRUE(!keyword.empty() || executed.count(code)) << b << "/" << i << " code " << code;
    }
  }
}

}  // namespace
