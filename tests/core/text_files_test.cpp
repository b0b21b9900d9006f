// The text and menu files as the build lays them into the program folder,
// and the tool that makes them refusing what the program could not show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include "test_support.hpp"

namespace fs = std::filesystem;

namespace {

constexpr size_t kLine = 42;
constexpr size_t kBlock = 26 * kLine;

std::string ProgramFile(const char* name) { return test_support::ReadFile(std::string(HOLVANE_PROGRAM_DIR) + "/" + name); }

std::string MenuLine(const std::string& file, int block, int line) {
  return file.substr(size_t(block) * kBlock + size_t(line) * kLine, 40);
}

std::string Padded(const std::string& s) { return s + std::string(40 - s.size(), ' '); }

// Lines of the built text files: one for every number up to the highest in the catalogue.
size_t CatalogueLines() {
  std::istringstream in(test_support::ReadFile(std::string(HOLVANE_SOURCE_DIR) + "/data/texts/texts.tsv"));
  size_t highest = 0;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') highest = std::max<size_t>(highest, std::stoul(line));
  return highest + 1;
}

}  // namespace

TEST(TextFiles, NumberedTextsAreFortyColumnLines) {
  const std::string de = ProgramFile("TRUV_DE.TX0");
  ASSERT_GE(CatalogueLines(), 4025u);
  ASSERT_EQ(de.size(), CatalogueLines() * kLine);
  for (size_t at = 0; at < de.size(); at += kLine) ASSERT_EQ(de.substr(at + 40, 2), "\r\n") << at / kLine;
  EXPECT_EQ(de.substr(420, 42), Padded("Programm beenden?") + "\r\n");
  EXPECT_EQ(de.substr(0, 40), std::string(40, ' '));
  EXPECT_EQ(de.substr(4021 * kLine, 40), Padded("Arbeitsordner nicht beschreibbar!"));
  const std::string en = ProgramFile("TRUV_EN.TX0");
  ASSERT_EQ(en.size(), de.size());
  EXPECT_EQ(en.substr(420, 40), Padded("Exit the program?"));
  // The active set is German as built, the language's set once a run of
  // the program folder has chosen one.
  const std::string active = ProgramFile("TRUV.TX0");
  EXPECT_TRUE(active == de || active == en);
}

// Panels that drew German words in every session (the MCG status panel,
// the tool figure, the tool dialog's type button, its field labels) read
// them from the text sets: each language has its own.
TEST(TextFiles, PanelWordsComeInBothLanguages) {
  const std::string de = ProgramFile("TRUV_DE.TX0"), en = ProgramFile("TRUV_EN.TX0");
  const struct {
    size_t number;
    const char* german;
    const char* english;
  } cases[] = {
      {6550, "MCG-\x9A" "bertragung", "MCG transfer"}, {6553, "Spindel ein", "Spindle on"},
      {6568, "MCG bereit", "MCG ready"},              {6570, "FrS:", "Tip:"},
      {6576, "Res:", "Wid:"},                          {6580, "Typ", "Type"},
      {544, "Spitzenbreite FrS [mm]:", "Tip width [mm]:"},
      {193, "Ausgabe", "Export"},  // the export menu's title and the info line's "... DIN/ISO"
  };
  for (const auto& c : cases) {
    EXPECT_EQ(de.substr(c.number * kLine, 40), Padded(c.german)) << c.number;
    EXPECT_EQ(en.substr(c.number * kLine, 40), Padded(c.english)) << c.number;
  }
}

TEST(TextFiles, MenuBlocksCarryCodesInTheirColumns) {
  const std::string de = ProgramFile("TRUVMDE.TXT");
  ASSERT_EQ(de.size(), 50232u);
  const std::string en = ProgramFile("TRUVMEN.TXT");
  ASSERT_EQ(en.size(), de.size());
  EXPECT_NE(en, de);

  // Columns: 1-18 label, 29 row flag, 36 hotkey, 37-40 code right-aligned.
  const std::tuple<const std::string*, int, int, std::string> cases[] = {
      {&de, 0, 0, "Foto-Gravur                        F9902"},
      {&de, 2, 19, "R\x81" "ckg\x84" "ngig (UnDo)                  R 632"},  // DOS umlauts
      {&de, 2, 25, "Beenden" + std::string(29, ' ') + "9999"},
      {&de, 45, 7, "Werkzeugtabelle             2      W 944"},
      {&de, 10, 0, "Grafik NORM                 0       1105"},
      {&de, 10, 7, "Ergebnis ansehen            2      B1104"},
      {&de, 10, 15, "DIN/ISO automat.            2       3112"},  // the exports start a row
      {&de, 45, 25, "Beenden" + std::string(29, ' ') + "9999"},
      {&de, 27, 4, "WZ-L\x84nge messen                    L3214"},
      {&de, 30, 5, "                                       0"},
      {&en, 2, 19, "Undo                               U 632"},
      {&en, 44, 0, "Photo engraving                    P9902"},
  };
  for (const auto& [file, block, line, text] : cases)
    EXPECT_EQ(MenuLine(*file, block, line), text) << block << "/" << line;

  // Every line carries a clean number, or the journal's label search would
  // stop at it.
  for (size_t at = 0; at < de.size(); at += kLine) {
    const std::string code = de.substr(at + 36, 4);
    const size_t digits = code.find_first_not_of(' ');
    ASSERT_NE(digits, std::string::npos) << at / kLine;
    EXPECT_EQ(code.find_first_not_of("-0123456789", digits), std::string::npos) << at / kLine;
    EXPECT_EQ(de.substr(at + 40, 2), "\r\n");
  }
  EXPECT_EQ(de.substr(44 * kBlock, kBlock), de.substr(0, kBlock));  // block 44 repeats block 0
}

