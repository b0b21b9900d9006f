// The export helper: corner rounding at most once a call and never over a
// tool path it did not finish, and the two distance forms' limits.
#include "exchange/export_helper.hpp"

#include "core/input_polling.hpp"
#include "core/tool_record.hpp"
#include "drawing/element_listing.hpp"
#include "drawing/path_tools.hpp"
#include "exchange/dispatcher.hpp"
#include "exchange/hooks.hpp"
#include "exchange_fixture.hpp"

namespace {

using namespace exchange_test;

class ExportHelper : public ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    // A square contour: four corners to round.
    WritePath(Path("VekAR1.TMP"), {{11, 0, 0, 0}, {10, 20, 0, 0}, {10, 20, 20, 0}, {10, 0, 20, 0}, {10, 0, 0, 0},
                                   {10, 20, 0, 0}});
    original_ = test_support::ReadFile(Path("VekAR1.TMP"));
  }
  static float BlockFloat(int offset) {
    uint8_t b[exchange::kPointFilterBytes];
    core::ReadParamBlock(exchange::kPointFilterBlock, b, int(sizeof b));
    float v;
    std::memcpy(&v, b + offset, sizeof v);
    return v;
  }
  std::string original_;
};

TEST_F(ExportHelper, CornersAreRoundedOnceACallTheSecondTimeOnlyAWarning) {
  core::MouseY = 100;
  const ui::TChoiceNoteLines notes = exchange::ExportHelperNotes();
  ui::TChoiceMenu menu = exchange::ExportHelperRecord(notes);
  EXPECT_EQ(menu.entries[6], "Text 2617");
  EXPECT_EQ(+menu.attributes[13], 33);
  const core::TScreenRect round = ui::LayoutChoiceMenu(menu, 21, 2, 0).entryRects[6];
  std::vector<std::string> shown;
  static std::vector<std::string>* texts = nullptr;
  texts = &shown;
  core::MessageBoxObserver = [](const std::string&, const std::string& text) { texts->push_back(text); };
  Start("wait 100\nclick " + Centre(round) + "\nwait 100\ntext 0.5\nkey Enter\nwait 100\nclick " + Centre(round) +
        "\nanswer ok\nwait 100\nclick 5 470 right\n");
  core::MouseY = 100;
  core::CommandCode = exchange::kCmdExportHelper;
  exchange::ImportExportDispatch(Path("VekAR1.TMP"), false);
  core::MessageBoxObserver = nullptr;
  EXPECT_EQ(shown, std::vector<std::string>{"Text 3102"});
  const Records rounded = ReadPath(Path("VekAR1.TMP"));
  EXPECT_GT(rounded.size(), 6u);
  EXPECT_FLOAT_EQ(BlockFloat(exchange::kRoundingDistanceOffset), 0.5f);
  EXPECT_EQ(core::CommandCode, exchange::kCmdExportHelper);
}

TEST_F(ExportHelper, AFailedOrCancelledRoundingLeavesTheToolPathAsItWas) {
  Start("wait 100\ntext 0.5\nkey Enter\nanswer ok\nanswer ok\nanswer ok\n");
  exchange::TExportHelperState state;
  core::InjectFileFault(core::FaultPoint::Write, ENOSPC);
  exchange::RoundToolPathCorners(state);
  EXPECT_EQ(test_support::ReadFile(Path("VekAR1.TMP")), original_);
  EXPECT_FALSE(state.cornersRounded);
  core::IoErrorCode = 0;

  Start("wait 100\nkey Esc\n");
  exchange::RoundToolPathCorners(state);
  EXPECT_EQ(test_support::ReadFile(Path("VekAR1.TMP")), original_);
  EXPECT_FALSE(state.cornersRounded);
  EXPECT_FLOAT_EQ(BlockFloat(exchange::kRoundingDistanceOffset), 0.5f);  // from the first, not the cancelled form
}

