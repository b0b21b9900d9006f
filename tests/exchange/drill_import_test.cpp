/*
 * Checks the drill importers against small input texts: DrillCoordinate parses one coordinate,
 * ReadDrillNcdFile writes each tool's holes into a layer file, and ReadExcellonFile writes records
 * into a given target file. The fixture writes each case's text to in.ncd and collects every
 * message box's text in boxes_. A test can then compare both the records read back and the
 * messages shown.
 */
#include "exchange/drill_import.hpp"

#include <gtest/gtest.h>

#include "exchange_fixture.hpp"

namespace exchange_test {
namespace {

class DrillImport : public ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    boxes_.clear();
    // The observer is a captureless lambda, so what it collects must live in the static boxes_;
    // SetUp empties it so each test counts only its own boxes.
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { boxes_.push_back(text); };
  }
  void TearDown() override {
    core::MessageBoxObserver = nullptr;
    ExchangeFixture::TearDown();
  }
  std::string File(const std::string& text) {
    std::ofstream(Path("in.ncd"), std::ios::binary | std::ios::trunc) << text;
    return Path("in.ncd");
  }
  static inline std::vector<std::string> boxes_;
};

// A hole is a kind 11 record followed by a kind 10 record at the same point.
Records Hole(float x, float y) { return {{11, x, y, 0}, {10, x, y, 0}}; }

void ExpectRecords(const Records& got, const Records& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    // Unary + makes a failure print kind as a number rather than as a character.
    EXPECT_EQ(+got[i].kind, +expected[i].kind) << i;
    EXPECT_NEAR(+got[i].x, +expected[i].x, 1e-5) << i;
    EXPECT_NEAR(+got[i].y, +expected[i].y, 1e-5) << i;
  }
}

TEST_F(DrillImport, DrillCoordinatesAsTable) {
  const std::pair<const char*, double> cases[] = {
      {"012345", 12.345}, {"0123456", 12.3456}, {"0015", 1.5}, {"012345678", 12.3456},
      {"-01000", 10},     {"012", 12},          {"01.5", 0},   {"", 0},
  };
  // The table shows the sign being dropped (-01000 gives 10), digits past 0123456 adding nothing,
  // and a decimal point or empty text giving 0.
  for (const auto& [text, expected] : cases) {
    std::string s = std::string("X") + text;
    EXPECT_NEAR(exchange::DrillCoordinate(s), expected, 1e-9) << text;
  }
}

TEST_F(DrillImport, DrillFilesPutEachToolsHolesIntoItsLayer) {
  struct TCase {
    const char* file;
    int16_t layer;
    Records holes;
  };
  // T2 lands on layer 1 and T99 on layer 15; tools before % are ignored, so their holes stay on
  // layer 0; M30 and leading spaces don't stop the hole.
  const TCase cases[] = {
      {"%\nT2\nX012345Y067890\n", 1, Hole(12.345f, 67.89f)},
      {"T1\nT3\n%\nX001000Y002000\n", 0, Hole(1, 2)},
      {"%\nM30\n  X-01000Y02000\n", 0, Hole(10, 20)},
      {"%\nT99\nX001Y002\n", 15, Hole(1, 2)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    // Layer state and every layer file from 0 through LayerCount are reset for each case, so holes
    // from an earlier case can't be read as this one's.
    drawing::ResetLayersState();
    for (int16_t layer = 0; layer <= drawing::LayerCount; ++layer) fs::remove(drawing::LayerFileName(layer));
    ASSERT_TRUE(exchange::ReadDrillNcdFile(File(c.file)));
    for (int16_t layer = 0; layer <= drawing::LayerCount; ++layer) {
      const Records got = ReadPath(drawing::LayerFileName(layer));
      if (layer == c.layer) ExpectRecords(got, c.holes);
      else EXPECT_TRUE(got.empty()) << layer;
    }
  }
}

TEST_F(DrillImport, ExcellonFilesAsTable) {
  struct TCase {
    const char* file;
    Records expected;
  };
  const auto join = [](std::initializer_list<Records> parts) {
    Records r;
    for (const Records& p : parts) r.insert(r.end(), p.begin(), p.end());
    return r;
  };
  // A tool after % writes a kind 128 record holding the tool number minus one (T1 gives 0, T40 is
  // capped at 15). INCH scales 10000 to 25.4, while an unmarked file reads 1000 as 1. A missing Y
  // keeps the last one.
  const TCase cases[] = {
      {"M48\nMETRIC\n%\nT1\nX12500Y-3000\n", join({{{128, 0, 0, 0}}, Hole(12.5f, -3)})},
      {"M48\nINCH\n%\nX10000Y0\n", Hole(25.4f, 0)},
      {"%\nX12.5Y1000\n", Hole(0, 1)},
      {"%\nX1000\nY2000\n", join({Hole(1, 0), Hole(1, 2)})},
      // Tools before the header, and M codes, write nothing.
      {"T1C0.8\nM72\n%\nT2C1.0\nX1000Y1000M15\n", join({{{128, 1, 0, 0}}, Hole(1, 1)})},
      {"%\nT40\n", {{128, 15, 0, 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    // The target is emptied before each case, so only this case's records are compared.
    WritePath(Path("target.tmp"), {});
    ASSERT_TRUE(exchange::ReadExcellonFile(File(c.file), Path("target.tmp")));
    ExpectRecords(ReadPath(Path("target.tmp")), c.expected);
  }
}

TEST_F(DrillImport, AFileThatCannotBeOpenedShowsText28) {
  // The two ok answers dismiss the two boxes the missing file raises, one for each import.
  Start("answer ok\nanswer ok\nwait 100000\n");
  WritePath(Path("target.tmp"), {});
  EXPECT_FALSE(exchange::ReadExcellonFile(Path("missing.ncd"), Path("target.tmp")));
  EXPECT_FALSE(exchange::ReadDrillNcdFile(Path("missing.ncd")));
  ASSERT_EQ(boxes_.size(), 2u);
  for (const std::string& b : boxes_) EXPECT_NE(b.find("Text 28"), std::string::npos);
  EXPECT_TRUE(ReadPath(Path("target.tmp")).empty());
  EXPECT_TRUE(ReadPath(drawing::LayerFileName(0)).empty());
}

}  // namespace
}  // namespace exchange_test
