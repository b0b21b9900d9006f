// The engraving font file: header defaults and its 48-bit reals, the fixed
// kerning classes and pair list, loading (once per name, case ignored),
// kerning from the pair list and from the matrix, and fonts that are
// missing, short or damaged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "font_fixture.hpp"

namespace {

using drawing_test::FontFixture;

TEST(EngravingFontHeader, DefaultsAndReals) {
  drawing::ResetEngravingFontState();
  auto* bytes = reinterpret_cast<uint8_t*>(&drawing::FontHeader);
  std::memset(bytes + 24, 0x55, 24);  // behind the description: kept as it is
  drawing::DefaultFontHeader();
  const uint8_t head[] = {7, 'Q', 'u', 'o', 'r', 'v', 'e', 'l', 0x9C, 0x00, 0x00, 0x0A, 0x85, 0x2C, 1,
                          8, 'K', 'e', 'i', 'n', 'N', 'a', 'm', 'e'};
  EXPECT_EQ(std::memcmp(bytes, head, sizeof head), 0);
  for (int i = 24; i < 48; ++i) EXPECT_EQ(bytes[i], 0x55) << i;
  for (int i = 48; i < 1655; ++i) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(drawing::Real48ToDouble(drawing::FontHeader.scaleReal), 180900000.0);
  EXPECT_NEAR(drawing::Real48ToDouble(drawing::FontHeader.reciprocalReal) * 180900000.0, 1.0, 1e-11);

  // Round trips keep the value to the 39-bit mantissa; 0 is all zero bytes.
  for (double v : {1.0, -2.5, 180900000.0, 0.001, -1e-9, 3.0e30}) {
    uint8_t r[6];
    drawing::DoubleToReal48(v, r);
    EXPECT_NEAR(drawing::Real48ToDouble(r) / v, 1.0, 2e-12) << v;
  }
  uint8_t zero[6] = {1, 2, 3, 4, 5, 6};
  drawing::DoubleToReal48(0.0, zero);
  for (uint8_t b : zero) EXPECT_EQ(b, 0);
}

TEST(EngravingFontKerning, FixedClassesAndPairList) {
  const std::pair<uint8_t, uint8_t> classes[] = {{'!', 1},  {',', 2},  {'0', 5},  {'9', 14},   {'=', 17},
                                                 {'A', 19}, {'V', 40}, {'Z', 44}, {'a', 45},   {'z', 70},
                                                 {0x81, 71}, {0xE1, 77}, {' ', 0}, {'(', 0},   {0xFF, 0}};
  for (auto [code, cls] : classes) EXPECT_EQ(drawing::KerningClass(code), cls) << int(code);
  EXPECT_EQ(drawing::KerningMatrixIndex(40, 45), 3165);
  struct Pair {
    char first, second;
    int16_t number;
  };
  const Pair pairs[] = {{'A', '\'', 0}, {'A', 'V', 2}, {'A', 'y', 7}, {'F', ',', 8},  {'L', 'T', 12},
                        {'T', 'A', 30}, {'T', 'y', 41}, {'V', 'y', 54}, {'Y', 'v', 79}, {'\'', 's', 91},
                        {'A', 'X', -1}, {'X', 'A', -1}, {'V', 'A', 47}, {'y', '.', 90}};
  for (const Pair& p : pairs)
    EXPECT_EQ(drawing::KerningPairNumber(uint8_t(p.first), uint8_t(p.second)), +p.number) << p.first << p.second;
}

class EngravingFont : public FontFixture {
 protected:
  std::map<std::string, std::string> Folder() const {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      files[e.path().filename().string()] = test_support::ReadFile(e.path().string());
    return files;
  }
  static std::string TestFontBytes(const std::string& name) {
    return test_support::ReadFile(drawing_test::TestFontPath(name));
  }
  void WriteBytes(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary | std::ios::trunc) << bytes;
  }
  static void SetEntryOffset(std::string& bytes, int code, int32_t offset) {
    std::memcpy(bytes.data() + 48 + (code - 32) * 6, &offset, 4);
  }
  static int32_t EntryOffset(const std::string& bytes, int code) {
    int32_t v;
    std::memcpy(&v, bytes.data() + 48 + (code - 32) * 6, 4);
    return v;
  }
};

