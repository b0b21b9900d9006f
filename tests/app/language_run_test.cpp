// The real program's first start speaks the locale's language; the program
// menu and its help run headless.
#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_run.hpp"

namespace {

using program_run::ProgramRun;
using program_run::RunResult;
using test_support::ReadFile;
using test_support::TShownText;

class LanguageRun : public ProgramRun {
 protected:
  bool Same(const char* a, const char* b) const {
    return ReadFile((program_ / a).string()) == ReadFile((program_ / b).string());
  }
};

TEST_F(LanguageRun, AFirstStartFollowsTheLocale) {
  struct Case {
    const char* lang;
    const char* menus;
    const char* texts;
    const char* help;
    int languageIndex;
    const char* topLine;  // the menu titles, as a "texts" step lists them
  };
  const Case cases[] = {
      {"en_US.UTF-8", "TRUVMEN.TXT", "TRUV_EN.TX0", "V4HELPEN.TXT", 2,
       "Photo engraving  File  Relief  Raster method  View/extras  More formats"},
      {"de_DE.UTF-8", "TRUVMDE.TXT", "TRUV_DE.TX0", "V4HELPDE.TXT", 0,
       "Foto-Gravur  Datei  Relief  Rastermethode  Ansicht/Extras  Weitere Formate"},
  };
  const fs::path words = root_ / "top line.txt";
  for (const Case& c : cases) {
    fs::remove(program_ / "TRUV.PAR");  // each run is a first start of the installation
    RestoreGermanSet();
    const RunResult r = Run("wait 2500\ntexts " + words.string() + "\nclose\nanswer yes\n", "1024x768", c.lang);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const std::vector<TShownText> shown = test_support::ShownTexts(words.string());
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [&](const TShownText& t) { return t.whole && t.top < 16 && t.text == c.topLine; }))
        << c.lang << ":\n" << ReadFile(words.string());
    EXPECT_TRUE(Same("TRUV.TXT", c.menus)) << c.lang;
    EXPECT_TRUE(Same("TRUV.TX0", c.texts)) << c.lang;
    EXPECT_TRUE(Same("V4HELP.TXT", c.help)) << c.lang;
    // Settings block 0 bytes 150-151 (the file's head is 151 bytes) hold the language.
    const std::string settings = ReadFile((program_ / "TRUV.PAR").string());
    ASSERT_EQ(settings.size(), 63913u);
    EXPECT_EQ(uint8_t(settings[151 + 150]), c.languageIndex) << c.lang;
  }
  // A later start keeps the language the files hold, whatever the locale.
  const RunResult r = Run("wait 2500\nclose\nanswer yes\n", "1024x768", "en_US.UTF-8");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_TRUE(Same("TRUV.TXT", "TRUVMDE.TXT"));
}

// Side menu entry 23 (Program/language) at 1024 x 768 lies at y 51 + 17 * 24 + 1;
// the photo wizard, open at the start, is closed with the right button first.
TEST_F(LanguageRun, TheProgramMenuShowsItsHelpAndTheJournal) {
  const fs::path shot = root_ / "help.png";
  const RunResult r = Run("wait 2500\nclick 500 400 right\nwait 300\nclick 900 468\nwait 800\nclick 880 515\nwait 500\nshot " + shot.string() +
                          "\nclick 100 100 right\nwait 500\nclick 880 536\nwait 800\nkey Esc\nwait 500\n"
                          "click 1005 450\nwait 500\n");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_TRUE(fs::exists(shot));
  const std::string journal = ReadFile((program_ / "MENUREC.TXT").string());
  EXPECT_EQ(Count(journal, "Programm/Sprache"), 1) << journal;
  EXPECT_EQ(Count(journal, "#0000 : Edit: "), 1) << journal;
}

