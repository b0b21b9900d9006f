/*
 * Checks the command icon table and its lookup: BuildCommandIconTable fills a fixed array of code
 * and keyword pairs, and CommandIconName finds a code in a given table or in the shared
 * CommandIconTable, giving back the keyword and, for flagged entries, the code made negative.
 */
#include "ui/command_icons.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <tuple>

namespace {

TEST(CommandIcons, TableHoldsTheFixedEntries) {
  ui::TCommandIconArray table;
  // Filled with code 1 first, any slot the builder skipped would surface as a repeated code or a
  // stale keyword.
  table.fill({1, "stale"});  // every entry must be overwritten
  ui::BuildCommandIconTable(table);
  int flagged = 0, own = 0, empty = 0;
  std::set<int> codes;
  for (const ui::TCommandIcon& e : table) {
    if (e.code == 0) {
      EXPECT_TRUE(e.keyword.empty());
      ++empty;
      continue;
    }
    // Codes are compared by absolute value, so a flagged and an unflagged entry for one command
    // count as twice.
    EXPECT_TRUE(codes.insert(std::abs(int(e.code))).second) << "twice: " << e.code;
    EXPECT_FALSE(e.keyword.empty()) << e.code;
    EXPECT_LE(e.keyword.size(), 16u) << e.code;
    flagged += e.code < 0;
    own += e.keyword[0] == '_';
  }
  EXPECT_EQ(codes.size(), 688u);
  EXPECT_EQ(empty, 0);
  // The three places left free at the end hold the V2R and SLD exports;
  // the view commands follow.
  EXPECT_EQ(table[677].code, 3110);
  EXPECT_EQ(table[679].code, 3132);
  EXPECT_EQ(table[680].code, 1105);
  EXPECT_EQ(table[687].code, 1093);
  EXPECT_EQ(flagged, 26);
  EXPECT_EQ(own, 59);
  EXPECT_EQ(table[0].code, 3011);
  EXPECT_EQ(table[676].code, 6005);
}

TEST(CommandIcons, LookupGivesKeywordAndFlag) {
  ui::TCommandIconArray table;
  ui::BuildCommandIconTable(table);
  const std::tuple<int16_t, const char*, int16_t> cases[] = {
      {3011, "OEFFNEN", 3011}, {68, "KOPIEREN", -68}, {702, "FrKorr2D", -702}, {60, "SPIEGELN", -60},
      {1787, "_FRZEILABR", 1787}, {12345, "", 12345}, {0, "", 0}, {-68, "", -68},  // looked up as it stands
  };
  // A negative or unknown code finds nothing: it keeps its value and the keyword is cleared.
  for (auto [code, keyword, after] : cases) {
    int16_t c = code;
    std::string k = "old";
    ui::CommandIconName(table, c, k);
    EXPECT_EQ(k, keyword) << code;
    EXPECT_EQ(c, after) << code;
  }
}

TEST(CommandIcons, NoTableGivesNoKeyword) {
  // With the shared table released, the lookup clears the keyword and leaves the code as it was.
  ui::CommandIconTable.reset();
  int16_t c = 68;
  std::string k = "old";
  ui::CommandIconName(c, k);
  EXPECT_EQ(k, "");
  EXPECT_EQ(c, 68);
}

}  // namespace
