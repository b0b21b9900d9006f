/*
 * Tests the font catalogue and the font picker over font files in the test's own program folder:
 * building the catalogue, reading it back from TRUVVZE.PAR, the text of a picker row, what the
 * picker returns, and that its preview disturbs nothing. Each test starts with the program folder
 * pointed at the test folder and the font state reset, and TearDown resets both font states and
 * clears the folder again. The picker tests copy the shipped .VZE fonts in first and build the
 * catalogue before reading or picking.
 */
#include "drawing/engraving_fonts.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "drawing_fixture.hpp"

namespace drawing_test {
namespace {

namespace fs = std::filesystem;

class FontCatalogue : public DrawingFixture {
 protected:
  void SetUp() override {
    DrawingFixture::SetUp();
    core::ProgramFolder = folder;
    drawing::InitEngravingFontState();
    drawing::ResetEngravingFont();
  }
  void TearDown() override {
    drawing::ResetEngravingFontsState();
    drawing::ResetEngravingFontState();
    core::ProgramFolder.clear();
    DrawingFixture::TearDown();
  }

  // A font file whose description is the text.
  void Font(const std::string& name, const std::string& description) {
    // A zeroed file as long as the font header alone, with the description stored as a length byte
    // at offset 15 followed by its text.
    std::string bytes(1661, '\0');
    bytes[15] = char(description.size());
    std::memcpy(bytes.data() + 16, description.data(), description.size());
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }

