// Property texts: the number carried in z, the key lines, rewriting one
// entry in place, and the merge of a document's section on import, where a
// taken number moves and the imported contours follow it.
#include "drawing/property_texts.hpp"

#include <cmath>
#include <fstream>
#include <limits>

#include "drawing_fixture.hpp"

namespace {

using drawing_test::DrawingFixture;

// TearDown resets the property-text state so collections and number maps do not carry over between
// tests.
class PropertyTexts : public DrawingFixture {
 protected:
  void TearDown() override {
    drawing::ResetPropertyTextsState();
    DrawingFixture::TearDown();
  }
  void WriteText(const std::string& name, const std::string& text) {
    // The file is truncated and written as raw bytes, so the CRLF line endings are exact.
    std::ofstream(Path(name), std::ios::binary | std::ios::trunc) << text;
  }
};

TEST_F(PropertyTexts, NumberOfZ) {
  const struct {
    float z;
    int32_t number;
  } cases[] = {
      {-1000.0f, -1}, {-999.0f, -1}, {0.0f, -1}, {-1001.0f, 1}, {-1042.4f, 42}, {-32999.0f, 31999},
      {-33000.0f, -1}, {-1.0e30f, -1}, {std::numeric_limits<float>::quiet_NaN(), -1},
      {-std::numeric_limits<float>::infinity(), -1},
  };
  // Traced cases: z = -1001 gives 1, -1042.4 gives 42 (the fraction is dropped), and -32999 gives
  // 31999. The values -1000, -999, 0, -33000, huge values, NaN and -infinity give -1, so numbers
  // run from 1 to 31999.
  for (const auto& c : cases) EXPECT_EQ(drawing::PropertyNumberOfZ(c.z), +c.number) << c.z;
  // A key line is "#" followed by the number padded with zeros to six digits.
  EXPECT_EQ(drawing::PropertyKeyLine(42), "#000042");
  EXPECT_EQ(drawing::PropertyNumberText(31999), "031999");
}

TEST_F(PropertyTexts, WritingOneTextKeepsEveryOtherLine) {
  const std::string old = "note before\r\n#000001\r\none\r\n#000002\r\ntwo\r\nextra\r\n#000003\r\n#000004\r\nfour\r\n";
  WriteText("EIGENSCH.TMP", old);
  // Every text line under #000002 ("two" and "extra") is replaced by the single new line, while
  // all other lines stay. The previous content goes to EIGENSCH.BAK.
  ASSERT_TRUE(drawing::WritePropertyText(2, "TWO"));
  EXPECT_EQ(test_support::ReadFile(Path("EIGENSCH.TMP")),
            "note before\r\n#000001\r\none\r\n#000002\r\nTWO\r\n#000003\r\n#000004\r\nfour\r\n");
  EXPECT_EQ(test_support::ReadFile(Path("EIGENSCH.BAK")), old);
  EXPECT_EQ(drawing::ReadPropertyText(3), "") << "a key line right after a key line: no text";
  EXPECT_EQ(drawing::ReadPropertyText(4), "four");
  // An empty text leaves the key line alone; a new number is appended.
  ASSERT_TRUE(drawing::WritePropertyText(1, ""));
  ASSERT_TRUE(drawing::WritePropertyText(7, "seven"));
  EXPECT_EQ(test_support::ReadFile(Path("EIGENSCH.TMP")),
            "note before\r\n#000001\r\n#000002\r\nTWO\r\n#000003\r\n#000004\r\nfour\r\n#000007\r\nseven\r\n");
  EXPECT_EQ(drawing::NextPropertyNumber(), 8);
}

TEST_F(PropertyTexts, AFailedWriteKeepsTheOldFile) {
  const std::string old = "#000001\r\none\r\n";
  WriteText("EIGENSCH.TMP", old);
  // The script answers the error message and then waits, so the failed write cannot block the
  // test.
  Start("answer ok\nwait 100000\n");
  core::InjectFileFault(core::FaultPoint::Write, 28);
  EXPECT_FALSE(drawing::WritePropertyText(1, "new"));
  EXPECT_EQ(test_support::ReadFile(Path("EIGENSCH.TMP")), old);
}

TEST_F(PropertyTexts, SectionOfTheCollectedNumbers) {
  WriteText("EIGENSCH.TMP", "#000005\r\nfive\r\n#000009\r\n#000002\r\ntwo\r\n");
  drawing::BeginPropertyCollection();
  // Repeated -1002 is collected once, while 5.0 and -1000 are not numbers. The section lists 2
  // with its text and 9 with none, in ascending order, and leaves out uncollected 5.
  for (const float z : {-1002.0f, -1009.0f, -1002.0f, 5.0f, -1000.0f}) drawing::CollectPropertyNumber(z);
  EXPECT_EQ(drawing::PropertySectionText(), "#000002\r\ntwo\r\n#000009\r\n");
  drawing::EndPropertyCollection();
}

// The import keeps a free number, moves a taken one past the largest, and
// the contours of the imported drawing follow their entry.
TEST_F(PropertyTexts, ImportMovesTakenNumbersAndTheContoursFollow) {
  // The file already holds 3 and 10. Number 3 from the section is taken, so it moves past the
  // largest to 11; free 4 stays; the malformed "#00x" entry and its text are skipped.
  WriteText("EIGENSCH.TMP", "#000003\r\nmine\r\n#000010\r\nten\r\n");
  const std::string section = "#000003\r\ntheirs\r\n#000004\r\nfree\r\n#00x\r\nskipped\r\n";
  WriteText("doc.SLD", "HEAD" + section + "TAIL");
  drawing::BeginPropertyCollection();
  // The range is inclusive: it starts after "HEAD" and ends before "TAIL".
  ASSERT_TRUE(drawing::ReadPropertySection(Path("doc.SLD"), 4, 4 + int64_t(section.size()) - 1, true));
  EXPECT_EQ(drawing::ReadPropertyText(3), "mine");
  EXPECT_EQ(drawing::ReadPropertyText(11), "theirs");
  EXPECT_EQ(drawing::ReadPropertyText(4), "free");
  const struct {
    float z, mapped;
  } contours[] = {{-1003.0f, -1011.0f}, {-1004.0f, -1004.0f}, {-1000.0f, -1000.0f}, {-1077.0f, -1077.0f}};
  for (const auto& c : contours) {
    core::TPathRecord r{11, 1.0f, 2.0f, c.z};
    drawing::MapImportedPropertyNumber(r);
    EXPECT_EQ(+r.z, +c.mapped) << c.z;
  }
  core::TPathRecord line{10, 1.0f, 2.0f, -1003.0f};
  drawing::MapImportedPropertyNumber(line);
  EXPECT_EQ(+line.z, -1003.0f) << "only contour starts carry numbers";
  drawing::EndPropertyCollection();
}

// More entries than the collection holds: the table grows with them.
TEST_F(PropertyTexts, ImportOfManyEntriesKeepsEveryOne) {
  std::string section;
  // 6000 entries are more than the collection holds at first, so they can only all survive if the
  // table grows.
  for (int n = 1; n <= 6000; ++n) section += drawing::PropertyKeyLine(n) + "\r\nt\r\n";
  WriteText("doc.SLD", section);
  WriteText("EIGENSCH.TMP", "#000001\r\nmine\r\n");
  drawing::BeginPropertyCollection();
  ASSERT_TRUE(drawing::ReadPropertySection(Path("doc.SLD"), 0, int64_t(section.size()) - 1, true));
  EXPECT_EQ(drawing::PropertyNumbers().numbers.size(), 6000u);
  // 1 is taken and moves to 2, which then is taken for the next entry.
  EXPECT_EQ(drawing::ImportedPropertyNumber(1), 2);
  // Each entry moves up by one, so 6000 lands on 6001 and the next free number is 6002.
  EXPECT_EQ(drawing::ImportedPropertyNumber(6000), 6001);
  EXPECT_EQ(drawing::ReadPropertyText(1), "mine");
  EXPECT_EQ(drawing::NextPropertyNumber(), 6002);
  drawing::EndPropertyCollection();
}

TEST_F(PropertyTexts, PlainReadReplacesTheFile) {
  WriteText("EIGENSCH.TMP", "#000001\r\nold\r\n");
  WriteText("doc.SLD", "xx#000002\r\nnew\r\n");
  // With the last argument false, the section replaces EIGENSCH.TMP outright instead of being
  // merged. An end offset past the file's size still reads to its end, and the old file goes to
  // EIGENSCH.BAK.
  ASSERT_TRUE(drawing::ReadPropertySection(Path("doc.SLD"), 2, 1000, false));
  EXPECT_EQ(test_support::ReadFile(Path("EIGENSCH.TMP")), "#000002\r\nnew\r\n");
  EXPECT_EQ(test_support::ReadFile(Path("EIGENSCH.BAK")), "#000001\r\nold\r\n");
}

}  // namespace
