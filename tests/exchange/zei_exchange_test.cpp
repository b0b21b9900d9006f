// Command 3002: a glyph of a chosen character file into the drawing.
#include "core/program_entry.hpp"
#include "drawing/character_files.hpp"
#include "exchange/dispatcher.hpp"
#include "exchange/hooks.hpp"
#include "exchange_fixture.hpp"

namespace {

class ZeiGlyphImport : public exchange_test::ExchangeFixture {
 protected:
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
  for (const Case& c : {Case{"key Right\nkey Enter\n", 3}, Case{"key Esc\n", 0}}) {
    exchange_test::WritePath(Path("T.TMP"), {{11, 50, 50, 0}});
    Start("file-dialog " + fixtures + "mixed.zei\nwait 300\n" + c.keys + "wait 100000\n");
    core::CommandCode = 3002;
    exchange::ImportExportDispatch(Path("T.TMP"), false);
    const auto records = ReadPath(Path("T.TMP"));
    ASSERT_EQ(records.size(), 1 + c.added) << c.keys;
    if (c.added == 0) continue;
    // 'B' is the caret of slot 34, from the origin.
    EXPECT_EQ(+records[1].kind, 11);
    EXPECT_FLOAT_EQ(+records[2].x, 5.0f);
    EXPECT_FLOAT_EQ(+records[2].y, 10.0f);
    EXPECT_FLOAT_EQ(+records[3].x, 10.0f);
  }
  core::PathString<255> folder{};
  core::ReadParamBlock(50, &folder, int(sizeof folder));
  EXPECT_EQ(folder.Get(), fixtures);
}

}  // namespace
