// Command 3002: a glyph of a chosen character file into the drawing.
#include "exchange/zei_exchange.hpp"

#include <bit>

#include "core/base_drawing.hpp"
#include "core/program_entry.hpp"
#include "core/system_helpers.hpp"
#include "core/tool_record.hpp"
#include "drawing/character_files.hpp"
#include "exchange/dispatcher.hpp"
#include "exchange/hooks.hpp"
#include "exchange_fixture.hpp"

namespace {

namespace fs = std::filesystem;

class ZeiGlyphImport : public exchange_test::ExchangeFixture {
 protected:
  // Resets the character-file state, so a folder or choice made in one test does not carry into
  // the next.
  void TearDown() override {
    drawing::ResetCharacterFilesState();
    ExchangeFixture::TearDown();
  }
};

TEST_F(ZeiGlyphImport, TheChosenGlyphIsAppendedAtTheOriginOrNothingWhenCancelled) {
  using exchange_test::ReadPath;
  const std::string fixtures = std::string(HOLVANE_TEST_FIXTURES) + "/zei/";
  exchange::InstallFormatEntries();
  struct Case {
    const char* keys;
    size_t added;
  };
  // Right then Enter picks a glyph and appends its three records; Esc cancels and appends none.
  // The path file is rewritten with its single move first in each run.
  for (const Case& c : {Case{"key Right\nkey Enter\n", 3}, Case{"key Esc\n", 0}}) {
    exchange_test::WritePath(Path("T.TMP"), {{11, 50, 50, 0}});
    Start("file-dialog " + fixtures + "mixed.zei\nwait 300\n" + c.keys + "wait 100000\n");
    // The dispatcher chooses its action from core::CommandCode, so the code is set before each
    // call.
    core::CommandCode = 3002;
    exchange::ImportExportDispatch(Path("T.TMP"), false);
    const auto records = ReadPath(Path("T.TMP"));
    // The move at (50, 50) stays first, and the glyph follows it.
    ASSERT_EQ(records.size(), 1 + c.added) << c.keys;
    if (c.added == 0) continue;
    // 'B' is the caret of slot 34, from the origin.
    EXPECT_EQ(+records[1].kind, 11);
    EXPECT_FLOAT_EQ(+records[2].x, 5.0f);
    EXPECT_FLOAT_EQ(+records[2].y, 10.0f);
    EXPECT_FLOAT_EQ(+records[3].x, 10.0f);
  }
  core::PathString<255> folder{};
  // The dialog's folder is kept in a parameter block; after the import it holds the fixture folder
  // with its trailing slash.
  core::ReadParamBlock(50, &folder, int(sizeof folder));
  EXPECT_EQ(folder.Get(), fixtures);
}

// A function-local static, reachable from the captureless observer lambda below.
std::vector<std::string>& Shown() {
  static std::vector<std::string> shown;
  return shown;
}

class ZeiSeries : public ZeiGlyphImport {
 protected:
  void SetUp() override {
    ZeiGlyphImport::SetUp();
    exchange::InstallFormatEntries();
    // Cleared so each test sees only the messages it caused.
    Shown().clear();
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { Shown().push_back(text); };
  }
  void TearDown() override {
    core::MessageBoxObserver = nullptr;
    ZeiGlyphImport::TearDown();
  }
  void Dispatch(int16_t command, const std::string& script, const std::string& pathFile) {
    // The script is started first, because the dialogs shown during the dispatch read from it.
    Start(script);
    core::CommandCode = command;
    exchange::ImportExportDispatch(pathFile, false);
  }
  // A layer object: header, a line from (x, 0) to (x + 10, 5), the end.
  static exchange_test::Records Object(int16_t layer, float x) {
    // The header comes from a tool record initialised with 1. The header's last record is moved
    // behind the line, so the line sits between the header body and its closing record.
    core::TToolRecord tool{};
    core::InitToolRecord(tool, 1);
    drawing::TObjectHeader header;
    drawing::BuildObjectHeader(layer, tool, header, 0);
    exchange_test::Records r(header.begin(), header.end() - 1);
    r.push_back({11, x, 0, 0});
    r.push_back({10, x + 10, 5, 0});
    r.push_back(header.back());
    return r;
  }
};

TEST_F(ZeiSeries, StemsAndLayerLetters) {
  // The file name part is cut to the given length, with folder or drive prefix kept: six gives
  // Engrav and five gives Engra. A name already short enough stays whole, and the dot in the
  // folder x.y is not taken as an extension.
  EXPECT_EQ(exchange::ZeiSeriesStem("/w/Engraving.ZEI", 6), "/w/Engrav");
  EXPECT_EQ(exchange::ZeiSeriesStem("/w/Engraving.ZEI", 5), "/w/Engra");
  EXPECT_EQ(exchange::ZeiSeriesStem("C:\\x.y\\Abc", 6), "C:\\x.y\\Abc");
  EXPECT_EQ(exchange::ZeiSeriesStem("D:Shields.zei", 5), "D:Shiel");
  // Layers 0 to 8 give 1 to 9 and layer 9 gives 0. From 10 on the order is not alphabetical: 11
  // gives S ahead of 12's B. A layer out of range, such as -1, gives Z.
  const std::pair<int32_t, char> letters[] = {{0, '1'},  {8, '9'},  {9, '0'},  {10, 'A'}, {11, 'S'}, {12, 'B'},
                                              {28, 'R'}, {29, 'T'}, {34, 'Y'}, {35, 'Z'}, {-1, 'Z'}};
  for (const auto& [layer, letter] : letters) EXPECT_EQ(exchange::ZeiLayerLetter(layer), letter) << layer;
}

TEST_F(ZeiSeries, ExportsNameTheirSeries) {
  exchange_test::WritePath(Path("VekAR1.TMP"), {{11, 0, 0, 0}, {10, 10, 5, 0}});
  // Command 3101 writes a single file named from a six-character stem plus 01.
  Dispatch(3101, "file-dialog " + Path("Engraving.ZEI") + "\nwait 100000\n", Path("VekAR1.TMP"));
  EXPECT_TRUE(fs::exists(Path("Engrav01.ZEI")));
  EXPECT_FALSE(fs::exists(Path("Engrav02.ZEI")));

  exchange_test::Records objects = Object(0, 0);
  const exchange_test::Records second = Object(11, 20);
  objects.insert(objects.end(), second.begin(), second.end());
  exchange_test::WritePath(Path("VekAR1.TMP"), objects);
  // Command 3127 writes one series per layer: layers 0 and 11 give letters 1 and S after the
  // five-character stem Engra, so Engra101 and EngraS01.
  Dispatch(3127, "file-dialog " + Path("Engraving.ZEI") + "\nwait 100000\n", Path("VekAR1.TMP"));
  EXPECT_TRUE(fs::exists(Path("Engra101.ZEI")));
  EXPECT_TRUE(fs::exists(Path("EngraS01.ZEI")));
  EXPECT_TRUE(Shown().empty());
}

TEST_F(ZeiSeries, AProjectComesBackAsOneObjectPerSeries) {
  // Series S, A and 5 exist (S of two files), 4 to 1 do not.
  const std::pair<const char*, float> series[] = {{"ShieldS", 0}, {"ShieldA", 20}, {"Shield5", 40}};
  // Each export starts at number 1, so every series gets its 01 file; the copy below then gives
  // series S a second file.
  for (const auto& [stem, x] : series) {
    exchange_test::WritePath(Path("drawing.tmp"), {{11, x, 0, 0}, {10, x + 10, 5, 0}});
    uint8_t number = 1;
    bool error = false;
    drawing::ExportVectorFileToZei(Path("drawing.tmp"), Path(stem), number, error);
    ASSERT_FALSE(error);
  }
  fs::copy_file(Path("ShieldS01.ZEI"), Path("ShieldS02.ZEI"));
  exchange_test::WritePath(Path("T.TMP"), {{11, 50, 50, 0}});
  for (const char* refused : {"Shield01.ZEI", "01.ZEI"}) {
    Shown().clear();
    // Both names are refused with a message starting with Text 3, which the script dismisses, and
    // the path file keeps only its first record.
    Dispatch(3003, "file-dialog " + Path(refused) + "\nanswer ok\nwait 100000\n", Path("T.TMP"));
    ASSERT_EQ(Shown().size(), 1u) << refused;
    EXPECT_EQ(Shown()[0].substr(0, 6), "Text 3") << refused;
    EXPECT_EQ(exchange_test::ReadPath(Path("T.TMP")).size(), 1u) << refused;
  }
  Shown().clear();
  Dispatch(3003, "file-dialog " + Path("ShieldS01.ZEI") + "\nwait 100000\n", Path("T.TMP"));
  EXPECT_TRUE(Shown().empty());
  const exchange_test::Records all = exchange_test::ReadPath(Path("T.TMP"));
  std::vector<size_t> starts;
  // Each object starts with a kind 1 record, and the objects come in the order S, A, 5.
  for (size_t i = 1; i < all.size(); ++i)
    if (all[i].kind == 1) starts.push_back(i);
  ASSERT_EQ(starts.size(), 3u);
  for (size_t k = 0; k < starts.size(); ++k) {
    SCOPED_TRACE(k);
    const size_t s = starts[k];
    // The first record's z holds the object's record count as int32 bits, so the object's last
    // record, of kind 9, sits at s + count - 1.
    const int32_t count = std::bit_cast<int32_t>(+all[s].z);
    ASSERT_LE(s + size_t(count), all.size());
    EXPECT_EQ(+all[s + size_t(count) - 1].kind, 9);
    EXPECT_EQ(std::bit_cast<int32_t>(+all[s + 3].z) & 0xFFFF, int32_t(k));
    EXPECT_EQ(+all[s + 3].x, float(k));
    EXPECT_EQ(+all[s + 11].z, float(k + 1));
    // The box of the glyphs: the drawing as it was exported.
    const float x0 = series[k].second;
    EXPECT_NEAR(+all[s].x, x0, 0.01);
    EXPECT_NEAR(+all[s + 1].x, x0 + 10, 0.01);
    EXPECT_NEAR(+all[s + 1].y, 5, 0.01);
  }
  // Series S of two files draws its line twice.
  EXPECT_GT(starts[1] - starts[0], starts[2] - starts[1]);
}

TEST_F(ZeiSeries, TheSeriesCounterPicksTheColourModuloSixteen) {
  drawing::TObjectHeader header;
  // A counter of 16 gives colour number 0, since 16 modulo 16 is 0; the header's z holds the RGB
  // value as int32 bits.
  exchange::BuildZeiProjectHeader(16, header);
  EXPECT_EQ(std::bit_cast<int32_t>(+header[5].z), core::RgbOfColorNumber(0));
  exchange::BuildZeiProjectHeader(3, header);
  EXPECT_EQ(std::bit_cast<int32_t>(+header[5].z), core::RgbOfColorNumber(3));
  EXPECT_EQ(+header[4].kind, 150);
  EXPECT_EQ(+header[4].x, 2.0f);
}

}  // namespace
