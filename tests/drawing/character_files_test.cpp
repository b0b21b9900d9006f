/*
 * Character set files are tested end to end. Numbers are encoded as a whole part plus hundredths,
 * with 100 added to the hundredths of a negative value, and a set is written as a header, a slot
 * table and record bytes. Files built by the helpers or taken from fixtures are loaded, then a
 * slot is rendered into a new path file and its records are read back. Loading is checked against
 * short and damaged files. Exports from path files are checked for size, byte identity, round
 * trips and the limit of 99 numbered files.
 */
#include "drawing/character_files.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "drawing_fixture.hpp"

namespace drawing_test {
namespace {

using Bytes = std::vector<uint8_t>;

// A point record: opcode, x, pen, y as the file stores them.
Bytes PointRecord(uint8_t op, float x, float y, char pen) {
  // Each record here starts and ends with its own byte count. x takes bytes 2 to 4 and y bytes 6
  // to 8, each as a two-byte whole part in host order plus a one-byte hundredths, with the pen
  // letter between them.
  Bytes r(10);
  uint16_t w;
  uint8_t h;
  r[0] = 10, r[1] = op, r[5] = uint8_t(pen), r[9] = 10;
  drawing::EncodeZeiNumber(x, w, h), std::memcpy(&r[2], &w, 2), r[4] = h;
  drawing::EncodeZeiNumber(y, w, h), std::memcpy(&r[6], &w, 2), r[8] = h;
  return r;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A set whose slot 33 holds the records; the file is 628 + D bytes.
Bytes ZeiFileWithSlot33(const Bytes& records) {
  // The header is 21 bytes and the table holds 6-byte entries for slots 0 to 100, so it ends
  // exactly at byte 627, where the record bytes begin. An entry's two bytes at offset 4 give the
  // slot's start. Slot 33 keeps start 0 and slots 34 to 100 start at D, which gives the D bytes to
  // slot 33 and leaves every later slot empty. One zero byte follows the records.
  Bytes file(628 + records.size(), 0);
  std::memcpy(file.data(), "ubu 86            200", 21);
  for (int s = 34; s <= 100; ++s) {
    const uint16_t d = uint16_t(records.size());
    std::memcpy(&file[size_t(21 + 6 * s + 4)], &d, 2);
  }
  std::memcpy(&file[627], records.data(), records.size());
  return file;
}

class CharacterFiles : public DrawingFixture {
 protected:
  void TearDown() override {
    drawing::ResetCharacterFilesState();
    DrawingFixture::TearDown();
  }

  void Load(const Bytes& file) {
    const std::string name = Path("T.ZEI");
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    drawing::LoadCharacterFile(name);
  }

  // The records RenderCharacterGlyph writes for the slot at scale 1.
  Records Render(int slot, uint8_t steps = 4) {
    // The path channel is opened new, record buffering is on only for the render, and the channel
    // is closed before the file is read back.
    const std::string out = Path("OUT.TMP");
    int16_t channel = 0;
    core::OpenChannel(out, core::kChannelPathNew, channel, core::kAccessReadWrite);
    core::RecordBuffers(core::kChannelPath, true);
    drawing::RenderCharacterGlyph(channel, slot, false, 0, 0, 1, 1, 0, 0, 0, steps, 0);
    core::RecordBuffers(core::kChannelPath, false);
    core::CloseChannel(channel);
    return ReadPath(out);
  }
};

// Traces: -2.5 gives 2 and 50 + 100 = 150; -0.01 gives 0 and 101; 123.456 keeps 45, dropping the
// third decimal; -7.999 gives 7 and 199.
TEST_F(CharacterFiles, NumbersAreWholePartAndSignedHundredths) {
  struct Case {
    float value;
    uint16_t whole;
    uint8_t hundredths;
  };
  for (const Case& c : {Case{-2.5f, 2, 150}, Case{2.5f, 2, 50}, Case{2.3f, 2, 30}, Case{-0.01f, 0, 101},
                        Case{0.0f, 0, 0}, Case{123.456f, 123, 45}, Case{-7.999f, 7, 199}}) {
    uint16_t w = 0;
    uint8_t h = 0;
    drawing::EncodeZeiNumber(c.value, w, h);
    EXPECT_EQ(w, +c.whole) << c.value;
    EXPECT_EQ(h, +c.hundredths) << c.value;
    EXPECT_NEAR(drawing::DecodeZeiNumber(w, h), +c.value, 0.01f) << c.value;
  }
  EXPECT_FLOAT_EQ(drawing::DecodeZeiNumber(2, 150), -2.5f);
}

// A set written by a short script of its own: slot 33 holds every opcode,
// slot 34 a plain caret.
TEST_F(CharacterFiles, ASetFromAnotherWriterRendersItsGlyphs) {
  drawing::LoadCharacterFile(std::string(HOLVANE_TEST_FIXTURES) + "/zei/mixed.zei");
  EXPECT_FLOAT_EQ(drawing::ZeiGlyphWidth(33), 8.5f);
  EXPECT_FLOAT_EQ(drawing::ZeiGlyphWidth(34), 10.0f);
  EXPECT_FALSE(drawing::ZeiGlyphDefined(35));
  const Records caret = Render(34);
  ASSERT_EQ(caret.size(), 3u);
  EXPECT_TRUE(SameRecord(caret[1], TPathRecord{10, 5, 10, 0}));
  EXPECT_TRUE(SameRecord(caret[2], TPathRecord{10, 10, 0, 0}));
  const Records all = Render(33);
  // The half circle from (3, 1) clockwise about (3, -2) ends at (3, -5).
  const auto arcEnd = std::find_if(all.begin(), all.end(), [](const TPathRecord& r) {
    return r.kind == 10 && std::abs(r.x - 3) < 1e-4f && std::abs(r.y + 5) < 1e-4f;
  });
  ASSERT_NE(arcEnd, all.end());
  EXPECT_GT(arcEnd - all.begin(), 3);
  // The 3D step after the tool change: up 1, 1 and down 0.5.
  const TPathRecord& step = arcEnd[1];
  EXPECT_EQ(+step.kind, 12);
  EXPECT_NEAR(+step.x, 4, 1e-4f);
  EXPECT_NEAR(+step.y, -4, 1e-4f);
  EXPECT_NEAR(+step.z, -0.5f, 1e-4f);
  EXPECT_EQ(all.back().kind, 10);
}

TEST_F(CharacterFiles, RepeatedPointsAndSecondMovesLeaveOneRecord) {
  // Pen 'A' records come out as moves and 'E' records as lines. The two moves collapse into one at
  // x 2, and the repeated point at 3 leaves a single line. The final opcode-1 record ends at x 4.
  Load(ZeiFileWithSlot33(Cat({PointRecord(2, 1, 1, 'A'), PointRecord(2, 2, 2, 'A'), PointRecord(2, 3, 3, 'E'),
                              PointRecord(2, 3, 3, 'E'), PointRecord(1, 1, 0, 'E')})));
  const Records r = Render(33);
  // The origin move is replaced by the first move, which the second replaces.
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(+r[0].kind, 11);
  EXPECT_FLOAT_EQ(+r[0].x, 2.0f);
  EXPECT_EQ(+r[1].kind, 10);
  EXPECT_FLOAT_EQ(+r[1].x, 3.0f);
  EXPECT_EQ(+r[2].kind, 10);
  EXPECT_FLOAT_EQ(+r[2].x, 4.0f);
}

// A spline group: the start (the last record), then the points of the group.
Bytes Group(int points) {
  // The points after the start alternate y between 0 and 1, so the group never lies on one
  // straight line.
  Bytes g = Cat({PointRecord(2, 0, 0, 'A'), Bytes{6, 26, 10, 0, 2, 6}});
  for (int i = 1; i < points; ++i) g = Cat({g, PointRecord(2, float(i), float(i % 2), 'E')});
  return Cat({g, Bytes{3, 27, 3}});
}

TEST_F(CharacterFiles, OnlyGroupsOfFiveToAHundredPointsDrawASpline) {
  struct Case {
    int points;
    bool draws;
  };
  // For 5 points that is 8 lines ending at x 3; for 100 points it is 388 lines ending at x 98.
  for (const Case& c : {Case{4, false}, Case{5, true}, Case{100, true}, Case{101, false}}) {
    Load(ZeiFileWithSlot33(Group(c.points)));
    const Records r = Render(33);
    const auto lines = std::count_if(r.begin(), r.end(), [](const TPathRecord& p) { return p.kind == 10; });
    EXPECT_EQ(lines > 0, c.draws) << c.points;
    if (!c.draws) continue;
    // Through the start and the third to the second-to-last point, 4 points a span.
    EXPECT_EQ(lines, 4 * (c.points - 3)) << c.points;
    EXPECT_FLOAT_EQ(r.back().x, float(c.points - 2));
  }
}

TEST_F(CharacterFiles, NothingBeyondTheBytesReadOrAnEmptyRecordIsRead) {
  const Bytes good = ZeiFileWithSlot33(Cat({PointRecord(2, 1, 1, 'A'), PointRecord(2, 5, 1, 'E')}));
  struct Case {
    const char* what;
    Bytes file;
    bool defined;
    size_t records;
  };
  // Zeroing the second record's leading byte stops reading after the first record. Cutting 4 bytes
  // removes the trailing zero and part of the second record, which is then skipped. A file ending
  // at 627 has no record bytes, and a slot starting at 60000 lies past them, so both leave the
  // slot undefined.
  Bytes lengthZero = good;
  lengthZero[627 + 10] = 0;
  Bytes cutInRecord(good.begin(), good.end() - 4);
  Bytes cutBeforeSlot(good.begin(), good.begin() + 627);
  Bytes startPastEnd = good;
  const uint16_t far = 60000;
  std::memcpy(&startPastEnd[21 + 6 * 33 + 4], &far, 2);
  for (const Case& c : {Case{"whole", good, true, 2}, Case{"length 0 ends", lengthZero, true, 1},
                        Case{"record cut", cutInRecord, true, 1}, Case{"no data", cutBeforeSlot, false, 0},
                        Case{"start past the data", startPastEnd, false, 0}}) {
    Load(c.file);
    EXPECT_EQ(drawing::ZeiGlyphDefined(33), +c.defined) << c.what;
    EXPECT_EQ(Render(33).size(), +c.records) << c.what;
  }
  // Slots 32 and 100 hold no bytes in this file.
  Load(good);
  EXPECT_FALSE(drawing::ZeiGlyphDefined(100));
  EXPECT_FALSE(drawing::ZeiGlyphDefined(32));
}

TEST_F(CharacterFiles, OneExportedLineIsAMoveAndALineInSlot33) {
  WritePath(Path("V.TMP"), {{11, 1.5f, -2.5f, 0}, {10, 10, 20, 0}});
  uint8_t number = 0;
  bool error = true;
  drawing::ExportVectorFileToZei(Path("V.TMP"), Path("OUT"), number, error);
  EXPECT_FALSE(error);
  EXPECT_EQ(number, 1);
  const std::vector<uint8_t> f = test_support::ReadFileBytes(Path("OUT01.ZEI"));
  // The 648 bytes are the 628 fixed bytes plus two 10-byte records, and number 1 names OUT01.ZEI.
  ASSERT_EQ(f.size(), 648u);
  EXPECT_EQ(f[627 + 6], 2);    // -2.5: whole 2,
  EXPECT_EQ(f[627 + 8], 150);  // hundredths 150
  // The same set written by a short script of its own from the format's table.
  EXPECT_EQ(f, test_support::ReadFileBytes(std::string(HOLVANE_TEST_FIXTURES) + "/zei/line.zei"));
  EXPECT_FALSE(drawing::CharacterImage);
  // A drawing without records writes no file.
  WritePath(Path("E.TMP"), {});
  drawing::ExportVectorFileToZei(Path("E.TMP"), Path("EMPTY"), number, error);
  EXPECT_FALSE(error);
  EXPECT_EQ(number, 0);
  EXPECT_FALSE(std::filesystem::exists(Path("EMPTY01.ZEI")));
}

TEST_F(CharacterFiles, AnExportedPathComesBackFromSlot33) {
  const Records path = {{11, 0.25f, -3.75f, 0}, {10, 12.5f, 4, 0},  {10, -8.12f, 40.07f, 0},
                        {11, 100, 100, 0},      {10, 101.3f, 99, 0}, {10, 100, 100, 0}};
  WritePath(Path("V.TMP"), path);
  uint8_t number = 0;
  bool error = true;
  drawing::ExportVectorFileToZei(Path("V.TMP"), Path("P"), number, error);
  ASSERT_FALSE(error);
  drawing::LoadCharacterFile(Path("P01.ZEI"));
  const Records back = Render(33);
  // Coordinates need only agree within 0.01, the step of the hundredths part.
  ASSERT_EQ(back.size(), path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    EXPECT_EQ(+back[i].kind, +path[i].kind) << i;
    EXPECT_NEAR(+back[i].x, +path[i].x, 0.01f) << i;
    EXPECT_NEAR(+back[i].y, +path[i].y, 0.01f) << i;
  }
}

TEST_F(CharacterFiles, AHundredthFileIsAnError) {
  // Lines start a new file beyond 45000 bytes: 4501 of them fill one.
  Records path(size_t(99 * 4501 + 10), TPathRecord{10, 1, 2, 0});
  // x alternates between 0 and 1, so consecutive records never repeat a point.
  for (size_t i = 0; i < path.size(); ++i) path[i].x = float(i % 2);
  WritePath(Path("BIG.TMP"), path);
  uint8_t number = 0;
  bool error = false;
  drawing::ExportVectorFileToZei(Path("BIG.TMP"), Path("B"), number, error);
  EXPECT_TRUE(error);
  EXPECT_EQ(number, 99);
  EXPECT_TRUE(std::filesystem::exists(Path("B99.ZEI")));
  EXPECT_FALSE(std::filesystem::exists(Path("B100.ZEI")));
  EXPECT_FALSE(std::filesystem::exists(Path("B00.ZEI")));
  for (int n : {1, 50, 99}) {
    const std::string name = Path("B" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".ZEI");
    EXPECT_LE(std::filesystem::file_size(name), size_t(drawing::kZeiMaxReadBytes)) << n;
  }
}

}  // namespace
}  // namespace drawing_test
