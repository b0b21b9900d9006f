/*
 * These tests cover the tool-record tools on path files: renaming a tool, sorting the per-tool
 * blocks by a key, and warning about repeated tool numbers. The helpers build a file of two
 * leading records followed by one block per tool, and each block carries a move whose x is its
 * tool number. MoveNumbers therefore reads back the block order, and SortedRecordBytes checks that
 * only the order changed. The fixture routes every message-box text into gShown, and TearDown
 * resets the path-tools state so a hooked ChooseToolSlot does not reach the next test. Tests that
 * expect a message queue "answer ok" with Start first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/checked_files.hpp"
#include "core/system_helpers.hpp"
#include "core/tool_record.hpp"
#include "drawing/path_tools.hpp"
#include "drawing_fixture.hpp"

namespace {

using core::TPathRecord;
using core::TToolRecord;
using drawing_test::DrawingFixture;
using drawing_test::Records;

// Message texts in the order they were shown; SetUp clears it so each test sees only its own
// messages.
std::vector<std::string> gShown;
void Observe(const std::string&, const std::string& text) { gShown.push_back(text); }

// The record is initialised first, and then only the number, tip width and name are set, so every
// other field is the same for all tools built here.
TToolRecord Tool(int16_t number, const std::string& name, float tipWidth = 0.1f) {
  TToolRecord t{};
  core::InitToolRecord(t, 3);
  t.ToolNumber = number, t.TipWidth = tipWidth;
  t.Name.Set(name);
  return t;
}

// An object header (kinds 1, 5, 6, 7), the eight tool records and a move
// and a line whose x is the tool number, so that a block shows where it went.
Records ToolBlock(const TToolRecord& tool) {
  // Four header records, eight tool records, a move and a line make a block of 14 records, which
  // the offset in the rename test relies on.
  Records r = {{1, 0, 0, 0}, {5, 0, 0, 0}, {6, 1, 0, 0}, {7, 1, 0, 0}};
  for (const TPathRecord& t : core::ToolToPathRecords(tool)) r.push_back(t);
  r.push_back({11, float(tool.ToolNumber), 0, 0});
  r.push_back({10, float(tool.ToolNumber), 1, 0});
  return r;
}

// Leading records (a text-line marker and a move), then one block per tool.
Records PathFile(const std::vector<TToolRecord>& tools) {
  // Sorting must keep these two records at the front, as the sort test checks for records 0 and 1.
  Records file = {{128, 1, 2, 3}, {11, -5, -5, 0}};
  for (const TToolRecord& t : tools) {
    const Records block = ToolBlock(t);
    file.insert(file.end(), block.begin(), block.end());
  }
  return file;
}

// The tool numbers of the moves that follow the tool records, in file order.
std::vector<int> MoveNumbers(const Records& file) {
  std::vector<int> numbers;
  // The loop starts at 1 because each test looks one record back. A kind-11 record right after a
  // kind-157 record is the block's tagged move, since ToolBlock appends it directly after the tool
  // records.
  for (size_t i = 1; i < file.size(); ++i)
    if (file[i].kind == 11 && file[i - 1].kind == 157) numbers.push_back(int(file[i].x));
  return numbers;
}

// Sorting the raw byte strings makes the result independent of record order. Equal vectors
// therefore mean the same records, each the same number of times, only possibly reordered.
std::vector<std::string> SortedRecordBytes(const Records& file) {
  std::vector<std::string> all;
  for (const TPathRecord& r : file) all.emplace_back(reinterpret_cast<const char*>(&r), sizeof r);
  std::sort(all.begin(), all.end());
  return all;
}

class PathTools : public DrawingFixture {
 protected:
  void SetUp() override {
    DrawingFixture::SetUp();
    gShown.clear();
    // Every message box now lands in gShown instead of waiting for a user.
    core::MessageBoxObserver = Observe;
  }
  void TearDown() override {
    // The state is reset before the base TearDown, while the fixture still exists.
    drawing::ResetPathToolsState();
    DrawingFixture::TearDown();
  }
};

// The stand-in dialog: renames the second tool, and says what it was given.
int16_t gLastIndexSeen = -1;
std::string gFirstNameSeen;
// Records what the dialog was handed, renames table[1], selects it through index, and returns true
// to accept the edit.
bool RenameSecondTool(const std::string&, core::TToolTable& table, int16_t& index, uint8_t, int16_t lastIndex) {
  gLastIndexSeen = lastIndex, gFirstNameSeen = table[0].Name.Get();
  table[1].Name.Set("Umbenannter Stichel 25");
  index = 1;
  return true;
}

// With three tools, lastIndex arrives as 2. Names reach the dialog padded with spaces, so only the
// first eight characters, "Stichel ", are compared.
TEST_F(PathTools, EditingANameChangesOnlyTheNameRecords) {
  const Records file = PathFile({Tool(4, "Stichel"), Tool(9, "Fraeser"), Tool(2, "Bohrer")});
  drawing_test::WritePath(Path("bahn.TMP"), file);
  drawing::ChooseToolSlot = RenameSecondTool;
  drawing::EditToolsInVectorFile(Path("bahn.TMP"));
  EXPECT_EQ(gLastIndexSeen, 2);
  EXPECT_EQ(gFirstNameSeen.substr(0, 8), "Stichel ");

  const Records back = drawing_test::ReadPath(Path("bahn.TMP"));
  ASSERT_EQ(back.size(), file.size());
  // 2 + 14 + 4 = 20 is the index of the second block's first tool record.
  const size_t secondTool = 2 + 14 + 4;  // leading records, first block, header
  for (size_t i = 0; i < file.size(); ++i) {
    // Only the records at offsets 2 and 3 of that tool's eight may differ; every other record must
    // come back identical.
    if (i == secondTool + 2 || i == secondTool + 3) continue;
    EXPECT_TRUE(drawing_test::SameRecord(back[i], file[i])) << i;
  }
  TToolRecord read = Tool(0, "");
  // The eight records of the second block are decoded back into a tool record to read the stored
  // name.
  for (size_t i = secondTool; i < secondTool + 8; ++i) core::DecodeToolAttribute(back[i], read);
  EXPECT_EQ(read.Name.Get(), "Umbenannter Stichel ");  // 20 characters are carried
  // A successful edit shows no message.
  EXPECT_TRUE(gShown.empty());
}

// A file with only a move and a line has no tool records. The dialog must never be called, and
// exactly one message containing "Text 42" appears, answered by the queued "answer ok".
TEST_F(PathTools, AFileWithoutToolsIsNotEdited) {
  drawing_test::WritePath(Path("leer.TMP"), {{11, 0, 0, 0}, {10, 1, 1, 0}});
  Start("answer ok\n");
  drawing::ChooseToolSlot = RenameSecondTool;
  // Reset because the global keeps the value from the previous test.
  gLastIndexSeen = -1;
  drawing::EditToolsInVectorFile(Path("leer.TMP"));
  EXPECT_EQ(gLastIndexSeen, -1);
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_NE(gShown[0].find("Text 42"), std::string::npos);
}

// Each case gives the key passed to SortToolBlocks and the tool numbers expected in written block
// order.
struct TSortCase {
  const char* what;
  std::vector<TToolRecord> tools;
  int16_t key;
  std::vector<int> numbers;  // of the blocks, as written
};

TEST_F(PathTools, BlocksAreSortedByTheKeyWithTheLeadingRecordsFirst) {
  // Worked case for key 5: tip widths 0.3, 0.1 and 0.2 on tools 1, 2 and 3 sort ascending to
  // blocks 2, 3, 1. Key 3 sorts "Alpha", "Mitte", "Zeta", also giving 2, 3, 1.
  const TSortCase cases[] = {
      {"numbers ascending", {Tool(250, "A"), Tool(3, "B"), Tool(120, "C")}, 1, {3, 120, 250}},
      {"numbers descending", {Tool(250, "A"), Tool(3, "B"), Tool(120, "C")}, 2, {250, 120, 3}},
      {"reversed", {Tool(1, "A"), Tool(2, "B"), Tool(3, "C")}, drawing::kSortKeyReverse, {3, 2, 1}},
      {"by name", {Tool(1, "Zeta"), Tool(2, "Alpha"), Tool(3, "Mitte")}, 3, {2, 3, 1}},
      {"by FrS", {Tool(1, "A", 0.3f), Tool(2, "B", 0.1f), Tool(3, "C", 0.2f)}, 5, {2, 3, 1}},
  };
  for (const TSortCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Records file = PathFile(c.tools);
    drawing_test::WritePath(Path("sort.TMP"), file);
    ASSERT_TRUE(drawing::SortToolBlocks(Path("sort.TMP"), c.key));
    const Records back = drawing_test::ReadPath(Path("sort.TMP"));
    EXPECT_EQ(MoveNumbers(back), c.numbers);
    ASSERT_EQ(back.size(), file.size());
    EXPECT_TRUE(drawing_test::SameRecord(back[0], file[0]));
    EXPECT_TRUE(drawing_test::SameRecord(back[1], file[1]));
    // Same multiset of records: no block lost, duplicated or altered.
    EXPECT_EQ(SortedRecordBytes(back), SortedRecordBytes(file));
  }
  // Equal numbers: the tool later in the file comes first.
  const Records same = PathFile({Tool(7, "A"), Tool(7, "B"), Tool(2, "C")});
  drawing_test::WritePath(Path("gleich.TMP"), same);
  ASSERT_TRUE(drawing::SortToolBlocks(Path("gleich.TMP"), 1));
  std::vector<TToolRecord> order;
  const Records back = drawing_test::ReadPath(Path("gleich.TMP"));
  std::vector<std::string> names;
  for (size_t i = 0; i < back.size(); ++i)
    if (back[i].kind == 152) names.push_back(std::string(reinterpret_cast<const char*>(&back[i]) + 2, 1));
  EXPECT_EQ(names, (std::vector<std::string>{"C", "B", "A"}));
}

TEST_F(PathTools, TwoHundredAndFiftyBlocksLoseNone) {
  std::vector<TToolRecord> tools;
  // 37 and 250 share no factor, so (n * 37) % 250 takes each value from 0 to 249 exactly once.
  // Numbers 1000 to 1249 therefore appear once each in scrambled order, e.g. n = 7 gives 1000 +
  // 259 % 250 = 1009.
  for (int n = 0; n < 250; ++n) tools.push_back(Tool(int16_t(1000 + (n * 37) % 250), "T"));
  const Records file = PathFile(tools);
  drawing_test::WritePath(Path("viele.TMP"), file);
  ASSERT_TRUE(drawing::SortToolBlocks(Path("viele.TMP"), 1));
  const Records back = drawing_test::ReadPath(Path("viele.TMP"));
  std::vector<int> expected;
  for (int n = 0; n < 250; ++n) expected.push_back(1000 + n);
  EXPECT_EQ(MoveNumbers(back), expected);
  EXPECT_EQ(SortedRecordBytes(back), SortedRecordBytes(file));
}

// Three tools' records lie back to back with no header, followed by 3 stray bytes. After sorting
// by number, the 24 records must come back in blocks 1, 2, 3, and the stray bytes must still end
// the file at the same size.
TEST_F(PathTools, BlockStartsOutsideTheFileOrInsideTheBlockBeforeAreClamped) {
  // Tool records with no header at all: the first at record 0, the next
  // right behind it; a partial record ends the file.
  Records file;
  for (int16_t n : {3, 1, 2})
    for (const TPathRecord& t : core::ToolToPathRecords(Tool(n, "X"))) file.push_back(t);
  drawing_test::WritePath(Path("dicht.TMP"), file);
  { std::ofstream(Path("dicht.TMP"), std::ios::binary | std::ios::app) << "abc"; }
  const std::string before = test_support::ReadFile(Path("dicht.TMP"));
  ASSERT_TRUE(drawing::SortToolBlocks(Path("dicht.TMP"), 1));
  const std::string after = test_support::ReadFile(Path("dicht.TMP"));
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(after.size() - 3), "abc");
  const Records back = drawing_test::ReadPath(Path("dicht.TMP"));
  ASSERT_EQ(back.size(), 24u);
  // Each block keeps its eight kinds in order, 150 to 157.
  for (size_t i = 0; i < back.size(); ++i) EXPECT_EQ(+back[i].kind, 150 + int(i % 8)) << i;
  EXPECT_EQ(+back[7].z, 1.0f);  // the 157 records carry the tool numbers
  EXPECT_EQ(+back[15].z, 2.0f);
  EXPECT_EQ(+back[23].z, 3.0f);
}

// Writing fails with code 28: SortToolBlocks returns false, the file keeps its bytes, and one
// message containing "Text 8" is shown.
TEST_F(PathTools, AFailedWriteLeavesTheFileAsItWasAndSaysSo) {
  drawing_test::WritePath(Path("fest.TMP"), PathFile({Tool(2, "A"), Tool(1, "B")}));
  const std::string before = test_support::ReadFile(Path("fest.TMP"));
  Start("answer ok\n");
  core::InjectFileFault(core::FaultPoint::Write, 28);  // ENOSPC
  EXPECT_FALSE(drawing::SortToolBlocks(Path("fest.TMP"), 1));
  EXPECT_EQ(test_support::ReadFile(Path("fest.TMP")), before);
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_NE(gShown[0].find("Text 8"), std::string::npos);
}

TEST_F(PathTools, FewerThanTwoToolsLeaveTheFileAlone) {
  // With zero tools the message is "Text 2625"; with one tool it is "Text 2626". Both return false
  // and leave the bytes unchanged.
  for (const auto& [tools, text] : {std::pair{std::vector<TToolRecord>{}, "Text 2625"},
                                    std::pair{std::vector<TToolRecord>{Tool(1, "A")}, "Text 2626"}}) {
    gShown.clear();
    Start("answer ok\n");
    drawing_test::WritePath(Path("wenig.TMP"), PathFile(tools));
    const std::string before = test_support::ReadFile(Path("wenig.TMP"));
    EXPECT_FALSE(drawing::SortToolBlocks(Path("wenig.TMP"), 1));
    EXPECT_EQ(test_support::ReadFile(Path("wenig.TMP")), before);
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_NE(gShown[0].find(text), std::string::npos);
  }
}

// Two answers are queued, so a second message would not block, yet only "Text 1608 7" is shown.
// The tools numbered 7 differ in tip width, the two numbered 4 share 0.1 and give no message, and
// the two numbered 0 give none.
TEST_F(PathTools, ARepeatedNumberWarnsOnceAndNumberZeroNever) {
  Start("answer ok\nanswer ok\n");
  drawing::WarnDuplicateToolNumbers({Tool(7, "A", 0.1f), Tool(7, "B", 0.2f), Tool(7, "C", 0.3f), Tool(0, "D", 0.1f),
                                     Tool(0, "E", 0.5f), Tool(4, "F", 0.1f), Tool(4, "G", 0.1f)});
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_NE(gShown[0].find("Text 1608 7"), std::string::npos);
}

}  // namespace