TEST_F(EngravingFont, FileOfHeaderAndGlyphsKernsByThePairList) {
  PutFont("TESTALL.VZE", "TESTALL.VZE");
  drawing::LoadEngravingFont("TESTALL.VZE");
  const int32_t length = drawing::GlyphOffset(256);
  EXPECT_EQ(std::filesystem::file_size(Path("TESTALL.VZE")), uintmax_t(1661 + length));
  EXPECT_EQ(drawing::FontHeader.description.Get(), "Testschrift");
  EXPECT_EQ(+drawing::FontHeader.pairKerning[2], -8);
  EXPECT_EQ(drawing::KerningAmount('A', 'V'), -8);
  EXPECT_EQ(drawing::KerningAmount('T', 'o'), -12);
  EXPECT_EQ(drawing::KerningAmount('V', 'A'), 0);  // listed, no amount
  EXPECT_EQ(drawing::KerningAmount('A', 'B'), 0);  // not listed
  EXPECT_FLOAT_EQ(drawing::GlyphAdvance('A'), 5.0f);
  EXPECT_FLOAT_EQ(drawing::GlyphAdvance(' '), 3.0f);
  EXPECT_TRUE(drawing::GlyphDefined(' '));  // an end record: defined, draws nothing
  EXPECT_FALSE(drawing::GlyphDefined('X'));
  EXPECT_FALSE(drawing::GlyphDefined(31));
  EXPECT_EQ(drawing::GlyphAdvance(31), 0.0f);
}

TEST_F(EngravingFont, MatrixKernsByClassAndClassZeroNever) {
  std::string bytes = TestFontBytes("TESTMTX.VZE");
  const int32_t length = EntryOffset(bytes, 256);
  ASSERT_EQ(bytes.size(), size_t(1661 + length + 6401));
  EXPECT_EQ(int8_t(bytes[size_t(1661 + length + 3165)]), -15);
  bytes[1398 + 91] = 33;  // a pair amount for ' s in the header as well
  WriteBytes("MATRIX.VZE", bytes);
  WriteBytes("PAIRS.VZE", bytes.substr(0, size_t(1661 + length)));

  drawing::LoadEngravingFont("MATRIX.VZE");
  EXPECT_EQ(drawing::KerningAmount('V', 'a'), -15);
  EXPECT_EQ(drawing::KerningAmount('A', 'V'), -7);
  EXPECT_EQ(drawing::KerningAmount('\'', 's'), 0);  // class 0 with a matrix
  EXPECT_EQ(drawing::KerningAmount(' ', 'A'), 0);
  drawing::LoadEngravingFont("PAIRS.VZE");
  EXPECT_EQ(drawing::KerningAmount('\'', 's'), 33);  // the same header without matrix
  EXPECT_EQ(drawing::KerningAmount('V', 'a'), 0);
}

TEST_F(EngravingFont, EachNameIsReadOnceWhateverItsFolderAndCase) {
  PutFont("TESTALL.VZE", "FONT.VZE");
  drawing::LoadEngravingFont("FONT.VZE");
  PutFont("TESTMTX.VZE", "FONT.VZE");
  drawing::LoadEngravingFont("FONT.VZE");
  drawing::LoadEngravingFont("elsewhere/FONT.VZE");
  EXPECT_EQ(drawing::FontHeader.description.Get(), "Testschrift");
  EXPECT_EQ(drawing::LoadedFontName, "FONT.VZE");
  drawing::LoadEngravingFont("font.vze");  // another name: read, found without regard to case
  EXPECT_EQ(drawing::FontHeader.description.Get(), "Testschrift Matrix");
  EXPECT_EQ(drawing::LoadedFontName, "font.vze");
  drawing::FreeEngravingFont();
  EXPECT_TRUE(drawing::LoadedFontName.empty());
  EXPECT_TRUE(drawing::GlyphDataBuffer.empty());
}

// A damaged font gives way to the default font, under its own name, with
// one warning that names both.
TEST_F(EngravingFont, ADamagedFontIsRefusedAndTheDefaultFontDraws) {
  PutFont("TESTALL.VZE", drawing::kDefaultFontName);
  std::string bytes = TestFontBytes("TESTMTX.VZE");
  bytes.resize(size_t(1661 + EntryOffset(bytes, 256) / 2));  // cut inside the glyphs
  WriteBytes("HALF.VZE", bytes);
  static std::vector<std::string> shown;
  shown.clear();
  core::MessageBoxObserver = [](const std::string&, const std::string& text) { shown.push_back(text); };
  Start("answer ok\nwait 100000\n");
  drawing::LoadEngravingFont("HALF.VZE");
  drawing::LoadEngravingFont("HALF.VZE");
  core::MessageBoxObserver = nullptr;
  EXPECT_EQ(drawing::LoadedFontName, "HALF.VZE");
  EXPECT_EQ(drawing::FontHeader.description.Get(), "Testschrift");
  EXPECT_TRUE(drawing::GlyphDefined('A'));
  ASSERT_EQ(shown.size(), 1u);
  for (const std::string& part : {std::string("Text 6220"), std::string("HALF.VZE"), std::string("Text 6221"),
                                  std::string(drawing::kDefaultFontName)})
    EXPECT_NE(shown[0].find(part), std::string::npos) << part << " in " << shown[0];
}

