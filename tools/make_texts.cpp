// Builds the program's text files from their UTF-8 sources:
//   texts.tsv  "number<TAB>German<TAB>English"      -> TRUV.TX0, TRUV_DE.TX0, TRUV_EN.TX0
//   menus.tsv  "block<TAB>line<TAB>German label<TAB>English label<TAB>row flag
//               <TAB>German key<TAB>English key<TAB>code"
//              "same<TAB>b<TAB>a" (block b is a copy of block a)  -> TRUV.TXT, TRUVMDE.TXT, TRUVMEN.TXT
// Lines starting with "#" and empty lines are skipped.
//   help_de.txt, help_en.txt  help topics as the help file holds them
//                             -> V4HELP.TXT and V4HELPDE.TXT (German), V4HELPEN.TXT
//
// Both text files are arrays of 42-byte lines (40 characters, CR LF) in the DOS
// code page. Text n is line n; menu block b is lines 26b..26b+25. The help files
// are lines of at most 100 characters with CR LF; a topic starts at its heading
// "#nnnn Title" and ends before the next line that starts with "#". Anything the
// program could not show as written fails the build with "file:line: reason".
//
// Usage: make_texts <source folder> <output folder>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/dos_charset.hpp"

namespace {

constexpr int kLineChars = 40;
constexpr int kLineBytes = 42;
constexpr int kMaxTextChars = 39;  // the readers take at most 39 columns
constexpr int kMinTextLines = 4025;
constexpr int kMaxTextNumber = 32767;
constexpr int kMenuBlocks = 46;
constexpr int kBlockLines = 26;
constexpr int kMaxLabel = 18;
constexpr int kMaxTitle = 15;
constexpr int kTitleLines = 24;
// Letters that reach the side menu's hotkey lookup as mouse clicks or as the
// codes of cursor and page keys; a line with one of them would be clicked
// by accident.
constexpr char kForbiddenKeys[] = "JNOYGHIKMPQ";

struct Errors {
  std::vector<std::string> list;
  void Add(const std::string& where, const std::string& what) { list.push_back(where + ": " + what); }
};

// One UTF-8 sequence at s[i]; -1 for a malformed one.
int32_t NextCodePoint(const std::string& s, size_t& i) {
  const auto b0 = uint8_t(s[i]);
  int extra = b0 < 0x80 ? 0 : (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0 || i + size_t(extra) >= s.size()) {
    ++i;
    return -1;
  }
  int32_t cp = extra == 0 ? b0 : b0 & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto b = uint8_t(s[i + size_t(k)]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return -1;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += size_t(extra) + 1;
  return cp;
}

// UTF-8 -> DOS code page. Printable ASCII passes; any other character must
// be one that the DOS<->Windows table converts, since those are the only
// ones the program shows as they were meant.
std::optional<std::string> ToDos(const std::string& utf8, std::string& bad) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const size_t start = i;
    const int32_t cp = NextCodePoint(utf8, i);
    if (cp >= 0x20 && cp < 0x7F) {
      out += char(cp);
      continue;
    }
    if (cp >= 0xA0 && cp <= 0xFF && core::WinToDosChar(uint8_t(cp)) != uint8_t(cp)) {
      out += char(core::WinToDosChar(uint8_t(cp)));
      continue;
    }
    bad = utf8.substr(start, i - start);
    return std::nullopt;
  }
  return out;
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}

std::optional<int> ParseInt(const std::string& s) {
  if (s.empty()) return std::nullopt;
  size_t pos = 0;
  int v = 0;
  try {
    v = std::stoi(s, &pos);
  } catch (...) {
    return std::nullopt;
  }
  if (pos != s.size()) return std::nullopt;
  return v;
}

// Source lines with their numbers, comments and empty lines left out.
struct SourceLine {
  int number;
  std::vector<std::string> fields;
};

bool ReadSource(const std::string& path, std::vector<SourceLine>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    lines.push_back({n, SplitTabs(line)});
  }
  return true;
}

