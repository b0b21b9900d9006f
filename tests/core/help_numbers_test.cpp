// Every help topic the program can ask for must be in both help files as
// built, with a title and a text. The numbers are collected from the
// sources and the menu source: the help calls with their constants, the
// codes that run while an export helper's action runs, every command the
// loop hands to the import/export dispatcher, and every menu line's code
// (a line's tip and help mode show the topic of its code).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "source_numbers.hpp"
#include "test_support.hpp"

namespace {

using namespace source_numbers;

// The help calls and the position of their topic argument.
const std::map<std::string, size_t> kHelpCalls = {
    {"ShowHelpPage", 0},     {"ShowHelpTopic", 0},   {"ShowHelpTopicAndResetMouse", 0},
    {"ShowHelpForCode", 0},  {"UpdateHelpTip", 1},   {"UpdateHelpTipHook", 1},
};

// A cast of a named constant, "int16_t(kName)", stands for the constant.
std::string WithoutCast(const std::string& arg) {
  static const std::regex cast(R"(^\w+\((\w+)\)$)");
  std::smatch m;
  return std::regex_match(arg, m, cast) ? std::string(m[1]) : arg;
}

// shared: constants of the headers (the file's own of that name come first).
std::set<int> HelpNumbersOf(const std::string& src, const std::map<std::string, int>& shared = {}) {
  std::set<int> numbers;
  std::map<std::string, int> names = NamedNumbers(src);
  for (const auto& [name, value] : shared) names.emplace(name, value);
  for (const auto& [name, at] : kHelpCalls)
    for (const std::vector<std::string>& args : CallsOf(src, name))
      if (at < args.size()) CollectArgument(src, WithoutCast(args[at]), names, numbers);
  // An action's code stands in CommandCode while it runs: F9 shows its topic.
  CollectTableColumn(src, "helpCode", numbers);
  return numbers;
}

// The commands the loop hands to the dispatcher: the codes of its import
// and export tables, and the single codes of the loop's own test.
std::set<int> DispatcherNumbers() {
  std::set<int> numbers;
  const std::string tables = test_support::ReadFile(std::string(HOLVANE_SOURCE_DIR) + "/exchange/dispatcher.cpp");
  CollectTableColumn(tables, "code", numbers);
  const std::string loop = test_support::ReadFile(std::string(HOLVANE_SOURCE_DIR) + "/photo/command_loop.cpp");
  const size_t at = loop.find("bool IsDispatcherCode(");
  if (at == std::string::npos) return numbers;
  const std::string body = BraceBody(loop, loop.find('{', at));
  static const std::regex single(R"(\bc == (\d+))");
  for (std::sregex_iterator it(body.begin(), body.end(), single), end; it != end; ++it)
    numbers.insert(std::stoi((*it)[1]));
  return numbers;
}

// The code column of every menu line of the menu source.
std::set<int> MenuNumbers() {
  std::set<int> numbers;
  std::istringstream in(test_support::ReadFile(std::string(HOLVANE_SOURCE_DIR) + "/data/texts/menus.tsv"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#' || line.rfind("same\t", 0) == 0) continue;
    const size_t tab = line.find_last_of('\t');
    if (tab == std::string::npos) continue;
    const int code = std::atoi(line.c_str() + tab + 1);
    if (code > 0) numbers.insert(code);
  }
  return numbers;
}

std::set<int> CollectAll() {
  std::set<int> numbers = DispatcherNumbers();
  for (int n : MenuNumbers()) numbers.insert(n);
  std::map<std::string, int> shared;
  for (const std::string& path : ProgramSources())
    if (path.size() > 4 && path.substr(path.size() - 4) == ".hpp")
      for (const auto& [name, value] : NamedNumbers(test_support::ReadFile(path))) shared.emplace(name, value);
  for (const std::string& path : ProgramSources())
    for (int n : HelpNumbersOf(test_support::ReadFile(path), shared)) numbers.insert(n);
  return numbers;
}

// The topics of a help file as built: number -> title, for topics with at
// least one line of text.
std::map<int, std::string> TopicsOf(const std::string& bytes) {
  std::map<int, std::string> topics;
  std::istringstream in(bytes);
  int current = -1;
  std::string title;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '#') {
      current = line.size() >= 5 && std::isdigit(uint8_t(line[1])) ? std::atoi(line.substr(1, 4).c_str()) : -1;
      title = line.size() > 6 ? Strip(line.substr(6)) : std::string();
      continue;
    }
    if (current >= 0 && !Strip(line).empty() && !title.empty()) topics[current] = title;
  }
  return topics;
}

TEST(HelpNumbers, CollectorReadsCallsCastsTablesAndNames) {
  const std::string src = R"(
    constexpr int16_t kHelpTopic = 1741;
    constexpr uint16_t kCmdA = 1763, kCmdMethodHelp = 1766;
    struct TItem {
      int16_t text;  // read; trailing blanks dropped
      const char* picture;
      uint16_t helpCode;
      bool flag;
    };
    constexpr TItem kItems[2] = {{1710, "W", 0, false}, {756, "P", 3232, true}};
    void F() {
      ui::ShowHelpPage(kHelpTopic); ShowHelpPage(int16_t(kCmdMethodHelp)); ShowHelpTopic(7905);
      UpdateHelpTip(2, SideMenuCodes[i]); UpdateHelpTipHook(1, kCmdA); ShowHelpForCode(core::CommandCode, true);
      LanguageText(4000, -39);
    })";
  EXPECT_EQ(HelpNumbersOf(src), (std::set<int>{0, 1741, 1763, 1766, 3232, 7905}));
  const std::map<int, std::string> topics = TopicsOf("#0100 Tips\r\nline\r\n#0101 Empty\r\n#0102\r\ntext\r\n#\r\n");
  EXPECT_EQ(topics, (std::map<int, std::string>{{100, "Tips"}}));  // no text, no title: not there
}

TEST(HelpNumbers, EveryAskedTopicExistsInBothHelpFiles) {
  const std::set<int> numbers = CollectAll();
  // The collector must see the requests known to be there, or it checks nothing.
  for (int known : {1766, 3193, 3200, 3002, 3026, 3107, 3134, 3095, 3096, 1091, 1114, 9900, 9926, 7907, 7905, 1741,
                    1203, 632})
    EXPECT_TRUE(numbers.count(known)) << "topic " << known << " was not collected";
  for (const char* name : {"V4HELPDE.TXT", "V4HELPEN.TXT"}) {
    const std::string file = test_support::ReadFile(std::string(HOLVANE_PROGRAM_DIR) + "/" + name);
    ASSERT_FALSE(file.empty()) << name;
    const std::map<int, std::string> topics = TopicsOf(file);
    for (int n : numbers)
      if (n > 0) {
        EXPECT_TRUE(topics.count(n)) << name << " has no topic " << n;
      }
  }
}

}  // namespace
