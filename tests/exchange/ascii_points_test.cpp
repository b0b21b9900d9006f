#include "exchange/ascii_points.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "core/base_drawing.hpp"
#include "core/system_helpers.hpp"
#include "exchange_fixture.hpp"

namespace exchange_test {
namespace {

constexpr int kGeneralBytes = 152;

TPathRecord ColourRecord(uint8_t r, uint8_t g, uint8_t b) {
  const int32_t rgb = r | g << 8 | b << 16;
  float z;
  std::memcpy(&z, &rgb, sizeof z);
  return {151, 0, 0, z};
}

int32_t RgbOf(const TPathRecord& record) {
  const float z = record.z;
  int32_t rgb;
  std::memcpy(&rgb, &z, sizeof rgb);
  return rgb;
}

class AsciiPoints : public ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    // No arc fitting: the lines are the records as they are.
    ChangeBlock(0, kGeneralBytes, [](uint8_t* b) { std::memset(b + 27, 0, 4); });
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { Boxes().push_back(text); };
    Boxes().clear();
  }
  void TearDown() override {
    core::MessageBoxObserver = nullptr;
    ExchangeFixture::TearDown();
  }
  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> boxes;
    return boxes;
  }
  std::string Export(const Records& path) {
    WritePath(Path("path.tmp"), path);
    EXPECT_TRUE(exchange::WriteAsciiPointFile(Path("path.tmp"), Path("out.txt")));
    return test_support::ReadFile(Path("out.txt"));
  }
  bool Import(const std::string& text) {
    std::ofstream(Path("in.txt"), std::ios::binary | std::ios::trunc) << text;
    fs::remove(Path("target.tmp"));
    Start("answer ok\n");
    return exchange::ReadAsciiPointFile(Path("in.txt"), Path("target.tmp"));
  }
};

TEST_F(AsciiPoints, ExportLinesAsTable) {
  struct TCase {
    Records path;
    const char* text;
  };
  const TCase cases[] = {
      {{{11, 0, 0, 0}, {10, 12.5f, 3, 0}}, "PA 0 0 0\r\nPE 12.5 3 0\r\n"},
      {{{12, -12345.6f, -12345.607f, 1.5f}, {13, 2, 0.25f, -0.25f}}, "P3 -12345.6 -12345.607 1.5\r\nKR 2 0.25 -0.25\r\n"},
      {{ColourRecord(255, 0, 0), ColourRecord(128, 0, 0), ColourRecord(128, 128, 0)},
       "W2 0 0 12\r\nW2 0 0 6\r\nW2 0 0 15\r\n"},
      // Kind 129 is written with the tag of 156; kinds without a tag are not written.
      {{{129, 1, 2, 3}, {156, 4, 5, 6}, {9, 0, 0, 0}, {0, 0, 0, 0}, {128, 3, 0, 0}}, "W7 1 2 3\r\nW7 4 5 6\r\nF0 0 0 0\r\nBT 3 0 0\r\n"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Export(c.path), c.text);
  EXPECT_EQ(exchange::AsciiNumberText(-12345.600), "-12345.6");
  EXPECT_EQ(exchange::AsciiNumberText(2.0), "2");
}

TEST_F(AsciiPoints, ImportAsTable) {
  struct TCase {
    const char* text;
    bool complete;
    Records expected;
  };
  const TCase cases[] = {
      {"PA 0 0 0\r\nPE 12.5 3 0\r\n", true, {{11, 0, 0, 0}, {10, 12.5f, 3, 0}}},
      // Tool and object lines do not reach the drawing; F0 is read, not stored.
      {"R0 0 0 0\r\nW1 1 2 3\r\nW2 0 0 12\r\nW3 Fraeser 1\r\nW8 0 0 1\r\nF0 0 0 0\r\nPA 1 1 0\r\nPE 1.25 2.5 0\r\n", true,
       {{11, 1, 1, 0}, {10, 1.25f, 2.5f, 0}}},
      {"PA 0 0 0\r\nPE 1 2\r\nPE 5 5 0\r\n", false, {}},  // the point before the bad line has no line: nothing drawn
      {"PA 0 0 0\nPE 3 4 0\nPE 1 2\nPE 5 5 0\n", false, {{11, 0, 0, 0}, {10, 3, 4, 0}}},
      {"# comment 1 2 3\r\n12 PE 7 8 9\r\nzz 1 2 3\r\n", true, {{10, 7, 8, 9}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    Boxes().clear();
    EXPECT_EQ(Import(c.text), c.complete);
    EXPECT_EQ(Boxes().size(), c.complete ? 0u : 1u);
    if (!c.complete) {
      EXPECT_EQ(Boxes()[0].substr(0, 7), "Text 28");
    }
    const Records got = ReadPath(Path("target.tmp"));
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(+got[i].kind, +c.expected[i].kind) << i;
      EXPECT_EQ(+got[i].x, +c.expected[i].x) << i;
      EXPECT_EQ(+got[i].y, +c.expected[i].y) << i;
    }
  }
}

TEST_F(AsciiPoints, ExportReadBack) {
  const Records path = {{11, 0, 0, 0}, {10, 12.5f, 3, 0}, {10, -12345.6f, 0.25f, 0}};
  const std::string text = Export(path);
  EXPECT_EQ(text.substr(0, 23), "PA 0 0 0\r\nPE 12.5 3 0\r\n");
  EXPECT_TRUE(Import(text));
  const Records back = ReadPath(Path("target.tmp"));
  ASSERT_EQ(back.size(), path.size());
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(+back[i].kind, +path[i].kind) << i;
    EXPECT_EQ(+back[i].x, +path[i].x) << i;
    EXPECT_EQ(+back[i].y, +path[i].y) << i;
  }
}

TEST_F(AsciiPoints, ColoursAndNamesComeBack) {
  const std::string text = Export({ColourRecord(255, 0, 0), ColourRecord(128, 128, 0), ColourRecord(0, 0, 128)});
  Import(text + "W3 Stichel 0.2 mm konisch\r\n");
  const Records read = ReadPath(Path("VekAR2.TMP"));
  ASSERT_EQ(read.size(), 6u);
  EXPECT_EQ(RgbOf(read[0]), 0x0000FF);  // pure red, red in the low byte
  EXPECT_EQ(RgbOf(read[1]), 0xFFFFFF);  // not in the table: white
  EXPECT_EQ(RgbOf(read[2]), 0x800000);
  // The name in two pieces of ten characters and the closing 154.
  EXPECT_EQ(+read[3].kind, 152);
  EXPECT_EQ(+read[5].kind, 154);
  const std::string names = Export(read);
  EXPECT_NE(names.find("\r\nW3 Stichel 0.2 mm konis\r\n"), std::string::npos) << names;
}

TEST_F(AsciiPoints, AFailedExportKeepsTheOldFile) {
  WritePath(Path("path.tmp"), {{11, 0, 0, 0}, {10, 1, 1, 0}});
  std::ofstream(Path("out.txt"), std::ios::binary) << "old";
  Start("answer ok\nanswer ok\n");
  core::InjectFileFault(core::FaultPoint::Write, ENOSPC);
  EXPECT_FALSE(exchange::WriteAsciiPointFile(Path("path.tmp"), Path("out.txt")));
  EXPECT_EQ(test_support::ReadFile(Path("out.txt")), "old");
  core::IoErrorCode = 0;
}

}  // namespace
}  // namespace exchange_test
