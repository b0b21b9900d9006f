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
#include "source_numbers.hpp"
#include "test_support.hpp"

namespace {

using namespace source_numbers;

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
