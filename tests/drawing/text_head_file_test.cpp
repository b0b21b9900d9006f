// The text-line file: its head (sign number, writing it back in place, the
// defaults of a short file), repair, line offsets, clearing.
#include "drawing/text_head_file.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <iterator>
#include <string>
#include <vector>

#include "core/checked_files.hpp"
#include "core/program_folders.hpp"
#include "drawing_fixture.hpp"

namespace {

namespace fs = std::filesystem;

TEST(TextHeadFile, SignNumberOutsideItsRangeBecomesOne) {
  const std::pair<int32_t, int32_t> cases[] = {
      {0, 1}, {100000, 100000}, {-100000, -100000}, {100001, 1}, {-500000, 1}, {42, 42}, {INT32_MIN, 1}};
  for (auto [in, out] : cases) {
    core::TTextLinesHead h{};
    h.runningNumber = in;
    drawing::ValidateTextHeaderNumber(h);
    EXPECT_EQ(+h.runningNumber, out) << in;
  }
}

TEST(TextHeadFile, HeadIsWrittenOverTheStartOfTheFile) {
  // mkdtemp replaces the trailing XXXXXX in place with a unique name and creates the folder, so
  // each run gets a work folder of its own that remove_all deletes at the end.
  std::string tmpl = (fs::temp_directory_path() / "holvane_texthead_XXXXXX").string();
  const std::string folder = std::string(mkdtemp(tmpl.data())) + "/";
  core::WorkFolder = folder;
  core::ResetCheckedFilesState();
  // The file is the head plus two lines, all filled with 0x55, so any byte the save does not
  // rewrite still reads 0x55 afterwards.
  const std::string lines(core::kTextLinesHeadSize + 2 * core::kTextLineSize, '\x55');
  std::ofstream(folder + "VS01.TMP", std::ios::binary) << lines;

  core::TTextLinesHead h{};
  h.lineCount = 1;
  h.runningNumber = 77;
  // The count passed in only raises lineCount: 1 becomes 2 here, and the later call with 0 leaves
  // it at 2.
  drawing::SaveTextLinesHeader(h, 2);
  EXPECT_EQ(+h.lineCount, 2);
  drawing::SaveTextLinesHeader(h, 0);  // a smaller number leaves the count
  EXPECT_EQ(+h.lineCount, 2);

  std::ifstream in(folder + "VS01.TMP", std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // An unchanged size shows the head is written over the first bytes without truncating or
  // appending.
  ASSERT_EQ(bytes.size(), lines.size());
  core::TTextLinesHead back{};
  std::memcpy(&back, bytes.data(), sizeof back);
  EXPECT_EQ(+back.lineCount, 2);
  EXPECT_EQ(+back.runningNumber, 77);
  EXPECT_EQ(bytes[core::kTextLinesHeadSize], '\x55');  // the lines stay

  fs::remove_all(folder);
  core::WorkFolder.clear();
}

}  // namespace

// ---- The text-line file in a work folder of its own ------------------------------

namespace {

class TextLinesFile : public drawing_test::DrawingFixture {
 protected:
  std::vector<std::string> boxes;

  void SetUp() override {
    DrawingFixture::SetUp();
    core::TextLinesHead = {};
    core::CurrentTextLine = 1;
    // The observer is a captureless lambda, so it reaches the fixture through a static pointer;
    // SetUp re-points it for each test so messages land in the current fixture's boxes.
    static TextLinesFile* self = nullptr;
    self = this;
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { self->boxes.push_back(text); };
  }

