// Object headers, the LG1 export and the reader of path files into the
// layers: record counts, name pieces, the file variants, lift moves, pens
// beyond the layers, and an export that never touches its source.
#include "drawing/lg1_objects.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "drawing/layer_import.hpp"
#include "drawing/record_pages.hpp"
#include "drawing_fixture.hpp"
#include "platform/files.hpp"

namespace {

using drawing_test::DrawingFixture;
using drawing_test::ReadPath;
using drawing_test::Records;
using drawing_test::WritePath;
using core::TPathRecord;

int32_t IntOf(float f) {
  int32_t v;
  std::memcpy(&v, &f, sizeof v);
  return v;
}

std::string NameOf(const TPathRecord& r) {
  uint8_t b[sizeof r];
  std::memcpy(b, &r, sizeof b);
  return std::string(reinterpret_cast<const char*>(b + 2), 10);
}

std::vector<uint8_t> Kinds(const Records& r) {
  std::vector<uint8_t> k;
  for (const TPathRecord& x : r) k.push_back(x.kind);
  return k;
}

class Lg1Objects : public DrawingFixture {
 protected:
  void TearDown() override {
    platform::InjectFreeBytes(-1);
    DrawingFixture::TearDown();
  }
};

TEST_F(Lg1Objects, AnObjectOfTwentyRecordsCountsThirtyThree) {
  core::TToolRecord tool{};
  core::InitToolRecord(tool, 3);
  tool.Name.Set("ABCDEFGHIJKLMNOPQRSTUV");
  {
    drawing::TChannel ch;
    ASSERT_TRUE(ch.Open(Path("obj.TMP"), core::kChannelPathNew, core::kAccessReadWrite));
    int32_t start = -1, position = -1;
    drawing::TObjectHeader header;
    ASSERT_TRUE(drawing::BeginLayerObject(2, ch.id(), tool, start, position, header, 0.0f));
    Records lines(20, TPathRecord{10, 1.0f, 2.0f, 0.0f});
    ASSERT_TRUE(ch.Write(lines.data(), 20));
    const core::TBox2D box{{1, 1.0f, 2.0f}, {5, 7.0f, 9.0f}};
    ASSERT_TRUE(drawing::EndLayerObject(ch.id(), box, header, position + 20, start));
  }
  const Records r = ReadPath(Path("obj.TMP"));
  ASSERT_EQ(r.size(), 33u);
  EXPECT_EQ(Kinds(Records(r.begin(), r.begin() + 12)),
            (std::vector<uint8_t>{1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157}));
  EXPECT_EQ(IntOf(r[0].z), 33);
  EXPECT_EQ(+r[0].x, 1.0f);
  EXPECT_EQ(+r[1].z, 1.0f) << "box minimum x once closed";
  EXPECT_EQ(+r[3].y, 2.0f);
  EXPECT_EQ(IntOf(r[3].z), 2);
  EXPECT_EQ(+r[32].kind, 9);
  EXPECT_EQ(NameOf(r[6]), "ABCDEFGHIJ");
  EXPECT_EQ(NameOf(r[7]), "KLMNOPQRST");
  uint8_t b[13];
  std::memcpy(b, &r[6], 13);
  EXPECT_EQ(b[1], 11);
  EXPECT_EQ(b[12], 0);
  // A layer above the layers in use gets no object.
  drawing::TChannel ch;
  ASSERT_TRUE(ch.Open(Path("obj2.TMP"), core::kChannelPathNew, core::kAccessReadWrite));
  int32_t start = 0, position = 0;
  drawing::TObjectHeader header;
  EXPECT_FALSE(drawing::BeginLayerObject(int16_t(drawing::LayerCount + 1), ch.id(), tool, start, position, header, 0));
}

TEST_F(Lg1Objects, ObjectFileVariants) {
  const struct {
    std::vector<uint8_t> kinds;
    bool object;
  } cases[] = {
      {{1, 5, 6, 7, 150, 151, 152, 153}, true},
      {{1, 5, 6, 7, 1, 5, 6, 7, 150, 151, 152}, true},
      {{132, 1, 5, 6, 7, 150, 151, 152}, true},
      {{1, 5, 128, 1, 5, 6, 7, 150, 151, 152}, true},
      {{1, 5, 6, 7, 150, 151, 10}, false},
      {{10, 10, 10, 10, 10, 1, 5, 6, 7, 150, 151, 152}, false},
      {{1}, false},
  };
  for (const auto& c : cases) {
    Records r;
    for (const uint8_t k : c.kinds) r.push_back({k, 0, 0, 0});
    WritePath(Path("v.LG1"), r);
    EXPECT_EQ(drawing::IsLg1ObjectFile(Path("v.LG1")), +c.object) << c.kinds.size();
  }
}

// The file-box variant is read from record 4; its box does not enter.
TEST_F(Lg1Objects, ReadingAFileWithAFileBoxStartsAtTheObject) {
  Records file = {{1, -50, -50, 0}, {5, 50, 50, 0}, {6, 1, 0, 0}, {7, 1, 0, 0},
                  {1, 0, 0, 0},     {5, 9, 9, 0},   {6, 1, 0, 0}, {7, 1, 0, 0},
                  {150, 1, 0, 0},   {151, 0, 0, 0}, {152, 0, 0, 0}, {155, 0, 0, 1}, {11, 1, 1, 0}, {10, 4, 5, 0}, {9, 0, 0, 0}};
  WritePath(Path("a.LG1"), file);
  Start("wait 100000\n");
  ASSERT_TRUE(drawing::ReadVectorFileIntoLayers(Path("a.LG1"), drawing::kReadQuiet));
  const Records layer = ReadPath(drawing::LayerFileName(drawing::ActiveLayer));
  ASSERT_EQ(layer.size(), file.size() - 4);
  EXPECT_EQ(+layer[0].kind, 1);
  EXPECT_EQ(+layer[0].x, 0.0f);
}

// Pens beyond the layers and tools without a depth, read as a new drawing.
TEST_F(Lg1Objects, PenFiftyGoesToLayerFortyNineAndAMissingDepthIsSet) {
  const Records file = {{11, 1, 1, 0}, {10, 3, 4, 0}, {128, 50, 0, 0}, {155, 0, 0, 0}, {11, 2, 2, 0},
                        {10, 6, 8, 0}, {128, std::nanf(""), 0, 0}, {10, 7, 7, 0}};
  WritePath(Path("p.TMP"), file);
  std::vector<std::string> boxes;
  static std::vector<std::string>* seen = nullptr;
  seen = &boxes;
  core::MessageBoxObserver = [](const std::string&, const std::string& text) { seen->push_back(text); };
  Start("answer ok\nanswer ok\nwait 100000\n");
  ASSERT_TRUE(drawing::ReadVectorFileIntoLayers(Path("p.TMP"), drawing::kReadNewDrawing | drawing::kReadQuiet));
  EXPECT_EQ(drawing::LayerCount, 49);
  const Records l49 = ReadPath(drawing::LayerFileName(49));
  ASSERT_EQ(l49.size(), 4u);
  EXPECT_EQ(+l49[0].kind, 155);
  EXPECT_EQ(+l49[0].z, 0.5f);
  EXPECT_EQ(ReadPath(drawing::LayerFileName(0)).size(), 2u);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("Text 1513"), std::string::npos);
  EXPECT_NE(boxes[1].find("Text 3279"), std::string::npos);
  EXPECT_EQ(+core::WorkAreaBox.min.x, 3.0f);  // moves do not widen the extents
  EXPECT_EQ(+core::WorkAreaBox.max.y, 8.0f);
}

