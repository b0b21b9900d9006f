#pragma once
// Numbers the program's sources ask for, read from the sources themselves:
// the arguments of calls (literals, casts, the file's named constants) and
// columns of constant tables. The text-number and help-number tests collect
// with these, so that a new request cannot slip past without its text.
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace source_numbers {

// Every source folder of the program; a folder not made yet asks for nothing.
inline const char* const kFolders[] = {"core", "ui", "drawing", "relief", "photo", "nc", "machine", "exchange"};

inline std::vector<std::string> ProgramSources() {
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
inline std::map<std::string, int> NamedNumbers(const std::string& src) {
  std::map<std::string, int> names;
  static const std::regex def(R"(\b(k\w+)\s*=\s*(\d+)\b)");
  for (std::sregex_iterator it(src.begin(), src.end(), def), end; it != end; ++it)
    names[(*it)[1]] = std::stoi((*it)[2]);
  return names;
}

// Top-level pieces of a brace or argument list, split at commas.
inline std::vector<std::string> SplitTopLevel(const std::string& s) {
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

inline std::string Strip(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The text of a brace block that starts at `open` (a '{'), braces excluded.
inline std::string BraceBody(const std::string& src, size_t open) {
  int depth = 0;
  for (size_t i = open; i < src.size(); ++i) {
    if (src[i] == '{') ++depth;
    if (src[i] == '}' && --depth == 0) return src.substr(open + 1, i - open - 1);
  }
  return {};
}

inline std::string WithoutNestedBraces(const std::string& s) {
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
inline void CollectTableColumn(const std::string& src, const std::string& field, std::set<int>& numbers) {
  static const std::regex structHead(R"(\bstruct\s+(\w+)\s*\{)");
  for (std::sregex_iterator it(src.begin(), src.end(), structHead), end; it != end; ++it) {
    const std::string type = (*it)[1];
    // Comments may hold semicolons of their own: they go before the members are split.
    static const std::regex comment(R"(//[^\n]*)");
    const std::string body = std::regex_replace(
        WithoutNestedBraces(BraceBody(src, size_t(it->position() + it->length() - 1))), comment, "");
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
        if (size_t(column) >= cells.size()) continue;
        // A literal, or a named constant of the file; anything else asks for nothing known.
        const std::string cell = Strip(cells[size_t(column)]);
        if (!cell.empty() && cell.find_first_not_of("0123456789") == std::string::npos)
          numbers.insert(std::stoi(cell));
        else if (const auto names = NamedNumbers(src); names.count(cell))
          numbers.insert(names.at(cell));
      }
    }
  }
}

inline void CollectArgument(const std::string& src, const std::string& arg, const std::map<std::string, int>& names,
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
inline std::vector<std::vector<std::string>> CallsOf(const std::string& src, const std::string& name) {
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

}  // namespace source_numbers
