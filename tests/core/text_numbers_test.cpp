// Every text number the program's code asks for must have a text in both
// language files as built. The numbers are collected from the sources
// themselves, so a new request cannot slip past without its text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "test_support.hpp"

namespace {

// Every source folder of the program; a folder not made yet asks for nothing.
const char* const kFolders[] = {"core", "ui", "drawing", "relief", "photo", "nc", "machine", "exchange"};

std::vector<std::string> ProgramSources() {
  std::vector<std::string> files;
  for (const char* folder : kFolders) {
    const std::filesystem::path dir = std::filesystem::path(HOLVANE_SOURCE_DIR) / folder;
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".cpp" || ext == ".hpp") files.push_back(entry.path().string());
    }
  }
  return files;
}

// Named constants of a file: "kName = 123" (also in comma lists).
std::map<std::string, int> NamedNumbers(const std::string& src) {
  std::map<std::string, int> names;
  static const std::regex def(R"(\b(k\w+)\s*=\s*(\d+)\b)");
  for (std::sregex_iterator it(src.begin(), src.end(), def), end; it != end; ++it)
    names[(*it)[1]] = std::stoi((*it)[2]);
  return names;
}

// Top-level pieces of a brace or argument list, split at commas.
std::vector<std::string> SplitTopLevel(const std::string& s) {
  std::vector<std::string> parts(1);
  int depth = 0;
  for (char c : s) {
    if (c == '{' || c == '(') ++depth;
    if (c == '}' || c == ')') --depth;
    if (c == ',' && depth == 0) {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  return parts;
}

std::string Strip(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The text of a brace block that starts at `open` (a '{'), braces excluded.
std::string BraceBody(const std::string& src, size_t open) {
  int depth = 0;
  for (size_t i = open; i < src.size(); ++i) {
    if (src[i] == '{') ++depth;
    if (src[i] == '}' && --depth == 0) return src.substr(open + 1, i - open - 1);
  }
  return {};
}

std::string WithoutNestedBraces(const std::string& s) {
  std::string out;
  int depth = 0;
  for (char c : s) {
    if (c == '{') ++depth;
    if (depth == 0) out += c;
    if (c == '}') --depth;
  }
  return out;
}

// Numbers in column `field` of every table of records of the struct that
// declares it: `h.text` in a call stands for the text column of a table.
void CollectTableColumn(const std::string& src, const std::string& field, std::set<int>& numbers) {
  static const std::regex structHead(R"(\bstruct\s+(\w+)\s*\{)");
  for (std::sregex_iterator it(src.begin(), src.end(), structHead), end; it != end; ++it) {
    const std::string type = (*it)[1];
    const std::string body = WithoutNestedBraces(BraceBody(src, size_t(it->position() + it->length() - 1)));
    std::vector<std::string> members;
    std::stringstream ms(body);
    for (std::string m; std::getline(ms, m, ';');)
      if (!Strip(m).empty()) members.push_back(Strip(m));
    int column = -1;
    for (size_t k = 0; k < members.size(); ++k)
      if (std::regex_search(members[k], std::regex("\\b" + field + "$"))) column = int(k);
    if (column < 0) continue;
    const std::regex table("\\b" + type + R"(\s+\w+\s*\[[^\]]*\]\s*=\s*\{)");
    for (std::sregex_iterator t(src.begin(), src.end(), table); t != end; ++t) {
      for (const std::string& row : SplitTopLevel(BraceBody(src, size_t(t->position() + t->length() - 1)))) {
        const std::string r = Strip(row);
        if (r.size() < 2 || r.front() != '{') continue;
        const std::vector<std::string> cells = SplitTopLevel(r.substr(1, r.size() - 2));
        if (size_t(column) < cells.size()) numbers.insert(std::stoi(Strip(cells[size_t(column)])));
      }
    }
  }
}

void CollectArgument(const std::string& src, const std::string& arg, const std::map<std::string, int>& names,
                     std::set<int>& numbers) {
  static const std::regex literal(R"(^(\d+)$)"), member(R"(^\w+\.(\w+)$)"), castLiteral(R"(^\w+\((\d+)\)$)");
  std::smatch m;
  if (std::regex_match(arg, m, literal) || std::regex_match(arg, m, castLiteral)) {
    numbers.insert(std::stoi(m[1]));
  } else if (names.count(arg)) {
    numbers.insert(names.at(arg));
  } else if (std::regex_match(arg, m, member)) {
    CollectTableColumn(src, m[1], numbers);
  }
}

// Argument lists of every call `name(...)` in the source.
std::vector<std::vector<std::string>> CallsOf(const std::string& src, const std::string& name) {
  std::vector<std::vector<std::string>> calls;
  const std::regex head("\\b" + name + R"(\s*\()");
  for (std::sregex_iterator it(src.begin(), src.end(), head), end; it != end; ++it) {
    const size_t open = size_t(it->position() + it->length() - 1);
    int depth = 0;
    for (size_t i = open; i < src.size(); ++i) {
      if (src[i] == '(') ++depth;
      if (src[i] == ')' && --depth == 0) {
        std::vector<std::string> args;
        for (const std::string& a : SplitTopLevel(src.substr(open + 1, i - open - 1))) args.push_back(Strip(a));
        calls.push_back(args);
        break;
      }
    }
  }
  return calls;
}

// The name of a parameter declaration: "int16_t n = 0" gives "n".
std::string ParamName(std::string decl) {
  decl = Strip(decl.substr(0, decl.find('=')));
  const size_t at = decl.find_last_of(" &*");
  return at == std::string::npos ? decl : decl.substr(at + 1);
}

// The file's functions and lambdas that hand a parameter on to a text call,
// directly or through one another: name and the parameter's position.
using TTextCallers = std::map<std::string, size_t>;

bool PassesOn(const std::string& body, const std::string& param, const TTextCallers& callers) {
  const std::regex same("^(?:\\w+\\()?" + param + "\\)?$");
  for (const auto& [name, at] : callers)
    for (const std::vector<std::string>& args : CallsOf(body, name))
      if (at < args.size() && std::regex_match(args[at], same)) return true;
  return false;
}

TTextCallers TextCallersOf(const std::string& src) {
  TTextCallers callers = {
      {"LanguageText", 0}, {"LanguageTextFixed", 0}, {"AskYesNoByNumber", 0}, {"ShowErrorText", 0}};
  static const std::regex definition(
      R"(\b(\w+)\s*(?:=\s*\[[^\]]*\]\s*)?\(([^()]*)\)\s*(?:const\s*)?(?:->\s*[\w:<>]+\s*)?\{)");
  static const std::set<std::string> keywords = {"if", "for", "while", "switch", "catch", "return"};
  for (bool grown = true; grown;) {
    grown = false;
    for (std::sregex_iterator it(src.begin(), src.end(), definition), end; it != end; ++it) {
      const std::string name = (*it)[1];
      if (keywords.count(name) || callers.count(name)) continue;
      const std::string body = BraceBody(src, size_t(it->position() + it->length() - 1));
      const std::vector<std::string> params = SplitTopLevel((*it)[2]);
      for (size_t k = 0; k < params.size() && !callers.count(name); ++k) {
        const std::string param = ParamName(params[k]);
        if (!param.empty() && PassesOn(body, param, callers)) callers[name] = k, grown = true;
      }
    }
  }
  return callers;
}

// Every number handed to a text call or to one of the file's text callers.
std::set<int> TextNumbersOf(const std::string& src) {
  std::set<int> numbers;
  const std::map<std::string, int> names = NamedNumbers(src);
  for (const auto& [name, at] : TextCallersOf(src))
    for (const std::vector<std::string>& args : CallsOf(src, name))
      if (at < args.size()) CollectArgument(src, args[at], names, numbers);
  return numbers;
}

std::set<int> CollectAll() {
  std::set<int> numbers;
  for (const std::string& path : ProgramSources()) {
    for (int n : TextNumbersOf(test_support::ReadFile(path))) numbers.insert(n);
  }
  return numbers;
}

// Text n of a numbered text file: the first 39 of the 40 characters of the
// 42-byte line at n x 42, trailing blanks removed; empty when beyond the end.
std::string TextOf(const std::string& file, int n) {
  const size_t at = size_t(n) * 42;
  if (at + 40 > file.size()) return {};
  return Strip(file.substr(at, 39));
}

TEST(TextNumbers, CollectorReadsCallsConstantsWrappersAndTables) {
  const std::string src = R"(
    constexpr uint16_t kTextA = 12, kTextB = 13;
    struct THint { enum Kind : uint8_t { X, Y } kind; int8_t index; int16_t text; int16_t chars; };
    constexpr THint kHints[2] = {{THint::X, int8_t(Y::Z), 501, 39}, {THint::Y, 1, 502, 20}};
    void F(const THint& h) {
      LanguageText(7, -39); core::LanguageTextFixed(kTextA); AskYesNoByNumber(uint16_t(8));
      ShowErrorText(kTextB); LanguageText(h.text, -h.chars); LanguageText(n, -39);
      const auto text = [](int16_t n, size_t len) { return LanguageText(n, -39); };
      text(738, 12);
    }
    std::string Label(int16_t n) { return core::LanguageText(n, -39); }
    void YesNo(TFormField& f, int16_t text, bool on) { f.label = Label(text); }
    void Other(TFormField& f, int16_t width, int16_t text) { f.width = width; YesNo(f, text, true); }
    void Page() { YesNo(f[0], 1013, true); Other(f[1], 30, 2886); LayerFile(17); }
    std::string LayerFile(int16_t n) { return "Layer" + std::to_string(n); })";
  EXPECT_EQ(TextNumbersOf(src), (std::set<int>{7, 8, 12, 13, 501, 502, 738, 1013, 2886}));
}

TEST(TextNumbers, EveryRequestedTextExistsInBothLanguages) {
  const std::set<int> numbers = CollectAll();
  // The collector must see the requests known to be there, or it checks nothing.
  for (int known : {40, 697, 738, 1042, 2885, 4021, 4022, 2927, 2938, 10, 626, 287, 1013, 6, 7, 29, 2674, 3300})
    EXPECT_TRUE(numbers.count(known)) << "text " << known << " was not collected";
  for (const char* name : {"TRUV_DE.TX0", "TRUV_EN.TX0"}) {
    const std::string file = test_support::ReadFile(std::string(HOLVANE_PROGRAM_DIR) + "/" + name);
    ASSERT_FALSE(file.empty()) << name;
    for (int n : numbers) EXPECT_FALSE(TextOf(file, n).empty()) << name << " has no text " << n;
  }
}

}  // namespace
