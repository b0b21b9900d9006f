#include <gtest/gtest.h>

#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/checked_files.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/text_lines_head.hpp"
#include "core/tool_record.hpp"
#include "drawing/tool_report.hpp"
#include "drawing_fixture.hpp"
#include "test_support.hpp"

namespace {

using core::TToolRecord;
using drawing_test::DrawingFixture;
using drawing_test::Records;

const std::string kGolden = std::string(HOLVANE_SOURCE_DIR) + "/tests/fixtures/reports/";

// The report without its third line, the time it was written.
std::string WithoutDateLine(const std::string& text) {
  const size_t second = text.find("\r\n", text.find("\r\n") + 2);
  const size_t third = text.find("\r\n", second + 2);
  return text.substr(0, second + 2) + text.substr(third + 2);
}

void SetNoteLine(size_t n, const std::string& text) {
  core::TextLinesHead.noteLines[n][0] = uint8_t(text.size());
  std::memcpy(&core::TextLinesHead.noteLines[n][1], text.data(), text.size());
}

class ToolReport : public DrawingFixture {
 protected:
  void SetUp() override {
    DrawingFixture::SetUp();
    core::TextLinesHead = {};
    core::ShortString<255> document{};
    document.Set("Schild Eingang");
    core::WriteParamBlock(26, &document, sizeof document);
    core::TWorkAreaParams area{};
    core::ReadParamBlock(core::kWorkAreaBlock, &area, sizeof area);
    area.WorkAreaBox = {{0, -10.5f, 0.0f}, {0, 200.0f, 123.25f}};
    core::WriteParamBlock(core::kWorkAreaBlock, &area, sizeof area);
  }
  void TearDown() override {
    core::TextLinesHead = {};
    DrawingFixture::TearDown();
  }
};

TEST_F(ToolReport, TwoToolsGiveTheGoldenReport) {
  SetNoteLine(0, "Messing 2 mm");
  SetNoteLine(1, "Kanten gefast");
  SetNoteLine(3, "nicht gezeigt: nach einer leeren Zeile");
  TToolRecord v{}, flat{};
  core::InitToolRecord(v, 1);
  v.Name.Set("Stichel 60\xF8");
  v.CuttingRadius = 1.5f, v.TipWidth = 0.05f, v.ConeAngle = 30.0f, v.EngravingDepth = 0.2f, v.ToolNumber = 3;
  core::InitToolRecord(flat, 2);
  flat.Name.Set("Schaftfr\x84ser 2 mm");
  flat.CuttingRadius = 1.0f, flat.TipWidth = 1.0f, flat.ConeAngle = 0.0f, flat.CornerRadius = 0.25f;
  flat.FeedXY = 1.2f, flat.SpindleSpeed = 24000.0f, flat.ToolLife = 12345.678f, flat.ToolNumber = 12;
  Records file = {{11, 0, 0, 0}};
  for (const TToolRecord* t : {&v, &flat}) {
    for (const core::TPathRecord& r : core::ToolToPathRecords(*t)) file.push_back(r);
    file.push_back({10, 1, 1, -0.2f});
  }
  drawing_test::WritePath(Path("VekAR1.TMP"), file);
  const std::string text = drawing::ToolReportText(Path("VekAR1.TMP"));
  if (test_support::WriteGoldens())
    std::ofstream(kGolden + "two_tools.txt", std::ios::binary) << WithoutDateLine(text);
  EXPECT_EQ(WithoutDateLine(text), test_support::ReadFile(kGolden + "two_tools.txt"));
}

// Every label comes from the session's texts (none is German in an
// English run), and with no document open the report says so instead of
// naming the folder the name block holds.
TEST_F(ToolReport, LabelsAreTextsAndNoDocumentIsSaid) {
  TToolRecord v{};
  core::InitToolRecord(v, 1);
  Records file = {{11, 0, 0, 0}};
  for (const core::TPathRecord& r : core::ToolToPathRecords(v)) file.push_back(r);
  drawing_test::WritePath(Path("VekAR1.TMP"), file);
  const std::string text = drawing::ToolReportText(Path("VekAR1.TMP"));
  for (int n = 6510; n <= 6520; ++n) EXPECT_NE(text.find("    Text " + std::to_string(n)), std::string::npos) << n;
  for (const char* german : {"Schaftradius", "Vorschub", "Wechselstation", "Flugh"})
    EXPECT_EQ(text.find(german), std::string::npos) << german;
  core::ShortString<255> document{};
  document.Set(folder);
  core::WriteParamBlock(26, &document, sizeof document);
  EXPECT_NE(drawing::ToolReportText(Path("VekAR1.TMP")).find("Text 3345:          Text 6521\r\n"), std::string::npos);
}

TEST_F(ToolReport, NoToolRecordsEndAfterTheToolsHeading) {
  drawing_test::WritePath(Path("VekAR1.TMP"), {{11, 0, 0, 0}, {10, 5, 5, 0}});
  const std::string text = drawing::ToolReportText(Path("VekAR1.TMP"));
  const std::string ending = "\r\n\r\nText 1683:\r\n";
  ASSERT_GE(text.size(), ending.size());
  EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
}

TEST_F(ToolReport, TheReportIsWrittenInTheProgramFolderAndOpened) {
  const std::filesystem::path kept = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  drawing_test::WritePath(Path("VekAR1.TMP"), {{11, 0, 0, 0}});
  Start("key Esc\nkey Esc\n");
  drawing::WriteToolReport(Path("VekAR1.TMP"));
  const std::string written = test_support::ReadFile(Path(drawing::kToolReportName));
  std::filesystem::current_path(kept);
  EXPECT_EQ(WithoutDateLine(written), WithoutDateLine(drawing::ToolReportText(Path("VekAR1.TMP"))));
}

}  // namespace