  void ShippedFonts() {
    for (const auto& e : fs::directory_iterator(HOLVANE_PROGRAM_DIR))
      if (e.path().extension() == ".VZE") fs::copy_file(e.path(), Path(e.path().filename().string()));
  }
};

TEST_F(FontCatalogue, TakesEveryCaseOfTheExtensionAndLeavesOutLongNames) {
  Font("b.vze", "Be");
  Font("A.VZE", "Ah");
  Font("C.Vze", "Ce");
  // Nine characters before the extension is too long: the font is left out and the name goes to
  // the journal, with no message box.
  Font("ABCDEFGHI.VZE", "too long");
  Font("D.TXT", "not a font");
  drawing::BuildFontCatalogue(true);
  drawing::TFontCatalogue c;
  ASSERT_TRUE(drawing::ReadFontCatalogue(c));
  ASSERT_EQ(c.Count(), 3);
  EXPECT_EQ(c.names[0].Get(), "A.VZE");
  EXPECT_EQ(c.names[1].Get(), "C.Vze");  // byte order: capitals first
  EXPECT_EQ(c.names[2].Get(), "b.vze");
  EXPECT_EQ(c.descriptions[0].Get(), "Ah");
  EXPECT_EQ(c.descriptions[2].Get(), "Be");
  EXPECT_NE(Journal().find("ABCDEFGHI.VZE"), std::string::npos) << Journal();
  EXPECT_EQ(test_support::MessageBoxesShown(), 0u);
}

TEST_F(FontCatalogue, TheCountIsBelievedOnlyAsFarAsTheFileHoldsEntries) {
  struct Case {
    uint16_t n;
    size_t entries;
    size_t cutBytes;
    int fonts;
  };
  // The expected fonts are n - 1 (none for n of 0 or 1), but never more than the whole 46-byte
  // entries after the 2-byte count, nor more than 2000. For example, n = 3 with 20 bytes cut
  // leaves (2 + 92 - 20 - 2) / 46 = 1 whole entry.
  for (const Case& c : {Case{0, 2, 0, 0}, Case{1, 2, 0, 0}, Case{3, 2, 0, 2}, Case{5000, 2, 0, 2},
                        Case{3, 2, 20, 1}, Case{2, 2, 0, 1}, Case{65535, 2100, 0, 2000}}) {
    std::string par(2 + c.entries * 46, 'x');
    std::memcpy(par.data(), &c.n, 2);
    // Writes a length of 5 at each 13-byte step after the count; 13 is the size of a
    // ShortString<12>.
    for (size_t i = 0; i < c.entries; ++i) par[2 + 13 * i] = 5;
    par.resize(par.size() - c.cutBytes);
    std::ofstream(Path("TRUVVZE.PAR"), std::ios::binary | std::ios::trunc) << par;
    drawing::TFontCatalogue cat;
    EXPECT_TRUE(drawing::ReadFontCatalogue(cat));
    EXPECT_EQ(cat.Count(), +c.fonts) << c.n << " " << c.entries;
  }
  // Without the file, reading fails and leaves the catalogue empty.
  fs::remove(Path("TRUVVZE.PAR"));
  drawing::TFontCatalogue cat;
  EXPECT_FALSE(drawing::ReadFontCatalogue(cat));
  EXPECT_EQ(cat.Count(), 0);
}

TEST_F(FontCatalogue, ARowShowsTheNameInNineColumnsAndTheDescription) {
  core::ShortString<12> name{};
  name.Set("ABC.VZE");
  core::ShortString<32> description{};
  description.Set("Blockschrift");
  // The extension is dropped and the name is padded to nine columns before ": ".
  EXPECT_EQ(drawing::FontPickerRowText(name, description), "ABC      : Blockschrift");
  // A length above the 32-character capacity shows no description, and the nine-character name
  // keeps only its first 8 characters.
  description.length = 33;
  name.Set("G1500010A.VZE");
  EXPECT_EQ(drawing::FontPickerRowText(name, description), "G1500010 : ");
}

TEST_F(FontCatalogue, ThePickerTakesTheSelectionOrNothing) {
  ShippedFonts();
  drawing::BuildFontCatalogue(true);
  drawing::TFontCatalogue c;
  ASSERT_TRUE(drawing::ReadFontCatalogue(c));
  ASSERT_GE(c.Count(), 2);
  drawing::LoadEngravingFont(c.names[0].Get());
  struct Case {
    const char* script;
    std::string given, chosen;
  };
  // A right click or Esc gives an empty name. A given name is matched to its catalogue entry
  // despite a folder in front, so Up moves from the second font to the first.
  for (const Case& k : {Case{"key Down\nkey Enter\n", "", c.names[1].Get()},
                        Case{"click 20 20 right\n", c.names[1].Get(), ""},
                        Case{"key Up\nkey Enter\n", "C:\\FONTS\\" + c.names[1].Get(), c.names[0].Get()},
                        Case{"key Esc\n", "", ""}}) {
    Start(std::string("wait 200\n") + k.script + "wait 100000\n");
    std::string name = k.given;
    drawing::PickFont(name, "");
    EXPECT_EQ(name, k.chosen) << k.script;
  }
  // The font loaded before stays loaded; the preview went through a work file.
  EXPECT_EQ(drawing::LoadedFontName, c.names[0].Get());
  EXPECT_GT(fs::file_size(Path("VekAR2.TMP")), 13u * 20u);
}

TEST_F(FontCatalogue, ThePreviewLeavesAHeldPageBufferAsItWas) {
  ShippedFonts();
  drawing::BuildFontCatalogue(true);
  core::RecordBuffers(core::kChannelPath, true);
  // Fills every record with a pattern that the preview must leave untouched.
  for (int i = 0; i < core::kPageBufferRecords; ++i) core::PathPageBuffer[i] = TPathRecord{7, float(i), -1, 2};
  Start("wait 200\nkey Down\nkey Enter\nwait 100000\n");
  std::string name;
  drawing::PickFont(name, "");
  EXPECT_FALSE(name.empty());
  ASSERT_NE(core::PathPageBuffer, nullptr);
  int changed = 0;
  for (int i = 0; i < core::kPageBufferRecords; ++i)
    changed += !SameRecord(core::PathPageBuffer[i], TPathRecord{7, float(i), -1, 2});
  EXPECT_EQ(changed, 0);
  core::RecordBuffers(core::kChannelPath, false);
}

}  // namespace
}  // namespace drawing_test