  // A valid file: the default head and n lines of the settings' text
  // parameters with a text.
  std::string ValidFile(int16_t n) {
    std::filesystem::remove(Path("VS01.TMP"));
    core::TTextLinesHead head{};
    drawing::InitTextLinesHeader(head);
    head.lineCount = n;
    // The file is laid out as the head followed by n line records back to back; later tests rely
    // on a 379-byte head and 219-byte lines.
    std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
    for (int16_t k = 0; k < n; ++k) {
      core::TTextLine line{};
      drawing::InitNewTextParams(line.params);
      line.params.text.Set("Zeile " + std::to_string(k + 1));
      bytes.append(reinterpret_cast<const char*>(&line), sizeof line);
    }
    return bytes;
  }
  void Write(const std::string& bytes) const {
    std::ofstream(Path("VS01.TMP"), std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string Read() const { return test_support::ReadFile(Path("VS01.TMP")); }
  static int16_t Count(const std::string& bytes) {
    int16_t n = 0;
    // The 16-bit line count sits at byte 35 of the head; it is read in host byte order.
    std::memcpy(&n, bytes.data() + 35, 2);
    return n;
  }
};

// Gives the raw in-memory bytes of a value, used to patch a field at a byte offset in a file
// image.
template <typename T>
std::string Bytes(T v) {
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

TEST_F(TextLinesFile, RepairReplacesBadValuesAndNothingElse) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // L is 598, the first byte of the second line, so L + 57 is byte 57 of that line; offsets below
  // 379 fall in the head.
  constexpr size_t L = 379 + 219;  // the second line: every line is looked at
  struct Case {
    const char* what;
    size_t at;
    std::string bad, repaired;  // repaired empty: the value stays
  } const cases[] = {
      {"box NaN", 1, Bytes(nan), Bytes(0.0f)},
      {"box infinite", 14, Bytes(inf), Bytes(0.0f)},
      {"box too far", 5, Bytes(-20000.0f), Bytes(0.0f)},
      {"margin infinite", 22, Bytes(-inf), Bytes(0.0f)},
      {"size-up NaN", 37, Bytes(nan), Bytes(100.0f)},
      {"lower percentage small", 49, Bytes(0.5f), Bytes(100.0f)},
      {"percentage 69 large", 69, Bytes(1001.0f), Bytes(100.0f)},
      {"word space infinite", 61, Bytes(inf), Bytes(1.0f)},
      {"word space negative", 61, Bytes(-0.1f), Bytes(1.0f)},
      {"shear NaN", 73, Bytes(nan), Bytes(0.0f)},
      {"shear steep", 73, Bytes(46.0f), Bytes(0.0f)},
      {"shear at the limit", 73, Bytes(-45.0f), ""},
      {"document value negative", 81, Bytes(int32_t(-1)), Bytes(int32_t(9999999))},
      {"Nr 0", 93, Bytes(int32_t(0)), Bytes(int32_t(1))},
      {"Nr too large", 93, Bytes(int32_t(-1000000)), Bytes(int32_t(1))},
      {"Nr 500000", 93, Bytes(int32_t(500000)), ""},
      {"text 120 characters", L + 57, std::string(1, char(120)), std::string(1, char(100))},
      {"x NaN", L + 0, Bytes(nan), Bytes(0.0f)},
      {"y infinite", L + 4, Bytes(-inf), Bytes(0.0f)},
      {"font name long", L + 8, std::string(1, char(13)), std::string(1, char(12))},
      {"case mode", L + 21, "x", "K"},
      {"height infinite", L + 22, Bytes(inf), Bytes(10.0f)},
      {"height tiny", L + 22, Bytes(0.001f), Bytes(10.0f)},
      {"length mode", L + 26, "Q", "V"},
      {"width NaN", L + 27, Bytes(nan), Bytes(1.0f)},
      {"width tiny", L + 27, Bytes(-0.0005f), Bytes(1.0f)},
      {"length infinite", L + 31, Bytes(-inf), Bytes(1.0f)},
      {"slant NaN", L + 35, Bytes(nan), Bytes(0.0f)},
      {"slant steep", L + 35, Bytes(51.0f), Bytes(0.0f)},
      {"spacing infinite", L + 39, Bytes(inf), Bytes(2.5f)},
      {"spacing negative", L + 39, Bytes(-1.0f), Bytes(2.5f)},
      {"alignment", L + 43, std::string(1, char(77)), std::string(1, char(90))},
      {"radius below 1", L + 44, Bytes(-0.5f), Bytes(0.0f)},
      {"radius NaN", L + 44, Bytes(nan), Bytes(0.0f)},
      {"radius 1", L + 44, Bytes(1.0f), ""},
      {"angle NaN", L + 48, Bytes(nan), Bytes(0.0f)},
      {"angle beyond a turn", L + 48, Bytes(361.0f), Bytes(0.0f)},
      {"side", L + 52, "X", "P"},
      {"value 53 NaN", L + 53, Bytes(nan), Bytes(15.0f)},
      {"layer 51", L + 158, Bytes(int16_t(51)), Bytes(int16_t(0))},
      {"layer negative", L + 158, Bytes(int16_t(-1)), Bytes(int16_t(0))},
  };
  // A file that is already valid must come back byte for byte, with a repair count of 0.
  const std::string good = ValidFile(3);
  int32_t count = -1;
  Write(good);
  drawing::RepairTextLinesFile(count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Read(), good);
  for (const Case& c : cases) {
    std::string bad = good;
    // Each case patches one field into a fresh copy of the good file, so exactly one value is
    // wrong at a time.
    bad.replace(c.at, c.bad.size(), c.bad);
    Write(bad);
    drawing::RepairTextLinesFile(count);
    std::string expected = bad;
    if (!c.repaired.empty()) expected.replace(c.at, c.repaired.size(), c.repaired);
    // One repaired value counts 1. Values still inside their range count 0 and stay, such as a
    // shear of -45, a radius of 1 or a number of 500000. That last is wider than the head-number
    // check above, which turns 100001 into 1.
    EXPECT_EQ(count, c.repaired.empty() ? 0 : 1) << c.what;
    EXPECT_EQ(Read(), expected) << c.what;
  }
}

TEST_F(TextLinesFile, CountBeyond4000KeepsTheLinesPresent) {
  const std::string good = ValidFile(3);
  for (int16_t bad : {int16_t(5000), int16_t(4001), int16_t(-2)}) {
    std::string file = good;
    // An impossible count (5000, 4001 or -2) is replaced by the number of lines the file holds, 3
    // here, so the repaired file equals the good one.
    file.replace(35, 2, Bytes(bad));
    Write(file);
    int32_t count = 0;
    drawing::RepairTextLinesFile(count);
    EXPECT_EQ(count, 1) << bad;
    EXPECT_EQ(Read(), good) << bad;
    EXPECT_TRUE(drawing::TextLinesPresent());
    EXPECT_EQ(+core::TextLinesHead.lineCount, 3);
  }

  // No count above 4000 is written, and a 4001st line is refused with a message.
  core::TTextLinesHead head{};
  std::memcpy(&head, good.data(), sizeof head);
  // A count of 5000 is clamped to 4000 when written, and the save still reports success.
  head.lineCount = 5000;
  EXPECT_TRUE(drawing::SaveTextLinesHeader(head, 0));
  EXPECT_EQ(Count(Read()), 4000);
  head.lineCount = 4000;
  EXPECT_TRUE(boxes.empty());
  // The texts file holds numbered texts so that the refusal message can be matched by its text
  // number 4850.
  test_support::WriteNumberedTexts(Path("TRUV.TX0"), 4900);
  // The script answers the message box, so the refusal does not wait for input.
  Start("answer ok\nwait 100000\n");
  // Asking for a 4001st line fails, leaves the count at 4000 in memory and on disk, and shows
  // exactly one message.
  EXPECT_FALSE(drawing::SaveTextLinesHeader(head, 4001));
  EXPECT_EQ(+head.lineCount, 4000);
  EXPECT_EQ(Count(Read()), 4000);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Text 4850"), std::string::npos) << boxes[0];
}

TEST_F(TextLinesFile, ShortOrMissingFileGetsTheDefaultHead) {
  // Size -1 means no file at all; 0, 100 and 378 are all shorter than the 379-byte head.
  for (int size : {-1, 0, 100, 378}) {
    std::filesystem::remove(Path("VS01.TMP"));
    if (size >= 0) Write(std::string(size_t(size), '\x55'));
    core::TextLinesHead = {};
    drawing::LoadTextLinesHeader();
    const core::TTextLinesHead& h = core::TextLinesHead;
    EXPECT_EQ(+h.sizeUpPercent, 150.0f) << size;
    EXPECT_EQ(+h.sizeDownPercent, 75.0f);
    EXPECT_EQ(+h.widenPercent, 150.0f);
    EXPECT_EQ(+h.wordSpaceFactor, 1.0f);
    EXPECT_EQ(+h.shearAngle, 10.0f);
    EXPECT_EQ(+h.runningNumber, 1);
    EXPECT_EQ(+h.version, 8);
    EXPECT_EQ(+h.lineCount, 0);
    EXPECT_EQ(+h.workAreaBits, 7);
    EXPECT_EQ(std::memcmp(&h.workArea, &core::WorkAreaBox, sizeof h.workArea), 0);
    const std::string file = Read();
    // After loading, the file is rewritten as exactly the default head, dropping the short file's
    // 0x55 bytes.
    ASSERT_EQ(file.size(), 379u) << size;
    EXPECT_EQ(std::memcmp(file.data(), &h, 379), 0) << size;
    EXPECT_FALSE(drawing::TextLinesPresent());
  }
  // A file of exactly the head is a valid empty file: read as it is.
  std::string head = Read();
  // Byte 93 is the low byte of the running number; the default is 1, so setting that byte alone
  // gives 42.
  head[93] = 42;
  Write(head);
  drawing::LoadTextLinesHeader();
  EXPECT_EQ(+core::TextLinesHead.runningNumber, 42);
}

TEST_F(TextLinesFile, LineOffsetsAndTheirWarning) {
  core::TextLinesHead.lineCount = 4000;
  // The offset is k times 219. k of 0 or less gives 0, and k is capped at 4000, so 4001 gives
  // 876000 without a warning.
  const std::pair<int16_t, int32_t> cases[] = {{0, 0}, {-5, 0}, {1, 219}, {4000, 876000}, {4001, 876000}};
  for (auto [k, offset] : cases) EXPECT_EQ(drawing::TextLineOffset(k), offset) << k;
  EXPECT_TRUE(boxes.empty());
  core::TextLinesHead.lineCount = 2;
  Start("answer ok\nwait 100000\n");
  EXPECT_EQ(drawing::TextLineOffset(7), 3 * 219);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Fehler: TextZeile #7!"), std::string::npos);
}

TEST_F(TextLinesFile, ClearingLeavesTheBareHeadAndFreshParameters) {
  Write(ValidFile(3));
  // Clearing cuts the file back to a bare head with count 0, resets the current line to 1 and
  // empties the text parameters.
  drawing::ClearTextLines();
  const std::string file = Read();
  ASSERT_EQ(file.size(), 379u);
  EXPECT_EQ(Count(file), 0);
  EXPECT_EQ(core::CurrentTextLine, 1);
  EXPECT_EQ(+core::TextParams.text.length, 0);
  EXPECT_TRUE(std::filesystem::exists(Path("VekAR2.TMP")));
  // The fresh parameters pass the range check, yet still count as empty-or-invalid because their
  // text is empty.
  EXPECT_FALSE(drawing::TextParamsInvalid(core::TextParams));
  EXPECT_TRUE(drawing::TextParamsEmptyOrInvalid(core::TextParams));

  // Settings whose text parameters fail the check are reset.
  core::TTextParams bad = core::TextParams;
  bad.height = std::numeric_limits<float>::quiet_NaN();
  // A NaN height is stored in the settings block, so the load finds parameters that fail the check
  // and replaces them with defaults, height 10.
  core::WriteParamBlock(drawing::kTextParamBlock, &bad, sizeof bad);
  drawing::LoadTextParams();
  EXPECT_EQ(+core::TextParams.height, 10.0f);
}

}  // namespace