// A new drawing from a file that is not there deletes nothing; a path file
// without one whole record says that nothing was taken.
TEST_F(Lg1Objects, AnUnreadableFileLeavesTheWorkFiles) {
  const Records mine = {{11, 1, 1, 0}, {10, 2, 2, 0}};
  WritePath(drawing::LayerFileName(0), mine);
  std::ofstream(Path("short.LG1"), std::ios::binary) << "abc";
  std::ofstream(Path("empty.LG1"), std::ios::binary) << "";
  const struct {
    std::string name;
    size_t boxes;
  } cases[] = {{Path("none.LG1"), 0}, {Path("short.LG1"), 1}, {Path("empty.LG1"), 1}, {Path("x.DXF"), 0}};
  for (const auto& c : cases) {
    Start("answer ok\nwait 100000\n");
    EXPECT_FALSE(drawing::ReadVectorFileIntoLayers(c.name, drawing::kReadNewDrawing | drawing::kReadQuiet)) << c.name;
    EXPECT_EQ(test_support::MessageBoxesShown(), c.boxes) << c.name;
  }
  EXPECT_EQ(ReadPath(drawing::LayerFileName(0)).size(), 2u);
}

// A file of other bytes (or with a point not finite or beyond the drawing's
// limit) is refused with a message before anything is deleted: the layers
// and the work area stay as they were.
TEST_F(Lg1Objects, AFileOfOtherBytesIsRefusedBeforeAnythingGoes) {
  static std::vector<std::string> boxes;
  core::MessageBoxObserver = [](const std::string&, const std::string& text) { boxes.push_back(text); };
  const Records mine = {{11, 1, 1, 0}, {10, 2, 2, 0}};
  WritePath(drawing::LayerFileName(0), mine);
  std::mt19937 random(72);
  std::string noise(13 * 4000, '\0');
  for (char& c : noise) c = char(random() & 0xFF);
  std::ofstream(Path("noise.LG1"), std::ios::binary) << noise;
  WritePath(Path("huge.LG1"), {{11, 0, 0, 0}, {10, 2e34f, 5, 0}});
  WritePath(Path("nan.LG1"), {{11, 0, 0, 0}, {10, std::nanf(""), 5, 0}});
  for (const char* name : {"noise.LG1", "huge.LG1", "nan.LG1"}) {
    Start("answer ok\nwait 100000\n");
    boxes.clear();
    const core::TBox2D area = core::WorkAreaBox;
    EXPECT_FALSE(drawing::ReadVectorFileIntoLayers(Path(name), drawing::kReadNewDrawing)) << name;
    EXPECT_EQ(boxes.size(), 1u) << name;
    EXPECT_EQ(ReadPath(drawing::LayerFileName(0)).size(), 2u) << name;
    EXPECT_EQ(std::memcmp(&area, &core::WorkAreaBox, sizeof area), 0) << name;
  }
  core::MessageBoxObserver = nullptr;
}