// The texts each line of the catalogue gives: number, German, English.
std::map<int, std::pair<std::string, std::string>> CatalogueTexts() {
  std::map<int, std::pair<std::string, std::string>> texts;
  std::istringstream in(ReadFile(std::string(HOLVANE_SOURCE_DIR) + "/data/texts/texts.tsv"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string number, german, english;
    if (std::getline(fields, number, '\t') && std::getline(fields, german, '\t') && std::getline(fields, english, '\t') &&
        !number.empty() && std::isdigit(static_cast<unsigned char>(number[0])))
      texts[std::stoi(number)] = {german, english};
  }
  return texts;
}

// The words of a "texts" step, trailing blanks left off.
std::vector<TShownText> ShownTexts(const fs::path& file) {
  std::vector<TShownText> shown = test_support::ShownTexts(file.string());
  for (TShownText& t : shown) t.text.erase(t.text.find_last_not_of(' ') + 1);
  return shown;
}

// Settings > "Text lines" in either language: every label of the page
// whole, on a line of its own left of the value column, as the catalogue
// words it (what each value sets: the size-down of small capitals, the
// raise and lower, the widening, the slant, the shear, the word space).
TEST_F(LanguageRun, TheSettingsPagesNameWhatEachValueSets) {
  const auto catalogue = CatalogueTexts();
  struct Page {
    const char* tab;  // the click that opens it; the screen page is the first shown
    std::vector<int> labels;
  };
  const Page pages[] = {{"click 778 195\nwait 1000\n", {340, 341, 342, 343, 344, 345, 346, 347, 1512}},
                        {"", {1013, 1014, 2840}}};
  for (const Page& page : pages)
    for (const char* lang : {"en_US.UTF-8", "de_DE.UTF-8"}) {
      SCOPED_TRACE(lang);
      fs::remove(program_ / "TRUV.PAR");  // a first start: the locale's language
      RestoreGermanSet();
      const fs::path words = root_ / "words.txt";
      const RunResult r = Run(std::string("wait 2500\nclick 1200 398\nwait 500\nclick 1180 450\nwait 1000\n") + page.tab +
                                  "texts " + words.string() + "\nkey Esc\nwait 300\nkey Esc\nwait 300\nclose\nanswer yes\n",
                              "1280x800", lang);
      ASSERT_EQ(r.exitCode, 0) << r.stderrText;
      const std::vector<TShownText> shown = ShownTexts(words);
      for (int number : page.labels) {
        const std::string& label = lang[0] == 'e' ? catalogue.at(number).second : catalogue.at(number).first;
        SCOPED_TRACE(label);
        const auto at = std::find_if(shown.begin(), shown.end(), [&](const TShownText& t) { return t.text == label; });
        ASSERT_NE(at, shown.end()) << ReadFile(words.string());
        EXPECT_TRUE(at->whole);
        // The value of its line stands right of it, the line's only other text.
        int others = 0;
        for (const TShownText& t : shown)
          if (t.top == at->top && &t != &*at && t.left < 1000 && !t.text.empty()) {
            ++others;
            EXPECT_GT(t.left, at->right) << t.text;
          }
        EXPECT_EQ(others, 1);
      }
    }
}

// The words only one language's catalogue and menus use (three letters or
// more): what a session of the other language must never show.
std::set<std::string> WordsOf(const std::string& utf8) {
  std::set<std::string> words;
  std::string w;
  for (size_t i = 0; i <= utf8.size(); ++i) {
    const unsigned char c = i < utf8.size() ? static_cast<unsigned char>(utf8[i]) : ' ';
    if (std::isalpha(c) || c >= 0x80) {
      w += char(c);
      continue;
    }
    if (w.size() >= 3) words.insert(w);
    w.clear();
  }
  return words;
}

std::pair<std::set<std::string>, std::set<std::string>> OwnWordsOfEachLanguage() {
  std::set<std::string> german, english;
  for (const auto& [n, texts] : CatalogueTexts()) {
    for (const std::string& w : WordsOf(texts.first)) german.insert(w);
    for (const std::string& w : WordsOf(texts.second)) english.insert(w);
  }
  std::istringstream menus(ReadFile(std::string(HOLVANE_SOURCE_DIR) + "/data/texts/menus.tsv"));
  std::string line;
  while (std::getline(menus, line)) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
    if (f.size() < 4 || line[0] == '#') continue;
    for (const std::string& w : WordsOf(f[2])) german.insert(w);
    for (const std::string& w : WordsOf(f[3])) english.insert(w);
  }
  std::set<std::string> onlyGerman, onlyEnglish;
  for (const std::string& w : german)
    if (!english.count(w)) onlyGerman.insert(w);
  for (const std::string& w : english)
    if (!german.count(w)) onlyEnglish.insert(w);
  return {onlyGerman, onlyEnglish};
}

