#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/record_channels.hpp"
#include "core/system_helpers.hpp"
#include "core/text_lines_head.hpp"
#include "core/tool_record.hpp"
#include "drawing/path_tools.hpp"
#include "drawing/tool_library.hpp"
#include "drawing/tool_table.hpp"
#include "drawing/work_files.hpp"
#include "drawing_fixture.hpp"

namespace {

using core::TToolRecord;
using core::TToolTable;
using drawing_test::DrawingFixture;
using drawing_test::Records;

std::string TableBytes(const TToolTable& table) {
  return std::string(reinterpret_cast<const char*>(table.data()), sizeof table);
}

// Message box texts, in the order they were shown.
std::vector<std::string> gShown;
void Observe(const std::string&, const std::string& text) { gShown.push_back(text); }

class ToolTable : public DrawingFixture {
 protected:
  void SetUp() override {
    DrawingFixture::SetUp();
    gShown.clear();
    core::MessageBoxObserver = Observe;
  }

  // A table whose entries all differ: name, values and version.
  static TToolTable Numbered() {
    TToolTable table{};
    for (int n = 0; n < core::kToolTableEntries; ++n) {
      TToolRecord& t = table[size_t(n)];
      core::InitToolRecord(t, int16_t(n % 15));
      t.Name.Set("Werkzeug " + std::to_string(n));
      t.EngravingDepth = 0.01f * float(n), t.ToolNumber = int16_t(n), t.StepFlags = uint8_t(n);
      t.Byte107 = 7, t.ChipEntryAngle = 12.5f, t.Value128 = 3.0f;
    }
    return table;
  }
};

TEST_F(ToolTable, LibrarySavedAndLoadedGivesTheSameTableAndLeavesTheNoteAlone) {
  const std::string library = Path("Satz.WZB");
  const TToolTable saved = Numbered();
  drawing::WriteToolTable(saved);
  core::TextLinesHead.noteLines[0][0] = 5;
  std::memcpy(&core::TextLinesHead.noteLines[0][1], "Notiz", 5);
  core::TextLinesHead.noteLines[3][0] = 2;
  const core::TTextLinesHead before = core::TextLinesHead;

  Start("file-dialog " + library + "\nfile-dialog " + library + "\n");
  drawing::SaveToolLibraryFile();
  EXPECT_EQ(std::memcmp(&before, &core::TextLinesHead, sizeof before), 0);
  const std::string file = test_support::ReadFile(library);
  ASSERT_EQ(file.size(), 28204u);
  EXPECT_EQ(file.substr(0, 204), std::string(204, '\0'));  // the new file's note starts empty
  EXPECT_EQ(file.substr(204), TableBytes(saved));

  drawing::WriteToolTable(TToolTable{});
  drawing::LoadToolLibraryFile();
  EXPECT_EQ(TableBytes(*drawing::ReadToolTable()), TableBytes(saved));
  EXPECT_TRUE(gShown.empty());
}

// A save that fails (a full disk, a folder without the right to write)
// says so in words, naming the file, not by an error number alone; an older
// library of that name stays as it was.
TEST_F(ToolTable, AFailedLibrarySaveSaysSoInWordsAndKeepsTheOldFile) {
  const std::string library = Path("Satz.WZB");
  std::ofstream(library, std::ios::binary) << "old";
  drawing::WriteToolTable(Numbered());
  for (const int error : {ENOSPC, EACCES}) {
    SCOPED_TRACE(error);
    gShown.clear();
    Start("file-dialog " + library + "\nanswer ok\n");
    core::InjectFileFault(core::FaultPoint::Write, error, "Satz.WZB");
    drawing::SaveToolLibraryFile();
    EXPECT_EQ(gShown, std::vector<std::string>{"Text 8\r\n" + library});
    EXPECT_EQ(test_support::ReadFile(library), "old");
  }
}

TEST_F(ToolTable, OlderRecordsOfALibraryAreUpgradedNewerKept) {
  TToolTable table = Numbered();
  for (int n = 0; n < core::kToolTableEntries; n += 2) table[size_t(n)].Version = 52;
  const uint8_t note[204] = {};
  ASSERT_TRUE(drawing::WriteToolLibrary(Path("alt.wzb"), note, table));

  TToolTable read{};
  ASSERT_EQ(drawing::ReadToolLibrary(Path("alt.wzb"), read), drawing::TToolLibraryRead::kRead);
  for (int n = 0; n < core::kToolTableEntries; ++n) {
    const TToolRecord& t = read[size_t(n)];
    const bool old = n % 2 == 0;
    EXPECT_EQ(+t.Version, 53) << n;
    EXPECT_EQ(+t.Byte107, old ? 0 : 7) << n;
    EXPECT_EQ(+t.ChipEntryAngle, old ? 0.0f : 12.5f) << n;
    EXPECT_EQ(+t.Value128, old ? 0.0f : 3.0f) << n;
    EXPECT_EQ(t.Name.Get(), "Werkzeug " + std::to_string(n));
    EXPECT_EQ(+t.StepFlags, uint8_t(n));
  }
}

TEST_F(ToolTable, AFileOfAnotherSizeIsRefusedAndTheTableStays) {
  const TToolTable current = Numbered();
  drawing::WriteToolTable(current);
  std::filesystem::copy_file(std::string(HOLVANE_SOURCE_DIR) + "/tests/fixtures/notes/tools.wzb", Path("kurz.wzb"));
  std::ofstream(Path("lang.wzb"), std::ios::binary) << std::string(28205, '\x34');
  std::ofstream(Path("knapp.wzb"), std::ios::binary) << std::string(28203, '\x34');
  for (const char* name : {"kurz.wzb", "lang.wzb", "knapp.wzb"}) {
    gShown.clear();
    Start("file-dialog " + Path(name) + "\nanswer ok\n");
    drawing::LoadToolLibraryFile();
    EXPECT_EQ(TableBytes(*drawing::ReadToolTable()), TableBytes(current)) << name;
    ASSERT_EQ(gShown.size(), 1u) << name;
    EXPECT_EQ(gShown[0], "Text 4550\r\n" + Path(name));
  }
}

TEST_F(ToolTable, ChecksWarnOnlyOfTheFirstFailure) {
  TToolRecord tool{};
  core::InitToolRecord(tool, 1);
  Start("answer ok\nanswer ok\n");
  EXPECT_FALSE(drawing::CheckToolValues(tool, drawing::kToolAllChecks));  // no depth, width or number
  EXPECT_FALSE(drawing::CheckToolValues(tool, drawing::kToolNeedsNumber));
  EXPECT_EQ(gShown, (std::vector<std::string>{"Text 1031\r\nText 6041", "Text 1034"}));
  tool.CornerRadius = 0.5f;
  EXPECT_EQ(drawing::ToolValueFlags(tool, drawing::kToolAllChecks), drawing::kToolNeedsDepth | drawing::kToolNeedsNumber);
  // A depth a program writes as 0 is none; 0.001 mm is the least that cuts.
  tool.ToolNumber = 3;
  for (float depth : {0.0001f, 0.0009f, -0.2f, std::nanf("")}) {
    tool.EngravingDepth = depth;
    EXPECT_EQ(drawing::ToolValueFlags(tool, drawing::kToolAllChecks), drawing::kToolNeedsDepth) << depth;
  }
  tool.EngravingDepth = drawing::kLeastCuttingDepth;
  EXPECT_TRUE(drawing::ToolIsComplete(tool));
  tool.EngravingDepth = 0.2f;
  EXPECT_TRUE(drawing::ToolIsComplete(tool));
  EXPECT_TRUE(drawing::CheckToolValues(tool, drawing::kToolAllChecks));
  EXPECT_EQ(gShown.size(), 2u);
}

TEST_F(ToolTable, AResetTableHoldsNoToolThoughItsColoursDiffer) {
  drawing::WriteToolTable(Numbered());
  drawing::ResetLayerTools();  // entries 0..49 only
  EXPECT_TRUE(drawing::AnyToolDefined(199));
  TToolTable table = *drawing::ReadToolTable();
  for (int n = 50; n < core::kToolTableEntries; ++n) core::InitToolRecord(table[size_t(n)], int16_t(n % 7));
  drawing::WriteToolTable(table);
  EXPECT_FALSE(drawing::AnyToolDefined(199));
  EXPECT_NE(+table[1].ColorNumber, +table[2].ColorNumber);
  table[120].SpindleSpeed = 1.0f;
  drawing::WriteToolTable(table);
  EXPECT_FALSE(drawing::AnyToolDefined(119));
  EXPECT_TRUE(drawing::AnyToolDefined(120));
  TToolRecord copy{};
  drawing::CopyToolFromTable(copy, 120);
  EXPECT_EQ(+copy.SpindleSpeed, 1.0f);
}

// ---- Tools inside path files ---------------------------------------------------------

// An object header (kinds 1, 5, 6, 7), the eight tool records and a line.
Records ToolBlock(const TToolRecord& tool) {
  Records r = {{1, 0, 0, 0}, {5, 0, 0, 0}, {6, 1, 0, 0}, {7, 1, 0, 0}};
  for (const core::TPathRecord& t : core::ToolToPathRecords(tool)) r.push_back(t);
  r.push_back({11, 0, 0, 0});
  r.push_back({10, 1, 1, 0});
  return r;
}

TEST_F(ToolTable, EveryToolOfAFileIsReadHoweverMany) {
  Records file = {{11, 5, 5, 0}};  // a record before the first block
  for (int n = 0; n < 250; ++n) {
    TToolRecord t{};
    core::InitToolRecord(t, 0);
    t.ToolNumber = int16_t(1000 + n), t.CuttingRadius = float(n);
    const Records block = ToolBlock(t);
    file.insert(file.end(), block.begin(), block.end());
  }
  drawing_test::WritePath(Path("viele.TMP"), file);
  int16_t channel = 0;
  core::OpenChannel(Path("viele.TMP"), core::kChannelPath, channel, core::kAccessRead);
  ASSERT_NE(channel, 0);
  std::vector<TToolRecord> tools;
  std::vector<int32_t> positions;
  EXPECT_EQ(drawing::ReadToolsFromVectorFile(tools, positions, channel), 250);
  core::CloseChannel(channel);
  ASSERT_EQ(tools.size(), 250u);
  ASSERT_EQ(positions.size(), 250u);
  for (int n = 0; n < 250; ++n) {
    EXPECT_EQ(+tools[size_t(n)].ToolNumber, 1000 + n);
    EXPECT_EQ(+tools[size_t(n)].CuttingRadius, float(n));
    EXPECT_EQ(positions[size_t(n)], 1 + n * 14 + 4);
  }
}

TEST_F(ToolTable, ToolWrittenBackKeepsKindsAndTheModeOf155) {
  TToolRecord first{};
  core::InitToolRecord(first, 2);
  first.OperationCode = 12, first.PassCode = 1, first.ToolNumber = 4;
  Records file = ToolBlock(first);
  file[4 + 1].kind = 77;  // a kind the writer must not touch
  drawing_test::WritePath(Path("weg.TMP"), file);

  TToolRecord edited{};
  core::InitToolRecord(edited, 9);
  edited.Name.Set("Neuer Fraeser mit langem Namen");
  edited.OperationCode = 40, edited.PassCode = 0, edited.FeedZ = 0.3f, edited.ToolNumber = 8;
  edited.CuttingRadius = 1.25f, edited.SpindleSpeed = 24000.0f;
  int16_t channel = 0;
  core::OpenChannel(Path("weg.TMP"), core::kChannelPath, channel, core::kAccessReadWrite);
  ASSERT_TRUE(drawing::WriteToolAttributesOnChannel(channel, 4, edited));
  core::CloseChannel(channel);

  const Records back = drawing_test::ReadPath(Path("weg.TMP"));
  ASSERT_EQ(back.size(), file.size());
  for (size_t i = 0; i < file.size(); ++i) EXPECT_EQ(+back[i].kind, +file[i].kind) << i;
  EXPECT_EQ(+back[9].x, 12.0f);  // the mode of the file's 155
  EXPECT_EQ(+back[9].y, 1.0f);
  EXPECT_EQ(+back[9].z, 0.3f);
  EXPECT_TRUE(drawing_test::SameRecord(back[12], file[12]));
  EXPECT_TRUE(drawing_test::SameRecord(back[13], file[13]));
  TToolRecord read{};
  core::InitToolRecord(read, 0);
  for (size_t i = 4; i < 12; ++i) {
    core::TPathRecord r = back[i];
    r.kind = uint8_t(150 + (i - 4));
    core::DecodeToolAttribute(r, read);
  }
  EXPECT_EQ(read.Name.Get(), "Neuer Fraeser mit la");
  EXPECT_EQ(+read.CuttingRadius, 1.25f);
  EXPECT_EQ(+read.SpindleSpeed, 24000.0f);
  EXPECT_EQ(+read.ToolNumber, 8);
  EXPECT_EQ(+read.ColorNumber, 9);
}

}  // namespace