// An object file cut short, with a head that names another length than its
// object's, or with records of no known kind is refused before anything is
// deleted; the whole file still reads.
TEST_F(Lg1Objects, ADamagedObjectFileIsRefusedBeforeAnythingGoes) {
  static std::vector<std::string> boxes;
  core::MessageBoxObserver = [](const std::string&, const std::string& text) { boxes.push_back(text); };
  const auto object = [](int32_t length, uint8_t lineKind) {
    float bits;
    std::memcpy(&bits, &length, sizeof bits);
    return Records{{1, 0, 0, bits}, {5, 9, 9, 0},      {6, 1, 0, 0},   {7, 1, 0, 0},      {150, 1, 0, 0},
                   {151, 0, 0, 0},  {152, 0, 0, 0},    {11, 1, 1, 0},  {lineKind, 4, 5, 0}, {9, 0, 0, 0}};
  };
  const auto bytesOf = [](const Records& r) { return std::string(reinterpret_cast<const char*>(r.data()), r.size() * 13); };
  const std::string whole = bytesOf(object(10, 10));
  const struct {
    const char* what;
    std::string file;
    std::vector<const char*> texts;  // of the message; none: the file reads
  } cases[] = {
      {"whole", whole, {}},
      {"cut inside a record", whole.substr(0, whole.size() - 5), {"Text 6210", "Text 6202"}},
      {"cut before the object's end", whole.substr(0, whole.size() - 13), {"Text 6210", "Text 6202"}},
      {"a head of another length", bytesOf(object(7, 10)) + bytesOf(object(10, 10)), {"Text 6212", "Text 6214 1"}},
      {"a record of no known kind", bytesOf(object(10, 77)), {"Text 6212", "Text 6213 1"}},
  };
  const Records mine = {{11, 1, 1, 0}, {10, 2, 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WritePath(drawing::LayerFileName(0), mine);
    std::ofstream(Path("d.LG1"), std::ios::binary | std::ios::trunc) << c.file;
    Start("answer ok\nwait 100000\n");
    boxes.clear();
    const core::TBox2D area = core::WorkAreaBox;
    const bool read = drawing::ReadVectorFileIntoLayers(Path("d.LG1"), drawing::kReadNewDrawing | drawing::kReadQuiet);
    EXPECT_EQ(read, c.texts.empty());
    if (read) continue;
    ASSERT_EQ(boxes.size(), 1u);
    for (const char* text : c.texts) EXPECT_NE(boxes[0].find(text), std::string::npos) << text << " in " << boxes[0];
    EXPECT_EQ(ReadPath(drawing::LayerFileName(0)).size(), 2u);
    EXPECT_EQ(std::memcmp(&area, &core::WorkAreaBox, sizeof area), 0);
  }
  core::MessageBoxObserver = nullptr;
}

// Lift moves: none before the first move, a kind-13 copy of the point before
// every later one. Without them, a line after a move plunges at the move's
// point to the tool's depth. A 156 that does not follow a 155 is dropped
// with its depth; pens go.
TEST_F(Lg1Objects, ConversionLiftsAndPlunges) {
  const Records file = {{156, 0, 7, 0},  {11, 0, 0, 0}, {10, 1, 0, 0},  {155, 0, 0, 0}, {156, 0, 2, 0},
                        {12, 0, 0, -3}, {11, 5, 5, 0}, {10, 6, 5, 0},  {128, 1, 0, 0}};
  WritePath(Path("c.TMP"), file);
  ASSERT_TRUE(drawing::ConvertVectorFileForLg1(Path("c.TMP"), true, 1.0f));
  Records r = ReadPath(Path("c.TMP"));
  ASSERT_EQ(Kinds(r), (std::vector<uint8_t>{13, 10, 155, 156, 12, 13, 13, 12}));
  EXPECT_EQ(+r[0].z, -4.0f);  // the first move at low Z, no lift before it
  EXPECT_EQ(+r[5].x, 0.0f);   // the lift: a copy of the point before
  EXPECT_EQ(+r[5].z, -4.0f);
  EXPECT_EQ(+r[7].z, 2.0f);

  WritePath(Path("c.TMP"), file);
  ASSERT_TRUE(drawing::ConvertVectorFileForLg1(Path("c.TMP"), false, 1.0f));
  r = ReadPath(Path("c.TMP"));
  ASSERT_EQ(Kinds(r), (std::vector<uint8_t>{11, 10, 155, 156, 12, 11, 12, 12}));
  EXPECT_EQ(+r[6].x, 5.0f);  // the plunge at the move's point
  EXPECT_EQ(+r[6].z, 2.0f);
  EXPECT_EQ(+r[7].z, 2.0f);
}

class Lg1Export : public Lg1Objects {
 protected:
  void Export(const std::string& script) {
    Start(script);
    drawing::ExportLg1File(Path("VekAR1.TMP"));
  }
};

TEST_F(Lg1Export, TheSourceStaysByteIdentical) {
  const Records path = {{1, 0, 0, 0}, {5, 0, 0, 0}, {6, 1, 0, 0}, {7, 1, 0, 0}, {150, 1, 0, 0}, {151, 0, 5, 0},
                        {152, 0, 0, 0}, {155, 3, 4, 2}, {156, 1, 2, 3}, {11, 0, 0, 0}, {10, 4, 4, 0},
                        {12, 1, 1, -1}, {128, 1, 0, 0}, {9, 0, 0, 0}};
  WritePath(Path("VekAR1.TMP"), path);
  const std::string before = test_support::ReadFile(Path("VekAR1.TMP"));
  Export("file-dialog " + Path("out.lg1") + "\nwait 100\ntext j\nkey Tab\ntext 1\nkey Enter\n");
  EXPECT_EQ(test_support::ReadFile(Path("VekAR1.TMP")), before);
  const Records out = ReadPath(Path("out.lg1"));
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(+out[0].x, +core::WorkAreaBox.min.x);
  EXPECT_EQ(IntOf(out[0].z), int32_t(out.size()));
  for (const TPathRecord& r : out) EXPECT_NE(+r.kind, 128);
}

// Our own export reads back with its tool whole: the Z feed stays in the
// tool, so the reader finds nothing wanting and warns of nothing.
TEST_F(Lg1Export, ReadsBackWithItsToolAndNoWarning) {
  core::TToolRecord tool{};
  core::InitToolRecord(tool, 4);
  tool.FeedZ = 1.5f, tool.EngravingDepth = 0.2f;
  drawing::TObjectHeader header{};
  drawing::BuildObjectHeader(0, tool, header, 0.0f);
  Records path(header.begin(), header.end() - 1);
  for (const TPathRecord& r : Records{{11, 0, 0, 0}, {10, 4, 4, 0}, {10, 8, 0, 0}}) path.push_back(r);
  path.push_back(header.back());
  WritePath(Path("VekAR1.TMP"), path);
  Export("file-dialog " + Path("out.lg1") + "\nwait 100\ntext n\nkey Tab\ntext 1\nkey Enter\n");
  std::vector<std::string> boxes;
  static std::vector<std::string>* seen = nullptr;
  seen = &boxes;
  core::MessageBoxObserver = [](const std::string&, const std::string& text) { seen->push_back(text); };
  Start("answer ok\nwait 100000\n");
  ASSERT_TRUE(drawing::ReadVectorFileIntoLayers(Path("out.lg1"), drawing::kReadNewDrawing | drawing::kReadQuiet));
  core::MessageBoxObserver = nullptr;
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  const Records back = ReadPath(drawing::LayerFileName(0));
  const auto zFeed = std::find_if(back.begin(), back.end(), [](const TPathRecord& r) { return r.kind == 155; });
  ASSERT_NE(zFeed, back.end());
  EXPECT_EQ(+zFeed->z, 1.5f);
  EXPECT_EQ(std::count_if(back.begin(), back.end(), [](const TPathRecord& r) { return r.kind == 10 || r.kind == 12; }), 2);
}

TEST_F(Lg1Export, ATargetWithoutRoomGetsAMessageAndNoFile) {
  const Records path = {{11, 0, 0, 0}, {10, 4, 4, 0}, {10, 5, 4, 0}};
  WritePath(Path("VekAR1.TMP"), path);
  platform::InjectFreeBytes(20);
  const size_t boxes = test_support::MessageBoxesShown();
  Export("file-dialog " + Path("full.lg1") + "\nwait 100\ntext n\nkey Tab\ntext 1\nkey Enter\nanswer ok\n");
  EXPECT_EQ(test_support::MessageBoxesShown(), boxes + 1);
  EXPECT_FALSE(std::filesystem::exists(Path("full.lg1")));
}

}  // namespace