std::string Pad(const std::string& s, size_t width) {
  return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

// ---- numbered texts ------------------------------------------------------

struct TextSet {
  std::map<int, std::array<std::string, 2>> texts;  // number -> {German, English} in DOS
};

void ConvertField(const std::string& where, const std::string& what, const std::string& utf8,
                  size_t maxLen, std::string& out, Errors& errors) {
  std::string bad;
  auto dos = ToDos(utf8, bad);
  if (!dos) {
    errors.Add(where, what + " holds a character the DOS code page cannot show: \"" + bad + "\"");
    return;
  }
  if (dos->size() > maxLen)
    errors.Add(where, what + " has " + std::to_string(dos->size()) + " characters, at most " +
                          std::to_string(maxLen) + " fit: \"" + utf8 + "\"");
  out = *dos;
}

void ParseTexts(const std::string& file, const std::vector<SourceLine>& lines, TextSet& set,
                Errors& errors) {
  for (const auto& l : lines) {
    const std::string where = file + ":" + std::to_string(l.number);
    if (l.fields.size() != 3) {
      errors.Add(where, "expected number<TAB>German<TAB>English");
      continue;
    }
    auto n = ParseInt(l.fields[0]);
    if (!n || *n < 0 || *n > kMaxTextNumber) {
      errors.Add(where, "bad text number \"" + l.fields[0] + "\"");
      continue;
    }
    if (set.texts.count(*n)) {
      errors.Add(where, "text " + std::to_string(*n) + " is given twice");
      continue;
    }
    std::array<std::string, 2> t;
    for (int lang = 0; lang < 2; ++lang) {
      const std::string what = lang == 0 ? "German text" : "English text";
      if (l.fields[size_t(1 + lang)].empty()) errors.Add(where, what + " is empty");
      ConvertField(where, what, l.fields[size_t(1 + lang)], kMaxTextChars, t[size_t(lang)], errors);
    }
    set.texts[*n] = t;
  }
}

std::string BuildTextFile(const TextSet& set, int lang) {
  int lines = kMinTextLines;
  if (!set.texts.empty()) lines = std::max(lines, set.texts.rbegin()->first + 1);
  std::string out;
  out.reserve(size_t(lines) * kLineBytes);
  for (int n = 0; n < lines; ++n) {
    auto it = set.texts.find(n);
    out += Pad(it == set.texts.end() ? std::string() : it->second[size_t(lang)], kLineChars);
    out += "\r\n";
  }
  return out;
}

// ---- menu blocks ---------------------------------------------------------

struct MenuLine {
  std::string label[2];
  char key[2] = {' ', ' '};
  char flag = ' ';
  int code = 0;
  std::string where;
};

struct MenuSet {
  std::map<int, std::map<int, MenuLine>> blocks;  // block -> line -> content
  std::map<int, std::pair<int, std::string>> copies;  // block -> {source block, where}
};

bool ParseKey(const std::string& s, char& key) {
  if (s.empty() || s == "-") return key = ' ', true;
  if (s.size() != 1 || s[0] <= ' ' || s[0] >= 0x7F) return false;
  key = s[0];
  return true;
}

void ParseMenuLine(const std::string& where, const std::vector<std::string>& f, MenuSet& set,
                   Errors& errors) {
  auto block = ParseInt(f[0]), line = ParseInt(f[1]), code = ParseInt(f[7]);
  if (!block || *block < 0 || *block >= kMenuBlocks) return errors.Add(where, "bad block \"" + f[0] + "\"");
  if (!line || *line < 0 || *line >= kBlockLines) return errors.Add(where, "bad line \"" + f[1] + "\"");
  if (!code || *code < -999 || *code > 9999) return errors.Add(where, "bad code \"" + f[7] + "\"");
  if (set.blocks[*block].count(*line))
    return errors.Add(where, "block " + f[0] + " line " + f[1] + " is given twice");
  MenuLine m;
  m.where = where;
  m.code = *code;
  const bool title = (*block == 0 || *block == 44) && *line < kTitleLines;
  for (int lang = 0; lang < 2; ++lang) {
    const std::string what = lang == 0 ? "German label" : "English label";
    ConvertField(where, what, f[size_t(2 + lang)], title ? kMaxTitle : kMaxLabel, m.label[lang], errors);
    if (!ParseKey(f[size_t(5 + lang)], m.key[lang])) errors.Add(where, "bad hotkey \"" + f[size_t(5 + lang)] + "\"");
  }
  if (m.label[0].empty() != m.label[1].empty())
    errors.Add(where, "a separator in one language must be one in the other");
  if (f[4].size() > 1 || (f[4].size() == 1 && (f[4][0] <= ' ' || f[4][0] >= 0x7F)))
    errors.Add(where, "bad row flag \"" + f[4] + "\"");
  else if (f[4].size() == 1)
    m.flag = f[4][0];
  set.blocks[*block][*line] = m;
}

void ParseMenus(const std::string& file, const std::vector<SourceLine>& lines, MenuSet& set,
                Errors& errors) {
  for (const auto& l : lines) {
    const std::string where = file + ":" + std::to_string(l.number);
    if (l.fields.size() == 3 && l.fields[0] == "same") {
      auto to = ParseInt(l.fields[1]), from = ParseInt(l.fields[2]);
      if (!to || !from || *to < 0 || *to >= kMenuBlocks || *from < 0 || *from >= kMenuBlocks || *to == *from)
        errors.Add(where, "expected same<TAB>block<TAB>other block");
      else
        set.copies[*to] = {*from, where};
      continue;
    }
    if (l.fields.size() != 8) {
      errors.Add(where, "expected block, line, two labels, row flag, two hotkeys and code (8 fields)");
      continue;
    }
    ParseMenuLine(where, l.fields, set, errors);
  }
}

void ResolveCopies(MenuSet& set, Errors& errors) {
  for (const auto& [to, c] : set.copies) {
    if (set.blocks.count(to) && !set.blocks[to].empty())
      errors.Add(c.second, "block " + std::to_string(to) + " has lines of its own");
    else if (set.copies.count(c.first))
      errors.Add(c.second, "block " + std::to_string(c.first) + " is itself a copy");
    else
      set.blocks[to] = set.blocks[c.first];
  }
}

// What the menu readers rely on beyond the line format: a hotkey clicks one
// line of its block, and a code shows one label wherever it stands.
void CheckMenuRules(const MenuSet& set, Errors& errors) {
  std::map<int, const MenuLine*> firstOfCode[2];
  for (const auto& [block, lines] : set.blocks) {
    std::set<char> keys[2];
    const bool sideMenu = block != 0 && block != 44;
    for (const auto& [n, m] : lines) {
      for (int lang = 0; lang < 2; ++lang) {
        const char k = char(std::toupper(uint8_t(m.key[lang])));
        if (k != ' ' && !keys[lang].insert(k).second)
          errors.Add(m.where, std::string("hotkey ") + k + " is used twice in block " + std::to_string(block));
        if (k != ' ' && sideMenu && std::string(kForbiddenKeys).find(k) != std::string::npos)
          errors.Add(m.where, std::string("hotkey ") + k + " would be clicked by cursor keys or answers");
        if (m.code == 0 || m.label[lang].empty()) continue;
        auto [it, fresh] = firstOfCode[lang].emplace(m.code, &m);
        if (!fresh && it->second->label[lang] != m.label[lang])
          errors.Add(m.where, "code " + std::to_string(m.code) + " is labelled \"" + it->second->label[lang] +
                                  "\" at " + it->second->where);
      }
    }
  }
}

std::string MenuLineText(const MenuLine& m, int lang) {
  std::string line = Pad(m.label[lang], kLineChars);
  line[28] = m.flag;                    // column 29
  line[35] = m.key[lang];               // column 36
  std::string code = std::to_string(m.code);
  code = std::string(4 - code.size(), ' ') + code;
  line.replace(36, 4, code);            // columns 37-40, right-aligned
  return line;
}

std::string BuildMenuFile(const MenuSet& set, int lang) {
  std::string out;
  const MenuLine empty;
  for (int b = 0; b < kMenuBlocks; ++b) {
    auto block = set.blocks.find(b);
    for (int n = 0; n < kBlockLines; ++n) {
      const MenuLine* m = &empty;
      if (block != set.blocks.end()) {
        auto it = block->second.find(n);
        if (it != block->second.end()) m = &it->second;
      }
      out += MenuLineText(*m, lang) + "\r\n";
    }
  }
  return out;
}

// ---- help topics -----------------------------------------------------------

constexpr size_t kHelpLineChars = 100;  // the help reader keeps no more of a line
constexpr size_t kHelpTitleChars = 18;  // characters 7-24 of a heading

bool FourDigits(const std::string& s, size_t at, int& n) {
  if (s.size() < at + 4) return false;
  n = 0;
  for (size_t i = at; i < at + 4; ++i) {
    if (!std::isdigit(uint8_t(s[i]))) return false;
    n = n * 10 + (s[i] - '0');
  }
  return true;
}

// The topics of one language: the file's bytes and the numbers in order.
struct HelpFile {
  std::string bytes;
  std::vector<int> topics;
};

void ParseHelp(const std::string& file, const std::vector<std::string>& lines, HelpFile& help, Errors& errors) {
  std::set<int> seen;
  std::vector<std::pair<int, std::string>> includes;  // number, where
  bool inTopic = false;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string where = file + ":" + std::to_string(k + 1);
    std::string bad;
    auto dos = ToDos(lines[k], bad);
    if (!dos) {
      errors.Add(where, "holds a character the DOS code page cannot show: \"" + bad + "\"");
      continue;
    }
    const std::string& line = *dos;
    int n = 0;
    if (!line.empty() && line[0] == '#') {
      // "#nnnn" alone or "#nnnn Title": the reader takes characters 2-5 as the number.
      if (!FourDigits(line, 1, n) || (line.size() > 5 && line[5] != ' ') || line.size() > 6 + kHelpTitleChars)
        errors.Add(where, "a heading is \"#\", four digits and a blank and a title of at most 18 characters");
      else if (!seen.insert(n).second)
        errors.Add(where, "topic " + std::to_string(n) + " is given twice");
      else
        help.topics.push_back(n);
      inTopic = true;
    } else if (line.size() > kHelpLineChars) {
      errors.Add(where, "has " + std::to_string(line.size()) + " characters, at most 100 are shown");
    } else if (inTopic && !line.empty() && line[0] == '$') {
      if (!FourDigits(line, 1, n)) errors.Add(where, "an include is \"$\" and a topic number of four digits");
      else includes.push_back({n, where});
    } else if (inTopic && !line.empty() && line[0] == '&' && (line.size() < 2 || line[1] == ' ')) {
      errors.Add(where, "a picture line names its picture: \"&name width height\"");
    }
    help.bytes += line + "\r\n";
  }
  for (const auto& [n, where] : includes)
    if (!seen.count(n)) errors.Add(where, "includes topic " + std::to_string(n) + ", which the file lacks");
  // The reader never counts the file's last line into a topic.
  help.bytes += "#\r\n";
}