TEST_F(ExportHelper, BothDistanceFormsRefuseValuesOutsideTheirRange) {
  const std::string typed = "wait 100\ntext 0.0009\nkey Enter\ntext 10.001\nkey Enter\ntext 0.25\nkey Enter\n";
  Start(typed);
  exchange::ThinToolPath3D();
  EXPECT_FLOAT_EQ(BlockFloat(exchange::kThinningDistanceOffset), 0.25f);
  Start(typed);
  exchange::TExportHelperState state;
  exchange::RoundToolPathCorners(state);
  EXPECT_FLOAT_EQ(BlockFloat(exchange::kRoundingDistanceOffset), 0.25f);
  EXPECT_TRUE(state.cornersRounded);
}

// The user's road to the tools of a path file: the helper's sort line,
// then the last key of its menu, "reverse the order".
TEST_F(ExportHelper, TheSortLineReordersTheToolBlocksByTheChosenKey) {
  Records file = {{11, -1, -1, 0}};
  for (int16_t n : {1, 2, 3}) {
    core::TToolRecord tool{};
    core::InitToolRecord(tool, n);
    tool.ToolNumber = n;
    file.insert(file.end(), {{1, 0, 0, 0}, {5, 0, 0, 0}, {6, 1, 0, 0}, {7, 1, 0, 0}});  // the object header
    for (const core::TPathRecord& r : core::ToolToPathRecords(tool)) file.push_back(r);
    file.push_back({10, float(n), 0, 0});
  }
  WritePath(Path("bahn.TMP"), file);
  exchange::InstallFormatEntries();
  core::MouseY = 100;
  const ui::TChoiceNoteLines notes = exchange::ExportHelperNotes();
  ui::TChoiceMenu helper = exchange::ExportHelperRecord(notes);
  const core::TScreenRect sortLine = ui::LayoutChoiceMenu(helper, 21, 2, 0).entryRects[2];
  core::MouseX = int16_t((sortLine.left + sortLine.right) / 2), core::MouseY = int16_t((sortLine.top + sortLine.bottom) / 2);
  const ui::TChoiceNoteLines keyNotes = drawing::ToolSortKeyNotes();
  ui::TChoiceMenu keys = drawing::ToolSortKeyMenu(keyNotes);
  const core::TScreenRect reverse = ui::LayoutChoiceMenu(keys, 21, 2, 0).entryRects[drawing::kSortKeyReverse - 1];
  Start("wait 100\nclick " + Centre(sortLine) + "\nwait 100\nclick " + Centre(reverse) +
        "\nwait 100\nclick 5 470 right\n");
  core::MouseY = 100;
  core::CommandCode = exchange::kCmdExportHelper;
  exchange::ImportExportDispatch(Path("bahn.TMP"), false);
  exchange::ResetFormatEntries();
  const Records sorted = ReadPath(Path("bahn.TMP"));
  ASSERT_EQ(sorted.size(), file.size());
  std::vector<float> lines;
  for (const core::TPathRecord& r : sorted)
    if (r.kind == 10) lines.push_back(+r.x);
  EXPECT_EQ(lines, (std::vector<float>{3, 2, 1}));
  EXPECT_EQ(+sorted[0].x, -1.0f);  // the record before the first block stays first
}

// The listing line of the helper lists the tool path "VekAR1.TMP".
TEST_F(ExportHelper, TheListingLineListsTheToolPath) {
  exchange::InstallFormatEntries();
  drawing::ResetElementListingState();
  core::MouseY = 100;
  const ui::TChoiceNoteLines notes = exchange::ExportHelperNotes();
  ui::TChoiceMenu helper = exchange::ExportHelperRecord(notes);
  const core::TScreenRect listing = ui::LayoutChoiceMenu(helper, 21, 2, 0).entryRects[8];
  Start("wait 100\nclick " + Centre(listing) + "\nwait 100\ntext PPP\nkey Esc\nwait 100\nclick 5 470 right\n");
  core::MouseY = 100;
  core::CommandCode = exchange::kCmdExportHelper;
  exchange::ImportExportDispatch(Path("VekAR1.TMP"), false);
  exchange::ResetFormatEntries();
  EXPECT_EQ(drawing::LastListingIndex(), 2);
  EXPECT_EQ(test_support::ReadFile(Path("VekAR1.TMP")), original_);
}

}  // namespace
