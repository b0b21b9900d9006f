// The caption of the main window: drawing and relief captions from the
// settings and the relief work file.
#include "core/title_line.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/param_records.hpp"
#include "core/program_entry.hpp"
#include "core/system_helpers.hpp"
#include "core/tool_record.hpp"
#include "core/work_backup.hpp"
#include "param_test_support.hpp"

namespace {

using param_test::SettingsTest;

// Layer the ActiveLayer hook reports; the caption reads the tool table entry with this index, so a
// test sets it to the entry it filled.
uint8_t gActiveLayer = 0;
// Code the DrawingColorCodeHook returns once the colour test installs it; the hook stays null
// until then.
int16_t gDrawingColour = 261;

class TitleLine : public SettingsTest {
 protected:
  // Starts from default parameters each time, so the factory caption holds unless a test writes a
  // block; EditionCode, WorkMode and the layer hook are globals the caption code reads.
  void SetUp() override {
    SettingsTest::SetUp();
    core::ResetParamsToDefaults();
    core::EditionCode = 18;
    core::WorkMode = 6;
    gActiveLayer = 0;
    core::UndoHooks = {};
    core::UndoHooks.ActiveLayer = [] { return gActiveLayer; };
  }
  // Clears the globals and hooks before the base tear-down, so no later test sees this fixture's
  // mode or a hook that reads its variables.
  void TearDown() override {
    core::UndoHooks = {};
    core::DrawingColorCodeHook = nullptr;
    core::WorkMode = 0;
    core::EditionCode = 0;
    SettingsTest::TearDown();
  }
  // Read-modify-write of block 3: the other work-area fields keep what ReadParamBlock gave them,
  // and only JobType changes.
  static void SetJobType(int16_t type) {
    core::TWorkAreaParams area;
    core::ReadParamBlock(3, &area, sizeof area);
    area.JobType = type;
    core::WriteParamBlock(3, &area, sizeof area);
  }
  // Reads the whole tool table, since the block is written back as one piece; layer doubles as the
  // entry index, so layer 3 edits entry 3.
  static void SetTool(int layer, const std::string& name, int16_t number, float depth) {
    std::vector<core::TToolRecord> tools(core::kToolTableEntries);
    const int bytes = int(tools.size() * sizeof(core::TToolRecord));
    core::ReadParamBlock(core::kToolTableBlock, tools.data(), bytes);
    tools[size_t(layer)].Name.Set(name);
    tools[size_t(layer)].ToolNumber = number;
    tools[size_t(layer)].EngravingDepth = depth;
    core::WriteParamBlock(core::kToolTableBlock, tools.data(), bytes);
  }
  // A relief work file: header with the fields the caption reads, then cells.
  void PutRelief(uint16_t rows, uint16_t columns, float stepX, float stepY, const std::string& shortName,
                 const std::string& name, size_t cellBytes) const {
    // 128 header bytes, then cellBytes of zeros; with no cells the caption treats the header as no
    // relief at all.
    std::vector<uint8_t> file(128 + cellBytes, 0);
    std::memcpy(&file[2], &rows, 2);
    std::memcpy(&file[4], &columns, 2);
    std::memcpy(&file[10], &stepX, 4);
    std::memcpy(&file[14], &stepY, 4);
    // Each name has a length byte in front: the short name at 56 with its length at 55, the name
    // at 65 with its length at 64, so a short name over 8 bytes would run into that length byte.
    file[55] = uint8_t(shortName.size());
    std::memcpy(&file[56], shortName.data(), shortName.size());
    file[64] = uint8_t(name.size());
    std::memcpy(&file[65], name.data(), name.size());
    PutFile("RELAR0.TMR", file);
  }
};

// With nothing set, version 7036 shows as 7.036, followed by the work folder, the 100 mm area and
// the same NO TOOL! that a tool without number and depth gives.
TEST_F(TitleLine, FactoryCaptionNamesFolderSizeAndMissingTool) {
  EXPECT_EQ(core::MainWindowTitleText(7036),
            "Holvane 7.036 - [" + core::WorkFolder + "] - {100.000mm x 100.000mm} - \"NO TOOL!\"");
}

TEST_F(TitleLine, JobTypeWordFollowsTheProductName) {
  const std::pair<int16_t, std::string> cases[] = {
      {0, ""}, {1, " (label)"}, {2, " (plate)"}, {3, " (serial plate)"}, {4, " (panel)"},
      {5, " (2D-mill)"}, {6, " (3D-stamp)"}, {7, " (relief)"}, {8, ""}, {-1, ""}};
  // Types 8 and -1 fall outside the word list and, like 0, add nothing; rfind at position 0 tests
  // only the start of the caption.
  for (const auto& [type, word] : cases) {
    SetJobType(type);
    EXPECT_EQ(core::MainWindowTitleText(7036).rfind("Holvane" + word + " 7.036 - [", 0), 0u) << type;
  }
}

TEST_F(TitleLine, ToolPartOfTheActiveLayer) {
  struct Case {
    std::string name;
    int16_t number;
    float depth;
    std::string part;
  };
  const std::string long40(40, 'W');
  const Case cases[] = {
      {"V-Fr\x84ser 30   ", 3, 0.2f, " - \"V-Fr\x84ser 30\""},  // trailing blanks dropped
      {"", 3, 0.2f, ""},                                   // a tool without a name shows nothing
      {"Stichel", 0, 0.0f, " - \"NO TOOL!\""},             // no number and no depth
      {"Stichel", 0, 0.1f, " - \"Stichel\""},
      {long40, 7, 0.1f, " - \"" + std::string(26, 'W')},    // cut to 30: the closing quote is lost
      {std::string(25, 'W'), 7, 0.1f, " - \"" + std::string(25, 'W') + "\""},
  };
  gActiveLayer = 3;
  const std::string head = "Holvane 7.036 - [" + core::WorkFolder + "] - {100.000mm x 100.000mm}";
  for (const Case& c : cases) {
    SetTool(3, c.name, c.number, c.depth);
    EXPECT_EQ(core::MainWindowTitleText(7036), head + c.part) << c.name;
  }
}

TEST_F(TitleLine, ReliefCaptionFromTheWorkFileHeader) {
  struct Case {
    bool present;
    uint16_t rows, columns;
    std::string shortName, name;
    size_t cellBytes;
    std::string tail;
  };
  // Without a usable relief the size has one decimal, with cells three; 10.000 x 2.500 equals 20 ×
  // 0.5 and 10 × 0.25, one step fewer than the 21 columns and 11 rows.
  const Case cases[] = {
      {false, 0, 0, "", "", 0, " - {0.0mm x 0.0mm}"},
      {true, 11, 21, "Kurz", "Wappen", 0, " - {0.0mm x 0.0mm}"},  // a bare header holds no relief
      {true, 11, 21, "Kurz", "Wappen", 64, " - {10.000mm x 2.500mm} - \"Kurz : Wappen\""},
      {true, 11, 21, "", "Wappen", 64, " - {10.000mm x 2.500mm} - \"Wappen\""},
      {true, 0, 0, "", "", 64, " - {0.000mm x 0.000mm}"},
  };
  // Mode 1 gives the relief caption: the version, then the size and names from RELAR0.TMR, with no
  // folder or tool part.
  core::WorkMode = 1;
  for (const Case& c : cases) {
    // Removed first so the case without a file does not see the file left by the case before it.
    std::filesystem::remove(Path("RELAR0.TMR"));
    if (c.present) PutRelief(c.rows, c.columns, 0.5f, 0.25f, c.shortName, c.name, c.cellBytes);
    EXPECT_EQ(core::MainWindowTitleText(7036), "Holvane 7.036" + c.tail) << c.name << c.cellBytes;
  }
}

TEST_F(TitleLine, SecondaryColourFollowsTheScreenScheme) {
  // Without the hook the colour is 8; with it, 274 is the only tried code that gives 15.
  EXPECT_EQ(core::SecondaryDrawingColor(), 8);
  core::DrawingColorCodeHook = [] { return gDrawingColour; };
  const std::pair<int16_t, int16_t> cases[] = {{261, 8}, {274, 15}, {257, 8}};
  for (auto [scheme, colour] : cases) {
    gDrawingColour = scheme;
    EXPECT_EQ(core::SecondaryDrawingColor(), colour) << scheme;
  }
}

}  // namespace