bool ReadHelpSource(const std::string& path, std::vector<std::string>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return true;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  if (out) return true;
  std::cerr << path << ": cannot write\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_texts <source folder> <output folder>\n";
    return 2;
  }
  const std::string src = std::string(argv[1]) + "/", dst = std::string(argv[2]) + "/";
  std::vector<SourceLine> textLines, menuLines;
  for (auto [name, lines] : {std::pair{"texts.tsv", &textLines}, std::pair{"menus.tsv", &menuLines}}) {
    if (!ReadSource(src + name, *lines)) {
      std::cerr << src << name << ": cannot read\n";
      return 1;
    }
  }
  Errors errors;
  TextSet texts;
  MenuSet menus;
  ParseTexts(src + "texts.tsv", textLines, texts, errors);
  ParseMenus(src + "menus.tsv", menuLines, menus, errors);
  ResolveCopies(menus, errors);
  CheckMenuRules(menus, errors);
  if (!errors.list.empty()) {
    for (const auto& e : errors.list) std::cerr << e << "\n";
    return 1;
  }
  HelpFile help[2];
  for (int lang = 0; lang < 2; ++lang) {
    const std::string name = src + (lang == 0 ? "help_de.txt" : "help_en.txt");
    std::vector<std::string> lines;
    if (!ReadHelpSource(name, lines)) {
      std::cerr << name << ": cannot read\n";
      return 1;
    }
    ParseHelp(name, lines, help[lang], errors);
  }
  if (help[0].topics != help[1].topics)
    errors.Add(src + "help_en.txt", "the topics differ from those of help_de.txt (numbers and order)");
  if (!errors.list.empty()) {
    for (const auto& e : errors.list) std::cerr << e << "\n";
    return 1;
  }
  const std::pair<const char*, std::string> outputs[] = {
      {"TRUV.TX0", BuildTextFile(texts, 0)},    {"TRUV_DE.TX0", BuildTextFile(texts, 0)},
      {"TRUV_EN.TX0", BuildTextFile(texts, 1)}, {"TRUV.TXT", BuildMenuFile(menus, 0)},
      {"TRUVMDE.TXT", BuildMenuFile(menus, 0)}, {"TRUVMEN.TXT", BuildMenuFile(menus, 1)},
      {"V4HELP.TXT", help[0].bytes},            {"V4HELPDE.TXT", help[0].bytes},
      {"V4HELPEN.TXT", help[1].bytes},
  };
  for (const auto& [name, bytes] : outputs)
    if (!WriteFile(dst + name, bytes)) return 1;
  return 0;
}