TEST_F(EngravingFont, MissingOrShortFontIsEmptyInMemoryAndWritesNothing) {
  PutFont("TESTALL.VZE", "GOOD.VZE");
  WriteBytes("KURZ.VZE", std::string(100, 'x'));
  const auto before = Folder();
  struct Case {
    const char* name;
    const char* loaded;
  };
  for (const Case& c : {Case{"NEU.VZE", "NEU.VZE"}, Case{"KURZ.VZE", "KURZ.VZE"}, Case{"NEU.ABC", ""}}) {
    drawing::LoadEngravingFont("GOOD.VZE");
    ASSERT_TRUE(drawing::GlyphDefined('A'));
    Start("answer ok\nwait 100000\n");  // the short one is refused with a warning
    drawing::LoadEngravingFont(c.name);
    EXPECT_EQ(drawing::LoadedFontName, +c.loaded) << c.name;
    EXPECT_EQ(drawing::FontHeader.description.Get(), "KeinName") << c.name;
    for (int code = 32; code < 256; ++code) EXPECT_FALSE(drawing::GlyphDefined(uint8_t(code))) << c.name << code;
    EXPECT_EQ(drawing::KerningAmount('A', 'V'), 0) << c.name;
    EXPECT_EQ(Folder(), before) << c.name;
  }
}

// Damaged fonts loaded after a good one: a glyph table that does not fit
// the file (cut short, offsets past its end or falling) or glyphs whose
// records do not read whole or stray far refuse the font with a warning,
// and no glyph of the font before stays. An end record ends a glyph early.
TEST_F(EngravingFont, DamagedFontAfterAGoodOneHoldsNoStaleGlyph) {
  const std::string good = TestFontBytes("TESTMTX.VZE");
  const int32_t length = EntryOffset(good, 256), atV = EntryOffset(good, 'V');
  struct Case {
    const char* damage;
    std::function<void(std::string&)> apply;
    int recordsA, recordsV, recordsa;  // -1: not defined
  };
  const Case cases[] = {
      {"none", [](std::string&) {}, 3, 3, 2},
      {"L past the file, cut inside V", [&](std::string& b) { b.resize(size_t(1661 + atV + 3)); }, -1, -1, -1},
      {"offsets past L",
       [&](std::string& b) { SetEntryOffset(b, 'a', length + 100), SetEntryOffset(b, 'W', length + 5000); }, -1, -1,
       -1},
      {"a glyph ending inside a record",  // V would keep a move, a line and 3 bytes of a line
       [&](std::string& b) { SetEntryOffset(b, 'W', atV + 5 + 5 + 3); }, -1, -1, -1},
      {"a glyph starting inside a record", [&](std::string& b) { SetEntryOffset(b, 'V', atV + 2); }, -1, -1, -1},
      {"a stroke 110 units out",  // V's first point: its x in hundredths
       [&](std::string& b) {
         const int16_t far = 11000;
         std::memcpy(b.data() + 1661 + atV + 1, &far, 2);
       },
       -1, -1, -1},
      {"an end record inside a glyph",  // V keeps its move and first line
       [&](std::string& b) { b[size_t(1661 + atV + 10)] = 0; }, 3, 2, 2},
      {"negative offsets",
       [&](std::string& b) { SetEntryOffset(b, 'V', -40), SetEntryOffset(b, 256, -1); }, -1, -1, -1},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    c.apply(bytes);
    WriteBytes("DAMAGED.VZE", bytes);
    PutFont("TESTALL.VZE", "GOOD.VZE");
    drawing::LoadEngravingFont("GOOD.VZE");
    Start("answer ok\nwait 100000\n");
    drawing::LoadEngravingFont("DAMAGED.VZE");
    EXPECT_EQ(test_support::MessageBoxesShown(), c.recordsA < 0 ? 1u : 0u) << c.damage;
    const std::pair<uint8_t, int> expected[] = {{'A', c.recordsA}, {'V', c.recordsV}, {'a', c.recordsa}};
    for (auto [code, records] : expected) {
      EXPECT_EQ(drawing::GlyphDefined(code), records >= 0) << c.damage << " " << code;
      EXPECT_EQ(int(Render(Params(code)).size()), std::max(records, 0)) << c.damage << " " << code;
    }
    for (int code = 32; code < 256; ++code) {  // under ASan: nothing read outside the bytes
      for (const auto& r : Render(Params(uint16_t(code))))
        EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y)) << c.damage << " " << code;
    }
  }
}

}  // namespace
