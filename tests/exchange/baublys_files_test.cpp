// The Baublys exchange formats: ".Zq3" records, ".DIG" points, ".3" commands.
#include "exchange/baublys_files.hpp"

#include "core/system_helpers.hpp"
#include "exchange/dispatcher.hpp"
#include "exchange/hooks.hpp"
#include "exchange_fixture.hpp"

namespace exchange_test {
namespace {

using exchange::TDigRecord;
using exchange::TZq3Record;

std::vector<std::string>& Shown() {
  static std::vector<std::string> shown;
  return shown;
}

template <typename T>
std::vector<T> ReadRecords(const std::string& path) {
  const std::string bytes = test_support::ReadFile(path);
  std::vector<T> out(bytes.size() / sizeof(T));
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
  return out;
}

class BaublysFiles : public ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    Shown().clear();
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { Shown().push_back(text); };
  }
  void TearDown() override {
    core::MessageBoxObserver = nullptr;
    platform::InjectFreeBytes(-1);
    ExchangeFixture::TearDown();
  }
  std::vector<TZq3Record> Zq3(const Records& path) {
    WritePath(Path("path.tmp"), path);
    EXPECT_TRUE(exchange::WriteZq3Records(Path("path.tmp"), Path("out.zq3")));
    return ReadRecords<TZq3Record>(Path("out.zq3"));
  }
  void Dispatch(int16_t command, const std::string& script) {
    exchange::InstallFormatEntries();
    Start(script);
    core::CommandCode = command;
    exchange::ImportExportDispatch(Path("VekAR1.TMP"), false);
  }
};

void ExpectRecord(const TZq3Record& r, uint8_t kind, float x, float y, float z) {
  const float rx = r.x, ry = r.y, rz = r.z;
  EXPECT_EQ(+r.kind, kind);
  EXPECT_EQ(rx, x);
  EXPECT_EQ(ry, y);
  EXPECT_EQ(rz, z);
}

TEST_F(BaublysFiles, Zq3ExportAndImport) {
  const std::vector<TZq3Record> out = Zq3({{11, 0, 0, 0}, {10, 10, 5, 0}});
  ASSERT_EQ(out.size(), 5u);
  ExpectRecord(out[0], 0, 0, 0, 0);
  ExpectRecord(out[1], 1, 0, 0, 0);
  ExpectRecord(out[2], 2, 10, 5, 0);
  ExpectRecord(out[3], 10, 0, 0, 0);
  ExpectRecord(out[4], 11, 10, 5, 0);
  ASSERT_TRUE(exchange::ReadZq3File(Path("out.zq3"), Path("back.tmp")));
  const Records back = ReadPath(Path("back.tmp"));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(+back[0].kind, 11);
  EXPECT_EQ(+back[1].kind, 10);
  EXPECT_EQ(+back[1].x, 10.0f);
  EXPECT_EQ(+back[1].y, 5.0f);

  // Lines all at z 1 are flat; one at 0.5 has depth.
  EXPECT_EQ(+Zq3({{11, 0, 0, 0}, {10, 1, 1, 1}, {10, 2, 2, 1}})[0].x, 0.0f);
  EXPECT_EQ(+Zq3({{11, 0, 0, 0}, {10, 1, 1, 1}, {10, 2, 2, 0.5f}})[0].x, 1.0f);
  // Equal tool numbers give one tool record; tools alone leave the box at 0.
  const std::vector<TZq3Record> tools = Zq3({{157, 0, 0, 4}, {157, 0, 0, 4}, {156, 2, 0.2f, 3}, {157, 0, 0, 5}});
  ASSERT_EQ(tools.size(), 6u);
  ExpectRecord(tools[1], 1, 0, 0, 0);
  ExpectRecord(tools[2], 2, 0, 0, 0);
  ExpectRecord(tools[3], 4, 4, 0, 0);
  ExpectRecord(tools[4], 3, 0.2f, 3, 0);
  ExpectRecord(tools[5], 4, 5, 0, 0);
}

TEST_F(BaublysFiles, Zq3ToolValuesOpenTheNextLayer) {
  drawing::LayerCount = 1;
  const std::string fixture = std::string(HOLVANE_TEST_FIXTURES) + "/baublys/tools.zq3";
  ASSERT_TRUE(exchange::ReadZq3File(fixture, Path("back.tmp")));
  const Records back = ReadPath(Path("back.tmp"));
  const Records expected = {{150, 0, 3, 0.1f}, {128, 1, 0, 0},  {156, 10, 0.2f, 2}, {157, 0, 0, 7},   {11, 0, 0, 0},
                            {12, 20, 20, 1.5f}, {128, 0, 0, 0}, {156, 10, 0.3f, 2}, {11, 1, 1, 0}, {10, 2, 2, 0}};
  ASSERT_EQ(back.size(), expected.size());
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(+back[i].kind, +expected[i].kind) << i;
    EXPECT_EQ(+back[i].x, +expected[i].x) << i;
    EXPECT_EQ(+back[i].y, +expected[i].y) << i;
    EXPECT_EQ(+back[i].z, +expected[i].z) << i;
  }
}