#ifdef HOLVANE_MAKE_TEXTS
namespace {

const char kGoodTexts[] = "# comment\n10\tJa\tYes\n";
const char kGoodMenus[] = "2\t0\tBild laden\tImport picture\t\tB\tT\t1755\n";

struct ToolRun {
  int status;
  std::string errors;
};

const char kGoodHelp[] = "#0012 Titel\nZeile\n$0012\n";

ToolRun RunTool(const std::string& texts, const std::string& menus, const std::string& helpDe = kGoodHelp,
                const std::string& helpEn = kGoodHelp) {
  std::string tmpl = (fs::temp_directory_path() / "holvane_texts_XXXXXX").string();
  const std::string dir = mkdtemp(tmpl.data());
  std::ofstream(dir + "/texts.tsv", std::ios::binary) << texts;
  std::ofstream(dir + "/menus.tsv", std::ios::binary) << menus;
  std::ofstream(dir + "/help_de.txt", std::ios::binary) << helpDe;
  std::ofstream(dir + "/help_en.txt", std::ios::binary) << helpEn;
  fs::create_directory(dir + "/out");
  const std::string cmd = std::string("'") + HOLVANE_MAKE_TEXTS + "' '" + dir + "' '" + dir + "/out' 2>'" +
                          dir + "/errors'";
  ToolRun r{std::system(cmd.c_str()), test_support::ReadFile(dir + "/errors")};
  if (r.status == 0 && fs::file_size(dir + "/out/TRUV.TXT") != 50232) r.status = -1;
  // The help file ends in a line that no topic can take in.
  if (r.status == 0 && test_support::ReadFile(dir + "/out/V4HELPEN.TXT") != "#0012 Titel\r\nZeile\r\n$0012\r\n#\r\n")
    r.status = -2;
  fs::remove_all(dir);
  return r;
}


}  // namespace

TEST(MakeTexts, AcceptsGoodSources) {
  const auto r = RunTool(kGoodTexts, kGoodMenus);
  EXPECT_EQ(r.status, 0) << r.errors;
}

TEST(MakeTexts, RefusesWhatTheProgramCannotShow) {
  const std::string longText(40, 'x');
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"10\tPreis in \xE2\x82\xAC\tPrice\n", kGoodMenus, "texts.tsv:1"},  // euro sign
      {"10\tok\t\xE6\x97\xA5\n", kGoodMenus, "texts.tsv:1"},
      {"1\tok\tok\n10\t" + longText + "\tok\n", kGoodMenus, "texts.tsv:2"},
      {"10\ta\ta\n10\tb\tb\n", kGoodMenus, "texts.tsv:2"},
      {"10\tnur Deutsch\n", kGoodMenus, "texts.tsv:1"},
      {kGoodTexts, "2\t0\tNeunzehn Zeichen xx\tx\t\t\t\t1\n", "menus.tsv:1"},
      {kGoodTexts, "2\t0\ta\ta\t\tB\tB\t1\n2\t0\tb\tb\t\t\t\t2\n", "menus.tsv:2"},
      {kGoodTexts, "2\t0\ta\ta\t\tB\tB\t1\n2\t1\tb\tb\t\tb\tC\t2\n", "menus.tsv:2"},
      {kGoodTexts, "2\t0\ta\ta\t\tJ\tA\t1\n", "menus.tsv:1"},
      {kGoodTexts, "2\t0\ta\ta\t\t\t\t1\n10\t0\tb\ta\t\t\t\t1\n", "menus.tsv:2"},
      {kGoodTexts, "46\t0\ta\ta\t\t\t\t1\n", "menus.tsv:1"},
      {kGoodTexts, "2\t0\ta\ta\t\t\t\t12345\n", "menus.tsv:1"},
      {kGoodTexts, "0\t0\tSechzehn Zeichen\tx\t\t\t\t9902\n", "menus.tsv:1"},
      {kGoodTexts, "2\t0\ta\t\t\t\t\t1\n", "menus.tsv:1"},
  };
  for (const auto& [texts, menus, where] : cases) {
    const auto r = RunTool(texts, menus);
    EXPECT_NE(r.status, 0) << texts << menus;
    EXPECT_NE(r.errors.find(where), std::string::npos) << r.errors;
  }
  // Help topics: a line the reader would cut, a heading whose number the
  // reader cannot take, an include of a missing topic, languages that drift.
  const std::tuple<std::string, std::string, std::string> helpCases[] = {
      {"#0012 T\n" + std::string(101, 'x') + "\n", "#0012 T\n", "help_de.txt:2"},
      {"#12 Titel\nZeile\n", "#0012 Titel\n", "help_de.txt:1"},
      {"#0012 T\n$0013\n", "#0012 T\n", "help_de.txt:2"},
      {"#0012 T\n", "#0013 T\n", "help_en.txt"},
  };
  for (const auto& [de, en, where] : helpCases) {
    const auto r = RunTool(kGoodTexts, kGoodMenus, de, en);
    EXPECT_NE(r.status, 0) << de << en;
    EXPECT_NE(r.errors.find(where), std::string::npos) << r.errors;
  }
}
#endif
