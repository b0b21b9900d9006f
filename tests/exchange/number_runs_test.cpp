// The numbers of the text imports: exponents belong to the number, a run
// that is no number says so, and values beyond a double stay beyond every
// limit.
#include "exchange/number_runs.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

using exchange::TNumberRun;

// Reading skips leading characters that start no number ("/", "x") and leaves the view just after
// the number. An E is taken only when asked for and when digits follow, so "10EA" stops at 10.
// -1e400 clamps to the largest double, and 1e-400 becomes 0. Each case starts v at -1, so the None
// and Unusable runs must still set it to 0.
TEST(NumberRuns, ExponentsBelongToTheNumber) {
  constexpr double kMax = std::numeric_limits<double>::max();
  const struct {
    const char* text;
    bool exponent;
    TNumberRun read;
    double value;
    const char* rest;
  } cases[] = {
      {"1.5E1,5", true, TNumberRun::Read, 15, ",5"},
      {"1.5E1,5", false, TNumberRun::Read, 1.5, "E1,5"},
      {"/2.5e+1 ", true, TNumberRun::Read, 25, " "},
      {"x-4E-1", true, TNumberRun::Read, -0.4, ""},
      {"10EA", true, TNumberRun::Read, 10, "EA"},
      {"10E", true, TNumberRun::Read, 10, "E"},
      {"E5", true, TNumberRun::Read, 5, ""},
      {"1e300", true, TNumberRun::Read, 1e300, ""},
      {"-1e400", true, TNumberRun::Read, -kMax, ""},
      {"1e-400", true, TNumberRun::Read, 0, ""},
      {"1E5E5", true, TNumberRun::Read, 1e5, "E5"},
      {"1-2", true, TNumberRun::Unusable, 0, ""},
      {".", true, TNumberRun::Unusable, 0, ""},
      {"nan", true, TNumberRun::None, 0, ""},
  };
  for (const auto& c : cases) {
    std::string_view text = c.text;
    double v = -1;
    EXPECT_EQ(exchange::NextNumber(text, v, c.exponent), c.read) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

TEST(NumberRuns, NotFiniteWords) {
  // Only whole words count, in any case. "info", "nano", "1nan" and "in" are refused, while a word
  // may be followed by a comma or semicolon. HoldsNotFiniteWord finds such a word after "/", ","
  // or a blank.
  for (const char* yes : {"nan", "-INF", "Infinity,2", "NaN;"}) EXPECT_TRUE(exchange::NotFiniteWord(yes)) << yes;
  for (const char* no : {"info", "nano", "1nan", "in"}) EXPECT_FALSE(exchange::NotFiniteWord(no)) << no;
  EXPECT_TRUE(exchange::HoldsNotFiniteWord("GOTO/NAN,0,0"));
  EXPECT_TRUE(exchange::HoldsNotFiniteWord("1 2 -inf"));
  EXPECT_FALSE(exchange::HoldsNotFiniteWord("CUTTER/6,INFO"));
}

}  // namespace