TEST_F(BaublysFiles, DigPoints) {
  WritePath(Path("path.tmp"), {{11, 12.346f, -0.004f, 0}, {10, 20, 0, 0}, {11, 20, 0, 0}, {10, 20, 5, 0}});
  bool depthDropped = true;
  ASSERT_TRUE(exchange::WriteDigFile(Path("path.tmp"), Path("out.dig"), depthDropped));
  EXPECT_FALSE(depthDropped);
  const std::vector<TDigRecord> dig = ReadRecords<TDigRecord>(Path("out.dig"));
  struct TPoint {
    char tag;
    int32_t x, y;
    uint8_t starts;
  };
  // The move onto the last point is dropped: the line goes on from there.
  const TPoint expected[] = {{'G', 1235, 0, 1}, {'G', 2000, 0, 0}, {'G', 2000, 500, 0}, {'#', 0, 0, 0}};
  ASSERT_EQ(dig.size(), std::size(expected));
  for (size_t i = 0; i < dig.size(); ++i) {
    const TDigRecord d = dig[i];
    const int32_t x = d.x, y = d.y;
    EXPECT_EQ(d.tag, expected[i].tag) << i;
    EXPECT_EQ(x, expected[i].x) << i;
    EXPECT_EQ(y, expected[i].y) << i;
    EXPECT_EQ(+d.startsContour, +expected[i].starts) << i;
  }
  ASSERT_TRUE(exchange::ReadDigFile(Path("out.dig"), Path("back.tmp")));
  const Records back = ReadPath(Path("back.tmp"));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(+back[0].kind, 11);
  EXPECT_FLOAT_EQ(+back[0].x, 12.35f);
  EXPECT_EQ(+back[2].kind, 10);
  EXPECT_FLOAT_EQ(+back[2].y, 5.0f);
}

TEST_F(BaublysFiles, DigCommandWarnsOfDepthsAndChecksTheRoomOfItsFolder) {
  WritePath(Path("VekAR1.TMP"), {{11, 0, 0, 0}, {12, 1, 1, 0.5f}});
  Dispatch(3122, "file-dialog " + Path("a.dig") + "\nwait 100\nanswer ok\n");
  EXPECT_EQ(exchange_test::ReadPath(Path("VekAR1.TMP")).size(), 2u);
  EXPECT_EQ(test_support::ReadFile(Path("a.dig")).size(), 3u * sizeof(TDigRecord));
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0].substr(0, 9), "Text 2485");
  // 30 bytes a record: 59 is too little for two.
  Shown().clear();
  platform::InjectFreeBytes(59);
  Dispatch(3122, "file-dialog " + Path("b.dig") + "\nwait 100\nanswer ok\n");
  EXPECT_FALSE(fs::exists(Path("b.dig")));
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0].substr(0, 7), "Text 59");
}

TEST_F(BaublysFiles, ThreeFileVariants) {
  WritePath(Path("path.tmp"), {{11, 1, 2, 0}, {10, 3, 4, 0}});
  const std::string lead = "\x1C\xC7", end = std::string("\x1C\xA3" "0\x1C\xFF\x1A\r\n", 8);
  const std::string start = "\xC2" "3 out";
  ASSERT_TRUE(exchange::WriteBaublys3File(Path("path.tmp"), Path("out.3"), exchange::TBaublys3Variant::DC));
  EXPECT_EQ(test_support::ReadFile(Path("out.3")),
            start + lead + "EAO 1 2" + lead + "DA 1 2 0" + lead + "DA 3 4 0" + end);
  ASSERT_TRUE(exchange::WriteBaublys3File(Path("path.tmp"), Path("out.3"), exchange::TBaublys3Variant::SMAT));
  EXPECT_EQ(test_support::ReadFile(Path("out.3")), start + lead + "EAO 1 2" + lead + "EA 3 4" + end);
  // A point with depth draws with -1.
  WritePath(Path("path.tmp"), {{11, 1, 2, 0}, {12, 3.25f, 4, 1}});
  ASSERT_TRUE(exchange::WriteBaublys3File(Path("path.tmp"), Path("out.3"), exchange::TBaublys3Variant::DC));
  EXPECT_EQ(test_support::ReadFile(Path("out.3")),
            start + lead + "EAO 1 2" + lead + "DA 1 2 -1" + lead + "DA 3.25 4 -1" + end);
}

}  // namespace
}  // namespace exchange_test