// The point raster's figure names the tool's angle and its tip in the
// catalogue's words of the session's language, drawn over the picture: left
// of the dialog's entries, the angle above the tip.
void ExpectFigureWords(const fs::path& file, bool english) {
  const auto catalogue = CatalogueTexts();
  const std::vector<TShownText> shown = ShownTexts(file);
  const auto find = [&](int number) {
    const std::string& word = english ? catalogue.at(number).second : catalogue.at(number).first;
    const auto at = std::find_if(shown.begin(), shown.end(), [&](const TShownText& t) { return t.text == word; });
    EXPECT_TRUE(at != shown.end()) << word << " not shown:\n" << ReadFile(file.string());
    return at == shown.end() ? TShownText{} : *at;
  };
  const TShownText entry = find(3508), angle = find(6007), tip = find(6008);
  for (const TShownText& label : {angle, tip}) {
    EXPECT_TRUE(label.whole) << label.text;
    EXPECT_LT(label.right, entry.left) << label.text;
    EXPECT_GT(label.left, entry.left - 140) << label.text;  // inside the figure, not the view
  }
  EXPECT_LT(angle.bottom, tip.bottom);
}

// The text editor's menus and its message box, and the raster dialogs with
// the blast dot raster's box, walked in each language: no word that only
// the other language's texts use (the journal's editor from
// "Program/language"; "Print..." with no printer known; then a picture
// imported and each raster method's dialog). The boxes are left to the
// input ("answer by-hand") so that they are drawn.
TEST_F(LanguageRun, TheEditorTheRasterDialogsAndTheBoxesSpeakTheSessionsLanguageOnly) {
  const auto [onlyGerman, onlyEnglish] = OwnWordsOfEachLanguage();
  const std::string picture = std::string(HOLVANE_TEST_FIXTURES) + "/pictures/jpeg_baseline.jpg";
  std::string steps = "wait 2500\nclick 600 400 right\nwait 500\n";
  int shot = 0;
  const auto texts = [&] { return "texts " + (root_ / ("words" + std::to_string(shot++) + ".txt")).string() + "\n"; };
  // The editor: its File menu, its Edit menu, the box of "Print...".
  steps += "click 1170 467\nwait 800\nclick 1134 535\nwait 800\nclick 527 102\nwait 500\n" + texts();
  steps += "move 570 102\nwait 500\n" + texts() + "key Esc\nwait 300\n";
  steps += "click 527 102\nwait 500\nanswer by-hand\nclick 560 211\nwait 500\n" + texts() + "key Enter\nwait 500\n";
  // File, Exit; the program menu, back after the journal, closed by the right button.
  steps += "click 527 102\nwait 500\nclick 540 237\nwait 800\nclick 600 400 right\nwait 500\n";
  // The raster dialogs over an imported picture.
  steps += "click 1170 110\nfile-dialog " + picture + "\nidle\nclick 777 334\nwait 500\nidle\n";
  int pointRaster = -1;
  for (const std::string method : {"161", "178", "195", "212"}) {
    if (method == "178") pointRaster = shot;
    steps += "click 1170 " + method + "\nwait 1000\nidle\n" + texts() + "key Esc\nwait 500\nidle\n";
  }
  // The blast dot raster first says what picture it needs, in a box.
  steps += "answer by-hand\nclick 1170 229\nwait 1000\n" + texts() + "key Enter\nwait 1000\nidle\n" + texts() +
           "key Esc\nwait 500\nidle\n";
  steps += "close\nanswer yes\n";
  for (const char* lang : {"en_US.UTF-8", "de_DE.UTF-8"}) {
    SCOPED_TRACE(lang);
    fs::remove(program_ / "TRUV.PAR");  // a first start: the locale's language
    RestoreGermanSet();
    const RunResult r = Run(steps, "1280x781", lang, {"CUPS_SERVER=" + (root_ / "no-scheduler.sock").string()});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const std::set<std::string>& foreign = lang[0] == 'e' ? onlyGerman : onlyEnglish;
    ExpectFigureWords(root_ / ("words" + std::to_string(pointRaster) + ".txt"), lang[0] == 'e');
    int lines = 0;
    for (int k = 0; k < shot; ++k) {
      const fs::path file = root_ / ("words" + std::to_string(k) + ".txt");
      ASSERT_TRUE(fs::exists(file)) << file;
      for (const TShownText& t : ShownTexts(file)) {
        if (t.text.rfind("#", 0) == 0) continue;  // the journal's lines in the editor: data, in any language
        ++lines;
        // A caption's "[file]" names a path, not a text of the program.
        for (const std::string& w : WordsOf(t.text.substr(0, t.text.find('['))))
          EXPECT_EQ(foreign.count(w), 0u) << k << ": \"" << t.text << "\"";
      }
      fs::remove(file);
    }
    EXPECT_GT(lines, 100);
  }
}

}  // namespace
